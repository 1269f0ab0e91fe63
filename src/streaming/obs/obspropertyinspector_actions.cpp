// The OBS actions: a key press sends its request, the tracked keys get their on/off states, and OBS's renames are
// written into the settings of the keys that name what was renamed.

#include "actions/actionregistry.h"
#include "streaming/obs/obspropertyinspector.h"
#include "streaming/obs/obswebsocketclient.h"

#include <QDir>
#include <QMutexLocker>
#include <QStandardPaths>

namespace {

// These names are the keys under which a key's settings hold its choices. Scene and source keys
// read "scene", source keys also "sourceId", and mixer keys "mixerSourceId". The handlers for
// presses and for renames share them, so a changed name would leave stored settings unread.
const QString kScene = QStringLiteral("scene");
const QString kSourceId = QStringLiteral("sourceId");
const QString kMixerSourceId = QStringLiteral("mixerSourceId");

} // namespace

OBSPropertyInspector::Action OBSPropertyInspector::actionOf(const QString& actionUUID)
{
    // The position in this list is cast straight to Action, so the order must match the
    // enumerators from zero: "scene" stands at index 6 and becomes Action(6). A new action has to
    // go in at the same place in both. The list is built on the first call and kept.
    static const QList<QString> identifiers = [] {
        QList<QString> list;
        for (const char* name : {"record", "stream", "virtualcamera", "studiomode", "screenshot", "transition", "scene",
                 "source", "mixeraudio", "shortcutup", "shortcutdn"})
            list.append(vt::actions::fromShortForm(QStringLiteral("obsstudio.") + QLatin1String(name)));
        return list;
    }();
    const qsizetype index = identifiers.indexOf(actionUUID);
    return index < 0 ? Action::None : Action(index);
}

QList<OBSTrackedAction> OBSPropertyInspector::trackedActions() const
{
    // Returns a copy taken under the lock, so the caller can walk it without holding the lock and
    // sees no later changes.
    const QMutexLocker lock(&m_trackedActionsLock);
    return m_trackedActions;
}

// A press only sends a request. Neither the mirror nor the key's state changes here; both follow
// when OBS reports the new state to the handlers of the mirror.
void OBSPropertyInspector::keyDown(const QString& actionUUID, const QJsonObject& settings, bool isInMultiAction)
{
    Q_UNUSED(isInMultiAction)
    const QString none;
    switch (actionOf(actionUUID)) {
    case Action::Record:
        m_client->toggleRecord(none);
        break;
    case Action::Stream:
        m_client->toggleStream(none);
        break;
    case Action::VirtualCamera:
        m_client->toggleVirtualCam(none);
        break;
    case Action::StudioMode:
        // This request takes the wanted state rather than toggling, so the opposite of the
        // mirrored one is sent: mirrored off sends true. The mirror therefore has to follow
        // changes made in OBS itself.
        m_client->setStudioModeEnabled(!m_mirror.studioModeEnabled, none);
        break;
    case Action::Screenshot:
        pressScreenshot();
        break;
    case Action::Transition:
        m_client->triggerStudioModeTransition(none);
        break;
    case Action::Scene:
        m_client->setCurrentProgramScene(settings.value(kScene).toString(), none);
        break;
    case Action::Source:
        pressSource(settings);
        break;
    case Action::MixerAudio:
        m_client->toggleInputMute(settings.value(kMixerSourceId).toString(), none);
        break;
    case Action::ShortcutUp:
    case Action::ShortcutDown:
    case Action::None:
        break;
    }
}

void OBSPropertyInspector::keyUp(const QString& actionUUID, const QJsonObject& settings, bool isInMultiAction)
{
    Q_UNUSED(actionUUID)
    Q_UNUSED(settings)
    Q_UNUSED(isInMultiAction)
}

void OBSPropertyInspector::pressScreenshot()
{
    // The fallback is written into the mirror, so later presses reuse the pictures folder until an
    // answer from OBS replaces it.
    if (m_mirror.recordDirectory.isEmpty())
        m_mirror.recordDirectory = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The milliseconds keep two presses within one second from sharing a file name. Hyphens
    // separate the time parts because Windows does not allow colons in file names.
    const QString fileName = QStringLiteral("Screenshot ")
        + m_clock().toString(QStringLiteral("yyyy-MM-dd hh-mm-ss-zzz")) + QStringLiteral(".png");
    const QString path = QDir::toNativeSeparators(m_mirror.recordDirectory + QLatin1Char('/') + fileName);
    // The program scene itself is passed as the source to capture, so the picture shows what is
    // live and not the preview.
    m_client->saveSourceScreenshot(
        m_mirror.scenes.currentProgramSceneName(), QStringLiteral("png"), path, -1, -1, -1, QString());
}

void OBSPropertyInspector::pressSource(const QJsonObject& settings)
{
    const QString scene = settings.value(kScene).toString();
    const OBSSceneItem item = m_mirror.scenes.sceneItem(scene, settings.value(kSourceId).toString());
    // OBS addresses a group's member through the group, not through the scene around it. For a
    // member of group "Cams" in scene "Live", the lookup uses "Live" but the request goes to
    // "Cams"; an item outside a group is addressed through "Live".
    const QString target = item.groupName().isEmpty() ? scene : item.groupName();
    // The request carries the inverse of the mirrored state, so it relies on
    // onSceneItemEnableStateChanged keeping the item current.
    m_client->setSceneItemEnabled(target, item.sceneItemId(), !item.sceneItemEnabled(), QString());
}

