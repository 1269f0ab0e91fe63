/*
 * Builds the pages for cycling, scene, page number, brightness, microphone, touch bar and delay
 * once, keeps them in m_pages, and afterwards fills and shows those an action needs. The functions
 * that show a page leave the other pages alone, so hideAll has to come first when the action
 * changes. User edits arrive through the connected signals, and the handlers ask m_key for the
 * tile at that moment. Settings come from two levels: record.settings is the key's own action,
 * itemSettings one of the items inside it.
 */
#include "inspector/navigationactionpages.h"

#include "actions/actiondispatch.h"
#include "actions/actionregistry.h"
#include "editions/editioncatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "inspector/actionsettingsschema.h"
#include "inspector/customselectbutton.h"
#include "inspector/editedkey.h"
#include "platform/system/touchbarcontrol.h"
#include "profiles/scenelistsource.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "tiles/vtactioncanvaslabel.h"
#include "widgets/inspectorcaption.h"
#include "widgets/inspectortext.h"
#include "widgets/vtbaseselectbutton.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using vt::inspector::captionLabel;
using vt::inspector::translated;

namespace {

const QString kPreviousScene = QStringLiteral("PreviousScene");
const QString kSceneSuffix = QStringLiteral(".vtProfile");
const QString kKeyboardSettingsPane = QStringLiteral("/System/Library/PreferencePanes/Keyboard.prefPane");

QHBoxLayout* rowOf(QWidget* widget)
{
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignLeft);
    return layout;
}

QVBoxLayout* columnOf(QWidget* widget)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QLineEdit* digitsField(const QString& placeholder, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setFixedHeight(24);
    field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    field->setPlaceholderText(placeholder);
    field->setContextMenuPolicy(Qt::NoContextMenu);
    field->setAttribute(Qt::WA_InputMethodEnabled, false);
    // The validator is a child of its field and goes with it. It sets no upper limit: 99999999999
    // can be typed, and decimalOrZero turns it into 0.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]+$")), field));
    return field;
}

