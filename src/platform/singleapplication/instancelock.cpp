/*
 * Takes a non-blocking flock() on a file that is created when absent, and keeps the descriptor
 * open as the sign of holding it. A failed attempt leaves no descriptor behind, so tryLock() can
 * be called repeatedly.
 */
#include "platform/singleapplication/instancelock.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

InstanceLock::InstanceLock(QString path)
    : m_path(std::move(path))
{ }

InstanceLock::~InstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing the last descriptor releases the lock
}

bool InstanceLock::tryLock()
{
    if (m_fd >= 0)
        return true;
    m_heldElsewhere = false;
    const QByteArray name = QFile::encodeName(m_path);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // EWOULDBLOCK alone means the lock is taken; other errors mean it cannot be used. errno is
        // read before close() can change it.
        m_heldElsewhere = errno == EWOULDBLOCK;
        m_error = m_heldElsewhere ? QStringLiteral("held by another process")
                                  : QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_error.clear();
    return true;
}
