#include "streaming/obs/obswebsocketclient.h"

#include "streaming/obs/obsjsonreader.h"

#include <QHash>

// The events the application follows, each turned into its signal; every other event is dropped.

namespace {

using Reader = OBSJsonReader;
using EventHandler = void (*)(OBSWebSocketClient& client, const QJsonObject& data);

const QString Started = QStringLiteral("OBS_WEBSOCKET_OUTPUT_STARTED");
const QString Stopped = QStringLiteral("OBS_WEBSOCKET_OUTPUT_STOPPED");

QString outputState(const QJsonObject& data)
{
    return Reader::text(data, QStringLiteral("outputState"));
}

QString text(const QJsonObject& data, const char* key)
{
    return Reader::text(data, QLatin1String(key));
}

bool flag(const QJsonObject& data, const char* key)
{
    return Reader::flag(data, QLatin1String(key));
}

int wholeNumber(const QJsonObject& data, const char* key)
{
    return Reader::wholeNumber(data, QLatin1String(key));
}

// Streaming, recording, the replay buffer and the virtual camera report "started" and "stopped"; the transitional
// states in between change nothing. Only a stream reconnects, and only a recording pauses.
void streamStateChanged(OBSWebSocketClient& client, const QJsonObject& data)
{
    const QString state = outputState(data);
    if (state == Started || state == QLatin1String("OBS_WEBSOCKET_OUTPUT_RECONNECTED"))
        emit client.sigOBSStreamStateChanged(true);
    else if (state == Stopped)
        emit client.sigOBSStreamStateChanged(false);
}

void recordStateChanged(OBSWebSocketClient& client, const QJsonObject& data)
{
    const QString state = outputState(data);
    if (state == Started) {
        emit client.sigOBSRecordStateChanged(true);
    } else if (state == Stopped) {
        // A stopped recording is no longer paused either.
        emit client.sigOBSRecordStateChanged(false);
        emit client.sigOBSPauseStateChanged(false);
    } else if (state == QLatin1String("OBS_WEBSOCKET_OUTPUT_PAUSED")) {
        emit client.sigOBSPauseStateChanged(true);
    } else if (state == QLatin1String("OBS_WEBSOCKET_OUTPUT_RESUMED")) {
        emit client.sigOBSPauseStateChanged(false);
    }
}

void replayBufferStateChanged(OBSWebSocketClient& client, const QJsonObject& data)
{
    const QString state = outputState(data);
    if (state == Started || state == Stopped)
        emit client.sigOBSReplayBufferStateChanged(state == Started);
}

void virtualcamStateChanged(OBSWebSocketClient& client, const QJsonObject& data)
{
    const QString state = outputState(data);
    if (state == Started || state == Stopped)
        emit client.sigOBSVirtualcamStateChanged(state == Started);
}

void sceneItemListReindexed(OBSWebSocketClient& client, const QJsonObject& data)
{
    QList<OBSSceneItem> items;
    for (const QJsonObject& item : Reader::objects(data, QStringLiteral("sceneItems")))
        items.append(OBSSceneItem(item));
    emit client.sigSceneItemListReindexed(items, text(data, "sceneName"));
}

const QHash<QString, EventHandler>& eventHandlers()
{
    using C = OBSWebSocketClient;
    using D = QJsonObject;
    static const QHash<QString, EventHandler> handlers {
        {QStringLiteral("ExitStarted"), [](C& c, const D&) { emit c.sigExitStarted(); }},
        {QStringLiteral("CurrentSceneCollectionChanging"),
            [](C& c, const D& d) { emit c.sigCurrentSceneCollectionChanging(text(d, "sceneCollectionName")); }},
        {QStringLiteral("CurrentSceneCollectionChanged"),
            [](C& c, const D& d) { emit c.sigCurrentSceneCollectionChanged(text(d, "sceneCollectionName")); }},
        {QStringLiteral("SceneCollectionListChanged"),
            [](C& c, const D& d) {
                emit c.sigSceneCollectionListChanged(Reader::texts(d, QStringLiteral("sceneCollections")));
            }},
        {QStringLiteral("SceneCreated"),
            [](C& c, const D& d) { emit c.sigSceneCreated(flag(d, "isGroup"), text(d, "sceneName")); }},
        {QStringLiteral("SceneRemoved"),
            [](C& c, const D& d) { emit c.sigSceneRemoved(flag(d, "isGroup"), text(d, "sceneName")); }},
        {QStringLiteral("SceneNameChanged"),
            [](C& c, const D& d) { emit c.sigSceneNameChanged(text(d, "oldSceneName"), text(d, "sceneName")); }},
        {QStringLiteral("CurrentProgramSceneChanged"),
            [](C& c, const D& d) { emit c.sigCurrentProgramSceneChanged(text(d, "sceneName")); }},
        {QStringLiteral("CurrentPreviewSceneChanged"),
            [](C& c, const D& d) { emit c.sigCurrenePreviewSceneChanged(text(d, "sceneName")); }},
        {QStringLiteral("SceneListChanged"),
            [](C& c, const D& d) { emit c.sigSceneListChanged(Reader::array(d, QStringLiteral("scenes"))); }},
        {QStringLiteral("InputCreated"), [](C& c, const D& d) { emit c.sigInputCreated(OBSInput(d)); }},
        {QStringLiteral("InputRemoved"), [](C& c, const D& d) { emit c.sigInputRemoved(text(d, "inputName")); }},
        {QStringLiteral("InputNameChanged"),
            [](C& c, const D& d) { emit c.sigInputNameChanged(text(d, "inputName"), text(d, "oldInputName")); }},
        {QStringLiteral("InputMuteStateChanged"),
            [](C& c, const D& d) { emit c.sigInputMuteStateChanged(flag(d, "inputMuted"), text(d, "inputName")); }},
        {QStringLiteral("InputVolumeChanged"),
            [](C& c, const D& d) {
                emit c.sigInputVolumeChanged(text(d, "inputName"),
                    Reader::realNumber(d, QStringLiteral("inputVolumeDb")),
                    Reader::realNumber(d, QStringLiteral("inputVolumeMul")));
            }},
        {QStringLiteral("InputAudioSyncOffsetChanged"),
            [](C& c, const D& d) {
                emit c.sigInputAudioSyncOffsetChanged(wholeNumber(d, "inputAudioSyncOffset"), text(d, "inputName"));
            }},
        {QStringLiteral("InputAudioTracksChanged"),
            [](C& c, const D& d) {
                emit c.sigInputAudioTracksChanged(
                    Reader::object(d, QStringLiteral("inputAudioTracks")), text(d, "inputName"));
            }},
        {QStringLiteral("InputAudioMonitorTypeChanged"),
            [](C& c, const D& d) {
                emit c.sigInputAudioMonitorTypeChanged(text(d, "inputName"), text(d, "monitorType"));
            }},
        {QStringLiteral("StreamStateChanged"), &streamStateChanged},
        {QStringLiteral("RecordStateChanged"), &recordStateChanged},
        {QStringLiteral("ReplayBufferStateChanged"), &replayBufferStateChanged},
        {QStringLiteral("VirtualcamStateChanged"), &virtualcamStateChanged},
        {QStringLiteral("SceneItemCreated"),
            [](C& c, const D& d) {
                emit c.sigSceneItemCreated(wholeNumber(d, "sceneItemId"), wholeNumber(d, "sceneItemIndex"),
                    text(d, "sceneName"), text(d, "sourceName"));
            }},
        {QStringLiteral("SceneItemRemoved"),
            [](C& c, const D& d) {
                emit c.sigSceneItemRemoved(wholeNumber(d, "sceneItemId"), text(d, "sceneName"), text(d, "sourceName"));
            }},
        {QStringLiteral("SceneItemListReindexed"), &sceneItemListReindexed},
        {QStringLiteral("SceneItemEnableStateChanged"),
            [](C& c, const D& d) {
                emit c.sigSceneItemEnableStateChanged(
                    flag(d, "sceneItemEnabled"), wholeNumber(d, "sceneItemId"), text(d, "sceneName"));
            }},
        {QStringLiteral("SceneItemLockStateChanged"),
            [](C& c, const D& d) {
                emit c.sigSceneItemLockStateChanged(
                    wholeNumber(d, "sceneItemId"), flag(d, "sceneItemLocked"), text(d, "sceneName"));
            }},
        {QStringLiteral("SceneItemSelected"),
            [](C& c, const D& d) { emit c.sigSceneItemSelected(wholeNumber(d, "sceneItemId"), text(d, "sceneName")); }},
        {QStringLiteral("MediaInputPlaybackStarted"),
            [](C& c, const D& d) { emit c.sigMediaInputPlaybackStarted(text(d, "inputName")); }},
        {QStringLiteral("MediaInputPlaybackEnded"),
            [](C& c, const D& d) { emit c.sigMediaInputPlaybackEnded(text(d, "inputName")); }},
        {QStringLiteral("MediaInputActionTriggered"),
            [](C& c, const D& d) {
                emit c.sigMediaInputActionTriggered(text(d, "inputName"), text(d, "mediaAction"));
            }},
        {QStringLiteral("StudioModeStateChanged"),
            [](C& c, const D& d) { emit c.sigOBSStudioModeStateChanged(flag(d, "studioModeEnabled")); }},
        {QStringLiteral("ScreenshotSaved"),
            [](C& c, const D& d) { emit c.sigScreenshotSaved(text(d, "savedScreenshotPath")); }},
    };
    return handlers;
}

} // namespace

void OBSWebSocketClient::handleEvents(const QJsonObject& d)
{
    const EventHandler handler = eventHandlers().value(OBSJsonReader::text(d, QStringLiteral("eventType")));
    if (handler)
        handler(*this, OBSJsonReader::object(d, QStringLiteral("eventData")));
}
