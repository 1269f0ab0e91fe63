#pragma once

#include <QByteArray>
#include <QtGlobal>

// One logical message of the device protocol, before it is cut into reports or after they were joined again.
struct DeviceMessage
{
    quint8 command = 0;
    quint16 argument = 0;
    QByteArray payload;
};
