#include "scenes/vtdeviceprofilemanagewidget.h"

#include "appcore/languageutilities.h"
#include "appcore/utilities.h"
#include "editions/editioncatalogue.h"
#include "editions/modelcatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "profiles/vtprofilemanager.h"
#include "scenes/modelpicture.h"
#include "widgets/vtbaseselectbutton.h"
#include "widgets/vtradiobutton.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Models whose scenes are themes the panel does not list.
bool isThemeModel(const QString& modelKey)
{
    return ModelCatalogue::instance().isInModelList(QStringLiteral("themeSceneModels"), modelKey);
}

// Models that keep their keys in the device and get the save button.
bool isSavingModel(const QString& modelKey)
{
    return ModelCatalogue::instance().isInModelList(QStringLiteral("saveToDeviceModels"), modelKey);
}

const QString kDefaultScene = QStringLiteral("*");
const QString kPreviousScene = QStringLiteral("PreviousScene");
// The model picture fills the panel's width below the device chooser.
constexpr QSize kDevicePictureSize(184, 184);

QString translation(const char* key, const char* fallback)
{
    return LanguageUtilities::instance()->getTranslation(QString::fromLatin1(key), QString::fromUtf8(fallback));
}

QList<ProfileInformation> storeList(const QString& modelKey)
{
    return VTProfileManager::instance()->getManifestProfileNameList().value(modelKey);
}

} // namespace

