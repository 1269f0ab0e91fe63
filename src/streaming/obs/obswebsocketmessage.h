#pragma once

#include "streaming/obs/obswebsocketopcode.h"

#include <QJsonObject>

// One received obs-websocket message as the client acts on it: its op code and its "d" object. The op is Invalid for
// a text that is not an obs-websocket message.
struct OBSWebSocketMessage
{
    OBSWebSocketOpCode op = OBSWebSocketOpCode::Invalid;
    QJsonObject d;
};
