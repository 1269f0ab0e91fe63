#include "actions/actionregistry.h"
#include "actions/actionsettings.h"
#include "editions/modelcatalogue.h"
#include "platform/device/vtdevice.h"
#include "platform/input/simulatedkeyboardevent.h"
#include "platform/system/touchbarcontrol.h"
#include "platform/system/volumecontroller.h"
#include "plugins/vtpluginserver.h"
#include "profiles/vtprofilemanager.h"
#include "tiles/tileuuids.h"
#include "tiles/vtactioncanvaslabel.h"

#include <QCoreApplication>
#include <QPainter>
#include <QThread>
#include <QTimer>

using namespace vt::actions;

namespace {

constexpr int kAccelerationWindowMs = 30;
// The most volume steps one turn step sends in a fast run.
constexpr int kMaximumAcceleration = 5;
constexpr int kDialUpDelayMs = 50;
constexpr int kRotationImageMs = 400;
// The group's "Index" is saved once no knob event has come for this long.
constexpr int kGroupIndexSaveMs = 500;
constexpr unsigned kBrightnessStep = 5;
constexpr unsigned kMicrophoneStep = 2;

// One fast run for the whole program, shared by every knob.
struct Acceleration
{
    int count = 1;
    int lastDirection = -1;
    QPointer<QTimer> timer;
};

Acceleration& acceleration()
{
    static Acceleration state;
    if (!state.timer) {
        state.timer = new QTimer(QCoreApplication::instance());
        state.timer->setSingleShot(true);
        QObject::connect(state.timer, &QTimer::timeout, [] {
            acceleration().count = 1;
            acceleration().lastDirection = -1;
        });
    }
    return state;
}

// The rotation pictures' plain images come back 400 ms after the latest one; every knob shown meanwhile is re-sent.
struct RotationResend
{
    QPointer<QTimer> timer;
    QList<QPointer<VTActionCanvasLabel>> tiles;
};

RotationResend& rotationResend()
{
    static RotationResend state;
    if (!state.timer) {
        state.timer = new QTimer(QCoreApplication::instance());
        state.timer->setSingleShot(true);
        QObject::connect(state.timer, &QTimer::timeout, [] {
            const QList<QPointer<VTActionCanvasLabel>> tiles = std::exchange(rotationResend().tiles, {});
            for (const QPointer<VTActionCanvasLabel>& tile : tiles) {
                if (tile)
                    tile->sendThisPixmap();
            }
        });
    }
    return state;
}

bool isKnobHotkey(const QString& uuid)
{
    return hasFlag(uuid, ActionFlag::KnobHotkey);
}

// The hotkey record of a knob event: 2 press, 1 clockwise, 0 counter-clockwise.
int recordOf(KnobActionType type)
{
    switch (type) {
    case KnobPress:
        return 2;
    case KnobClockwise:
        return 1;
    case KnobCounterClockwise:
        return 0;
    }
    return -1;
}

} // namespace

