#include "appcore/languageutilities.h"
#include "appcore/loghandler.h"
#include "editions/vtcoreconfiguration.h"
#include "mainwindow/vantor.h"
#include "platform/singleapplication/singleapplication.h"
#include "platform/system/webenginesandbox.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>

namespace {

const QString RunInBackground = QStringLiteral("--RunInBackground");

void warnAboutUnknownArguments(const QStringList& arguments)
{
    for (const QString& argument : arguments.mid(1)) {
        if (argument != RunInBackground) {
            qWarning().noquote() << QStringLiteral("unknown argument \"%1\" ignored; the only option is %2")
                                        .arg(argument, RunInBackground);
        }
    }
}

} // namespace

int main(int argc, char* argv[])
{
    // The organisation and application names decide the data folder, so they come before anything that logs.
    QCoreApplication::setOrganizationName(VTCoreConfiguration::getSoftwareUUID());
    QCoreApplication::setApplicationName(VTCoreConfiguration::getSoftwareName());
    LogHandler::install();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL);
    WebEngineSandbox::disableWhenRoot();

    // A second start tells the running instance to show its window and ends here.
    auto* application = new SingleApplication(argc, argv);
    warnAboutUnknownArguments(QCoreApplication::arguments());
    LanguageUtilities::instance(application)->loadEditionLanguage(VTCoreConfiguration::getSoftwareUUID());

    auto* window = new Vantor;
    QObject::connect(application, &SingleApplication::pressedWindow, window, &Vantor::pressedWindow);
    QObject::connect(application, &SingleApplication::instanceStarted, window,
        [window] { window->restoreWindow(QCoreApplication::arguments().join(QLatin1Char(';'))); });
    QGuiApplication::setQuitOnLastWindowClosed(false);
    window->show();
    window->runInBackground(QCoreApplication::arguments());
    qInfo().noquote() << VTCoreConfiguration::getSoftwareName() << "started";

    const int exitCode = application->exec();
    delete window;
    delete application;
    return exitCode;
}