VTBaseSelectButton* chooser(QWidget* parent)
{
    auto* button = new VTBaseSelectButton(parent);
    button->setFixedHeight(24);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

// A decimal text as the cycle fields store it: empty, not a number or beyond the int range gives 0.
int decimalOrZero(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

// key is held by reference and must outlive this object. The page widgets are children of parent,
// not of this object.
NavigationActionPages::NavigationActionPages(EditedKey& key, QWidget* parent)
    : QObject(parent)
    , m_key(key)
{
    buildCycleArea(parent);
    buildChoicePages(parent);
    buildTouchBarAndDelayPages(parent);
}

// The area has two parts: the enabling row, shown whenever the area is, and cycleDetails, shown
// only while cycling is on.
void NavigationActionPages::buildCycleArea(QWidget* parent)
{
    Widgets& p = m_pages;

    p.cycleArea = new QWidget(parent);
    QVBoxLayout* cycleLayout = columnOf(p.cycleArea);
    auto* enablingRow = new QWidget(p.cycleArea);
    QHBoxLayout* line = rowOf(enablingRow);
    p.cycleEnablingCaption = captionLabel(translated("EnablingLoops", "开启循环") + QStringLiteral("："), enablingRow);
    // A number of 0 or less leaves the caption's font alone, since setPointSize needs a value
    // above 0.
    if (const int pointSize = EditionCatalogue::instance().number(
            VTCoreConfiguration::getSoftwareUUID(), QStringLiteral("loopCaptionPointSize"));
        pointSize > 0) {
        QFont font = p.cycleEnablingCaption->font();
        font.setPointSize(pointSize);
        p.cycleEnablingCaption->setFont(font);
    }
    line->addWidget(p.cycleEnablingCaption);
    p.cycleEnabling = new CustomSelectButton(enablingRow);
    p.cycleEnabling->setFixedHeight(24);
    p.cycleEnabling->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    p.cycleEnabling->setItems({QStringLiteral("NO"), QStringLiteral("YES")});
    // Set before the connection below is made, so building the page writes nothing to a key.
    p.cycleEnabling->setDefaultItem(0);
    line->addWidget(p.cycleEnabling);
    cycleLayout->addWidget(enablingRow);

    p.cycleDetails = new QWidget(p.cycleArea);
    QVBoxLayout* details = columnOf(p.cycleDetails);
    auto* countRow = new QWidget(p.cycleDetails);
    line = rowOf(countRow);
    const QString cycleNumber = translated("CycleNumber", "循环次数");
    line->addWidget(captionLabel(cycleNumber + QStringLiteral("："), countRow));
    p.cycleNumber = digitsField(cycleNumber, countRow);
    line->addWidget(p.cycleNumber);
    details->addWidget(countRow);
    auto* delayRow = new QWidget(p.cycleDetails);
    line = rowOf(delayRow);
    const QString cycleDelay = translated("CycleDelay", "循环延时");
    line->addWidget(captionLabel(cycleDelay + QStringLiteral("："), delayRow));
    p.cycleDelay = digitsField(cycleDelay, delayRow);
    line->addWidget(p.cycleDelay);
    auto* ms = new QLabel(QStringLiteral("ms"), delayRow);
    ms->setFixedHeight(24);
    line->addWidget(ms);
    details->addWidget(delayRow);
    auto* modeRow = new QWidget(p.cycleDetails);
    line = rowOf(modeRow);
    // Both radio buttons have modeRow as parent, which makes them exclude each other without a
    // button group.
    p.cycleMode1 = new QRadioButton(translated("CycleMode1", "按下循环/再按停止"), modeRow);
    p.cycleMode2 = new QRadioButton(translated("CycleMode2", "按下循环/松开停止"), modeRow);
    line->addStretch();
    line->addWidget(p.cycleMode1);
    line->addStretch();
    line->addWidget(p.cycleMode2);
    line->addStretch();
    details->addWidget(modeRow);
    p.cycleDetails->hide();
    cycleLayout->addWidget(p.cycleDetails);

    // Index 0 is off and 1 is on. Another index, such as -1, hides the details but is not stored.
    connect(p.cycleEnabling, &CustomSelectButton::sigIndexChanged, this, [this](int index) {
        m_pages.cycleDetails->setVisible(index == 1);
        if (index == 0 || index == 1)
            m_key.writeOwnSetting(QStringLiteral("enablingCycle"), index);
    });
    // textEdited and, below, clicked come from user input and not from setText or setChecked, so
    // filling the page does not write the values back. Clearing the number stores 0.
    connect(p.cycleNumber, &QLineEdit::textEdited, this,
        [this](const QString& text) { m_key.writeOwnSetting(QStringLiteral("cycleNumber"), decimalOrZero(text)); });
    connect(p.cycleDelay, &QLineEdit::textEdited, this,
        [this](const QString& text) { m_key.writeOwnSetting(QStringLiteral("cycleDelay"), decimalOrZero(text)); });
    connect(
        p.cycleMode1, &QRadioButton::clicked, this, [this] { m_key.writeOwnSetting(QStringLiteral("cycleMode"), 0); });
    connect(
        p.cycleMode2, &QRadioButton::clicked, this, [this] { m_key.writeOwnSetting(QStringLiteral("cycleMode"), 1); });
}

void NavigationActionPages::buildChoicePages(QWidget* parent)
{
    Widgets& p = m_pages;
    p.countRow = new QWidget(parent);
    QHBoxLayout* line = rowOf(p.countRow);
    line->addWidget(captionLabel(translated("Include_", "内含："), p.countRow));
    p.countLabel = new QLabel(p.countRow);
    p.countLabel->setFixedHeight(24);
    p.dirButton = new QPushButton(p.countRow);
    p.dirButton->setObjectName(QStringLiteral("dirButton"));
    p.dirButton->setFixedSize(16, 16);
    p.dirButton->setIconSize(QSize(12, 12));
    p.dirButton->setIcon(QIcon(QStringLiteral(":/images/button_arrow_right.png")));
    line->addWidget(p.countLabel);
    line->addWidget(p.dirButton);
    line->addStretch();
    connect(p.dirButton, &QPushButton::clicked, this, &NavigationActionPages::showDirWidget);

    // Makes a page of a caption and a chooser. The page is returned and the chooser handed back
    // through button, so one call sets two members of m_pages.
    const auto choicePage = [parent](const QString& caption, VTBaseSelectButton** button) {
        auto* page = new QWidget(parent);
        QHBoxLayout* layout = rowOf(page);
        layout->addWidget(captionLabel(caption, page));
        *button = chooser(page);
        layout->addWidget(*button);
        return page;
    };
    // The scene chooser stays empty here, as its items depend on the profiles and are filled anew
    // by fillSceneChooser for each tile.
    p.scene = choicePage(translated("Scene_", "场景："), &p.sceneChooser);
    p.pageGoto = choicePage(translated("Page_", "页码："), &p.pageChooser);
    // Item 0 stands for page 1; showPageChooser and onPageIndexChanged convert between the two.
    p.pageChooser->setItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
        QStringLiteral("5"), QStringLiteral("6")});
    p.pageChooser->setDefaultItem(0);
    p.brightness = choicePage(translated("Operation_", "操作："), &p.brightnessChooser);
    // The item index is the stored actionIdx: 0 brightens, 1 darkens.
    p.brightnessChooser->setItems({translated("Brighten", "变亮"), translated("Darken", "变暗")});
    p.brightnessChooser->setDefaultItem(0);
    p.microphone = new QWidget(parent);
    p.microphone->setFixedWidth(520);
    QVBoxLayout* microphoneLayout = columnOf(p.microphone);
    microphoneLayout->setAlignment(Qt::AlignLeft);
    // p.microphone must exist before the first call, since each described row is made as its
    // child.
    const auto describedRow = [&p](const QString& caption, const QString& text) {
        auto* row = new QWidget(p.microphone);
        QHBoxLayout* layout = rowOf(row);
        layout->addWidget(captionLabel(caption, row));
        auto* label = new QLabel(text, row);
        label->setFixedSize(330, 24);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
        return row;
    };
    // Kept as a member because showMicrophone hides it for controllers other than a knob; the
    // press row needs no such switch.
    p.microphoneRotateRow = describedRow(
        translated("Rotate", "旋转") + QStringLiteral("："), translated("Volume", "音量") + QStringLiteral("+/-"));
    microphoneLayout->addWidget(p.microphoneRotateRow);
    microphoneLayout->addWidget(describedRow(translated("Press_", "按下："), translated("Mute", "静音")));
    connect(
        p.sceneChooser, &VTBaseSelectButton::sigIndexChanged, this, &NavigationActionPages::onSwitchProfileItemChanged);
    connect(p.pageChooser, &VTBaseSelectButton::sigIndexChanged, this, &NavigationActionPages::onPageIndexChanged);
    connect(p.brightnessChooser, &VTBaseSelectButton::sigIndexChanged, this,
        &NavigationActionPages::onDeviceBrightnessActionChanged);
}

