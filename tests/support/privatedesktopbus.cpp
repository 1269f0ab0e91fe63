/*
 * Runs a dbus-daemon of its own and points both the session and the system bus address of this
 * process at it. start() writes the configuration into a folder, launches the daemon, reads the
 * address it prints and only then sets the variables, so a failure leaves them unchanged. Call it
 * before anything connects to a bus, because an open connection does not follow a changed
 * variable.
 */
#include "support/privatedesktopbus.h"

#include <QFile>
#include <QStandardPaths>

namespace vt::test {

namespace {

// A session bus's rules without its service folders: anyone may own any name and call anyone.
const char kConfiguration[] = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
constexpr int kStartMs = 10000;

} // namespace

PrivateDesktopBus::~PrivateDesktopBus()
{
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        m_daemon.waitForFinished(kStartMs);
    }
}

bool PrivateDesktopBus::start(QString* error)
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) {
        *error = QStringLiteral("dbus-daemon is not installed");
        return false;
    }
    QFile configuration(m_folder.filePath(QStringLiteral("bus.conf")));
    if (!m_folder.isValid() || !configuration.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("the bus's configuration cannot be written");
        return false;
    }
    // The folder replaces %1, so the daemon makes its socket in there.
    configuration.write(QString::fromLatin1(kConfiguration).arg(m_folder.path()).toUtf8());
    // Closing flushes the text to disk before the daemon reads it.
    configuration.close();
    // Without forking, the daemon stays this QProcess's child and the destructor can end it.
    m_daemon.start(daemon,
        {QStringLiteral("--config-file=") + configuration.fileName(), QStringLiteral("--nofork"),
            QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(kStartMs)) {
        *error = QStringLiteral("dbus-daemon does not start: ") + m_daemon.errorString();
        return false;
    }
    // Ends at a full line, or when the daemon exits or stays silent for the time limit.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(kStartMs)) { }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    if (m_address.isEmpty()) {
        *error = QStringLiteral("dbus-daemon told no address: ") + QString::fromUtf8(m_daemon.readAllStandardError());
        return false;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_address.toUtf8());
    return true;
}

} // namespace vt::test
