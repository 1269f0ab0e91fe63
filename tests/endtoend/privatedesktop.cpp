/*
 * Runs a desktop apart from the user's for a test: a virtual X server, two D-Bus daemons, the
 * accessibility launcher and a keyring, all under a temporary home. start() launches them in
 * order, since later ones need the display number and bus address that earlier ones print.
 * environment() then turns those collected values into the variables for the application under
 * test, and stop() ends the processes held in m_daemons.
 */
#include "privatedesktop.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <csignal>
#include <sys/prctl.h>
#include <sys/types.h>

namespace {

// Applies to each wait on its own, so start() as a whole can take several times as long.
constexpr int StartTimeoutMs = 15000;

} // namespace

PrivateDesktop::PrivateDesktop() = default;

PrivateDesktop::~PrivateDesktop()
{
    stop();
}

// Must be called before the process starts: the modifier runs in the child between fork and exec.
// The kernel then kills the child when the thread that started it ends, so a crashed test, whose
// destructors never run, leaves no such daemon behind.
void PrivateDesktop::endWithTest(QProcess* process)
{
    process->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

// The process belongs to m_daemons from here on, even if it fails to start, and stop() deletes it.
// Separate channels keep warnings on standard error out of the line that readLine() takes from
// standard output.
QProcess* PrivateDesktop::startDaemon(
    const QString& program, const QStringList& arguments, const QProcessEnvironment& env)
{
    auto* process = new QProcess;
    endWithTest(process);
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(program, arguments);
    m_daemons.prepend(process);
    return process;
}

bool PrivateDesktop::readLine(QProcess* process, QString* line, QString* error)
{
    if (!process->waitForStarted(StartTimeoutMs)) {
        *error = process->program() + QStringLiteral(" does not start: ") + process->errorString();
        return false;
    }
    // Output can arrive in pieces, so this waits for a whole line; a partial bus address would
    // otherwise be taken as complete.
    while (!process->canReadLine()) {
        if (!process->waitForReadyRead(StartTimeoutMs)) {
            *error = process->program() + QStringLiteral(" printed nothing: ")
                + QString::fromLocal8Bit(process->readAllStandardError());
            return false;
        }
    }
    *line = QString::fromLocal8Bit(process->readLine()).trimmed();
    return true;
}

// On failure the daemons already started stay in m_daemons until stop() or the destructor ends
// them.
bool PrivateDesktop::start(QString* error)
{
    if (!m_home.isValid()) {
        *error = QStringLiteral("no temporary home folder");
        return false;
    }
    QDir(home()).mkpath(QStringLiteral("run"));
    // The runtime folder has to be accessible to its owner alone, as the XDG rules for
    // XDG_RUNTIME_DIR demand.
    QFile::setPermissions(
        home() + QStringLiteral("/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir(home()).mkpath(QStringLiteral("virtual-devices"));

    QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    base.insert(QStringLiteral("HOME"), home());
    base.insert(QStringLiteral("XDG_RUNTIME_DIR"), home() + QStringLiteral("/run"));
    // With these unset, programs fall back to folders under HOME, which is the temporary one;
    // inherited values would lead to the user's own files.
    base.remove(QStringLiteral("XDG_CONFIG_HOME"));
    base.remove(QStringLiteral("XDG_DATA_HOME"));
    base.remove(QStringLiteral("XDG_CACHE_HOME"));

    // The X server tells its display number on the descriptor it is given. It never resets (starting over when its
    // last client leaves, refusing connections meanwhile), so the application's restarts always find it.
    QProcess* xvfb = startDaemon(QStringLiteral("Xvfb"),
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
            QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
            QStringLiteral("-noreset")},
        base);
    QString number;
    if (!readLine(xvfb, &number, error))
        return false;
    // The server prints the bare number, so 99 becomes :99, the form DISPLAY takes.
    m_display = QLatin1Char(':') + number;

    QProcess* session = startDaemon(QStringLiteral("dbus-daemon"),
        {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")}, base);
    if (!readLine(session, &m_sessionBus, error))
        return false;
    // This second bus stands in for the system bus but runs with the session configuration too;
    // environment() hands out its address as DBUS_SYSTEM_BUS_ADDRESS.
    QProcess* system = startDaemon(QStringLiteral("dbus-daemon"),
        {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")}, base);
    if (!readLine(system, &m_systemBus, error))
        return false;

    QProcessEnvironment desktop = base;
    desktop.insert(QStringLiteral("DISPLAY"), m_display);
    desktop.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_sessionBus);

    startDaemon(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {QStringLiteral("--launch-immediately")}, desktop);

    // A non-empty password is what creates the login collection; the daemon forks and prints its variables.
    QProcess keyring;
    keyring.setProcessEnvironment(desktop);
    keyring.start(
        QStringLiteral("gnome-keyring-daemon"), {QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    if (!keyring.waitForStarted(StartTimeoutMs)) {
        *error = QStringLiteral("gnome-keyring-daemon does not start");
        return false;
    }
    keyring.write("test-password");
    // Closing the channel gives the daemon the end of input, which marks the end of the password.
    keyring.closeWriteChannel();
    keyring.waitForFinished(StartTimeoutMs);
    const QStringList lines = QString::fromLocal8Bit(keyring.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.contains(QLatin1Char('=')))
            m_keyringVariables.append(line.trimmed());
    }
    return true;
}

// Ends the newest daemon first, because startDaemon() prepends, so clients go before the buses and
// X server they use. Each gets three seconds to end by itself before it is killed. The emptied
// list makes a second call, such as the destructor's, do nothing.
void PrivateDesktop::stop()
{
    for (QProcess* process : qAsConst(m_daemons)) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(3000)) {
                process->kill();
                process->waitForFinished(3000);
            }
        }
        delete process;
    }
    m_daemons.clear();
}

// Call it after start() has succeeded, as the display, bus addresses and keyring variables are
// filled in there.
QProcessEnvironment PrivateDesktop::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home() + QStringLiteral("/run"));
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    env.remove(QStringLiteral("XDG_CACHE_HOME"));
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_sessionBus);
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_systemBus);
    env.insert(QStringLiteral("VANTOR_VIRTUAL_DEVICES"), virtualDevicesFolder());
    // The test finds the widgets the way assistive technology does.
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    // LC_ALL overrides LANG, so C.UTF-8 decides the locale categories.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    for (const QString& variable : m_keyringVariables) {
        // Splits at the first equals sign, so a value may hold more of them: A=b=c gives A the
        // value b=c.
        const int equals = variable.indexOf(QLatin1Char('='));
        env.insert(variable.left(equals), variable.mid(equals + 1));
    }
    return env;
}
