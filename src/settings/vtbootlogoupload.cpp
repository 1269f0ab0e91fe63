/*
 * Takes a picture file through checks, decoding, conversion and queueing to the keypad. A still
 * goes from uploadLogo straight to startConversion, while an animation passes the decoder first
 * and comes back in onGifDecoded; both meet in onConverted, which queues the records followed by
 * the finish command. m_busy spans the run from its start to its refusal or queueing, and the
 * size, model key and firmware stored at the start serve the later stages. The device is checked
 * again after each worker stage, since it can close or be destroyed in between.
 */
#include "settings/vtbootlogoupload.h"

#include "appcore/languageutilities.h"
#include "editions/modelcatalogue.h"
#include "platform/device/vtdevice.h"
#include "platform/dialogs/custommessagebox.h"
#include "platform/dialogs/filedialogs.h"
#include "platform/image/dataformatconversion.h"
#include "platform/image/vtgiftool.h"
#include "profiles/utilities.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QtConcurrent>

namespace {

// Boot-logo uploads of every keypad are built and queued one at a time.
QMutex s_logoUploadMutex;

// The ladder has (100 - 8) / 4 + 1 = 24 steps, so a frame costs up to 24 encodings before the
// fallback.
constexpr int HighestQuality = 100;
constexpr int QualityStep = 4;
constexpr int LowestLadderQuality = 8;

QString translation(const QString& key, const QString& fallback)
{
    return LanguageUtilities::instance()->getTranslation(key, fallback);
}

QImage::Format pixelFormat(const QString& name)
{
    // Any name other than RGB16, an empty one included, falls to BGR888.
    return name == QLatin1String("RGB16") ? QImage::Format_RGB16 : QImage::Format_BGR888;
}

bool flag(const ModelCatalogue::LogoForm& form, int index)
{
    // A form that lists fewer flags than are asked for reads the rest as false.
    return index < form.flags.size() && form.flags.at(index);
}

// The still logo in the model's form. The picture stays a QImage on the worker thread; the pixmap conversion
// encodes exactly what the image conversion of the same picture does.
QByteArray convertStill(const ModelCatalogue::LogoForm& form, const QString& path, const QImage& picture)
{
    // This conversion is given the file path, so the decoded picture goes unused here; the two
    // below encode the picture instead.
    if (form.conversion == QLatin1String("imageToBin"))
        return DataFormatConversion::imageToBin(
            path, pixelFormat(form.format), flag(form, 0), form.angle, flag(form, 1), flag(form, 2));
    // Held in a named variable because constData() points into it while the calls below run.
    const QByteArray format = form.format.toLatin1();
    if (form.conversion == QLatin1String("QImageToQByteArray"))
        return DataFormatConversion::QImageToQByteArray(
            picture, format.constData(), form.quality, flag(form, 0), form.angle, flag(form, 1), flag(form, 2));
    if (form.conversion == QLatin1String("QPixmapToQByteArrayUseQBuffer"))
        return DataFormatConversion::QImageToQByteArray(
            picture, format.constData(), form.quality, flag(form, 0), form.angle, false, false);
    return {};
}

} // namespace

VTBootLogoUpload::VTBootLogoUpload(QObject* parent)
    : QObject(parent)
    , m_gifTool(new VTGIFTool(this))
{
    connect(m_gifTool, &VTGIFTool::sigGifDecodeFinished, this, &VTBootLogoUpload::onGifDecoded);
    connect(&m_conversion, &QFutureWatcher<Converted>::finished, this, &VTBootLogoUpload::onConverted);
}

VTBootLogoUpload::~VTBootLogoUpload()
{
    // Destroying the watcher would not stop the worker, so this blocks until a conversion under
    // way has returned.
    m_conversion.waitForFinished();
}

void VTBootLogoUpload::setCurrentDevice(VTDevice* device)
{
    m_device = device;
}

bool VTBootLogoUpload::isFrameByFrameFirmware(const QString& firmwareVersion)
{
    // Only the prefix counts: "V25.1" matches, "V2.5" does not.
    return firmwareVersion.startsWith(QLatin1String("V25"));
}

bool VTBootLogoUpload::takesAnimations(const QString& modelKey, const QString& firmwareVersion)
{
    return ModelCatalogue::instance().modelOrBlank(modelKey).logo.animated || isFrameByFrameFirmware(firmwareVersion);
}

