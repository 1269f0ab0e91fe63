/*
 * Runs a PulseAudio daemon as a child process whose files, home folder and socket all lie in a
 * temporary folder. start() launches it, points this process at the socket and polls with pactl()
 * until the test sink is listed. The same socket path is built in start() for the daemon and in
 * serverAddress() for its clients, so the two must stay alike. stop() ends the child and also runs
 * from the destructor.
 */
#include "support/pulseaudiodaemon.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTest>

namespace vt::test {

PulseAudioDaemon::PulseAudioDaemon() = default;

PulseAudioDaemon::~PulseAudioDaemon()
{
    stop();
}

QString PulseAudioDaemon::serverAddress() const
{
    return QStringLiteral("unix:") + m_dir.filePath(QStringLiteral("native"));
}

bool PulseAudioDaemon::start()
{
    // The child gets this folder as XDG_RUNTIME_DIR, so it must exist before the launch.
    QDir(m_dir.path()).mkpath(QStringLiteral("runtime"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_dir.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
    // Kept off every session bus: two daemons on one bus fight over the name "org.PulseAudio1", and without an
    // address the bus library would find the X server's session bus by itself.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
        QStringLiteral("unix:path=") + m_dir.filePath(QStringLiteral("no-session-bus")));
    environment.remove(QStringLiteral("DISPLAY"));
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("pulseaudio"),
        {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
            QStringLiteral("--use-pid-file=no"), QStringLiteral("--disable-shm=yes"),
            QStringLiteral("--log-level=error"),
            QStringLiteral("-Lmodule-native-protocol-unix socket=%1 auth-anonymous=1")
                .arg(m_dir.filePath(QStringLiteral("native"))),
            QStringLiteral("-Lmodule-null-sink sink_name=vt_test_sink"),
            QStringLiteral("-Lmodule-null-source source_name=vt_test_source")});
    if (!m_process.waitForStarted(5000))
        return false;
    // Changes this process's own environment, so it must precede the first sound connection a test
    // makes. pactl() sets the variable for its child by itself.
    qputenv("PULSE_SERVER", serverAddress().toUtf8());
    // Ready once it answers on its socket; a machine busy with a whole test run can take its time.
    for (QDeadlineTimer deadline(30000); !deadline.hasExpired(); QTest::qWait(50)) {
        QString info;
        // An answer alone is not enough: the info must also name the test sink.
        if (pactl({QStringLiteral("info")}, &info) && info.contains(QStringLiteral("vt_test_sink")))
            return true;
    }
    return false;
}

void PulseAudioDaemon::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // Waits again after the kill, so that the process is gone before its folder is removed.
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool PulseAudioDaemon::pactl(const QStringList& arguments, QString* output) const
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PULSE_SERVER"), serverAddress());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("pactl"), arguments);
    // A pactl that is not installed fails here too, and on failure output is left untouched.
    if (!process.waitForFinished(5000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return false;
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput());
    return true;
}

} // namespace vt::test
