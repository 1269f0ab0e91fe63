/*
 * Swaps in a Qt message handler for the object's lifetime and stores messages under a mutex
 * instead of passing them on to the previous handler.
 */
#include "logcapture.h"

#include <QMutexLocker>

namespace vt::test {

namespace {

// Qt's handler is a plain function without user data, so it finds its object here; one capture at
// a time can receive.
LogCapture* g_capture = nullptr;

} // namespace

LogCapture::LogCapture()
{
    g_capture = this;
    m_previous = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    g_capture = nullptr;
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (!g_capture)
        return;
    QMutexLocker locker(&g_capture->m_mutex);
    g_capture->m_lines.append({type, QString::fromLatin1(context.category ? context.category : ""), text});
}

QList<LogCapture::Line> LogCapture::lines() const
{
    QMutexLocker locker(&m_mutex);
    return m_lines;
}

int LogCapture::count(QtMsgType type, const QString& fragment) const
{
    int found = 0;
    // lines() locks the mutex itself and returns a copy, so count must not hold the lock around
    // this loop.
    for (const Line& line : lines()) {
        if (line.type == type && line.text.contains(fragment))
            ++found;
    }
    return found;
}

void LogCapture::clear()
{
    QMutexLocker locker(&m_mutex);
    m_lines.clear();
}

} // namespace vt::test
