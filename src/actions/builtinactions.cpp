/*
 * Carries out built-in actions from their stored settings: entering text by typing or pasting,
 * opening websites, simulating mouse and media keys, and stepping a device's brightness. Text goes
 * in two stages: textToEnter first decides what may be entered, and the caller then passes it to
 * typeText or pasteText only if that succeeded. Settings are read through the typed readers, whose
 * defaults lead to no action or to a defined one. Only pasteText leaves work behind, a timer that
 * puts the clipboard back.
 */
#include "actions/builtinactions.h"

#include "actions/actionregistry.h"
#include "actions/actionsettings.h"
#include "actions/weburl.h"
#include "platform/device/vtdevice.h"
#include "platform/input/simulatedkeyboardevent.h"
#include "platform/input/simulatedmouseevent.h"
#include "platform/system/winclipboard.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace vt::actions {

namespace {

Q_LOGGING_CATEGORY(lcActions, "vantor.actions")

constexpr unsigned short kReturnKey = 36;
constexpr unsigned kBrightnessStep = 5;
// The pasting application reads the clipboard after it has seen the paste keys; what the clipboard held before
// comes back once it has had time to.
constexpr int kClipboardRestoreMs = 1000;

} // namespace

// Text stored in the settings wins; the keychain is asked only for an action flagged Secret that
// has an ID and no stored text. True can still come with an empty text, for instance for a plain
// text action left blank. On false the text is empty and nothing may be entered.
bool textToEnter(const QString& uuid, const QString& actionID, const QJsonObject& settings, QString& text)
{
    text = readString(settings, QStringLiteral("pastedText"));
    if (!text.isEmpty() || actionID.isEmpty() || !hasFlag(uuid, ActionFlag::Secret))
        return true;
    // Never typed when the keychain answers later: by then the focus may be anywhere (the unlock prompt takes it
    // meanwhile), and a password must not land in a window the user did not mean. The press can simply be repeated.
    switch (VTProfileManager::instance()->findActionPassword(actionID, text)) {
    case ActionPasswordReads::State::Known:
        return true;
    case ActionPasswordReads::State::Awaited:
        qCWarning(lcActions).noquote() << "The password of the key was not typed: the keychain has not answered yet "
                                          "(it may be locked). Press the key again once the keychain is unlocked."
                                       << "Action:" << actionID;
        break;
    case ActionPasswordReads::State::None:
        qCWarning(lcActions).noquote() << "The password of the key was not typed: the keychain gave none for it. "
                                          "It is asked again; press the key again once the keychain is unlocked."
                                       << "Action:" << actionID;
        break;
    }
    text.clear();
    return false;
}

void openWebsite(const QString& address, bool inBrowser)
{
    if (!isWebAddress(address)) {
        qCWarning(lcActions) << "The website action's address is no web address:" << address;
        return;
    }
    // The log names the site, not what an address may carry for it (a user name and password, a query).
    const QString site = QUrl(address.trimmed(), QUrl::TolerantMode)
                             .toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
    QString requested = address;
    if (inBrowser) {
        qCInfo(lcActions).noquote() << "Website key: opening" << site << "in the browser";
        Utilities::openWebUrl(requested);
    } else {
        qCInfo(lcActions).noquote() << "Website key: sending a GET request to" << site;
        Utilities::sendHttpReqult(requested, 2);
    }
}

// Splits at spaces only; quotes do not group words.
QList<QString> openArguments(const QJsonObject& settings)
{
    QList<QString> arguments;
    const QStringList parts
        = readString(settings, QStringLiteral("appArguments")).trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        // Trimming again drops what the split at spaces leaves, such as a part that is only a tab.
        if (!part.trimmed().isEmpty())
            arguments.append(part.trimmed());
    }
    return arguments;
}

void typeText(const QString& text, bool sendEnter)
{
    SimulatedKeyboardEvent keyboard;
    keyboard.sendString(text);
    if (sendEnter)
        keyboard.sendKey(kReturnKey, true);
}

