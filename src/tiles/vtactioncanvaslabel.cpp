#include "tiles/vtactioncanvaslabel.h"

#include "appcore/callrecorder.h"
#include "appcore/utilities.h"
#include "editions/modelcatalogue.h"
#include "platform/device/vtdevice.h"
#include "plugins/vtpluginmanager.h"
#include "profiles/vtprofilemanager.h"
#include "tiles/tileuuids.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QJsonValue>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <utility>

namespace {

constexpr int kStopWaitMs = 1000;
// A stop request that arrives between the worker's flag check and its wait would otherwise be missed for a whole
// delay; waiting in slices bounds that to one slice.
constexpr int kWaitSliceMs = 25;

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

bool isValidIndex(const QJsonArray& array, int index)
{
    return index >= 0 && index < array.size();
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
    watchDeviceForHeldInput();
}

VTActionCanvasLabel::~VTActionCanvasLabel()
{
    endHeldInput();
    stopPerformMultiAction();
    // The workers read this tile's flags, lock and wait condition: none of them may outlive it.
    for (const QPointer<QThread>& thread : std::as_const(m_finishingThreads)) {
        if (!thread)
            continue;
        m_waitCondition.wakeAll();
        thread->wait();
        delete thread.data();
    }
}

void VTActionCanvasLabel::setCurrentDevice(VTDevice* device)
{
    endHeldInput();
    m_device = device;
    watchDeviceForHeldInput();
}

QString VTActionCanvasLabel::getCurrentDeviceUUID() const
{
    return m_device ? m_device->getCurrentDeviceUUID() : QString();
}

void VTActionCanvasLabel::setController(const QString& controller)
{
    m_controller = controller;
    changeStyles(false);
}

int VTActionCanvasLabel::getCurrentPags() const
{
    const QJsonObject pages = VTProfileManager::instance()->getProfilePages(m_mainProfileName, m_mainProfilePath);
    const QJsonArray list = pages.value(QLatin1String("Pages")).toArray();
    int page = -1;
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).toString() == m_currentProfileName)
            page = i + 1;
    }
    return page;
}

