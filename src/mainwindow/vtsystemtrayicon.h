#pragma once

#include <QSystemTrayIcon>

class QMenu;

// The tray icon and its menu: show the window, the store, the settings and exit, as signals the main window acts on.
class VTSystemTrayIcon : public QSystemTrayIcon
{
    Q_OBJECT

public:
    VTSystemTrayIcon(bool showStore, bool showSetting, QObject* parent = nullptr);
    ~VTSystemTrayIcon() override;

    // The icon file: the edition's software icon in the application's resource folder.
    static QString iconFilePath();

Q_SIGNALS:
    void sigShowVantor();
    void sigShowStore(const QString& parameter);
    void sigShowSetting();
    void sigExitVantor();

public Q_SLOTS:
    void activatedSystemTrayIcon(QSystemTrayIcon::ActivationReason reason);

private:
    QMenu* m_menu = nullptr;
};
