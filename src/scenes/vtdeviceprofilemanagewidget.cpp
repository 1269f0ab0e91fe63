/*
 * Runs the scene panel: a scrolling list of scene buttons, a tool row, and a device area with
 * chooser, picture and save button. The rows hold the full list, while buttons exist just for its
 * first part and grow as the user scrolls; button i belongs to row i. Checked and current scene
 * are remembered by row key, not by position, so they outlast moves and removals. The panel asks
 * for a switch, creation or removal through signals, and the answers come back through its slots,
 * which update the rows and store the display order.
 */
#include "scenes/vtdeviceprofilemanagewidget.h"

#include "appcore/languageutilities.h"
#include "editions/editioncatalogue.h"
#include "editions/modelcatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "scenes/modelpicture.h"
#include "widgets/vtbaseselectbutton.h"
#include "widgets/vtradiobutton.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Every scene button is this tall, so a row's place in the list is its number times it.
constexpr int kRowHeight = 36;
// Rows built at once while the panel has no size yet: more than a tall screen shows.
constexpr int kFirstRows = 32;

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
    // The fallback is decoded as UTF-8 because the callers pass Chinese text.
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
    // A sheet that cannot be opened just leaves the panel without a style of its own.
    if (sheet.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(sheet.readAll()));

    m_sceneContainer = new QWidget;
    m_sceneLayout = new QVBoxLayout(m_sceneContainer);
    // The top margin and the spacing have to stay 0: fillView and updateListHeight count on row n
    // starting at n * kRowHeight.
    m_sceneLayout->setContentsMargins(6, 0, 0, 0);
    m_sceneLayout->setSpacing(0);
    // Keeps a short list at the top instead of spreading its buttons over the free height.
    m_sceneLayout->setAlignment(Qt::AlignTop);
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setContextMenuPolicy(Qt::NoContextMenu);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_scrollArea->setMinimumHeight(height());
    m_scrollArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    // The container follows the viewport's size but never gets lower than its minimum height,
    // which updateListHeight sets and which gives the scroll range.
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setWidget(m_sceneContainer);
    // A taller viewport shows more rows without any scrolling, so its resize events are watched
    // too.
    m_scrollArea->viewport()->installEventFilter(this);
    connect(m_scrollArea->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fillView(); });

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
    // Removal goes through a slot because it must first find the current row; the other two
    // buttons pass their click straight on as a signal.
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
    // A current device without a display name falls back to the default one. This runs before the
    // connection below, so the initial choice cannot reach onDeviceChanged.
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
    // Adding the button to this layout also makes it a child of the device area, although it was
    // created with the panel as parent.
    deviceLayout->addWidget(m_saveButton);
    m_devicePicture = new QLabel(m_deviceArea);
    // Drawn at its own size, so the model keeps its proportions.
    m_devicePicture->setScaledContents(false);
    m_devicePicture->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    // Any text other than the two names below gives the third arrangement, the one that shows the
    // picture.
    const QString panelLayout = EditionCatalogue::instance().text(edition, QStringLiteral("scenePanelLayout"));
    if (panelLayout == QLatin1String("toolsAboveScenes")) {
        layout->addWidget(m_deviceArea);
        layout->addWidget(m_toolRow);
        layout->addWidget(m_scrollArea, 1);
        // The picture label is in no layout here and would otherwise appear at the device area's
        // corner.
        m_devicePicture->hide();
    } else if (panelLayout == QLatin1String("toolsBelowScenes")) {
        layout->addWidget(m_deviceArea);
        layout->addWidget(m_scrollArea, 1);
        layout->addWidget(m_toolRow);
        m_devicePicture->hide();
    } else {
        layout->addWidget(m_scrollArea);
        layout->addWidget(m_toolRow);
        // With the device area fixed, extra height goes to the scene list.
        m_deviceArea->setFixedHeight(288);
        deviceLayout->addWidget(m_devicePicture, 1);
        layout->addWidget(m_deviceArea);
    }

    setFixedWidth(200);
    const QString modelKey = Utilities::getCurrentDevice();
    // Both calls use widgets created above, so they come last.
    initProfileWidgetDisplay(modelKey);
    updateEquipmentModelImage(modelKey);
}

