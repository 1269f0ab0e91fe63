/*
 * Turns key reports into tile actions. handle() queues a report and, unless routing is already
 * under way, empties the queue; routeKeyEvent() then fetches the tiles of the model's view and
 * lets the model's family decide how the code is read: as a scene key, knob, swipe, mode key or
 * ordinary key. The helpers for one tile fix the order of held look, picture and action. Scene
 * switches leave as signals. The network entry points bypass the queue and the families, since
 * their caller already gives the tile's location.
 */
#include "devices/keyeventrouter.h"

#include "actions/actionregistry.h"
#include "devices/deviceviews.h"
#include "devices/vtdevicedisplaywidget.h"
#include "editions/modelcatalogue.h"
#include "platform/device/vtdevice.h"
#include "profiles/utilities.h"
#include "tiles/vtactioncanvaslabel.h"

#include <QMutexLocker>
#include <QTcpSocket>

namespace {

// The way a model's codes are read and whether its key releases count. None means that the router
// ignores the model's events.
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

// The table is built once, on the first call. A null model and a family name that is not in the
// table both give None, so a new catalogue family has no effect until it is added here and in the
// switch of routeKeyEvent().
Family familyOf(const ModelCatalogue::Model* model)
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
    return model ? families.value(model->family, Family::None) : Family::None;
}

// The order matters: the values 0, 1 and 2 are also the positions of the scene keys in the
// catalogue's list and of their log lines.
enum class Scene
{
    Previous,
    Default,
    Next,
};

// A code of one of the model's knobs: the knob tile's location, what the code does and its log line (empty for none).
struct KnobCode
{
    // Stays -1 when no knob has the code; callers test for a location of 0 or more.
    int location = -1;
    KnobActionType action = KnobPress;
    QString log;
};

// Tries press, counter-clockwise and clockwise of one knob before going on to the next, and the
// first equal code wins. The codes of a model's knobs therefore have to differ from each other.
KnobCode findKnob(const ModelCatalogue::Model& model, int code)
{
    for (auto it = model.knobs.cbegin(); it != model.knobs.cend(); ++it) {
        const ModelCatalogue::KnobCodes& knob = it.value();
        if (knob.press == code)
            return {it.key(), KnobPress, knob.pressLog};
        if (knob.counterClockwise == code)
            return {it.key(), KnobCounterClockwise, knob.counterClockwiseLog};
        if (knob.clockwise == code)
            return {it.key(), KnobClockwise, knob.clockwiseLog};
    }
    return {};
}

// Scene, folder and page keys act when they are let go, so the press does not reach the page that replaces them.
bool isReleaseTimeAction(const QString& uuid)
{
    return vt::actions::hasFlag(uuid, vt::actions::ActionFlag::ReleaseTime);
}

VTActionCanvasLabel* tileAtLocation(const QList<VTActionCanvasLabel*>& tiles, int location)
{
    for (VTActionCanvasLabel* tile : tiles) {
        if (tile->model().location == location)
            return tile;
    }
    return nullptr;
}

// A whole press in one call, for keys whose release is not reported or not used.
void automaticPress(VTActionCanvasLabel* tile)
{
    tile->performAction(true, true, 50);
}

// A plugin hears of a press or release before the key's picture for it is drawn and encoded: the plugin's answer is
// what the user waits for, and telling it changes nothing on the key meanwhile.
bool isPluginAction(const VTActionCanvasLabel* tile)
{
    const QString uuid = tile->model().actionUUID();
    return !uuid.isEmpty() && vt::actions::isKind(uuid, vt::actions::ActionKind::Plugin);
}

// The held look is set before the picture is sent, so the keypad shows the key as pressed. A
// release-time action only changes its look here; release() runs it.
void press(VTActionCanvasLabel* tile)
{
    tile->onKeyDown(true);
    if (isPluginAction(tile)) {
        tile->performActionKeyDown();
        tile->sendThisPixmap();
        return;
    }
    tile->sendThisPixmap();
    if (!isReleaseTimeAction(tile->model().actionUUID()))
        tile->performActionKeyDown();
}

// For a release-time action this is where performActionKeyDown() runs, because press() held it
// back; such a key gets no performActionKeyUp(). Other actions get the key-up that matches their
// earlier key-down.
void release(VTActionCanvasLabel* tile)
{
    tile->onKeyDown(false);
    if (isPluginAction(tile)) {
        tile->performActionKeyUp();
        tile->sendThisPixmap();
        return;
    }
    tile->sendThisPixmap();
    if (isReleaseTimeAction(tile->model().actionUUID()))
        tile->performActionKeyDown();
    else
        tile->performActionKeyUp();
}

