#pragma once

#include <QWidget>

// The updater window of the settings window: checks the update feed, offers a new version and opens its installer.
// This one checks nothing and never shows itself; the real updater takes its place behind the same operations.
class Updater : public QWidget
{
    Q_OBJECT

public:
    explicit Updater(QWidget* parent = nullptr);

    // silent: a check in the background that shows a window only when a new version is there.
    virtual void checkForUpdates(bool silent);
    // Lets go of the web view that shows the release notes, before the window closes.
    virtual void releaseWebView();

    void setVisible(bool visible) override;

Q_SIGNALS:
    // The downloaded installer has been opened; the application is to quit.
    void sigStartInstallNewVersion();
};
