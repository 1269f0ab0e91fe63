#pragma once

// Stand-in until the OBS Studio integration is built: an empty panel whose operations do nothing and which knows no
// OBS connection; its signals are the real ones, raised by nothing yet. The operations are virtual so that tests can
// watch the property inspector call them.

#include <QJsonObject>
#include <QString>
#include <QWidget>

class OBSPropertyInspector : public QWidget
{
    Q_OBJECT

public:
    explicit OBSPropertyInspector(QWidget* parent = nullptr);

    virtual void updatePropertyInspectorDisplay(
        const QString& actionUUID, const QString& context, const QJsonObject& settings);
    virtual void showConnectInformation() { }
    virtual bool alreadySetServerInfo() const { return false; }

public Q_SLOTS:
    virtual void keyDown(const QString& actionUUID, const QJsonObject& settings, bool isInMultiAction);
    virtual void keyUp(const QString& actionUUID, const QJsonObject& settings, bool isInMultiAction);
    virtual void willAppear(const QString& actionUUID, const QString& context, const QJsonObject& settings);
    virtual void willDisappear(const QString& actionUUID, const QString& context);

Q_SIGNALS:
    void sigSetSettings(const QString& context, const QJsonObject& settings);
    void sigSetState(const QString& context, int state);
};