// A state other than 1 or 0, such as 2, counts as a complete press, so no release has to follow
// it.
void pressOrRelease(VTActionCanvasLabel* tile, int state)
{
    if (state == 1)
        press(tile);
    else if (state == 0)
        release(tile);
    else
        automaticPress(tile);
}

// The knob's action runs on the press alone; the release only brings back the normal look. Other
// states do nothing, unlike in pressOrRelease().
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

KeyEventRouter::KeyEventRouter(const DeviceViews& views, QObject* parent)
    : QObject(parent)
    , m_views(views)
{ }

void KeyEventRouter::handle(VTDevice* device, int code, int state)
{
    {
        // The event is queued before the routing flag is tested. In the other order, the routing
        // under way could find the queue empty and stop just before the event was added, leaving
        // it there until the next key.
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
            if (m_pendingKeyEvents.isEmpty()) {
                // Cleared while the queue is still locked. An event added after this finds the
                // flag down and starts a new routing; one added before it would have made the
                // queue non-empty.
                m_routingKeyEvents = false;
                break;
            }
            event = m_pendingKeyEvents.takeFirst();
        }
        // A device deleted while its event waited is dropped like a null device.
        if (!event.device)
            continue;
        // Taken for one event at a time and only after the queue lock is released, so new events
        // can still be queued while a tile's action runs.
        QMutexLocker locker(&m_keyMutex);
        routeKeyEvent(event.device, event.code, event.state);
    }
}

void KeyEventRouter::logKey(int location, VTActionCanvasLabel* tile)
{
    Q_EMIT sigPrintLog(
        QStringLiteral("按键%1被按下，UUID是'%2'").arg(QString::number(location), tile->model().record.uuid));
}

