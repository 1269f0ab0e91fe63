#pragma once

#include "platform/repeatedmessagelimiter.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QMutex>
#include <QString>
#include <QStringList>

// The category of web pages' console output; its lowest enabled level is warning.
Q_DECLARE_LOGGING_CATEGORY(jsLogCategory)

// Writes every Qt message as one line "[yyyy-MM-dd hh:mm:ss] <level> <text>\r\n", appended under a lock to the log
// file of this run ("<AppData>/logs/log-<start time>.txt"). The file is opened for each line, so a log folder
// removed while the program runs (a data reset) is made again and nothing after that is lost.
//
// Bad input must not flood the log: repeated warnings and errors of one kind (same text but for numbers) give a few
// lines and then one summary line per interval, and a file that reaches its size limit is rotated: "log-X.txt"
// becomes "log-X.1.txt", the older ones move up to "log-X.3.txt", and the oldest is removed.
class LogHandler
{
public:
    explicit LogHandler(const QString& filePath);

    // Fixes the log file from the start time and installs the process-wide handler; main() calls it right after the
    // organisation and application names are set. Calling it again replaces the earlier handler's file.
    static void install(const QDateTime& startTime = QDateTime::currentDateTime());
    // Puts the handler that was active before install() back.
    static void uninstall();
    // The installed handler, or nullptr.
    static LogHandler* installed();

    static QString logFileName(const QDateTime& startTime);
    static QString defaultLogFilePath(const QDateTime& startTime);
    static QString levelText(QtMsgType type);
    // The line of one message; a text longer than MaximumTextLength is cut and says so, so that one huge message
    // (an address or a document a peer sent) can neither fill the file nor hide the lines around it.
    static QString formatLine(QtMsgType type, const QString& text, const QDateTime& time);
    // Far more than any message of the program needs, small enough to read in an editor.
    static constexpr int MaximumTextLength = 8 * 1024;

    // Messages that begin with one of these texts are dropped: known warnings of the image libraries that say
    // nothing about this program. setDroppedMessages replaces the list.
    static QStringList defaultDroppedMessages();
    void setDroppedMessages(const QStringList& beginnings);
    bool isDropped(const QString& text) const;

    static constexpr qint64 DefaultMaximumFileBytes = 10 * 1024 * 1024;
    static constexpr int KeptRotatedFiles = 3;
    // The name a file rotated `generation` times gets: "log-X.txt" -> "log-X.<generation>.txt".
    static QString rotatedFilePath(const QString& filePath, int generation);
    void setMaximumFileBytes(qint64 bytes);
    // Replaces the limit of repeated warnings (tests give one with their own clock).
    void setWarningLimiter(const RepeatedMessageLimiter& limiter);
    // Writes the summaries of the warnings left out so far; uninstall() calls it.
    void flushSummaries();

    QString filePath() const;
    // Appends the line unless the message is dropped; false when the file cannot be written (the line then goes to
    // the standard error output).
    bool write(QtMsgType type, const QString& text);

private:
    bool appendLine(const QByteArray& line);
    void rotate();

    QString m_filePath;
    qint64 m_maximumFileBytes = DefaultMaximumFileBytes;
    RepeatedMessageLimiter m_warningLimiter;
    QStringList m_droppedMessages;
    mutable QMutex m_mutex;
};
