// Key-event routing of VTActionCanvasWidget: a hardware report (code and state) of a keypad becomes an action on
// one of its tiles, a knob event, a scene switch or a display-mode change, by the model's routing family. Also the
// soundboard tile's state correction that a view asks for after loading a tile.

#include "actions/mediaplayer.h"
#include "appcore/utilities.h"
#include "devices/vtactioncanvaswidget.h"
#include "devices/vtdevicedisplaywidget.h"
#include "editions/modelcatalogue.h"
#include "platform/device/vtdevice.h"
#include "tiles/vtactioncanvaslabel.h"

#include <QMutexLocker>

#include <array>

namespace {

// How a model's codes are read. In the press-only families one report stands for a whole key press
// whatever its state, while the press-release families follow the state. None drops the report. A
// new family needs a name in familyOf and a case in routeKeyEvent as well.
enum class Family
{
    None,
    CatalogueMappedPressOnly,
    CatalogueMappedPressRelease,
    LocationCoded,
    FifteenKey,
    ThreeKnobPressOnly,
    ThreeKnobPressRelease,
    TouchStrip,
    FourKnob,
    SixKnob,
    OneKnob,
    Display,
};

// A model missing from the catalogue and a family string missing from the table both end as None,
// so routeKeyEvent ignores the keypad instead of reading its codes by the wrong rules.
Family familyOf(const QString& modelKey)
{
    static const QHash<QString, Family> families {
        {QStringLiteral("catalogueMappedPressOnly"), Family::CatalogueMappedPressOnly},
        {QStringLiteral("catalogueMappedPressRelease"), Family::CatalogueMappedPressRelease},
        {QStringLiteral("locationCoded"), Family::LocationCoded},
        {QStringLiteral("fifteenKey"), Family::FifteenKey},
        {QStringLiteral("threeKnobPressOnly"), Family::ThreeKnobPressOnly},
        {QStringLiteral("threeKnobPressRelease"), Family::ThreeKnobPressRelease},
        {QStringLiteral("touchStrip"), Family::TouchStrip},
        {QStringLiteral("fourKnob"), Family::FourKnob},
        {QStringLiteral("sixKnob"), Family::SixKnob},
        {QStringLiteral("oneKnob"), Family::OneKnob},
        {QStringLiteral("display"), Family::Display},
    };
    const ModelCatalogue::Model* model = ModelCatalogue::instance().model(modelKey);
    return model ? families.value(model->family, Family::None) : Family::None;
}

// Travels through emitSceneSwitch as a plain int, because this type is local to the file; that
// method casts it back, so both sides rely on these values.
enum class Scene
{
    Previous,
    Default,
    Next,
};

// One knob: its tile (by location, or by cell when the location is -1), its press and turn codes and their log lines
// (null for none).
struct Knob
{
    // Any value from 0 up is used as it stands, and column and row are then ignored.
    int location;
    int column;
    int row;
    // The three codes must be unique within one table, since findKnob stops at the first match.
    // Across tables they may differ in meaning: 0x33 is a press in ThreeKnobs but a clockwise turn
    // in OneKnob.
    int press;
    int counterClockwise;
    int clockwise;
    const char* pressLog;
    const char* counterClockwiseLog;
    const char* clockwiseLog;
};

// Three-knob keypads: knobs at fixed locations. Code 0x61 has no log line of its own.
constexpr std::array<Knob, 3> ThreeKnobs {{
    {8, -1, -1, 0x33, 0x90, 0x91, "0x33旋钮被按下", "0x90旋钮逆时针旋转", "0x91旋钮顺时针旋转"},
    {9, -1, -1, 0x34, 0x60, 0x61, "0x34旋钮被按下", "0x60旋钮逆时针旋转", nullptr},
    {7, -1, -1, 0x35, 0x50, 0x51, "0x35旋钮被按下", "0x50旋钮逆时针旋转", "0x51旋钮顺时针旋转"},
}};

// The four knobs fill columns 0 to 3 of row 2. Code 0x35 therefore presses the tile at column 1
// here, and the one at column 3 in FourKnobs.
constexpr std::array<Knob, 4> TouchStripKnobs {{
    {-1, 0, 2, 0x37, 0xA0, 0xA1, "1旋钮被按下", "1旋钮减", "1旋钮加"},
    {-1, 1, 2, 0x35, 0x50, 0x51, "2旋钮被按下", "2旋钮减", "2旋钮加"},
    {-1, 2, 2, 0x33, 0x90, 0x91, "3旋钮被按下", "3旋钮减", "3旋钮加"},
    {-1, 3, 2, 0x36, 0x70, 0x71, "4旋钮被按下", "4旋钮减", "4旋钮加"},
}};

// The four-knob keypad has the touch-strip keypad's codes with knobs 2 and 4 on each other's cells.
constexpr std::array<Knob, 4> FourKnobs {{
    {-1, 0, 2, 0x37, 0xA0, 0xA1, "1旋钮被按下", "1旋钮减", "1旋钮加"},
    {-1, 3, 2, 0x35, 0x50, 0x51, "2旋钮被按下", "2旋钮减", "2旋钮加"},
    {-1, 2, 2, 0x33, 0x90, 0x91, "3旋钮被按下", "3旋钮减", "3旋钮加"},
    {-1, 1, 2, 0x36, 0x70, 0x71, "4旋钮被按下", "4旋钮减", "4旋钮加"},
}};

// The knobs stand in columns 0 and 5, three rows each. Code 0x80, for example, is a
// counter-clockwise turn for the tile at column 5, row 2.
constexpr std::array<Knob, 6> SixKnobs {{
    {-1, 5, 2, 0x32, 0x80, 0x81, "J7旋钮被按下", "J7旋钮减", "J7旋钮加"},
    {-1, 0, 2, 0x33, 0x90, 0x91, "J5旋钮被按下", "J5旋钮减", "J5旋钮加"},
    {-1, 0, 1, 0x34, 0x60, 0x61, "J6旋钮被按下", "J6旋钮减", "J6旋钮加"},
    {-1, 0, 0, 0x35, 0x50, 0x51, "J8旋钮被按下", "J8旋钮减", "J8旋钮加"},
    {-1, 5, 1, 0x36, 0x70, 0x71, "J10旋钮被按下", "J10旋钮减", "J10旋钮加"},
    {-1, 5, 0, 0x37, 0xA0, 0xA1, "J9旋钮被按下", "J9旋钮减", "J9旋钮加"},
}};

// The one-knob keypad's knob sits at location 18; its press keeps the pressed look while held.
constexpr std::array<Knob, 1> OneKnob {{
    {18, -1, -1, 0x23, 0x32, 0x33, "旋钮按下", "旋钮减", "旋钮加"},
}};

// A code of one of the knobs: the knob, what the code does and its log line.
struct KnobCode
{
    // Null means the code belongs to no knob, and this is the field to test: the action then still
    // reads KnobPress, and a null log also occurs for a real knob.
    const Knob* knob = nullptr;
    KnobActionType action = KnobPress;
    const char* log = nullptr;
};

// The result points into the table passed in, so the table must outlive it; the file's constant
// tables do. Code 0x61 in ThreeKnobs gives the knob at location 9, a clockwise turn and a null
// log.
template<std::size_t N> KnobCode findKnob(const std::array<Knob, N>& knobs, int code)
{
    for (const Knob& knob : knobs) {
        if (knob.press == code)
            return {&knob, KnobPress, knob.pressLog};
        if (knob.counterClockwise == code)
            return {&knob, KnobCounterClockwise, knob.counterClockwiseLog};
        if (knob.clockwise == code)
            return {&knob, KnobClockwise, knob.clockwiseLog};
    }
    return {};
}

// Actions that run when the key is let go instead of when it goes down: press skips them and
// release runs them, so a press and its release still run them once.
bool isReleaseTimeAction(const QString& uuid)
{
    static const QStringList uuids {
        QStringLiteral("com.corvel.vantor.profile.rotate"),
        QStringLiteral("com.corvel.vantor.profile.backtoparent"),
        QStringLiteral("com.corvel.vantor.profile.openchild"),
        QStringLiteral("com.corvel.vantor.page.previous"),
        QStringLiteral("com.corvel.vantor.page.next"),
        QStringLiteral("com.corvel.vantor.page.goto"),
        QStringLiteral("com.corvel.vantor.multiactions.random"),
    };
    return uuids.contains(uuid);
}

// The first tile with the location wins; null when there is none, which callers must check before
// using the tile.
VTActionCanvasLabel* tileAtLocation(const QList<VTActionCanvasLabel*>& tiles, int location)
{
    for (VTActionCanvasLabel* tile : tiles) {
        if (tile->getLocation() == location)
            return tile;
    }
    return nullptr;
}

VTActionCanvasLabel* tileOfKnob(const QList<VTActionCanvasLabel*>& tiles, const QString& modelKey, const Knob& knob)
{
    const int location
        = knob.location >= 0 ? knob.location : Utilities::getLocationByCoordinates(modelKey, knob.column, knob.row);
    return tileAtLocation(tiles, location);
}

// For reports that are not split into press and release: one call stands for both halves, so the
// caller must not send the release separately.
void automaticPress(VTActionCanvasLabel* tile)
{
    tile->performAction(true, true, 50);
}

// The look changes first and the picture goes out before the action runs. An action may open a
// nested event loop, and the keypad already has its picture by then.
void press(VTActionCanvasLabel* tile)
{
    tile->onKeyDown(true);
    tile->sendThisPixmap();
    if (!isReleaseTimeAction(tile->getActionUUID()))
        tile->performActionKeyDown();
}

// A release-time action gets its key-down work here and no key-up. The action is read afresh, so
// if the tile's action changed while the key was held, the new one decides which branch runs.
void release(VTActionCanvasLabel* tile)
{
    tile->onKeyDown(false);
    tile->sendThisPixmap();
    if (isReleaseTimeAction(tile->getActionUUID()))
        tile->performActionKeyDown();
    else
        tile->performActionKeyUp();
}

// State 1 presses and 0 releases; any other value, such as 2, counts as a complete press.
void pressOrRelease(VTActionCanvasLabel* tile, int state)
{
    if (state == 1)
        press(tile);
    else if (state == 0)
        release(tile);
    else
        automaticPress(tile);
}

// The action runs on state 1 only, and state 0 just restores the look. Unlike pressOrRelease,
// other states do nothing.
void knobPressWithHeldLook(VTActionCanvasLabel* tile, int state)
{
    if (state == 1) {
        tile->onKeyDown(true);
        tile->sendThisPixmap();
        tile->performActionKnob(KnobPress, false);
    } else if (state == 0) {
        tile->onKeyDown(false);
        tile->sendThisPixmap();
    }
}

} // namespace

