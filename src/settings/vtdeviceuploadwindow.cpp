/*
 * Drives one picture upload from form to device. startUpload checks the path, the device and the
 * picture size, lets the subclass turn the file into records and queue them, and from then on the
 * window only reacts to the device's signals, which fill the progress bar or replace it with a
 * status text. The device pointer, the mark of the first upload id and the list of signal
 * connections belong together: setCurrentDevice sets them up, showing the window connects, closing
 * it drops the device again. A caller therefore sets the device anew before it shows a closed
 * window.
 */
#include "settings/vtdeviceuploadwindow.h"

#include "appcore/languageutilities.h"
#include "devices/devicetexts.h"
#include "editions/modelcatalogue.h"
#include "platform/device/vtdevice.h"
#include "platform/dialogs/custommessagebox.h"
#include "platform/dialogs/filedialogs.h"
#include "profiles/utilities.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Set on the window, so it also reaches whatever is created as its child, including the widgets a
// subclass puts into the second row.
const char* const WindowStyle
    = "QWidget { background-color: rgb(45, 45, 45); }QLabel { color: rgb(255, 255, 255); }QLineEdit { color: rgb(255, "
      "255, 255); border: 1px solid rgb(122, 122, 122); }QPushButton {   color: rgb(255, 255, 255); background-color: "
      "rgb(50, 50, 50);   border: 1px solid rgb(122, 122, 122); border-radius: 5px 5px 0px 0px;   padding: "
      "5px;}QPushButton:hover { background-color: rgb(60, 60, 60); }QPushButton:focus { outline: none; }";

} // namespace

// Builds the rows from top to bottom and leaves the second one empty for the subclass. The texts
// are kept in m_texts because startUpload needs the message for an empty path later on.
VTDeviceUploadWindow::VTDeviceUploadWindow(const Texts& texts, QWidget* parent)
    : QWidget(parent)
    , m_texts(texts)
{
    // Always a window of its own, whoever creates it.
    setParent(nullptr);
    // Modality takes effect when a window is shown, so it is set here, before the first show.
    setAttribute(Qt::WA_ShowModal);
    // CustomizeWindowHint switches off the default title bar buttons; only the title and the close
    // button are then asked for, which leaves no minimise or maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(480, 160);
    setWindowTitle(translation(texts.title, texts.titleFallback));
    setStyleSheet(QString::fromLatin1(WindowStyle));

    auto* layout = new QVBoxLayout(this);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(rowLabel(QStringLiteral("Path_"), QStringLiteral("路径："), this));
    m_path = new QLineEdit(this);
    m_path->setFixedHeight(30);
    m_path->setPlaceholderText(translation(texts.placeholder, texts.placeholderFallback));
    pathRow->addWidget(m_path, 1);
    auto* select = new QPushButton(QIcon(QStringLiteral(":/images/select_icon.png")), QString(), this);
    select->setFixedHeight(30);
    select->setToolTip(translation(texts.selectTip, texts.selectTipFallback));
    // The click is not connected here: the subclass finds the button by this name and connects its
    // own file choice. With another name on one side only, findChild returns null and the button
    // does nothing.
    select->setObjectName(QStringLiteral("selectFileButton"));
    pathRow->addWidget(select);
    layout->addLayout(pathRow);

    m_secondRow = new QHBoxLayout;
    layout->addLayout(m_secondRow);

    auto* progressRow = new QHBoxLayout;
    progressRow->setContentsMargins(0, 0, 0, 0);
    progressRow->addWidget(rowLabel(QStringLiteral("UploadProgress_"), QStringLiteral("上传进度："), this));
    m_progress = new QProgressBar(this);
    m_progress->setFixedHeight(30);
    m_progress->setAlignment(Qt::AlignCenter);
    m_progress->setMinimum(0);
    m_progress->setValue(0);
    progressRow->addWidget(m_progress, 1);
    // Shares the row with the progress bar at the same stretch. One of the two is hidden at a
    // time, so the other gets the whole width.
    m_status = new QLabel(this);
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_status->hide();
    progressRow->addWidget(m_status, 1);
    layout->addLayout(progressRow);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    m_upload = new QPushButton(translation(texts.button, texts.buttonFallback), this);
    m_upload->setFixedHeight(30);
    buttonRow->addWidget(m_upload);
    buttonRow->addStretch();
    layout->addLayout(buttonRow);
    connect(m_upload, &QPushButton::clicked, this, &VTDeviceUploadWindow::startUpload);
}

