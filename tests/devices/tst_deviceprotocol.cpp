/*
 * Checks how messages are cut into fixed-size reports, put together again and filled from records.
 * The tests encode a message, pass the reports to a MessageAssembler whole or as a byte stream,
 * and then take out its messages and errors. Damaged input must leave an error and must not cost
 * the intact message that follows. Other tests cover the checksum against Qt's own CRC, the record
 * and information payloads, and the choice of command for a record.
 */
#include "platform/device/deviceprotocol.h"
#include "platform/device/messageassembler.h"
#include "platform/device/reportchecksum.h"

#include <QtEndian>
#include <QtTest>

namespace {

// Fills the payload with the repeating series 3, 10, 17 and so on. Since 7 is odd, the series runs
// through all 256 byte values before it repeats, so lost or shifted bytes show up in the
// comparison.
DeviceMessage makeMessage(quint8 command, quint16 argument, qsizetype payloadSize)
{
    DeviceMessage message;
    message.command = command;
    message.argument = argument;
    message.payload.resize(payloadSize);
    for (qsizetype i = 0; i < payloadSize; ++i)
        message.payload[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    return message;
}

// Rewrites a report's checksum after a test changed its header, so only the change itself is wrong.
QByteArray resealed(QByteArray report)
{
    // The checksum is a little-endian 16-bit number at offset 16. The report is passed by value,
    // so the caller's copy keeps its old bytes.
    qToLittleEndian<quint16>(DeviceProtocol::reportChecksum(report), report.data() + 16);
    return report;
}

} // namespace

// The tests share no state: each one makes its own messages and assemblers, so they can be run
// singly or in any order.
class TestDeviceProtocol : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void checksumIsCrc16X25();
    void roundTrip_data();
    void roundTrip();
    void brokenReportIsDroppedAndNextMessageSurvives_data();
    void brokenReportIsDroppedAndNextMessageSurvives();
    void streamSkipsNoiseAndTruncatedReports();
    void recordPayloadRoundTrip();
    void truncatedRecordPayloadIsRefused();
    void recordsTravelAsTheirCommands_data();
    void recordsTravelAsTheirCommands();
    void informationRoundTrip();
};

