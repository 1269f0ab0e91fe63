// Profile loading and the navigation of VTDeviceDisplayWidget: which scene and page a view shows, installing a
// profile's actions on the tiles, moving between pages, into folders and back, the appear and disappear events of
// the plugins, and the clearing and full refresh of the device after each move.

#include "actions/actionregistry.h"
#include "devices/profileactiondatalist.h"
#include "devices/vtdevicedisplaywidget.h"
#include "devices/vtpages.h"
#include "editions/modelcatalogue.h"
#include "platform/device/vtdevice.h"
#include "platform/pathcomponent.h"
#include "platform/profileinformation.h"
#include "plugins/vtpluginmanager.h"
#include "profiles/actionuuids.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "tiles/vtactioncanvaslabel.h"
#include "widgets/vtradiobutton.h"

#include "platform/system/volumecontroller.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>

namespace {

// The folder moves accept only these two UUIDs: displayChildWidget returns early unless the action
// carries the first, displayParentWidget unless it carries the second.
const QString& OpenChildUUID = vt::actions::kOpenChild;
const QString& BackToParentUUID = vt::actions::kBackToParent;

// The microphone input level the microphone knobs show; 0 when the system's level cannot be read.
int microphoneVolume()
{
    // A negative reading is raised to 0, so a result of -1 shows on a knob as "0%".
    return std::max(0, VolumeController().getMicrophoneVolume());
}

// The base is the main profile's folder, not the folder of the profile on view, so a folder opened
// from inside another folder is still looked up directly under the main one. With "/p/main" and
// "abc" the result is "/p/main/profiles/abc", written with backslashes on Windows.
QString childFolder(const QString& mainPath, const QString& identifier)
{
    return QDir::toNativeSeparators(mainPath + QStringLiteral("/profiles/") + identifier);
}

// Either of the two manifest files is enough, but the path must be a directory; a plain file or a
// missing path gives false.
bool holdsManifest(const QString& folder)
{
    return QFileInfo(folder).isDir()
        && (QFileInfo::exists(folder + QStringLiteral("/manifest.json"))
            || QFileInfo::exists(folder + QStringLiteral("/manifest.loadingPackage")));
}

} // namespace

void VTDeviceDisplayWidget::createPageWidget()
{
    m_pages = new VTPages(this);
    m_pages->setCurrentDeviceUUID(m_modelKey);
    // Connected before initPageWidget, so that a page change emitted during that call already
    // reaches onPageChanged.
    connect(m_pages, &VTPages::sigPageChanged, this, &VTDeviceDisplayWidget::onPageChanged);
    m_pages->initPageWidget();
}

// Installs a profile by matching records to tiles on their coordinates string. A tile without a
// matching record ends up reset, which is how a default-constructed profile empties the view. With
// refresh set, mode models are also redrawn from here, while endNavigation takes care of the
// others.
void VTDeviceDisplayWidget::updateActionData(const ProfileData& profileData, bool refresh)
{
    const bool modeModel = isModeModel(m_modelKey);
    if (modeModel) {
        if (m_keyGridWidget)
            m_keyGridWidget->show();
        if (m_screensaverWidget)
            m_screensaverWidget->hide();
        if (m_gifWidget)
            m_gifWidget->hide();
    }

    const QList<ActionData> records = getProfileActionDataList(profileData);
    // Both levels are read once before the loop, so the knobs of one pass agree and the system is
    // not queried again for each tile.
    const int brightness = m_device->getCurrentBrightness();
    const int microphone = microphoneVolume();
    const QString noCoordinates = QStringLiteral("-1,-1");

    for (VTActionCanvasLabel* tile : qAsConst(m_labels)) {
        // The coordinates are read after the reset, so the matching relies on resetActionData
        // leaving them in place.
        tile->resetActionData();
        const QString coordinates = tile->getActionData().coordinates;
        for (const ActionData& record : records) {
            // A record at "-1,-1" has no place on the grid and is skipped even if a tile reports
            // the same string. When two records share coordinates, the first in the list wins.
            if (record.coordinates != noCoordinates && record.coordinates == coordinates) {
                tile->setActionData(record);
                break;
            }
        }
        // Emitted for tiles that stayed empty too, so listeners also learn that an action has
        // gone.
        Q_EMIT sigUpdateActionStatus(tile);
        // Knobs on models without a volume bar show the level as text instead: a brightness of 70
        // becomes "70%". Knobs holding other kinds of action get no text here.
        if (vt::actions::isController(tile->getController(), vt::actions::Controller::Knob)
            && !ModelCatalogue::instance().modelOrBlank(m_modelKey).knobVolumeBar) {
            const QString uuid = tile->getActionUUID();
            if (vt::actions::isKind(uuid, vt::actions::ActionKind::DeviceBrightness))
                tile->setTmpDisplayString(QStringLiteral("%1%").arg(brightness));
            else if (vt::actions::isKind(uuid, vt::actions::ActionKind::Microphone))
                tile->setTmpDisplayString(QStringLiteral("%1%").arg(microphone));
        }
    }

    // A device that is not open gets its full refresh, and its mode, when it becomes ready.
    if (refresh && modeModel && m_keystrokeModeButton
        && (m_device->isHidDeviceOpen() || m_networkKeypad.isAttached())) {
        // A Qt button that is already checked emits no toggled signal when checked again, so in
        // that case the refresh has to be called directly.
        if (m_keystrokeModeButton->isChecked()) {
            refreshDisplay();
        } else {
            // Must be set before setChecked, because Qt runs directly connected slots inside that
            // call and they would otherwise see the old value.
            m_echo = true;
            m_keystrokeModeButton->setChecked(true);
        }
    }
}

