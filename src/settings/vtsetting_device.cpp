// The settings window's Device page and the per-model choice of what the window shows.

#include "settings/vtsetting.h"

#include "appcore/languageutilities.h"
#include "appcore/settingsstore.h"
#include "editions/editioncatalogue.h"
#include "editions/modelcatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "platform/device/vtdevice.h"
#include "profiles/utilities.h"
#include "settings/vtbootlogoupload.h"
#include "settings/vtdeviceaddress.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>

namespace {

// One entry of the screen-off combo: the translation key, the text shown when no translation is
// found, and the time stored and sent when it is picked.
struct ScreenOffChoice
{
    const char* key;
    const char* fallback;
    qint64 milliseconds;
};

// The position in this table is the combo index: buildDevicePage adds the items in this order, and
// getScreenOffTime and screenOffIndexOf convert by position. A reordered or inserted entry
// therefore shifts the indexes, and kFollowSystemIndex has to move with it.
constexpr std::array<ScreenOffChoice, 8> kScreenOffChoices {{{"1Minute", "1分钟", 60000}, {"5Minute", "5分钟", 300000},
    {"15Minute", "15分钟", 900000}, {"30Minute", "30分钟", 1800000}, {"1Hour", "1小时", 3600000},
    {"2Hour", "2小时", 7200000}, {"Never", "从不", 0}, {"FollowSystem", "跟随系统", -10087}}};
// Position of the "FollowSystem" entry above, the fallback of both conversions; it has to stay
// inside the table.
constexpr int kFollowSystemIndex = 7;

const char* const kCheckBoxStyle
    = "QCheckBox { color: rgb(255, 255, 255); }QCheckBox::indicator { width: 18px; height: "
      "18px; }QCheckBox:focus { outline: none; }";

// The key is plain ASCII, but the fallbacks hold Chinese text, so they must be decoded as UTF-8.
QString translated(const char* key, const char* fallback)
{
    return LanguageUtilities::instance()->getTranslation(QString::fromLatin1(key), QString::fromUtf8(fallback));
}

QHBoxLayout* newRow()
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

} // namespace

// The bounds check also covers -1, which a combo box reports when nothing is selected. Index 3
// gives 1800000; -1 and 8 both give -10087.
qint64 VTSetting::getScreenOffTime(int index)
{
    if (index < 0 || index >= int(kScreenOffChoices.size()))
        return kScreenOffChoices[kFollowSystemIndex].milliseconds;
    return kScreenOffChoices[std::size_t(index)].milliseconds;
}

// Only exact matches count, there is no rounding to the nearest choice: 300000 gives 1 and 0 gives
// 6, while 120000 is not in the table and gives 7.
int VTSetting::screenOffIndexOf(qint64 milliseconds)
{
    for (std::size_t i = 0; i < kScreenOffChoices.size(); ++i) {
        if (kScreenOffChoices[i].milliseconds == milliseconds)
            return int(i);
    }
    return kFollowSystemIndex;
}

// Index 2 gives 180; 0, -1 and 4 give 0.
int VTSetting::getRotateAngle(int index)
{
    return index >= 1 && index <= 3 ? index * 90 : 0;
}

// The inverse of getRotateAngle for its four results. Angles are not normalised, so 360 or -90
// count as no rotation.
int VTSetting::rotateIndexOf(int angleDegrees)
{
    switch (angleDegrees) {
    case 90:
        return 1;
    case 180:
        return 2;
    case 270:
        return 3;
    default:
        return 0;
    }
}

// The angle is read without a device or model key, so the same rotation is shown whichever keypad
// is current.
int VTSetting::getRotateIndex() const
{
    return rotateIndexOf(Utilities::getRotationAngle());
}

// The stored time is looked up per model. Without a device, or once the device object is gone and
// the QPointer is null, the key comes from Utilities::getCurrentDevice instead.
int VTSetting::getDefaultScreenOffTimeIndex() const
{
    const QString key = m_device ? m_device->getCurrentDeviceUUID() : Utilities::getCurrentDevice();
    return screenOffIndexOf(Utilities::getScreenOffTime(key));
}

