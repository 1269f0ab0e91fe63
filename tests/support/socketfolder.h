#pragma once

#include <QTemporaryDir>

namespace vt::test {

// A temporary folder for virtual keypads' sockets. A local socket's path has a small limit, so the folder is made in
// the temporary folder only while a keypad's socket fits below it, and in /tmp otherwise: the tests then pass
// whatever the length of TMPDIR.
class SocketFolder : public QTemporaryDir
{
public:
    SocketFolder();

    // The template the folder is made from.
    static QString folderTemplate();
};

} // namespace vt::test