void VTBootLogoUpload::changedLogo()
{
    if (!m_device || !m_device->isHidDeviceOpen()) {
        CustomMessageBox::showError(LanguageUtilities::instance(), nullptr,
            translation(QStringLiteral("Tips"), QStringLiteral("提示")),
            translation(QStringLiteral("MakeSureDeviceConnedted"), QStringLiteral("请确保设备已连接！")));
        return;
    }
    const bool animations = takesAnimations(m_device->getCurrentDeviceUUID(), m_device->getHardwareFirmwareVersion());
    const QString filter
        = QStringLiteral("%1 ( %2 )")
              .arg(translation(QStringLiteral("Image"), QStringLiteral("图像")),
                  animations ? QStringLiteral("*.jpg *.jpeg *.png *.gif") : QStringLiteral("*.jpg *.jpeg *.png"));
    // Without the settings window as parent: its style sheet would darken the dialog's lists under their dark text.
    const QString path = FileDialogs::getOpenFileName(
        translation(QStringLiteral("SelectFile"), QStringLiteral("选择文件")), Utilities::getOpenFilePath(), filter);
    if (path.isEmpty())
        return;
    // uploadLogo checks the device once more, as it may have closed while the file dialog was
    // open.
    uploadLogo(path);
}

bool VTBootLogoUpload::uploadLogo(const QString& path)
{
    if (!m_device || !m_device->isHidDeviceOpen()) {
        CustomMessageBox::showError(LanguageUtilities::instance(), nullptr,
            translation(QStringLiteral("Tips"), QStringLiteral("提示")),
            translation(QStringLiteral("MakeSureDeviceConnedted"), QStringLiteral("请确保设备已连接！")));
        return false;
    }
    if (m_busy || path.isEmpty())
        return false;
    Utilities::saveOpenFilePath(QFileInfo(path).absolutePath());

    // Every decision is made for the keypad the records go to.
    m_path = path;
    // Stored as members because the decoded frames arrive in a later call, which needs the same
    // model, firmware and screen size.
    m_modelKey = m_device->getCurrentDeviceUUID();
    m_firmware = m_device->getHardwareFirmwareVersion();
    const ModelCatalogue::LogoForm form = ModelCatalogue::instance().modelOrBlank(m_modelKey).logo;
    m_width = form.width;
    m_height = form.height;
    // Set ahead of the picture checks; a refusal further on passes both values back as false
    // through refuse().
    if (Utilities::isSupportDisplayLogoAfterUpload(m_modelKey))
        m_device->updateUploadLogoState(true, true);

    QImageReader reader(path);
    const QImage picture = reader.read();
    // An unreadable file counts as 0 by 0. As a still it then fails the comparison with a real
    // screen size; as an animation it passes the upper limits and is refused in onGifDecoded if
    // the decoder yields no frames.
    m_pictureSize = picture.isNull() ? QSize(0, 0) : picture.size();
    const bool animation = QFileInfo(path).suffix() == QLatin1String("gif") && takesAnimations(m_modelKey, m_firmware);

    if (!animation) {
        // A still must match the screen exactly, as it is neither scaled nor padded. An animation
        // may be smaller, since its frames are letterboxed later.
        if (m_pictureSize != QSize(m_width, m_height)) {
            refuse(QStringLiteral("MakeSureImageResolutionIs"), QStringLiteral("请确保图像分辨率为%1*%2！"));
            return false;
        }
        m_busy = true;
        m_device->clearAllData();
        // Emitted before the conversion starts, so that receivers know the keypad before
        // onConverted announces the size to expect.
        Q_EMIT sigShowUploadProgressDialog(m_modelKey, m_device->getSerialNumber());
        // The worker gets copies of all it needs and touches no member, so the members stay with
        // this object's thread.
        startConversion([form, path, picture] {
            Converted converted;
            ImageStruct record {ImageStructType::StillLogo};
            record.location = form.location;
            record.data = convertStill(form, path, picture);
            converted.totalBytes = record.data.size();
            converted.records.append(record);
            return converted;
        });
        return true;
    }

    if (m_pictureSize.width() > m_width || m_pictureSize.height() > m_height) {
        refuse(QStringLiteral("MakeSureImageResolutionLessThanOrEqualTo"),
            QStringLiteral("请确保动图分辨率小于等于%1*%2！"));
        return false;
    }
    // The comparison is strict, so a file of exactly 3145728 bytes still passes; the suffix works
    // out as 3145728 / 1048576 = "3MB".
    if (isFrameByFrameFirmware(m_firmware) && QFileInfo(path).size() > FrameByFrameFileLimit) {
        // The message names the limit that is applied.
        refuse(QStringLiteral("FileSizeExceededLimitSize"), QStringLiteral("文件大小已超过限制大小！"),
            QStringLiteral("%1MB").arg(FrameByFrameFileLimit / (1024 * 1024)));
        return false;
    }
    m_busy = true;
    // The run continues in onGifDecoded; true here means only that decoding was asked for.
    m_gifTool->getWorkThreadDecodeGif(path, false);
    return true;
}