// Queues the report, then either leaves it to the routing under way or drains the queue itself. If
// B arrives while A's action runs, the call for B returns at once and the loop routes B after A,
// so arrival order is kept.
void VTActionCanvasWidget::handleKeyEvents(VTDevice* device, int code, int state)
{
    {
        // Held just for the append, and separate from the key lock, so a nested call can queue its
        // event while another is being routed.
        QMutexLocker pending(&m_pendingKeyMutex);
        m_pendingKeyEvents.append({QPointer<VTDevice>(device), code, state});
    }
    // An event that arrives while another is being routed (from a nested event loop that a tile's action runs, such
    // as a message box) waits in the queue for the routing that is under way, which takes it next. Blocking on the
    // key lock here instead would hang the main thread, which holds it.
    if (m_routingKeyEvents.exchange(true))
        return;
    for (;;) {
        PendingKeyEvent event;
        {
            QMutexLocker pending(&m_pendingKeyMutex);
            // The flag is cleared under the same lock as the emptiness check. A report appended
            // later then finds the flag false and starts its own routing; clearing it outside the
            // lock could strand a report that slipped in between.
            if (m_pendingKeyEvents.isEmpty()) {
                m_routingKeyEvents = false;
                break;
            }
            // The queue lock ends with this block, before routing starts; otherwise an event
            // arriving from within a tile's action would block on it.
            event = m_pendingKeyEvents.takeFirst();
        }
        // A device deleted while its event waited is dropped like a null device.
        if (!event.device)
            continue;
        QMutexLocker locker(&m_keyMutex);
        routeKeyEvent(event.device, event.code, event.state);
    }
}