// Gets its tiles by model key with an empty serial number. The tile list is fetched once and used
// for the whole event, also by the lambdas below, which capture by reference and must not outlive
// this call.
void KeyEventRouter::routeKeyEvent(VTDevice* device, int code, int state)
{
    const QString modelKey = device->getCurrentDeviceUUID();
    const QList<VTActionCanvasLabel*> tiles = m_views.tilesOf(modelKey, QString());
    if (tiles.isEmpty())
        return;

    const ModelCatalogue::Model* model = ModelCatalogue::instance().model(modelKey);
    const Family family = familyOf(model);
    // familyOf() gives None for a null model, so the cases below can use the model pointer without
    // a check.
    if (family == Family::None)
        return;
    const auto log = [this](const QString& text) {
        if (!text.isEmpty())
            Q_EMIT sigPrintLog(text);
    };
    // The log line goes out even when no tile sits at the knob's location. The held look applies
    // to presses only; turns, and presses without the held look, go to the tile whatever the state
    // is.
    const auto knob = [&](const KnobCode& entry, bool heldLook) {
        log(entry.log);
        VTActionCanvasLabel* tile = tileAtLocation(tiles, entry.location);
        if (!tile)
            return;
        if (entry.action == KnobPress && heldLook)
            knobPressWithHeldLook(tile, state);
        else
            tile->performActionKnob(entry.action, false);
    };
    // Logs only when a tile was found, so a code without a tile leaves no trace; callers have to
    // test the result for null.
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
        // This family's codes are not tile locations, so they are translated first; both the
        // lookup and the log use the translated location.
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
        // Codes that are not keys of the model are dropped before they can be taken for a tile
        // location.
        if (!model->isKey(code))
            return;
        if (VTActionCanvasLabel* tile = key(code, code))
            automaticPress(tile);
        return;

    case Family::ThreeKnobPressOnly:
    case Family::ThreeKnobPressRelease: {
        const bool pressRelease = family == Family::ThreeKnobPressRelease;
        // The scene keys in the catalogue's order: previous, default, next.
        static const char* const sceneLogs[] = {"第一个按键被按下", "第二个按键被按下", "第三个按键被按下"};
        // A code that is no scene key gives -1 and goes on to the knobs. The upper bound keeps the
        // index inside the three log lines: index 1 logs the second line and switches to the
        // default scene, while an index of 3 would be treated as no scene key.
        const int sceneKey = model->sceneKeys.indexOf(code);
        if (sceneKey >= 0 && sceneKey <= static_cast<int>(Scene::Next)) {
            // The keypad that reports releases switches once, when the scene key is let go.
            if (pressRelease && state != 0)
                return;
            log(QString::fromUtf8(sceneLogs[sceneKey]));
            switchScene(sceneKey, modelKey);
            return;
        }
        // Knobs are tried before keys, since any code left over is taken directly as a tile
        // location.
        if (const KnobCode entry = findKnob(*model, code); entry.location >= 0) {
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
        if (const KnobCode entry = findKnob(*model, code); entry.location >= 0) {
            knob(entry, false);
            return;
        }
        // The touch strip's swipes in the catalogue's order: left, right.
        const int swipe = model->touchStrip.indexOf(code);
        // Positions 0 and 1 are the swipes. A code that is not in the list gives -1 and is handled
        // as a key below.
        if (swipe == 0) {
            log(QStringLiteral("触摸屏左划"));
            switchScene(static_cast<int>(Scene::Previous), modelKey);
            return;
        }
        if (swipe == 1) {
            log(QStringLiteral("触摸屏右划"));
            switchScene(static_cast<int>(Scene::Next), modelKey);
            return;
        }
        const int location = Utilities::mapToSoftwareLocation(modelKey, code);
        VTActionCanvasLabel* tile = key(location, location);
        if (!tile)
            return;
        // Only tiles of the keypad kind follow the reported press and release; a tile of another
        // kind gets a complete press for each report, whatever its state.
        if (tile->model().controllerKind() == vt::actions::Controller::Keypad)
            pressOrRelease(tile, state);
        else
            automaticPress(tile);
        return;
    }

    case Family::SixKnob: {
        if (const KnobCode entry = findKnob(*model, code); entry.location >= 0) {
            knob(entry, false);
            return;
        }
        const int location = Utilities::mapToSoftwareLocation(modelKey, code);
        VTActionCanvasLabel* tile = key(location, location);
        if (!tile)
            return;
        // The function buttons of this keypad report no release.
        if (model->pressOnlyLocations.contains(location))
            automaticPress(tile);
        else
            pressOrRelease(tile, state);
        return;
    }

    case Family::OneKnob: {
        // The one family besides the three-knob one with releases whose knob shows a held look.
        if (const KnobCode entry = findKnob(*model, code); entry.location >= 0) {
            knob(entry, true);
            return;
        }
        // Codes without an entry in the table stand for themselves: with only 37 mapped to 4, code
        // 37 gives location 4 and code 5 gives location 5. The key check therefore follows the
        // translation.
        const int location = model->codeLocations.value(code, code);
        if (!model->isKey(location))
            return;
        if (VTActionCanvasLabel* tile = key(location, location))
            pressOrRelease(tile, state);
        return;
    }

    case Family::Display:
        if (model->isKey(code)) {
            // These keypads number their keys by the view's list order, not by the tiles' locations.
            if (code > tiles.size())
                return;
            // Codes count from 1 and the list from 0: with 6 tiles, code 6 takes index 5 and code
            // 7 has been turned away above. This relies on isKey() accepting no code below 1.
            VTActionCanvasLabel* tile = tiles.at(code - 1);
            logKey(code, tile);
            automaticPress(tile);
            return;
        }
        if (model->modeKeys.contains(code)) {
            // The view is found by the device object here, not by model key, so the mode changes
            // on the view that shows this very device.
            if (VTDeviceDisplayWidget* view = m_views.viewOf(device))
                view->changeMode(code);
        }
        return;
    }
}

// A number outside 0 to 2 matches no case and emits nothing.
void KeyEventRouter::switchScene(int scene, const QString& modelKey)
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

// Runs directly in the caller. The look and picture come before the action for every tile, plugin
// tiles included, and a location without a tile is ignored.
void KeyEventRouter::handleNetworkKey(QTcpSocket* socket, int location, int state)
{
    VTActionCanvasLabel* tile = m_views.tileOfTcpClient(socket, location);
    if (!tile)
        return;
    if (state == 1) {
        tile->onKeyDown(true);
        tile->sendThisPixmap();
        tile->performActionKeyDown();
    } else if (state == 0) {
        tile->onKeyDown(false);
        tile->sendThisPixmap();
        tile->performActionKeyUp();
    } else {
        automaticPress(tile);
    }
}

void KeyEventRouter::handleNetworkDial(QTcpSocket* socket, int location, int action, bool pressed)
{
    // The number comes from outside, so it is checked before the cast. The test relies on
    // KnobPress being the lowest and KnobCounterClockwise the highest value of the enumeration.
    if (action < KnobPress || action > KnobCounterClockwise)
        return;
    if (VTActionCanvasLabel* tile = m_views.tileOfTcpClient(socket, location))
        tile->performActionKnob(static_cast<KnobActionType>(action), pressed);
}
