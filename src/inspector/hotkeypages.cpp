/*
 * Edits the hotkeys in a tile's settings, by listening to the keyboard or from a row's key menu.
 * startCapture blanks the row's slot and turns the hook on; each report then reaches
 * getKeyDownValue, which reads the slot from the tile, changes one value, writes it back and
 * refreshes the field's text. An ordinary key switches the hook off, and loss of focus ends the
 * capture. m_currentRow, the capturing field, links these steps. The editing steps fetch the tile
 * from m_key each time, so no hotkey is cached here.
 */
#include "inspector/hotkeypages.h"

#include "actions/actionregistry.h"
#include "editions/editioncatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "inspector/actionsettingsschema.h"
#include "inspector/editedkey.h"
#include "inspector/hotkeyselectbutton.h"
#include "inspector/listenhotkeyinputbutton.h"
#include "platform/input/hook.h"
#include "platform/input/hotkeykeyvaluehandler.h"
#include "platform/monitor/utilitiesmac.h"
#include "profiles/utilities.h"
#include "tiles/vtactioncanvaslabel.h"
#include "widgets/inspectorcaption.h"
#include "widgets/inspectortext.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using vt::inspector::translated;

namespace {

// These are built during static initialization, so identifierOf and controllerName have to work
// before main starts.
const QString kSuperHotkey = vt::actions::identifierOf(vt::actions::ActionKind::HardwareHotkey);
const QString kHotkeySwitch = vt::actions::identifierOf(vt::actions::ActionKind::HotkeySwitch);
const QString kKnob = vt::actions::controllerName(vt::actions::Controller::Knob);
// A report with this code is dropped before it touches the capture or the settings.
constexpr unsigned int kIgnoredCode = 179;

// Ties a key code from the hook to the boolean it switches in the hotkey object and to the sign
// shown for it. Left and right keys have separate entries and so are stored apart.
struct Modifier
{
    unsigned int code;
    const char* flag;
    const char* glyph;
};

// In display order.
constexpr Modifier kModifiers[]
    = {{55, "KeyCmd", "L⌘"}, {54, "RKeyCmd", "R⌘"}, {59, "KeyCtrl", "L⌃"}, {62, "RKeyCtrl", "R⌃"},
        {58, "KeyOption", "L⌥"}, {61, "RKeyOption", "R⌥"}, {56, "KeyShift", "L⇧"}, {60, "RKeyShift", "R⇧"}};

// A null result marks the code as an ordinary key, which is what ends a capture.
const Modifier* modifierOf(unsigned int code)
{
    for (const Modifier& modifier : kModifiers) {
        if (modifier.code == code)
            return &modifier;
    }
    return nullptr;
}

// Doubles as a marker: the methods that end a capture compare the field's tool tip with this text
// to see whether nothing was entered, so the text must come from here in each place.
QString watchingText()
{
    return translated("WatchingForKeyInput", "正在观察按键输入...");
}

QString assignText()
{
    return translated("GetHotkeyToolTips", "点击通过键盘输入进行分配");
}

// The glyphs of the set flags in display order, then the key's name.
QString displayOf(const QJsonObject& hotkey)
{
    // The table decides the order, not the sequence of key presses: Shift pressed before Command
    // still gives L⌘ L⇧.
    QStringList parts;
    for (const Modifier& modifier : kModifiers) {
        if (hotkey.value(QLatin1String(modifier.flag)).toBool())
            parts.append(QString::fromUtf8(modifier.glyph));
    }
    // A missing or non-numeric VKeyCode reads as -1 and adds no name. With no flags set either,
    // the result is empty and the callers show a prompt instead.
    const int key = hotkey.value(QLatin1String("VKeyCode")).toInt(-1);
    if (key != -1) {
        const QString name = HotkeyKeyValueHandler::instance()->getKey_Show(static_cast<unsigned short>(key));
        if (!name.isEmpty())
            parts.append(name);
    }
    return parts.join(QLatin1Char(' '));
}

// Returns exactly three entries, so slots 0 to 2 can be read and replaced without a bounds check.
// Stored values are laid over a blank hotkey, which supplies whatever an entry lacks; entries
// after the third are dropped.
QJsonArray completedHotkeys(const QJsonObject& settings)
{
    const QJsonArray stored = settings.value(QLatin1String("Hotkeys")).toArray();
    QJsonArray hotkeys;
    for (int i = 0; i < 3; ++i) {
        QJsonObject hotkey = ActionSettingsSchema::blankHotkey();
        // Reading past the end gives an undefined value, which becomes an empty object: a list
        // with one entry yields that entry and two blanks.
        const QJsonObject entry = stored.at(i).toObject();
        for (auto it = entry.begin(); it != entry.end(); ++it)
            hotkey.insert(it.key(), it.value());
        hotkeys.append(hotkey);
    }
    return hotkeys;
}

} // namespace