// Builds the rows and fills in the stored values. Which rows are visible, the serial number, the
// brightness and the logo button's text are left to updateDisplay, which knows the model.
QWidget* VTSetting::buildDevicePage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("DevicePage"));
    QVBoxLayout* column = newCentredPage(page);

    QHBoxLayout* serialRow = newRow();
    serialRow->addWidget(newCaption(translated("SerialNumber_", "序列号："), page));
    m_serialNumberLabel = newCaption(QString(), page);
    m_serialNumberLabel->setObjectName(QStringLiteral("SerialNumberLabel"));
    m_serialNumberLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    serialRow->addWidget(m_serialNumberLabel, 1);
    column->addLayout(serialRow);

    // The firmware row waits for a firmware update the devices can take; it stays hidden (updateDisplay).
    QHBoxLayout* firmwareRow = newRow();
    QLabel* firmwareCaption = newCaption(translated("FirmwareVersion_", "固件版本："), page);
    QLabel* firmwareValue = newCaption(QString(), page);
    firmwareValue->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* updateFirmwareButton = new QPushButton(translated("UpdateFirmware", "更新固件"), page);
    updateFirmwareButton->setFixedHeight(30);
    connect(updateFirmwareButton, &QPushButton::clicked, this, &VTSetting::updateFirmware);
    auto* tutorialButton = new QPushButton(translated("CheckOutTutorial", "查看教程"), page);
    tutorialButton->setFixedHeight(30);
    connect(tutorialButton, &QPushButton::clicked, this, [] {
        // Looked up at each click rather than when the page is built; an edition without a forum
        // host makes the button do nothing.
        const QString host
            = EditionCatalogue::instance().text(VTCoreConfiguration::getSoftwareUUID(), QStringLiteral("forumHost"));
        if (!host.isEmpty())
            Utilities::openWebUrl(host + QStringLiteral("/forum.php?mod=viewthread&tid=22&extra="));
    });
    firmwareRow->addWidget(firmwareCaption);
    firmwareRow->addWidget(firmwareValue, 2);
    firmwareRow->addWidget(updateFirmwareButton, 1);
    firmwareRow->addWidget(tutorialButton, 1);
    // Kept as one list so that updateDisplay and updateFirmwareVersionDisplay can hide the whole
    // row in a loop.
    m_firmwareRow = {firmwareCaption, firmwareValue, updateFirmwareButton, tutorialButton};
    column->addLayout(firmwareRow);

    QHBoxLayout* rotateRow = newRow();
    m_rotateCaption = newCaption(translated("Rotate", "旋转："), page);
    rotateRow->addWidget(m_rotateCaption);
    m_rotateComboBox = newComboBox(page);
    m_rotateComboBox->setObjectName(QStringLiteral("RotateComboBox"));
    m_rotateComboBox->addItems(
        {translated("Default", "默认"), QStringLiteral("90°"), QStringLiteral("180°"), QStringLiteral("270°")});
    // Set before the connection below: afterwards, showing a stored angle would run
    // onRotateAngleChanged, which saves it again and announces a rotation.
    m_rotateComboBox->setCurrentIndex(getRotateIndex());
    connect(m_rotateComboBox, &QComboBox::currentIndexChanged, this, &VTSetting::onRotateAngleChanged);
    rotateRow->addWidget(m_rotateComboBox, 1);
    column->addLayout(rotateRow);

    QHBoxLayout* screenOffRow = newRow();
    screenOffRow->addWidget(newCaption(translated("AutomaticScreenOff_", "自动熄屏："), page));
    m_screenOffComboBox = newComboBox(page);
    m_screenOffComboBox->setObjectName(QStringLiteral("ScreenOffComboBox"));
    for (const ScreenOffChoice& choice : kScreenOffChoices)
        m_screenOffComboBox->addItem(translated(choice.key, choice.fallback));
    // Also set before connecting, so that opening the page does not count as a choice and write to
    // the settings.
    m_screenOffComboBox->setCurrentIndex(getDefaultScreenOffTimeIndex());
    connect(m_screenOffComboBox, &QComboBox::currentIndexChanged, this, &VTSetting::onScreenOffChoice);
    screenOffRow->addWidget(m_screenOffComboBox, 1);
    column->addLayout(screenOffRow);

    QHBoxLayout* brightnessRow = newRow();
    m_brightnessCaption = newCaption(translated("Brightness_", "亮度："), page);
    m_brightnessCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    brightnessRow->addWidget(m_brightnessCaption);
    m_brightnessSlider = new QSlider(Qt::Horizontal, page);
    m_brightnessSlider->setObjectName(QStringLiteral("BrightnessSlider"));
    m_brightnessSlider->setFixedHeight(30);
    // The slider works in percent; setValue clamps to this range.
    m_brightnessSlider->setRange(0, 100);
    m_brightnessSlider->setSingleStep(1);
    m_brightnessSlider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_brightnessSlider->setStyleSheet(m_sliderStyle);
    // actionTriggered comes from user input and not from setValue, so a brightness shown by
    // updateDeviceBrightnessDisplay is not sent back to the keypad.
    connect(m_brightnessSlider, &QSlider::actionTriggered, this, &VTSetting::onBrightnessAction);
    brightnessRow->addWidget(m_brightnessSlider);
    column->addLayout(brightnessRow);

    m_largeIconCheckBox = new QCheckBox(translated("LargeIcons", "大图标"), page);
    m_largeIconCheckBox->setObjectName(QStringLiteral("LargeIconCheckBox"));
    m_largeIconCheckBox->setFixedHeight(30);
    m_largeIconCheckBox->setToolTip(translated("LargeIconsToolTips", "此设置是用于兼容旧版设备"));
    m_largeIconCheckBox->setStyleSheet(QString::fromLatin1(kCheckBoxStyle));
    m_largeIconCheckBox->setChecked(Utilities::useLargeIcon());
    // clicked, unlike toggled, is not emitted by setChecked, so only the user's click reaches the
    // handler.
    connect(m_largeIconCheckBox, &QCheckBox::clicked, this, &VTSetting::clickLargeIconCheckBox);
    column->addWidget(m_largeIconCheckBox);

    m_logoButton = new QPushButton(page);
    m_logoButton->setObjectName(QStringLiteral("BootLogoButton"));
    m_logoButton->setFixedHeight(30);
    connect(m_logoButton, &QPushButton::clicked, this, &VTSetting::changedLogo);
    column->addWidget(m_logoButton);
    column->addStretch();
    return page;
}

