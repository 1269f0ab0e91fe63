/*
 * Routes the knob's press and turn events to the action on its tile, which answers with a device
 * display signal, dial messages to the plugin server, a step in a knob group or a rotation
 * picture. performActionKnob hands the tile itself to dispatchKnob, and the short methods after it
 * are the steps an action can ask for. Two single-shot timers gather bursts of events: one shared
 * by the tiles brings the plain pictures back, one per tile saves the group's index. Each event
 * starts its timer again, so the work waits for a pause.
 */
#include "actions/actionsettings.h"
#include "actions/knobdispatch.h"
#include "plugins/vtpluginserver.h"
#include "profiles/vtprofilemanager.h"
#include "tiles/vtactioncanvaslabel.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTimer>

using namespace vt::actions;

namespace {

// A press reaches the plugin server as a dial down and, this much later, a dial up.
constexpr int kDialUpDelayMs = 50;
constexpr int kRotationImageMs = 400;
// The group's "Index" is saved once no knob event has come for this long.
constexpr int kGroupIndexSaveMs = 500;

// The rotation pictures' plain images come back 400 ms after the latest one; every knob shown meanwhile is re-sent.
struct RotationResend
{
    QPointer<QTimer> timer;
    QList<QPointer<VTActionCanvasLabel>> tiles;
};

RotationResend& rotationResend()
{
    static RotationResend state;
    // The timer is a child of the application object and is deleted with it; the QPointer then
    // reads null instead of dangling.
    if (!state.timer) {
        state.timer = new QTimer(QCoreApplication::instance());
        state.timer->setSingleShot(true);
        QObject::connect(state.timer, &QTimer::timeout, [] {
            // The list is emptied before the sending starts, so a tile added meanwhile goes into
            // the next round. Tiles destroyed during the wait read as null and are passed over.
            const QList<QPointer<VTActionCanvasLabel>> tiles = std::exchange(rotationResend().tiles, {});
            for (const QPointer<VTActionCanvasLabel>& tile : tiles) {
                if (tile)
                    tile->sendThisPixmap();
            }
        });
    }
    return state;
}

} // namespace

void VTActionCanvasLabel::performActionKnob(KnobActionType type, bool isPressed)
{
    // Observed before the controller check, so events on tiles that are not knobs are noted too.
    observeEntry("performActionKnob", {m_location, static_cast<int>(type), isPressed});
    if (vt::actions::isController(m_controller, vt::actions::Controller::Knob))
        dispatchKnob(*this, type, isPressed);
}

// ---- what the knob's actions ask of the tile ----

void VTActionCanvasLabel::showDeviceBrightness()
{
    Q_EMIT sigUpdateDeviceBrightnessDisplay(m_device);
}

void VTActionCanvasLabel::showMicrophoneLevel()
{
    Q_EMIT sigUpdateActionMicrophoneDisplay(m_device);
}

void VTActionCanvasLabel::showRotationPicture(KnobActionType type)
{
    sendRotationImage(type);
}

void VTActionCanvasLabel::showNextScene()
{
    Q_EMIT sigSwitchToNextProfile(getCurrentDeviceUUID());
}

void VTActionCanvasLabel::runHardwareHotkeyRecord(int record)
{
    performHardwareHotkey(Press::Whole, record);
}

void VTActionCanvasLabel::runKnobGroup(KnobActionType type)
{
    handleKnobOperatingGroupAction(type);
}

void VTActionCanvasLabel::pressDial()
{
    dialDown();
    // With the tile as context, the dial up is dropped if the tile is destroyed within the delay.
    // dialUp reads the action and settings when it runs, not when the press came.
    QTimer::singleShot(kDialUpDelayMs, this, [this] { dialUp(); });
}

void VTActionCanvasLabel::rotateDial(int ticks, bool pressed)
{
    dialRotate(ticks, pressed);
}

void VTActionCanvasLabel::dialDown()
{
    if (VTPluginServer* server = VTPluginServer::instance())
        server->dialDown(
            getActionUUID(), getContext(), getCurrentDeviceUUID(), m_controller, getSettings(), m_column, m_row);
}

