/*
 * Takes the answer to one request and ends in a signal that carries the request id, so a receiver
 * can match it to what it asked. handleRequestResponse first has the client forget the request,
 * then checks the status: a failure is logged and signalled, a success is looked up by request
 * type in a table built once. The handler found there reads the fields or builds a value object
 * from the answer's data and emits.
 */
#include "streaming/obs/obswebsocketclient.h"

#include "streaming/obs/obsjsonreader.h"

#include <QHash>
#include <QtDebug>

// The answers the application reads, each turned into its signal with the request id first; the answers to every
// other request are dropped once a failure among them has been reported.

namespace {

using Reader = OBSJsonReader;
// The request id and the answer's "responseData".
using ResponseHandler = void (*)(OBSWebSocketClient& client, const QString& id, const QJsonObject& data);

// Shared by the scene and the group item lists, whose answers both carry their items under
// "sceneItems". Without items the result is an empty list, which is still signalled as an answer.
QList<OBSSceneItem> sceneItems(const QJsonObject& data)
{
    QList<OBSSceneItem> items;
    for (const QJsonObject& item : Reader::objects(data, QStringLiteral("sceneItems")))
        items.append(OBSSceneItem(item));
    return items;
}

// Builds one OBSInput for each object under "inputs", in the order the reader returns them.
QList<OBSInput> inputs(const QJsonObject& data)
{
    QList<OBSInput> result;
    for (const QJsonObject& input : Reader::objects(data, QStringLiteral("inputs")))
        result.append(OBSInput(input));
    return result;
}

// Gives the table from request type to handler. As the lambdas have no captures they convert to
// plain function pointers; the client, the id and the data are all they work with.
const QHash<QString, ResponseHandler>& responseHandlers()
{
    using C = OBSWebSocketClient;
    using S = QString;
    using D = QJsonObject;
    // Filled on the first answer and reused afterwards. A request type without a row here still
    // has its failures reported, since the status is checked before the lookup.
    static const QHash<QString, ResponseHandler> handlers {
        {QStringLiteral("GetVersion"),
            [](C& c, const S& id, const D& d) { Q_EMIT c.sigGetVersion(id, OBSVersion(d)); }},
        {QStringLiteral("GetRecordDirectory"),
            [](C& c, const S& id, const D& d) {
                Q_EMIT c.sigGetRecordDirectory(id, Reader::text(d, QStringLiteral("recordDirectory")));
            }},
        {QStringLiteral("GetStreamStatus"),
            [](C& c, const S& id, const D& d) { Q_EMIT c.sigGetStreamStatus(id, OBSOutputStatus(d)); }},
        {QStringLiteral("GetRecordStatus"),
            [](C& c, const S& id, const D& d) { Q_EMIT c.sigGetRecordStatus(id, OBSOutputStatus(d)); }},
        {QStringLiteral("GetReplayBufferStatus"),
            [](C& c, const S& id, const D& d) {
                // For the replay buffer and the virtual camera only the active flag is taken,
                // while stream and record answers become a whole OBSOutputStatus.
                Q_EMIT c.sigGetReplayBufferStatus(id, Reader::flag(d, QStringLiteral("outputActive")));
            }},
        {QStringLiteral("GetVirtualCamStatus"),
            [](C& c, const S& id, const D& d) {
                Q_EMIT c.sigGetVirtualCamStatus(id, Reader::flag(d, QStringLiteral("outputActive")));
            }},
        {QStringLiteral("GetStudioModeEnabled"),
            [](C& c, const S& id, const D& d) {
                Q_EMIT c.sigGetStudioModeEnabled(id, Reader::flag(d, QStringLiteral("studioModeEnabled")));
            }},
        {QStringLiteral("GetSceneCollectionList"),
            [](C& c, const S& id, const D& d) {
                // The current collection's name goes before the list of names, and both come from
                // the same answer, so a receiver need not combine two requests.
                Q_EMIT c.sigGetSceneCollectionList(id, Reader::text(d, QStringLiteral("currentSceneCollectionName")),
                    Reader::texts(d, QStringLiteral("sceneCollections")));
            }},
        {QStringLiteral("GetSceneList"),
            [](C& c, const S& id, const D& d) { Q_EMIT c.sigGetSceneList(id, OBSScenes(d)); }},
        {QStringLiteral("GetSceneItemList"),
            [](C& c, const S& id, const D& d) { Q_EMIT c.sigGetSceneItemList(id, sceneItems(d)); }},
        {QStringLiteral("GetGroupSceneItemList"),
            [](C& c, const S& id, const D& d) { Q_EMIT c.sigGetGroupSceneItemList(id, sceneItems(d)); }},
        {QStringLiteral("GetInputList"),
            [](C& c, const S& id, const D& d) { Q_EMIT c.sigGetInputList(id, inputs(d)); }},
        {QStringLiteral("GetInputMute"),
            [](C& c, const S& id, const D& d) {
                Q_EMIT c.sigGetInputMute(id, Reader::flag(d, QStringLiteral("inputMuted")));
            }},
        {QStringLiteral("GetGroupList"),
            [](C& c, const S& id, const D& d) {
                Q_EMIT c.sigGetGroupList(id, Reader::texts(d, QStringLiteral("groups")));
            }},
        {QStringLiteral("GetInputKindList"),
            [](C& c, const S& id, const D& d) {
                Q_EMIT c.sigGetInputKindList(id, Reader::texts(d, QStringLiteral("inputKinds")));
            }},
        {QStringLiteral("GetTransitionKindList"),
            [](C& c, const S& id, const D& d) {
                Q_EMIT c.sigGetTransitionKindList(id, Reader::texts(d, QStringLiteral("transitionKinds")));
            }},
        {QStringLiteral("GetSceneTransitionList"),
            [](C& c, const S& id, const D& d) { Q_EMIT c.sigGetSceneTransitionList(id, OBSTransition(d)); }},
        {QStringLiteral("GetCurrentSceneTransition"),
            [](C& c, const S& id, const D& d) { Q_EMIT c.sigGetCurrentSceneTransition(id, OBSTransitionSettings(d)); }},
    };
    return handlers;
}

} // namespace