// Accepts null for "no device". It refreshes only the screen-off choice and the brightness
// connection; the other rows change with updateDisplay.
void VTSetting::setCurrentDevice(VTDevice* device)
{
    // Must come first: selectStoredScreenOffTime picks its settings key from m_device.
    m_device = device;
    if (m_bootLogoUpload)
        m_bootLogoUpload->setCurrentDevice(device);
    selectStoredScreenOffTime();
    // The slider shows the brightness the keypad has, which it tells once it is open.
    disconnect(m_brightnessReport);
    // The previous connection is dropped before this, also for a null device; otherwise a keypad
    // that is no longer current could still move the slider.
    if (device)
        m_brightnessReport = connect(device, &VTDevice::sigBrightnessReported, this, [this](int percent) {
            // updateDisplay sets this flag for the model on the page; a report that arrives while
            // the row is hidden is ignored.
            if (m_brightnessShown)
                updateDeviceBrightnessDisplay(percent);
        });
}

void VTSetting::selectStoredScreenOffTime()
{
    // Showing what is stored for the device is no choice of the user's: nothing goes to the device.
    const QSignalBlocker quiet(m_screenOffComboBox);
    // Unblocked, a changed index would run onScreenOffChoice. A stored 120000, shown as "follow
    // the system", would then be overwritten with -10087.
    m_screenOffComboBox->setCurrentIndex(getDefaultScreenOffTimeIndex());
}

