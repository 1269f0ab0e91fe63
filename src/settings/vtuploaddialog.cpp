/*
 * Shows how an upload to a device proceeds and stops it when the window is closed early. The
 * caller hands over the device with setCurrentDevice and then shows the dialog; showEvent connects
 * the device's signals, which from then on drive the status line, the bar and the Close button.
 * The bar doubles as state, since closeEvent takes a value short of the maximum as an upload still
 * under way. Closing also disconnects and drops the device, unless the release flag is set.
 */
#include "settings/vtuploaddialog.h"

#include "appcore/languageutilities.h"
#include "devices/devicetexts.h"
#include "platform/device/vtdevice.h"
#include "profiles/utilities.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString translation(const QString& key, const QString& fallback)
{
    return LanguageUtilities::instance()->getTranslation(key, fallback);
}

} // namespace

VTUploadDialog::VTUploadDialog(QWidget* parent)
    : QDialog(parent)
{
    setModal(true);
    // CustomizeWindowHint turns off the default title bar controls, leaving the title and the
    // close control. The latter works even while m_close is disabled, so closeEvent has to cope
    // with a running upload.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(400, 120);
    setWindowTitle(translation(QStringLiteral("UploadProfile"), QStringLiteral("配置上传")));

    auto* layout = new QVBoxLayout(this);
    m_status = new QLabel(this);
    m_status->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_status);
    m_progress = new QProgressBar(this);
    m_progress->setFixedHeight(32);
    m_progress->setAlignment(Qt::AlignCenter);
    m_progress->setMinimum(0);
    m_progress->setValue(0);
    layout->addWidget(m_progress);
    auto* buttons = new QHBoxLayout;
    m_close = new QPushButton(translation(QStringLiteral("Close"), QStringLiteral("关闭")), this);
    m_close->setFixedSize(64, 32);
    m_close->setEnabled(false);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);
    connect(m_close, &QPushButton::clicked, this, &VTUploadDialog::close);
    setStatus(QStringLiteral("Uploading"), QStringLiteral("正在上传..."));
}

void VTUploadDialog::setCurrentDevice(VTDevice* device)
{
    disconnectDevice();
    m_device = device;
    // If the device's last upload is number 7, this dialog follows from 8 on, and closeEvent
    // passes 8 to cancelUpload. Signals are connected only when the dialog is shown.
    m_firstUploadId = device ? device->lastUploadId() + 1 : 0;
}

void VTUploadDialog::setSoftwareRelease(bool releasing)
{
    // While this is set, closeEvent cancels nothing and keeps both the device and its connections.
    m_releasing = releasing;
}

QString VTUploadDialog::statusText() const
{
    return m_status->text();
}

int VTUploadDialog::progressValue() const
{
    return m_progress->value();
}

int VTUploadDialog::progressMaximum() const
{
    return m_progress->maximum();
}

bool VTUploadDialog::isCloseEnabled() const
{
    return m_close->isEnabled();
}

void VTUploadDialog::setMaxProgressSize(int size)
{
    // The value goes to 0 before the maximum changes, because QProgressBar resets itself when its
    // value lies above a new, smaller maximum.
    m_progress->setValue(0);
    m_progress->setMaximum(size);
    setStatus(QStringLiteral("Uploading"), QStringLiteral("正在上传..."));
    m_close->setEnabled(false);
}

// A value equal to the maximum is dropped: with a maximum of 1000, 999 is shown but 1000 is not. A
// full bar therefore means that uploadFinished has run, which closeEvent relies on.
void VTUploadDialog::updateUploadProgress(int value)
{
    // Only the device's acknowledgement fills the bar.
    if (value < m_progress->maximum())
        m_progress->setValue(value);
}

void VTUploadDialog::uploadFinished()
{
    m_progress->setValue(m_progress->maximum());
    setStatus(QStringLiteral("UploadSuccessful"), QStringLiteral("上传成功"));
    m_close->setEnabled(true);
    // The zero timer raises the signal from the event loop, after this slot has returned to the
    // device's own signal, so receivers do not run inside that call.
    QTimer::singleShot(0, this, &VTUploadDialog::sigUploadFinihed);
}

void VTUploadDialog::exceededLogoSizeLimit()
{
    setStatus(QStringLiteral("FileSizeExceededLimitSize"), QStringLiteral("文件大小已超过限制大小！"));
    m_close->setEnabled(true);
}

void VTUploadDialog::uploadError(const QString& message)
{
    setStatus(QStringLiteral("FailedToUpload"), QStringLiteral("上传失败"), DeviceTexts::userText(message));
    m_close->setEnabled(true);
}

void VTUploadDialog::showEvent(QShowEvent* event)
{
    connectDevice();
    // The maximum is left alone until setMaxProgressSize arrives. A new QProgressBar has 100, so
    // closing at 0 of 100 already counts as unfinished.
    m_progress->setValue(0);
    setStatus(QStringLiteral("StartUpload"), QStringLiteral("开始上传"));
    m_close->setEnabled(false);
    QDialog::showEvent(event);
}

void VTUploadDialog::closeEvent(QCloseEvent* event)
{
    if (!m_releasing && m_device) {
        const bool unfinished = m_progress->maximum() > 0 && m_progress->value() != m_progress->maximum();
        // Only the uploads queued since this dialog was handed the device are its own to stop.
        if (unfinished && m_device->cancelUpload(m_firstUploadId)
            && Utilities::isSupportDisplayLogoAfterUpload(m_device->getCurrentDeviceUUID()))
            m_device->updateUploadLogoState(false, true);
        // The device is forgotten after each close, so setCurrentDevice must be called again
        // before the next showing; otherwise connectDevice finds none and the dialog hears
        // nothing.
        disconnectDevice();
        m_device = nullptr;
    }
    QDialog::closeEvent(event);
}

void VTUploadDialog::connectDevice()
{
    // Dropping the old connections first keeps a second showing from handling each signal twice.
    disconnectDevice();
    if (!m_device)
        return;
    m_connections = {
        connect(m_device, &VTDevice::sigSetUploadProgressMaxSize, this, &VTUploadDialog::setMaxProgressSize),
        connect(m_device, &VTDevice::sigUpdateLogoUploadProgress, this, &VTUploadDialog::updateUploadProgress),
        connect(m_device, &VTDevice::sigLogoUploaded, this, &VTUploadDialog::uploadFinished),
        connect(m_device, &VTDevice::sigExceededLogoSizeLimit, this, &VTUploadDialog::exceededLogoSizeLimit),
        connect(m_device, &VTDevice::sigLogoUploadError, this, &VTUploadDialog::uploadError),
    };
}

void VTUploadDialog::disconnectDevice()
{
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
}

void VTUploadDialog::setStatus(const QString& key, const QString& fallback, const QString& suffix)
{
    m_status->setText(translation(key, fallback) + suffix);
}