bool VTDeviceProfileManageWidget::isCurrentDevice(const QString& modelKey)
{
    return modelKey == Utilities::getCurrentDevice();
}

// Returns null when no scene is current, and also when the current row lies too far down to have a
// button yet.
VTRadioButton* VTDeviceProfileManageWidget::currentButton() const
{
    const int row = rowOfKey(m_currentKey);
    return row >= 0 && row < m_buttons.size() ? m_buttons.at(row) : nullptr;
}

// A button's index is its row's index. A null or unknown button gives an empty entry.
ProfileInformation VTDeviceProfileManageWidget::entryOf(VTRadioButton* button) const
{
    const int row = rowOfButton(button);
    return row >= 0 ? m_rows.at(row).entry : ProfileInformation();
}

int VTDeviceProfileManageWidget::rowOf(const ProfileInformation& information) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).entry.isSameProfile(information))
            return i;
    }
    return -1;
}

int VTDeviceProfileManageWidget::rowOfKey(quint64 key) const
{
    // Zero in m_checkedKey or m_currentKey means that there is no such row.
    if (key == 0)
        return -1;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).key == key)
            return i;
    }
    return -1;
}

int VTDeviceProfileManageWidget::rowOfButton(VTRadioButton* button) const
{
    return button ? int(m_buttons.indexOf(button)) : -1;
}

QStringList VTDeviceProfileManageWidget::rowOrder() const
{
    QStringList order;
    for (const Row& row : m_rows) {
        // Entries without an identifier cannot be found again by it, so they stay out of the
        // stored order.
        if (!row.entry.profileID.isEmpty())
            order.append(row.entry.profileID);
    }
    return order;
}

void VTDeviceProfileManageWidget::writeDisplayOrder(const QString& modelKey) const
{
    // The order comes from the rows in the panel, so it describes the model whose scenes they are.
    Utilities::updateDisplayProfileList(VTCoreConfiguration::getSoftwareUUID(), modelKey, rowOrder());
}

QList<ProfileInformation> VTDeviceProfileManageWidget::getProfileInformationList() const
{
    QList<ProfileInformation> list;
    for (const Row& row : m_rows) {
        if (!row.entry.profileID.isEmpty())
            list.append(row.entry);
    }
    return list;
}

void VTDeviceProfileManageWidget::appendRow(const ProfileInformation& information)
{
    // Each row takes the next number as its key and keeps it while it moves, which is what the
    // checked and current keys rely on.
    m_rows.append(Row {information, m_nextKey++});
    updateListHeight();
    fillView();
}

void VTDeviceProfileManageWidget::buildButtons(int count)
{
    // Buttons are only added at the end, up to the number of rows. When enough exist the loop does
    // nothing, so calling this on every scroll step is cheap.
    count = std::min(count, int(m_rows.size()));
    while (m_buttons.size() < count) {
        const Row& row = m_rows.at(m_buttons.size());
        auto* button = new VTRadioButton(m_sceneContainer);
        button->setFixedHeight(kRowHeight);
        button->setText(row.entry.name);
        m_buttons.append(button);
        m_sceneLayout->addWidget(button);
        // The row may have been checked while it had no button; the mark is caught up here.
        if (row.key == m_checkedKey)
            button->setChecked(true);
        // Qt emits clicked for a click but not for setChecked, so the marks set by checkRow do not
        // come back as a switch.
        connect(button, &QAbstractButton::clicked, this,
            [this, button](bool checked) { onSceneButtonClicked(button, checked); });
    }
}

