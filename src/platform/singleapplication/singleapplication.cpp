#include "platform/singleapplication/singleapplication.h"

#include "platform/singleapplication/instancelock.h"
#include "platform/singleapplication/processliveness.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMouseEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

namespace {

const QByteArray kGreeting = QByteArrayLiteral("vantor-instance-started 1\n");
const QByteArray kAcknowledgement = QByteArrayLiteral("ok\n");
constexpr qint64 kLongestGreeting = 64;
constexpr int kGreetingWaitMs = 3000;
constexpr qint64 kPressIntervalMs = 1000;
constexpr int kRetryMs = 50;
// Carries the restarting process's id to its successor.
const char kPredecessorVariable[] = "VANTOR_SINGLE_INSTANCE_PREDECESSOR";

QString runtimeFolder()
{
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QFileInfo info(runtime);
    if (!runtime.isEmpty() && info.isDir() && info.isWritable())
        return runtime;
    return QDir::tempPath();
}

// A blocking wait of at most `capMs`, and never past what is left.
int waitSlice(qint64 remainingMs, int capMs)
{
    return static_cast<int>(std::clamp<qint64>(remainingMs, 1, capMs));
}

} // namespace

SingleApplication::SingleApplication(int& argc, char** argv)
    : SingleApplication(argc, argv, Options())
{ }

SingleApplication::SingleApplication(int& argc, char** argv, const Options& options)
    : QApplication(argc, argv)
{
    m_started.start();
    m_clock = [this] { return m_started.elapsed(); };
    m_serverName = options.serverName.isEmpty() ? defaultServerName() : options.serverName;
    m_socketPath = socketPathFor(m_serverName);
    m_lock = std::make_unique<InstanceLock>(m_socketPath + QStringLiteral(".lock"));
    installEventFilter(this);
    claim(options);
    if (!m_primary && options.exitWhenSecondary)
        std::exit(EXIT_SUCCESS);
}

SingleApplication::~SingleApplication()
{
    if (m_server)
        m_server->close();
}

QString SingleApplication::defaultServerName()
{
    QString base = organizationName() + QLatin1Char('.') + applicationName();
    base.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    return base + QStringLiteral("-single-") + QString::number(::getuid());
}

QString SingleApplication::socketPathFor(const QString& serverName)
{
    if (QDir::isAbsolutePath(serverName))
        return serverName;
    return QDir(runtimeFolder()).filePath(serverName);
}

void SingleApplication::claim(const Options& options)
{
    const qint64 predecessor = qEnvironmentVariableIntValue(kPredecessorVariable);
    // Our own children (plugins, a later restart) must not inherit the hand-over.
    qunsetenv(kPredecessorVariable);
    const bool restarted = predecessor > 0 && predecessor != applicationPid();
    QElapsedTimer waited;
    waited.start();
    const qint64 deadline = restarted ? options.restartTimeoutMs : options.claimTimeoutMs;

    for (;;) {
        if (m_lock->tryLock()) {
            becomePrimary();
            return;
        }
        if (!m_lock->isHeldElsewhere()) {
            // An unusable lock file must not keep the program from starting; the socket alone then decides.
            qWarning().noquote() << QStringLiteral("SingleApplication: cannot use the lock file \"%1\": %2")
                                        .arg(m_lock->path(), m_lock->errorString());
            if (contactPrimary(options.claimTimeoutMs) != Answer::Acknowledged)
                becomePrimary();
            return;
        }
        // The instance that restarted us may still answer while it shuts down; it is never the one to hand over to.
        if (!(restarted && ProcessLiveness::isRunning(predecessor))) {
            const Answer answer = contactPrimary(deadline - waited.elapsed());
            if (answer == Answer::Acknowledged)
                return;
            if (m_lock->isLocked())
                continue; // it ended while we waited for its answer, and the lock is ours now
            if (answer == Answer::TimedOut)
                break;
        }
        if (waited.elapsed() >= deadline)
            break;
        QThread::msleep(kRetryMs);
    }
    qWarning().noquote() << QStringLiteral("SingleApplication: the running instance of \"%1\" neither answered nor "
                                           "ended within %2 ms; this start ends without starting a second one")
                                .arg(m_serverName)
                                .arg(deadline);
}

void SingleApplication::becomePrimary()
{
    m_primary = true;
    // Holding the lock, we are the only process that may claim the name, so a socket file left behind by an
    // instance that crashed can go.
    if (m_lock->isLocked())
        QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleApplication::onNewConnection);
    if (!m_server->listen(m_socketPath)) {
        qWarning().noquote() << QStringLiteral("SingleApplication: cannot listen on \"%1\": %2; later starts of the "
                                               "program will not find this instance")
                                    .arg(m_socketPath, m_server->errorString());
    }
}

SingleApplication::Answer SingleApplication::contactPrimary(qint64 remainingMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(waitSlice(remainingMs, 500)))
        return Answer::NoServer;
    socket.write(kGreeting);
    if (!socket.waitForBytesWritten(waitSlice(remainingMs - elapsed.elapsed(), 1000)))
        return Answer::Lost;
    // One greeting per start, waited on for as long as the start may wait: a busy instance answers late.
    while (elapsed.elapsed() < remainingMs) {
        if (socket.canReadLine())
            return socket.readLine(kLongestGreeting) == kAcknowledgement ? Answer::Acknowledged : Answer::Lost;
        if (socket.state() != QLocalSocket::ConnectedState)
            return Answer::Lost;
        socket.waitForReadyRead(waitSlice(remainingMs - elapsed.elapsed(), 200));
        // The instance may have ended without answering; then the lock is free and this start takes over.
        if (!socket.canReadLine() && m_lock->tryLock())
            return Answer::Lost;
    }
    return Answer::TimedOut;
}

void SingleApplication::onNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readGreeting(socket); });
        QTimer::singleShot(kGreetingWaitMs, socket, [socket] { socket->abort(); });
        readGreeting(socket);
    }
}

void SingleApplication::readGreeting(QLocalSocket* socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kLongestGreeting)
            socket->abort();
        return;
    }
    if (socket->readLine(kLongestGreeting + 1) != kGreeting) {
        qWarning().noquote() << "SingleApplication: ignored a connection that did not greet as a new start";
        socket->abort();
        return;
    }
    socket->write(kAcknowledgement);
    socket->flush();
    socket->disconnectFromServer();
    Q_EMIT instanceStarted();
}

bool SingleApplication::startRestartedInstance(
    const QString& program, const QStringList& arguments, const QString& workingDirectory)
{
    // Starts from now on find no one to talk to and wait for the lock, which the successor gets once we are gone.
    if (m_server)
        m_server->close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kPredecessorVariable), QString::number(applicationPid()));
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingDirectory);
    process.setProcessEnvironment(environment);
    if (process.startDetached())
        return true;
    qWarning().noquote() << QStringLiteral("SingleApplication: cannot start \"%1\" for the restart: %2")
                                .arg(program, process.errorString());
    return false;
}

void SingleApplication::setClock(Clock clock)
{
    m_clock = std::move(clock);
    m_lastPressMs = -1;
}

bool SingleApplication::eventFilter(QObject* watched, QEvent* event)
{
    // One press reaches the window and then the widget (and maybe its parents); the interval makes it count once.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        const qint64 now = m_clock();
        if (m_lastPressMs < 0 || now - m_lastPressMs >= kPressIntervalMs) {
            m_lastPressMs = now;
            Q_EMIT pressedWindow();
        }
    }
    return QApplication::eventFilter(watched, event);
}
