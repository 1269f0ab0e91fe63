#pragma once

#include "platform/device/devicemessage.h"
#include "platform/device/deviceprotocol.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

// Joins reports back into messages. A report that fails its checks is dropped with a reason, and a message whose
// chunks do not follow each other is dropped whole, so one bad report never poisons what comes after it.
// Not thread-safe; each reader owns one.
class MessageAssembler
{
public:
    // One whole report, as a HID read returns it.
    void addReport(const QByteArray& report);
    // Bytes of a stream (the virtual keypad's socket): cut into reports, skipping noise up to the next mark.
    void addStreamBytes(const QByteArray& bytes);

    QList<DeviceMessage> takeMessages();
    QStringList takeErrors();
    bool hasPartialMessage() const { return m_inMessage; }

private:
    // A report whose checks passed, with its parsed header.
    void addCheckedReport(const char* report, const DeviceProtocol::ReportHeader& header);
    void dropPartial(const QString& reason);

    QByteArray m_stream;
    bool m_inMessage = false;
    DeviceMessage m_partial;
    quint32 m_expectedLength = 0;
    quint16 m_nextChunk = 0;
    QList<DeviceMessage> m_messages;
    QStringList m_errors;
};
