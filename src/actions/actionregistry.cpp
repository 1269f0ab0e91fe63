/*
 * Classifies action identifiers and controller names for the rest of the program, from two
 * constant lists built on first use. An identifier goes through entryOf, which tries a hash of
 * complete identifiers, then the prefix families, and finally a shared plugin entry, so a lookup
 * gives an entry even for an unknown identifier. The kind and flag queries are thin layers over
 * that lookup, while the group and built-in tests look only at how the identifier begins and never
 * consult the table. Controller names are resolved through their own list, where one controller
 * may have several names, and the manifest checks at the end build on it.
 */
#include "actions/actionregistry.h"

#include <QHash>
#include <QPair>

namespace vt::actions {

namespace {

// Shared by the built-in test, shortForm and fromShortForm, so that taking the prefix off and
// putting it back stay exact inverses. The closing dot belongs to it: without it a short form
// would begin with a dot.
const QString& builtInPrefix()
{
    static const QString prefix = QStringLiteral("com.corvel.vantor.");
    return prefix;
}

// In the catalogue's order of groups. An entry flagged Prefix stands for every identifier that begins with it.
const QList<ActionEntry>& table()
{
    // Row order carries meaning beyond the catalogue: identifierOf returns the first row of a
    // kind, so putting another Text row above system.text would change the identifier it gives for
    // Text. Keep identifiers unique, because byIdentifier keeps only the last of two equal ones. A
    // row flagged Prefix also matches as a complete identifier. A listed member of a family, such
    // as hotkey.browser.back, needs its own flags in full, since nothing is inherited from the
    // family's row.
    static const QList<ActionEntry> rows {
        {QStringLiteral("com.corvel.vantor.profile.openchild"), ActionKind::OpenChild, ActionFlag::ReleaseTime,
            CatalogueOffer::Combined},
        {QStringLiteral("com.corvel.vantor.profile.backtoparent"), ActionKind::BackToParent, ActionFlag::ReleaseTime,
            CatalogueOffer::None},
        {QStringLiteral("com.corvel.vantor.profile.rotate"), ActionKind::ProfileRotate, ActionFlag::ReleaseTime,
            CatalogueOffer::Combined},
        {QStringLiteral("com.corvel.vantor.page.previous"), ActionKind::PagePrevious, ActionFlag::ReleaseTime,
            CatalogueOffer::Combined},
        {QStringLiteral("com.corvel.vantor.page.next"), ActionKind::PageNext, ActionFlag::ReleaseTime,
            CatalogueOffer::Combined},
        {QStringLiteral("com.corvel.vantor.page.change"), ActionKind::PageChange, ActionFlags(),
            CatalogueOffer::Combined},
        {QStringLiteral("com.corvel.vantor.page.goto"), ActionKind::PageGoto, ActionFlag::ReleaseTime,
            CatalogueOffer::Combined},
        {QStringLiteral("com.corvel.vantor.page.indicator"), ActionKind::PageIndicator, ActionFlags(),
            CatalogueOffer::Combined},
        {QStringLiteral("com.corvel.vantor.device.brightness"), ActionKind::DeviceBrightness, ActionFlags(),
            CatalogueOffer::Brightness},
        {QStringLiteral("com.corvel.vantor.system.website"), ActionKind::Website, ActionFlags(),
            CatalogueOffer::Combined},
        {QStringLiteral("com.corvel.vantor.system.hotkey"), ActionKind::Hotkey, ActionFlag::KnobHotkey,
            CatalogueOffer::Combined},
        {QStringLiteral("com.corvel.vantor.system.hotkeySwitch"), ActionKind::HotkeySwitch, ActionFlags(),
            CatalogueOffer::Combined},
        {QStringLiteral("com.corvel.vantor.system.super.hotkey"), ActionKind::HardwareHotkey, ActionFlags(),
            CatalogueOffer::Nowhere},
        {QStringLiteral("com.corvel.vantor.super.hotkey"), ActionKind::HardwareHotkey,
            ActionFlag::PredefinedHotkey | ActionFlag::Prefix, CatalogueOffer::Combined},
        {QStringLiteral("com.corvel.vantor.hotkey"), ActionKind::Hotkey,
            ActionFlag::PredefinedHotkey | ActionFlag::Prefix, CatalogueOffer::Combined},
        {QStringLiteral("com.quenby.vantor.knob.hotkey"), ActionKind::Hotkey,
            ActionFlag::PredefinedHotkey | ActionFlag::Prefix | ActionFlag::KnobHotkey, CatalogueOffer::Combined},
        {QStringLiteral("com.corvel.vantor.hardware.system.hotkey"), ActionKind::Hotkey, ActionFlags(),
            CatalogueOffer::Combined},
        {QStringLiteral("com.corvel.vantor.system.text"), ActionKind::Text, ActionFlags(), CatalogueOffer::Combined},
        {QStringLiteral("com.corvel.vantor.hardware.system.text"), ActionKind::Text, ActionFlags(),
            CatalogueOffer::Combined},
        {QStringLiteral("com.corvel.vantor.system.password"), ActionKind::Text, ActionFlag::Secret,
            CatalogueOffer::Combined},
        {QStringLiteral("com.corvel.vantor.hardware.system.password"), ActionKind::Text, ActionFlag::Secret,
            CatalogueOffer::Combined},
        {QStringLiteral("com.corvel.vantor.system.open"), ActionKind::Open, ActionFlags(), CatalogueOffer::Combined},
        {QStringLiteral("com.corvel.vantor.system.multimedia"), ActionKind::Multimedia, ActionFlags(),
            CatalogueOffer::Combined},
        {QStringLiteral("com.corvel.vantor.mouse.event"), ActionKind::MouseEvent, ActionFlags(),
            CatalogueOffer::Combined},
        {QStringLiteral("com.corvel.vantor.multiactions.routine"), ActionKind::MultiActionRoutine, ActionFlag::Group,
            CatalogueOffer::Combined},
        {QStringLiteral("com.corvel.vantor.multiactions.random"), ActionKind::MultiActionRandom,
            ActionFlag::Group | ActionFlag::ReleaseTime, CatalogueOffer::Combined},
        {QStringLiteral("com.corvel.vantor.multiactions.delay"), ActionKind::MultiActionDelay, ActionFlags(),
            CatalogueOffer::Combined},
        {QStringLiteral("com.corvel.vantor.touchbar.volume"), ActionKind::KnobVolume, ActionFlags(),
            CatalogueOffer::Combined},
        {QStringLiteral("com.corvel.vantor.touchbar.screen.brightness"), ActionKind::KnobScreenBrightness,
            ActionFlags(), CatalogueOffer::Combined},
        {QStringLiteral("com.corvel.vantor.soundboard.playaudio"), ActionKind::PlayAudio, ActionFlags(),
            CatalogueOffer::CombinedWithoutSoundboard},
        {QStringLiteral("com.corvel.vantor.soundboard.stopaudioplay"), ActionKind::StopAudio, ActionFlags(),
            CatalogueOffer::CombinedWithoutSoundboard},
        {QStringLiteral("com.corvel.vantor.obsstudio.record"), ActionKind::ObsStudio, ActionFlags(),
            CatalogueOffer::CombinedWithoutObsStudio},
        {QStringLiteral("com.corvel.vantor.obsstudio.stream"), ActionKind::ObsStudio, ActionFlags(),
            CatalogueOffer::CombinedWithoutObsStudio},
        {QStringLiteral("com.corvel.vantor.obsstudio.virtualcamera"), ActionKind::ObsStudio, ActionFlags(),
            CatalogueOffer::CombinedWithoutObsStudio},
        {QStringLiteral("com.corvel.vantor.obsstudio.scene"), ActionKind::ObsStudio, ActionFlags(),
            CatalogueOffer::CombinedWithoutObsStudio},
        {QStringLiteral("com.corvel.vantor.obsstudio.source"), ActionKind::ObsStudio, ActionFlags(),
            CatalogueOffer::CombinedWithoutObsStudio},
        {QStringLiteral("com.corvel.vantor.obsstudio.mixeraudio"), ActionKind::ObsStudio, ActionFlags(),
            CatalogueOffer::CombinedWithoutObsStudio},
        {QStringLiteral("com.corvel.vantor.obsstudio.studiomode"), ActionKind::ObsStudio, ActionFlags(),
            CatalogueOffer::CombinedWithoutObsStudio},
        {QStringLiteral("com.corvel.vantor.obsstudio.screenshot"), ActionKind::ObsStudio, ActionFlags(),
            CatalogueOffer::CombinedWithoutObsStudio},
        {QStringLiteral("com.corvel.vantor.obsstudio.transition"), ActionKind::ObsStudio, ActionFlags(),
            CatalogueOffer::CombinedWithoutObsStudio},
        {QStringLiteral("com.corvel.vantor.obsstudio.shortcutup"), ActionKind::Hotkey, ActionFlags(),
            CatalogueOffer::CombinedWithoutObsStudio},
        {QStringLiteral("com.corvel.vantor.obsstudio.shortcutdn"), ActionKind::Hotkey, ActionFlags(),
            CatalogueOffer::CombinedWithoutObsStudio},
        {QStringLiteral("com.corvel.vantor.vmix.shortcut"), ActionKind::Vmix, ActionFlags(),
            CatalogueOffer::CombinedWithoutVmix},
        {QStringLiteral("com.corvel.vantor.youtube.chatmessage"), ActionKind::YouTubeChatMessage, ActionFlags(),
            CatalogueOffer::CombinedWithoutYoutube},
        {QStringLiteral("com.corvel.vantor.youtube.viewers"), ActionKind::YouTubeViewers, ActionFlags(),
            CatalogueOffer::CombinedWithoutYoutube},
        {QStringLiteral("com.corvel.vantor.touchbar.dispatchcenter"), ActionKind::TouchBarDispatchCenter, ActionFlags(),
            CatalogueOffer::TouchBarGroup},
        {QStringLiteral("com.corvel.vantor.touchbar.focusonsearch"), ActionKind::TouchBarFocusOnSearch, ActionFlags(),
            CatalogueOffer::TouchBarGroup},
        {QStringLiteral("com.corvel.vantor.touchbar.siri"), ActionKind::TouchBarSiri, ActionFlags(),
            CatalogueOffer::TouchBarGroup},
        {QStringLiteral("com.corvel.vantor.touchbar.notificationcenter"), ActionKind::TouchBarNotificationCenter,
            ActionFlags(), CatalogueOffer::TouchBarGroup},
        {QStringLiteral("com.corvel.vantor.touchbar.dndmode"), ActionKind::TouchBarDoNotDisturb, ActionFlags(),
            CatalogueOffer::TouchBarGroup},
        {QStringLiteral("com.corvel.vantor.touchbar.screenshot"), ActionKind::TouchBarScreenshot, ActionFlags(),
            CatalogueOffer::TouchBarGroup},
        {QStringLiteral("com.corvel.vantor.touchbar.dictation"), ActionKind::TouchBarDictation, ActionFlags(),
            CatalogueOffer::TouchBarGroup},
        {QStringLiteral("com.corvel.vantor.touchbar.inputmethod"), ActionKind::TouchBarInputMethod, ActionFlags(),
            CatalogueOffer::TouchBarGroup},
        {QStringLiteral("com.corvel.vantor.touchbar.launchpad"), ActionKind::TouchBarLaunchpad, ActionFlags(),
            CatalogueOffer::TouchBarGroup},
        {QStringLiteral("com.corvel.vantor.touchbar.showdesktop"), ActionKind::TouchBarShowDesktop, ActionFlags(),
            CatalogueOffer::TouchBarGroup},
        {QStringLiteral("com.corvel.vantor.touchbar.desktopsaver"), ActionKind::TouchBarDesktopSaver, ActionFlags(),
            CatalogueOffer::TouchBarGroup},
        {QStringLiteral("com.corvel.vantor.touchbar.screenlock"), ActionKind::TouchBarScreenLock, ActionFlags(),
            CatalogueOffer::TouchBarGroup},
        {QStringLiteral("com.corvel.vantor.touchbar.sleep"), ActionKind::TouchBarSleep, ActionFlags(),
            CatalogueOffer::TouchBarGroup},
        {QStringLiteral("com.corvel.vantor.touchbar.increasescreenbrightness"),
            ActionKind::TouchBarIncreaseScreenBrightness, ActionFlags(), CatalogueOffer::TouchBarGroup},
        {QStringLiteral("com.corvel.vantor.touchbar.decreasescreenbrightness"),
            ActionKind::TouchBarDecreaseScreenBrightness, ActionFlags(), CatalogueOffer::TouchBarGroup},
        {QStringLiteral("com.corvel.vantor.touchbar.previoustrack"), ActionKind::TouchBarPreviousTrack, ActionFlags(),
            CatalogueOffer::TouchBarGroup},
        {QStringLiteral("com.corvel.vantor.touchbar.fastrewind"), ActionKind::TouchBarFastRewind, ActionFlags(),
            CatalogueOffer::TouchBarGroup},
        {QStringLiteral("com.corvel.vantor.touchbar.playpause"), ActionKind::TouchBarPlayPause, ActionFlags(),
            CatalogueOffer::TouchBarGroup},
        {QStringLiteral("com.corvel.vantor.touchbar.fastforward"), ActionKind::TouchBarFastForward, ActionFlags(),
            CatalogueOffer::TouchBarGroup},
        {QStringLiteral("com.corvel.vantor.touchbar.nexttrack"), ActionKind::TouchBarNextTrack, ActionFlags(),
            CatalogueOffer::TouchBarGroup},
        {QStringLiteral("com.corvel.vantor.touchbar.volumeup"), ActionKind::TouchBarVolumeUp, ActionFlags(),
            CatalogueOffer::TouchBarGroup},
        {QStringLiteral("com.corvel.vantor.touchbar.volumedown"), ActionKind::TouchBarVolumeDown, ActionFlags(),
            CatalogueOffer::TouchBarGroup},
        {QStringLiteral("com.corvel.vantor.touchbar.mute"), ActionKind::TouchBarMute, ActionFlags(),
            CatalogueOffer::TouchBarGroup},
        {QStringLiteral("com.corvel.vantor.hotkey.browser.back"), ActionKind::Hotkey, ActionFlag::PredefinedHotkey,
            CatalogueOffer::Family2},
        {QStringLiteral("com.corvel.vantor.hotkey.browser.forward"), ActionKind::Hotkey, ActionFlag::PredefinedHotkey,
            CatalogueOffer::Family2},
        {QStringLiteral("com.corvel.vantor.hotkey.browser.refresh"), ActionKind::Hotkey, ActionFlag::PredefinedHotkey,
            CatalogueOffer::Family2},
        {QStringLiteral("com.corvel.vantor.hotkey.browser.collect"), ActionKind::Hotkey, ActionFlag::PredefinedHotkey,
            CatalogueOffer::Family2},
        {QStringLiteral("com.corvel.vantor.quickcontrol.sleep"), ActionKind::QuickControl, ActionFlags(),
            CatalogueOffer::QuickControlGroup},
        {QStringLiteral("com.corvel.vantor.hotkey.quickcontrol.switchscreen"), ActionKind::Hotkey,
            ActionFlag::PredefinedHotkey, CatalogueOffer::QuickControlGroup},
        {QStringLiteral("com.corvel.vantor.hotkey.quickcontrol.speechrecognition"), ActionKind::Hotkey,
            ActionFlag::PredefinedHotkey, CatalogueOffer::QuickControlGroup},
        {QStringLiteral("com.corvel.vantor.hotkey.quickcontrol.displaydesktop"), ActionKind::Hotkey,
            ActionFlag::PredefinedHotkey, CatalogueOffer::QuickControlGroup},
        {QStringLiteral("com.corvel.vantor.hotkey.quickcontrol.mute"), ActionKind::Hotkey, ActionFlag::PredefinedHotkey,
            CatalogueOffer::QuickControlGroup},
        {QStringLiteral("com.corvel.vantor.hotkey.quickcontrol.volumedown"), ActionKind::Hotkey,
            ActionFlag::PredefinedHotkey, CatalogueOffer::QuickControlGroup},
        {QStringLiteral("com.corvel.vantor.hotkey.quickcontrol.volumeup"), ActionKind::Hotkey,
            ActionFlag::PredefinedHotkey, CatalogueOffer::QuickControlGroup},
        {QStringLiteral("com.corvel.vantor.quicktool.calculator"), ActionKind::QuickControl, ActionFlags(),
            CatalogueOffer::QuickControlGroup},
        {QStringLiteral("com.corvel.vantor.hotkey.quicktool.emoticons"), ActionKind::Hotkey,
            ActionFlag::PredefinedHotkey, CatalogueOffer::QuickControlGroup},
        {QStringLiteral("com.corvel.vantor.hotkey.quicktool.notification"), ActionKind::Hotkey,
            ActionFlag::PredefinedHotkey, CatalogueOffer::QuickControlGroup},
        {QStringLiteral("com.corvel.vantor.hotkey.quicktool.taskmanager"), ActionKind::Hotkey,
            ActionFlag::PredefinedHotkey, CatalogueOffer::QuickControlGroup},
        {QStringLiteral("com.corvel.vantor.quicktool.controlpanel"), ActionKind::QuickControl, ActionFlags(),
            CatalogueOffer::QuickControlGroup},
        {QStringLiteral("com.corvel.vantor.quicktool.mail"), ActionKind::QuickControl, ActionFlag::HiddenInCatalogue,
            CatalogueOffer::None},
        {QStringLiteral("com.corvel.vantor.quicktool.music"), ActionKind::QuickControl, ActionFlag::HiddenInCatalogue,
            CatalogueOffer::None},
        {QStringLiteral("com.corvel.vantor.quicktool.homepage"), ActionKind::QuickControl,
            ActionFlag::HiddenInCatalogue, CatalogueOffer::None},
        {QStringLiteral("com.corvel.vantor.quickcontrol.microphone"), ActionKind::Microphone, ActionFlags(),
            CatalogueOffer::Microphone},
        {QStringLiteral("com.corvel.vantor.system.volume"), ActionKind::SystemVolume, ActionFlags(),
            CatalogueOffer::VolumeKnob},
        {QStringLiteral("com.corvel.vantor.system.KnobOperatingGroup"), ActionKind::KnobOperatingGroup,
            ActionFlag::Group, CatalogueOffer::Family4},
        {QStringLiteral("com.corvel.vantor.plain.text"), ActionKind::PlainText, ActionFlags(), CatalogueOffer::Family5},
        {QStringLiteral("com.corvel.vantor.network.udp"), ActionKind::NetworkUdp, ActionFlags(), CatalogueOffer::Udp},
    };
    return rows;
}

// Maps each identifier to its row's position in table(). It is built once, on the first lookup,
// and is never updated afterwards, which holds only because the table itself is constant.
const QHash<QString, int>& byIdentifier()
{
    static const QHash<QString, int> index = [] {
        QHash<QString, int> built;
        // Prefix rows are indexed like the others, so a family's bare identifier is found here
        // without the prefix search. Inserting an identifier a second time would replace the
        // earlier position.
        for (int i = 0; i < table().size(); ++i)
            built.insert(table().at(i).identifier, i);
        return built;
    }();
    return index;
}

// The shared answer for identifiers that match no row, made of the defaults of ActionEntry: kind
// Plugin, no flags, offer None. Its identifier field is empty, so a caller that needs the plugin's
// identifier must keep the one it asked with.
const ActionEntry& pluginEntry()
{
    static const ActionEntry entry;
    return entry;
}

// Pairs a controller with one of its stored names. The list may hold several rows for one
// controller but should hold a name only once, as controllerOf stops at the first match.
struct ControllerRow
{
    Controller controller;
    QString name;
};

// The controller strings of stored actions and layouts; a controller's first row gives its name. Plugins made with the
// common SDK call a knob a dial, "Encoder", in their manifests and expect that name in the events of its actions.
const QList<ControllerRow>& controllers()
{
    static const QList<ControllerRow> rows {
        {Controller::Keypad, QStringLiteral("Keypad")},
        {Controller::Knob, QStringLiteral("Knob")},
        {Controller::Knob, QStringLiteral("Encoder")},
        {Controller::Information, QStringLiteral("Information")},
        {Controller::SecondaryScreen, QStringLiteral("SecondaryScreen")},
        {Controller::Button, QStringLiteral("btn")},
    };
    return rows;
}

} // namespace

// Returns a pointer into the static table, so the caller must not delete it and may keep it. A
// family member without a row of its own gives nullptr here although entryOf finds its family.
const ActionEntry* exactEntryOf(const QString& identifier)
{
    // The iterator is checked before its value is used because position 0 is a real row: a plain
    // value() lookup would return 0 for an unknown identifier and so turn it into
    // profile.openchild.
    const auto found = byIdentifier().constFind(identifier);
    return found == byIdentifier().constEnd() ? nullptr : &table().at(found.value());
}

// The most specific match wins: a complete identifier, then a family, then the plugin entry. For a
// family match the returned identifier is the family's beginning, not the identifier asked for.
// The reference points to static data and stays valid after the call.
const ActionEntry& entryOf(const QString& identifier)
{
    // The exact lookup must come first. The identifier com.corvel.vantor.hotkey.browser.back also
    // begins with the family com.corvel.vantor.hotkey; trying families first would give it the
    // offer Combined instead of its own Family2.
    if (const ActionEntry* exact = exactEntryOf(identifier))
        return *exact;
    // A plugin's identifier is looked up on every key press: only the few family entries are tried.
    static const QList<const ActionEntry*> families = [] {
        QList<const ActionEntry*> found;
        // The loop variable must stay a reference: the list stores addresses of table rows, and a
        // copy's address would dangle after each pass. The addresses hold because the table is
        // never changed.
        for (const ActionEntry& entry : table()) {
            if (entry.flags.testFlag(ActionFlag::Prefix))
                found.append(&entry);
        }
        return found;
    }();
    // The first family that matches wins. The present beginnings do not overlap, so their order
    // makes no difference; if one family's beginning ever extends another's, the longer one has to
    // stand earlier in the table.
    for (const ActionEntry* family : families) {
        if (identifier.startsWith(family->identifier))
            return *family;
    }
    // Reached also for an empty identifier, and for one with the built-in prefix that has neither
    // a row nor a family.
    return pluginEntry();
}

// Goes through the family search too, so an unlisted identifier such as
// com.corvel.vantor.super.hotkey.x yields HardwareHotkey.
ActionKind kindOf(const QString& identifier)
{
    return entryOf(identifier).kind;
}

// A family member answers with its family's flags, including Prefix itself, so testing for Prefix
// does not tell a family's own row from its members. Asking for None is true only when the entry
// has no flags at all.
bool hasFlag(const QString& identifier, ActionFlag flag)
{
    return entryOf(identifier).flags.testFlag(flag);
}

// Asking for Plugin is true for every identifier that matches neither a row nor a family, the
// empty one included.
bool isKind(const QString& identifier, ActionKind kind)
{
    return kindOf(identifier) == kind;
}

// Inverts the table once, on first use. Several identifiers share a kind, so going from identifier
// to kind and back may give a different one: system.password has kind Text, and Text gives
// system.text.
QString identifierOf(ActionKind kind)
{
    static const QHash<ActionKind, QString> first = [] {
        QHash<ActionKind, QString> built;
        for (const ActionEntry& entry : table()) {
            // Keeps the earliest row, since insert would otherwise overwrite it. For Hotkey that
            // is system.hotkey; without the test it would be the last such row,
            // hotkey.quicktool.taskmanager. For HardwareHotkey it also means a complete identifier
            // is returned, because system.super.hotkey stands above the super.hotkey family row.
            if (!built.contains(entry.kind))
                built.insert(entry.kind, entry.identifier);
        }
        return built;
    }();
    // A kind that has no row gives an empty string, which callers must not store as an identifier.
    return first.value(kind);
}

// Hands out the table itself, not a copy, so references to its entries stay valid. The list
// includes the Prefix rows, whose identifiers stand for whole families, and the rows flagged
// HiddenInCatalogue; a caller that lists actions has to deal with both.
const QList<ActionEntry>& entries()
{
    return table();
}

ActionGroup groupOf(const QString& identifier)
{
    // The closing dots make the match end at a whole word; without them an identifier that starts
    // with a longer word, such as pages.x, would fall into Page. No beginning here extends
    // another, so the order is free.
    static const QList<QPair<QString, ActionGroup>> groups {
        {QStringLiteral("com.corvel.vantor.profile."), ActionGroup::Profile},
        {QStringLiteral("com.corvel.vantor.page."), ActionGroup::Page},
        {QStringLiteral("com.corvel.vantor.touchbar."), ActionGroup::TouchBar},
    };
    for (const auto& group : groups) {
        if (identifier.startsWith(group.first))
            return group.second;
    }
    return ActionGroup::Other;
}

// Tells who owns the name, not whether the table knows it: an unlisted identifier with this prefix
// is built in here, yet kindOf gives Plugin for it. The comparison is case-sensitive.
bool isBuiltInIdentifier(const QString& identifier)
{
    return identifier.startsWith(builtInPrefix());
}

// The prefix is checked before it is cut, so a plugin's identifier passes through whole. An
// identifier that is just the prefix gives an empty string.
QString shortForm(const QString& identifier)
{
    return isBuiltInIdentifier(identifier) ? identifier.mid(builtInPrefix().size()) : identifier;
}

// Adds the prefix without looking at the text, so system.open becomes
// com.corvel.vantor.system.open. Pass only what shortForm cut from a built-in identifier: a
// plugin's identifier, which shortForm returns unchanged, would get a prefix that does not belong
// to it.
QString fromShortForm(const QString& shortForm)
{
    return builtInPrefix() + shortForm;
}

// Matches the stored spelling exactly, case included. Both Knob and Encoder give Controller::Knob,
// and a hardware button is found as btn, so the text Button reads as Other.
Controller controllerOf(const QString& name)
{
    for (const ControllerRow& row : controllers()) {
        if (row.name == name)
            return row.controller;
    }
    return Controller::Other;
}

// Takes the first row of the controller, so Knob gives the name Knob and never Encoder. A name
// read through controllerOf and written back this way therefore changes from Encoder to Knob; use
// declaredName where a plugin's own spelling matters.
QString controllerName(Controller controller)
{
    for (const ControllerRow& row : controllers()) {
        if (row.controller == controller)
            return row.name;
    }
    // Other has no row, so it ends here with a null string. The original text of an unknown name
    // cannot be recovered from its enumerator.
    return QString();
}

// Compares by controller as well as by text, so an action that declares only Encoder is accepted
// for Knob, and the other way round.
bool isOfferedOn(const QJsonArray& declared, const QString& controller)
{
    // An empty declaration must be settled before the loop, which would find nothing in it and
    // refuse the keypad too.
    if (declared.isEmpty())
        return isController(controller, Controller::Keypad);
    const Controller kind = controllerOf(controller);
    // A name outside the list matches only by its exact text. Without the test for Other, two
    // different unknown names would both read as Other and count as the same controller. An
    // element that is not a string reads as an empty name.
    for (const QJsonValue& value : declared) {
        const QString name = value.toString();
        if (name == controller || (kind != Controller::Other && controllerOf(name) == kind))
            return true;
    }
    return false;
}

// Gives back a name in each case, even when the action does not declare the controller at all, so
// the result is no sign that the action fits; isOfferedOn answers that.
QString declaredName(const QJsonArray& declared, const QString& controller)
{
    // The exact spelling is looked for across the whole array first. With Encoder and Knob both
    // declared, asking for Knob must give Knob, although the alias search below would stop at
    // Encoder.
    if (declared.contains(QJsonValue(controller)))
        return controller;
    const Controller kind = controllerOf(controller);
    // Unknown names all read as Other, so going on would return the first unknown name declared,
    // which may be an unrelated one.
    if (kind == Controller::Other)
        return controller;
    // Finds the alias: with only Encoder declared, asking for Knob reads as Controller::Knob, the
    // declared name does too, and Encoder is returned.
    for (const QJsonValue& value : declared) {
        const QString name = value.toString();
        if (controllerOf(name) == kind)
            return name;
    }
    return controller;
}

} // namespace vt::actions
