#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <memory>

class InstanceLock;
class QLocalServer;
class QLocalSocket;

// The application object that keeps one running instance per user. The first process to start holds a lock file
// and answers on a local socket that only the same user can reach. A later start tells it so (the running instance
// raises instanceStarted()) and ends inside the constructor. A start that finds the running instance ending (lock
// still held, nobody answering) waits for it, for a bounded time, and takes its place.
//
// A restart goes through startRestartedInstance(): the successor is told this process's id and waits until this
// process has ended before it claims the single instance, however long this process still takes to shut down, so it
// never mistakes the ending instance for a running one.
class SingleApplication : public QApplication
{
    Q_OBJECT

public:
    struct Options
    {
        // Empty: defaultServerName(). Tests give names of their own.
        QString serverName;
        // How long a start waits for a running instance that holds the lock but does not answer.
        int claimTimeoutMs = 5000;
        // How long a restarted process waits for the one that started it to end.
        int restartTimeoutMs = 30000;
        // A second start ends the process (exit code 0) inside the constructor; false leaves that to the caller.
        bool exitWhenSecondary = true;
    };

    // Milliseconds on any monotonic scale; used for the press throttling only.
    using Clock = std::function<qint64()>;

    SingleApplication(int& argc, char** argv);
    SingleApplication(int& argc, char** argv, const Options& options);
    ~SingleApplication() override;

    bool isPrimary() const { return m_primary; }
    QString serverName() const { return m_serverName; }

    // From the organisation and application names (set them before constructing) and the user.
    static QString defaultServerName();
    // Where the socket of that server name lives; its lock file is this path plus ".lock".
    static QString socketPathFor(const QString& serverName);

    // Starts `program` detached as this instance's successor. From here on this instance no longer answers new
    // starts; they wait for the successor instead. False when the program could not be started.
    bool startRestartedInstance(const QString& program, const QStringList& arguments, const QString& workingDirectory);

    void setClock(Clock clock);

Q_SIGNALS:
    void instanceStarted();
    // A mouse press anywhere in the application, at most once a second.
    void pressedWindow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Answer
    {
        Acknowledged,
        NoServer,
        Lost,
        TimedOut,
    };

    void claim(const Options& options);
    void becomePrimary();
    Answer contactPrimary(qint64 deadlineMs);
    void onNewConnection();
    void readGreeting(QLocalSocket* socket);

    QString m_serverName;
    QString m_socketPath;
    std::unique_ptr<InstanceLock> m_lock;
    QLocalServer* m_server = nullptr;
    bool m_primary = false;
    QElapsedTimer m_started;
    Clock m_clock;
    qint64 m_lastPressMs = -1;
};
