/*
 * Translates between device messages and the fixed-size reports that carry them, and between typed
 * data and message payloads. Outbound, messageForRecord or another builder makes a DeviceMessage,
 * and encode cuts it into reports, each with its own header and checksum. Inbound, parseReport
 * checks one report by itself, and the decode methods read payloads through PayloadReader.
 * Multi-byte numbers are little-endian, and an encoder and its decoder must keep the same field
 * order.
 */
#include "platform/device/deviceprotocol.h"

#include "platform/device/reportchecksum.h"

#include <QtEndian>

#include <cstring>

namespace {

constexpr char MagicV = 'V';
constexpr char MagicT = 'T';
// The checksum field lies inside the area the checksum covers, which is why both sides compute it
// with these two bytes at zero.
constexpr int ChecksumOffset = 16;

// The byte order is the same on every host: 258 becomes 02 01 00 00.
void appendU32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// The bit pattern is kept, so -1 travels as FF FF FF FF and PayloadReader::i32 turns it back into
// -1.
void appendI32(QByteArray& out, qint32 value)
{
    appendU32(out, static_cast<quint32>(value));
}

void appendBlob(QByteArray& out, const QByteArray& blob)
{
    appendU32(out, static_cast<quint32>(blob.size()));
    out.append(blob);
}

// Reads little-endian fields from a payload and remembers whether any read ran past its end.
class PayloadReader
{
public:
    // Keeps a reference, not a copy, so the payload must outlive the reader.
    explicit PayloadReader(const QByteArray& payload)
        : m_payload(payload)
    { }

    // One failed read makes all later ones fail and return zero or empty, so callers read their
    // fields in a row and test this once at the end.
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_position == m_payload.size(); }

    quint32 u32()
    {
        if (!require(4))
            return 0;
        const quint32 value = qFromLittleEndian<quint32>(m_payload.constData() + m_position);
        m_position += 4;
        return value;
    }

    qint32 i32() { return static_cast<qint32>(u32()); }

    quint8 u8()
    {
        if (!require(1))
            return 0;
        return static_cast<quint8>(m_payload.at(m_position++));
    }

    QByteArray bytes(qsizetype length)
    {
        if (!require(length))
            return {};
        const QByteArray value = m_payload.mid(m_position, length);
        m_position += length;
        return value;
    }

    QByteArray blob()
    {
        const quint32 length = u32();
        return bytes(static_cast<qsizetype>(length));
    }

private:
    bool require(qsizetype count)
    {
        // Compares with the bytes left instead of adding to the position, so a huge length cannot
        // overflow: at position 4 of 10 bytes, a request for 8 fails because 6 < 8. A length too
        // large for a 32-bit qsizetype turns negative and is caught too.
        if (!m_ok || count < 0 || m_payload.size() - m_position < count) {
            m_ok = false;
            return false;
        }
        return true;
    }

    const QByteArray& m_payload;
    qsizetype m_position = 0;
    bool m_ok = true;
};

DeviceMessage message(quint8 command, quint16 argument = 0, const QByteArray& payload = {})
{
    DeviceMessage result;
    result.command = command;
    result.argument = argument;
    result.payload = payload;
    return result;
}

// The header has 16 bits for the argument; a value outside 0 to 65535 would arrive as another
// number.
bool fitsArgument(int value)
{
    return value >= 0 && value <= 0xFFFF;
}

} // namespace

int DeviceProtocol::chunkCount(const DeviceMessage& message)
{
    const qsizetype length = message.payload.size();
    // Division rounded up: ChunkCapacity bytes need one report, one byte more needs two. An empty
    // message still takes one, or commands without a payload would not be sent at all.
    return length == 0 ? 1 : static_cast<int>((length + ChunkCapacity - 1) / ChunkCapacity);
}

quint16 DeviceProtocol::reportChecksum(const QByteArray& report)
{
    // The copy keeps the caller's stored checksum intact. The report must reach past the checksum
    // field, which parseReport ensures by testing the size first.
    QByteArray copy = report;
    copy[ChecksumOffset] = 0;
    copy[ChecksumOffset + 1] = 0;
    return ReportChecksum::compute(copy.constData(), copy.size());
}

