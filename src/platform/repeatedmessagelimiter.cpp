/*
 * Thins out floods of similar messages by counting them per kind in time windows. Each window
 * admits a fixed number and counts the rest, which later come out as one summary line. Windows are
 * only examined when admit(), takeDueSummaries() or flush() is called, as no timer runs here; a
 * caller that stops logging must call one of the latter two to get the last counts.
 */
#include "platform/repeatedmessagelimiter.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <limits>

namespace {

// More kinds than this are not kept apart: the windows are summarised and start again, so memory stays bounded
// whatever the texts.
constexpr int MaximumKinds = 256;

// Milliseconds since the first call, from a timer rather than the wall clock, so setting the
// system time does not stretch or cut a window.
qint64 steadyMs()
{
    static const QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return timer.elapsed();
}

} // namespace

RepeatedMessageLimiter::RepeatedMessageLimiter(int messagesPerInterval, qint64 intervalMs, Clock clock)
    : m_messagesPerInterval(qMax(1, messagesPerInterval))
    , m_intervalMs(qMax<qint64>(1, intervalMs))
    , m_clock(clock ? std::move(clock) : Clock(&steadyMs))
    , m_nextDueMs(std::numeric_limits<qint64>::max())
{ }

QString RepeatedMessageLimiter::kindOf(const QString& text)
{
    // Messages that differ only in numbers share a kind: "port 80 busy for 15 s" becomes "port #
    // busy for # s".
    static const QRegularExpression digits(QStringLiteral("[0-9]+"));
    QString kind = text;
    kind.replace(digits, QStringLiteral("#"));
    return kind;
}

bool RepeatedMessageLimiter::admit(const QString& kind, QStringList* summaries)
{
    const qint64 now = m_clock();
    // Expired windows go first, so that the message is counted in a current one.
    collectDue(now, summaries);
    if (!m_windows.contains(kind) && m_windows.size() >= MaximumKinds) {
        const QStringList all = flush();
        if (summaries)
            summaries->append(all);
    }
    auto it = m_windows.find(kind);
    if (it == m_windows.end()) {
        // The first message of a kind opens its window, so windows of different kinds start and
        // end independently.
        it = m_windows.insert(kind, Window {now, 0, 0});
        m_nextDueMs = qMin(m_nextDueMs, now + m_intervalMs);
    }
    if (it->admitted < m_messagesPerInterval) {
        ++it->admitted;
        return true;
    }
    ++it->leftOut;
    return false;
}

QStringList RepeatedMessageLimiter::takeDueSummaries()
{
    QStringList summaries;
    collectDue(m_clock(), &summaries);
    return summaries;
}

QStringList RepeatedMessageLimiter::flush()
{
    const qint64 now = m_clock();
    QStringList summaries;
    for (auto it = m_windows.cbegin(); it != m_windows.cend(); ++it) {
        if (it->leftOut > 0)
            summaries.append(summary(it.key(), it.value(), now));
    }
    // Forgets the running floods too: the next message of any kind is admitted again.
    m_windows.clear();
    m_nextDueMs = std::numeric_limits<qint64>::max();
    return summaries;
}

bool RepeatedMessageLimiter::hasLeftOutMessages() const
{
    for (const Window& window : m_windows) {
        if (window.leftOut > 0)
            return true;
    }
    return false;
}

QString RepeatedMessageLimiter::summary(const QString& kind, const Window& window, qint64 nowMs) const
{
    // Rounds up to whole seconds and shows at least 1: 1500 ms gives (1500 + 999) / 1000 = 2.
    const qint64 seconds = qMax<qint64>(1, (nowMs - window.startMs + 999) / 1000);
    return QStringLiteral("%1 more messages like \"%2\" left out in %3 s").arg(window.leftOut).arg(kind).arg(seconds);
}

void RepeatedMessageLimiter::collectDue(qint64 nowMs, QStringList* summaries)
{
    // m_nextDueMs is the earliest end of any window, so most calls return without a scan; the
    // maximum means that no window is open. The scan below rebuilds it from the windows that
    // remain.
    if (nowMs < m_nextDueMs)
        return;
    m_nextDueMs = std::numeric_limits<qint64>::max();
    // With 2 messages per 1000 ms, four messages by 30 ms admit two and leave out two. A call at
    // 1000 ms reports 2 and restarts the window with its allowance used up, so a message at 1200
    // ms is left out. A call at 2000 ms reports 1; if nothing follows, the call at 3000 ms erases
    // the window.
    for (auto it = m_windows.begin(); it != m_windows.end();) {
        if (nowMs - it->startMs < m_intervalMs) {
            m_nextDueMs = qMin(m_nextDueMs, it->startMs + m_intervalMs);
            ++it;
            continue;
        }
        if (it->leftOut == 0) {
            // A quiet interval: the next message of this kind starts afresh.
            it = m_windows.erase(it);
            continue;
        }
        // The flood goes on: one summary per interval, and no new lines of this kind until an interval is quiet.
        if (summaries)
            summaries->append(summary(it.key(), it.value(), nowMs));
        *it = Window {nowMs, m_messagesPerInterval, 0};
        m_nextDueMs = qMin(m_nextDueMs, nowMs + m_intervalMs);
        ++it;
    }
}
