#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

// Keeps a flood of one kind of message out of a log: of each kind, the first few messages are let through, the rest
// are counted, and at the end of each interval one summary line says how many were left out. A kind gets its few
// lines again after an interval without any message of it left out.
// Kinds are the callers' choice; kindOf() makes one from a text by ignoring its numbers. Not thread-safe: the owner
// serialises the calls.
class RepeatedMessageLimiter
{
public:
    // A monotonic clock in milliseconds; the default is the process's steady clock.
    using Clock = std::function<qint64()>;

    static constexpr int DefaultMessagesPerInterval = 5;
    static constexpr qint64 DefaultIntervalMs = 10000;

    explicit RepeatedMessageLimiter(int messagesPerInterval = DefaultMessagesPerInterval,
        qint64 intervalMs = DefaultIntervalMs, Clock clock = Clock());

    // The kind of a message text: the text with every run of digits replaced by '#', so "dropped 3 bytes" and
    // "dropped 700 bytes" are one kind.
    static QString kindOf(const QString& text);

    // Whether a message of this kind may be written now. The summaries of intervals that have ended (of any kind) are
    // appended to *summaries first, to be written before the message.
    bool admit(const QString& kind, QStringList* summaries);
    // The summaries of intervals that have ended, for an owner that looks on a timer.
    QStringList takeDueSummaries();
    // The summaries of every kind with messages left out, ended or not; the intervals start again.
    QStringList flush();
    // Whether messages are being left out, so a summary will fall due.
    bool hasLeftOutMessages() const;

    qint64 intervalMs() const { return m_intervalMs; }

private:
    struct Window
    {
        qint64 startMs = 0;
        int admitted = 0;
        int leftOut = 0;
    };

    QString summary(const QString& kind, const Window& window, qint64 nowMs) const;
    void collectDue(qint64 nowMs, QStringList* summaries);

    int m_messagesPerInterval;
    qint64 m_intervalMs;
    Clock m_clock;
    QHash<QString, Window> m_windows;
    // The earliest end of an interval among the windows; nothing is due before it.
    qint64 m_nextDueMs = 0;
};