void VTDeviceProfileManageWidget::fillView()
{
    const int shownBottom = m_scrollArea->verticalScrollBar()->value() + m_scrollArea->viewport()->height();
    // A panel not laid out yet builds a tall screen's worth.
    const int screenful = std::max(kFirstRows, m_scrollArea->viewport()->height() / kRowHeight + 1);
    // Builds the rows down to the lower edge plus a reserve of at least 32. Scrolled to 360 with a
    // viewport 720 high, the edge is at 1080, so 1080 / 36 + 1 + 32 = 63 buttons are wanted.
    buildButtons(std::max(shownBottom / kRowHeight + 1 + screenful, kFirstRows));
}

void VTDeviceProfileManageWidget::updateListHeight()
{
    // Counts rows without a button as well, so the scroll bar can reach them; scrolling there
    // makes fillView build their buttons.
    m_sceneContainer->setMinimumHeight(int(m_rows.size()) * kRowHeight);
}

void VTDeviceProfileManageWidget::clearRows()
{
    // takeAt hands over the layout item, which does not own its widget, so both are deleted. The
    // pointers in m_buttons are dead from here until the list is cleared below.
    while (QLayoutItem* item = m_sceneLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_buttons.clear();
    m_rows.clear();
    m_checkedKey = 0;
    m_currentKey = 0;
    updateListHeight();
}

void VTDeviceProfileManageWidget::checkRow(int row)
{
    // Looked up before the key is overwritten, since the old row's button still has to lose its
    // mark. A negative row means that nothing is checked afterwards.
    const int before = rowOfKey(m_checkedKey);
    m_checkedKey = row >= 0 ? m_rows.at(row).key : 0;
    if (before >= 0 && before < m_buttons.size() && before != row) {
        // An exclusive radio button cannot be unchecked by itself, and the row checked now may have no button.
        VTRadioButton* previous = m_buttons.at(before);
        previous->setAutoExclusive(false);
        previous->setChecked(false);
        previous->setAutoExclusive(true);
    }
    // A row without a button gets its mark from buildButtons later, through m_checkedKey.
    if (row >= 0 && row < m_buttons.size())
        m_buttons.at(row)->setChecked(true);
}

bool VTDeviceProfileManageWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scrollArea->viewport() && event->type() == QEvent::Resize)
        fillView();
    // The resize is only observed here and goes on to its normal handling.
    return QWidget::eventFilter(watched, event);
}

void VTDeviceProfileManageWidget::initProfileWidgetDisplay(const QString& modelKey)
{
    // For a theme model the rows and m_shownModelKey stay those of the model shown before; only
    // the stored order is brought up to date.
    const bool listed = !isThemeModel(modelKey);
    if (listed) {
        m_scrollArea->show();
        clearRows();
        m_shownModelKey = modelKey;
    }

    const QList<ProfileInformation> entries = storeList(modelKey);
    const QString currentScene = VTProfileManager::instance()->getCurrentMainVTProfileName();
    // The first entry of each identifier, as a search from the top finds it; looked up, not searched, so that a
    // thousand scenes cost a thousand steps.
    QStringList ids;
    QHash<QString, qsizetype> firstOf;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        ids.append(entries.at(i).profileID);
        if (!firstOf.contains(entries.at(i).profileID))
            firstOf.insert(entries.at(i).profileID, i);
    }
    const QString edition = VTCoreConfiguration::getSoftwareUUID();
    // The stored order leads and scenes it lacks follow in the store's order. With scenes A, B, C
    // and a stored order C, X, A the list becomes C, X, A, B, and the loop below drops X, leaving
    // C, A, B.
    QStringList order = Utilities::getDisplayProfileList(edition, modelKey, ids);
    QSet<QString> ordered(order.cbegin(), order.cend());
    for (const QString& id : std::as_const(ids)) {
        if (!ordered.contains(id)) {
            order.append(id);
            ordered.insert(id);
        }
    }

    QStringList cleaned;
    for (const QString& id : std::as_const(order)) {
        const auto first = firstOf.constFind(id);
        // The order can name a scene that the store no longer has.
        if (first == firstOf.constEnd())
            continue;
        cleaned.append(id);
        if (!listed)
            continue;
        // Added directly rather than through appendRow, so height and buttons are worked out once,
        // after the loop.
        m_rows.append(Row {entries.at(*first), m_nextKey++});
        if (id == currentScene) {
            // Set before any button exists; fillView below then creates this row's button already
            // checked.
            m_checkedKey = m_rows.last().key;
            m_currentKey = m_checkedKey;
        }
    }
    if (listed) {
        updateListHeight();
        fillView();
    }
    // Writes the completed order back, for theme models too, so vanished scenes do not stay in it.
    Utilities::updateDisplayProfileList(edition, modelKey, cleaned);
}

