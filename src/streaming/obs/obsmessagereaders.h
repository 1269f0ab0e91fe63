#pragma once

#include "streaming/obs/obswebsocketmessage.h"
#include "streaming/obs/obswebsocketopcode.h"

#include <QJsonObject>
#include <QString>

// Readers of one received obs-websocket message, given as its text; each parses the text by itself and keeps nothing.
// The client parses each message once, with readOBSWebSocketMessage; the others serve values read from a text.

// The op code and "d" of a JSON object with a whole-number "op" from 0 to 254 and an object "d"; any other text gives
// the Invalid op code, so that no malformed text can pass for a Hello.
OBSWebSocketMessage readOBSWebSocketMessage(const QString& message);

// The "d" object; empty when the text does not parse or "d" is missing or not an object.
QJsonObject getMessageData(const QString& message);
// The "responseData" object inside "d"; empty when anything on the way is missing or not an object.
QJsonObject getResponseData(const QString& message);
