/*
 * Runs the tile widget: it styles a QLabel to suit its controller and device model, passes the
 * action host's signals on as its own, and installs or clears the action it shows. Both changes of
 * action keep one order: held input and a running multi-action end first, then the record writer
 * changes the model, and only then is the picture redrawn and its animation tried. The host is
 * told to follow the device again whenever the device changes.
 */
#include "tiles/vtactioncanvaslabel.h"

#include "actions/actionregistry.h"
#include "editions/modelcatalogue.h"
#include "platform/device/vtdevice.h"
#include "plugins/vtpluginmanager.h"

namespace {

QString keypadStyle(bool clicked, int radius)
{
    // The border is grey, rgb(71, 71, 71), at rest and blue, rgb(0, 120, 255), while clicked.
    const QString red = clicked ? QStringLiteral("0") : QStringLiteral("71");
    const QString green = clicked ? QStringLiteral("120") : QStringLiteral("71");
    const QString blue = clicked ? QStringLiteral("255") : QStringLiteral("71");
    return QStringLiteral("QLabel {    border-width: 3px;   border-style: solid;   border-color: rgb(%1, %2, %3);   "
                          "border-radius: %4px;   background-color: rgb(35, 35, 35);}")
        .arg(red, green, blue, QString::number(radius));
}

QString flatStyle(bool clicked)
{
    return clicked ? QStringLiteral("QLabel { border: none; background-color: rgb(0, 0, 0); }")
                   : QStringLiteral("QLabel { border: none; background-color: rgb(20, 20, 20); }");
}

QString roundStyle(bool clicked, int radius)
{
    return (clicked
            ? QStringLiteral("QLabel { border: none; background-color: rgb(0, 0, 0); border-radius: %1px; }")
            : QStringLiteral("QLabel { border: none; background-color: rgb(20, 20, 20); border-radius: %1px; }"))
        .arg(radius);
}

} // namespace

VTActionCanvasLabel::VTActionCanvasLabel(VTDevice* device, QWidget* parent)
    : QLabel(parent)
    , m_device(device)
{
    setFocusPolicy(Qt::StrongFocus);
    setScaledContents(true);
    setAlignment(Qt::AlignCenter);
    setAcceptDrops(true);
    setFrameShape(QFrame::Box);

    changeStyles(false);
    m_clickedStyle = false;

    resetActionData();

    connect(this, &VTActionCanvasLabel::sigDeleteThisAction, this, &VTActionCanvasLabel::requestDeleteAction);
    // The host's signals are connected before it starts to follow the device, so one raised while
    // it does so already reaches the tile.
    raiseActionSignals();
    m_actions.followDevice();
}

void VTActionCanvasLabel::raiseActionSignals()
{
    // Direct: a multi-action's worker raises them on its thread, as the tile's own signals were raised before.
    const auto direct = Qt::DirectConnection;
    TileActionHost* host = &m_actions;
    // With a direct connection the slot runs to its end before the host goes on, on whichever
    // thread raised the signal; code reached from here must not assume the GUI thread.
    connect(host, &TileActionHost::returnFolderOpened, this, &VTActionCanvasLabel::doubleClickedReturnAction, direct);
    connect(host, &TileActionHost::childFolderOpened, this, &VTActionCanvasLabel::doubleClickedFolderAction, direct);
    connect(
        host, &TileActionHost::selectionHintWanted, this, &VTActionCanvasLabel::sigShowSelectActionTipsWidget, direct);
    connect(host, &TileActionHost::sceneWanted, this, &VTActionCanvasLabel::sigSwitchProfile, direct);
    connect(host, &TileActionHost::nextSceneWanted, this, &VTActionCanvasLabel::sigSwitchToNextProfile, direct);
    connect(host, &TileActionHost::previousPageWanted, this, &VTActionCanvasLabel::sigPreviousPage, direct);
    connect(host, &TileActionHost::nextPageWanted, this, &VTActionCanvasLabel::sigNextPage, direct);
    connect(host, &TileActionHost::pageWanted, this, &VTActionCanvasLabel::sigGotoPage, direct);
    connect(
        host, &TileActionHost::levelDisplayWanted, this, &VTActionCanvasLabel::sigUpdateActionProgressDisplay, direct);
    connect(host, &TileActionHost::knobPressedDisplayWanted, this, &VTActionCanvasLabel::sigUpdateKnobPressedDisplay,
        direct);
    connect(host, &TileActionHost::brightnessDisplayWanted, this,
        &VTActionCanvasLabel::sigUpdateDeviceBrightnessDisplay, direct);
    connect(host, &TileActionHost::microphoneDisplayWanted, this,
        &VTActionCanvasLabel::sigUpdateActionMicrophoneDisplay, direct);
    // The host's signal carries only the index. The lambda adds the tile, so that a listener
    // serving many tiles knows which one asked.
    connect(
        host, &TileActionHost::soundWanted, this, [this](int index) { Q_EMIT sigStartAudioPlay(this, index); }, direct);
    connect(host, &TileActionHost::soundStopWanted, this, &VTActionCanvasLabel::sigStopAudioPlay, direct);
    connect(host, &TileActionHost::privatePluginPressed, this, &VTActionCanvasLabel::sigKeyDownForPrivatePluginAction,
        direct);
    connect(
        host, &TileActionHost::youTubeChatMessageWanted, this, &VTActionCanvasLabel::sigSendYouTubeChatMessage, direct);
    connect(
        host, &TileActionHost::youTubeViewersWanted, this, &VTActionCanvasLabel::sigGetYouTubeViewersCounts, direct);
    connect(
        host, &TileActionHost::hotkeySwitchTurned, this,
        [this](int index) { Q_EMIT sigHotkeySwitchRadio(this, index); }, direct);
}

