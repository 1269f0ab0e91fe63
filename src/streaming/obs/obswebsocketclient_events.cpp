/*
 * Turns one incoming event object into signals of the client. handleEvents reads the event's name,
 * looks it up in a table that is built once, and calls the handler found there with the client and
 * the event's data object. Events that only need fields copied into a signal are handled by small
 * lambdas inside the table; those that depend on an output state or must build a list have a named
 * function. Nothing about earlier events is remembered, so a handler can rely only on the data it
 * is given.
 */
#include "streaming/obs/obswebsocketclient.h"

#include "streaming/obs/obsjsonreader.h"

#include <QHash>

// The events the application follows, each turned into its signal; every other event is dropped.

namespace {

using Reader = OBSJsonReader;
using EventHandler = void (*)(OBSWebSocketClient& client, const QJsonObject& data);

// Compared as a whole, case included. A state such as OBS_WEBSOCKET_OUTPUT_STARTING equals neither
// this text nor the next, so it ends in no signal.
const QString Started = QStringLiteral("OBS_WEBSOCKET_OUTPUT_STARTED");
const QString Stopped = QStringLiteral("OBS_WEBSOCKET_OUTPUT_STOPPED");

// The stream, record, replay buffer and virtual camera events carry their state under the same
// key, so their handlers share this one read.
QString outputState(const QJsonObject& data)
{
    return Reader::text(data, QStringLiteral("outputState"));
}

// This and the two helpers below let the table rows pass a plain literal as the key. The key is
// wrapped as Latin-1 without a copy, so it must be a null-terminated text that lives through the
// call, which a string literal does.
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
    // A reconnect is reported as live, just like a start. Since the states between are silent, a
    // listener can receive true twice in a row with no false between them and must cope with that.
    if (state == Started || state == QLatin1String("OBS_WEBSOCKET_OUTPUT_RECONNECTED"))
        Q_EMIT client.sigOBSStreamStateChanged(true);
    else if (state == Stopped)
        Q_EMIT client.sigOBSStreamStateChanged(false);
}

void recordStateChanged(OBSWebSocketClient& client, const QJsonObject& data)
{
    const QString state = outputState(data);
    if (state == Started) {
        // A start reports only the recording; the pause state is left to the stop, pause and
        // resume branches.
        Q_EMIT client.sigOBSRecordStateChanged(true);
    } else if (state == Stopped) {
        // A stopped recording is no longer paused either.
        Q_EMIT client.sigOBSRecordStateChanged(false);
        // Sent after the record signal, so a listener connected directly sees the recording end
        // before its pause is cleared.
        Q_EMIT client.sigOBSPauseStateChanged(false);
    } else if (state == QLatin1String("OBS_WEBSOCKET_OUTPUT_PAUSED")) {
        // The record signal is not sent here: a paused recording still counts as running, and
        // pausing is reported as a separate state.
        Q_EMIT client.sigOBSPauseStateChanged(true);
    } else if (state == QLatin1String("OBS_WEBSOCKET_OUTPUT_RESUMED")) {
        Q_EMIT client.sigOBSPauseStateChanged(false);
    }
}

void replayBufferStateChanged(OBSWebSocketClient& client, const QJsonObject& data)
{
    const QString state = outputState(data);
    // The outer test matters because the argument is just "state == Started". Without it a
    // transitional state such as OBS_WEBSOCKET_OUTPUT_STARTING would be sent as false, that is, as
    // stopped.
    if (state == Started || state == Stopped)
        Q_EMIT client.sigOBSReplayBufferStateChanged(state == Started);
}

void virtualcamStateChanged(OBSWebSocketClient& client, const QJsonObject& data)
{
    const QString state = outputState(data);
    // The same guard as for the replay buffer: false may go out only for a real stop, not for a
    // state that is merely not "started".
    if (state == Started || state == Stopped)
        Q_EMIT client.sigOBSVirtualcamStateChanged(state == Started);
}

void sceneItemListReindexed(OBSWebSocketClient& client, const QJsonObject& data)
{
    // The items keep the order in which the reader returns them, which is what a reindexing is
    // about. An empty list is sent as well, together with the scene name.
    QList<OBSSceneItem> items;
    for (const QJsonObject& item : Reader::objects(data, QStringLiteral("sceneItems")))
        items.append(OBSSceneItem(item));
    Q_EMIT client.sigSceneItemListReindexed(items, text(data, "sceneName"));
}