void VTBootLogoUpload::onGifDecoded(const GifInfo& info)
{
    // A decoding result that arrives while no run is under way is dropped.
    if (!m_busy)
        return;
    if (!m_device || !m_device->isHidDeviceOpen()) {
        // Cleared before refuse() because that emits sigFinished, and a slot that starts the next
        // upload from there would be turned away by m_busy.
        m_busy = false;
        refuse(QStringLiteral("MakeSureDeviceConnedted"), QStringLiteral("请确保设备已连接！"));
        return;
    }
    QList<QImage> frames = info.frames;
    if (frames.isEmpty()) {
        m_busy = false;
        refuse(QStringLiteral("GifCanNotBeRead"), QStringLiteral("无法读取该动图，请选择其他文件"));
        return;
    }
    const bool frameByFrame = isFrameByFrameFirmware(m_firmware);
    int frameCount = static_cast<int>(frames.size());
    // Only the single-block form is capped: 80 frames become 50 here, after a notice, while
    // frame-by-frame firmware gets all 80. The list itself keeps its length; the count limits what
    // is converted.
    if (!frameByFrame && frameCount > BlockFrameLimit) {
        frameCount = BlockFrameLimit;
        notify(translation(
            QStringLiteral("GifFrameNumberToolTips"), QStringLiteral("动图帧数大于%1帧，可能无法达到预期的显示效果"))
                   .arg(BlockFrameLimit));
    }
    m_device->clearAllData();
    Q_EMIT sigShowUploadProgressDialog(m_modelKey, m_device->getSerialNumber());
    const int width = m_width;
    const int height = m_height;
    // Judged by the picture size read in uploadLogo; letterboxed() then decides for each frame
    // whether it needs padding.
    const bool letterbox = m_pictureSize.width() < width || m_pictureSize.height() < height;
    // Mutable because the worker replaces its own copy of the frames with the padded ones.
    startConversion([frames, frameCount, frameByFrame, width, height, letterbox]() mutable {
        if (letterbox)
            frames = letterboxed(frames, width, height);
        Converted converted;
        converted.frameByFrame = frameByFrame;
        if (!frameByFrame) {
            int count = frameCount;
            ImageStruct record {ImageStructType::AnimationBlock};
            record.location = 1;
            record.data = DataFormatConversion::gifToBin(
                frames, count, QImage::Format_BGR888, false, true, 180.0, false, false);
            converted.totalBytes = record.data.size();
            converted.records.append(record);
            return converted;
        }
        // The division is whole-numbered, and the empty check in onGifDecoded keeps frameCount
        // above zero. With 30 frames each may take 3145728 / 30 = 104857 bytes.
        const qint64 budget = FrameBudgetBytes / frameCount;
        for (int i = 0; i < frameCount; ++i) {
            ImageStruct record {ImageStructType::AnimationFrame};
            // Locations count from 1: three frames get 1, 2 and 3, and only the third is marked as
            // last.
            record.location = i + 1;
            record.data = frameWithinBudget(frames.at(i), budget);
            record.lastFrame = i == frameCount - 1;
            converted.totalBytes += record.data.size();
            converted.records.append(record);
        }
        return converted;
    });
}

QList<QImage> VTBootLogoUpload::letterboxed(const QList<QImage>& frames, int width, int height)
{
    QList<QImage> result;
    result.reserve(frames.size());
    for (const QImage& frame : frames) {
        // Padding is skipped only when both sides fill the screen; a frame short on one side still
        // gets a canvas.
        if (frame.width() >= width && frame.height() >= height) {
            result.append(frame);
            continue;
        }
        // The frame's own format is kept where it can be painted on, so padding alone does not
        // change the pixel layout. An invalid format gets RGB32 instead.
        QImage canvas(width, height, frame.format() == QImage::Format_Invalid ? QImage::Format_RGB32 : frame.format());
        // Indexed frames cannot be painted on; they are letterboxed in 32-bit colour.
        if (canvas.format() == QImage::Format_Indexed8 || canvas.format() == QImage::Format_Mono
            || canvas.format() == QImage::Format_MonoLSB)
            canvas = QImage(width, height, QImage::Format_RGB32);
        canvas.fill(Qt::black);
        QPainter painter(&canvas);
        // Centred with whole-number halves: a 100 by 80 frame on a 160 by 80 screen is drawn at
        // (30, 0).
        painter.drawImage((width - frame.width()) / 2, (height - frame.height()) / 2, frame);
        painter.end();
        result.append(canvas);
    }
    return result;
}