void TestDeviceProtocol::checksumIsCrc16X25()
{
    // The check value firmware authors compare their CRC routine with.
    QCOMPARE(qChecksum(QByteArrayView("123456789"), Qt::ChecksumIso3309), quint16(0x906E));
    // A known answer comes first. The comparison with qChecksum below could not reveal a mistaken
    // choice of CRC variant made on both sides.
    QCOMPARE(ReportChecksum::compute("123456789", 9), quint16(0x906E));
    // The eight-byte steps and the byte-wise tail agree with the plain CRC at every length and alignment.
    QRandomGenerator random(3);
    // The longest view starts at offset 7 and covers a whole report, which the nine extra bytes
    // leave room for. The fixed seed above makes the bytes the same on every run.
    QByteArray bytes(DeviceProtocol::ReportSize + 9, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = static_cast<char>(random.bounded(256));
    for (int offset = 0; offset < 8; ++offset) {
        // The lengths lie around multiples of eight: 7 is tail only, 8 is one step with no tail, 9
        // is a step plus one byte, and 63 is seven steps plus seven bytes.
        for (int length : {0, 1, 7, 8, 9, 15, 16, 17, 63, DeviceProtocol::ReportSize}) {
            const QByteArrayView view(bytes.constData() + offset, length);
            QCOMPARE(ReportChecksum::compute(view.data(), view.size()), qChecksum(view, Qt::ChecksumIso3309));
        }
    }
}

void TestDeviceProtocol::roundTrip_data()
{
    QTest::addColumn<int>("payloadSize");
    QTest::addColumn<int>("reports");
    // Even an empty payload takes one report, because the command and argument still have to be
    // sent.
    QTest::newRow("no payload") << 0 << 1;
    QTest::newRow("one byte") << 1 << 1;
    QTest::newRow("exactly one chunk") << DeviceProtocol::ChunkCapacity << 1;
    QTest::newRow("one byte into a second chunk") << DeviceProtocol::ChunkCapacity + 1 << 2;
    QTest::newRow("key image of 9000 bytes") << 9000 << 9;
    // This row fixes the chunk size: with 1006 bytes per chunk the payload needs 764 reports, with
    // 1005 it would need 765.
    QTest::newRow("boot logo of 768000 bytes") << 768000 << 764;
}

// Sends the same reports through both inputs of the assembler, one report at a time and as a
// stream, and expects one identical message without errors from each.
void TestDeviceProtocol::roundTrip()
{
    QFETCH(int, payloadSize);
    QFETCH(int, reports);
    const DeviceMessage message = makeMessage(DeviceProtocol::KeyImage, 12, payloadSize);
    const QList<QByteArray> encoded = DeviceProtocol::encode(message);
    QCOMPARE(encoded.size(), reports);
    for (const QByteArray& report : encoded)
        QCOMPARE(report.size(), DeviceProtocol::ReportSize);

    MessageAssembler byReport;
    for (const QByteArray& report : encoded)
        byReport.addReport(report);
    QCOMPARE(byReport.takeErrors(), QStringList());
    const QList<DeviceMessage> decoded = byReport.takeMessages();
    QCOMPARE(decoded.size(), 1);
    QCOMPARE(decoded.first().command, message.command);
    QCOMPARE(decoded.first().argument, message.argument);
    QCOMPARE(decoded.first().payload, message.payload);

    // A socket hands the same bytes over in pieces of any size.
    QByteArray stream;
    for (const QByteArray& report : encoded)
        stream.append(report);
    MessageAssembler byStream;
    // Pieces of 777 bytes do not line up with the reports, so the assembler has to keep an
    // incomplete report until the next piece arrives. The last piece may be shorter, as mid()
    // stops at the end of the data.
    for (qsizetype offset = 0; offset < stream.size(); offset += 777)
        byStream.addStreamBytes(stream.mid(offset, 777));
    QCOMPARE(byStream.takeErrors(), QStringList());
    const QList<DeviceMessage> streamed = byStream.takeMessages();
    QCOMPARE(streamed.size(), 1);
    QCOMPARE(streamed.first().payload, message.payload);
}

// Each row is damaged in one way. Header changes such as version, lengths and last mark are
// resealed, so that the checksum is not what gives them away.
void TestDeviceProtocol::brokenReportIsDroppedAndNextMessageSurvives_data()
{
    QTest::addColumn<QList<QByteArray>>("reports");
    // 2500 bytes take three reports, which gives the rows below a first, a middle and a last chunk
    // to leave out.
    const QList<QByteArray> three = DeviceProtocol::encode(makeMessage(DeviceProtocol::Record, 0, 2500));
    const QByteArray single = DeviceProtocol::encode(makeMessage(DeviceProtocol::KeyEvent, 5, 1)).first();

    QTest::newRow("truncated report") << QList<QByteArray> {single.left(500)};
    QTest::newRow("empty report") << QList<QByteArray> {QByteArray()};
    QByteArray noMark = single;
    noMark[0] = 'X';
    QTest::newRow("no protocol mark") << QList<QByteArray> {noMark};
    QByteArray version = single;
    version[2] = 9;
    QTest::newRow("other protocol version") << QList<QByteArray> {resealed(version)};
    QByteArray flipped = single;
    // Not resealed, since the checksum is what must catch this. The message has one payload byte,
    // so byte 40 lies in the unused rest of the report: the checksum has to cover that part too.
    flipped[DeviceProtocol::HeaderSize + 40] = static_cast<char>(flipped[DeviceProtocol::HeaderSize + 40] ^ 0x10);
    QTest::newRow("payload changed on the way") << QList<QByteArray> {flipped};
    QByteArray tooLong = single;
    // Offset 12 holds the chunk length as 16 bits, and one more than the capacity is the smallest
    // value that must be refused.
    qToLittleEndian<quint16>(DeviceProtocol::ChunkCapacity + 1, tooLong.data() + 12);
    QTest::newRow("chunk longer than a report") << QList<QByteArray> {resealed(tooLong)};
    QByteArray huge = single;
    // Offset 8 holds the length of the whole message as 32 bits. The chunk length is set to 1, so
    // the total is the only value out of range.
    qToLittleEndian<quint32>(DeviceProtocol::MaxMessageLength + 1, huge.data() + 8);
    qToLittleEndian<quint16>(1, huge.data() + 12);
    QTest::newRow("message over the size limit") << QList<QByteArray> {resealed(huge)};
    QByteArray notLast = single;
    // Clears the last-chunk mark at offset 14, although the chunk already completes the message.
    notLast[14] = 0;
    QTest::newRow("last chunk not marked last") << QList<QByteArray> {resealed(notLast)};
    QTest::newRow("middle chunk missing") << QList<QByteArray> {three.at(0), three.at(2)};
    QTest::newRow("chunk without its start") << QList<QByteArray> {three.at(1)};
    // No single report is faulty here. The gap shows only when the next message starts while this
    // one is unfinished.
    QTest::newRow("message cut short") << QList<QByteArray> {three.at(0), three.at(1)};
}

// Feeds the damaged reports and then a good message of two reports to the same assembler, so
// anything left over from the damage would spoil the good one.
void TestDeviceProtocol::brokenReportIsDroppedAndNextMessageSurvives()
{
    QFETCH(QList<QByteArray>, reports);
    const DeviceMessage good = makeMessage(DeviceProtocol::KeyImage, 3, 1500);
    MessageAssembler assembler;
    for (const QByteArray& report : reports)
        assembler.addReport(report);
    for (const QByteArray& report : DeviceProtocol::encode(good))
        assembler.addReport(report);

    QVERIFY(!assembler.takeErrors().isEmpty());
    const QList<DeviceMessage> messages = assembler.takeMessages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().command, good.command);
    QCOMPARE(messages.first().payload, good.payload);
    // An unfinished message must be thrown away, not kept waiting for chunks that will not come.
    QVERIFY(!assembler.hasPartialMessage());
}