void VTDeviceProfileManageWidget::updateEquipmentModelImage(const QString& modelKey)
{
    m_saveButton->hide();
    // The picture table says which models have a picture; each is drawn from the model's own layout.
    const ModelCatalogue& catalogue = ModelCatalogue::instance();
    const bool pictured = !catalogue.modelPicture(modelKey).isEmpty();
    // The empty pixmap clears the picture of the model shown before.
    m_devicePicture->setPixmap(pictured
            ? QPixmap::fromImage(ModelPicture::draw(catalogue.modelOrBlank(modelKey), kDevicePictureSize))
            : QPixmap());
    if (isSavingModel(modelKey))
        m_saveButton->show();
}

void VTDeviceProfileManageWidget::onDeviceChanged(int index)
{
    const QStringList devices = VTCoreConfiguration::getDisplayDeviceList();
    // The index is taken as a position in the configuration's list, so the chooser's items must
    // stand in the same order as that list.
    if (index < 0 || index >= devices.size())
        return;
    const QString& name = devices.at(index);
    Q_EMIT sigUsbDeviceChanged(name);
    updateEquipmentModelImage(VTCoreConfiguration::getDeviceByDeviceInfoName(name));
}

void VTDeviceProfileManageWidget::setCurrentDisplayDevice(const QString& deviceName)
{
    // Nothing is emitted for the device already chosen, so repeated calls do not cause repeated
    // changes.
    if (m_deviceChooser->getDefaultItem() == deviceName)
        return;
    // The chooser must offer the name before it can be chosen, so a new device is added first.
    updateDisplayDeviceList(deviceName);
    m_deviceChooser->setDefaultItem(deviceName);
    Q_EMIT sigUsbDeviceChanged(deviceName);
    updateEquipmentModelImage(VTCoreConfiguration::getDeviceByDeviceInfoName(deviceName));
}

void VTDeviceProfileManageWidget::updateDisplayDeviceList(const QString& deviceName)
{
    if (VTCoreConfiguration::getDisplayDeviceList().contains(deviceName))
        return;
    // Configuration and chooser are extended together, because onDeviceChanged uses an index from
    // one to read the other.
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
    const int count = int(m_rows.size());
    // The target may equal the number of rows, which means the end of the list; the source must be
    // an existing row.
    if (from < 0 || to < 0 || from == to || from >= count || to > count)
        return;
    // Both places get their buttons, so the moved one lands where the row goes.
    buildButtons(std::max(from, to) + 1);
    // Present for certain, as the call above built the buttons up to both places.
    VTRadioButton* moved = m_buttons.at(from);
    m_sceneLayout->removeWidget(moved);
    if (to == count)
        m_sceneLayout->addWidget(moved);
    else
        m_sceneLayout->insertWidget(to, moved);
    const Row row = m_rows.takeAt(from);
    m_buttons.removeAt(from);
    // Like the layout: a row taken from above its new place goes in before the row that is there now.
    const int place = std::min(to, int(m_rows.size()));
    m_rows.insert(place, row);
    // Goes to the same index as its row, which keeps button i on row i.
    m_buttons.insert(std::min(place, int(m_buttons.size())), moved);
    const QStringList order = rowOrder();
    // Both lists need the new order: switchBy walks the manager's list for a model that is not
    // current, while initProfileWidgetDisplay starts from the display list.
    VTProfileManager::instance()->updateOrderdeviceUUIDManifestProfileNameList(modelKey, order);
    Utilities::updateDisplayProfileList(VTCoreConfiguration::getSoftwareUUID(), modelKey, order);
}

