// The state mirror: the start-up requests, and what each answer and event changes in the mirror and on the page.

#include "streaming/obs/obsdropdownselectbutton.h"
#include "streaming/obs/obspropertyinspector.h"
#include "streaming/obs/obswebsocketclient.h"

#include <QLabel>

namespace {

// These names also label the entries of pendingRequests. An entry with a scene name waits for
// scene items or group members, and one with an input name waits for a mute state. onGetSceneList
// tells them apart by that.
const QString kSceneName = QStringLiteral("sceneName");
const QString kGroupName = QStringLiteral("groupName");
const QString kInputName = QStringLiteral("inputName");

// The inputs whose mute state is asked for at start-up.
bool isMuteInputKind(const QString& kind)
{
    return kind == QLatin1String("browser_source") || kind == QLatin1String("ffmpeg_source")
        || kind == QLatin1String("wasapi_output_capture");
}

// The pointer leads into the given list and holds only until that list is changed. The first match
// wins, and null means no input bears the name, so callers test it before use.
OBSInput* firstInputNamed(QList<OBSInput>& inputs, const QString& name)
{
    for (OBSInput& input : inputs) {
        if (input.inputName() == name)
            return &input;
    }
    return nullptr;
}

} // namespace

bool OBSPropertyInspector::isMixerInputKind(const QString& kind)
{
    // One list serves both platforms: the wasapi and dshow kinds exist on Windows, the coreaudio
    // kind on macOS. The match is exact and case-sensitive.
    static const QList<QString> kinds {QStringLiteral("browser_source"), QStringLiteral("ffmpeg_source"),
        QStringLiteral("dshow_input"), QStringLiteral("wasapi_output_capture"), QStringLiteral("wasapi_input_capture"),
        QStringLiteral("wasapi_process_output_capture"), QStringLiteral("coreaudio_input_capture")};
    return kinds.contains(kind);
}

// Each run asks for the whole state again, so values the mirror kept from an earlier connection
// are overwritten as the answers come in.
void OBSPropertyInspector::onHelloFinished()
{
    storeConnection(m_client->getWebSocketServerHost(), m_client->getWebSocketServerPort(),
        m_client->getWebSocketServerPassword(), 1);
    hideConnectionError();
    m_client->enableReconnect(true);
    requestWholeState();
}

// These requests go out with an empty id because their handlers don't look at it. They start a
// chain: the scene list leads to one item request per scene, an item list to one request per group
// in it, and the input list to mute requests. Those follow-ups carry tracked ids.
void OBSPropertyInspector::requestWholeState()
{
    const QString none;
    m_client->getVersion(none);
    m_client->getRecordDirectory(none);
    m_client->getStreamStatus(none);
    m_client->getRecordStatus(none);
    m_client->getReplayBufferStatus(none);
    m_client->getVirtualCamStatus(none);
    m_client->getStudioModeEnabled(none);
    m_client->getSceneCollectionList(none);
    m_client->getSceneList(none);
    m_client->getInputList(QString(), none);
    m_client->getGroupList(none);
    m_client->getInputKindList(false, none);
    m_client->getTransitionKindList(none);
    m_client->getSceneTransitionList(none);
    m_client->getCurrentSceneTransition(none);
}

// An id already pending is drawn again, since inserting it would overwrite the other request's
// entry. The id is not reserved here; the caller has to insert it before asking for another.
QString OBSPropertyInspector::freshRequestId() const
{
    QString id;
    do {
        id = OBSWebSocketClient::createMessageUUID();
    } while (m_mirror.pendingRequests.contains(id));
    return id;
}

void OBSPropertyInspector::requestSceneItems(const QString& scene)
{
    sendTracked(QJsonObject {{kSceneName, scene}}, [&](const QString& id) { m_client->getSceneItemList(scene, id); });
}

// The entry keeps what the answer will not repeat, such as the scene an item list belongs to. The
// send function is called before this returns and is not kept, so callers may capture their locals
// by reference.
void OBSPropertyInspector::sendTracked(const QJsonObject& entry, const std::function<void(const QString&)>& send)
{
    // A request that cannot go out would leave its entry behind for good; one that goes out and gets no answer is
    // given up by the client, which takes its entry out (onRequestGivenUp).
    if (!m_client->isConnected())
        return;
    const QString id = freshRequestId();
    // The entry goes in before the request is sent, so an answer can't arrive ahead of it and be
    // dropped as unknown.
    m_mirror.pendingRequests.insert(id, entry);
    send(id);
}

