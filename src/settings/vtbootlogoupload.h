#pragma once

#include "platform/device/imagestruct.h"
#include "platform/image/gifinfo.h"

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

class VTDevice;
class VTGIFTool;

// The boot-logo upload of the settings window's Device tab: the user picks a picture (or, on keypads that play
// one, an animation), it is checked against the keypad's screen, converted into the form the keypad takes and queued
// as one upload that the upload progress dialog follows.
//
// Decoding and converting run on worker threads, so the window stays responsive while a long animation is encoded;
// the checks, the messages and the queueing run on the thread of this object.
class VTBootLogoUpload : public QObject
{
    Q_OBJECT
public:
    // Animations with this firmware go frame by frame, each frame a JPEG within an even share of this budget.
    static constexpr int FrameBudgetBytes = 3145728;
    // The largest animation file such firmware takes.
    static constexpr qint64 FrameByFrameFileLimit = 3145728;
    // Without that firmware an animation block holds at most this many frames.
    static constexpr int BlockFrameLimit = 50;

    explicit VTBootLogoUpload(QObject* parent = nullptr);
    ~VTBootLogoUpload() override;

    void setCurrentDevice(VTDevice* device);
    VTDevice* currentDevice() const { return m_device; }

    // The button's slot: lets the user choose the file, then uploadLogo.
    void changedLogo();
    // Checks the file and starts the upload; false when it was refused at once (the user was told why). A refusal
    // found after decoding, or the queued upload, ends with sigFinished.
    bool uploadLogo(const QString& path);
    bool isBusy() const { return m_busy; }

    // Whether the keypad takes animations as a logo: the model's form says so, or its firmware plays frames.
    static bool takesAnimations(const QString& modelKey, const QString& firmwareVersion);
    static bool isFrameByFrameFirmware(const QString& firmwareVersion);
    // The frames centred on an opaque black picture of the given size (a frame that fills it stays as it is).
    static QList<QImage> letterboxed(const QList<QImage>& frames, int width, int height);
    // One frame as a JPEG within the budget: quality 100, 96, ... 8, else the encoder's default quality.
    static QByteArray frameWithinBudget(const QImage& frame, qint64 budgetBytes);

Q_SIGNALS:
    // The model key and serial number of the keypad whose upload is about to be queued.
    void sigShowUploadProgressDialog(const QString& modelKey, const QString& serialNumber);
    // One run has ended: its records were queued, or it was refused after the first checks.
    void sigFinished(bool queued);

private:
    struct Converted
    {
        QList<ImageStruct> records;
        qint64 totalBytes = 0;
        bool frameByFrame = false;
    };

    void onGifDecoded(const GifInfo& info);
    void startConversion(const std::function<Converted()>& work);
    void onConverted();
    void refuse(const QString& key, const QString& fallback, const QString& suffix = QString());
    void notify(const QString& text);
    void finish(bool queued);

    QPointer<VTDevice> m_device;
    VTGIFTool* m_gifTool = nullptr;
    QFutureWatcher<Converted> m_conversion;
    bool m_busy = false;
    // The run under way: what the checks found.
    QString m_path;
    QString m_modelKey;
    QString m_firmware;
    int m_width = -1;
    int m_height = -1;
    QSize m_pictureSize;
};