// The tile must not be null. Both values go into one arg call, so a percent sign in the UUID is
// not taken for a placeholder.
void VTActionCanvasWidget::logKey(int location, VTActionCanvasLabel* tile)
{
    Q_EMIT sigPrintLog(
        QStringLiteral("按键%1被按下，UUID是'%2'").arg(QString::number(location), tile->getActionData().uuid));
}

// Needs a non-null device, which handleKeyEvents checks. Within a family, special codes such as
// knobs and scene switches are matched before plain keys, and a code that matches nothing is
// dropped quietly.
void VTActionCanvasWidget::routeKeyEvent(VTDevice* device, int code, int state)
{
    const QString modelKey = device->getCurrentDeviceUUID();
    const QList<VTActionCanvasLabel*> tiles = getDeviceActionCanvasLabel(modelKey, QString());
    // With no tiles nothing is routed, not even the scene and mode codes that need no tile.
    if (tiles.isEmpty())
        return;

    const Family family = familyOf(modelKey);
    const auto log = [this](const char* text) {
        if (text)
            Q_EMIT sigPrintLog(QString::fromUtf8(text));
    };
    // Logs before looking for the tile, so the line appears even when the knob has none. The state
    // matters only for a press with the held look; otherwise each report with the code runs the
    // knob action once.
    const auto knob = [&](const KnobCode& entry, bool heldLook) {
        log(entry.log);
        VTActionCanvasLabel* tile = tileOfKnob(tiles, modelKey, *entry.knob);
        if (!tile)
            return;
        if (entry.action == KnobPress && heldLook)
            knobPressWithHeldLook(tile, state);
        else
            tile->performActionKnob(entry.action, false);
    };
    // Unlike the knob helper, a location without a tile leaves no log line.
    const auto key = [&](int location, int loggedLocation) -> VTActionCanvasLabel* {
        VTActionCanvasLabel* tile = tileAtLocation(tiles, location);
        if (tile)
            logKey(loggedLocation, tile);
        return tile;
    };

    switch (family) {
    case Family::None:
        return;

    case Family::CatalogueMappedPressOnly:
    case Family::CatalogueMappedPressRelease: {
        // The code is translated by model first; a result at which no tile sits ends the routing.
        const int location = Utilities::mapToSoftwareLocation(modelKey, code);
        VTActionCanvasLabel* tile = key(location, location);
        if (!tile)
            return;
        if (family == Family::CatalogueMappedPressOnly)
            automaticPress(tile);
        else
            pressOrRelease(tile, state);
        return;
    }

    case Family::LocationCoded:
        if (VTActionCanvasLabel* tile = key(code, code))
            automaticPress(tile);
        return;

    case Family::FifteenKey:
        // Without this range a tile at a location above 15 could be pressed by a matching code.
        if (code < 1 || code > 15)
            return;
        if (VTActionCanvasLabel* tile = key(code, code))
            automaticPress(tile);
        return;

    case Family::ThreeKnobPressOnly:
    case Family::ThreeKnobPressRelease: {
        const bool pressRelease = family == Family::ThreeKnobPressRelease;
        // Checked before knobs and keys, so codes 0x25, 0x30 and 0x31 never reach tiles at
        // locations 37, 48 and 49.
        const struct
        {
            int code;
            Scene scene;
            const char* log;
        } scenes[] = {
            {0x25, Scene::Previous, "第一个按键被按下"},
            {0x30, Scene::Default, "第二个按键被按下"},
            {0x31, Scene::Next, "第三个按键被按下"},
        };
        for (const auto& entry : scenes) {
            if (entry.code != code)
                continue;
            // The keypad that reports releases switches once, when the scene key is let go.
            if (pressRelease && state != 0)
                return;
            log(entry.log);
            emitSceneSwitch(static_cast<int>(entry.scene), modelKey);
            return;
        }
        // On the keypad that reports releases the held look is passed on, so state 0 restores the
        // look instead of running the press action a second time.
        if (const KnobCode entry = findKnob(ThreeKnobs, code); entry.knob) {
            knob(entry, pressRelease);
            return;
        }
        if (VTActionCanvasLabel* tile = key(code, code)) {
            if (pressRelease)
                pressOrRelease(tile, state);
            else
                automaticPress(tile);
        }
        return;
    }

    case Family::TouchStrip:
    case Family::FourKnob: {
        const bool touchStrip = family == Family::TouchStrip;
        // Both tables have the same type, so the choice yields the table itself and not a
        // temporary copy; the knob pointer in the entry stays valid.
        if (const KnobCode entry = findKnob(touchStrip ? TouchStripKnobs : FourKnobs, code); entry.knob) {
            knob(entry, false);
            return;
        }
        // Swipes belong to the touch strip alone; on the four-knob keypad 0x38 and 0x39 go on to
        // the location mapping. The state is not read.
        if (touchStrip && code == 0x38) {
            log("触摸屏左划");
            emitSceneSwitch(static_cast<int>(Scene::Previous), modelKey);
            return;
        }
        if (touchStrip && code == 0x39) {
            log("触摸屏右划");
            emitSceneSwitch(static_cast<int>(Scene::Next), modelKey);
            return;
        }
        const int location = Utilities::mapToSoftwareLocation(modelKey, code);
        VTActionCanvasLabel* tile = key(location, location);
        if (!tile)
            return;
        // Tiles of any other controller get a complete press from each report, whatever its state.
        if (tile->getController() == QLatin1String("Keypad"))
            pressOrRelease(tile, state);
        else
            automaticPress(tile);
        return;
    }

    case Family::SixKnob: {
        if (const KnobCode entry = findKnob(SixKnobs, code); entry.knob) {
            knob(entry, false);
            return;
        }
        // The function-button test below uses this mapped location, not the raw code.
        const int location = Utilities::mapToSoftwareLocation(modelKey, code);
        VTActionCanvasLabel* tile = key(location, location);
        if (!tile)
            return;
        // The function buttons of this keypad report no release.
        if (location >= 20 && location <= 26)
            automaticPress(tile);
        else
            pressOrRelease(tile, state);
        return;
    }

    case Family::OneKnob: {
        if (const KnobCode entry = findKnob(OneKnob, code); entry.knob) {
            knob(entry, true);
            return;
        }
        // Codes are locations except decimal 30 and 31, which become 16 and 17. The range check
        // then keeps code 18 from pressing the knob's tile as if it were a key.
        int location = code;
        if (code == 30)
            location = 16;
        else if (code == 31)
            location = 17;
        if (location < 1 || location > 17)
            return;
        if (VTActionCanvasLabel* tile = key(location, location))
            pressOrRelease(tile, state);
        return;
    }

    case Family::Display:
        if (code >= 1 && code <= 12) {
            // These keypads number their keys by the view's list order, not by the tiles' locations.
            if (code > tiles.size())
                return;
            // Code 1 takes the first tile. The size check above keeps the index in range: with six
            // tiles, code 7 is dropped.
            VTActionCanvasLabel* tile = tiles.at(code - 1);
            logKey(code, tile);
            automaticPress(tile);
            return;
        }
        // The view is matched by the device it currently shows, not by model, so a view showing
        // another device keeps its mode.
        if (code >= 0x31 && code <= 0x33) {
            for (VTDeviceDisplayWidget* view : qAsConst(m_displayWidgets)) {
                if (view->getCurrentDevice() == device) {
                    view->changeMode(code);
                    break;
                }
            }
        }
        return;
    }
}

