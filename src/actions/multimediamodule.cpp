/*
 * Passes each sound request on to a MediaBackend obtained from a separately loaded module. All
 * functions share one ProgramModule, so a path set through setModulePath() applies to every later
 * lookup. A lookup that yields no back end turns into a null player, an empty list or a
 * default-constructed output, so callers must test for these.
 */
#include "actions/multimediamodule.h"

#include "actions/mediabackend.h"
#include "appcore/programmodule.h"

namespace {

// The media back end keeps a sound-server connection and threads of its own: the module stays to the end.
ProgramModule& module()
{
    // Built on the first call from any function here, and once only even if threads race for it.
    static ProgramModule loaded(QStringLiteral("vt_multimedia"), QStringLiteral("The multimedia module"),
        QStringLiteral("so no sound can be played and no sound output is listed"), QStringLiteral("a media back end"));
    return loaded;
}

} // namespace

SoundPlayer* MultimediaModule::createPlayer(QObject* parent)
{
    auto* backend = module().entry<MediaBackend>();
    return backend ? backend->createPlayer(parent) : nullptr;
}

QList<AudioOutputDevice> MultimediaModule::audioOutputs()
{
    auto* backend = module().entry<MediaBackend>();
    return backend ? backend->audioOutputs() : QList<AudioOutputDevice>();
}

AudioOutputDevice MultimediaModule::defaultAudioOutput()
{
    auto* backend = module().entry<MediaBackend>();
    return backend ? backend->defaultAudioOutput() : AudioOutputDevice();
}

QString MultimediaModule::modulePath()
{
    return module().path();
}

void MultimediaModule::setModulePath(const QString& path)
{
    module().setPath(path);
}