void VTDeviceProfileManageWidget::onAddProfile(const ProfileInformation& information)
{
    if (isThemeModel(information.deviceUUID))
        return;
    appendRow(information);
    const int row = int(m_rows.size()) - 1;
    // The new scene becomes checked and current without sigSelectProfile, unlike in makeCurrent.
    checkRow(row);
    m_currentKey = m_rows.at(row).key;
    writeDisplayOrder(information.deviceUUID);
}

void VTDeviceProfileManageWidget::onRenameProfile(const ProfileInformation& information)
{
    if (isThemeModel(information.deviceUUID))
        return;
    const int row = rowOf(information);
    if (row < 0)
        return;
    // The row keeps its key, so its checked or current state survives the new entry. A row without
    // a button shows the new name once its button is built.
    m_rows[row].entry = information;
    if (row < m_buttons.size())
        m_buttons.at(row)->setText(information.name);
}

void VTDeviceProfileManageWidget::onProfileAppIdentifierChanged(const ProfileInformation& information)
{
    if (!isCurrentDevice(information.deviceUUID))
        return;
    const int row = rowOf(information);
    // The button's text is left alone; the entry matters because onSwitchToDefaultProfile reads
    // the application identifier from it.
    if (row >= 0)
        m_rows[row].entry = information;
}

void VTDeviceProfileManageWidget::onDeleteProfile(const ProfileInformation& information)
{
    if (isThemeModel(information.deviceUUID))
        return;
    const int row = rowOf(information);
    if (row >= 0) {
        // Noted before the row goes, because the key is cleared and the row removed before the
        // answer is needed.
        const bool wasChecked = m_rows.at(row).key == m_checkedKey;
        if (m_rows.at(row).key == m_currentKey)
            m_currentKey = 0;
        if (wasChecked)
            m_checkedKey = 0;
        // The button leaves m_buttons together with its row; otherwise fillView would run with
        // buttons and rows out of step.
        VTRadioButton* button = row < m_buttons.size() ? m_buttons.takeAt(row) : nullptr;
        if (button)
            m_sceneLayout->removeWidget(button);
        m_rows.removeAt(row);
        updateListHeight();
        fillView();
        // An emptied list asks for a new scene. Otherwise the first row takes over, but only if
        // the deleted scene was the checked one.
        if (m_rows.isEmpty()) {
            Q_EMIT sigCreateProfile();
        } else if (wasChecked) {
            checkRow(0);
            m_currentKey = m_rows.first().key;
            Q_EMIT sigSelectProfile(m_rows.first().entry);
        }
        // Removing a widget from a layout does not delete it. For a row that had no button this is
        // null, and deleting null does nothing.
        delete button;
    }
    writeDisplayOrder(Utilities::getCurrentDevice());
}

void VTDeviceProfileManageWidget::onClickRemoveProfile()
{
    if (isThemeModel(Utilities::getCurrentDevice())) {
        // Themes have no rows here, so the request carries an empty entry.
        Q_EMIT sigRemoveProfile(ProfileInformation());
        return;
    }
    const int row = rowOfKey(m_currentKey);
    if (row < 0)
        return;
    // Cleared before the signal, so a second click on remove finds no row, while a click on the
    // same scene counts as a switch again. The checked key stays, since onDeleteProfile needs it
    // to decide whether another scene must be selected.
    m_currentKey = 0;
    Q_EMIT sigRemoveProfile(m_rows.at(row).entry);
}

// ---- switching ----

void VTDeviceProfileManageWidget::makeCurrent(int row)
{
    // The row must exist. Both keys are set before the signal goes out, so a slot that calls back
    // into the panel already finds the new state.
    m_currentKey = m_rows.at(row).key;
    checkRow(row);
    Q_EMIT sigSelectProfile(m_rows.at(row).entry);
}

