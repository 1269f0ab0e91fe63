#include "obsstudioprocess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTextStream>

#include <algorithm>

namespace vt::test {

namespace {

constexpr int DisplayStartMs = 15000;
// OBS Studio loads all its plugins and sets up rendering before the WebSocket server starts; a loaded machine
// running the whole suite takes a good while for that.
constexpr int OBSStartMs = 90000;
constexpr int StopMs = 15000;

// What OBS Studio writes once its WebSocket server listens.
const QByteArray ServerStarted = "Server started successfully on port";

quint16 freePort()
{
    // OBS Studio's server listens on every address, so the port must be free on all of them.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::Any, 0))
        return 0;
    return probe.serverPort();
}

// The line of OBS Studio's output that names an OpenGL failure, if there is one.
QString openGLFailure(const QByteArray& output)
{
    for (const QByteArray& line : output.split('\n')) {
        const QByteArray lower = line.toLower();
        if ((lower.contains("opengl") || lower.contains("egl") || lower.contains("glx"))
            && (lower.contains("fail") || lower.contains("error") || lower.contains("unable")))
            return QString::fromLocal8Bit(line.trimmed());
        if (lower.contains("failed to initialize video"))
            return QString::fromLocal8Bit(line.trimmed());
    }
    return QString();
}

QString tail(const QByteArray& output)
{
    const QList<QByteArray> lines = output.trimmed().split('\n');
    QStringList last;
    for (qsizetype i = std::max<qsizetype>(0, lines.size() - 15); i < lines.size(); ++i)
        last.append(QString::fromLocal8Bit(lines.at(i)));
    return last.join(QLatin1Char('\n'));
}

void end(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(StopMs)) {
        process.kill();
        process.waitForFinished(StopMs);
    }
}

} // namespace

OBSStudioProcess::OBSStudioProcess()
{
    m_obs.setProcessChannelMode(QProcess::MergedChannels);
}

OBSStudioProcess::~OBSStudioProcess()
{
    stop();
}

OBSStudioProcess::Outcome OBSStudioProcess::start(const QString& password, QString* message)
{
    if (QStandardPaths::findExecutable(QStringLiteral("obs")).isEmpty()) {
        *message
            = QStringLiteral("OBS Studio is not installed; scripts/install-deps installs obs-studio and obs-plugins");
        return Outcome::Failed;
    }
    if (!m_home.isValid()) {
        *message = QStringLiteral("no temporary home folder");
        return Outcome::Failed;
    }
    if (!startDisplay(message))
        return Outcome::Failed;
    m_port = freePort();
    if (m_port == 0 || !writeConfiguration(password)) {
        *message = QStringLiteral("cannot write the OBS Studio configuration");
        return Outcome::Failed;
    }
    return startOBS(message);
}

bool OBSStudioProcess::startDisplay(QString* message)
{
    // The X server tells its display number on the descriptor it is given. It never resets: OBS Studio is its only
    // client, and a server that starts over when its last client leaves refuses connections meanwhile, which an OBS
    // Studio started again at once would meet.
    m_xvfb.start(QStringLiteral("Xvfb"),
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
            QStringLiteral("1280x720x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
            QStringLiteral("-noreset")});
    if (!m_xvfb.waitForStarted(DisplayStartMs)) {
        *message = QStringLiteral("Xvfb does not start: ") + m_xvfb.errorString();
        return false;
    }
    const QDeadlineTimer deadline(DisplayStartMs);
    while (!m_xvfb.canReadLine()) {
        if (deadline.hasExpired() || !m_xvfb.waitForReadyRead(int(deadline.remainingTime()))) {
            *message
                = QStringLiteral("Xvfb tells no display: ") + QString::fromLocal8Bit(m_xvfb.readAllStandardError());
            return false;
        }
    }
    m_display = QLatin1Char(':') + QString::fromLatin1(m_xvfb.readLine().trimmed());
    return true;
}

bool OBSStudioProcess::writeConfiguration(const QString& password)
{
    const QString folder = m_home.path() + QStringLiteral("/.config/obs-studio");
    if (!QDir().mkpath(folder))
        return false;
    QFile file(folder + QStringLiteral("/global.ini"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&file);
    // A first run already done (no set-up wizard), and the WebSocket server on our port with our password, without
    // the password OBS Studio would otherwise make up on its first load.
    out << "[General]\nFirstRun=true\n\n"
        << "[OBSWebSocket]\nFirstLoad=false\nServerEnabled=true\nAlertsEnabled=false\nAuthRequired=true\n"
        << "ServerPort=" << m_port << "\nServerPassword=" << password << "\n";
    return out.status() == QTextStream::Ok;
}

OBSStudioProcess::Outcome OBSStudioProcess::startOBS(QString* message)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path() + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.path() + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.path() + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("QT_XCB_GL_INTEGRATION"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Mesa's software renderer: the same pictures on every machine, with or without a graphics card.
    env.insert(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"), QStringLiteral("1"));
    // No session bus: nothing of the machine's desktop is reached, and none is launched for OBS Studio.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
        QStringLiteral("unix:path=") + m_home.path() + QStringLiteral("/no-session-bus"));
    m_obs.setProcessEnvironment(env);
    m_obs.setWorkingDirectory(m_home.path());
    m_output.clear();
    m_obs.start(QStringLiteral("obs"), {QStringLiteral("--multi"), QStringLiteral("--disable-shutdown-check")});
    if (!m_obs.waitForStarted(DisplayStartMs)) {
        *message = QStringLiteral("OBS Studio does not start: ") + m_obs.errorString();
        return Outcome::Failed;
    }

    const QDeadlineTimer deadline(OBSStartMs);
    while (!m_output.contains(ServerStarted)) {
        if (m_obs.state() == QProcess::NotRunning || deadline.hasExpired()) {
            m_output += m_obs.readAll();
            const QString glFailure = openGLFailure(m_output);
            if (!glFailure.isEmpty()) {
                *message = QStringLiteral("OBS Studio finds no usable OpenGL on this machine: ") + glFailure;
                return Outcome::CannotRun;
            }
            *message = (deadline.hasExpired() ? QStringLiteral("OBS Studio's WebSocket server did not start:\n")
                                              : QStringLiteral("OBS Studio ended while starting:\n"))
                + tail(m_output);
            return Outcome::Failed;
        }
        m_obs.waitForReadyRead(int(std::min<qint64>(1000, deadline.remainingTime())));
        m_output += m_obs.readAll();
    }
    return Outcome::Started;
}

QString OBSStudioProcess::output()
{
    m_output += m_obs.readAll();
    return QString::fromLocal8Bit(m_output);
}

void OBSStudioProcess::stopOBS()
{
    end(m_obs);
    m_output += m_obs.readAll();
}

void OBSStudioProcess::stop()
{
    end(m_obs);
    m_output += m_obs.readAll();
    end(m_xvfb);
}

} // namespace vt::test