void NavigationActionPages::buildTouchBarAndDelayPages(QWidget* parent)
{
    Widgets& p = m_pages;
    // A page of its own, as showWhetherTouchBarActionWorks switches it independently of the
    // shortcut page.
    p.touchBarNothingHere = new QLabel(translated("DoesNothingOnThisDesktop", "此操作在当前桌面上没有作用。"), parent);
    p.touchBarNothingHere->setObjectName(QStringLiteral("touchBarNothingHere"));
    p.touchBarNothingHere->setWordWrap(true);
    p.touchBar = new QWidget(parent);
    QVBoxLayout* touchBarLayout = columnOf(p.touchBar);
    auto* shortcutRow = new QWidget(p.touchBar);
    QHBoxLayout* line = rowOf(shortcutRow);
    line->addWidget(captionLabel(translated("ShortcutKey_", "快捷键："), shortcutRow));
    p.touchBarShortcut = new QLabel(shortcutRow);
    p.touchBarShortcut->setFixedHeight(24);
    p.touchBarShortcut->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    line->addWidget(p.touchBarShortcut);
    touchBarLayout->addWidget(shortcutRow);
    auto* permissionRow = new QWidget(p.touchBar);
    line = rowOf(permissionRow);
    line->addWidget(captionLabel(QString(), permissionRow));
    p.touchBarPermissionTip = new QLabel(VTCoreConfiguration::getSoftwareName()
            + translated("AppleScriptsPermissions", "需要使用AppleScripts才能使用完整的Touch Bar功能。"),
        permissionRow);
    p.touchBarPermissionTip->setWordWrap(true);
    line->addWidget(p.touchBarPermissionTip, 1);
    touchBarLayout->addWidget(permissionRow);
    auto* keyboardRow = new QHBoxLayout;
    keyboardRow->setContentsMargins(0, 0, 0, 0);
    keyboardRow->addStretch();
    p.keyboardButton = new QPushButton(translated("KeyboardSetting", "打开键盘设置"), p.touchBar);
    p.keyboardButton->setObjectName(QStringLiteral("keyboardButton"));
    p.keyboardButton->setFixedHeight(24);
    keyboardRow->addWidget(p.keyboardButton);
    touchBarLayout->addLayout(keyboardRow);
    connect(p.keyboardButton, &QPushButton::clicked, this, [] { openKeyboardSettings(); });
    // Without the keyboard settings pane there is neither a permission to grant nor settings to open.
    const bool hasKeyboardSettings = QFileInfo::exists(kKeyboardSettingsPane);
    permissionRow->setVisible(hasKeyboardSettings);
    p.keyboardButton->setVisible(hasKeyboardSettings);

    p.delay = new QWidget(parent);
    line = rowOf(p.delay);
    line->addWidget(captionLabel(translated("Delay_", "延时："), p.delay));
    p.delayField = digitsField(QString(), p.delay);
    line->addWidget(p.delayField);
    auto* delayMs = new QLabel(QStringLiteral("ms"), p.delay);
    delayMs->setFixedHeight(24);
    line->addWidget(delayMs);
    connect(p.delayField, &QLineEdit::textEdited, this, &NavigationActionPages::onMultiActionsDelayValueChanged);
}