// Each entry can be taken once. A second answer with the same id, or one whose entry was dropped
// meanwhile, gives false, and the handlers then ignore it. The entry argument is written only on
// true.
bool OBSPropertyInspector::takePending(const QString& requestId, QJsonObject* entry)
{
    const auto found = m_mirror.pendingRequests.constFind(requestId);
    if (requestId.isEmpty() || found == m_mirror.pendingRequests.constEnd())
        return false;
    *entry = found.value();
    // The value has to be copied out before this, because erasing invalidates the iterator.
    m_mirror.pendingRequests.erase(found);
    return true;
}

void OBSPropertyInspector::onRequestGivenUp(const QString& requestId)
{
    // An id that is no longer pending removes nothing.
    m_mirror.pendingRequests.remove(requestId);
}

void OBSPropertyInspector::onGetVersion(const QString&, OBSVersion version)
{
    m_mirror.version = std::move(version);
}

void OBSPropertyInspector::onGetRecordDirectory(const QString&, const QString& recordDirectory)
{
    m_mirror.recordDirectory = recordDirectory;
}

void OBSPropertyInspector::onGetStreamStatus(const QString&, OBSOutputStatus status)
{
    m_mirror.streamStatus = std::move(status);
    // The state is read back from the mirror because the argument has been moved from. The mirror
    // is also set before the keys are told, so a receiver that reads it sees the new value.
    sendStates({StateKind::Stream}, m_mirror.streamStatus.outputActive());
}

void OBSPropertyInspector::onGetRecordStatus(const QString&, OBSOutputStatus status)
{
    m_mirror.recordStatus = std::move(status);
    sendStates({StateKind::Record}, m_mirror.recordStatus.outputActive());
}

void OBSPropertyInspector::onGetReplayBufferStatus(const QString&, bool outputActive)
{
    // Only stored; no state is sent to the keys for the replay buffer.
    m_mirror.replayBufferActive = outputActive;
}

void OBSPropertyInspector::onGetVirtualCamStatus(const QString&, bool outputActive)
{
    m_mirror.virtualCamActive = outputActive;
    sendStates({StateKind::VirtualCamera}, outputActive);
}

void OBSPropertyInspector::onGetStudioModeEnabled(const QString&, bool studioModeEnabled)
{
    m_mirror.studioModeEnabled = studioModeEnabled;
    sendStates({StateKind::StudioMode}, studioModeEnabled);
}

void OBSPropertyInspector::onGetSceneCollectionList(
    const QString&, const QString& currentSceneCollectionName, const QList<QString>& sceneCollections)
{
    m_mirror.currentSceneCollection = currentSceneCollectionName;
    m_collectionValue->setText(currentSceneCollectionName);
    updateSceneCollectionList(sceneCollections);
}

void OBSPropertyInspector::onGetSceneList(const QString&, OBSScenes scenes)
{
    // Item lists still on their way belong to the scene list being replaced.
    for (auto entry = m_mirror.pendingRequests.begin(); entry != m_mirror.pendingRequests.end();) {
        // Both item and group member requests carry a scene name, so both are dropped, and
        // takePending refuses their late answers. Mute requests carry only an input name and stay.
        // Erasing already yields the next entry, hence the step forward only in the other branch.
        if (entry.value().contains(kSceneName))
            entry = m_mirror.pendingRequests.erase(entry);
        else
            ++entry;
    }
    m_mirror.scenes = std::move(scenes);
    const QJsonArray list = m_mirror.scenes.scenes();
    // Each scene gets its own request and entry: three scenes leave three entries, which may be
    // answered in any order.
    for (const QJsonValue& scene : list)
        requestSceneItems(scene.toObject().value(kSceneName).toString());
}

