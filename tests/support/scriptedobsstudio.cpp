/*
 * Plays OBS Studio's side of the obs-websocket protocol from public fields that a test fills in.
 * The fake server hands each message to onMessage(), which drops it, refuses it or lets
 * responseData() build the answer, and reply() wraps the result and sends it. Requests that change
 * something update the same fields that the status requests read, so a later query sees the new
 * state. Their events are queued on the event loop, so a test must let it run to receive them.
 */
#include "support/scriptedobsstudio.h"

#include "platform/sql/qtsqlite.h"

#include <QJsonDocument>
#include <QTimer>

namespace vt::test {

namespace {

QString outputState(bool active)
{
    return active ? QStringLiteral("OBS_WEBSOCKET_OUTPUT_STARTED") : QStringLiteral("OBS_WEBSOCKET_OUTPUT_STOPPED");
}

} // namespace

ScriptedOBSStudio::ScriptedOBSStudio()
{
    m_server.setAnswering(false);
    connect(&m_server, &FakeOBSWebSocketServer::messageReceived, this, &ScriptedOBSStudio::onMessage);
}

// A group has no input kind, so the field is then a JSON null instead of being left out.
QJsonObject ScriptedOBSStudio::item(const QString& sourceName, int sceneItemId, bool isGroup, bool enabled)
{
    return QJsonObject {{"sourceName", sourceName}, {"sceneItemId", sceneItemId}, {"isGroup", isGroup},
        {"sceneItemEnabled", enabled}, {"inputKind", isGroup ? QJsonValue() : QJsonValue("color_source_v3")}};
}

// The kind goes into both fields as given: a versioned one such as "color_source_v3" also appears
// as the unversioned kind.
QJsonObject ScriptedOBSStudio::input(const QString& inputName, const QString& inputKind)
{
    return QJsonObject {{"inputName", inputName}, {"inputKind", inputKind}, {"unversionedInputKind", inputKind}};
}

// The port is read at the time of the call, so the server must be started first. Each call adds a
// row, as an existing table is kept with its contents; when the table cannot be created, the
// insert is not tried.
bool ScriptedOBSStudio::storeAutomaticConnection(const QString& databasePath) const
{
    QtSQLite sql;
    return sql.execute(databasePath,
               QStringLiteral("CREATE TABLE IF NOT EXISTS OBSServerInfo(ServerHost TEXT, ServerPort INTEGER, "
                              "ServerPassword TEXT, ConnectionAvailable INTEGER);"))
        && sql.execute(
            databasePath, QStringLiteral("INSERT INTO OBSServerInfo VALUES('127.0.0.1', ?, '', 1)"), {int(port())});
}

// Counts what was received, so requests that were refused or left unanswered are included.
int ScriptedOBSStudio::requestCount(const QString& requestType) const
{
    int count = 0;
    for (const QJsonObject& request : requests())
        count += request.value("requestType").toString() == requestType ? 1 : 0;
    return count;
}

// The first entry of that name wins. An unknown name gives an empty array, so the request still
// succeeds, with no items.
QJsonArray ScriptedOBSStudio::itemsOf(const QList<QPair<QString, QJsonArray>>& list, const QString& name) const
{
    for (const auto& [owner, items] : list) {
        if (owner == name)
            return items;
    }
    return {};
}

void ScriptedOBSStudio::onMessage(const QJsonObject& message)
{
    // Op 6 is a request in the obs-websocket protocol; other messages get no answer from here.
    if (message.value("op").toInt() != 6)
        return;
    const QJsonObject d = message.value("d").toObject();
    const QString requestType = d.value("requestType").toString();
    const QString requestId = d.value("requestId").toString();
    // Checked before the failures, so a type in both sets gets no answer. Either way
    // responseData() is not reached: a toggle that is silent or failing changes no state and
    // pushes no event.
    if (silent.contains(requestType))
        return;
    if (failing.contains(requestType)) {
        reply(requestType, requestId, false, {});
        return;
    }
    // The answer's data is built first, so the state has already changed when the answer goes out.
    reply(requestType, requestId, true, responseData(requestType, d.value("requestData").toObject()));
}

QJsonObject ScriptedOBSStudio::responseData(const QString& requestType, const QJsonObject& requestData)
{
    // The event data is captured by value: two toggles in quick succession push one event with
    // true and one with false, not the last state twice. With this object as the timer's context,
    // a pending event is dropped when the object is destroyed.
    const auto later = [this](const QString& eventType, const QJsonObject& eventData) {
        // The event follows the answer, as in OBS.
        QTimer::singleShot(0, this, [this, eventType, eventData] {
            m_server.pushEvent(eventType, eventData);
            Q_EMIT eventPushed(eventType);
        });
    };
    if (requestType == QLatin1String("GetSceneList")) {
        QJsonArray list;
        // The index runs against the list order: of three scenes the first gets 2 and the last 0.
        for (qsizetype i = 0; i < scenes.size(); ++i)
            list.append(QJsonObject {{"sceneName", scenes.at(i).first}, {"sceneIndex", int(scenes.size() - 1 - i)}});
        // The preview scene is the program scene, in studio mode too.
        return {{"currentProgramSceneName", programScene}, {"currentPreviewSceneName", programScene}, {"scenes", list}};
    }
    if (requestType == QLatin1String("GetSceneItemList"))
        return {{"sceneItems", itemsOf(scenes, requestData.value("sceneName").toString())}};
    // The group's name comes in "sceneName", as for a scene, but is looked up among the groups.
    if (requestType == QLatin1String("GetGroupSceneItemList"))
        return {{"sceneItems", itemsOf(groups, requestData.value("sceneName").toString())}};
    if (requestType == QLatin1String("GetInputList"))
        return {{"inputs", inputs}};
    // The mute state is scripted through the input's name: "Mic muted" is muted, "Mic" is not. The
    // match is case-sensitive.
    if (requestType == QLatin1String("GetInputMute"))
        return {{"inputMuted", requestData.value("inputName").toString().endsWith(QLatin1String("muted"))}};
    if (requestType == QLatin1String("GetSceneCollectionList"))
        return {{"currentSceneCollectionName", sceneCollection}, {"sceneCollections", QJsonArray {sceneCollection}}};
    if (requestType == QLatin1String("GetRecordDirectory"))
        return {{"recordDirectory", recordDirectory}};
    if (requestType == QLatin1String("GetRecordStatus"))
        return {{"outputActive", recording}, {"outputPaused", false}};
    if (requestType == QLatin1String("GetStreamStatus"))
        return {{"outputActive", streaming}};
    if (requestType == QLatin1String("GetVirtualCamStatus"))
        return {{"outputActive", virtualCam}};
    if (requestType == QLatin1String("GetStudioModeEnabled"))
        return {{"studioModeEnabled", studioMode}};
    if (requestType == QLatin1String("ToggleRecord")) {
        recording = !recording;
        // The new state travels only in the event here, while the stream and virtual camera
        // toggles also return it in their answers.
        later("RecordStateChanged", {{"outputActive", recording}, {"outputState", outputState(recording)}});
        return {};
    }
    if (requestType == QLatin1String("ToggleStream")) {
        streaming = !streaming;
        later("StreamStateChanged", {{"outputActive", streaming}, {"outputState", outputState(streaming)}});
        return {{"outputActive", streaming}};
    }
    if (requestType == QLatin1String("ToggleVirtualCam")) {
        virtualCam = !virtualCam;
        later("VirtualcamStateChanged", {{"outputActive", virtualCam}, {"outputState", outputState(virtualCam)}});
        return {{"outputActive", virtualCam}};
    }
    if (requestType == QLatin1String("SetStudioModeEnabled")) {
        // Taken as asked, and the event is pushed even when the mode was already set that way.
        studioMode = requestData.value("studioModeEnabled").toBool();
        later("StudioModeStateChanged", {{"studioModeEnabled", studioMode}});
        return {};
    }
    if (requestType == QLatin1String("SetCurrentProgramScene")) {
        // The name is not looked up in the scenes, so a test can switch to one it never listed.
        programScene = requestData.value("sceneName").toString();
        later("CurrentProgramSceneChanged", {{"sceneName", programScene}});
        return {};
    }
    // A request type not handled above still succeeds, with no data.
    return {};
}

void ScriptedOBSStudio::reply(const QString& requestType, const QString& requestId, bool ok, const QJsonObject& data)
{
    QJsonObject d {{"requestType", requestType}, {"requestId", requestId},
        {"requestStatus",
            ok ? QJsonObject {{"result", true}, {"code", 100}}
               : QJsonObject {{"result", false}, {"code", 600}, {"comment", "scripted failure"}}}};
    // "responseData" is left out when there is nothing to carry, and on a failure.
    if (ok && !data.isEmpty())
        d.insert("responseData", data);
    m_server.sendText(
        QString::fromUtf8(QJsonDocument(QJsonObject {{"op", 7}, {"d", d}}).toJson(QJsonDocument::Compact)));
}

// Reports success whatever the failing and silent sets hold, and neither reads nor changes the
// scripted state.
void ScriptedOBSStudio::answerAgain(
    const QString& requestId, const QJsonObject& responseData, const QString& requestType)
{
    reply(requestType, requestId, true, responseData);
}

} // namespace vt::test
