#include "platform/socketowner.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QSet>
#include <QtEndian>

#include <cstring>

#include <unistd.h>

namespace {

// An address and port as the kernel writes them in /proc/net/tcp: each 32-bit word of the address in the machine's
// byte order, in upper-case hexadecimal, then the port.
QByteArray kernelEndpoint(const QHostAddress& address, quint16 port)
{
    QByteArray text;
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        const quint32 word = qToBigEndian(address.toIPv4Address());
        text = QByteArray::number(word, 16).rightJustified(8, '0');
    } else {
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        for (int offset = 0; offset < 16; offset += 4) {
            quint32 word = 0;
            std::memcpy(&word, &bytes.c[offset], sizeof word);
            text += QByteArray::number(word, 16).rightJustified(8, '0');
        }
    }
    return text.toUpper() + ':' + QByteArray::number(port, 16).rightJustified(4, '0').toUpper();
}

// The inode of the socket whose local end is `from` and remote end `to`; 0 when the table has none.
quint64 socketInode(const QByteArray& from, const QByteArray& to)
{
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine(); // the header
        while (!file.atEnd()) {
            const QList<QByteArray> fields = file.readLine().simplified().split(' ');
            // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode ...
            if (fields.size() > 9 && fields.at(1) == from && fields.at(2) == to)
                return fields.at(9).toULongLong();
        }
    }
    return 0;
}

// Every process with its parent, from /proc/<pid>/stat ("pid (name) state ppid ..."; the name may hold spaces).
QHash<qint64, qint64> parentsOfProcesses()
{
    QHash<qint64, qint64> parents;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isNumber = false;
        const qint64 pid = entry.toLongLong(&isNumber);
        if (!isNumber)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const int nameEnd = text.lastIndexOf(')');
        if (nameEnd < 0)
            continue;
        const QList<QByteArray> rest = text.mid(nameEnd + 2).split(' ');
        if (rest.size() > 1)
            parents.insert(pid, rest.at(1).toLongLong());
    }
    return parents;
}

bool holdsSocket(qint64 pid, const QByteArray& link)
{
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
    const QStringList entries = descriptors.entryList(QDir::System | QDir::NoDotAndDotDot);
    char target[64];
    for (const QString& entry : entries) {
        // The link's own text ("socket:[inode]"), which QFileInfo would make into a path.
        const ssize_t length
            = ::readlink(QFile::encodeName(descriptors.filePath(entry)).constData(), target, sizeof target);
        if (length == link.size() && std::memcmp(target, link.constData(), size_t(length)) == 0)
            return true;
    }
    return false;
}

} // namespace

qint64 SocketOwner::peerWithin(const Connection& connection, qint64 ancestorPid)
{
    if (ancestorPid <= 0)
        return 0;
    const quint64 inode = socketInode(kernelEndpoint(connection.peerAddress, connection.peerPort),
        kernelEndpoint(connection.localAddress, connection.localPort));
    if (inode == 0)
        return 0;
    const QByteArray link = "socket:[" + QByteArray::number(inode) + ']';
    // Mostly the ancestor itself holds it; its descendants are looked for, breadth first, only when it does not.
    if (holdsSocket(ancestorPid, link))
        return ancestorPid;
    const QHash<qint64, qint64> parents = parentsOfProcesses();
    QList<qint64> candidates {ancestorPid};
    QSet<qint64> seen {ancestorPid};
    for (int i = 0; i < candidates.size(); ++i) {
        if (i > 0 && holdsSocket(candidates.at(i), link))
            return candidates.at(i);
        for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
            if (it.value() == candidates.at(i) && !seen.contains(it.key())) {
                seen.insert(it.key());
                candidates.append(it.key());
            }
        }
    }
    return 0;
}