VTDeviceProfileManageWidget::VTDeviceProfileManageWidget(QWidget* parent)
    : QWidget(parent)
{
    const QString edition = VTCoreConfiguration::getSoftwareUUID();
    QFile sheet(EditionCatalogue::instance().styleSheet(QStringLiteral("DeviceProfileManageWidget"), edition));
    if (sheet.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(sheet.readAll()));

    m_sceneContainer = new QWidget;
    m_sceneLayout = new QVBoxLayout(m_sceneContainer);
    m_sceneLayout->setContentsMargins(6, 0, 0, 0);
    m_sceneLayout->setSpacing(0);
    m_sceneLayout->setAlignment(Qt::AlignTop);
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setContextMenuPolicy(Qt::NoContextMenu);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_scrollArea->setMinimumHeight(height());
    m_scrollArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setWidget(m_sceneContainer);

    m_toolRow = new QWidget(this);
    m_toolRow->setObjectName(QStringLiteral("profileEditToolWidget"));
    m_toolRow->setFixedHeight(32);
    const auto makeToolButton = [this](const char* name, const char* key, const char* fallback) {
        auto* button = new QPushButton(m_toolRow);
        button->setObjectName(QString::fromLatin1(name));
        button->setMinimumHeight(24);
        button->setMaximumHeight(32);
        button->setToolTip(translation(key, fallback));
        return button;
    };
    QPushButton* createButton = makeToolButton("createProfileButton", "CreateScene", "创建场景");
    QPushButton* removeButton = makeToolButton("removeProfileButton", "RemoveSelectedScene", "删除选中的场景");
    QPushButton* editButton = makeToolButton("editProfileButton", "EditScene", "编辑场景");
    connect(createButton, &QPushButton::clicked, this, &VTDeviceProfileManageWidget::sigCreateProfile);
    connect(removeButton, &QPushButton::clicked, this, &VTDeviceProfileManageWidget::onClickRemoveProfile);
    connect(editButton, &QPushButton::clicked, this, &VTDeviceProfileManageWidget::sigOpenEditProfileWidget);
    auto* toolLayout = new QHBoxLayout(m_toolRow);
    toolLayout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    toolLayout->setContentsMargins(2, 2, 2, 2);
    toolLayout->addWidget(createButton);
    toolLayout->addWidget(removeButton);
    toolLayout->addStretch();
    toolLayout->addWidget(editButton);

    m_deviceArea = new QWidget(this);
    m_deviceArea->setObjectName(QStringLiteral("deviceManageWidget"));
    auto* deviceLayout = new QVBoxLayout(m_deviceArea);
    deviceLayout->setContentsMargins(1, 1, 1, 1);
    deviceLayout->setSpacing(0);
    m_deviceTitle = new QLabel(translation("Device", "设备"), m_deviceArea);
    m_deviceTitle->setObjectName(QStringLiteral("deviceTipsLabel"));
    m_deviceTitle->setFixedHeight(32);
    m_deviceTitle->setAlignment(Qt::AlignCenter);
    deviceLayout->addWidget(m_deviceTitle);
    m_deviceChooser = new VTBaseSelectButton(m_deviceArea);
    m_deviceChooser->setFixedHeight(32);
    m_deviceChooser->setItems(VTCoreConfiguration::getDisplayDeviceList());
    const QString currentName = VTCoreConfiguration::getDeviceInfoName(Utilities::getCurrentDevice());
    m_deviceChooser->setDefaultItem(
        currentName.isEmpty() ? VTCoreConfiguration::getSupportedDefaultDevice() : currentName);
    connect(m_deviceChooser, &VTBaseSelectButton::sigIndexChanged, this, &VTDeviceProfileManageWidget::onDeviceChanged);
    deviceLayout->addWidget(m_deviceChooser);
    m_saveButton = new QPushButton(translation("Save", "保存"), this);
    m_saveButton->setObjectName(QStringLiteral("saveSettings"));
    m_saveButton->setToolTip(translation("SaveToDevice", "将当前配置保存到 L716 设备中"));
    m_saveButton->setFixedHeight(32);
    m_saveButton->setVisible(isSavingModel(Utilities::getCurrentDevice()));
    connect(m_saveButton, &QPushButton::clicked, this, &VTDeviceProfileManageWidget::sigSaveSettings);
    deviceLayout->addWidget(m_saveButton);
    m_devicePicture = new QLabel(m_deviceArea);
    // Drawn at its own size, so the model keeps its proportions.
    m_devicePicture->setScaledContents(false);
    m_devicePicture->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    const QString panelLayout = EditionCatalogue::instance().text(edition, QStringLiteral("scenePanelLayout"));
    if (panelLayout == QLatin1String("toolsAboveScenes")) {
        layout->addWidget(m_deviceArea);
        layout->addWidget(m_toolRow);
        layout->addWidget(m_scrollArea, 1);
        m_devicePicture->hide();
    } else if (panelLayout == QLatin1String("toolsBelowScenes")) {
        layout->addWidget(m_deviceArea);
        layout->addWidget(m_scrollArea, 1);
        layout->addWidget(m_toolRow);
        m_devicePicture->hide();
    } else {
        layout->addWidget(m_scrollArea);
        layout->addWidget(m_toolRow);
        m_deviceArea->setFixedHeight(288);
        deviceLayout->addWidget(m_devicePicture, 1);
        layout->addWidget(m_deviceArea);
    }

    setFixedWidth(200);
    const QString modelKey = Utilities::getCurrentDevice();
    initProfileWidgetDisplay(modelKey);
    updateEquipmentModelImage(modelKey);
}

bool VTDeviceProfileManageWidget::isCurrentDevice(const QString& modelKey)
{
    return modelKey == Utilities::getCurrentDevice();
}

QList<VTRadioButton*> VTDeviceProfileManageWidget::sceneButtons() const
{
    QList<VTRadioButton*> buttons;
    for (int i = 0; i < m_sceneLayout->count(); ++i) {
        if (auto* button = qobject_cast<VTRadioButton*>(m_sceneLayout->itemAt(i)->widget()))
            buttons.append(button);
    }
    return buttons;
}

QStringList VTDeviceProfileManageWidget::buttonOrder() const
{
    QStringList order;
    for (VTRadioButton* button : sceneButtons()) {
        const QString id = m_entries.value(button).profileID;
        if (!id.isEmpty())
            order.append(id);
    }
    return order;
}

