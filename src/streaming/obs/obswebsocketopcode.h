#pragma once

#include <QtGlobal>

// The message kinds of the obs-websocket 5 protocol, as the "op" of every message carries them.
enum class OBSWebSocketOpCode : quint8
{
    Hello = 0,
    Identify = 1,
    Identified = 2,
    Reidentify = 3,
    Event = 5,
    Request = 6,
    RequestResponse = 7,
    RequestBatch = 8,
    RequestBatchResponse = 9,
    // Not a protocol value: what the readers give for a text that carries no usable op code.
    Invalid = 255,
};