// Gives the table from event name to handler. The lambdas capture nothing, and only that lets them
// convert to the plain function pointer EventHandler; a handler that needs more context must get
// it through the client or the data.
const QHash<QString, EventHandler>& eventHandlers()
{
    using C = OBSWebSocketClient;
    using D = QJsonObject;
    // Built on the first call and kept until the program ends, so later events cost one hash
    // lookup. The key must match the "eventType" text exactly.
    static const QHash<QString, EventHandler> handlers {
        {QStringLiteral("ExitStarted"), [](C& c, const D&) { Q_EMIT c.sigExitStarted(); }},
        {QStringLiteral("CurrentSceneCollectionChanging"),
            [](C& c, const D& d) { Q_EMIT c.sigCurrentSceneCollectionChanging(text(d, "sceneCollectionName")); }},
        {QStringLiteral("CurrentSceneCollectionChanged"),
            [](C& c, const D& d) { Q_EMIT c.sigCurrentSceneCollectionChanged(text(d, "sceneCollectionName")); }},
        {QStringLiteral("SceneCollectionListChanged"),
            [](C& c, const D& d) {
                // A list of names is read with texts, while "scenes" further down is passed on as
                // the raw array for the receiver to take apart.
                Q_EMIT c.sigSceneCollectionListChanged(Reader::texts(d, QStringLiteral("sceneCollections")));
            }},
        {QStringLiteral("SceneCreated"),
            [](C& c, const D& d) { Q_EMIT c.sigSceneCreated(flag(d, "isGroup"), text(d, "sceneName")); }},
        {QStringLiteral("SceneRemoved"),
            [](C& c, const D& d) { Q_EMIT c.sigSceneRemoved(flag(d, "isGroup"), text(d, "sceneName")); }},
        {QStringLiteral("SceneNameChanged"),
            [](C& c, const D& d) { Q_EMIT c.sigSceneNameChanged(text(d, "oldSceneName"), text(d, "sceneName")); }},
        {QStringLiteral("CurrentProgramSceneChanged"),
            [](C& c, const D& d) { Q_EMIT c.sigCurrentProgramSceneChanged(text(d, "sceneName")); }},
        {QStringLiteral("CurrentPreviewSceneChanged"),
            [](C& c, const D& d) { Q_EMIT c.sigCurrenePreviewSceneChanged(text(d, "sceneName")); }},
        {QStringLiteral("SceneListChanged"),
            [](C& c, const D& d) { Q_EMIT c.sigSceneListChanged(Reader::array(d, QStringLiteral("scenes"))); }},
        {QStringLiteral("InputCreated"), [](C& c, const D& d) { Q_EMIT c.sigInputCreated(OBSInput(d)); }},
        {QStringLiteral("InputRemoved"), [](C& c, const D& d) { Q_EMIT c.sigInputRemoved(text(d, "inputName")); }},
        {QStringLiteral("InputNameChanged"),
            [](C& c, const D& d) { Q_EMIT c.sigInputNameChanged(text(d, "inputName"), text(d, "oldInputName")); }},
        {QStringLiteral("InputMuteStateChanged"),
            [](C& c, const D& d) { Q_EMIT c.sigInputMuteStateChanged(flag(d, "inputMuted"), text(d, "inputName")); }},
        {QStringLiteral("InputVolumeChanged"),
            [](C& c, const D& d) {
                // The same volume in both scales: decibels first, then the multiplier. For
                // example, 0 dB goes with a multiplier of 1, and about -6 dB with 0.5.
                Q_EMIT c.sigInputVolumeChanged(text(d, "inputName"),
                    Reader::realNumber(d, QStringLiteral("inputVolumeDb")),
                    Reader::realNumber(d, QStringLiteral("inputVolumeMul")));
            }},
        {QStringLiteral("InputAudioSyncOffsetChanged"),
            [](C& c, const D& d) {
                // The value comes first and the input name second, the reverse of the volume row
                // above. The order follows each signal, so check it when adding or copying a row.
                Q_EMIT c.sigInputAudioSyncOffsetChanged(wholeNumber(d, "inputAudioSyncOffset"), text(d, "inputName"));
            }},
        {QStringLiteral("InputAudioTracksChanged"),
            [](C& c, const D& d) {
                // The tracks arrive as an object rather than a list and are handed on whole,
                // without looking at the single tracks.
                Q_EMIT c.sigInputAudioTracksChanged(
                    Reader::object(d, QStringLiteral("inputAudioTracks")), text(d, "inputName"));
            }},
        {QStringLiteral("InputAudioMonitorTypeChanged"),
            [](C& c, const D& d) {
                Q_EMIT c.sigInputAudioMonitorTypeChanged(text(d, "inputName"), text(d, "monitorType"));
            }},
        {QStringLiteral("StreamStateChanged"), &streamStateChanged},
        {QStringLiteral("RecordStateChanged"), &recordStateChanged},
        {QStringLiteral("ReplayBufferStateChanged"), &replayBufferStateChanged},
        {QStringLiteral("VirtualcamStateChanged"), &virtualcamStateChanged},
        {QStringLiteral("SceneItemCreated"),
            [](C& c, const D& d) {
                // Two whole numbers followed by two texts: item id, index, scene, source. The
                // compiler cannot notice a swap within either pair, so keep this order in step
                // with the signal.
                Q_EMIT c.sigSceneItemCreated(wholeNumber(d, "sceneItemId"), wholeNumber(d, "sceneItemIndex"),
                    text(d, "sceneName"), text(d, "sourceName"));
            }},
        {QStringLiteral("SceneItemRemoved"),
            [](C& c, const D& d) {
                Q_EMIT c.sigSceneItemRemoved(
                    wholeNumber(d, "sceneItemId"), text(d, "sceneName"), text(d, "sourceName"));
            }},
        {QStringLiteral("SceneItemListReindexed"), &sceneItemListReindexed},
        {QStringLiteral("SceneItemEnableStateChanged"),
            [](C& c, const D& d) {
                // Here the flag goes before the item id, while the lock event below has the id
                // before the flag. bool and int convert into each other silently, so a mix-up
                // would still compile.
                Q_EMIT c.sigSceneItemEnableStateChanged(
                    flag(d, "sceneItemEnabled"), wholeNumber(d, "sceneItemId"), text(d, "sceneName"));
            }},
        {QStringLiteral("SceneItemLockStateChanged"),
            [](C& c, const D& d) {
                Q_EMIT c.sigSceneItemLockStateChanged(
                    wholeNumber(d, "sceneItemId"), flag(d, "sceneItemLocked"), text(d, "sceneName"));
            }},
        {QStringLiteral("SceneItemSelected"),
            [](C& c, const D& d) {
                Q_EMIT c.sigSceneItemSelected(wholeNumber(d, "sceneItemId"), text(d, "sceneName"));
            }},
        {QStringLiteral("MediaInputPlaybackStarted"),
            [](C& c, const D& d) { Q_EMIT c.sigMediaInputPlaybackStarted(text(d, "inputName")); }},
        {QStringLiteral("MediaInputPlaybackEnded"),
            [](C& c, const D& d) { Q_EMIT c.sigMediaInputPlaybackEnded(text(d, "inputName")); }},
        {QStringLiteral("MediaInputActionTriggered"),
            [](C& c, const D& d) {
                Q_EMIT c.sigMediaInputActionTriggered(text(d, "inputName"), text(d, "mediaAction"));
            }},
        {QStringLiteral("StudioModeStateChanged"),
            [](C& c, const D& d) { Q_EMIT c.sigOBSStudioModeStateChanged(flag(d, "studioModeEnabled")); }},
        {QStringLiteral("ScreenshotSaved"),
            [](C& c, const D& d) { Q_EMIT c.sigScreenshotSaved(text(d, "savedScreenshotPath")); }},
    };
    return handlers;
}

} // namespace

// Expects the event message's own object, which holds the name under "eventType" and the fields
// under "eventData". The handler runs, and its signals are emitted, before this returns.
void OBSWebSocketClient::handleEvents(const QJsonObject& d)
{
    // For a name that is not in the table, value() gives a default-constructed EventHandler, which
    // is a null pointer; the check below then skips the event without reading its data.
    const EventHandler handler = eventHandlers().value(OBSJsonReader::text(d, QStringLiteral("eventType")));
    if (handler)
        handler(*this, OBSJsonReader::object(d, QStringLiteral("eventData")));
}