// The answer lists items without naming their scene, so the scene comes from the pending entry.
// Without an entry the items could not be filed and are ignored.
void OBSPropertyInspector::onGetSceneItemList(const QString& requestId, const QList<OBSSceneItem>& sceneItems)
{
    QJsonObject entry;
    if (!takePending(requestId, &entry))
        return;
    const QString scene = entry.value(kSceneName).toString();
    for (const OBSSceneItem& item : sceneItems) {
        m_mirror.scenes.insertSceneItem(scene, item);
        if (!item.isGroup())
            continue;
        const QString group = item.sourceName();
        // The entry holds both names because the members are filed under the scene but must
        // remember their group. For group "Cams" in "Live" it reads sceneName "Live", groupName
        // "Cams".
        sendTracked(QJsonObject {{kSceneName, scene}, {kGroupName, group}},
            [&](const QString& id) { m_client->getGroupSceneItemList(group, id); });
    }
    updateSceneList(m_mirror.scenes);
    // The source list is rebuilt only if the page shows this very scene; answers for other scenes
    // change just the mirror.
    if (m_sceneDropDown->text() == scene)
        updateSourceList(scene);
}

void OBSPropertyInspector::onGetGroupSceneItemList(const QString& requestId, QList<OBSSceneItem> sceneItems)
{
    QJsonObject entry;
    if (!takePending(requestId, &entry))
        return;
    const QString scene = entry.value(kSceneName).toString();
    const QString group = entry.value(kGroupName).toString();
    for (OBSSceneItem& item : sceneItems) {
        // The group name marks the item as a member, and pressSource later uses it as the target
        // of its request. It must be set before the item is inserted.
        item.setGroupName(group);
        m_mirror.scenes.insertSceneItem(scene, item);
    }
    if (m_sceneDropDown->text() == scene)
        updateSourceList(scene);
}

void OBSPropertyInspector::onGetInputList(const QString&, const QList<OBSInput>& inputs)
{
    updateInputList(inputs);
    // The loop reads the mirror's list and not the answer, so updateInputList has to run first.
    for (const OBSInput& input : std::as_const(m_mirror.inputs)) {
        if (!isMuteInputKind(input.inputKind()))
            continue;
        // The answer carries just the mute flag, so the input's name is kept in the entry for
        // onGetInputMute.
        sendTracked(QJsonObject {{kInputName, input.inputName()}},
            [&](const QString& id) { m_client->getInputMute(input.inputName(), id); });
    }
}

void OBSPropertyInspector::onGetInputMute(const QString& requestId, bool inputMuted)
{
    QJsonObject entry;
    if (!takePending(requestId, &entry))
        return;
    // The input may have been renamed or removed while the request was under way. Then no input
    // bears the remembered name and the answer has no effect.
    if (OBSInput* input = firstInputNamed(m_mirror.inputs, entry.value(kInputName).toString()))
        input->setInputMuted(inputMuted);
}

void OBSPropertyInspector::onGetGroupList(const QString&, const QList<QString>& groups)
{
    m_mirror.groups = groups;
}

void OBSPropertyInspector::onGetInputKindList(const QString&, const QList<QString>& inputKinds)
{
    m_mirror.inputKinds = inputKinds;
}

void OBSPropertyInspector::onGetTransitionKindList(const QString&, const QList<QString>& transitionKinds)
{
    m_mirror.transitionKinds = transitionKinds;
}

void OBSPropertyInspector::onGetSceneTransitionList(const QString&, OBSTransition transitions)
{
    m_mirror.transitions = std::move(transitions);
}

void OBSPropertyInspector::onGetCurrentSceneTransition(const QString&, OBSTransitionSettings transition)
{
    m_mirror.currentTransition = std::move(transition);
}

// Only the name is noted at this point. The new lists are asked for in
// onCurrentSceneCollectionChanged, once the switch is done.
void OBSPropertyInspector::onCurrentSceneCollectionChanging(const QString& sceneCollectionName)
{
    m_mirror.currentSceneCollection = sceneCollectionName;
}

void OBSPropertyInspector::onCurrentSceneCollectionChanged(const QString& sceneCollectionName)
{
    m_mirror.currentSceneCollection = sceneCollectionName;
    m_collectionValue->setText(sceneCollectionName);
    // Another collection has other scenes, items and inputs.
    const QString none;
    // Scene items, group members and mute states need no requests here, as the handlers of these
    // answers ask for them.
    m_client->getSceneList(none);
    m_client->getInputList(QString(), none);
    m_client->getGroupList(none);
}