void VTActionCanvasLabel::dialUp()
{
    if (VTPluginServer* server = VTPluginServer::instance())
        server->dialUp(
            getActionUUID(), getContext(), getCurrentDeviceUUID(), m_controller, getSettings(), m_column, m_row);
}

void VTActionCanvasLabel::dialRotate(int ticks, bool pressed)
{
    if (VTPluginServer* server = VTPluginServer::instance())
        server->dialRotate(getActionUUID(), getContext(), getCurrentDeviceUUID(), m_controller, getSettings(), m_column,
            m_row, ticks, pressed);
}

// A turn runs the selected item, a press selects the next one and shows its picture. With an empty
// group neither branch runs, which also keeps the modulo below from dividing by zero.
void VTActionCanvasLabel::handleKnobOperatingGroupAction(KnobActionType type)
{
    const QJsonArray items = m_actionData.actions;
    const int count = int(items.size());
    int index = readInt(m_actionData.settings, QStringLiteral("Index"), 0);
    if ((type == KnobClockwise || type == KnobCounterClockwise) && count > 0) {
        // A stored index can lie past the end of the list; it then yields an empty object, whose
        // missing UUID stops the dispatch.
        const QJsonObject item = index >= 0 && index < count ? items.at(index).toObject() : QJsonObject();
        if (!item.value(QLatin1String("UUID")).toString().isEmpty()
            && vt::actions::isController(m_controller, vt::actions::Controller::Knob))
            dispatchKnobItem(*this, type, item);
    } else if (type == KnobPress && count > 0) {
        // Wraps at the end: with 3 items, index 2 becomes (2 + 1) % 3 = 0.
        index = (index + 1) % count;
        m_selectedItemIndex = index;
        QImage image = getMultiActionSendItemImage(index);
        sendThisPixmap(image);
        tryToStartMotionGraphMovie();
    }
    m_actionData.settings.insert(QStringLiteral("Index"), index);
    saveKnobGroupIndexLater();
}

void VTActionCanvasLabel::saveKnobGroupIndexLater()
{
    // A turn is many events; the store writes the index once the knob rests, not at every tick.
    static const char* const kTimerName = "knobGroupIndexSave";
    // The timer is found again by its name, so a tile has one at most, and starting it while it
    // runs begins the wait anew.
    auto* timer = findChild<QTimer*>(QLatin1String(kTimerName), Qt::FindDirectChildrenOnly);
    if (!timer) {
        timer = new QTimer(this);
        timer->setObjectName(QLatin1String(kTimerName));
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this] {
            VTProfileManager::instance()->onInsertAction(m_currentProfileName, m_currentProfilePath, m_actionData);
        });
    }
    timer->start(kGroupIndexSaveMs);
}

void VTActionCanvasLabel::sendRotationImage(KnobActionType type)
{
    RotationResend& resend = rotationResend();
    resend.timer->stop();
    resend.timer->start(kRotationImageMs);
    // Every knob shown with a rotation picture gets its plain image back, not only the latest one.
    resend.tiles.removeAll(QPointer<VTActionCanvasLabel>());
    // A knob turned ten ticks in a row is listed once and gets one plain picture back.
    if (!resend.tiles.contains(this))
        resend.tiles.append(this);

    static const char* const pictures[]
        = {":/images/knob_press2.png", ":/images/knob_dextro2.png", ":/images/knob_levo2.png"};
    // The type's value is the index into the table, so the order of the pictures must follow the
    // enum's values 0 to 2.
    if (type < 0 || type > 2)
        return;
    const QImage picture(QString::fromLatin1(pictures[type]));
    if (picture.isNull())
        return;
    QImage image = getThisImage(true);
    if (image.isNull())
        return;
    {
        // The painter must be finished before the image is sent, hence its own scope.
        QPainter painter(&image);
        painter.drawImage(0, 0, picture);
    }
    sendThisPixmap(image);
}
