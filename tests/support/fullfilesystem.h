#pragma once

#include <QString>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace vt::test {

// A folder on which writes really fail for lack of space, for tests of what a writer leaves behind.
//
// When the process may mount (root, as in CI), the folder is a tmpfs of the given size and fill() takes its last
// free page. Otherwise it is an ordinary temporary folder and fill() sets a file-size limit (SIGXFSZ ignored), so
// that writing past limitBytes into any file fails with EFBIG. Files made before fill() stay readable either way.
class FullFileSystem
{
public:
    explicit FullFileSystem(qint64 capacityBytes = 4 * 1024 * 1024, qint64 limitBytes = 1024);
    ~FullFileSystem();

    FullFileSystem(const FullFileSystem&) = delete;
    FullFileSystem& operator=(const FullFileSystem&) = delete;

    bool isValid() const { return m_dir.isValid(); }
    // True on a mounted tmpfs, whose free space the file system itself reports.
    bool isMounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    bool fill();
    // Undoes fill(): the filler file goes, or the file-size limit is lifted.
    void release();

private:
    QTemporaryDir m_dir;
    qint64 m_limitBytes;
    bool m_mounted = false;
    bool m_filled = false;
    bool m_limited = false;
    struct rlimit m_oldLimit
    { };
};

} // namespace vt::test