void VTActionCanvasLabel::performActionKnob(KnobActionType type, bool isPressed)
{
    observeEntry("performActionKnob", {m_location, static_cast<int>(type), isPressed});
    if (!vt::actions::isController(m_controller, vt::actions::Controller::Knob))
        return;
    const QString& uuid = m_actionData.uuid;
    const bool knobScreen = ModelCatalogue::instance().isKnobScreenDevice(getCurrentDeviceUUID());
    SimulatedKeyboardEvent keyboard;
    if (uuid == vt::tiles::kDeviceBrightness) {
        if (m_device && type == KnobClockwise)
            m_device->increaseBrightness(kBrightnessStep);
        else if (m_device && type == KnobCounterClockwise)
            m_device->decreaseBrightness(kBrightnessStep);
        Q_EMIT sigUpdateDeviceBrightnessDisplay(m_device);
        Q_EMIT sigUpdateActionProgressDisplay(m_device);
    } else if (isKnobHotkey(uuid)) {
        if (knobScreen)
            sendRotationImage(type);
        playChord(getHotkeyActionValues(recordOf(type)));
    } else if (isKind(uuid, ActionKind::HardwareHotkey)) {
        performHardwareHotkey(Press::Whole, recordOf(type));
    } else if (uuid == vt::tiles::kMultimedia) {
        performKnobMultimedia(type);
    } else if (uuid == vt::tiles::kSystemVolume) {
        if (type == KnobPress) {
            keyboard.sendKey(173, false);
        } else if (type == KnobClockwise || type == KnobCounterClockwise) {
            const unsigned short key = type == KnobClockwise ? 175 : 174;
            keyboard.sendKeyDown(key);
            keyboard.sendKeyUp(key);
        }
        if (knobScreen)
            Q_EMIT sigUpdateKnobPressedDisplay(m_device);
        Q_EMIT sigUpdateActionProgressDisplay(m_device);
    } else if (uuid == vt::tiles::kMicrophone) {
        VolumeController microphone;
        if (type == KnobPress)
            microphone.toggleMicrophoneMute();
        else if (type == KnobClockwise)
            microphone.increaseMicrophoneVolume(kMicrophoneStep);
        else if (type == KnobCounterClockwise)
            microphone.decreaseMicrophoneVolume(kMicrophoneStep);
        if (knobScreen)
            Q_EMIT sigUpdateKnobPressedDisplay(m_device);
        Q_EMIT sigUpdateActionProgressDisplay(m_device);
        Q_EMIT sigUpdateActionMicrophoneDisplay(m_device);
    } else if (uuid == vt::tiles::kPageChange) {
        if (type == KnobPress)
            Q_EMIT sigSwitchToNextProfile(getCurrentDeviceUUID());
        else if (type == KnobClockwise)
            Q_EMIT sigNextPage();
        else if (type == KnobCounterClockwise)
            Q_EMIT sigPreviousPage();
    } else if (uuid == vt::tiles::kKnobOperatingGroup) {
        handleKnobOperatingGroupAction(type);
    } else if (isKind(uuid, ActionKind::KnobVolume)) {
        TouchBarControl control;
        if (type == KnobPress)
            control.mute();
        else if (type == KnobClockwise)
            control.volumeUp();
        else if (type == KnobCounterClockwise)
            control.volumeDown();
    } else if (isKind(uuid, ActionKind::KnobScreenBrightness)) {
        TouchBarControl control;
        if (type == KnobClockwise)
            control.increaseScreenBrightness();
        else if (type == KnobCounterClockwise)
            control.decreaseScreenBrightness();
    } else if (type == KnobPress) {
        dialDown();
        QTimer::singleShot(kDialUpDelayMs, this, [this] { dialUp(); });
    } else if (type == KnobClockwise || type == KnobCounterClockwise) {
        dialRotate(type == KnobClockwise ? 1 : -1, isPressed);
    }
}

