// vt-virtual-keypad: a keypad made of software, for running and testing the application without hardware.
//   --model <model key>  the catalogue model it poses as (default: VirtualKeypad::defaultModel())
//   --serial <text>      its serial number (letters, digits, '.', '_', '-')
//   --any-attached       only checks for a real supported keypad: exit 0 when one is attached, else 1
//   --list-models        lists the model keys it can pose as, one a line, quoted where a shell needs it
// It announces itself in the virtual keypads' folder the application watches (DeviceDiscovery::virtualDevicesFolder).

#include "editions/modelcatalogue.h"
#include "keypadwindow.h"
#include "platform/device/devicediscovery.h"
#include "profiles/utilities.h"
#include "virtualkeypad.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <memory>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// The socket file is the keypad's presence; a terminated keypad must take it along, from the signal handler.
char g_socketPath[4096] = {};
char g_lockPath[4096] = {};

void removeSocketAndExit(int)
{
    if (g_socketPath[0] != '\0')
        ::unlink(g_socketPath);
    if (g_lockPath[0] != '\0')
        ::unlink(g_lockPath);
    ::_exit(0);
}

int anyAttached()
{
    const QList<DeviceDiscovery::AttachedDevice> devices = DeviceDiscovery::hidDevices();
    for (const DeviceDiscovery::AttachedDevice& device : devices) {
        if (Utilities::isSoftwareSupportDevice(device.vendorId, device.productId)) {
            std::printf("%04x:%04x %s\n", device.vendorId, device.productId, qPrintable(device.serialNumber));
            return 0;
        }
    }
    return 1;
}

// A key as a shell takes it: single-quoted when it holds anything but letters, digits, '.', '_' and '-' (such as
// brackets or a trailing blank).
QString shellWord(const QString& key)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._-]+$"));
    if (plain.match(key).hasMatch())
        return key;
    QString quoted = key;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

int listModels()
{
    const ModelCatalogue& catalogue = ModelCatalogue::instance();
    for (const QString& key : catalogue.modelKeys()) {
        if (catalogue.model(key)->hasUsbIds())
            std::printf("%s\n", qPrintable(shellWord(key)));
    }
    return 0;
}

// Options that answer on the terminal need no window, so they work without a display.
bool needsNoWindow(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        for (const char* option : {"-h", "--help", "--help-all", "-?", "--list-models"}) {
            if (std::strcmp(argv[i], option) == 0)
                return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--any-attached") == 0) {
            QCoreApplication core(argc, argv);
            return anyAttached();
        }
    }

    const std::unique_ptr<QCoreApplication> application = needsNoWindow(argc, argv)
        ? std::make_unique<QCoreApplication>(argc, argv)
        : std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vt-virtual-keypad"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A keypad made of software."));
    parser.addHelpOption();
    const QCommandLineOption modelOption(QStringLiteral("model"), QStringLiteral("Model key to pose as."),
        QStringLiteral("model key"), VirtualKeypad::defaultModel());
    const QCommandLineOption serialOption(QStringLiteral("serial"), QStringLiteral("Serial number."),
        QStringLiteral("serial"), QStringLiteral("VK%1").arg(QCoreApplication::applicationPid()));
    const QCommandLineOption anyOption(
        QStringLiteral("any-attached"), QStringLiteral("Exit 0 when a real supported keypad is attached, else 1."));
    const QCommandLineOption listOption(
        QStringLiteral("list-models"), QStringLiteral("List the model keys it can pose as, and exit."));
    parser.addOption(modelOption);
    parser.addOption(serialOption);
    parser.addOption(anyOption);
    parser.addOption(listOption);
    parser.process(*application);
    if (parser.isSet(listOption))
        return listModels();

    const QString folder = DeviceDiscovery::virtualDevicesFolder();
    VirtualKeypad keypad(parser.value(modelOption), parser.value(serialOption));
    QString error;
    if (!keypad.start(folder, &error)) {
        std::fprintf(stderr, "vt-virtual-keypad: %s\n", qPrintable(error));
        return 2;
    }
    const QByteArray path = QFile::encodeName(keypad.socketPath());
    std::strncpy(g_socketPath, path.constData(), sizeof(g_socketPath) - 1);
    const QByteArray lockPath = QFile::encodeName(DeviceDiscovery::presenceLockPath(keypad.socketPath()));
    std::strncpy(g_lockPath, lockPath.constData(), sizeof(g_lockPath) - 1);
    std::signal(SIGTERM, removeSocketAndExit);
    std::signal(SIGINT, removeSocketAndExit);
    std::signal(SIGHUP, removeSocketAndExit);
    std::printf("vt-virtual-keypad: %s listening at %s\n", qPrintable(keypad.modelKey()), path.constData());
    std::fflush(stdout);

    KeypadWindow window(&keypad);
    window.show();
    return application->exec();
}
