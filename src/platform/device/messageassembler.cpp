/*
 * Rebuilds messages from reports that arrive either whole or as a byte stream. Both ways check a
 * report once and then pass it to addCheckedReport(), which holds at most one unfinished message
 * and accepts only its next chunk. Finished messages and error texts collect in two lists until
 * the reader takes them, so parsing itself never calls back into the reader.
 */
#include "platform/device/messageassembler.h"

#include "platform/device/deviceprotocol.h"

namespace {
// The three bytes that reports are searched by in a stream; bytes without this mark, such as a
// report with another version, are skipped as noise.
const QByteArray StreamMark = QByteArray("VT") + char(DeviceProtocol::Version);
}

void MessageAssembler::addReport(const QByteArray& report)
{
    DeviceProtocol::ReportHeader header;
    QString error;
    if (!DeviceProtocol::parseReport(report, &header, &error)) {
        m_errors.append(QStringLiteral("dropped %1").arg(error));
        return;
    }
    addCheckedReport(report.constData(), header);
}

void MessageAssembler::addCheckedReport(const char* report, const DeviceProtocol::ReportHeader& header)
{
    // Chunk 0 starts a message whatever the state, so a sender that broke off midway is picked up
    // again at its next message.
    if (header.chunkIndex == 0) {
        if (m_inMessage)
            dropPartial(QStringLiteral("a new message began"));
        m_inMessage = true;
        m_partial = DeviceMessage();
        m_partial.command = header.command;
        m_partial.argument = header.argument;
        m_partial.payload.reserve(static_cast<qsizetype>(header.messageLength));
        m_expectedLength = header.messageLength;
        m_nextChunk = 0;
    } else if (!m_inMessage) {
        m_errors.append(QStringLiteral("dropped chunk %1 of %2 without its start")
                            .arg(header.chunkIndex)
                            .arg(DeviceProtocol::commandName(header.command)));
        return;
    } else if (header.chunkIndex != m_nextChunk || header.command != m_partial.command
        || header.argument != m_partial.argument || header.messageLength != m_expectedLength) {
        // After chunks 0 and 1, chunk 3 drops the whole message with "chunk 3 does not follow
        // chunk 1". Chunk 4 is then refused as being without its start.
        dropPartial(QStringLiteral("chunk %1 does not follow chunk %2").arg(header.chunkIndex).arg(m_nextChunk - 1));
        return;
    }

    m_partial.payload.append(report + DeviceProtocol::HeaderSize, header.chunkLength);
    ++m_nextChunk;
    if (header.lastChunk) {
        m_messages.append(m_partial);
        m_partial = DeviceMessage();
        m_inMessage = false;
    }
}

void MessageAssembler::addStreamBytes(const QByteArray& bytes)
{
    m_stream.append(bytes);
    qsizetype position = 0;
    qsizetype skipped = 0;
    while (true) {
        const qsizetype mark = m_stream.indexOf(StreamMark, position);
        if (mark < 0) {
            // Keep a possible beginning of the mark for the next read.
            const qsizetype keepFrom = qMax(position, m_stream.size() - (StreamMark.size() - 1));
            // With a three-byte mark the last two bytes stay: of 10 unmatched bytes, 8 are
            // skipped. The qMax keeps the position from moving backwards when fewer than two bytes
            // are left.
            skipped += keepFrom - position;
            position = keepFrom;
            break;
        }
        skipped += mark - position;
        position = mark;
        // An incomplete report stays in the stream from its mark on, and the next call finds that
        // mark at position 0.
        if (m_stream.size() - position < DeviceProtocol::ReportSize)
            break;
        // Read in place and checked once: the checksum over the whole report is most of a report's cost.
        const QByteArray candidate
            = QByteArray::fromRawData(m_stream.constData() + position, DeviceProtocol::ReportSize);
        DeviceProtocol::ReportHeader header;
        QString error;
        if (!DeviceProtocol::parseReport(candidate, &header, &error)) {
            // Most likely a truncated report followed by the next one: look for the next mark.
            m_errors.append(QStringLiteral("dropped %1").arg(error));
            // Moving on by one byte instead of a whole report lets the search find a mark inside
            // the rejected bytes.
            ++position;
            ++skipped;
            continue;
        }
        position += DeviceProtocol::ReportSize;
        addCheckedReport(candidate.constData(), header);
    }
    // The stream is cut only after the loop, since each candidate points into its memory without a
    // copy.
    m_stream.remove(0, position);
    if (skipped > 0)
        m_errors.append(QStringLiteral("skipped %1 bytes that were not reports").arg(skipped));
}

QList<DeviceMessage> MessageAssembler::takeMessages()
{
    QList<DeviceMessage> messages;
    // The swap hands the list over without copying and leaves the member empty, so each message is
    // delivered once.
    messages.swap(m_messages);
    return messages;
}

QStringList MessageAssembler::takeErrors()
{
    QStringList errors;
    errors.swap(m_errors);
    return errors;
}

void MessageAssembler::dropPartial(const QString& reason)
{
    m_errors.append(QStringLiteral("dropped an incomplete %1 message (%2)")
                        .arg(DeviceProtocol::commandName(m_partial.command), reason));
    m_partial = DeviceMessage();
    m_inMessage = false;
}
