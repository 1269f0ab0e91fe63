#pragma once

#include "platform/device/devicemessage.h"
#include "platform/device/imagestruct.h"

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>

// The framed report protocol spoken over HID and over the virtual keypad's socket (see PROTOCOL.md beside this
// file). Pure functions: cutting messages into fixed-size reports, checking a report, and the payload layouts.
class DeviceProtocol
{
public:
    DeviceProtocol() = delete;

    static constexpr int ReportSize = 1024;
    static constexpr int HeaderSize = 18;
    static constexpr int ChunkCapacity = ReportSize - HeaderSize;
    static constexpr quint8 Version = 1;
    static constexpr quint32 MaxMessageLength = 16 * 1024 * 1024;

    enum Command : quint8
    {
        // host to device
        InfoRequest = 0x01,
        KeyImage = 0x10,
        SecondaryImage = 0x11,
        ClearKey = 0x12,
        ClearAll = 0x13,
        Finish = 0x14,
        Brightness = 0x20,
        Mode = 0x21,
        Direction = 0x22,
        ScreenOff = 0x23,
        WakeUp = 0x24,
        Disconnect = 0x25,
        KeyboardDown = 0x30,
        KeyboardUp = 0x31,
        Lamp = 0x32,
        UploadBegin = 0x40,
        Record = 0x41,
        UploadEnd = 0x42,
        UploadCancel = 0x43,
        LogoState = 0x44,
        // device to host
        Info = 0x81,
        KeyEvent = 0x82,
        UploadResult = 0x83,
        RefreshRequest = 0x84,
    };

    enum UploadKind : quint16
    {
        PictureUpload = 1,
        SettingsUpload = 2,
    };

    enum UploadStatus : quint16
    {
        UploadOk = 0,
        UploadTooLarge = 1,
        UploadFailed = 2,
    };

    enum LampFlag : quint16
    {
        LampCallerFlag = 0x01,
        LampText = 0x02,
    };

    struct ReportHeader
    {
        quint8 command = 0;
        quint16 argument = 0;
        quint16 chunkIndex = 0;
        quint32 messageLength = 0;
        quint16 chunkLength = 0;
        bool lastChunk = false;
    };

    struct DeviceInformation
    {
        int brightnessPercent = 100;
        char mode = '2';
        quint32 maxUploadBytes = 0;
        QString firmwareVersion;
        QString serialNumber;
    };

    static int chunkCount(const DeviceMessage& message);
    static QByteArray encodeReport(const DeviceMessage& message, int chunkIndex);
    static QList<QByteArray> encode(const DeviceMessage& message);
    // Checks size, magic, version, CRC and the length fields; on failure says why in error.
    static bool parseReport(const QByteArray& report, ReportHeader* header, QString* error);
    static quint16 reportChecksum(const QByteArray& report);

    // The message that carries one queued record. Inside an upload every caller record travels whole as a
    // Record message and the finish commands become UploadEnd.
    static DeviceMessage messageForRecord(const ImageStruct& record, bool inUpload);
    static QByteArray encodeRecordPayload(const ImageStruct& record);
    static bool decodeRecordPayload(const QByteArray& payload, ImageStruct* record);
    static QByteArray encodeRect(const QRect& rect);
    static QRect decodeRect(const QByteArray& bytes);

    static DeviceMessage uploadBeginMessage(UploadKind kind, quint32 totalBytes, quint32 recordCount);
    static DeviceMessage infoMessage(const DeviceInformation& information);
    static bool decodeInfo(const QByteArray& payload, DeviceInformation* information);
    static DeviceMessage keyEventMessage(int code, int state);
    static DeviceMessage uploadResultMessage(UploadStatus status, const QString& text);

    static QString commandName(quint8 command);
};
