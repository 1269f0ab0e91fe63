#include "platform/system/displayaccess.h"

#include <QByteArray>
#include <QtGlobal>

#include <X11/Xlib.h>

namespace {

// The value after an option of the windowing library, which takes "-name value" and "--name value" alike; empty
// when absent.
QString optionValue(const QStringList& arguments, const QString& name)
{
    for (int i = 1; i + 1 < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1Char('-') + name || argument == QLatin1String("--") + name)
            return arguments.at(i + 1);
    }
    return {};
}

} // namespace

bool DisplayAccess::canShowWindows(const QStringList& arguments)
{
    QString platform = optionValue(arguments, QStringLiteral("platform"));
    if (platform.isEmpty())
        platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    // Only a start on X11 alone is checked here; a list such as "xcb;offscreen" falls back by itself.
    if (!platform.isEmpty() && platform != QLatin1String("xcb"))
        return true;
    QString display = optionValue(arguments, QStringLiteral("display"));
    if (display.isEmpty())
        display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        return false;
    Display* connection = XOpenDisplay(display.toLocal8Bit().constData());
    if (!connection)
        return false;
    XCloseDisplay(connection);
    return true;
}