void OBSPropertyInspector::onSceneCreated(bool isGroup, const QString& sceneName)
{
    if (isGroup) {
        // The event names only the group, not the scene it sits in, so it is filed under the
        // program scene. The item holds just a name and the group mark at first; its id comes with
        // an item list.
        OBSSceneItem group;
        group.setSourceName(sceneName);
        group.setIsGroup(true);
        m_mirror.scenes.insertSceneItem(m_mirror.scenes.currentProgramSceneName(), group);
    } else {
        QJsonArray scenes = m_mirror.scenes.scenes();
        // The index is the size before the append: with three scenes at 0 to 2, the new one gets
        // 3.
        scenes.append(QJsonObject {{QStringLiteral("sceneIndex"), scenes.size()}, {kSceneName, sceneName}});
        m_mirror.scenes.setScenes(scenes);
    }
    updateSceneList(m_mirror.scenes);
}

void OBSPropertyInspector::onSceneRemoved(bool isGroup, const QString& sceneName)
{
    if (isGroup) {
        m_mirror.scenes.removeSceneItem(m_mirror.scenes.currentProgramSceneName(), sceneName);
    } else {
        QJsonArray scenes = m_mirror.scenes.scenes();
        for (qsizetype i = 0; i < scenes.size(); ++i) {
            if (scenes.at(i).toObject().value(kSceneName).toString() == sceneName) {
                // Removing shifts the later entries down, so the loop must not go on with the old
                // index. One match is enough, as OBS keeps scene names unique.
                scenes.removeAt(i);
                break;
            }
        }
        m_mirror.scenes.setScenes(scenes);
        m_mirror.scenes.removeSceneName(sceneName);
    }
    updateSceneList(m_mirror.scenes);
    // A group is offered among the sources of a scene, so the shown source list changes with it.
    if (isGroup)
        updateSourceList(m_sceneDropDown->text());
}

void OBSPropertyInspector::onSceneNameChanged(const QString& oldSceneName, const QString& sceneName)
{
    QJsonArray scenes = m_mirror.scenes.scenes();
    // The event does not say whether a scene or a group was renamed. A name found in the scene
    // list makes it a scene; any other name is taken for a group, which decides both the settings
    // to rewrite and the drop-down to refresh.
    bool sceneCase = false;
    for (qsizetype i = 0; i < scenes.size(); ++i) {
        QJsonObject scene = scenes.at(i).toObject();
        if (scene.value(kSceneName).toString() == oldSceneName) {
            scene.insert(kSceneName, sceneName);
            // toObject() gave a copy, so the changed scene has to be put back into the array, and
            // the array back into the mirror.
            scenes.replace(i, scene);
            m_mirror.scenes.setScenes(scenes);
            sceneCase = true;
            break;
        }
    }
    m_mirror.scenes.updateSceneName(oldSceneName, sceneName);
    renameInSettings(oldSceneName, sceneName, sceneCase);
    if (sceneCase) {
        updateSceneList(m_mirror.scenes);
        if (m_sceneDropDown->text() == oldSceneName)
            m_sceneDropDown->setText(sceneName);
        updateSourceList(sceneName);
    } else {
        if (m_sourceDropDown->text() == oldSceneName)
            m_sourceDropDown->setText(sceneName);
        updateSourceList(m_sceneDropDown->text());
    }
}

// This name decides what pressScreenshot captures and where a created or removed group is filed,
// so it must follow each switch made in OBS.
void OBSPropertyInspector::onCurrentProgramSceneChanged(const QString& sceneName)
{
    m_mirror.scenes.setCurrentProgramSceneName(sceneName);
}

void OBSPropertyInspector::onCurrenePreviewSceneChanged(const QString& sceneName)
{
    m_mirror.scenes.setCurrentPreviewSceneName(sceneName);
}

void OBSPropertyInspector::onInputCreated(OBSInput input)
{
    // The change is made on a copy, so updateInputList gets the full new list while the mirror
    // still holds the old one.
    QList<OBSInput> inputs = m_mirror.inputs;
    inputs.append(std::move(input));
    updateInputList(inputs);
}

void OBSPropertyInspector::onInputRemoved(const QString& inputName)
{
    QList<OBSInput> inputs = m_mirror.inputs;
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        if (inputs.at(i).inputName() == inputName) {
            inputs.removeAt(i);
            break;
        }
    }
    updateInputList(inputs);
    updateSourceList(m_sceneDropDown->text());
}