void VTDeviceProfileManageWidget::writeDisplayOrder(const QString& modelKey) const
{
    Utilities::updateDisplayProfileList(VTCoreConfiguration::getSoftwareUUID(), modelKey, buttonOrder());
}

QList<ProfileInformation> VTDeviceProfileManageWidget::getProfileInformationList() const
{
    QList<ProfileInformation> list;
    for (VTRadioButton* button : sceneButtons()) {
        const ProfileInformation entry = m_entries.value(button);
        if (!entry.profileID.isEmpty())
            list.append(entry);
    }
    return list;
}

VTRadioButton* VTDeviceProfileManageWidget::addSceneButton(const ProfileInformation& information)
{
    auto* button = new VTRadioButton(m_sceneContainer);
    button->setFixedHeight(36);
    button->setText(information.name);
    m_entries.insert(button, information);
    m_sceneLayout->addWidget(button);
    connect(button, &QAbstractButton::clicked, this,
        [this, button](bool checked) { onSceneButtonClicked(button, checked); });
    return button;
}

VTRadioButton* VTDeviceProfileManageWidget::findButton(const ProfileInformation& information) const
{
    for (VTRadioButton* button : sceneButtons()) {
        if (m_entries.value(button).isSameProfile(information))
            return button;
    }
    return nullptr;
}

