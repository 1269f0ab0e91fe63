#pragma once

#include <QHostAddress>

// The local process at the other end of a TCP connection on this machine. On Linux the kernel's connection table
// (/proc/net/tcp and tcp6) names the inode of the peer's socket, and the process holding it is the one whose
// /proc/<pid>/fd has a link to "socket:[inode]". Only processes the caller may inspect (its own user's) are found.
class SocketOwner
{
public:
    struct Connection
    {
        QHostAddress localAddress;
        quint16 localPort = 0;
        QHostAddress peerAddress;
        quint16 peerPort = 0;
    };

    // The process, the given one or one descending from it, that holds the peer end of the connection seen from
    // this side; 0 when no such process holds it (someone else's, or the lookup failed).
    static qint64 peerWithin(const Connection& connection, qint64 ancestorPid);
};