// Fills m_rows[row], which the other methods use without a null check, so the constructor must
// call this for each Row. The page's layout later takes the returned widget over from the parent.
QWidget* HotkeyPages::makeRow(Row row, const QString& caption, QWidget* parent)
{
    RowWidgets& widgets = m_rows[row];
    widgets.widget = new QWidget(parent);
    auto* layout = new QHBoxLayout(widgets.widget);
    layout->setContentsMargins(0, 0, 0, 0);
    widgets.label = vt::inspector::captionLabel(caption, widgets.widget);
    widgets.field = new ListenHotKeyInputButton(widgets.widget);
    widgets.field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    widgets.field->setFixedHeight(24);
    widgets.menu = new HotkeySelectButton(widgets.widget);
    widgets.menu->setFixedSize(24, 24);
    layout->addWidget(widgets.label);
    layout->addWidget(widgets.field, 1);
    layout->addWidget(widgets.menu);
    // The field's signals are bound to the row here, while the menu passes itself and getHotKey
    // looks the row up.
    connect(widgets.field, &QPushButton::clicked, this, [this, row] { startCapture(row); });
    connect(widgets.field, &ListenHotKeyInputButton::listenHotKeyFocusOut, this, [this, row] { endCapture(row); });
    HotkeySelectButton* menu = widgets.menu;
    connect(widgets.menu, &HotkeySelectButton::selectHotKey, this,
        [this, menu](const QString& keyName) { getHotKey(keyName, menu); });
    return widgets.widget;
}

// Keeps a reference to the key, which must therefore outlive this object.
HotkeyPages::HotkeyPages(EditedKey& key, QWidget* parent)
    : QObject(parent)
    , m_key(key)
{
    const QString edition = VTCoreConfiguration::getSoftwareUUID();
    m_hotkeyPage = new QWidget(parent);
    auto* hotkeyLayout = new QVBoxLayout(m_hotkeyPage);
    hotkeyLayout->setContentsMargins(0, 0, 0, 0);
    hotkeyLayout->addWidget(makeRow(CounterClockwiseRow, rotationCaption(edition, false), parent));
    hotkeyLayout->addWidget(makeRow(ClockwiseRow, rotationCaption(edition, true), parent));
    hotkeyLayout->addWidget(makeRow(MainRow, translated("Hotkey_", "热键："), parent));
    auto* tipRow = new QHBoxLayout;
    tipRow->setContentsMargins(0, 0, 0, 0);
    tipRow->addWidget(vt::inspector::captionLabel(QString(), m_hotkeyPage));
    m_accessibilityTip = new QLabel(VTCoreConfiguration::getSoftwareName()
            + translated("AccessibilityTips", "需要访问辅助功能才能正常使用热键功能。"),
        m_hotkeyPage);
    m_accessibilityTip->setWordWrap(true);
    tipRow->addWidget(m_accessibilityTip);
    hotkeyLayout->addLayout(tipRow);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addStretch();
    m_accessibilityButton = new QPushButton(translated("Accessibility", "打开系统偏好设置"), m_hotkeyPage);
    m_accessibilityButton->setObjectName(QStringLiteral("accessibilityButtonHotkey"));
    m_accessibilityButton->setFixedHeight(24);
    buttonRow->addWidget(m_accessibilityButton);
    hotkeyLayout->addLayout(buttonRow);
    connect(m_accessibilityButton, &QPushButton::clicked, this, [] { UtilitiesMac::openAccessibilityWidow(); });
    // A permission the desktop does not ask for would only puzzle the user.
    const bool hasAccessibilitySettings = UtilitiesMac::hasAccessibilitySettings();
    // A widget hidden explicitly stays hidden when its page is shown, so show() needs no check of
    // its own.
    m_accessibilityTip->setVisible(hasAccessibilitySettings);
    m_accessibilityButton->setVisible(hasAccessibilitySettings);

    m_hotkeySwitchPage = new QWidget(parent);
    auto* switchLayout = new QVBoxLayout(m_hotkeySwitchPage);
    switchLayout->setContentsMargins(0, 0, 0, 0);
    const QString hotkeyCaption = translated("Hotkey_", "热键：");
    switchLayout->addWidget(makeRow(FirstSwitchRow, hotkeyCaption + QLatin1Char('1'), parent));
    switchLayout->addWidget(makeRow(SecondSwitchRow, hotkeyCaption + QLatin1Char('2'), parent));

    // Without a hook the key menus still work. Ordinary keys and modifier changes both end up in
    // getKeyDownValue, which tells them apart by code.
    if (Hook* hook = Hook::instance()) {
        connect(hook, &Hook::sendKeyDownValue, this, &HotkeyPages::getKeyDownValue);
        connect(
            hook, &Hook::sendFlagsValue, this, [this](int code) { getKeyDownValue(static_cast<unsigned int>(code)); });
        connect(hook, &Hook::sendMousePressValue, this, &HotkeyPages::getMousePressValue);
    }
}