void VTDeviceProfileManageWidget::onSceneButtonClicked(VTRadioButton* button, bool checked)
{
    const int row = rowOfButton(button);
    // Clicking a radio button that is already checked also reports true; the key comparison keeps
    // that from selecting the scene again.
    if (checked && row >= 0 && m_rows.at(row).key != m_currentKey)
        makeCurrent(row);
}

void VTDeviceProfileManageWidget::onClickProfileItem(VTRadioButton* button)
{
    const int row = rowOfButton(button);
    if (row >= 0 && m_rows.at(row).key != m_currentKey)
        makeCurrent(row);
}

void VTDeviceProfileManageWidget::onSwitchProfile(const QString& modelKey, const QString& value)
{
    // An empty value means the next scene. Otherwise the value is tried as the beginning of an
    // identifier, and only if nothing matches is it read as a direction.
    if (value.isEmpty()) {
        onSwitchToNextProfile(modelKey);
        return;
    }
    if (isCurrentDevice(modelKey)) {
        for (int i = 0; i < m_rows.size(); ++i) {
            // The first row whose identifier begins with the value wins, so "ab" picks "abc"
            // before "abd".
            if (!m_rows.at(i).entry.profileID.startsWith(value))
                continue;
            if (m_rows.at(i).key != m_checkedKey)
                makeCurrent(i);
            // Returns for a scene that is already checked too; going on would step to a neighbour
            // instead.
            return;
        }
    } else {
        const QList<ProfileInformation> entries = storeList(modelKey);
        // With fewer than two scenes there is nothing to switch to, and switchBy below ends for
        // the same reason.
        if (entries.size() >= 2) {
            for (const ProfileInformation& entry : entries) {
                if (entry.profileID.startsWith(value)) {
                    Q_EMIT sigSelectProfile(entry);
                    return;
                }
            }
        }
    }
    // An unmatched value other than the previous-scene word moves forward.
    if (value == kPreviousScene)
        onSwitchToPreviousProfile(modelKey);
    else
        onSwitchToNextProfile(modelKey);
}

void VTDeviceProfileManageWidget::switchBy(const QString& modelKey, int step)
{
    if (isCurrentDevice(modelKey)) {
        const int count = int(m_rows.size());
        if (count < 2)
            return;
        const int position = rowOfKey(m_checkedKey);
        if (position < 0)
            return;
        // Adding the count keeps the left side from going negative, since % keeps the sign in C++.
        // Of 5 rows, a step of -1 from row 0 gives 4, and a step of 1 from row 4 gives 0.
        makeCurrent((position + step + count) % count);
        return;
    }
    QString currentName;
    QString currentPath;
    // Another model has no rows here, so its current scene comes from the device configuration,
    // through the two reference arguments.
    Utilities::getDeviceConfig(modelKey, currentName, currentPath);
    const QList<ProfileInformation> entries = storeList(modelKey);
    const int count = int(entries.size());
    if (count < 2)
        return;
    for (int i = 0; i < count; ++i) {
        if (entries.at(i).profileID == currentName) {
            // Only the signal is sent, because the panel's marks belong to another model. If the
            // configured scene is not in the list, nothing happens.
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
        for (int i = 0; i < m_rows.size(); ++i) {
            // The default scene is recognised by its application identifier, not by its name; the
            // first such row decides.
            if (m_rows.at(i).entry.appIdentifier != kDefaultScene)
                continue;
            if (m_rows.at(i).key != m_checkedKey)
                makeCurrent(i);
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
        // An entry with the current identifier or the current folder counts as already in use, and
        // the search goes on. Converting the separators makes paths with different slashes compare
        // equal.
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
    // A press that reaches the panel moves the keyboard focus to it before the normal handling.
    setFocus(Qt::OtherFocusReason);
    QWidget::mousePressEvent(event);
}
