#include "appcore/loghandler.h"

#include "appcore/utilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <atomic>
#include <cstdio>

Q_LOGGING_CATEGORY(jsLogCategory, "js", QtWarningMsg)

namespace {

QMutex installMutex;
// Read by every message on any thread; replaced handlers are kept, as a message may still be using them.
std::atomic<LogHandler*> currentHandler {nullptr};
QtMessageHandler previousHandler = nullptr;
bool handlerActive = false;
thread_local bool writingMessage = false;

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    Q_UNUSED(context)
    LogHandler* handler = currentHandler.load();
    if (!handler || writingMessage) {
        // A message raised while a line is being written would wait for its own lock.
        std::fputs(LogHandler::formatLine(type, text, QDateTime::currentDateTime()).toUtf8().constData(), stderr);
        return;
    }
    writingMessage = true;
    handler->write(type, text);
    writingMessage = false;
}

} // namespace

LogHandler::LogHandler(const QString& filePath)
    : m_filePath(filePath)
    , m_droppedMessages(defaultDroppedMessages())
{ }

void LogHandler::install(const QDateTime& startTime)
{
    QMutexLocker locker(&installMutex);
    currentHandler.store(new LogHandler(defaultLogFilePath(startTime)));
    if (!handlerActive) {
        previousHandler = qInstallMessageHandler(&handleMessage);
        handlerActive = true;
    }
}

void LogHandler::uninstall()
{
    QMutexLocker locker(&installMutex);
    if (!handlerActive) {
        return;
    }
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
    handlerActive = false;
}

LogHandler* LogHandler::installed()
{
    QMutexLocker locker(&installMutex);
    return handlerActive ? currentHandler.load() : nullptr;
}

QString LogHandler::logFileName(const QDateTime& startTime)
{
    return QStringLiteral("log-%1.txt").arg(startTime.toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss")));
}

QString LogHandler::defaultLogFilePath(const QDateTime& startTime)
{
    return QDir::toNativeSeparators(
        Utilities::getAppDataLocation() + QStringLiteral("/logs/") + logFileName(startTime));
}

QString LogHandler::levelText(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("Debug:");
    case QtWarningMsg:
        return QStringLiteral("Warning:");
    case QtCriticalMsg:
        return QStringLiteral("Critical:");
    case QtFatalMsg:
        return QStringLiteral("Fatal:");
    case QtInfoMsg:
        return QStringLiteral("Info:");
    }
    return QStringLiteral("Debug:");
}

QString LogHandler::formatLine(QtMsgType type, const QString& text, const QDateTime& time)
{
    const QString stamp = QStringLiteral("[%1]").arg(time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    return QStringLiteral("%1 %2 %3\r\n").arg(stamp, levelText(type), text);
}

QStringList LogHandler::defaultDroppedMessages()
{
    return {
        QStringLiteral("libpng warning: iCCP: known incorrect sRGB profile"),
        QStringLiteral("libpng warning: iCCP: cHRM chunk does not match sRGB"),
        QStringLiteral("Corrupt JPEG data:"),
    };
}

void LogHandler::setDroppedMessages(const QStringList& beginnings)
{
    QMutexLocker locker(&m_mutex);
    m_droppedMessages = beginnings;
}

bool LogHandler::isDropped(const QString& text) const
{
    QMutexLocker locker(&m_mutex);
    for (const QString& beginning : m_droppedMessages) {
        if (!beginning.isEmpty() && text.startsWith(beginning)) {
            return true;
        }
    }
    return false;
}

QString LogHandler::filePath() const
{
    return m_filePath;
}

bool LogHandler::write(QtMsgType type, const QString& text)
{
    if (isDropped(text)) {
        return true;
    }
    const QByteArray line = formatLine(type, text, QDateTime::currentDateTime()).toUtf8();
    QMutexLocker locker(&m_mutex);
    QFile file(m_filePath);
    bool written = false;
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)
        || (QDir().mkpath(QFileInfo(m_filePath).absolutePath())
            && file.open(QIODevice::WriteOnly | QIODevice::Append))) {
        written = file.write(line) == line.size();
    }
    // Warnings and errors also go to the standard error output, where whoever started the program sees them;
    // a line the log file cannot take goes there too rather than being lost.
    const bool serious = type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg;
    if (!written || serious) {
        std::fputs(line.constData(), stderr);
    }
    return written;
}