// Fits the window to one model. The optional rows are hidden first and shown again only where the
// model has them, so nothing is left over from the previous model. The key is taken by value
// because an empty one is replaced below.
void VTSetting::updateDisplay(QString modelKey)
{
    m_startupOptions->hide();
    m_rotateCaption->hide();
    m_rotateComboBox->hide();
    m_largeIconCheckBox->hide();
    m_logoButton->hide();
    if (modelKey.isEmpty())
        modelKey = Utilities::getCurrentDevice();
    const QString edition = VTCoreConfiguration::getSoftwareUUID();
    const ModelCatalogue& catalogue = ModelCatalogue::instance();
    // Null for a model the catalogue does not know, hence the check before each use below.
    const ModelCatalogue::Model* model = catalogue.model(modelKey);

    // Both must agree: the model has to support brightness and the edition has to offer the
    // setting.
    const bool brightness = Utilities::getSupportAdjustBrightnessDevices().contains(modelKey)
        && EditionCatalogue::instance().flag(edition, QStringLiteral("brightnessSetting"));
    m_brightnessShown = brightness;
    if (brightness) {
        // What the keypad reported wins over the value last chosen here: the keypad may have been set elsewhere.
        const bool reported = m_device && m_device->isHidDeviceOpen() && m_device->hasReportedBrightness()
            && m_device->getCurrentDeviceUUID() == modelKey;
        // The reported value counts only if the open device is of the model on the page, as
        // modelKey may name another one. With 70 reported and 40 stored, the slider shows 70; with
        // the device closed, 40.
        updateDeviceBrightnessDisplay(
            reported ? m_device->getCurrentBrightness() : Utilities::getDeviceBrightness(edition, modelKey));
    }
    m_brightnessCaption->setVisible(brightness);
    m_brightnessSlider->setVisible(brightness);

    // A model with no logo conversion gets neither the logo button nor the rotation and large-icon
    // rows, whatever its other entries say.
    const bool takesLogo = model && !model->logo.conversion.isEmpty();
    if (takesLogo) {
        m_rotateCaption->setVisible(model->userRotation);
        m_rotateComboBox->setVisible(model->userRotation);
        m_largeIconCheckBox->setVisible(catalogue.isInModelList(QStringLiteral("largeIconSettingModels"), modelKey));
        m_logoButton->show();
    }
    // Negative sizes count as 0, and a model without a logo gives 0*0 on a button that stays
    // hidden.
    const int logoWidth = takesLogo ? qMax(0, model->logo.width) : 0;
    const int logoHeight = takesLogo ? qMax(0, model->logo.height) : 0;
    // The translated text has to keep %1 and %2: a logo of 800 by 480 fills them as 800*480.
    m_logoButton->setText(translated("ReplaceBootLogo", "更换开机logo")
        + translated("Resolution", "（分辨率%1*%2）").arg(logoWidth).arg(logoHeight));

    if (catalogue.isInModelList(QStringLiteral("deviceTabHiddenModels"), modelKey))
        m_tabButtons.at(1)->hide();

    showPluginsTab(catalogue.isInModelList(QStringLiteral("pluginsTabModels"), modelKey));

    // If the address tab was the selected one, hiding its page would leave the window with no
    // page, so the first tab is opened instead.
    if (!catalogue.isInModelList(QStringLiteral("deviceAddressModels"), modelKey)) {
        QToolButton* addressTab = m_tabButtons.at(4);
        const bool wasShown = addressTab->isChecked();
        addressTab->hide();
        m_pages.at(4)->hide();
        if (wasShown)
            showTab(m_tabButtons.first());
    }

    // Stays in place unless a device is set and open; a device object alone is not enough.
    QString serial = translated("DeviceNotDetected", "未检测到设备！");
    if (m_device && m_device->isHidDeviceOpen())
        serial = m_device->getSerialNumber();
    m_serialNumberLabel->setText(serial);
    for (QWidget* widget : std::as_const(m_firmwareRow))
        widget->hide();
}

