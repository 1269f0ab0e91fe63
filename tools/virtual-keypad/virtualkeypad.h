#pragma once

#include "editions/modelcatalogue.h"
#include "platform/device/deviceprotocol.h"
#include "platform/device/imagestruct.h"
#include "platform/device/messageassembler.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

class QLocalServer;
class QLocalSocket;

// A keypad made of software. It announces itself as a socket file in the virtual-device folder, decodes every
// report the application sends into state a test or its window can read, and sends key, knob, touch-strip and mode
// reports with the model's hardware codes from the model catalogue. Runs on the thread that creates it.
class VirtualKeypad : public QObject
{
    Q_OBJECT
public:
    struct Upload
    {
        int kind = 0;
        quint32 announcedBytes = 0;
        quint32 announcedRecords = 0;
        QList<ImageStruct> records;
        bool finished = false;
        bool cancelled = false;
    };

    struct ReceivedCommand
    {
        quint8 command = 0;
        quint16 argument = 0;
        qsizetype payloadSize = 0;
    };

    // The model a keypad poses as when it is given none: the build's edition's first device, which the edition
    // gives its default scenes, else the catalogue's virtual keypad model.
    static QString defaultModel();

    VirtualKeypad(const QString& modelKey, const QString& serialNumber, QObject* parent = nullptr);
    ~VirtualKeypad() override;

    // Null for a model key the catalogue does not know.
    const ModelCatalogue::Model* model() const { return m_model; }
    QString modelKey() const { return m_modelKey; }
    QString serialNumber() const { return m_serialNumber; }

    // Plugs the keypad in: listens on its socket file in the folder. False with a reason on failure.
    bool start(const QString& folder, QString* error = nullptr);
    // Unplugs it: the connection drops and the socket file goes away. Whenever the connection ends the keys go blank.
    void stop();
    bool isStarted() const { return m_server != nullptr; }
    bool isConnected() const { return m_client != nullptr; }
    QString socketPath() const { return m_socketPath; }

    // Input, with the model's codes; false when the model has no such control or no application is connected.
    bool pressKey(int location);
    bool releaseKey(int location);
    bool clickKey(int location);
    bool pressKnob(int location);
    bool releaseKnob(int location);
    bool turnKnob(int location, bool clockwise);
    bool swipeTouchStrip(bool towardsRight);
    // 0 previous scene, 1 default scene, 2 next scene.
    bool pressSceneKey(int index);
    // '1', '2' or '3'.
    bool reportMode(char mode);
    bool sendKeyReport(int code, int state);
    bool requestRefresh();
    // Bytes as they are, for feeding the application broken reports.
    bool sendRawBytes(const QByteArray& bytes);

    // The hardware code of the key at a location, -1 when the location is no key.
    int keyCode(int location) const;

    // Decoded state.
    QByteArray keyImage(int location) const { return m_keyImages.value(location); }
    QHash<int, QByteArray> keyImages() const { return m_keyImages; }
    QRect secondaryImageRect(int location) const { return m_secondaryRects.value(location); }
    int brightness() const { return m_brightness; }
    bool brightnessKept() const { return m_brightnessKept; }
    char mode() const { return m_mode; }
    QPair<int, int> direction() const { return m_direction; }
    bool isScreenOn() const { return m_screenOn; }
    int disconnectCount() const { return m_disconnectCount; }
    int finishCount() const { return m_finishCount; }
    QPair<bool, bool> logoState() const { return m_logoState; }
    QList<QByteArray> keyboardDownCommands() const { return m_keyboardDown; }
    QList<QByteArray> keyboardUpCommands() const { return m_keyboardUp; }
    QList<QPair<quint16, QByteArray>> lampCommands() const { return m_lampCommands; }
    QList<Upload> uploads() const { return m_uploads; }
    QList<ImageStruct> looseRecords() const { return m_looseRecords; }
    QList<ReceivedCommand> receivedCommands() const { return m_received; }
    QStringList decodeErrors() const { return m_decodeErrors; }
    void clearReceivedCommands() { m_received.clear(); }