// The fixed width of 80 makes the fields of all rows start at the same x, so a subclass should use
// this label for its own row too.
QLabel* VTDeviceUploadWindow::rowLabel(const QString& key, const QString& fallback, QWidget* parent)
{
    auto* label = new QLabel(translation(key, fallback), parent);
    label->setFixedSize(80, 30);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QString VTDeviceUploadWindow::translation(const QString& key, const QString& fallback)
{
    return LanguageUtilities::instance()->getTranslation(key, fallback);
}

void VTDeviceUploadWindow::showTip(const QString& text)
{
    CustomMessageBox::showInformation(LanguageUtilities::instance(), nullptr,
        translation(QStringLiteral("Tips"), QStringLiteral("提示")), text, QMessageBox::Ok, QMessageBox::NoButton);
}

QSize VTDeviceUploadWindow::requiredSize(const QString& modelKey)
{
    return ModelCatalogue::instance().modelOrBlank(modelKey).displayScreen;
}

// The old device's connections go first, while the list still belongs to that device. A visible
// window follows the new device at once; a hidden one waits for showEvent.
void VTDeviceUploadWindow::setCurrentDevice(VTDevice* device)
{
    disconnectDevice();
    m_device = device;
    // Marks where this window's uploads begin: with a last id of 7 the mark is 8, so closeEvent
    // does not name an upload that was queued earlier from elsewhere. The mark stays put when
    // several uploads follow each other in one session.
    m_firstUploadId = device ? device->lastUploadId() + 1 : 0;
    if (isVisible())
        connectDevice();
}

QString VTDeviceUploadWindow::pathText() const
{
    return m_path->text();
}

void VTDeviceUploadWindow::setPathText(const QString& path)
{
    m_path->setText(path);
}

QString VTDeviceUploadWindow::statusText() const
{
    return m_status->text();
}

// Asks for the label's own hidden flag, not isVisible, which would be false for as long as the
// window itself is not on screen. The progress bar is asked the same way.
bool VTDeviceUploadWindow::isStatusShown() const
{
    return !m_status->isHidden();
}

bool VTDeviceUploadWindow::isProgressShown() const
{
    return !m_progress->isHidden();
}

int VTDeviceUploadWindow::progressValue() const
{
    return m_progress->value();
}

int VTDeviceUploadWindow::progressMaximum() const
{
    return m_progress->maximum();
}

// The upload button stands for the whole form, since setFormEnabled switches it together with the
// path field.
bool VTDeviceUploadWindow::isFormEnabled() const
{
    return m_upload->isEnabled();
}

void VTDeviceUploadWindow::chooseFile(
    const QString& captionKey, const QString& captionFallback, const QString& patterns)
{
    // Without this window as parent: its style sheet would darken the dialog's lists under their dark text.
    const QString path
        = FileDialogs::getOpenFileName(translation(captionKey, captionFallback), Utilities::getOpenFilePath(),
            QStringLiteral("%1 ( %2 )").arg(translation(QStringLiteral("Image"), QStringLiteral("图像")), patterns));
    // A cancelled dialog leaves both the path in the field and the remembered folder as they were.
    if (path.isEmpty())
        return;
    // The folder is stored so that the next dialog opens there.
    Utilities::saveOpenFilePath(QFileInfo(path).absolutePath());
    m_path->setText(path);
}

// Each check ends the upload with its own message, in the order path, device, picture size,
// subclass. Nothing reaches the device before all of them have passed.
void VTDeviceUploadWindow::startUpload()
{
    const QString path = m_path->text();
    if (path.isEmpty()) {
        CustomMessageBox::showError(LanguageUtilities::instance(), nullptr,
            translation(QStringLiteral("Error"), QStringLiteral("错误")),
            translation(m_texts.emptyPath, m_texts.emptyPathFallback), QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    // The checks are those of the keypad the picture goes to.
    const QString modelKey = m_device ? m_device->getCurrentDeviceUUID() : QString();
    const QSize required = requiredSize(modelKey);
    // A model without a screen has no valid size to compare with and gets the same message as a
    // missing or closed device.
    if (!m_device || !m_device->isHidDeviceOpen() || !required.isValid()) {
        CustomMessageBox::showError(LanguageUtilities::instance(), nullptr,
            translation(QStringLiteral("Tips"), QStringLiteral("提示")),
            translation(QStringLiteral("MakeSureDeviceConnedted"), QStringLiteral("请确保设备已连接！")),
            QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    // Works from the file's content, not its suffix. An unreadable file counts as 0 x 0 and so
    // fails the comparison below with the resolution message.
    QImageReader reader(path);
    const QSize size = reader.canRead() ? reader.size() : QSize(0, 0);
    // Both sides must match exactly and nothing is scaled: for a 320 x 240 screen a 240 x 320
    // picture is refused.
    if (size != required) {
        showTip(translation(QStringLiteral("MakeSureImageResolutionIs"), QStringLiteral("请确保图像分辨率为%1*%2！"))
                    .arg(required.width())
                    .arg(required.height()));
        return;
    }
    QList<ImageStruct> records = buildRecords(path, modelKey, required);
    if (records.isEmpty())
        return;
    // The finish command has to be the last record, after everything the subclass built, and is
    // added here so that no subclass has to think of it.
    records.append(m_device->getFinishCommand());
    queue(m_device, records);
}

// Runs when the device announces the size of an upload. It also brings back the bar that a failure
// of the previous upload may have hidden, and locks the form until uploadFinished or showStatus
// releases it.
void VTDeviceUploadWindow::setMaxProgressSize(int size)
{
    m_progress->setMaximum(size);
    m_progress->setValue(0);
    m_progress->show();
    m_status->hide();
    setFormEnabled(false);
}

// The last step is held back: with a maximum of 200 the bar follows up to 199, and only
// uploadFinished takes it to 200. A full bar thus means a finished upload, which closeEvent relies
// on.
void VTDeviceUploadWindow::updateUploadProgress(int value)
{
    if (value != m_progress->maximum())
        m_progress->setValue(value);
}

void VTDeviceUploadWindow::uploadFinished()
{
    m_progress->setValue(m_progress->maximum());
    setFormEnabled(true);
}

void VTDeviceUploadWindow::exceededLogoSizeLimit()
{
    showStatus(translation(QStringLiteral("FileSizeExceededLimitSize"), QStringLiteral("文件大小已超过限制大小！")));
}

void VTDeviceUploadWindow::uploadError(const QString& message)
{
    showStatus(
        translation(QStringLiteral("FailedToUpload"), QStringLiteral("上传失败")) + DeviceTexts::userText(message));
}

// The common end of every failure: the text takes the bar's place and the form is released for
// another try.
void VTDeviceUploadWindow::showStatus(const QString& text)
{
    m_progress->hide();
    m_status->setText(text);
    m_status->show();
    setFormEnabled(true);
}

// Virtual so that a subclass can lock the fields of its own row along with these; an override
// should call this one as well.
void VTDeviceUploadWindow::setFormEnabled(bool enabled)
{
    m_path->setEnabled(enabled);
    m_upload->setEnabled(enabled);
}

// Ends in the virtual setFormEnabled, so a subclass's own fields are released too.
void VTDeviceUploadWindow::resetForm()
{
    m_path->clear();
    m_progress->setValue(0);
    m_progress->show();
    m_status->hide();
    setFormEnabled(true);
}

void VTDeviceUploadWindow::showEvent(QShowEvent* event)
{
    connectDevice();
    resetForm();
    QWidget::showEvent(event);
}

// Cancels while the device is still known, then disconnects and forgets it. After uploadFinished
// the bar's value equals its maximum and nothing is cancelled.
void VTDeviceUploadWindow::closeEvent(QCloseEvent* event)
{
    if (m_device && m_progress->maximum() > 0 && m_progress->value() != m_progress->maximum())
        m_device->cancelUpload(m_firstUploadId);
    disconnectDevice();
    m_device = nullptr;
    QWidget::closeEvent(event);
}

// Disconnects first, because it can run twice for one device, from setCurrentDevice and from
// showEvent; doubled connections would run every slot twice per signal.
void VTDeviceUploadWindow::connectDevice()
{
    disconnectDevice();
    if (!m_device)
        return;
    // The handles are kept so that disconnectDevice can drop exactly these connections and leave
    // others between the two objects alone.
    m_connections = {
        connect(m_device, &VTDevice::sigSetUploadProgressMaxSize, this, &VTDeviceUploadWindow::setMaxProgressSize),
        connect(m_device, &VTDevice::sigUpdateLogoUploadProgress, this, &VTDeviceUploadWindow::updateUploadProgress),
        connect(m_device, &VTDevice::sigLogoUploaded, this, &VTDeviceUploadWindow::uploadFinished),
        connect(m_device, &VTDevice::sigExceededLogoSizeLimit, this, &VTDeviceUploadWindow::exceededLogoSizeLimit),
        connect(m_device, &VTDevice::sigLogoUploadError, this, &VTDeviceUploadWindow::uploadError),
    };
}

// Harmless for an empty list and for a device that has been destroyed meanwhile, as disconnecting
// a dead connection merely returns false.
void VTDeviceUploadWindow::disconnectDevice()
{
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
}