// Shared by the cycle area, which passes the number of contained actions, and by folders, which
// pass the number of keys in the child profile.
void NavigationActionPages::showCount(int count)
{
    m_pages.countLabel->setText(translated("ActionCount", "%1 个项目").arg(count));
    m_pages.countRow->show();
}

void NavigationActionPages::fillCycleArea(VTActionCanvasLabel* tile)
{
    // The cycle keys belong to the key's own action, also while one of its items is edited.
    const QString uuid = tile->model().record.uuid;
    QJsonObject settings = tile->model().record.settings;
    bool repaired = false;
    // repair comes first in the ||, so one repaired key does not stop the others from being
    // checked.
    for (const char* key : {"enablingCycle", "cycleMode", "cycleNumber", "cycleDelay"})
        repaired = ActionSettingsSchema::repair(uuid, settings, QString::fromLatin1(key)) || repaired;
    if (repaired) {
        // The save is made with no item selected, so that it addresses the key's own settings and
        // not those of the item being edited. The selection is put back afterwards.
        const int item = tile->model().selectedItemIndex;
        tile->setSelectedItemIndex(-1);
        m_key.saveSettings(tile, settings);
        tile->setSelectedItemIndex(item);
    }
    const auto value = [&](const char* key) {
        return ActionSettingsSchema::value(uuid, settings, QString::fromLatin1(key)).toInt();
    };
    const int enabling = value("enablingCycle");
    // Set directly, so the details are right even if the chooser reports no change when it is
    // given the index it already has.
    m_pages.cycleDetails->setVisible(enabling == 1);
    m_pages.cycleEnabling->setDefaultItem(enabling);
    const int mode = value("cycleMode");
    if (mode == 0)
        m_pages.cycleMode1->setChecked(true);
    else if (mode == 1)
        m_pages.cycleMode2->setChecked(true);
    m_pages.cycleNumber->setText(QString::number(value("cycleNumber")));
    m_pages.cycleDelay->setText(QString::number(value("cycleDelay")));
    showCount(int(tile->model().record.actions.size()));
    m_pages.cycleArea->show();
}

void NavigationActionPages::fillSceneChooser(VTActionCanvasLabel* tile)
{
    VTBaseSelectButton* scenes = m_pages.sceneChooser;
    const QString stored
        = ActionSettingsSchema::readString(tile->model().record.settings, QStringLiteral("ProfileUUID"));
    scenes->clearItems();
    scenes->addItem(translated("PreviousScene", "上一个场景"));
    scenes->addItem(translated("NextScene", "下一个场景"));
    scenes->addSeparatorItem();
    // Maps an item to the identifier stored when it is picked. The next scene has an empty one,
    // which is why a key without a stored identifier shows that entry.
    QHash<int, QString> identifiers {{0, QStringLiteral("PreviousScene.vtProfile")}, {1, QString()}};
    int current = 1;
    // Without a scene widget, or with one that is no SceneListSource, the cast gives null and only
    // the two fixed entries are offered.
    const auto* panel = dynamic_cast<const SceneListSource*>(m_sceneWidget.data());
    const QList<ProfileInformation> list = panel ? panel->getProfileInformationList() : QList<ProfileInformation>();
    for (int i = 0; i < list.size(); ++i) {
        // Items 0 and 1 are the fixed entries and 2 is the separator, so the first profile is item
        // 3 and the second item 4.
        const int index = i + 3;
        scenes->addItem(list.at(i).name);
        identifiers.insert(index, list.at(i).profileID);
        // contains and not ==, because an identifier in the list may carry the suffix that
        // onSwitchProfileItemChanged removes before storing.
        if (list.at(i).profileID.contains(stored))
            current = index;
    }
    // Has to follow the loop: every string contains the empty one, so with nothing stored the loop
    // ends on the last profile and current must go back to 1.
    if (stored.isEmpty())
        current = 1;
    else if (stored == kPreviousScene)
        current = 0;
    scenes->setDefaultItem(current);
    // Replaced together with the items; with a stale map onSwitchProfileItemChanged would store
    // the wrong profile.
    scenes->setItemIndexUUID(identifiers);
    m_pages.scene->show();
}

