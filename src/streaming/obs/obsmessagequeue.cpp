/*
 * Parses incoming texts on a worker thread and hands the messages back in order. append queues a
 * text, parsePending works through the queue, and parsed tells the owner to call takeParsed. The
 * mutex guards both lists, the flags and the generation.
 */
#include "streaming/obs/obsmessagequeue.h"

#include "streaming/obs/obsmessagereaders.h"

#include <QMutexLocker>
#include <QtDebug>

OBSMessageQueue::OBSMessageQueue(QObject* parent)
    : QObject(parent)
{
    m_thread.setObjectName(QStringLiteral("OBS message parser"));
    m_parser = new QObject;
    // An object with a parent cannot change threads, so m_parser has none and is deleted when the
    // thread finishes.
    m_parser->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_parser, &QObject::deleteLater);
    m_thread.start();
}

OBSMessageQueue::~OBSMessageQueue()
{
    // Emptying the queue lets parsePending stop after its current text; wait then keeps the
    // members alive until it has.
    clear();
    m_thread.quit();
    m_thread.wait();
}

void OBSMessageQueue::append(const QString& text)
{
    QMutexLocker locker(&m_mutex);
    m_texts.enqueue(text);
    if (m_parsing)
        return;
    m_parsing = true;
    QMetaObject::invokeMethod(
        m_parser, [this] { parsePending(); }, Qt::QueuedConnection);
}

QList<OBSWebSocketMessage> OBSMessageQueue::takeParsed()
{
    QMutexLocker locker(&m_mutex);
    // Resetting the flag under the lock that takes the list makes the next message announce itself
    // again.
    m_announced = false;
    return std::exchange(m_parsed, {});
}

void OBSMessageQueue::clear()
{
    QMutexLocker locker(&m_mutex);
    m_texts.clear();
    m_parsed.clear();
    ++m_generation;
}

void OBSMessageQueue::parsePending()
{
    QMutexLocker locker(&m_mutex);
    while (!m_texts.isEmpty()) {
        const QString text = m_texts.dequeue();
        const quint64 generation = m_generation;
        // Parsing runs unlocked so that append need not wait. If clear raises the generation from
        // 4 to 5 meanwhile, the message read under 4 is dropped below.
        locker.unlock();
        OBSWebSocketMessage message = readOBSWebSocketMessage(text);
        if (message.op == OBSWebSocketOpCode::Invalid)
            qWarning() << "Dropped a text from the OBS Studio WebSocket server that is not an obs-websocket message";
        locker.relock();
        if (message.op == OBSWebSocketOpCode::Invalid || generation != m_generation)
            continue;
        m_parsed.append(std::move(message));
        if (!m_announced) {
            m_announced = true;
            QMetaObject::invokeMethod(this, &OBSMessageQueue::parsed, Qt::QueuedConnection);
        }
    }
    // Still under the lock of the last empty check, so a text appended afterwards starts a new
    // run.
    m_parsing = false;
}