// chunkIndex must lie between 0 and chunkCount - 1. The report starts zero-filled, so unset header
// bytes and the space after a short chunk are zero, and the checksum covers them too.
QByteArray DeviceProtocol::encodeReport(const DeviceMessage& message, int chunkIndex)
{
    QByteArray report(ReportSize, '\0');
    char* data = report.data();
    const qsizetype offset = static_cast<qsizetype>(chunkIndex) * ChunkCapacity;
    // What is left from the offset, at most a full chunk: of ChunkCapacity + 10 bytes, chunk 0
    // carries ChunkCapacity and chunk 1 carries 10.
    const qsizetype chunkLength = qBound<qsizetype>(0, message.payload.size() - offset, qsizetype(ChunkCapacity));
    const bool last = chunkIndex == chunkCount(message) - 1;

    data[0] = MagicV;
    data[1] = MagicT;
    data[2] = static_cast<char>(Version);
    data[3] = static_cast<char>(message.command);
    qToLittleEndian<quint16>(message.argument, data + 4);
    qToLittleEndian<quint16>(static_cast<quint16>(chunkIndex), data + 6);
    // This is the length of the whole message, which lets parseReport check a chunk's place
    // without seeing the others.
    qToLittleEndian<quint32>(static_cast<quint32>(message.payload.size()), data + 8);
    qToLittleEndian<quint16>(static_cast<quint16>(chunkLength), data + 12);
    data[14] = last ? 1 : 0;
    if (chunkLength > 0)
        std::memcpy(data + HeaderSize, message.payload.constData() + offset, static_cast<size_t>(chunkLength));
    // The CRC field is still zero here, which is how the checksum is defined.
    const quint16 crc = ReportChecksum::compute(report.constData(), report.size());
    qToLittleEndian<quint16>(crc, data + ChecksumOffset);
    return report;
}

QList<QByteArray> DeviceProtocol::encode(const DeviceMessage& message)
{
    QList<QByteArray> reports;
    const int count = chunkCount(message);
    reports.reserve(count);
    for (int i = 0; i < count; ++i)
        reports.append(encodeReport(message, i));
    return reports;
}

// The size is tested before any fixed offset is read, and the checksum before the remaining fields
// are used. On failure header stays untouched; header and error may both be null.
bool DeviceProtocol::parseReport(const QByteArray& report, ReportHeader* header, QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (report.size() != ReportSize)
        return fail(QStringLiteral("report of %1 bytes instead of %2").arg(report.size()).arg(ReportSize));
    const char* data = report.constData();
    if (data[0] != MagicV || data[1] != MagicT)
        return fail(QStringLiteral("report without the protocol mark"));
    if (static_cast<quint8>(data[2]) != Version)
        return fail(QStringLiteral("report of protocol version %1").arg(static_cast<quint8>(data[2])));
    const quint16 stored = qFromLittleEndian<quint16>(data + ChecksumOffset);
    if (stored != reportChecksum(report))
        return fail(QStringLiteral("report with a wrong checksum"));

    ReportHeader parsed;
    parsed.command = static_cast<quint8>(data[3]);
    parsed.argument = qFromLittleEndian<quint16>(data + 4);
    parsed.chunkIndex = qFromLittleEndian<quint16>(data + 6);
    parsed.messageLength = qFromLittleEndian<quint32>(data + 8);
    parsed.chunkLength = qFromLittleEndian<quint16>(data + 12);
    parsed.lastChunk = (data[14] & 1) != 0;
    if (parsed.chunkLength > ChunkCapacity)
        return fail(QStringLiteral("report claiming %1 payload bytes").arg(parsed.chunkLength));
    if (parsed.messageLength > MaxMessageLength)
        return fail(QStringLiteral("message of %1 bytes is over the limit").arg(parsed.messageLength));
    // Earlier chunks are full, so this one starts at chunkIndex * ChunkCapacity. The sum is made
    // in 64 bits because an index of up to 65535 times the capacity might not fit in 32.
    const quint64 end = static_cast<quint64>(parsed.chunkIndex) * ChunkCapacity + parsed.chunkLength;
    if (end > parsed.messageLength)
        return fail(QStringLiteral("report runs past the end of its message"));
    // The mark must be set exactly when the chunk ends at the message length. An empty message has
    // end 0 and length 0, so its single report needs the mark.
    if (parsed.lastChunk != (end == parsed.messageLength))
        return fail(QStringLiteral("report with an inconsistent last-chunk mark"));
    // A short chunk here would leave a gap, since the next one's place is computed from full
    // chunks.
    if (!parsed.lastChunk && parsed.chunkLength != ChunkCapacity)
        return fail(QStringLiteral("short report in the middle of a message"));
    if (header)
        *header = parsed;
    return true;
}

// Stores edges, and QRect's right and bottom are inclusive: a 72 by 72 rectangle at 0, 0 is
// written as 0, 0, 71, 71. The result is 16 bytes long.
QByteArray DeviceProtocol::encodeRect(const QRect& rect)
{
    QByteArray out;
    appendI32(out, rect.left());
    appendI32(out, rect.top());
    appendI32(out, rect.right());
    appendI32(out, rect.bottom());
    return out;
}

