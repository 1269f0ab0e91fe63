#pragma once

#include "platform/profileinformation.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>

class ActiveWindowWatcher;

// The front-application monitor: scenes bound to an application are registered here, so that the scene can be
// switched when that application comes to the front. The application in front is the process of the window
// manager's active window; the application's own windows leave the last answer standing. Registrations may be
// changed from any thread, hence the lock.
class MonitorDisplayFrontApplicationTool : public QObject
{
    Q_OBJECT

public:
    explicit MonitorDisplayFrontApplicationTool(QObject* parent = nullptr);
    ~MonitorDisplayFrontApplicationTool() override;

    static MonitorDisplayFrontApplicationTool* instance(QObject* parent = nullptr);
    static void release();

    // Starts following the active window; without an X display the monitor logs once and stays silent.
    void startThread();
    // While the main window is visible, leaving a bound application does not ask for the default scene.
    void updateAppVisibleState(bool visible);

    // Registering an entry that is already registered (same identifier, path and application) replaces it, so a
    // scene is watched once however often it is registered.
    void addMonitorApplication(const ProfileInformation& entry);
    // Ends the registration made with an entry of the same identifier, path and application identifier.
    void removeMonitorApplication(const ProfileInformation& entry);
    QList<ProfileInformation> getMonitorApplications() const;

Q_SIGNALS:
    // A registered entry whose application came to the front: one per model key, the first registered.
    void sigTargetApplicationDisplayFront(const ProfileInformation& entry);
    // The application in front is no longer bound to a scene of this model.
    void sigSwitchToDefaultScene(const QString& modelKey);

private:
    void onActiveProcessChanged(qint64 pid);
    static bool isSameRegistration(const ProfileInformation& a, const ProfileInformation& b);

    mutable QMutex m_mutex;
    QList<ProfileInformation> m_applications;
    ActiveWindowWatcher* m_watcher = nullptr;
    bool m_appVisible = false;
    QSet<QString> m_modelsInFront;
};