VTActionCanvasLabel::~VTActionCanvasLabel()
{
    // Done in the body, while all members still exist: a running worker raises its signals
    // straight into this object, so runs must end before the members are destroyed.
    m_actions.endHeldInput();
    m_actions.endRuns();
}

void VTActionCanvasLabel::setCurrentDevice(VTDevice* device)
{
    // Held input is ended while m_device is still the old device; followDevice() comes after the
    // assignment so that it meets the new one.
    m_actions.endHeldInput();
    m_device = device;
    m_sender.noteFilesChanged();
    m_actions.followDevice();
}

VTDevice* VTActionCanvasLabel::getCurrentDevice() const
{
    return m_device;
}

QString VTActionCanvasLabel::getCurrentDeviceUUID() const
{
    // Without a device the result is empty. changeStyles() uses this value as the key into the
    // model catalogue.
    return m_device ? m_device->getCurrentDeviceUUID() : QString();
}

void VTActionCanvasLabel::setController(const QString& controller)
{
    m_controller = controller;
    m_sender.noteFilesChanged();
    changeStyles(false);
}

// The corner radius follows the width at the time of the call: a keypad tile 72 pixels wide gets
// 18, a knob of that width 36, which makes a square tile round. A controller that matches no
// branch keeps its present style sheet.
void VTActionCanvasLabel::changeStyles(bool clicked)
{
    const int tileWidth = width();
    if (vt::actions::isController(m_controller, vt::actions::Controller::Keypad))
        setStyleSheet(keypadStyle(clicked, tileWidth / 4));
    else if (vt::actions::isController(m_controller, vt::actions::Controller::Information))
        setStyleSheet(flatStyle(clicked));
    else if (vt::actions::isController(m_controller, vt::actions::Controller::Knob)
        || vt::actions::isController(m_controller, vt::actions::Controller::Button))
        setStyleSheet(roundStyle(clicked, tileWidth / 2));
    else if (vt::actions::isController(m_controller, vt::actions::Controller::SecondaryScreen))
        setStyleSheet(QStringLiteral("QLabel { border: none; background-color: transparent; }"));

    // The model's exceptions come last because they replace the style just set. Small keys turn
    // flat; a knob takes the model's radius, where 0 means square corners and a negative value
    // keeps half the width.
    const ModelCatalogue::Model& model = ModelCatalogue::instance().modelOrBlank(getCurrentDeviceUUID());
    if (vt::actions::isController(m_controller, vt::actions::Controller::Keypad)
        && model.smallKeys.contains(m_model.location))
        setStyleSheet(flatStyle(clicked));
    else if (vt::actions::isController(m_controller, vt::actions::Controller::Knob) && model.knobCornerRadius >= 0)
        setStyleSheet(roundStyle(clicked, model.knobCornerRadius));
}

void VTActionCanvasLabel::changeToClickStyles()
{
    changeStyles(true);
    m_clickedStyle = true;
}

void VTActionCanvasLabel::changeToReleaseStyles()
{
    changeStyles(false);
    m_clickedStyle = false;
}

void VTActionCanvasLabel::setActionData(const ActionData& actionData)
{
    m_actions.endHeldInput();
    stopPerformMultiAction();
    m_writer.install(actionData);
    // A tile without a location holds the record but is neither drawn nor announced to the plugin.
    if (m_model.location == -1)
        return;

    updateThisPixmap();
    tryToStartMotionGraphMovie();
    // The picture is already drawn here; only the announcement is left out when there is no action
    // or its plugin was removed.
    if (VTPluginManager::isPluginRemoved(getCurrentDeviceUUID(), m_actionData.uuid) || m_actionData.uuid.isEmpty())
        return;
    announceActionAppeared();
}

void VTActionCanvasLabel::resetActionData()
{
    // A button tile keeps its record, selection and running actions: nothing below is done for it.
    if (vt::actions::isController(m_controller, vt::actions::Controller::Button))
        return;
    // blank() does not touch the selection, so it is cleared here; otherwise the index would point
    // at an item the blank record does not have.
    m_model.selectedItemIndex = -1;
    m_actions.endHeldInput();
    stopPerformMultiAction();

    m_propertyInspectorContext.clear();
    m_writer.blank();
    m_editing.file = FileInformation();

    updateThisPixmap();
    tryToStartMotionGraphMovie();
}