void VTDeviceDisplayWidget::updateProfileInfo(const QString& profileName, const QString& profilePath,
    const QString& mainProfileName, const QString& mainProfilePath)
{
    for (VTActionCanvasLabel* tile : qAsConst(m_labels)) {
        // Button tiles are passed over and keep whatever profile names and paths they had.
        if (vt::actions::isController(tile->getController(), vt::actions::Controller::Button))
            continue;
        tile->setCurrentProfileName(profileName);
        tile->setCurrentProfilePath(profilePath);
        tile->setCurrentMainProfileName(mainProfileName);
        tile->setCurrentMainProfilePath(mainProfilePath);
    }
}

void VTDeviceDisplayWidget::beginNavigation(const char* function, const char* logText)
{
    // Which move runs is a detail for whoever follows the code, not news for the user's log.
    qDebug() << function;
    // The callers run this before checking the action or page, so both signals go out even for a
    // move that is then turned down.
    Q_EMIT sigPrintLog(QString::fromLatin1(logText));
    Q_EMIT sigShowActionCanvasWidget();
}

// Has to run before updateActionData: willDisappear reads the actions from the tiles, and once
// those are replaced the events would go to the incoming actions instead of the outgoing ones.
void VTDeviceDisplayWidget::leaveCurrentProfile()
{
    resetActionCanvasLabelClickState();
    willDisappear();
}

void VTDeviceDisplayWidget::endNavigation()
{
    // The mode models are redrawn by updateActionData. A device that is not open now gets its full refresh when it
    // becomes ready, so nothing is queued for it here.
    if (isModeModel(m_modelKey) || (!m_device->isHidDeviceOpen() && !m_networkKeypad.isAttached()))
        return;
    // The device is cleared at once but redrawn on the next turn of the event loop, after the
    // calling move has returned and released its mutex. With this object as the timer's context,
    // the refresh is dropped if the widget is destroyed first.
    m_device->clearAllData();
    QTimer::singleShot(0, this, &VTDeviceDisplayWidget::refreshDisplay);
}

// Changes only the current profile; the main name and path in m_pages stay, since child folders
// and the way back are resolved against them.
void VTDeviceDisplayWidget::showProfile(const ProfileData& profile)
{
    m_pages->setCurrentProfileName(profile.folderName);
    m_pages->setCurrentProfilePath(profile.folderPath);
    updateProfileInfo(m_pages->getCurrentProfileName(), m_pages->getCurrentProfilePath(),
        m_pages->getCurrentMainProfileName(), m_pages->getCurrentMainProfilePath());
}