// A stream has no report boundaries, so the assembler has to find the start of each report by
// itself.
void TestDeviceProtocol::streamSkipsNoiseAndTruncatedReports()
{
    const DeviceMessage first = makeMessage(DeviceProtocol::KeyEvent, 7, 1);
    const DeviceMessage second = makeMessage(DeviceProtocol::UploadResult, 0, 20);
    QByteArray stream = QByteArray("garbage VT before anything");
    // The cut report is followed directly by a whole copy of itself. Taking a full report's length
    // from the cut one would swallow the start of the copy, so the search has to resume within
    // those bytes.
    stream.append(DeviceProtocol::encode(first).first().left(300));
    stream.append(DeviceProtocol::encode(first).first());
    stream.append(QByteArray(50, '\xff'));
    stream.append(DeviceProtocol::encode(second).first());

    MessageAssembler assembler;
    assembler.addStreamBytes(stream);
    const QList<DeviceMessage> messages = assembler.takeMessages();
    // Two messages, not three: the cut report counts as an error and just its complete copy is
    // delivered.
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages.at(0).argument, first.argument);
    QCOMPARE(messages.at(1).payload, second.payload);
    QVERIFY(!assembler.takeErrors().isEmpty());
}

void TestDeviceProtocol::recordPayloadRoundTrip()
{
    ImageStruct record {ImageStructType::KeyRecord, 4, 9, 0, QByteArray("jpeg bytes"),
        QRect(QPoint(1, 2), QPoint(30, 40)), true, QByteArray("{\"Name\":\"x\"}"), QByteArray()};
    ImageStruct decoded;
    QVERIFY(DeviceProtocol::decodeRecordPayload(DeviceProtocol::encodeRecordPayload(record), &decoded));
    QCOMPARE(decoded, record);

    const ImageStruct plain;
    // Decodes into the variable that still holds the first record, so the old rectangle must be
    // overwritten. A default QRect has -1 as its right and bottom edge, which means negative
    // coordinates must survive as well.
    QVERIFY(DeviceProtocol::decodeRecordPayload(DeviceProtocol::encodeRecordPayload(plain), &decoded));
    QCOMPARE(decoded.rect, QRect());
}

void TestDeviceProtocol::truncatedRecordPayloadIsRefused()
{
    const ImageStruct record {ImageStructType::StillLogo, 0, 0, 1, QByteArray(5000, 'a')};
    const QByteArray payload = DeviceProtocol::encodeRecordPayload(record);
    // One byte too few, a cut near the start and one byte too many are all refused: the payload
    // must have exactly the length its contents call for. The output is null because no record is
    // expected.
    QVERIFY(!DeviceProtocol::decodeRecordPayload(payload.left(payload.size() - 1), nullptr));
    QVERIFY(!DeviceProtocol::decodeRecordPayload(payload.left(10), nullptr));
    QVERIFY(!DeviceProtocol::decodeRecordPayload(payload + "x", nullptr));
}

