#pragma once

#include "platform/profileinformation.h"

#include <QList>
#include <QMutex>
#include <QObject>

// The front-application monitor: scenes bound to an application are registered here, so that the scene can be
// switched when that application comes to the front. Registrations are read from the monitor's own thread, hence
// the lock.
class MonitorDisplayFrontApplicationTool : public QObject
{
    Q_OBJECT

public:
    explicit MonitorDisplayFrontApplicationTool(QObject* parent = nullptr);
    ~MonitorDisplayFrontApplicationTool() override;

    static MonitorDisplayFrontApplicationTool* instance(QObject* parent = nullptr);
    static void release();

    // Registering an entry that is already registered (same identifier, path and application) replaces it, so a
    // scene is watched once however often it is registered.
    void addMonitorApplication(const ProfileInformation& entry);
    // Ends the registration made with an entry of the same identifier, path and application identifier.
    void removeMonitorApplication(const ProfileInformation& entry);
    QList<ProfileInformation> getMonitorApplications() const;

private:
    static bool isSameRegistration(const ProfileInformation& a, const ProfileInformation& b);

    mutable QMutex m_mutex;
    QList<ProfileInformation> m_applications;
};
