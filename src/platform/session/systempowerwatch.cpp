/*
 * Subscribes to a D-Bus signal once, in the constructor, and hands its boolean on as one of two Qt
 * signals; without the subscription neither is raised.
 */
#include "platform/session/systempowerwatch.h"

#include <QDBusError>
#include <QDebug>

SystemPowerWatch::SystemPowerWatch(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
{
    if (!bus.isConnected()) {
        qWarning() << "sleep and wake cannot be followed: no system bus";
        return;
    }
    // connect() is not const, and the copy refers to the same bus connection, so the subscription
    // outlasts this local.
    QDBusConnection connection(bus);
    m_watching = connection.connect(loginService(), loginPath(), loginInterface(), QStringLiteral("PrepareForSleep"),
        this, SLOT(onPrepareForSleep(bool)));
    if (!m_watching) {
        qWarning() << "sleep and wake cannot be followed:" << connection.lastError().message();
    }
}

void SystemPowerWatch::onPrepareForSleep(bool sleeping)
{
    if (sleeping) {
        Q_EMIT systemWillSleep();
    } else {
        Q_EMIT systemWillPowerOn();
    }
}
