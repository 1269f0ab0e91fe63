#pragma once

#include <QFlags>
#include <QJsonArray>
#include <QList>
#include <QString>

// The one table of built-in action identifiers and controller names. Every part of the program that treats an
// action or a controller specially asks this table by kind; the identifiers and names are written here (and in the
// readers of stored files), nowhere else. Identifiers are compared whole and case-sensitively, except the three
// families that are recognised by their beginning (see kindOf).
namespace vt::actions {

// What a built-in action does; a kind may have several identifiers (the text actions with and without the device's
// keyboard), and every identifier the table does not know is a plugin's (Plugin).
enum class ActionKind
{
    Plugin,
    OpenChild,
    BackToParent,
    ProfileRotate,
    PagePrevious,
    PageNext,
    PageChange,
    PageGoto,
    PageIndicator,
    DeviceBrightness,
    Website,
    Hotkey,
    HotkeySwitch,
    HardwareHotkey,
    Open,
    Text,
    Multimedia,
    MouseEvent,
    PlayAudio,
    StopAudio,
    MultiActionRoutine,
    MultiActionRandom,
    MultiActionDelay,
    KnobOperatingGroup,
    SystemVolume,
    Microphone,
    KnobVolume,
    KnobScreenBrightness,
    ObsStudio,
    Vmix,
    YouTubeChatMessage,
    YouTubeViewers,
    PlainText,
    NetworkUdp,
    QuickControl,
    TouchBarDispatchCenter,
    TouchBarFocusOnSearch,
    TouchBarSiri,
    TouchBarNotificationCenter,
    TouchBarDoNotDisturb,
    TouchBarScreenshot,
    TouchBarDictation,
    TouchBarInputMethod,
    TouchBarLaunchpad,
    TouchBarShowDesktop,
    TouchBarDesktopSaver,
    TouchBarIncreaseScreenBrightness,
    TouchBarDecreaseScreenBrightness,
    TouchBarPreviousTrack,
    TouchBarFastRewind,
    TouchBarPlayPause,
    TouchBarFastForward,
    TouchBarNextTrack,
    TouchBarVolumeUp,
    TouchBarVolumeDown,
    TouchBarMute,
    TouchBarScreenLock,
    TouchBarSleep,
};

enum class ActionFlag
{
    None = 0,
    // A key runs it when it is let go rather than when it is pressed.
    ReleaseTime = 1 << 0,
    // The record carries child actions ("Actions").
    Group = 1 << 1,
    // A text action whose text is a secret.
    Secret = 1 << 2,
    // The action catalogue never lists it.
    HiddenInCatalogue = 1 << 3,
    // One of the predefined hotkeys of the catalogue, recognised by the beginning of its identifier.
    PredefinedHotkey = 1 << 4,
    // A hotkey a knob plays by the direction of its turn.
    KnobHotkey = 1 << 5,
    // Stands for every identifier that begins with it.
    Prefix = 1 << 6,
};
Q_DECLARE_FLAGS(ActionFlags, ActionFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(ActionFlags)

// Which models the action catalogue offers a built-in action on; None for an action it has no rule for.
enum class CatalogueOffer
{
    None,
    Combined,
    CombinedWithoutSoundboard,
    CombinedWithoutObsStudio,
    CombinedWithoutVmix,
    CombinedWithoutYoutube,
    TouchBarGroup,
    Family2,
    QuickControlGroup,
    Microphone,
    VolumeKnob,
    Family4,
    Family5,
    Udp,
    Brightness,
    Nowhere,
};

// The groups of built-in identifiers the inspector and the tiles treat alike, by the identifier's first word.
enum class ActionGroup
{
    Other,
    Profile,
    Page,
    TouchBar,
};

// The input cell a tile stands for; a name outside the table reads as Other.
enum class Controller
{
    Keypad,
    Knob,
    Information,
    SecondaryScreen,
    // A hardware button of the on-screen device.
    Button,
    Other,
};

struct ActionEntry
{
    QString identifier;
    ActionKind kind = ActionKind::Plugin;
    ActionFlags flags;
    CatalogueOffer offer = CatalogueOffer::None;
};

// The entry of an identifier, or of the family it begins with; a plugin's identifier gets an entry of kind Plugin
// with no flags.
const ActionEntry& entryOf(const QString& identifier);
// The entry listed under exactly this identifier; nullptr for any other (a family's member the table does not list).
const ActionEntry* exactEntryOf(const QString& identifier);
ActionKind kindOf(const QString& identifier);
bool hasFlag(const QString& identifier, ActionFlag flag);
// The first identifier of the kind in table order (the one a new record is given); empty for Plugin.
QString identifierOf(ActionKind kind);
bool isKind(const QString& identifier, ActionKind kind);
// Every entry in table order.
const QList<ActionEntry>& entries();
ActionGroup groupOf(const QString& identifier);
// Whether the identifier is one of this program's own (begins with its built-in prefix).
bool isBuiltInIdentifier(const QString& identifier);
// The identifier with the built-in prefix taken off ("system.open"); the identifier itself when it has none.
QString shortForm(const QString& identifier);
// The built-in identifier of a short form.
QString fromShortForm(const QString& shortForm);

Controller controllerOf(const QString& name);
QString controllerName(Controller controller);
inline bool isController(const QString& name, Controller controller)
{
    return controllerOf(name) == controller;
}
// Whether an action that declares these controllers (its manifest's "Controllers") can sit on the named one, under
// any of that controller's names; an action that declares none is a key's.
bool isOfferedOn(const QJsonArray& declared, const QString& controller);
// The name the declaration gives the named controller, which its plugin expects in the action's events: the name
// itself when declared so, else the first declared name of the same controller, else the name itself.
QString declaredName(const QJsonArray& declared, const QString& controller);

} // namespace vt::actions
