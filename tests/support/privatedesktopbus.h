#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace vt::test {

// A D-Bus daemon of the test's own that stands in for both the session and the system bus: the environment points
// both at it, so it must start before the process first uses either. It starts no service on demand, so a service
// the test does not play is missing, as on a desktop without it, whatever is installed on the machine.
class PrivateDesktopBus
{
public:
    PrivateDesktopBus() = default;
    ~PrivateDesktopBus();
    PrivateDesktopBus(const PrivateDesktopBus&) = delete;
    PrivateDesktopBus& operator=(const PrivateDesktopBus&) = delete;

    // False, with the reason in *error, when dbus-daemon is missing or does not start.
    bool start(QString* error);
    QString address() const { return m_address; }

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
};

} // namespace vt::test