// The signals carry only the model key, so listeners cannot tell two keypads of one model apart. A
// value outside Scene emits nothing.
void VTActionCanvasWidget::emitSceneSwitch(int scene, const QString& modelKey)
{
    switch (static_cast<Scene>(scene)) {
    case Scene::Previous:
        Q_EMIT sigSwitchToPreviousProfile(modelKey);
        break;
    case Scene::Default:
        Q_EMIT sigSwitchToDefaultProfile(modelKey);
        break;
    case Scene::Next:
        Q_EMIT sigSwitchToNextProfile(modelKey);
        break;
    }
}

// Only ever lowers the state from 1 to 0. If the main player is playing tile A's sound and tile B
// is loaded with state 1, B drops to 0.
void VTActionCanvasWidget::updateSomeActionStatus(VTActionCanvasLabel* label)
{
    if (!label)
        return;
    if (label->getActionData().uuid != QLatin1String("com.corvel.vantor.soundboard.playaudio")
        || label->getState() != 1)
        return;
    const QString playing = m_mainPlayer->getActionID();
    // An empty identifier counts as a match, but the player must also be in its playing state; a
    // paused sound gives 0.
    const bool stillPlaying = (playing.isEmpty() || playing == label->getActionID())
        && m_mainPlayer->currentPlaybackState() == QMediaPlayer::PlayingState;
    label->setState(stillPlaying ? 1 : 0);
    label->updateThisPixmap();
}

void VTActionCanvasWidget::handleKeyEventsThread() { }
