/*
 * Makes writes fail by one of two means, settled in the constructor: m_mounted decides whether
 * fill() writes a filler file or lowers RLIMIT_FSIZE. m_filled and m_limited record what release()
 * has to undo. The lowered limit holds for the whole process, so other files are affected until
 * release() runs.
 */
#include "support/fullfilesystem.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace vt::test {

namespace {

const QString kFillerName = QStringLiteral(".filler");

} // namespace

FullFileSystem::FullFileSystem(qint64 capacityBytes, qint64 limitBytes)
    : m_limitBytes(limitBytes)
{
    if (!m_dir.isValid())
        return;
    const QByteArray options = "size=" + QByteArray::number(capacityBytes) + ",mode=0700";
    m_mounted = ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.constData())
        == 0;
}

FullFileSystem::~FullFileSystem()
{
    release();
    // MNT_DETACH takes the mount away even while a file on it is open, and before m_dir removes
    // the folder beneath.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

bool FullFileSystem::fill()
{
    if (!m_mounted) {
        if (::getrlimit(RLIMIT_FSIZE, &m_oldLimit) != 0)
            return false;
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = m_oldLimit;
        // The hard limit stays, so release() can raise the soft one again without privileges.
        limit.rlim_cur = static_cast<rlim_t>(m_limitBytes);
        m_limited = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        return m_limited;
    }
    const int fd = ::open(QFile::encodeName(filePath(kFillerName)).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    m_filled = true;
    const QByteArray chunk(64 * 1024, 'f');
    // Large chunks first, then single bytes, until not even the last partial page takes one.
    for (qint64 size = chunk.size(); size > 0; size /= 2) {
        while (::write(fd, chunk.constData(), static_cast<size_t>(size)) == size) { }
    }
    // Still the error of the failed one-byte write; it must be read before close() can change it.
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

void FullFileSystem::release()
{
    if (m_filled) {
        QFile::remove(filePath(kFillerName));
        m_filled = false;
    }
    if (m_limited) {
        ::setrlimit(RLIMIT_FSIZE, &m_oldLimit);
        m_limited = false;
    }
}

} // namespace vt::test