// The direction-first form is 右 or 左 followed by the word, with no colon added; the other form
// appends CW or CCW and a colon.
QString HotkeyPages::rotationCaption(const QString& editionId, bool clockwise)
{
    const QString rotate = translated("Rotate", "旋转");
    // That edition's Japanese interface puts the direction before the word, as its users read it.
    if (EditionCatalogue::instance().flag(editionId, QStringLiteral("japaneseDirectionFirst"))
        && Utilities::getLanguageString(editionId) == QLatin1String("ja"))
        return (clockwise ? QStringLiteral("右") : QStringLiteral("左")) + rotate;
    return rotate + (clockwise ? QStringLiteral(" CW：") : QStringLiteral(" CCW："));
}

// The same row can mean different slots: MainRow is slot 2 on a knob, where it is the press, and
// slot 0 on another tile. A row of -1, from a search that found nothing, gives slot 0.
int HotkeyPages::slotOfRow(int row) const
{
    VTActionCanvasLabel* tile = m_key.tile();
    if (tile && tile->model().controller == kKnob) {
        if (row == CounterClockwiseRow)
            return 0;
        if (row == ClockwiseRow)
            return 1;
        if (row == MainRow)
            return 2;
        return 0;
    }
    return row == SecondSwitchRow ? 1 : 0;
}

// Null or an unknown field gives -1.
int HotkeyPages::rowOfField(const QObject* field) const
{
    for (int row = 0; row < RowCount; ++row) {
        if (m_rows[row].field == field)
            return row;
    }
    return -1;
}

int HotkeyPages::rowOfMenu(const QObject* menu) const
{
    for (int row = 0; row < RowCount; ++row) {
        if (m_rows[row].menu == menu)
            return row;
    }
    return -1;
}

// Works on local copies and hands them back in one setSettings call, so the other settings
// survive. The slot must be 0 to 2, since replace() needs an existing index.
void HotkeyPages::writeHotkey(VTActionCanvasLabel* tile, int slot, const QJsonObject& hotkey)
{
    QJsonObject settings = tile->model().settings();
    QJsonArray hotkeys = completedHotkeys(settings);
    hotkeys.replace(slot, hotkey);
    settings.insert(QStringLiteral("Coalesce"), true);
    settings.insert(QStringLiteral("Hotkeys"), hotkeys);
    tile->setSettings(settings);
}

