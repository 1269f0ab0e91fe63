#include "tiles/vtactioncanvaslabel.h"

#include "actions/actionregistry.h"
#include "editions/modelcatalogue.h"
#include "platform/device/vtdevice.h"
#include "plugins/vtpluginmanager.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "tiles/tileuuids.h"

#include <QFileInfo>
#include <QJsonValue>
#include <QMutexLocker>
#include <QTemporaryFile>

#include <algorithm>
#include <utility>

namespace {

QString keypadStyle(bool clicked, int radius)
{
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

QJsonObject defaultStateObject()
{
    QJsonObject state;
    state.insert(QStringLiteral("Image"), QString());
    state.insert(QStringLiteral("MultiActionImage"), QString());
    state.insert(QStringLiteral("Name"), QString());
    state.insert(QStringLiteral("Title"), QString());
    state.insert(QStringLiteral("ShowTitle"), true);
    state.insert(QStringLiteral("TitleColor"), QStringLiteral("#ffffff"));
    state.insert(QStringLiteral("TitleAlignment"), QStringLiteral("bottom"));
    state.insert(QStringLiteral("FontFamily"), Utilities::getSoftwareDefaultFontFamily());
    state.insert(QStringLiteral("FontStyle"), QStringLiteral("Regular"));
    state.insert(QStringLiteral("FontSize"), 8);
    state.insert(QStringLiteral("FontUnderline"), false);
    return state;
}

bool catalogueFlag(const QJsonObject& entry, const QString& key, bool absent)
{
    return entry.contains(key) ? entry.value(key).toBool(false) : absent;
}

} // namespace

using namespace vt::tiles;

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
    raiseActionSignals();
    m_actions.followDevice();
}

void VTActionCanvasLabel::raiseActionSignals()
{
    // Direct: a multi-action's worker raises them on its thread, as the tile's own signals were raised before.
    const auto direct = Qt::DirectConnection;
    TileActionHost* host = &m_actions;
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
    m_actions.endHeldInput();
    m_actions.endRuns();
}

void VTActionCanvasLabel::setCurrentDevice(VTDevice* device)
{
    m_actions.endHeldInput();
    m_device = device;
    m_sender.noteFilesChanged();
    m_actions.followDevice();
}

QString VTActionCanvasLabel::getCurrentDeviceUUID() const
{
    return m_device ? m_device->getCurrentDeviceUUID() : QString();
}

VTDevice* VTActionCanvasLabel::getCurrentDevice() const
{
    return m_device;
}

VTDevice* VTActionCanvasLabel::sendingDevice() const
{
    return m_device;
}

void VTActionCanvasLabel::setController(const QString& controller)
{
    m_controller = controller;
    m_sender.noteFilesChanged();
    changeStyles(false);
}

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

    const ModelCatalogue::Model& model = ModelCatalogue::instance().modelOrBlank(getCurrentDeviceUUID());
    if (vt::actions::isController(m_controller, vt::actions::Controller::Keypad)
        && model.smallKeys.contains(m_location))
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

void VTActionCanvasLabel::setActionID(const QString& actionID)
{
    m_model.putActionID(actionID);
    saveActionData();
}

bool VTActionCanvasLabel::isSupportGetWebIcon() const
{
    const QString& uuid = m_actionData.uuid;
    return !uuid.isEmpty() && !isGroupKind(uuid);
}

void VTActionCanvasLabel::setMultiActionData(const QJsonArray& actions)
{
    m_actionData.actions = actions;
    saveActionData();
}

void VTActionCanvasLabel::setMultiActionItemData(const QJsonObject& item, int index)
{
    m_model.putItem(item, index);
    saveActionData();
}

void VTActionCanvasLabel::setMultiActionItemSettingsData(const QJsonObject& settings, int index)
{
    m_model.putItemSettings(settings, index);
    saveActionData();
}

void VTActionCanvasLabel::setMultiActionItemDelaysData(const QJsonObject& delays, int index)
{
    m_model.putItemDelays(delays, index);
    saveActionData();
}

void VTActionCanvasLabel::saveActionData()
{
    m_sender.noteFilesChanged();
    // The store logs its own failures; the tile keeps the changed record either way.
    VTProfileManager::instance()->onInsertAction(m_currentProfileName, m_currentProfilePath, m_actionData);
}

void VTActionCanvasLabel::setActionData(const ActionData& actionData)
{
    m_actions.endHeldInput();
    stopPerformMultiAction();
    m_actionData = actionData;
    m_sender.noteFilesChanged();

    const QString modelKey = getCurrentDeviceUUID();
    const QPair<int, int> coordinates = Utilities::getCoordinatesByLocation(modelKey, m_location);
    m_column = coordinates.first;
    m_row = coordinates.second;
    m_actionData.coordinates = ActionData::coordinatesKey(m_column, m_row);

    // Null once the plugin manager is released at quitting: no plugin is found any more.
    VTPluginManager* plugins = VTPluginManager::instance();
    m_pluginFilePath = plugins ? plugins->findPluginPathByUUID(m_actionData.uuid) : QString();
    if (plugins && !m_actionData.uuid.isEmpty() && !m_pluginFilePath.isEmpty() && QFileInfo::exists(m_pluginFilePath)) {
        const QJsonObject entry = plugins->findActionDataFromPluginByUUID(m_actionData.uuid);
        m_actionData.supportedInMultiActions = catalogueFlag(entry, QStringLiteral("SupportedInMultiActions"), true);
        m_actionData.disableCaching = catalogueFlag(entry, QStringLiteral("DisableCaching"), false);
        m_actionData.visibleInActionsList = catalogueFlag(entry, QStringLiteral("VisibleInActionsList"), true);
        m_actionData.userTitleEnabled = catalogueFlag(entry, QStringLiteral("UserTitleEnabled"), true);
    }
    if (m_location == -1)
        return;

    updateThisPixmap();
    tryToStartMotionGraphMovie();
    if (VTPluginManager::isPluginRemoved(modelKey, m_actionData.uuid) || m_actionData.uuid.isEmpty())
        return;
    const QString uuid = getActionUUID();
    const QString context = getContext();
    Q_EMIT sigWillAppearForPrivatePluginAction(uuid, context, getSettings());
    willAppear();
    titleParametersDidChange();
    willAppearMultiActionItems({});
    titleParametersDidChangeMultiActionItems({});
}

void VTActionCanvasLabel::resetActionData()
{
    if (vt::actions::isController(m_controller, vt::actions::Controller::Button))
        return;
    m_selectedItemIndex = -1;
    m_actions.endHeldInput();
    stopPerformMultiAction();

    m_propertyInspectorContext.clear();
    m_tmpDisplayString.clear();
    m_tmpDisplayImageData.clear();
    m_target = 0;

    const QPair<int, int> coordinates = Utilities::getCoordinatesByLocation(getCurrentDeviceUUID(), m_location);
    m_column = coordinates.first;
    m_row = coordinates.second;
    m_actionData = ActionData();
    m_sender.noteFilesChanged();
    m_actionData.coordinates = ActionData::coordinatesKey(m_column, m_row);
    m_actionData.states = QJsonArray {defaultStateObject()};

    m_pluginFilePath.clear();
    m_fileInformation = FileInformation();

    updateThisPixmap();
    tryToStartMotionGraphMovie();
}
