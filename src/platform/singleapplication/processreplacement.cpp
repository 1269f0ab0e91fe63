#include "platform/singleapplication/processreplacement.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

// Every descriptor above the standard three is closed by the replacement, also one that a library opened without
// close-on-exec: the fresh start opens its devices, sockets and files anew, and an inherited copy would keep a
// device or a connection busy behind its back.
void closeOnReplacement()
{
    const QStringList descriptors = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
    for (const QString& name : descriptors) {
        bool isNumber = false;
        const int fd = name.toInt(&isNumber);
        if (!isNumber || fd <= STDERR_FILENO)
            continue;
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0)
            ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

} // namespace

QString ProcessReplacement::replaceWith(
    const QString& program, const QStringList& arguments, const QString& workingDirectory)
{
    const QByteArray path = QFile::encodeName(program);
    QByteArrayList encoded {path};
    for (const QString& argument : arguments)
        encoded.append(argument.toLocal8Bit());
    std::vector<char*> argv;
    argv.reserve(static_cast<size_t>(encoded.size()) + 1);
    for (QByteArray& argument : encoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    if (!workingDirectory.isEmpty() && ::chdir(QFile::encodeName(workingDirectory).constData()) != 0)
        return QStringLiteral("cannot enter %1: %2")
            .arg(workingDirectory, QString::fromLocal8Bit(std::strerror(errno)));
    closeOnReplacement();
    // A signal blocked now would stay blocked in the fresh start, which expects the usual defaults.
    sigset_t none;
    sigemptyset(&none);
    pthread_sigmask(SIG_SETMASK, &none, nullptr);
    ::execv(path.constData(), argv.data());
    return QStringLiteral("cannot start %1 again: %2").arg(program, QString::fromLocal8Bit(std::strerror(errno)));
}