void pasteText(const QString& text, bool sendEnter, bool secret)
{
    // The snapshot must be taken before copy replaces the contents. Shared ownership keeps it
    // alive in the timer's callback after this function has returned.
    std::shared_ptr<QMimeData> previous(WinClipboard::snapshot().release());
    WinClipboard clipboard;
    clipboard.copy(text, secret);
    QList<QString> paste = clipboard.getPasteCommand();
    SimulatedKeyboardEvent keyboard;
    keyboard.implementSimulateKeyboardInput(paste, true);
    if (sendEnter)
        keyboard.sendKey(kReturnKey, true);
    // Captures by value because the locals are gone when it runs. It needs a running event loop in
    // the calling thread.
    QTimer::singleShot(kClipboardRestoreMs, [previous, text] {
        // Only the text this paste put there is replaced; a newer copy of the user's stays.
        if (WinClipboard::text() != text)
            return;
        // The data is copied into a new object because restore takes sole ownership, which a
        // shared pointer cannot give up. Without a snapshot it receives a null pointer.
        std::unique_ptr<QMimeData> content;
        if (previous) {
            content = std::make_unique<QMimeData>();
            for (const QString& format : previous->formats())
                content->setData(format, previous->data(format));
        }
        WinClipboard::restore(std::move(content));
    });
}

// Missing values read as -1, and a combination that fits no branch does nothing. Clicks pass -1
// coordinates on, while a move needs both to be zero or more.
void simulateMouse(const QJsonObject& settings)
{
    const int event = readInt(settings, QStringLiteral("mouseEventIndex"), -1);
    const int button = readInt(settings, QStringLiteral("mouseButtonIndex"), -1);
    const int mode = readInt(settings, QStringLiteral("mouseRadioButtonIndex"), -1);
    const int x = readInt(settings, QStringLiteral("xCoordinate"), -1);
    const int y = readInt(settings, QStringLiteral("yCoordinate"), -1);
    SimulatedMouseEvent mouse;
    // Mode 1 passes true and false, mode 2 false and true, and any other mode, a missing one
    // included, passes true for both.
    if (event == 0 && button == 0)
        mouse.simulateMouseClick(0, x, y, mode != 2, mode != 1, false);
    else if (event == 0 && button >= 1 && button <= 5)
        mouse.simulateMouseClick(button, x, y, true, true, false);
    else if (event == 1 && button >= 0 && button <= 5)
        mouse.simulateMouseDoubleClick(button, x, y, false);
    else if (event == 2 && x >= 0 && y >= 0)
        mouse.simulateMouseMove(x, y, true);
    else if (event == 3 && (button == 0 || button == 1))
        mouse.simulateMouseWheelMovement(
            button == 0 ? 2 : 3, readInt(settings, QStringLiteral("amountOfWheelMovement"), 0));
}

// Returns false, with no key sent, for an index outside the list.
bool pressMediaKey(int index)
{
    static const unsigned short codes[] = {177, 179, 176, 178, 173, 175, 174};
    // The upper bound must follow the length of codes, whose seven entries have indexes 0 to 6.
    if (index < 0 || index > 6)
        return false;
    SimulatedKeyboardEvent().sendKey(codes[index], false);
    return true;
}

// Index 0 raises and 1 lowers the brightness; false means that nothing was changed, also for a
// null device.
bool stepBrightness(VTDevice* device, int index)
{
    if (!device || (index != 0 && index != 1))
        return false;
    if (index == 0)
        device->increaseBrightness(kBrightnessStep);
    else
        device->decreaseBrightness(kBrightnessStep);
    return true;
}

// Checks only that the path leads to an existing file, not that its contents can be decoded.
// Existence comes first so that a missing path and a folder are logged differently.
bool isPlayableSoundFile(const QString& path, LogCategory log)
{
    const QFileInfo file(path);
    if (!file.exists()) {
        qCCritical(log) << "音频文件不存在";
        return false;
    }
    if (!file.isFile()) {
        qCCritical(log) << "无法识别当前音频文件路径！";
        return false;
    }
    return true;
}

} // namespace vt::actions
