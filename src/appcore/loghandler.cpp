/*
 * Sends Qt's log messages to a file. handleMessage passes them to the current handler's write,
 * which filters, formats, limits repeated warnings and appends through appendLine; that opens the
 * file for each line and calls rotate when it would grow too large. Lines the file cannot take go
 * to standard error. installMutex guards the installation state, and m_mutex guards each handler's
 * settings, limiter and file.
 */
#include "appcore/loghandler.h"

#include "appcore/apppaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMutexLocker>

#include <atomic>
#include <cstdio>

// Debug and info messages of this category are off unless a logging rule enables them.
Q_LOGGING_CATEGORY(jsLogCategory, "js", QtWarningMsg)

namespace {

QMutex installMutex;
// Read by every message on any thread.
std::atomic<LogHandler*> currentHandler {nullptr};
QtMessageHandler previousHandler = nullptr;
// Without this a second install would store handleMessage as its own previous handler.
bool handlerActive = false;
// One per thread, so a message raised while write runs on the same thread is diverted, while other
// threads wait for the handler's lock.
thread_local bool writingMessage = false;

// Every handler installed, kept to the end of the process: a message on another thread may still be writing through
// one that install() has replaced.
QList<LogHandler*>& keptHandlers()
{
    // Never destroyed, so the handlers stay reachable until the very end, static destruction included.
    static auto* handlers = new QList<LogHandler*>;
    return *handlers;
}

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
    auto* handler = new LogHandler(defaultLogFilePath(startTime));
    keptHandlers().append(handler);
    // Stored before handleMessage is installed, so the first message already finds a handler. A
    // later install just switches to a new file.
    currentHandler.store(handler);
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
    // Repeats still held back are written out before the previous handler returns. currentHandler
    // keeps its value, so a message already under way on another thread can still be written.
    if (LogHandler* handler = currentHandler.load()) {
        handler->flushSummaries();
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
    return QDir::toNativeSeparators(AppPaths::getAppDataLocation() + QStringLiteral("/logs/") + logFileName(startTime));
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
    const QString level = levelText(type);
    // Some libraries begin their text with its level ("Warning: ..."); the line names it once.
    QStringView body(text);
    if (body.startsWith(level, Qt::CaseInsensitive))
        body = body.mid(level.size()).trimmed();
    // The texts go in through one call of arg, so a %1 inside the message is not replaced.
    if (body.size() <= MaximumTextLength)
        return QStringLiteral("%1 %2 %3\r\n").arg(stamp, level, body);
    // The note fits within the limit, so a line formatted again from a cut text is cut no further.
    const QString note = QStringLiteral(" [cut: the message had %1 characters]").arg(body.size());
    qsizetype kept = MaximumTextLength - note.size();
    // A cut between the halves of a surrogate pair would leave an invalid character: with kept at
    // 100 and a high surrogate at index 99, 99 are kept.
    if (body.at(kept - 1).isHighSurrogate())
        --kept;
    return QStringLiteral("%1 %2 %3%4\r\n").arg(stamp, level, body.left(kept), note);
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
        // Every text starts with an empty string, so an empty entry would drop all messages.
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

QString LogHandler::rotatedFilePath(const QString& filePath, int generation)
{
    const QFileInfo info(filePath);
    const QString suffix = info.suffix();
    // The extra 1 is the dot: log.txt with generation 2 becomes log.2.txt, and log becomes log.2.
    const QString base = suffix.isEmpty() ? filePath : filePath.left(filePath.size() - suffix.size() - 1);
    return suffix.isEmpty() ? QStringLiteral("%1.%2").arg(base).arg(generation)
                            : QStringLiteral("%1.%2.%3").arg(base).arg(generation).arg(suffix);
}

void LogHandler::setMaximumFileBytes(qint64 bytes)
{
    QMutexLocker locker(&m_mutex);
    m_maximumFileBytes = bytes;
}

void LogHandler::setWarningLimiter(const RepeatedMessageLimiter& limiter)
{
    QMutexLocker locker(&m_mutex);
    m_warningLimiter = limiter;
}

void LogHandler::flushSummaries()
{
    QMutexLocker locker(&m_mutex);
    const QStringList summaries = m_warningLimiter.flush();
    for (const QString& summary : summaries) {
        const QByteArray line = formatLine(QtWarningMsg, summary, QDateTime::currentDateTime()).toUtf8();
        if (!appendLine(line)) {
            std::fputs(line.constData(), stderr);
        }
    }
}

bool LogHandler::write(QtMsgType type, const QString& text)
{
    // Tested before the lock is taken, since isDropped locks m_mutex itself. Dropped and held-back
    // messages return true; false means the file did not take the line.
    if (isDropped(text)) {
        return true;
    }
    const QDateTime now = QDateTime::currentDateTime();
    const QByteArray line = formatLine(type, text, now).toUtf8();
    // Warnings and errors also go to the standard error output, where whoever started the program sees them;
    // a line the log file cannot take goes there too rather than being lost.
    const bool serious = type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg;
    QMutexLocker locker(&m_mutex);
    bool admitted = true;
    // Fatal messages bypass the limiter. The level is part of the key, so the same text as a
    // warning and as a critical message is counted apart.
    if (type == QtWarningMsg || type == QtCriticalMsg) {
        QStringList summaries;
        admitted = m_warningLimiter.admit(levelText(type) + QLatin1Char(' ')
                + RepeatedMessageLimiter::kindOf(QStringView(text).left(MaximumTextLength).toString()),
            &summaries);
        // Summaries go in ahead of the new line, whether or not that line is admitted.
        for (const QString& summary : std::as_const(summaries)) {
            const QByteArray summaryLine = formatLine(QtWarningMsg, summary, now).toUtf8();
            if (!appendLine(summaryLine) || serious) {
                std::fputs(summaryLine.constData(), stderr);
            }
        }
    }
    if (!admitted) {
        return true;
    }
    const bool written = appendLine(line);
    if (!written || serious) {
        std::fputs(line.constData(), stderr);
    }
    return written;
}

bool LogHandler::appendLine(const QByteArray& line)
{
    // The caller holds m_mutex, as neither this method nor rotate locks it.
    QFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)
        && !(QDir().mkpath(QFileInfo(m_filePath).absolutePath())
            && file.open(QIODevice::WriteOnly | QIODevice::Append))) {
        return false;
    }
    // With a limit of 1000 and 950 bytes in the file, 50 more fit and 60 cause a rotation. An
    // empty file is not rotated, so a line longer than the limit is still written.
    if (m_maximumFileBytes > 0 && file.size() > 0 && file.size() + line.size() > m_maximumFileBytes) {
        // Closed first, because Windows refuses to rename an open file.
        file.close();
        rotate();
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            return false;
        }
    }
    return file.write(line) == line.size();
}

void LogHandler::rotate()
{
    // Works from the oldest down, as QFile::rename does not overwrite. If three are kept, 3 is
    // removed, 2 becomes 3, 1 becomes 2 and the current file becomes 1.
    QFile::remove(rotatedFilePath(m_filePath, KeptRotatedFiles));
    for (int generation = KeptRotatedFiles - 1; generation >= 1; --generation) {
        const QString older = rotatedFilePath(m_filePath, generation);
        if (QFileInfo::exists(older)) {
            QFile::rename(older, rotatedFilePath(m_filePath, generation + 1));
        }
    }
    QFile::rename(m_filePath, rotatedFilePath(m_filePath, 1));
}
