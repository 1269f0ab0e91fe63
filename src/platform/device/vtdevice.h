#pragma once

#include "platform/device/devicediscovery.h"
#include "platform/device/devicewritequeue.h"
#include "platform/device/imagestruct.h"

#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <memory>
#include <utility>

class LanguageUtilities;
class DeviceIoThread;
class DeviceWriter;
class SystemScreenSaverWatch;

// One opened keypad (or light-control device). Every command is queued to the device's write thread and returns at
// once; every signal is delivered on the thread that owns this object. A device that opens finds a virtual keypad
// with its ids first (see DeviceDiscovery), else a HID device.
class VTDevice : public QObject
{
    Q_OBJECT
public:
    // The translation lookup is only kept and handed on; this layer never translates.
    explicit VTDevice(LanguageUtilities* languageUtilities, QObject* parent = nullptr);
    ~VTDevice() override;

    // What the device itself tells its user, by reason: this layer has no translations, so the layer that shows the
    // words looks the reason up in the language packs (DeviceTexts). sigLogoUploadError gives one of the first two,
    // or the keypad's own words when it refused the upload; sigSoftwareNotification gives the last.
    static const QString UploadDeviceLost;
    static const QString UploadNotAnswered;
    static const QString ConnectionLost;

    // Value that makes the screen-off timer follow the system's screen saver instead of counting itself.
    static constexpr long long FollowSystemScreenOff = -10087;

    void setSoftwareUUID(const QString& softwareUUID);
    QString getSoftwareUUID() const { return m_softwareUUID; }
    void setCurrentDeviceUUID(const QString& modelKey);
    QString getCurrentDeviceUUID() const { return m_modelKey; }
    LanguageUtilities* getLanguageUtilities() const { return m_languageUtilities; }

    // Objects {"VID": int, "PID": int, "SerialNumber": string}, one per attached device. The caller decides which
    // pairs it supports: pass the edition's check, or filter the result.
    static QList<QJsonObject> getAllConnectedDevices(const DeviceDiscovery::SupportPredicate& isSupported = {});
    static void debugHidDeviceInformation(int vendorId, int productId);

    // usagePage and usage pick one HID interface; -1 takes the first. The outcome is read with isHidDeviceOpen.
    void openHidDevice(int vendorId, int productId, const QString& serialNumber, int usagePage, int usage);
    bool openHidDevice(int vendorId, int productId, const QString& serialNumber);
    bool isHidDeviceOpen() const { return m_open.load(); }
    void closeHidDevice();
    void sendDisconnectCommand();
    void sendScreenOffPack();
    void sendWakeUpScreenPack();

    QString getSerialNumber() const { return m_serialNumber; }
    int getVid() const { return m_vendorId; }
    int getPid() const { return m_productId; }
    QString getHardwareFirmwareVersion() const { return m_firmwareVersion; }
    int getCurrentBrightness() const { return m_brightnessPercent.load(); }
    // Whether the keypad has told its brightness since it was opened; before that getCurrentBrightness is a guess.
    bool hasReportedBrightness() const { return m_brightnessReported.load(); }

