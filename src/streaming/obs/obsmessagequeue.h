#pragma once

#include "streaming/obs/obswebsocketmessage.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QQueue>
#include <QString>
#include <QThread>

// The texts a connection receives, parsed on a thread of the queue's own in the order they came, so that a large
// answer (a long scene list, a source screenshot) never holds up the owner's thread. The owner appends each text as
// it arrives and takes the parsed messages when `parsed` tells it there are some; texts that are not obs-websocket
// messages are dropped with a log line. Lives on its owner's thread.
class OBSMessageQueue : public QObject
{
    Q_OBJECT

public:
    explicit OBSMessageQueue(QObject* parent = nullptr);
    ~OBSMessageQueue() override;

    void append(const QString& text);
    // Every message parsed since the last call, oldest first.
    QList<OBSWebSocketMessage> takeParsed();
    // Forgets the texts not handed back yet: what a closed connection sent is not acted on after it.
    void clear();

Q_SIGNALS:
    // Messages are waiting; raised once until takeParsed() is called.
    void parsed();

private:
    // On the parsing thread: parses what has been appended until nothing is left.
    void parsePending();

    QThread m_thread;
    QObject* m_parser = nullptr; // lives on m_thread
    QMutex m_mutex;
    // Guarded by m_mutex.
    QQueue<QString> m_texts;
    QList<OBSWebSocketMessage> m_parsed;
    quint64 m_generation = 0;
    bool m_parsing = false;
    bool m_announced = false;
};