// Replaces the text at once, without checking the device; the next updateDisplay sets it again
// from the device's state.
void VTSetting::updateSerialNumberDisplay(const QString& serialNumber)
{
    m_serialNumberLabel->setText(serialNumber);
}

void VTSetting::updateFirmwareVersionDisplay(const QString& version)
{
    Q_UNUSED(version)
    for (QWidget* widget : std::as_const(m_firmwareRow))
        widget->hide();
}

// Moves the slider silently. The handle is still redrawn, because the slider repaints itself
// without going through its signals. A value of 130 ends up as 100.
void VTSetting::updateDeviceBrightnessDisplay(int percent)
{
    const QSignalBlocker quiet(m_brightnessSlider);
    m_brightnessSlider->setValue(percent);
}

// Passes the time to the device without storing it; storing is onScreenOffChoice's part. Without a
// device nothing happens.
void VTSetting::onScreenOffTimeChanged(qint64 milliseconds)
{
    if (m_device)
        m_device->resetScreenOffTimer(milliseconds);
}

// Runs for the user's choice only, since selectStoredScreenOffTime blocks the combo's signals. The
// time is stored even with no device connected.
void VTSetting::onScreenOffChoice(int index)
{
    const qint64 milliseconds = getScreenOffTime(index);
    // Kept per model, so that the page shows the user's choice again after a reconnect.
    SettingsStore::saveScreenOffTime(
        m_device ? m_device->getCurrentDeviceUUID() : Utilities::getCurrentDevice(), milliseconds);
    onScreenOffTimeChanged(milliseconds);
}

void VTSetting::onBrightnessAction(int action)
{
    // Arrow keys and jumps to the ends do not count: only clicks on the groove and drags change the brightness.
    if (action != QAbstractSlider::SliderPageStepAdd && action != QAbstractSlider::SliderPageStepSub
        && action != QAbstractSlider::SliderMove)
        return;
    // The action is reported before the slider takes its new position.
    const int value = m_brightnessSlider->sliderPosition();
    // sliderPosition already holds the new place while value() still has the old one: a page step
    // of 10 from 50 reads 60 here, where value() would give 50. Without a device the value is
    // neither sent nor stored.
    if (m_device) {
        m_device->addAdjustBrightnessPack(value, false);
        SettingsStore::saveDeviceBrightness(m_device->getCurrentDeviceUUID(), value);
    }
    Q_EMIT sigUpdateDeviceBrightnessDisplay();
}

void VTSetting::onRotateAngleChanged(int index)
{
    // Saved before the signal, which carries the device but no angle: a receiver that looks the
    // angle up must find the new one. The device may be null.
    Utilities::saveRotationAngle(getRotateAngle(index));
    Q_EMIT sigDisplayAngleChanged(m_device);
}

void VTSetting::clickLargeIconCheckBox(bool checked)
{
    // The flag is stored first, so that whatever is drawn after the refresh can read the new
    // setting. The device's data is cleared before the redraw is requested.
    Utilities::saveUseLargeIconFlags(checked);
    if (m_device) {
        m_device->clearAllData();
        Q_EMIT m_device->sigRefreshDisplay();
    }
}

void VTSetting::updateFirmware()
{
    qInfo().noquote() << "updateFirmware"
                      << "点击更新固件按键";
}

void VTSetting::changedLogo()
{
    // Created once and owned by this window through its parent. Connecting inside this branch
    // keeps the forwarded signal from being raised several times per upload after repeated
    // presses.
    if (!m_bootLogoUpload) {
        m_bootLogoUpload = new VTBootLogoUpload(this);
        connect(m_bootLogoUpload, &VTBootLogoUpload::sigShowUploadProgressDialog, this,
            &VTSetting::sigShowUploadProgressDialog);
    }
    // Needed on the first press, because setCurrentDevice could not reach an object that did not
    // exist yet.
    m_bootLogoUpload->setCurrentDevice(m_device);
    m_bootLogoUpload->changedLogo();
}
