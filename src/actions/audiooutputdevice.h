#pragma once

#include <QByteArray>
#include <QString>

// A sound output of the system as the media back end names it: its identifier, and the description users see and
// the soundboard stores. A null device (no identifier) stands for the system's default output.
struct AudioOutputDevice
{
    QByteArray id;
    QString description;

    bool isNull() const { return id.isEmpty(); }
};