void VTDeviceProfileManageWidget::initProfileWidgetDisplay(const QString& modelKey)
{
    const bool listed = !isThemeModel(modelKey);
    if (listed) {
        m_scrollArea->show();
        while (QLayoutItem* item = m_sceneLayout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        m_entries.clear();
        m_currentButton = nullptr;
        m_shownModelKey = modelKey;
    }

    const QList<ProfileInformation> entries = storeList(modelKey);
    const QString currentScene = VTProfileManager::instance()->getCurrentMainVTProfileName();
    QStringList ids;
    for (const ProfileInformation& entry : entries)
        ids.append(entry.profileID);
    const QString edition = VTCoreConfiguration::getSoftwareUUID();
    QStringList order = Utilities::getDisplayProfileList(edition, modelKey, ids);
    for (const QString& id : std::as_const(ids)) {
        if (!order.contains(id))
            order.append(id);
    }

    QStringList cleaned;
    for (const QString& id : std::as_const(order)) {
        const auto entry = std::find_if(entries.cbegin(), entries.cend(),
            [&id](const ProfileInformation& candidate) { return candidate.profileID == id; });
        if (entry == entries.cend())
            continue;
        cleaned.append(id);
        if (!listed)
            continue;
        VTRadioButton* button = addSceneButton(*entry);
        if (id == currentScene) {
            button->setChecked(true);
            m_currentButton = button;
        }
    }
    Utilities::updateDisplayProfileList(edition, modelKey, cleaned);
}

void VTDeviceProfileManageWidget::updateEquipmentModelImage(const QString& modelKey)
{
    m_saveButton->hide();
    // The picture table says which models have a picture; each is drawn from the model's own layout.
    const ModelCatalogue& catalogue = ModelCatalogue::instance();
    const bool pictured = !catalogue.modelPicture(modelKey).isEmpty();
    m_devicePicture->setPixmap(pictured
            ? QPixmap::fromImage(ModelPicture::draw(catalogue.modelOrBlank(modelKey), kDevicePictureSize))
            : QPixmap());
    if (isSavingModel(modelKey))
        m_saveButton->show();
}

void VTDeviceProfileManageWidget::onDeviceChanged(int index)
{
    const QStringList devices = VTCoreConfiguration::getDisplayDeviceList();
    if (index < 0 || index >= devices.size())
        return;
    const QString& name = devices.at(index);
    Q_EMIT sigUsbDeviceChanged(name);
    updateEquipmentModelImage(VTCoreConfiguration::getDeviceByDeviceInfoName(name));
}

void VTDeviceProfileManageWidget::setCurrentDisplayDevice(const QString& deviceName)
{
    if (m_deviceChooser->getDefaultItem() == deviceName)
        return;
    updateDisplayDeviceList(deviceName);
    m_deviceChooser->setDefaultItem(deviceName);
    Q_EMIT sigUsbDeviceChanged(deviceName);
    updateEquipmentModelImage(VTCoreConfiguration::getDeviceByDeviceInfoName(deviceName));
}

void VTDeviceProfileManageWidget::updateDisplayDeviceList(const QString& deviceName)
{
    if (VTCoreConfiguration::getDisplayDeviceList().contains(deviceName))
        return;
    VTCoreConfiguration::updateDisplayDeviceList(deviceName);
    m_deviceChooser->addItem(deviceName);
}

void VTDeviceProfileManageWidget::onAdjustProfileDisplaySequence(int from, int to)
{
    const QString modelKey = Utilities::getCurrentDevice();
    // The buttons are another model's while the current device's list is not shown (its themes are not listed):
    // their order must not replace that model's list in the store.
    if (modelKey != m_shownModelKey)
        return;
    const QList<VTRadioButton*> buttons = sceneButtons();
    const int count = int(buttons.size());
    if (from < 0 || to < 0 || from == to || from >= count || to > count)
        return;
    VTRadioButton* moved = buttons.at(from);
    m_sceneLayout->removeWidget(moved);
    if (to == count)
        m_sceneLayout->addWidget(moved);
    else
        m_sceneLayout->insertWidget(to, moved);
    const QStringList order = buttonOrder();
    VTProfileManager::instance()->updateOrderdeviceUUIDManifestProfileNameList(modelKey, order);
    Utilities::updateDisplayProfileList(VTCoreConfiguration::getSoftwareUUID(), modelKey, order);
}

void VTDeviceProfileManageWidget::onAddProfile(const ProfileInformation& information)
{
    if (isThemeModel(information.deviceUUID))
        return;
    VTRadioButton* button = addSceneButton(information);
    button->setChecked(true);
    m_currentButton = button;
    writeDisplayOrder(information.deviceUUID);
}

void VTDeviceProfileManageWidget::onRenameProfile(const ProfileInformation& information)
{
    if (isThemeModel(information.deviceUUID))
        return;
    if (VTRadioButton* button = findButton(information)) {
        m_entries.insert(button, information);
        button->setText(information.name);
    }
}

void VTDeviceProfileManageWidget::onProfileAppIdentifierChanged(const ProfileInformation& information)
{
    if (!isCurrentDevice(information.deviceUUID))
        return;
    if (VTRadioButton* button = findButton(information))
        m_entries.insert(button, information);
}

void VTDeviceProfileManageWidget::onDeleteProfile(const ProfileInformation& information)
{
    if (isThemeModel(information.deviceUUID))
        return;
    if (VTRadioButton* button = findButton(information)) {
        const bool wasChecked = button->isChecked();
        m_entries.remove(button);
        m_sceneLayout->removeWidget(button);
        if (button == m_currentButton)
            m_currentButton = nullptr;
        const QList<VTRadioButton*> remaining = sceneButtons();
        if (remaining.isEmpty()) {
            Q_EMIT sigCreateProfile();
        } else if (wasChecked) {
            VTRadioButton* top = remaining.first();
            top->setChecked(true);
            m_currentButton = top;
            Q_EMIT sigSelectProfile(m_entries.value(top));
        }
        delete button;
    }
    writeDisplayOrder(Utilities::getCurrentDevice());
}

void VTDeviceProfileManageWidget::onClickRemoveProfile()
{
    if (isThemeModel(Utilities::getCurrentDevice())) {
        Q_EMIT sigRemoveProfile(ProfileInformation());
        return;
    }
    if (!m_currentButton)
        return;
    const ProfileInformation entry = m_entries.value(m_currentButton);
    m_currentButton = nullptr;
    Q_EMIT sigRemoveProfile(entry);
}

// ---- switching ----

void VTDeviceProfileManageWidget::makeCurrent(VTRadioButton* button)
{
    m_currentButton = button;
    button->setChecked(true);
    Q_EMIT sigSelectProfile(m_entries.value(button));
}

void VTDeviceProfileManageWidget::onSceneButtonClicked(VTRadioButton* button, bool checked)
{
    if (checked && button != m_currentButton)
        makeCurrent(button);
}

void VTDeviceProfileManageWidget::onClickProfileItem(VTRadioButton* button)
{
    if (button && button != m_currentButton && m_entries.contains(button))
        makeCurrent(button);
}

void VTDeviceProfileManageWidget::onSwitchProfile(const QString& modelKey, const QString& value)
{
    if (value.isEmpty()) {
        onSwitchToNextProfile(modelKey);
        return;
    }
    if (isCurrentDevice(modelKey)) {
        for (VTRadioButton* button : sceneButtons()) {
            if (!m_entries.value(button).profileID.startsWith(value))
                continue;
            if (!button->isChecked())
                makeCurrent(button);
            return;
        }
    } else {
        const QList<ProfileInformation> entries = storeList(modelKey);
        if (entries.size() >= 2) {
            for (const ProfileInformation& entry : entries) {
                if (entry.profileID.startsWith(value)) {
                    Q_EMIT sigSelectProfile(entry);
                    return;
                }
            }
        }
    }
    if (value == kPreviousScene)
        onSwitchToPreviousProfile(modelKey);
    else
        onSwitchToNextProfile(modelKey);
}

void VTDeviceProfileManageWidget::switchBy(const QString& modelKey, int step)
{
    if (isCurrentDevice(modelKey)) {
        const QList<VTRadioButton*> buttons = sceneButtons();
        const int count = int(buttons.size());
        if (count < 2)
            return;
        const auto checked
            = std::find_if(buttons.cbegin(), buttons.cend(), [](VTRadioButton* button) { return button->isChecked(); });
        if (checked == buttons.cend())
            return;
        const int position = int(checked - buttons.cbegin());
        makeCurrent(buttons.at((position + step + count) % count));
        return;
    }
    QString currentName;
    QString currentPath;
    Utilities::getDeviceConfig(modelKey, currentName, currentPath);
    const QList<ProfileInformation> entries = storeList(modelKey);
    const int count = int(entries.size());
    if (count < 2)
        return;
    for (int i = 0; i < count; ++i) {
        if (entries.at(i).profileID == currentName) {
            Q_EMIT sigSelectProfile(entries.at((i + step + count) % count));
            return;
        }
    }
}

void VTDeviceProfileManageWidget::onSwitchToPreviousProfile(const QString& modelKey)
{
    switchBy(modelKey, -1);
}

void VTDeviceProfileManageWidget::onSwitchToNextProfile(const QString& modelKey)
{
    switchBy(modelKey, 1);
}

void VTDeviceProfileManageWidget::onSwitchToDefaultProfile(const QString& modelKey)
{
    if (isCurrentDevice(modelKey)) {
        for (VTRadioButton* button : sceneButtons()) {
            if (m_entries.value(button).appIdentifier != kDefaultScene)
                continue;
            if (!button->isChecked())
                makeCurrent(button);
            return;
        }
        return;
    }
    QString currentName;
    QString currentPath;
    Utilities::getDeviceConfig(modelKey, currentName, currentPath);
    const QList<ProfileInformation> entries = storeList(modelKey);
    if (entries.size() < 2)
        return;
    for (const ProfileInformation& entry : entries) {
        if (entry.appIdentifier == kDefaultScene && entry.profileID != currentName
            && QDir::toNativeSeparators(entry.folderPath) != QDir::toNativeSeparators(currentPath)) {
            Q_EMIT sigSelectProfile(entry);
            return;
        }
    }
}

void VTDeviceProfileManageWidget::onSwitchToDefaultTheme() { }

void VTDeviceProfileManageWidget::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::OtherFocusReason);
    QWidget::mousePressEvent(event);
}