void NavigationActionPages::onPageIndexChanged(int newPageIndex)
{
    VTActionCanvasLabel* tile = m_key.tile();
    if (!tile)
        return;
    // Items count from 0 and pages from 1, so picking item 2 sets page 3.
    tile->setPageIndex(newPageIndex + 1);
    m_key.refreshKeyPicture(tile);
}

void NavigationActionPages::onSwitchProfileItemChanged(int newItemIndex)
{
    VTActionCanvasLabel* tile = m_key.tile();
    if (!tile)
        return;
    // value() gives an empty string for an index without an entry, the same as for the next scene.
    QString identifier = m_pages.sceneChooser->getItemIndexUUID().value(newItemIndex);
    // The stored form has no suffix: PreviousScene.vtProfile becomes PreviousScene, the name
    // fillSceneChooser compares with.
    identifier.remove(kSceneSuffix);
    if (identifier == ActionSettingsSchema::readString(tile->model().record.settings, QStringLiteral("ProfileUUID")))
        return;
    tile->setActionProfileUUID(identifier);
}

void NavigationActionPages::onDeviceBrightnessActionChanged(int newActionIndex)
{
    // The picture is redrawn only if writeSetting returned true, and after the write, so that it
    // can show the new choice.
    if (m_key.writeSetting(QStringLiteral("actionIdx"), newActionIndex))
        m_key.showEditedPicture(m_key.tile());
}

void NavigationActionPages::openKeyboardSettings()
{
    const QString pane = kKeyboardSettingsPane;
    // The button is hidden when the pane is missing at build time, but the function checks for
    // itself, so a pane gone since then ends in a log line.
    if (!QFileInfo::exists(pane)) {
        qInfo().noquote() << "This system has no keyboard settings pane to open:" << pane;
        return;
    }
    Utilities::openFileUrl(pane);
}

void NavigationActionPages::showDirWidget()
{
    VTActionCanvasLabel* tile = m_key.tile();
    if (!tile)
        return;
    tile->openContents();
}

// Looks the action up in the table and shows its shortcut; false means that it has no entry, and
// then the touch bar page is hidden.
bool NavigationActionPages::showTouchBarShortcut(const QString& shortUuid)
{
    // Each entry holds the action, a translation key and a text. A null key marks a text shown as
    // it is in every language, such as F11.
    static const QList<QPair<const char*, QPair<const char*, const char*>>> shortcuts {
        {"touchbar.focusonsearch", {"CommandSpace", "⌘空格键"}}, {"touchbar.notificationcenter", {nullptr, "⌃⌥⌘T"}},
        {"touchbar.dndmode", {nullptr, "⌃⌥⌘W"}}, {"touchbar.dictation", {"ControlTwice", "连按两下Control键"}},
        {"touchbar.inputmethod", {"ControlSpace", "⌃空格键"}}, {"touchbar.showdesktop", {nullptr, "F11"}},
        {"touchbar.screenlock", {nullptr, "⌃⌘Q"}}};
    for (const auto& shortcut : shortcuts) {
        if (shortUuid != QLatin1String(shortcut.first))
            continue;
        const auto& text = shortcut.second;
        // translated is called only where there is a key; the other texts are read as UTF-8, which
        // the modifier symbols need.
        m_pages.touchBarShortcut->setText(
            text.first ? translated(text.first, text.second) : QString::fromUtf8(text.second));
        m_pages.touchBar->show();
        return true;
    }
    m_pages.touchBar->hide();
    return false;
}

void NavigationActionPages::showWhetherTouchBarActionWorks(vt::actions::ActionKind kind)
{
    const TouchBarControl::Function function = vt::actions::touchBarFunction(kind);
    // A kind without a touch bar function gives one that tests false, and the note stays hidden.
    m_pages.touchBarNothingHere->setVisible(function && !TouchBarControl::worksOnThisDesktop(function));
}