// On true the caller holds the mutex and must unlock it; on false it must return at once. The
// retry runs after the caller has returned, so it has to capture its arguments by value.
bool VTDeviceDisplayWidget::lockOrRetryLater(QMutex& mutex, const std::function<void()>& retry)
{
    // Navigation runs on the main thread; a move that arrives from a nested event loop of another one waits for it
    // on the event loop instead of blocking on the lock that one holds.
    if (mutex.tryLock())
        return true;
    QTimer::singleShot(0, this, retry);
    return false;
}

// On false neither *profile nor the current profile in m_pages has changed, so a caller can go on
// with the blank profile it passed in.
bool VTDeviceDisplayWidget::loadChildProfile(const QString& identifier, ProfileData* profile)
{
    const QString folder = childFolder(m_pages->getCurrentMainProfilePath(), identifier);
    // An identifier that isPlain rejects is never looked up on disk, as the test stops before
    // holdsManifest.
    if (!PathComponent::isPlain(identifier) || !holdsManifest(folder)) {
        qCritical().noquote() << "Profile is not exists:" << folder;
        return false;
    }
    *profile = VTProfileManager::instance()->getProfileData(identifier, folder);
    showProfile(*profile);
    return true;
}

void VTDeviceDisplayWidget::displayChildWidget(const ActionData& actionData)
{
    if (!lockOrRetryLater(m_folderMutex, [this, actionData] { displayChildWidget(actionData); }))
        return;
    // Created only once the lock is held, so each later return releases it, and a call that failed
    // to lock cannot release the mutex of the running move.
    const auto unlock = qScopeGuard([this] { m_folderMutex.unlock(); });
    beginNavigation("void VTDeviceDisplayWidget::displayChildWidget(const ActionData &)", "displayChildWidget");
    if (actionData.uuid != OpenChildUUID || !m_pages)
        return;
    leaveCurrentProfile();

    const QString identifier = actionData.settings.value(QLatin1String("ProfileUUID")).toString();
    ProfileData child;
    // An empty identifier would resolve to the "profiles" folder itself, and an empty main path to
    // "/profiles/..." at the root, so both are ruled out before the load.
    if (!identifier.isEmpty() && !m_pages->getCurrentMainProfilePath().isEmpty()
        && loadChildProfile(identifier, &child))
        updateActionData(child, true);
    endNavigation();
}

void VTDeviceDisplayWidget::displayParentWidget(const ActionData& actionData)
{
    if (!lockOrRetryLater(m_folderMutex, [this, actionData] { displayParentWidget(actionData); }))
        return;
    const auto unlock = qScopeGuard([this] { m_folderMutex.unlock(); });
    beginNavigation("void VTDeviceDisplayWidget::displayParentWidget(const ActionData &)", "displayParentWidget");
    if (actionData.uuid != BackToParentUUID || !m_pages)
        return;
    leaveCurrentProfile();

    // The lookup starts from the current profile's name, so it must come before showProfile, which
    // overwrites that name with the parent's.
    const ProfileData parent = VTProfileManager::instance()->getFolderProfileData(
        m_pages->getCurrentProfileName(), m_pages->getCurrentMainProfilePath());
    showProfile(parent);
    updateActionData(parent, true);
    endNavigation();
}

void VTDeviceDisplayWidget::onPageChanged(const QString& pageIdentifier)
{
    if (!lockOrRetryLater(m_pageMutex, [this, pageIdentifier] { onPageChanged(pageIdentifier); }))
        return;
    const auto unlock = qScopeGuard([this] { m_pageMutex.unlock(); });
    beginNavigation("void VTDeviceDisplayWidget::onPageChanged(const QString &)", "onPageChanged");
    if (pageIdentifier.isEmpty() || !m_pages)
        return;
    leaveCurrentProfile();

    ProfileData profile;
    const QString mainName = m_pages->getCurrentMainProfileName();
    // The main profile is itself a page but lives in the main folder. With main profile "A" at
    // "/p/A", page "A" loads from "/p/A" and page "B" from "/p/A/profiles/B".
    if (pageIdentifier == mainName) {
        profile = VTProfileManager::instance()->getProfileData(mainName, m_pages->getCurrentMainProfilePath());
        showProfile(profile);
    } else {
        loadChildProfile(pageIdentifier, &profile);
    }
    // A page that is not there leaves every tile empty.
    updateActionData(profile, true);
    endNavigation();
}

