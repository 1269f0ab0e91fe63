/*
 * Sets one environment variable for an effective root user, unless it exists, even empty.
 */
#include "platform/system/webenginesandbox.h"

#include <QByteArray>
#include <QtGlobal>

#include <unistd.h>

void WebEngineSandbox::disableWhenRoot()
{
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", QByteArrayLiteral("1"));
}
