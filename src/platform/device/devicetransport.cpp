/*
 * Both entry points feed one assembler and then emit what it completed, errors before messages.
 */
#include "platform/device/devicetransport.h"

void DeviceTransport::deliverReport(const QByteArray& report)
{
    m_assembler.addReport(report);
    deliverAssembled();
}

void DeviceTransport::deliverStreamBytes(const QByteArray& bytes)
{
    m_assembler.addStreamBytes(bytes);
    deliverAssembled();
}

void DeviceTransport::reportLost(const QString& reason)
{
    // Nothing resets the flag, so a transport object emits lost at most once, with the first
    // reason given.
    if (m_lostReported)
        return;
    m_lostReported = true;
    Q_EMIT lost(reason);
}

void DeviceTransport::deliverAssembled()
{
    const QStringList errors = m_assembler.takeErrors();
    for (const QString& error : errors)
        Q_EMIT protocolError(error);
    const QList<DeviceMessage> messages = m_assembler.takeMessages();
    for (const DeviceMessage& message : messages)
        Q_EMIT messageReceived(message);
}
