/*
 * Picks the folder's template by measuring the longest socket path it would have to hold, before
 * the base class creates the folder.
 */
#include "support/socketfolder.h"

#include "platform/device/devicediscovery.h"

#include <QDir>
#include <QFile>

namespace vt::test {

SocketFolder::SocketFolder()
    : QTemporaryDir(folderTemplate())
{ }

QString SocketFolder::folderTemplate()
{
    // The longest socket name a keypad takes: a 32-character serial number.
    const QString longestName = DeviceDiscovery::virtualSocketName(0xFFFF, 0xFFFF, QString(32, QLatin1Char('S')));
    const QString inTemporary = QDir::tempPath() + QStringLiteral("/vt-XXXXXX");
    // Counted in encoded bytes, not characters; the six X are replaced one for one, so the length
    // holds.
    const qsizetype bytes = QFile::encodeName(inTemporary + QLatin1Char('/') + longestName).size();
    return bytes <= DeviceDiscovery::maximumSocketPathBytes() ? inTemporary : QStringLiteral("/tmp/vt-XXXXXX");
}

} // namespace vt::test