void NavigationActionPages::showDelayItem(VTActionCanvasLabel* tile, int index)
{
    QJsonObject settings = tile->model().itemSettings(index);
    int delay = 1000;
    // An item without a delay gets 1000 ms written to it at once, so that the number shown is also
    // the one stored.
    if (settings.contains(QLatin1String("delay"))) {
        delay = ActionSettingsSchema::readInt(settings, QStringLiteral("delay"), 1000);
    } else {
        settings.insert(QStringLiteral("delay"), 1000);
        tile->setMultiActionItemSettingsData(settings, index);
    }
    m_pages.delayField->setText(QString::number(delay));
    m_pages.delay->show();
}

void NavigationActionPages::onMultiActionsDelayValueChanged(const QString& delayValue)
{
    VTActionCanvasLabel* tile = m_key.tile();
    // The delay belongs to an item, so with none selected (an index below 0) there is nothing to
    // write to.
    if (!tile || tile->model().selectedItemIndex < 0)
        return;
    const int index = tile->model().selectedItemIndex;
    QJsonObject settings = tile->model().itemSettings(index);
    const int value = decimalOrZero(delayValue);
    if (ActionSettingsSchema::readInt(settings, QStringLiteral("delay"), 0) == value)
        return;
    settings.insert(QStringLiteral("delay"), value);
    tile->setMultiActionItemSettingsData(settings, index);
}

void NavigationActionPages::hideAll()
{
    // Lists the top-level pages only; a part such as cycleDetails goes with its page and keeps its
    // own state. A new page has to be added here too, or it stays visible when another action is
    // shown.
    for (QWidget* page :
        std::initializer_list<QWidget*> {m_pages.cycleArea, m_pages.countRow, m_pages.scene, m_pages.pageGoto,
            m_pages.brightness, m_pages.microphone, m_pages.touchBar, m_pages.touchBarNothingHere, m_pages.delay})
        page->hide();
}

void NavigationActionPages::showFolderCount(VTActionCanvasLabel* tile)
{
    const QString child
        = ActionSettingsSchema::readString(tile->model().record.settings, QStringLiteral("ProfileUUID"));
    int count = 0;
    // A folder key without a child profile counts as 0 items.
    if (!child.isEmpty()) {
        VTProfileManager* store = VTProfileManager::instance();
        const QString path
            = QDir::toNativeSeparators(store->getCurrentMainVTProfilePath() + QStringLiteral("/profiles/") + child);
        const QJsonObject actions
            = store->getProfileData(child, path).manifestObject().value(QLatin1String("Actions")).toObject();
        for (auto it = actions.begin(); it != actions.end(); ++it) {
            // The key that leads back to the parent is no content: a folder with that key and
            // three others shows 3.
            if (!vt::actions::isKind(it.value().toObject().value(QLatin1String("UUID")).toString(),
                    vt::actions::ActionKind::BackToParent))
                ++count;
        }
    }
    showCount(count);
}

void NavigationActionPages::showPageChooser(VTActionCanvasLabel* tile, const QString& uuid)
{
    const int pageIndex
        = ActionSettingsSchema::value(uuid, tile->model().record.settings, QStringLiteral("PageIndex")).toInt();
    // Turns a page number into an item: 0 and 1 both give item 0, while 3 gives item 2.
    m_pages.pageChooser->setDefaultItem(pageIndex < 2 ? 0 : pageIndex - 1);
    m_pages.pageGoto->show();
}

void NavigationActionPages::showBrightnessChooser(VTActionCanvasLabel* tile, const QString& uuid, bool isItem)
{
    using vt::actions::Controller;
    const Controller controller = tile->model().controllerKind();
    // For an item only a knob rules the chooser out; for the key's own action only a keypad allows
    // it. On this return the page stays as it was, hidden if hideAll ran before.
    if (isItem ? controller == Controller::Knob : controller != Controller::Keypad)
        return;
    const int action = ActionSettingsSchema::value(uuid, tile->model().settings(), QStringLiteral("actionIdx")).toInt();
    // A negative index falls back to the first entry, Brighten.
    m_pages.brightnessChooser->setDefaultItem(action > 0 ? action : 0);
    m_pages.brightness->show();
}

void NavigationActionPages::showMicrophone(VTActionCanvasLabel* tile)
{
    // The volume row describes turning, which only a knob offers; the mute row for pressing is
    // shown for every controller.
    m_pages.microphoneRotateRow->setVisible(tile->model().controllerKind() == vt::actions::Controller::Knob);
    m_pages.microphone->show();
}
