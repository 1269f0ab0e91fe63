#pragma once

// Stand-in until the store is built: its operations do nothing and it never shows itself; its signals are the real
// ones, raised by nothing yet. The operations are virtual so that tests can watch the main window call them.

#include <QJsonObject>
#include <QString>
#include <QWidget>

class VTStore : public QWidget
{
    Q_OBJECT

public:
    explicit VTStore(QWidget* parent = nullptr);

    virtual void loadStore(const QString& parameter) { Q_UNUSED(parameter) }
    virtual void reloadStore() { }
    virtual void sendMessage(const QJsonObject& message) { Q_UNUSED(message) }
    virtual void releaseWebView() { }

    void setVisible(bool visible) override;

Q_SIGNALS:
    void sigPrintLog(const QString& text);
    void sigShowVantor();
    void sigLoadPlugin(const QString& first, const QString& second);
    void sigUninstallPlugin(const QString& first, const QString& second);
    void sigLoadIconPack(const QString& first, const QString& second);
    void sigUninstallIconPack(const QString& first, const QString& second);
    void sigShowRedownloadedPlugin(const QString& first, const QString& second);
    void sigHideRedownloadedPlugin(const QString& first, const QString& second);
};