// Blanks the stored hotkey as well as showing the prompt, because getKeyDownValue toggles modifier
// flags and has to start with none set. Without a tile the field still shows the prompt, but
// nothing is written.
void HotkeyPages::startCapture(Row row)
{
    ListenHotKeyInputButton* field = m_rows[row].field;
    // Set before the focus moves: if the previous field then reports its loss of focus, endCapture
    // finds another field current and leaves the new capture and the hook alone.
    m_currentRow = field;
    field->setFocus(Qt::OtherFocusReason);
    field->setDisplayText(watchingText());
    Hook* hook = Hook::instance();
    if (hook && !hook->isKeyboardHookEnabled())
        hook->enableKeyboardHook();
    VTActionCanvasLabel* tile = m_key.tile();
    if (!tile)
        return;
    // The fixed slots matter only for knobs and the hotkey switch. A key's MainRow maps to 2 here
    // although its hotkey is in slot 0, which does no harm because all three slots are cleared for
    // it.
    static constexpr int kRowSlots[RowCount] = {0, 1, 2, 0, 1};
    const int slot = kRowSlots[row];
    // A key's single hotkey is one combination: clearing it clears the three slots the record keeps.
    const bool clearsAll = tile->model().controller != kKnob && tile->model().actionUUID() != kHotkeySwitch;
    QJsonObject settings = tile->model().settings();
    QJsonArray hotkeys = completedHotkeys(settings);
    for (int i = 0; i < 3; ++i) {
        if (clearsAll || i == slot)
            hotkeys.replace(i, ActionSettingsSchema::blankHotkey());
    }
    settings.insert(QStringLiteral("Coalesce"), true);
    settings.insert(QStringLiteral("Hotkeys"), hotkeys);
    tile->setSettings(settings);
}

// The prompt is replaced only if it is still showing, so a captured combination stays visible.
void HotkeyPages::endCapture(Row row)
{
    ListenHotKeyInputButton* field = m_rows[row].field;
    if (field->toolTip() == watchingText())
        field->setDisplayText(assignText());
    // A row that is no longer current must not switch off the hook that another row's capture is
    // using.
    if (field != m_currentRow)
        return;
    m_currentRow = nullptr;
    Hook* hook = Hook::instance();
    if (hook && hook->isKeyboardHookEnabled())
        hook->disableHook();
}

// An unknown field starts nothing and clears the current row; the hook is left as it is.
void HotkeyPages::listenForKeyInput(const QObject* field)
{
    const int row = rowOfField(field);
    if (row < 0) {
        m_currentRow = nullptr;
        return;
    }
    startCapture(Row(row));
}

// Unlike endCapture, this stops the capture whichever row is current, and accepts a null field.
void HotkeyPages::listenForHotKeyFocusOut(ListenHotKeyInputButton* field)
{
    m_currentRow = nullptr;
    if (field && field->toolTip() == watchingText())
        field->setDisplayText(assignText());
    Hook* hook = Hook::instance();
    if (hook && hook->isKeyboardHookEnabled())
        hook->disableHook();
}

// Handles one report at a time. For example, 55, then 56, then an ordinary key sets KeyCmd, then
// KeyShift, then VKeyCode, and the last step finishes the capture. Each step is written to the
// tile at once, so an unfinished combination is stored too.
void HotkeyPages::getKeyDownValue(unsigned int code)
{
    if (code == kIgnoredCode)
        return;
    VTActionCanvasLabel* tile = m_key.tile();
    QString display;
    bool finished = false;
    if (tile) {
        const QString uuid = tile->model().actionUUID();
        // For this action a function key is refused before anything is written, and the capture
        // goes on.
        if (uuid == kSuperHotkey
            && HotkeyKeyValueHandler::instance()->isFunctionsKey(static_cast<unsigned short>(code)))
            return;
        const int slot = slotOfRow(rowOfField(m_currentRow));
        QJsonObject hotkey = completedHotkeys(tile->model().settings()).at(slot).toObject();
        // A flag is toggled, not set, so a second report of the same modifier takes it out again:
        // 55 twice leaves KeyCmd false.
        if (const Modifier* modifier = modifierOf(code)) {
            const QString flag = QLatin1String(modifier->flag);
            hotkey.insert(flag, !hotkey.value(flag).toBool());
        } else {
            hotkey.insert(QStringLiteral("VKeyCode"), int(code));
            finished = true;
        }
        writeHotkey(tile, slot, hotkey);
        display = displayOf(hotkey);
    }
    // Once the last modifier has been toggled off and no key is set, the text is empty and the
    // prompt returns.
    if (m_currentRow)
        m_currentRow->setDisplayText(display.isEmpty() ? watchingText() : display);
    if (Hook* hook = Hook::instance()) {
        hook->disableMouseHook();
        // Stopping at the ordinary key keeps later modifier reports from toggling the stored flags
        // back. The field stays current until it loses focus.
        if (finished)
            hook->disableHook();
    }
}