void VTActionCanvasLabel::performKnobMultimedia(KnobActionType type)
{
    const int index = getMultimediaActionIndex();
    const bool volume = index == 0 || index == 18;
    const bool tracks = index == 22;
    const bool knobScreen = ModelCatalogue::instance().isKnobScreenDevice(getCurrentDeviceUUID());
    SimulatedKeyboardEvent keyboard;
    const auto trackKey = [&keyboard, type] {
        if (type == KnobPress)
            keyboard.sendKey(179, false);
        else if (type == KnobClockwise)
            keyboard.sendKey(176, false);
        else if (type == KnobCounterClockwise)
            keyboard.sendKey(177, false);
    };

    if (!ModelCatalogue::instance().isKnobAccelerationDevice(getCurrentDeviceUUID())) {
        if (volume) {
            if (type == KnobPress) {
                keyboard.sendKey(173, false);
            } else if (type == KnobClockwise || type == KnobCounterClockwise) {
                const unsigned short key = type == KnobClockwise ? 175 : 174;
                keyboard.sendKeyDown(key);
                QThread::msleep(10);
                keyboard.sendKeyUp(key);
            }
            if (knobScreen)
                Q_EMIT sigUpdateKnobPressedDisplay(m_device);
            Q_EMIT sigUpdateActionProgressDisplay(m_device);
        } else if (tracks) {
            trackKey();
            if (knobScreen)
                sendRotationImage(type);
        }
        return;
    }

    Acceleration& run = acceleration();
    if (run.lastDirection == -1)
        run.lastDirection = type;
    if (run.lastDirection == type) {
        run.timer->stop();
        run.timer->start(kAccelerationWindowMs);
    } else {
        run.count = 1;
        run.lastDirection = -1;
    }
    if (volume) {
        for (int step = 0; step < run.count; ++step) {
            if (type == KnobPress) {
                keyboard.sendKey(173, false);
            } else if (type == KnobClockwise || type == KnobCounterClockwise) {
                const unsigned short key = type == KnobClockwise ? 175 : 174;
                keyboard.sendKeyDown(key);
                keyboard.sendKeyUp(key);
            }
        }
        Q_EMIT sigUpdateActionProgressDisplay(m_device);
    } else if (tracks) {
        trackKey();
    }
    // A fast run keeps sending five steps after its fifth, rather than none on its sixth.
    run.count = std::min(run.count + 1, kMaximumAcceleration);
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

void VTActionCanvasLabel::handleKnobOperatingGroupAction(KnobActionType type)
{
    const QJsonArray items = m_actionData.actions;
    const int count = int(items.size());
    int index = readInt(m_actionData.settings, QStringLiteral("Index"), 0);
    if ((type == KnobClockwise || type == KnobCounterClockwise) && count > 0) {
        const QJsonObject item = index >= 0 && index < count ? items.at(index).toObject() : QJsonObject();
        if (!item.value(QLatin1String("UUID")).toString().isEmpty()
            && vt::actions::isController(m_controller, vt::actions::Controller::Knob))
            performKnobItem(type, item);
    } else if (type == KnobPress && count > 0) {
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

void VTActionCanvasLabel::performKnobItem(KnobActionType type, const QJsonObject& item)
{
    const QString uuid = item.value(QLatin1String("UUID")).toString();
    const QJsonObject settings = item.value(QLatin1String("Settings")).toObject();
    const bool clockwise = type == KnobClockwise;
    const bool knobScreen = ModelCatalogue::instance().isKnobScreenDevice(getCurrentDeviceUUID());
    SimulatedKeyboardEvent keyboard;
    if (uuid == vt::tiles::kDeviceBrightness) {
        if (m_device && clockwise)
            m_device->increaseBrightness(kBrightnessStep);
        else if (m_device)
            m_device->decreaseBrightness(kBrightnessStep);
        Q_EMIT sigUpdateDeviceBrightnessDisplay(m_device);
        Q_EMIT sigUpdateActionProgressDisplay(m_device);
    } else if (isKnobHotkey(uuid)) {
        if (knobScreen)
            sendRotationImage(type);
        playChord(getHotkeyActionValues(uuid, settings, clockwise ? 1 : 0));
    } else if (isKind(uuid, ActionKind::HardwareHotkey)) {
        performHardwareHotkey(Press::Whole, clockwise ? 1 : 0);
    } else if (uuid == vt::tiles::kMultimedia) {
        const int index = readInt(settings, QStringLiteral("actionIdx"), 0);
        if (index == 0 || index == 18) {
            keyboard.sendKey(clockwise ? 175 : 174, false);
            if (knobScreen)
                Q_EMIT sigUpdateKnobPressedDisplay(m_device);
            Q_EMIT sigUpdateActionProgressDisplay(m_device);
        } else if (index == 22) {
            keyboard.sendKey(clockwise ? 176 : 177, false);
            if (knobScreen)
                sendRotationImage(type);
        }
    } else if (uuid == vt::tiles::kSystemVolume) {
        keyboard.sendKey(clockwise ? 175 : 174, false);
        if (knobScreen)
            Q_EMIT sigUpdateKnobPressedDisplay(m_device);
        Q_EMIT sigUpdateActionProgressDisplay(m_device);
        if (knobScreen)
            sendRotationImage(type);
    } else if (uuid == vt::tiles::kMicrophone) {
        VolumeController microphone;
        if (clockwise)
            microphone.increaseMicrophoneVolume(kMicrophoneStep);
        else
            microphone.decreaseMicrophoneVolume(kMicrophoneStep);
        if (knobScreen)
            Q_EMIT sigUpdateKnobPressedDisplay(m_device);
        Q_EMIT sigUpdateActionProgressDisplay(m_device);
        Q_EMIT sigUpdateActionMicrophoneDisplay(m_device);
    } else if (uuid == vt::tiles::kPageChange) {
        if (clockwise)
            Q_EMIT sigNextPage();
        else
            Q_EMIT sigPreviousPage();
    } else {
        dialRotate(clockwise ? 1 : -1, false);
    }
}

void VTActionCanvasLabel::sendRotationImage(KnobActionType type)
{
    RotationResend& resend = rotationResend();
    resend.timer->stop();
    resend.timer->start(kRotationImageMs);
    // Every knob shown with a rotation picture gets its plain image back, not only the latest one.
    resend.tiles.removeAll(QPointer<VTActionCanvasLabel>());
    if (!resend.tiles.contains(this))
        resend.tiles.append(this);

    static const char* const pictures[]
        = {":/images/knob_press2.png", ":/images/knob_dextro2.png", ":/images/knob_levo2.png"};
    if (type < 0 || type > 2)
        return;
    const QImage picture(QString::fromLatin1(pictures[type]));
    if (picture.isNull())
        return;
    QImage image = getThisImage(true);
    if (image.isNull())
        return;
    {
        QPainter painter(&image);
        painter.drawImage(0, 0, picture);
    }
    sendThisPixmap(image);
}