void VTActionCanvasLabel::changeStyles(bool clicked)
{
    const int tileWidth = width();
    if (m_controller == QLatin1String("Keypad"))
        setStyleSheet(keypadStyle(clicked, tileWidth / 4));
    else if (m_controller == QLatin1String("Information"))
        setStyleSheet(flatStyle(clicked));
    else if (m_controller == QLatin1String("Knob") || m_controller == QLatin1String("btn"))
        setStyleSheet(roundStyle(clicked, tileWidth / 2));
    else if (m_controller == QLatin1String("SecondaryScreen"))
        setStyleSheet(QStringLiteral("QLabel { border: none; background-color: transparent; }"));

    const ModelCatalogue::Model& model = ModelCatalogue::instance().modelOrBlank(getCurrentDeviceUUID());
    if (m_controller == QLatin1String("Keypad") && model.smallKeys.contains(m_location))
        setStyleSheet(flatStyle(clicked));
    else if (m_controller == QLatin1String("Knob") && model.knobCornerRadius >= 0)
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

QString VTActionCanvasLabel::getActionID() const
{
    if (m_selectedItemIndex == -1)
        return m_actionData.actionID;
    return getMultiActionItemData(m_selectedItemIndex).value(QLatin1String("ActionID")).toString();
}

void VTActionCanvasLabel::setActionID(const QString& actionID)
{
    if (m_selectedItemIndex == -1) {
        m_actionData.actionID = actionID;
        saveActionData();
        return;
    }
    QJsonObject item = getMultiActionItemData(m_selectedItemIndex);
    item.insert(QStringLiteral("ActionID"), actionID);
    setMultiActionItemData(item, m_selectedItemIndex);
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

QJsonObject VTActionCanvasLabel::getMultiActionItemData(int index) const
{
    return isValidIndex(m_actionData.actions, index) ? m_actionData.actions.at(index).toObject() : QJsonObject();
}

void VTActionCanvasLabel::setMultiActionItemData(const QJsonObject& item, int index)
{
    if (isValidIndex(m_actionData.actions, index))
        m_actionData.actions.replace(index, item);
    else
        m_actionData.actions.append(item);
    saveActionData();
}

QJsonObject VTActionCanvasLabel::getMultiActionItemSettingsData(int index) const
{
    return getMultiActionItemData(index).value(QLatin1String("Settings")).toObject();
}

void VTActionCanvasLabel::setMultiActionItemSettingsData(const QJsonObject& settings, int index)
{
    QJsonObject item = getMultiActionItemData(index);
    item.insert(QStringLiteral("Settings"), settings);
    setMultiActionItemData(item, index);
}

QJsonObject VTActionCanvasLabel::getMultiActionItemDelaysData(int index) const
{
    return getMultiActionItemData(index).value(QLatin1String("MultiActionDelays")).toObject();
}

void VTActionCanvasLabel::setMultiActionItemDelaysData(const QJsonObject& delays, int index)
{
    QJsonObject item = getMultiActionItemData(index);
    item.insert(QStringLiteral("MultiActionDelays"), delays);
    setMultiActionItemData(item, index);
}

void VTActionCanvasLabel::saveActionData()
{
    // The store logs its own failures; the tile keeps the changed record either way.
    VTProfileManager::instance()->onInsertAction(m_currentProfileName, m_currentProfilePath, m_actionData);
}

void VTActionCanvasLabel::setActionData(const ActionData& actionData)
{
    endHeldInput();
    stopPerformMultiAction();
    m_actionData = actionData;
    if (m_location == RenderingTileLocation)
        return;

    const QString modelKey = getCurrentDeviceUUID();
    const QPair<int, int> coordinates = Utilities::getCoordinatesByLocation(modelKey, m_location);
    m_column = coordinates.first;
    m_row = coordinates.second;
    m_actionData.coordinates = ActionData::coordinatesKey(m_column, m_row);

    VTPluginManager* plugins = VTPluginManager::instance();
    m_pluginFilePath = plugins->findPluginPathByUUID(m_actionData.uuid);
    if (!m_actionData.uuid.isEmpty() && !m_pluginFilePath.isEmpty() && QFileInfo::exists(m_pluginFilePath)) {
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
    emit sigWillAppearForPrivatePluginAction(uuid, context, getSettings());
    willAppear();
    titleParametersDidChange();
    willAppearMultiActionItems({});
    titleParametersDidChangeMultiActionItems({});
}

void VTActionCanvasLabel::resetActionData()
{
    if (m_controller == QLatin1String("btn"))
        return;
    m_selectedItemIndex = -1;
    endHeldInput();
    stopPerformMultiAction();

    m_propertyInspectorContext.clear();
    m_tmpDisplayString.clear();
    m_tmpDisplayImageData.clear();
    m_target = 0;

    const QPair<int, int> coordinates = Utilities::getCoordinatesByLocation(getCurrentDeviceUUID(), m_location);
    m_column = coordinates.first;
    m_row = coordinates.second;
    m_actionData = ActionData();
    m_actionData.coordinates = ActionData::coordinatesKey(m_column, m_row);
    m_actionData.states = QJsonArray {defaultStateObject()};

    m_pluginFilePath.clear();
    m_fileInformation = FileInformation();

    updateThisPixmap();
    tryToStartMotionGraphMovie();
}

void VTActionCanvasLabel::startPerformMultiAction()
{
    // A worker left from an earlier run has returned or is parked; either way this tile lets go of it.
    if (m_workerThread) {
        QThread* previous = std::exchange(m_workerThread, nullptr);
        if (previous->isRunning()) {
            connect(previous, &QThread::finished, previous, &QObject::deleteLater);
            m_finishingThreads.append(previous);
        } else {
            delete previous;
        }
    }

    m_running = true;
    m_performing = true;
    // The worker gets its own copy: the main thread's setters change the record while the run goes on.
    const QJsonArray items = m_actionData.actions;
    m_workerThread = QThread::create([this, items] { runMultiAction(items); });
    m_workerThread->start(QThread::InheritPriority);
}

void VTActionCanvasLabel::runMultiAction(const QJsonArray& items)
{
    QMutexLocker locker(&m_mutex);
    for (int i = 0; i < items.size() && m_performing.load(); ++i) {
        const QJsonObject item = items.at(i).toObject();
        CallRecorder::record(QStringLiteral("VTActionCanvasLabel::performMultiActionItem"),
            {i, item.value(QLatin1String("UUID")).toString()});
        const QJsonObject delays = item.value(QLatin1String("MultiActionDelays")).toObject();
        waitMultiActionMs(delays.value(QLatin1String("Delay1")).toInt(1));
        if (i + 1 < items.size())
            waitMultiActionMs(delays.value(QLatin1String("Delay2")).toInt(30));
    }
    m_running = false;
}

void VTActionCanvasLabel::waitMultiActionMs(int milliseconds)
{
    QDeadlineTimer deadline(std::max(milliseconds, 0));
    while (m_performing.load() && !deadline.hasExpired()) {
        const qint64 slice = std::min<qint64>(deadline.remainingTime(), kWaitSliceMs);
        m_waitCondition.wait(&m_mutex, QDeadlineTimer(slice));
    }
}

void VTActionCanvasLabel::stopPerformMultiAction()
{
    m_stopCycleMode0 = true;
    m_stopCycleMode1 = true;
    m_performing = false;
    if (!m_workerThread)
        return;

    QThread* thread = std::exchange(m_workerThread, nullptr);
    if (thread->isRunning()) {
        m_waitCondition.wakeAll();
        thread->quit();
        thread->wait(QDeadlineTimer(kStopWaitMs));
    }
    if (!thread->isRunning()) {
        thread->deleteLater();
        return;
    }
    // Destroying a running QThread aborts the program: the thread object stays until its worker has returned.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    m_finishingThreads.removeAll(QPointer<QThread>());
    m_finishingThreads.append(thread);
    if (!thread->isRunning())
        thread->deleteLater();
}

void VTActionCanvasLabel::clearStopFlags()
{
    m_stopCycleMode0 = false;
    m_stopCycleMode1 = false;
}

bool VTActionCanvasLabel::isStopRequested(int cycleMode) const
{
    return cycleMode == 0 ? m_stopCycleMode0.load() : m_stopCycleMode1.load();
}

bool VTActionCanvasLabel::showQueryDeleteActionDialog()
{
    CallRecorder::record(QStringLiteral("VTActionCanvasLabel::showQueryDeleteActionDialog"), {m_location});
    return false;
}

void VTActionCanvasLabel::showMenu()
{
    CallRecorder::record(QStringLiteral("VTActionCanvasLabel::showMenu"), {m_location});
}

void VTActionCanvasLabel::copyAction()
{
    CallRecorder::record(QStringLiteral("VTActionCanvasLabel::copyAction"), {m_location});
}

void VTActionCanvasLabel::pasteAction()
{
    CallRecorder::record(QStringLiteral("VTActionCanvasLabel::pasteAction"), {m_location});
}

void VTActionCanvasLabel::requestDeleteAction()
{
    if (!Utilities::getShowQueryDeleteActionDialogFlag() || showQueryDeleteActionDialog())
        deleteAction();
}

void VTActionCanvasLabel::deleteAction()
{
    CallRecorder::record(QStringLiteral("VTActionCanvasLabel::deleteAction"), {m_location});
}
