#pragma once

#include <QDBusConnection>
#include <QObject>

// Follows logind's "PrepareForSleep" notice on the system bus: true before the machine sleeps, false when it has
// woken up. Only the login manager itself is listened to, so another program on the bus cannot fake a sleep.
class SystemPowerWatch : public QObject
{
    Q_OBJECT
public:
    explicit SystemPowerWatch(const QDBusConnection& bus, QObject* parent = nullptr);

    bool isWatching() const { return m_watching; }

    static QString loginService() { return QStringLiteral("org.freedesktop.login1"); }
    static QString loginPath() { return QStringLiteral("/org/freedesktop/login1"); }
    static QString loginInterface() { return QStringLiteral("org.freedesktop.login1.Manager"); }

Q_SIGNALS:
    void systemWillSleep();
    void systemWillPowerOn();

private Q_SLOTS:
    void onPrepareForSleep(bool sleeping);

private:
    bool m_watching = false;
};