QRect DeviceProtocol::decodeRect(const QByteArray& bytes)
{
    PayloadReader reader(bytes);
    const int left = reader.i32();
    const int top = reader.i32();
    const int right = reader.i32();
    const int bottom = reader.i32();
    if (!reader.ok())
        return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The field order is the format, and decodeRecordPayload reads the same sequence. Each blob
// carries its own length, so the three can be told apart.
QByteArray DeviceProtocol::encodeRecordPayload(const ImageStruct& record)
{
    QByteArray out;
    out.reserve(49 + record.data.size() + record.extraData1.size() + record.extraData2.size());
    appendI32(out, record.type);
    appendI32(out, record.argument1);
    appendI32(out, record.argument2);
    appendI32(out, record.location);
    out.append(encodeRect(record.rect));
    out.append(record.lastFrame ? '\1' : '\0');
    appendBlob(out, record.data);
    appendBlob(out, record.extraData1);
    appendBlob(out, record.extraData2);
    return out;
}

bool DeviceProtocol::decodeRecordPayload(const QByteArray& payload, ImageStruct* record)
{
    PayloadReader reader(payload);
    ImageStruct decoded;
    decoded.type = reader.i32();
    decoded.argument1 = reader.i32();
    decoded.argument2 = reader.i32();
    decoded.location = reader.i32();
    decoded.rect = decodeRect(reader.bytes(16));
    decoded.lastFrame = reader.u8() != 0;
    decoded.data = reader.blob();
    decoded.extraData1 = reader.blob();
    decoded.extraData2 = reader.blob();
    // Left-over bytes are refused as well, since they show that the payload does not have this
    // layout. record may be null and is written only on success.
    if (!reader.ok() || !reader.atEnd())
        return false;
    if (record)
        *record = decoded;
    return true;
}

DeviceMessage DeviceProtocol::messageForRecord(const ImageStruct& record, bool inUpload)
{
    namespace T = ImageStructType;
    // Within an upload a record is wrapped whole, except that either finishing command becomes
    // UploadEnd. Outside one, the types listed below get their own command with just the fields it
    // carries.
    if (inUpload) {
        if (record.type == T::FinishCommand || record.type == T::UploadFinishedCommand)
            return message(UploadEnd);
        return message(Record, 0, encodeRecordPayload(record));
    }
    switch (record.type) {
    case T::KeyImage:
        // A location outside 16 bits, such as -1 or 70000, leaves the switch and goes out as a
        // Record, which has 32 bits for it.
        if (fitsArgument(record.location))
            return message(DeviceProtocol::KeyImage, static_cast<quint16>(record.location), record.data);
        break;
    case T::SecondaryScreenImage:
        if (fitsArgument(record.location))
            return message(
                SecondaryImage, static_cast<quint16>(record.location), encodeRect(record.rect) + record.data);
        break;
    case T::ClearCommand:
        // Only the low eight bits go out: 5 stays 5, and -1 becomes 255.
        return message(ClearKey, static_cast<quint16>(record.location & 0xFF));
    case T::ClearAllCommand:
        return message(ClearAll);
    case T::FinishCommand:
        return message(Finish);
    case T::UploadFinishedCommand:
        return message(UploadEnd);
    case T::BrightnessCommand:
        // The percentage is limited to 0 to 100, so 150 goes out as 100; argument2 shrinks to a
        // byte of 0 or 1.
        return message(Brightness, static_cast<quint16>(qBound(0, record.argument1, 100)),
            QByteArray(1, record.argument2 ? '\1' : '\0'));
    case T::ModeCommand:
        return message(Mode, static_cast<quint16>(record.argument1 & 0xFF));
    case T::DirectionCommand: {
        QByteArray payload;
        payload.append(static_cast<char>(record.argument1 & 0xFF));
        payload.append(static_cast<char>(record.argument2 & 0xFF));
        return message(Direction, 0, payload);
    }
    case T::ScreenOffCommand:
        return message(ScreenOff);
    case T::WakeUpCommand:
        return message(WakeUp);
    case T::DisconnectCommand:
        return message(Disconnect);
    case T::KeyboardDownCommand:
        return message(KeyboardDown, 0, record.data);
    case T::KeyboardUpCommand:
        return message(KeyboardUp, 0, record.data);
    case T::LampCommand:
        return message(Lamp, static_cast<quint16>(record.argument1 & 0x03), record.data);
    case T::LogoStateCommand: {
        QByteArray payload;
        payload.append(record.argument1 ? '\1' : '\0');
        payload.append(record.argument2 ? '\1' : '\0');
        return message(LogoState, 0, payload);
    }
    case T::InfoRequestCommand:
        return message(InfoRequest);
    default:
        break;
    }
    return message(Record, 0, encodeRecordPayload(record));
}

// The kind travels in the argument; the payload is 8 bytes, the total first and then the record
// count.
DeviceMessage DeviceProtocol::uploadBeginMessage(UploadKind kind, quint32 totalBytes, quint32 recordCount)
{
    QByteArray payload;
    appendU32(payload, totalBytes);
    appendU32(payload, recordCount);
    return message(UploadBegin, kind, payload);
}

DeviceMessage DeviceProtocol::infoMessage(const DeviceInformation& information)
{
    QByteArray payload;
    payload.append(static_cast<char>(qBound(0, information.brightnessPercent, 100)));
    payload.append(information.mode);
    appendU32(payload, information.maxUploadBytes);
    // Cut after the conversion to UTF-8, because the length written before each text is a single
    // byte and counts bytes, not characters.
    const QByteArray firmware = information.firmwareVersion.toUtf8().left(255);
    const QByteArray serial = information.serialNumber.toUtf8().left(255);
    payload.append(static_cast<char>(firmware.size()));
    payload.append(firmware);
    payload.append(static_cast<char>(serial.size()));
    payload.append(serial);
    return message(Info, 0, payload);
}

bool DeviceProtocol::decodeInfo(const QByteArray& payload, DeviceInformation* information)
{
    PayloadReader reader(payload);
    DeviceInformation decoded;
    decoded.brightnessPercent = reader.u8();
    decoded.mode = static_cast<char>(reader.u8());
    decoded.maxUploadBytes = reader.u32();
    decoded.firmwareVersion = QString::fromUtf8(reader.bytes(reader.u8()));
    decoded.serialNumber = QString::fromUtf8(reader.bytes(reader.u8()));
    // Bytes after the serial number are accepted here, unlike in decodeRecordPayload. The shortest
    // valid payload has 8 bytes, with both texts empty.
    if (!reader.ok() || decoded.brightnessPercent > 100)
        return false;
    if (information)
        *information = decoded;
    return true;
}

DeviceMessage DeviceProtocol::keyEventMessage(int code, int state)
{
    // The argument takes the low 16 bits of the code, and the single payload byte the low 8 bits
    // of the state.
    return message(KeyEvent, static_cast<quint16>(code & 0xFFFF), QByteArray(1, static_cast<char>(state & 0xFF)));
}

DeviceMessage DeviceProtocol::uploadResultMessage(UploadStatus status, const QString& text)
{
    return message(UploadResult, status, text.toUtf8());
}

QString DeviceProtocol::commandName(quint8 command)
{
    switch (command) {
    case InfoRequest:
        return QStringLiteral("InfoRequest");
    case KeyImage:
        return QStringLiteral("KeyImage");
    case SecondaryImage:
        return QStringLiteral("SecondaryImage");
    case ClearKey:
        return QStringLiteral("ClearKey");
    case ClearAll:
        return QStringLiteral("ClearAll");
    case Finish:
        return QStringLiteral("Finish");
    case Brightness:
        return QStringLiteral("Brightness");
    case Mode:
        return QStringLiteral("Mode");
    case Direction:
        return QStringLiteral("Direction");
    case ScreenOff:
        return QStringLiteral("ScreenOff");
    case WakeUp:
        return QStringLiteral("WakeUp");
    case Disconnect:
        return QStringLiteral("Disconnect");
    case KeyboardDown:
        return QStringLiteral("KeyboardDown");
    case KeyboardUp:
        return QStringLiteral("KeyboardUp");
    case Lamp:
        return QStringLiteral("Lamp");
    case UploadBegin:
        return QStringLiteral("UploadBegin");
    case Record:
        return QStringLiteral("Record");
    case UploadEnd:
        return QStringLiteral("UploadEnd");
    case UploadCancel:
        return QStringLiteral("UploadCancel");
    case LogoState:
        return QStringLiteral("LogoState");
    case Info:
        return QStringLiteral("Info");
    case KeyEvent:
        return QStringLiteral("KeyEvent");
    case UploadResult:
        return QStringLiteral("UploadResult");
    case RefreshRequest:
        return QStringLiteral("RefreshRequest");
    default:
        // An unlisted command is shown with at least two hex digits, so 10 would read "0x0a".
        return QStringLiteral("0x%1").arg(command, 2, 16, QLatin1Char('0'));
    }
}