    // What the keypad keeps of the picture uploads it stored, decoded: the boot logo's frames (one for a still
    // logo), the screensaver pictures by position 1 to 3 and the display animation's frames.
    // Kept as received and decoded when asked for, as a keypad's screen reads its memory.
    QList<QImage> bootLogo() const;
    QImage screensaver(int position) const;
    QList<QImage> animation() const;
    // Starts again as after power-up: the screen shows the boot logo until showBootLogo is cleared.
    void restart();
    bool isShowingBootLogo() const { return m_showingBootLogo; }
    void endBootLogo();

    // Behaviour that tests vary.
    void setFirmwareVersion(const QString& version) { m_firmwareVersion = version; }
    // The brightness the keypad has and reports when it is opened.
    void setBrightness(int percent) { m_brightness = percent; }
    QString firmwareVersion() const { return m_firmwareVersion; }
    void setUploadLimit(quint32 bytes) { m_uploadLimit = bytes; }
    void setAnswerUploads(bool answer) { m_answerUploads = answer; }
    // Answers every upload with this status and text instead of checking it (UploadOk checks as usual).
    void setUploadAnswer(DeviceProtocol::UploadStatus status, const QString& text = QString())
    {
        m_forcedStatus = status;
        m_forcedText = text;
    }
    // Keeps the list of received commands; a benchmark turns it off.
    void setRecordCommands(bool record) { m_recordCommands = record; }

    static constexpr quint32 DefaultUploadLimit = 4 * 1024 * 1024;

Q_SIGNALS:
    void connected();
    void disconnected();
    void messageDecoded(quint8 command, quint16 argument);
    void keyImageChanged(int location);
    void displayChanged();
    void uploadEnded(int kind, bool accepted);

private:
    void onNewConnection();
    void onReadyRead();
    void onClientGone();
    void connectionEnded();
    void handle(const DeviceMessage& message);
    void handleUploadEnd();
    void storeUpload(const Upload& upload);
    bool send(const DeviceMessage& message);

    QString m_modelKey;
    QString m_serialNumber;
    const ModelCatalogue::Model* m_model = nullptr;
    QString m_socketPath;
    QLocalServer* m_server = nullptr;
    // The presence lock beside the socket, held while the keypad runs; -1 when none.
    int m_lockFd = -1;
    QLocalSocket* m_client = nullptr;
    MessageAssembler m_assembler;

    QHash<int, QByteArray> m_keyImages;
    QHash<int, QRect> m_secondaryRects;
    int m_brightness = 100;
    bool m_brightnessKept = false;
    char m_mode = '2';
    QPair<int, int> m_direction {0, 0};
    bool m_screenOn = true;
    int m_disconnectCount = 0;
    int m_finishCount = 0;
    QPair<bool, bool> m_logoState {false, false};
    QList<QByteArray> m_keyboardDown;
    QList<QByteArray> m_keyboardUp;
    QList<QPair<quint16, QByteArray>> m_lampCommands;
    QList<Upload> m_uploads;
    bool m_uploadOpen = false;
    QList<ImageStruct> m_looseRecords;
    QList<ReceivedCommand> m_received;
    QStringList m_decodeErrors;

    QString m_firmwareVersion = QStringLiteral("VK1.0");
    quint32 m_uploadLimit = DefaultUploadLimit;
    bool m_answerUploads = true;
    DeviceProtocol::UploadStatus m_forcedStatus = DeviceProtocol::UploadOk;
    QString m_forcedText;
    // The boot logo: one still picture, one animation block, or the frames in order.
    QList<ImageStruct> m_bootLogo;
    QHash<int, QByteArray> m_screensavers;
    QByteArray m_animation;
    bool m_showingBootLogo = false;
    bool m_recordCommands = true;
};