    // isUpload false: each record is sent on its own, in order. true: the list is one upload followed through the
    // upload signals, ending with the finish command.
    void appendSendData(const ImageStruct& record, bool isUpload);
    void appendSendData(const QList<ImageStruct>& records, bool isUpload);
    ImageStruct getFinishCommand() const;
    void addFinishCommand();
    void addClearAllCommand();
    void addClearCommand(unsigned char location);
    // Drops key pictures, clears and finish commands not yet written.
    void clearAllData();
    void addModeChangedCommand(char mode);
    void sendChangeDirectionCommand(int first, int second);
    void increaseBrightness(unsigned step);
    void decreaseBrightness(unsigned step);
    // keep: the device stores the value as its start-up brightness.
    void addAdjustBrightnessPack(int brightnessPercent, bool keep);
    // -1 restarts the countdown, 0 never turns the screen off, FollowSystemScreenOff darkens and lights the screen with
    // the desktop's screen saver, otherwise the countdown in milliseconds.
    void resetScreenOffTimer(long long milliseconds);
    // Pairs of (8-bit key code, is modifier) for the device's hardware keyboard.
    void addKeyboardDownCommand(const QList<std::pair<unsigned char, bool>>& keys);
    void addKeyboardUpCommand(const QList<std::pair<unsigned char, bool>>& keys);
    void addLampControlCommand(const QString& command, bool fromKey);
    void addLampControlCommand(const QList<unsigned char>& command, bool fromKey);
    // A settings upload (key records and the device address), ending with getUploadFinishedCommand().
    void insertSettings(const QList<ImageStruct>& records);
    ImageStruct getUploadFinishedCommand() const;
    // Ends the running upload and drops uploads still waiting.
    void cancelUpload();
    // The same for the uploads numbered fromUploadId and later only, so a window that followed one upload does not
    // stop another's. True when there was such an upload to cancel.
    bool cancelUpload(quint64 fromUploadId);
    // The number of the last upload handed to appendSendData or insertSettings; 0 before the first.
    quint64 lastUploadId() const { return m_lastUploadId.load(); }
    // How long an ended upload waits for the device's answer before it is reported as failed. Takes effect when
    // the device next opens.
    void setUploadAnswerTimeout(int milliseconds) { m_uploadAnswerTimeoutMs = milliseconds; }
    // uploading: a logo upload is under way; showLogo: the device shows its stored logo.
    void updateUploadLogoState(bool uploading, bool showLogo);

    long long screenOffMilliseconds() const { return m_screenOffMs; }
    // Whether the screen-off countdown runs now.
    bool isScreenOffCountdownActive() const { return m_screenOffTimer.isActive(); }
    bool isScreenOff() const { return m_screenOff; }

Q_SIGNALS:
    void sigHandleKeyEvents(int code, int state);
    void sigRefreshDisplay();
    void sigWriteThreadHasStarted();
    // The keypad told the brightness it has (when it is opened).
    void sigBrightnessReported(int percent);
    void sigClosedHidDeviceConnection(const QString& reason);
    void sigPrintLog(const QString& text);
    void sigSoftwareNotification(VTDevice* device, const QString& text);
    void sigSetUploadProgressMaxSize(int size);
    void sigUpdateLogoUploadProgress(int value);
    void sigLogoUploaded();
    void sigExceededLogoSizeLimit();
    void sigLogoUploadError(const QString& message);

private:
    bool open(int vendorId, int productId, const QString& serialNumber, int usagePage, int usage);
    void connectWriter(DeviceWriter* writer, quint64 session);
    void enqueue(const ImageStruct& record);
    // Queues jobs and wakes the write thread; false when the device is not open. Safe from any thread, like every
    // command: the multi-action worker sends from its own thread.
    bool submit(QList<WriteJob> jobs, int uploadKind);
    int adjustBrightness(int delta);
    void enqueueCommand(int type, int argument1 = 0, int argument2 = 0, const QByteArray& data = {});
    void stopThread();
    void endSession(const QString& reason, bool lost);
    void log(const QString& text, bool warning);
    void onScreenOffTimeout();
    void onDeviceKey(int code, int state);

    LanguageUtilities* m_languageUtilities;
    QString m_softwareUUID;
    QString m_modelKey;
    int m_vendorId = 0;
    int m_productId = 0;
    QString m_serialNumber;
    QString m_firmwareVersion;
    std::atomic<int> m_brightnessPercent {100};
    std::atomic<bool> m_brightnessReported {false};

    std::atomic<bool> m_open {false};
    quint64 m_session = 0;
    bool m_sessionReported = true;
    int m_activeUploads = 0;
    std::atomic<quint64> m_lastUploadId {0};
    int m_uploadAnswerTimeoutMs = 10000;
    // Guards m_queue and m_thread against commands from other threads while a session starts or ends.
    mutable QMutex m_commandMutex;
    std::shared_ptr<DeviceWriteQueue> m_queue;
    std::unique_ptr<DeviceIoThread> m_thread;
    std::unique_ptr<DeviceIoThread> m_closingThread;

    QTimer m_screenOffTimer;
    SystemScreenSaverWatch* m_screenSaverWatch = nullptr;
    long long m_screenOffMs = 0;
    std::atomic<bool> m_screenOff {false};
};
