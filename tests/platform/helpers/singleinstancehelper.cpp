// vt-single-instance-helper --server-name NAME --log FILE [--restart-once] [--linger-ms N] [--restart-timeout-ms N]
// Runs the single-instance application object the way the program does, for tests that need real processes. It
// appends one line per event to FILE: "primary <pid>", "instance-started <pid>", and for a restart
// "restarting <pid>" then "ended <pid>" after lingering N ms with the main thread blocked, as a slow shutdown does.
// A second start ends inside the application object's constructor and writes nothing. SIGTERM ends a primary.
#include "platform/singleapplication/singleapplication.h"

#include <QFile>
#include <QThread>
#include <QTimer>

#include <cstring>

namespace {

QString argumentAfter(int argc, char** argv, const char* name)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return QString::fromLocal8Bit(argv[i + 1]);
    }
    return {};
}

bool hasArgument(int argc, char** argv, const char* name)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return true;
    }
    return false;
}

void appendLine(const QString& logPath, const QString& event)
{
    QFile log(logPath);
    if (log.open(QIODevice::WriteOnly | QIODevice::Append))
        log.write(QStringLiteral("%1 %2\n").arg(event).arg(QCoreApplication::applicationPid()).toUtf8());
}

} // namespace

int main(int argc, char** argv)
{
    SingleApplication::Options options;
    options.serverName = argumentAfter(argc, argv, "--server-name");
    const QString restartTimeout = argumentAfter(argc, argv, "--restart-timeout-ms");
    if (!restartTimeout.isEmpty())
        options.restartTimeoutMs = restartTimeout.toInt();
    const QString logPath = argumentAfter(argc, argv, "--log");
    const bool restart = hasArgument(argc, argv, "--restart-once");
    const int lingerMs = argumentAfter(argc, argv, "--linger-ms").toInt();

    SingleApplication app(argc, argv, options);
    appendLine(logPath, QStringLiteral("primary"));
    QObject::connect(&app, &SingleApplication::instanceStarted, &app,
        [&logPath] { appendLine(logPath, QStringLiteral("instance-started")); });
    if (!restart)
        return app.exec();

    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    app.exec();
    appendLine(logPath, QStringLiteral("restarting"));
    QStringList arguments = QCoreApplication::arguments().mid(1);
    arguments.removeAll(QStringLiteral("--restart-once"));
    if (!app.startRestartedInstance(
            QCoreApplication::applicationFilePath(), arguments, QCoreApplication::applicationDirPath()))
        return 1;
    QThread::msleep(static_cast<unsigned long>(lingerMs));
    appendLine(logPath, QStringLiteral("ended"));
    return 0;
}
