#include "mainwindow/vantorstartup.h"

#include "appcore/fontfallback.h"
#include "appcore/informationrequest.h"
#include "appcore/languageutilities.h"
#include "appcore/loghandler.h"
#include "appcore/splashprocess.h"
#include "editions/editionlanguage.h"
#include "editions/vtcoreconfiguration.h"
#include "inspector/fontfamilyselectbutton.h"
#include "mainwindow/vantor.h"
#include "platform/singleapplication/processreplacement.h"
#include "platform/singleapplication/singleapplication.h"
#include "platform/system/displayaccess.h"
#include "platform/system/webenginesandbox.h"
#include "widgets/programtheme.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QFont>
#include <QGuiApplication>

#include <cstdio>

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

QString noDisplayMessage()
{
    const QString display = qEnvironmentVariable("DISPLAY");
    const QString why = display.isEmpty() ? QStringLiteral("DISPLAY is not set")
                                          : QStringLiteral("the display %1 does not answer").arg(display);
    return QStringLiteral("%1 needs a display to show its window, and there is none (%2).\n"
                          "Start it on a desktop (X11, or Wayland with XWayland), or start it with scripts/run, "
                          "which provides a virtual display (Xvfb) when there is none.\n")
        .arg(VTCoreConfiguration::getSoftwareName(), why);
}

} // namespace

QFont VantorStartup::setUpFonts()
{
    // The fonts carried in the resources, each followed by the CJK font, and the default one as the application's
    // font at 12 px.
    FontFamilySelectButton::initExternalFont();
    QStringList families {FontFamilySelectButton::getDefaultFontFamilyName(), QGuiApplication::font().family()};
    for (const auto& font : FontFamilySelectButton::registeredFonts())
        families.append(font.second);
    FontFallback::install(families);
    QFont applicationFont(FontFamilySelectButton::getDefaultFontFamilyName());
    applicationFont.setPixelSize(12);
    return applicationFont;
}

int VantorStartup::run(int argc, char* argv[], const std::function<void(Vantor*)>& shown)
{
    // --help and --version are answered before any display, data folder or running instance is involved.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const QString information
        = InformationRequest::answer(arguments, VTCoreConfiguration::getSoftwareName(), QStringLiteral(VT_APP_VERSION));
    if (!information.isEmpty()) {
        std::fputs(information.toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (!DisplayAccess::canShowWindows(arguments)) {
        std::fputs(noDisplayMessage().toLocal8Bit().constData(), stderr);
        return 1;
    }

    // The organisation and application names decide the data folder, so they come before anything that logs.
    QCoreApplication::setOrganizationName(VTCoreConfiguration::getSoftwareUUID());
    QCoreApplication::setApplicationName(VTCoreConfiguration::getSoftwareName());
    LogHandler::install();
    QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL);
    WebEngineSandbox::disableWhenRoot();

    SingleApplication::Options options;
    options.exitWhenSecondary = false;
    auto* application = new SingleApplication(argc, argv, options);
    warnAboutUnknownArguments(QCoreApplication::arguments());
    if (!application->isPrimary()) {
        // The running instance has been told to show its window.
        std::printf("%s is already running; its window was brought to the front.\n",
            qPrintable(VTCoreConfiguration::getSoftwareName()));
        delete application;
        return 0;
    }
    QApplication::setFont(setUpFonts());
    ProgramTheme::apply();
    EditionLanguage::loadEditionLanguage(
        *LanguageUtilities::instance(application), VTCoreConfiguration::getSoftwareUUID());

    SplashProcess splash;
    splash.start(VTCoreConfiguration::getSplashImage());
    auto* window = new Vantor;
    QObject::connect(application, &SingleApplication::pressedWindow, window, &Vantor::pressedWindow);
    QObject::connect(application, &SingleApplication::instanceStarted, window,
        [window] { window->restoreWindow(QCoreApplication::arguments().join(QLatin1Char(';'))); });
    splash.close();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    window->show();
    window->runInBackground(QCoreApplication::arguments());
    qInfo().noquote() << VTCoreConfiguration::getSoftwareName() << "started";
    if (shown) {
        shown(window);
    }

    const int exitCode = application->exec();
    const bool restart = window->isRestarting();
    const QString program = QCoreApplication::applicationFilePath();
    const QStringList startArguments = QCoreApplication::arguments().mid(1);
    const QString folder = QCoreApplication::applicationDirPath();
    // The window goes first: its destructor releases the services, the keypads and the plugins.
    delete window;
    // The application object takes the single-instance lock and the display connection with it.
    delete application;
    if (restart) {
        // In place, so that whoever started the program (a terminal, scripts/run with its virtual keypad and
        // servers) still has it: a detached new process would leave the starter believing it had ended.
        LogHandler::uninstall();
        const QString failure = ProcessReplacement::replaceWith(program, startArguments, folder);
        qCritical().noquote() << failure;
        return 1;
    }
    return exitCode;
}