// Expects the answer's own object, with the id, the type, the status and the data as its members.
// One call emits at most one signal from here: a failure or an answer.
void OBSWebSocketClient::handleRequestResponse(const QJsonObject& d)
{
    const QString requestId = OBSJsonReader::text(d, QStringLiteral("requestId"));
    const QString requestType = OBSJsonReader::text(d, QStringLiteral("requestType"));
    // Done before the status and the table are looked at, so a refused request and one whose
    // answer has no handler are forgotten too. Moving it below the early return would leave failed
    // requests on record.
    forgetRequest(requestId);

    // A failed request carries no data: passing it on as an answer would report defaults (a stream that is not
    // live, an input that is not muted) as OBS Studio's state.
    const QJsonObject status = OBSJsonReader::object(d, QStringLiteral("requestStatus"));
    if (!OBSJsonReader::flag(status, QStringLiteral("result"))) {
        const int code = OBSJsonReader::wholeNumber(status, QStringLiteral("code"));
        const QString comment = OBSJsonReader::text(status, QStringLiteral("comment"));
        qWarning().noquote() << QStringLiteral("OBS Studio refused the request %1 (code %2): %3")
                                    .arg(requestType)
                                    .arg(code)
                                    .arg(comment);
        // The type goes out along with the id, so a receiver can tell what failed without keeping
        // its own list of ids.
        Q_EMIT sigRequestFailed(requestId, requestType, code, comment);
        return;
    }
    // value() gives a null pointer for a type without a row, and the check below then drops the
    // answer.
    const ResponseHandler handler = responseHandlers().value(requestType);
    if (handler)
        handler(*this, requestId, OBSJsonReader::object(d, QStringLiteral("responseData")));
}
