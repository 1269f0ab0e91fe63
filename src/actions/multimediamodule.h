#pragma once

#include "actions/audiooutputdevice.h"

#include <QList>
#include <QString>

class QObject;
class SoundPlayer;

// Qt Multimedia, loaded the first time a sound is played or the sound outputs are listed: its module
// (libvt_multimedia, beside the program) is the only part of the program that links Qt Multimedia and Qt
// MultimediaWidgets, which a start that plays nothing no longer maps. A module that cannot be loaded is logged once;
// then no sound plays and no output is listed.
class MultimediaModule
{
public:
    MultimediaModule() = delete;

    // A new player, a QObject child of parent, made by the module, which is loaded at the first call; nullptr when
    // the module cannot be loaded.
    static SoundPlayer* createPlayer(QObject* parent);
    // The system's sound outputs; empty without the module.
    static QList<AudioOutputDevice> audioOutputs();
    // Null without the module or without a sound output.
    static AudioOutputDevice defaultAudioOutput();

    // The module's file without its suffix: "vt_multimedia" in the program's folder unless a test names another
    // before the first use.
    static QString modulePath();
    static void setModulePath(const QString& path);
};
