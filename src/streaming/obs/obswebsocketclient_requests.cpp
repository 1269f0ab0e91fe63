#include "streaming/obs/obswebsocketclient.h"

// The bodies of the request wrappers, made from the rows of the catalogue: each builds the data object from its
// fields and sends one request; a field whose kind forbids sending (a position out of range) sends nothing.

#define OBS_REQUEST(wrapper, requestType, Result, fields)                                                              \
    OBSRequestResult<Result>::Type OBSWebSocketClient::wrapper(OBS_FIELD_PARAMETERS(fields) const QString& requestId)  \
    {                                                                                                                  \
        QJsonObject requestFields;                                                                                     \
        if (!(true OBS_FIELD_INSERTIONS(fields)))                                                                      \
            return OBSRequestResult<Result>::Type();                                                                   \
        return OBSRequestResult<Result>::of(sendRequest(QStringLiteral(#requestType), requestFields, requestId));      \
    }
// The hand-written bodies below take their request type from the row too.
#define OBS_REQUEST_BY_HAND(wrapper, requestType, Result, parameters)                                                  \
    static const QLatin1String wrapper##RequestType(#requestType);
#include "streaming/obs/obsrequestcatalogue.inc"
#undef OBS_REQUEST
#undef OBS_REQUEST_BY_HAND

QString OBSWebSocketClient::setInputVolume(
    const QString& inputName, float inputVolume, bool inDecibels, const QString& requestId)
{
    const QJsonObject requestFields {{QStringLiteral("inputName"), inputName},
        {inDecibels ? QStringLiteral("inputVolumeDb") : QStringLiteral("inputVolumeMul"), double(inputVolume)}};
    return sendRequest(setInputVolumeRequestType, requestFields, requestId);
}