// The tiles are not touched here; they change when m_pages emits sigPageChanged and onPageChanged
// handles it. The same holds for the next two methods.
void VTDeviceDisplayWidget::gotoPreviousPage()
{
    if (m_pages)
        m_pages->previousPage();
}

void VTDeviceDisplayWidget::gotoNextPage()
{
    if (m_pages)
        m_pages->nextPage();
}

void VTDeviceDisplayWidget::gotoPage(int page)
{
    if (m_pages)
        m_pages->gotoPage(page);
}

void VTDeviceDisplayWidget::initPageWidget()
{
    QString name;
    QString path;
    Utilities::getDeviceConfig(m_modelKey, name, path);
    // Name and path are used only as a pair: if one is missing, both are replaced by the first
    // stored scene, or by a new profile when there is none. The choice is then saved, so the next
    // call finds it.
    if (name.isEmpty() || path.isEmpty()) {
        VTProfileManager* store = VTProfileManager::instance();
        const QList<ProfileInformation> scenes = store->getProfileInformationList(m_modelKey);
        if (scenes.isEmpty()) {
            const ProfileData created = store->createProfile(m_modelKey, m_serialNumber);
            name = created.folderName;
            path = created.folderPath;
        } else {
            name = scenes.first().profileID;
            path = scenes.first().folderPath;
        }
        Utilities::saveDeviceConfig(m_modelKey, name, path);
    }
    if (!m_pages)
        return;
    // The main name and path go in before initPageWidget, because onPageChanged compares the page
    // with that name and loads from that path.
    m_pages->setCurrentMainProfileName(name);
    m_pages->setCurrentMainProfilePath(path);
    m_pages->initPageWidget();
    m_pages->show();
}

void VTDeviceDisplayWidget::willDisappear()
{
    for (VTActionCanvasLabel* tile : qAsConst(m_labels)) {
        if (!tile->haveAction())
            continue;
        const QString uuid = tile->getActionUUID();
        // Tiles whose plugin has been removed get no events, and neither do empty ones.
        if (VTPluginManager::isPluginRemoved(tile->getCurrentDeviceUUID(), uuid))
            continue;
        tile->announcePrivatePluginWillDisappear(uuid);
        tile->willDisappear();
        tile->willDisappearMultiActionItems({});
    }
}

// Announces only the actions listed in actionUUIDs, apart from the private plugin event, which
// goes out whatever the list holds. With a list of just "X", a tile holding "X" gets willAppear
// itself, while a tile holding "M" passes the list on to its multi-action items.
void VTDeviceDisplayWidget::willAppear(const QList<QString>& actionUUIDs)
{
    for (VTActionCanvasLabel* tile : qAsConst(m_labels)) {
        if (!tile->haveAction())
            continue;
        const QString uuid = tile->getActionUUID();
        if (VTPluginManager::isPluginRemoved(tile->getCurrentDeviceUUID(), uuid))
            continue;
        tile->announcePrivatePluginWillAppear(uuid);
        if (actionUUIDs.contains(uuid)) {
            tile->willAppear();
            tile->titleParametersDidChange();
        } else {
            tile->willAppearMultiActionItems(actionUUIDs);
            tile->titleParametersDidChangeMultiActionItems(actionUUIDs);
        }
    }
}

// Only the first tile with this context is told; an unknown context does nothing.
void VTDeviceDisplayWidget::propertyInspectorDidAppear(const QString& context)
{
    for (VTActionCanvasLabel* tile : qAsConst(m_labels)) {
        if (tile->haveAction() && tile->getPropertyInspectorContext() == context) {
            tile->propertyInspectorDidAppear();
            return;
        }
    }
}

void VTDeviceDisplayWidget::propertyInspectorDidDisappear(const QString& context)
{
    for (VTActionCanvasLabel* tile : qAsConst(m_labels)) {
        // The tile must still hold an action, so one that was emptied while its inspector was open
        // gets no event.
        if (tile->haveAction() && tile->getPropertyInspectorContext() == context) {
            tile->propertyInspectorDidDisappear();
            return;
        }
    }
}
