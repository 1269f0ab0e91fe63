/*
 * Supplies the animation's part of the common upload: the second row, the file filter, the
 * conversion of the file into one record and the queueing. The base class's startUpload calls
 * buildRecords and then queue, after its own checks have passed.
 */
#include "settings/vtgifdisplayupdatewindow.h"

#include "platform/device/vtdevice.h"
#include "platform/image/dataformatconversion.h"
#include "platform/image/vtgiftool.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMutex>
#include <QMutexLocker>
#include <QPushButton>

namespace {
// Animation uploads of every keypad are built and queued one at a time.
QMutex s_animationUploadMutex;
} // namespace

VTGifDisplayUpdateWindow::VTGifDisplayUpdateWindow(QWidget* parent)
    : VTDeviceUploadWindow(
        Texts {QStringLiteral("EditGif"), QStringLiteral("编辑动图"), QStringLiteral("GifPathPlaceholderText"),
            QStringLiteral("请输入需要更新的动图路径"), QStringLiteral("EnterGifPathToolTips"),
            QStringLiteral("请输入需要更新的动图路径"), QStringLiteral("SelectGif"), QStringLiteral("选择动图"),
            QStringLiteral("UpdateGif"), QStringLiteral("更新动图")},
        parent)
{
    secondRow()->setContentsMargins(0, 0, 0, 0);
    secondRow()->addWidget(rowLabel(QStringLiteral("GifLocation_"), QStringLiteral("动图位置："), this));
    auto* location = new QLabel(translation(QStringLiteral("DefaultLocation"), QStringLiteral("默认位置")), this);
    location->setFixedHeight(30);
    location->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    secondRow()->addWidget(location, 1);
    // The base constructor has already created the button, so it can be found by its object name
    // here.
    connect(findChild<QPushButton*>(QStringLiteral("selectFileButton")), &QPushButton::clicked, this,
        &VTGifDisplayUpdateWindow::selectGif);
}

void VTGifDisplayUpdateWindow::selectGif()
{
    chooseFile(QStringLiteral("SelectGif"), QStringLiteral("选择动图"), QStringLiteral("*.gif"));
}

// The model and size go unused, as startUpload has already compared the picture with the screen. A
// file without frames gives a message and an empty list, which ends the upload.
QList<ImageStruct> VTGifDisplayUpdateWindow::buildRecords(const QString& path, const QString&, const QSize&)
{
    const GifInfo info = VTGIFTool::decodeGifInRealTime(path, false);
    int frameCount = static_cast<int>(info.frames.size());
    if (frameCount == 0) {
        showTip(translation(QStringLiteral("GifCanNotBeRead"), QStringLiteral("无法读取该动图，请选择其他文件")));
        return {};
    }
    // Too many frames do not stop the upload: for 45 frames the user is told of the limit and a
    // count of 30 goes to the conversion.
    if (frameCount > FrameLimit) {
        frameCount = FrameLimit;
        showTip(translation(
            QStringLiteral("GifFrameNumberToolTips"), QStringLiteral("动图帧数大于%1帧，可能无法达到预期的显示效果"))
                    .arg(FrameLimit));
    }
    ImageStruct record {ImageStructType::AnimationBlock};
    record.location = 1;
    record.data = DataFormatConversion::gifToBin(
        info.frames, frameCount, QImage::Format_RGB16, false, true, 90.0, false, false);
    return {record};
}

// The mutex is shared by all windows of this class and is held until the device has taken the
// whole list, so the records of two uploads cannot mix.
void VTGifDisplayUpdateWindow::queue(VTDevice* device, const QList<ImageStruct>& records)
{
    // Queued as one upload, so the device reports its progress and the keypad's answer to this window.
    QMutexLocker locker(&s_animationUploadMutex);
    device->appendSendData(records, true);
}
