/*
 * Copies the sleep program into a temporary folder and runs that copy until stop() or the
 * destructor kills it.
 */
#include "support/fakeapplication.h"

#include <QFile>
#include <QStandardPaths>

namespace vt::test {

// The path needs m_dir built first, which the order of the members in the class ensures.
FakeApplication::FakeApplication(const QString& name)
    : m_path(m_dir.filePath(name))
{
    QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")), m_path);
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ExeOwner);
}

FakeApplication::~FakeApplication()
{
    stop();
}

bool FakeApplication::start()
{
    m_process.start(m_path, {QStringLiteral("600")});
    return m_process.waitForStarted(5000);
}

void FakeApplication::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(5000);
}

} // namespace vt::test