QByteArray VTBootLogoUpload::frameWithinBudget(const QImage& frame, qint64 budgetBytes)
{
    // Goes from best to worst and takes the first fit: if 100 and 96 are too large and 92 fits,
    // the third encoding is returned.
    for (int quality = HighestQuality; quality >= LowestLadderQuality; quality -= QualityStep) {
        const QByteArray bytes
            = DataFormatConversion::QImageToQByteArray(frame, "JPG", quality, false, 0.0, true, true);
        if (bytes.size() <= budgetBytes)
            return bytes;
    }
    return DataFormatConversion::QImageToQByteArray(frame, "JPG", -1, false, 0.0, true, true);
}

void VTBootLogoUpload::startConversion(const std::function<Converted()>& work)
{
    // The finished signal was connected in the constructor, before any future is set, so even a
    // very short conversion reaches onConverted.
    m_conversion.setFuture(QtConcurrent::run(work));
}

void VTBootLogoUpload::onConverted()
{
    const Converted converted = m_conversion.result();
    // Cleared before either outcome emits sigFinished, so that a slot may start the next upload.
    m_busy = false;
    if (!m_device || !m_device->isHidDeviceOpen()) {
        refuse(QStringLiteral("MakeSureDeviceConnedted"), QStringLiteral("请确保设备已连接！"));
        return;
    }
    // A separate copy for the redraw below: m_device may be set to another keypad before this
    // upload ends.
    VTDevice* device = m_device;
    {
        // Held from the size announcement to the queueing, so another uploader cannot slip its own
        // records in between.
        QMutexLocker locker(&s_logoUploadMutex);
        QList<ImageStruct> list = converted.records;
        // The signal carries an int, so the 64-bit total is clamped to INT_MAX instead of
        // wrapping. The finish command is not counted in it.
        if (converted.frameByFrame)
            Q_EMIT device->sigSetUploadProgressMaxSize(static_cast<int>(qMin<qint64>(converted.totalBytes, INT_MAX)));
        // Appended last, so it follows all the picture records in the queue.
        list.append(device->getFinishCommand());
        device->sendWakeUpScreenPack();
        device->appendSendData(list, true);
    }
    // A logo upload leaves the keys blank on the keypad: they are drawn again once it has ended, however it ended.
    auto redraw = std::make_shared<QList<QMetaObject::Connection>>();
    // Whichever of the three signals comes first cuts all three connections, so one upload causes
    // one redraw. The list is shared because the connections are made only after this lambda
    // exists.
    auto once = [device, redraw] {
        for (const QMetaObject::Connection& connection : std::as_const(*redraw))
            QObject::disconnect(connection);
        redraw->clear();
        Q_EMIT device->sigRefreshDisplay();
    };
    redraw->append(connect(device, &VTDevice::sigLogoUploaded, this, once));
    redraw->append(connect(device, &VTDevice::sigExceededLogoSizeLimit, this, once));
    redraw->append(connect(device, &VTDevice::sigLogoUploadError, this, once));
    // True means the records are queued, not that the keypad has received them.
    finish(true);
}

void VTBootLogoUpload::refuse(const QString& key, const QString& fallback, const QString& suffix)
{
    QString text = translation(key, fallback);
    // Only texts with a placeholder take the screen size: "%1*%2" becomes "480*272" for a 480 by
    // 272 screen. Other texts pass unchanged.
    if (text.contains(QLatin1String("%1")))
        text = text.arg(m_width).arg(m_height);
    notify(text + suffix);
    if (m_device)
        m_device->updateUploadLogoState(false, false);
    finish(false);
}

void VTBootLogoUpload::notify(const QString& text)
{
    CustomMessageBox::showInformation(LanguageUtilities::instance(), nullptr,
        translation(QStringLiteral("Tips"), QStringLiteral("提示")), text, QMessageBox::Ok, QMessageBox::NoButton);
}

void VTBootLogoUpload::finish(bool queued)
{
    Q_EMIT sigFinished(queued);
}