// Lists which records get a command of their own and which are packed whole into a Record message
// with argument 0.
void TestDeviceProtocol::recordsTravelAsTheirCommands_data()
{
    QTest::addColumn<ImageStruct>("record");
    QTest::addColumn<bool>("inUpload");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("argument");
    QTest::newRow("key image") << ImageStruct {ImageStructType::KeyImage, 0, 0, 14, "jpg"} << false
                               << int(DeviceProtocol::KeyImage) << 14;
    QTest::newRow("secondary screen image")
        << ImageStruct {ImageStructType::SecondaryScreenImage, 0, 0, 3, "jpg", QRect(0, 0, 10, 10)} << false
        << int(DeviceProtocol::SecondaryImage) << 3;
    QTest::newRow("clear key keeps the low 8 bits")
        << ImageStruct {ImageStructType::ClearCommand, 0, 0, 0x107} << false << int(DeviceProtocol::ClearKey) << 7;
    QTest::newRow("finish") << ImageStruct {ImageStructType::FinishCommand} << false << int(DeviceProtocol::Finish)
                            << 0;
    QTest::newRow("finish inside an upload ends it")
        << ImageStruct {ImageStructType::FinishCommand} << true << int(DeviceProtocol::UploadEnd) << 0;
    QTest::newRow("mode 3") << ImageStruct {ImageStructType::ModeCommand, '3'} << false << int(DeviceProtocol::Mode)
                            << int('3');
    QTest::newRow("brightness above 100 is 100")
        << ImageStruct {ImageStructType::BrightnessCommand, 130} << false << int(DeviceProtocol::Brightness) << 100;
    QTest::newRow("key image inside an upload travels whole")
        << ImageStruct {ImageStructType::KeyImage, 0, 0, 2, "jpg"} << true << int(DeviceProtocol::Record) << 0;
    QTest::newRow("negative location travels whole")
        << ImageStruct {ImageStructType::KeyImage, 0, 0, -10086, "jpg"} << false << int(DeviceProtocol::Record) << 0;
    QTest::newRow("unknown type travels whole")
        << ImageStruct {55, 1, 2, 3, "x"} << false << int(DeviceProtocol::Record) << 0;
}

void TestDeviceProtocol::recordsTravelAsTheirCommands()
{
    QFETCH(ImageStruct, record);
    QFETCH(bool, inUpload);
    QFETCH(int, command);
    QFETCH(int, argument);
    const DeviceMessage message = DeviceProtocol::messageForRecord(record, inUpload);
    QCOMPARE(int(message.command), command);
    QCOMPARE(int(message.argument), argument);
    // For packed records the command and argument say nothing about the contents, so the payload
    // is decoded and compared with the original.
    if (message.command == DeviceProtocol::Record) {
        ImageStruct decoded;
        QVERIFY(DeviceProtocol::decodeRecordPayload(message.payload, &decoded));
        QCOMPARE(decoded, record);
    }
}

void TestDeviceProtocol::informationRoundTrip()
{
    DeviceProtocol::DeviceInformation information;
    information.brightnessPercent = 40;
    information.mode = '1';
    // Too large for 16 bits, so the round trip also shows that the upper bytes of the limit are
    // kept.
    information.maxUploadBytes = 3145728;
    information.firmwareVersion = QStringLiteral("V25.1");
    information.serialNumber = QStringLiteral("SN-1");
    DeviceProtocol::DeviceInformation decoded;
    QVERIFY(DeviceProtocol::decodeInfo(DeviceProtocol::infoMessage(information).payload, &decoded));
    QCOMPARE(decoded.brightnessPercent, 40);
    QCOMPARE(decoded.mode, '1');
    QCOMPARE(decoded.maxUploadBytes, 3145728u);
    QCOMPARE(decoded.firmwareVersion, information.firmwareVersion);
    QCOMPARE(decoded.serialNumber, information.serialNumber);
    // A payload of a single byte is too short to hold the fields and must be refused.
    QVERIFY(!DeviceProtocol::decodeInfo(QByteArray("\x05", 1), nullptr));
}

// Supplies a main() with a QCoreApplication only, so these tests run without a display.
QTEST_GUILESS_MAIN(TestDeviceProtocol)
#include "tst_deviceprotocol.moc"