// A button number takes the same path as a key code, but only while the keyboard hook is on, so
// ordinary clicks do not change the hotkey.
void HotkeyPages::getMousePressValue(unsigned int button)
{
    Hook* hook = Hook::instance();
    if (hook && hook->isKeyboardHookEnabled())
        getKeyDownValue(button);
}

// Replaces only the key code; modifier flags already in the slot stay.
void HotkeyPages::getHotKey(const QString& keyName, const QObject* menu)
{
    VTActionCanvasLabel* tile = m_key.tile();
    if (keyName.isEmpty() || !tile)
        return;
    // Only the low byte is kept: 0x131 would become 0x31, which is 49.
    const unsigned short code = HotkeyKeyValueHandler::instance()->getValue(keyName) & 0xFF;
    if (tile->model().actionUUID() == kSuperHotkey && HotkeyKeyValueHandler::instance()->isFunctionsKey(code))
        return;
    const int row = rowOfMenu(menu);
    const int slot = slotOfRow(row);
    // Done before the comparison below, so the field shows the picked name even when the stored
    // code is already the same.
    if (row >= 0)
        m_rows[row].field->setDisplayText(keyName);
    QJsonObject hotkey = completedHotkeys(tile->model().settings()).at(slot).toObject();
    // An unchanged code ends here, without a write, a new title or a redraw.
    if (hotkey.value(QLatin1String("VKeyCode")).toInt(-1) == int(code))
        return;
    hotkey.insert(QStringLiteral("VKeyCode"), int(code));
    writeHotkey(tile, slot, hotkey);
    tile->setTitle(keyName);
    // An edited item has its title announced through m_key; otherwise the tile redraws and sends
    // its own picture, after the title was set.
    if (m_key.isItemEdited()) {
        m_key.announceItemTitle(keyName);
    } else {
        tile->updateThisPixmap();
        tile->sendThisPixmap();
    }
}

// The tile must not be null. Neither branch hides the other page, so a caller that changes pages
// needs hideAll first.
void HotkeyPages::show(VTActionCanvasLabel* tile, const QString& uuid, bool switchPage)
{
    const QJsonObject settings = tile->model().settings();
    // Reads through the uuid passed in, and an empty slot shows the prompt to assign a key.
    const auto fill = [&](Row row, int slot) {
        const QString text = displayOf(ActionSettingsSchema::hotkeyOf(uuid, settings, slot));
        m_rows[row].field->setDisplayText(text.isEmpty() ? assignText() : text);
    };
    if (switchPage) {
        fill(FirstSwitchRow, 0);
        fill(SecondSwitchRow, 1);
        m_hotkeySwitchPage->show();
        return;
    }
    const bool knob = tile->model().controller == kKnob;
    // The rotation rows exist for all tiles and are only hidden, so switching between a knob and a
    // key rebuilds nothing.
    m_rows[CounterClockwiseRow].widget->setVisible(knob);
    m_rows[ClockwiseRow].widget->setVisible(knob);
    if (knob) {
        m_rows[MainRow].label->setText(translated("Press_", "按下："));
        fill(CounterClockwiseRow, 0);
        fill(ClockwiseRow, 1);
        fill(MainRow, 2);
    } else {
        m_rows[MainRow].label->setText(translated("Hotkey_", "热键："));
        fill(MainRow, 0);
        // Matches the menu to getHotKey, which refuses function keys for this action.
        m_rows[MainRow].menu->setShowFunctionKeys(uuid != kSuperHotkey);
    }
    m_hotkeyPage->show();
}

void HotkeyPages::hideAll()
{
    m_hotkeyPage->hide();
    m_hotkeySwitchPage->hide();
}
