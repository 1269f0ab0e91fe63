#include "appcore/languageutilities.h"
#include "appcore/loghandler.h"
#include "editions/vtcoreconfiguration.h"
#include "platform/singleapplication/singleapplication.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>

int main(int argc, char* argv[])
{
    // The organisation and application names decide the data folder, so they come before anything that logs.
    QCoreApplication::setOrganizationName(VTCoreConfiguration::getSoftwareUUID());
    QCoreApplication::setApplicationName(VTCoreConfiguration::getSoftwareName());
    LogHandler::install();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL);

    SingleApplication app(argc, argv);
    LanguageUtilities::instance(&app)->loadEditionLanguage(VTCoreConfiguration::getSoftwareUUID());

    // The main window is not part of this build yet: the core starts, logs that it did, and ends.
    qInfo() << VTCoreConfiguration::getSoftwareName() << "started; the main window is not available in this build";
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
