// vt-virtual-keypad: a keypad made of software, for running and testing the application without hardware.
//   --model <model key>  the catalogue model it poses as (default Velk-RV50)
//   --serial <text>      its serial number (letters, digits, '.', '_', '-')
//   --any-attached       only checks for a real supported keypad: exit 0 when one is attached, else 1
// It announces itself in the folder named by VANTOR_VIRTUAL_DEVICES (default $XDG_RUNTIME_DIR/vantor-virtual-devices).

#include "appcore/utilities.h"
#include "keypadwindow.h"
#include "platform/device/devicediscovery.h"
#include "virtualkeypad.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// The socket file is the keypad's presence; a terminated keypad must take it along, from the signal handler.
char g_socketPath[4096] = {};

void removeSocketAndExit(int)
{
    if (g_socketPath[0] != '\0')
        ::unlink(g_socketPath);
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

QString defaultFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(runtime.isEmpty() ? QDir::tempPath() : runtime).filePath(QStringLiteral("vantor-virtual-devices"));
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

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vt-virtual-keypad"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A keypad made of software."));
    parser.addHelpOption();
    const QCommandLineOption modelOption(QStringLiteral("model"), QStringLiteral("Model key to pose as."),
        QStringLiteral("model key"), QStringLiteral("Velk-RV50"));
    const QCommandLineOption serialOption(QStringLiteral("serial"), QStringLiteral("Serial number."),
        QStringLiteral("serial"), QStringLiteral("VK%1").arg(QCoreApplication::applicationPid()));
    const QCommandLineOption anyOption(
        QStringLiteral("any-attached"), QStringLiteral("Exit 0 when a real supported keypad is attached, else 1."));
    parser.addOption(modelOption);
    parser.addOption(serialOption);
    parser.addOption(anyOption);
    parser.process(application);

    QString folder = DeviceDiscovery::virtualDevicesFolder();
    if (folder.isEmpty())
        folder = defaultFolder();

    VirtualKeypad keypad(parser.value(modelOption), parser.value(serialOption));
    QString error;
    if (!keypad.start(folder, &error)) {
        std::fprintf(stderr, "vt-virtual-keypad: %s\n", qPrintable(error));
        return 2;
    }
    const QByteArray path = QFile::encodeName(keypad.socketPath());
    std::strncpy(g_socketPath, path.constData(), sizeof(g_socketPath) - 1);
    std::signal(SIGTERM, removeSocketAndExit);
    std::signal(SIGINT, removeSocketAndExit);
    std::signal(SIGHUP, removeSocketAndExit);
    std::printf("vt-virtual-keypad: %s listening at %s\n", qPrintable(keypad.modelKey()), path.constData());
    std::fflush(stdout);

    KeypadWindow window(&keypad);
    window.show();
    return application.exec();
}