// The new name comes first here and the old one second, the reverse of onSceneNameChanged. Both
// are strings, so a swap would compile unnoticed.
void OBSPropertyInspector::onInputNameChanged(const QString& inputName, const QString& oldInputName)
{
    QList<OBSInput> inputs = m_mirror.inputs;
    if (OBSInput* input = firstInputNamed(inputs, oldInputName))
        input->setInputName(inputName);
    m_mirror.scenes.updateInputName(oldInputName, inputName);
    renameInputInSettings(oldInputName, inputName);
    updateInputList(inputs);
    // One input can be chosen as a mixer source and as a scene source, so each drop-down is
    // checked on its own.
    if (m_mixerDropDown->text() == oldInputName)
        m_mixerDropDown->setText(inputName);
    if (m_sourceDropDown->text() == oldInputName)
        m_sourceDropDown->setText(inputName);
    updateSourceList(m_sceneDropDown->text());
}

void OBSPropertyInspector::onInputMuteStateChanged(bool inputMuted, const QString& inputName)
{
    // An input the mirror does not hold is ignored. Mixer keys are sent no state from here.
    if (OBSInput* input = firstInputNamed(m_mirror.inputs, inputName))
        input->setInputMuted(inputMuted);
}

void OBSPropertyInspector::onOBSStreamStateChanged(bool active)
{
    // The event brings only this flag, so the status from the last answer is updated in place and
    // not replaced.
    m_mirror.streamStatus.setOutputActive(active);
    sendStates({StateKind::Stream}, active);
}

// This closes the loop for record keys: keyDown sends the toggle, and the keys change when OBS
// reports the result. Recordings started in OBS itself arrive the same way.
void OBSPropertyInspector::onOBSRecordStateChanged(bool active)
{
    m_mirror.recordStatus.setOutputActive(active);
    sendStates({StateKind::Record}, active);
}

void OBSPropertyInspector::onOBSPauseStateChanged(bool paused)
{
    // Pausing does not end a recording, so record keys stay on and no state is sent.
    m_mirror.recordStatus.setOutputPaused(paused);
}

void OBSPropertyInspector::onOBSReplayBufferStateChanged(bool active)
{
    m_mirror.replayBufferActive = active;
}

void OBSPropertyInspector::onOBSVirtualcamStateChanged(bool active)
{
    m_mirror.virtualCamActive = active;
    sendStates({StateKind::VirtualCamera}, active);
}

void OBSPropertyInspector::onOBSStudioModeStateChanged(bool studioModeEnabled)
{
    // keyDown inverts this value to build its request, so a missed update would make the next
    // press ask for the state OBS is already in.
    m_mirror.studioModeEnabled = studioModeEnabled;
    sendStates({StateKind::StudioMode}, studioModeEnabled);
}

void OBSPropertyInspector::onSceneItemCreated(int, int, const QString& sceneName, const QString&)
{
    // The event lacks the item's enabled state and group mark, so the scene's whole item list is
    // asked for again.
    requestSceneItems(sceneName);
}

void OBSPropertyInspector::onSceneItemListReindexed(const QList<OBSSceneItem>&, const QString& sceneName)
{
    requestSceneItems(sceneName);
}

void OBSPropertyInspector::onSceneItemRemoved(int, const QString& sceneName, const QString& sourceName)
{
    m_mirror.scenes.removeSceneItem(sceneName, sourceName);
    updateSceneList(m_mirror.scenes);
    updateSourceList(m_sceneDropDown->text());
}

void OBSPropertyInspector::onSceneItemEnableStateChanged(
    bool sceneItemEnabled, int sceneItemId, const QString& sceneName)
{
    // An empty source name means the scene holds no item with this id. A found item is a copy, so
    // it must be inserted again for the change to reach the mirror.
    OBSSceneItem item = m_mirror.scenes.sceneItem(sceneName, sceneItemId);
    if (!item.sourceName().isEmpty()) {
        item.setSceneItemEnabled(sceneItemEnabled);
        m_mirror.scenes.insertSceneItem(sceneName, item);
        return;
    }
    // OBS reports a group member's change with the group's name in place of the scene's. For
    // "Cams" the first lookup finds nothing, and this one finds the member by group and id. It is
    // then written back under member.sceneName(), the scene it was filed in.
    const QList<OBSSceneItem> members = m_mirror.scenes.groupSceneItemList(sceneName, sceneItemId);
    for (OBSSceneItem member : members) {
        member.setSceneItemEnabled(sceneItemEnabled);
        m_mirror.scenes.insertSceneItem(member.sceneName(), member);
    }
}