void OBSPropertyInspector::willAppear(const QString& actionUUID, const QString& context, const QJsonObject& settings)
{
    const Action action = actionOf(actionUUID);
    if (action == Action::None)
        return;
    {
        const QMutexLocker lock(&m_trackedActionsLock);
        // A key is identified by action and context together; both must match for a record to
        // count as the same key.
        auto found
            = std::find_if(m_trackedActions.begin(), m_trackedActions.end(), [&](const OBSTrackedAction& tracked) {
                  return tracked.actionUUID == actionUUID && tracked.context == context;
              });
        // A key that appears again has its record replaced in place. Each pair is thus held once,
        // which lets willDisappear stop at its first match, and the newest settings win.
        if (found != m_trackedActions.end())
            *found = OBSTrackedAction {actionUUID, context, settings};
        else
            m_trackedActions.append(OBSTrackedAction {actionUUID, context, settings});
    }
    // Raised after the lock is released: a receiver may call back into the tracked list.
    if (isStateKind(action))
        Q_EMIT sigSetState(context, mirroredState(action) ? 0 : 1);
}

void OBSPropertyInspector::willDisappear(const QString& actionUUID, const QString& context)
{
    const QMutexLocker lock(&m_trackedActionsLock);
    for (qsizetype i = 0; i < m_trackedActions.size(); ++i) {
        if (m_trackedActions.at(i).actionUUID == actionUUID && m_trackedActions.at(i).context == context) {
            m_trackedActions.removeAt(i);
            return;
        }
    }
}

// Answers from what OBS last reported, without a request. Actions that have no on/off state fall
// to the default and give false.
bool OBSPropertyInspector::mirroredState(StateKind kind) const
{
    switch (kind) {
    case Action::Record:
        return m_mirror.recordStatus.outputActive();
    case Action::Stream:
        return m_mirror.streamStatus.outputActive();
    case Action::VirtualCamera:
        return m_mirror.virtualCamActive;
    case Action::StudioMode:
        return m_mirror.studioModeEnabled;
    default:
        return false;
    }
}

// Tells the tracked keys of the given kinds their new state, where 0 means on and 1 means off.
// With two stream keys tracked, a started stream raises state 0 twice, once for each context.
void OBSPropertyInspector::sendStates(const QList<StateKind>& kinds, bool on)
{
    // The changes are gathered under the lock and raised after its release, because a receiver
    // that calls trackedActions() would otherwise wait for a lock its own caller holds.
    QList<StateChange> changes;
    {
        const QMutexLocker lock(&m_trackedActionsLock);
        for (const OBSTrackedAction& tracked : std::as_const(m_trackedActions)) {
            if (kinds.contains(actionOf(tracked.actionUUID)))
                changes.append({tracked.context, on ? 0 : 1});
        }
    }
    raiseStates(changes);
}

void OBSPropertyInspector::raiseStates(const QList<StateChange>& changes)
{
    for (const StateChange& change : changes)
        Q_EMIT sigSetState(change.first, change.second);
}

// The lambda returns true only if it changed the settings, and rewriteSettings uses that to decide
// which keys get new settings sent.
void OBSPropertyInspector::renameInSettings(const QString& oldName, const QString& newName, bool sceneCase)
{
    // A scene renames the "scene" of scene and source keys; a group the "scene" or else the "sourceId" of source keys.
    const auto rename = [&](const QString& actionUUID, QJsonObject& settings) {
        const Action action = actionOf(actionUUID);
        if (sceneCase) {
            // With "Live" renamed to "Main", a source key whose scene is "Live" is rewritten,
            // while one on another scene returns false and keeps its settings untouched.
            if ((action != Action::Scene && action != Action::Source) || settings.value(kScene).toString() != oldName)
                return false;
            settings.insert(kScene, newName);
            return true;
        }
        if (action != Action::Source)
            return false;
        if (settings.value(kScene).toString() == oldName)
            settings.insert(kScene, newName);
        else if (settings.value(kSourceId).toString() == oldName)
            settings.insert(kSourceId, newName);
        else
            return false;
        return true;
    };
    rewriteSettings(rename);
}

void OBSPropertyInspector::renameInputInSettings(const QString& oldName, const QString& newName)
{
    const auto rename = [&](const QString& actionUUID, QJsonObject& settings) {
        const Action action = actionOf(actionUUID);
        // Other actions also get kSourceId here, but the next check turns them away before
        // anything is written. Both choices are constants that outlive the lambda, so holding a
        // reference is enough.
        const QString& key = action == Action::MixerAudio ? kMixerSourceId : kSourceId;
        if ((action != Action::MixerAudio && action != Action::Source) || settings.value(key).toString() != oldName)
            return false;
        settings.insert(key, newName);
        return true;
    };
    rewriteSettings(rename);
}

// Applies one rewrite to the shown key and to each tracked record. The callback edits the settings
// in place, so the records are already up to date when the signals go out.
void OBSPropertyInspector::rewriteSettings(const SettingsRewrite& rewrite)
{
    // The shown key's copy changes silently: it reaches the key with the page's next choice or its tracked record.
    rewrite(m_shownActionUUID, m_shownSettings);
    QList<QPair<QString, QJsonObject>> rewritten;
    {
        const QMutexLocker lock(&m_trackedActionsLock);
        for (OBSTrackedAction& tracked : m_trackedActions) {
            if (rewrite(tracked.actionUUID, tracked.settings))
                rewritten.append({tracked.context, tracked.settings});
        }
    }
    // Raised from copies after the lock is released, so a receiver may change the tracked list
    // without disturbing this loop.
    for (const auto& [context, settings] : std::as_const(rewritten))
        Q_EMIT sigSetSettings(context, settings);
}
