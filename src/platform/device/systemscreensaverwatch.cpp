/*
 * Subscribes to the ActiveChanged signal of two screen saver interfaces and passes each one on as
 * activeChanged().
 */
#include "platform/device/systemscreensaverwatch.h"

#include <QDebug>

SystemScreenSaverWatch::SystemScreenSaverWatch(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
{
    if (!bus.isConnected()) {
        qWarning() << "the screen saver cannot be followed: no session bus";
        return;
    }
    QDBusConnection connection(bus);
    for (const char* interface : {"org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver"}) {
        // The connect stands left of the ||, so the second interface is subscribed even after the
        // first succeeded. Empty service and path match any sender.
        m_watching = connection.connect(QString(), QString(), QString::fromLatin1(interface),
                         QStringLiteral("ActiveChanged"), this, SLOT(onActiveChanged(bool)))
            || m_watching;
    }
}

void SystemScreenSaverWatch::onActiveChanged(bool active)
{
    Q_EMIT activeChanged(active);
}
