/*
 * Sorts action UUIDs into families by comparing strings, and finds the system function of a
 * touch-bar UUID. Nearly every test goes through isBuiltIn, which puts the common prefix before a
 * short suffix and compares the whole result; the hotkey families also accept some UUIDs by their
 * beginning. No state is kept apart from the touch-bar table, which is built once.
 */
#include "actions/actionfamilies.h"

#include "platform/system/touchbarcontrol.h"

#include <QHash>

namespace vt::actions {

// For example, "system.text" gives "com.corvel.vantor.system.text". The suffix is read as Latin-1
// and carries no leading dot, since the prefix already ends in one.
QString builtIn(const char* suffix)
{
    return QStringLiteral("com.corvel.vantor.") + QLatin1String(suffix);
}

bool isBuiltIn(const QString& uuid, const char* suffix)
{
    return uuid == builtIn(suffix);
}

// The prefix tests accept any ending, but "com.corvel.vantor.system.hotkey" does not begin with
// "com.corvel.vantor.hotkey" and so needs its own exact test. The OBS shortcut actions belong here
// and not to isObsFamily.
bool isHotkeyFamily(const QString& uuid)
{
    return isBuiltIn(uuid, "system.hotkey") || isBuiltIn(uuid, "hardware.system.hotkey")
        || uuid.startsWith(QLatin1String("com.corvel.vantor.hotkey"))
        || uuid.startsWith(QLatin1String("com.quenby.vantor.knob.hotkey")) || isBuiltIn(uuid, "obsstudio.shortcutup")
        || isBuiltIn(uuid, "obsstudio.shortcutdn");
}

// "hardware.system.hotkey" is not matched here despite its name; isHotkeyFamily takes it.
bool isHardwareHotkeyFamily(const QString& uuid)
{
    return isBuiltIn(uuid, "system.super.hotkey") || uuid.startsWith(QLatin1String("com.corvel.vantor.super.hotkey"));
}

// Password actions count as text too, so a caller that must treat secrets differently has to ask
// isPasswordAction as well.
bool isTextFamily(const QString& uuid)
{
    return isBuiltIn(uuid, "system.text") || isBuiltIn(uuid, "hardware.system.text") || isPasswordAction(uuid);
}

bool isPasswordAction(const QString& uuid)
{
    return isBuiltIn(uuid, "system.password") || isBuiltIn(uuid, "hardware.system.password");
}

bool isObsFamily(const QString& uuid)
{
    static const char* const members[]
        = {"obsstudio.record", "obsstudio.stream", "obsstudio.virtualcamera", "obsstudio.scene", "obsstudio.source",
            "obsstudio.mixeraudio", "obsstudio.studiomode", "obsstudio.screenshot", "obsstudio.transition"};
    for (const char* member : members) {
        if (isBuiltIn(uuid, member))
            return true;
    }
    return false;
}

// The overload taking an ActionKind has its own table of the same functions, so a new touch-bar
// action needs an entry in both for the two lookups to agree. An unknown UUID gives nullptr, which
// must be checked before the call.
TouchBarFunction touchBarFunction(const QString& uuid)
{
    static const QHash<QString, TouchBarFunction> functions {
        {builtIn("touchbar.dispatchcenter"), &TouchBarControl::dispatchCenter},
        {builtIn("touchbar.focusonsearch"), &TouchBarControl::focusOnSearch},
        {builtIn("touchbar.siri"), &TouchBarControl::siri},
        {builtIn("touchbar.notificationcenter"), &TouchBarControl::notificationCenter},
        {builtIn("touchbar.dndmode"), &TouchBarControl::doNotDisturbMode},
        {builtIn("touchbar.screenshot"), &TouchBarControl::screenshot},
        {builtIn("touchbar.dictation"), &TouchBarControl::dictation},
        {builtIn("touchbar.inputmethod"), &TouchBarControl::inputMethod},
        {builtIn("touchbar.launchpad"), &TouchBarControl::launchpad},
        {builtIn("touchbar.showdesktop"), &TouchBarControl::showDesktop},
        {builtIn("touchbar.desktopsaver"), &TouchBarControl::desktopSaver},
        {builtIn("touchbar.increasescreenbrightness"), &TouchBarControl::increaseScreenBrightness},
        {builtIn("touchbar.decreasescreenbrightness"), &TouchBarControl::decreaseScreenBrightness},
        {builtIn("touchbar.previoustrack"), &TouchBarControl::previousTrack},
        {builtIn("touchbar.fastrewind"), &TouchBarControl::fastRewind},
        {builtIn("touchbar.playpause"), &TouchBarControl::playpause},
        {builtIn("touchbar.fastforward"), &TouchBarControl::fastForward},
        {builtIn("touchbar.nexttrack"), &TouchBarControl::nextTrack},
        {builtIn("touchbar.volumeup"), &TouchBarControl::volumeUp},
        {builtIn("touchbar.volumedown"), &TouchBarControl::volumeDown},
        {builtIn("touchbar.mute"), &TouchBarControl::mute},
        {builtIn("touchbar.screenlock"), &TouchBarControl::screenLock},
        {builtIn("touchbar.sleep"), &TouchBarControl::sleep},
    };
    return functions.value(uuid, nullptr);
}

} // namespace vt::actions
