#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace vt::test {

// A desktop application of the test's own: a copy of the system's sleep program under a name of its own, so the
// process table holds it only while the test runs it.
class FakeApplication
{
public:
    explicit FakeApplication(const QString& name);
    ~FakeApplication();

    QString path() const { return m_path; }
    bool start();
    // Ends the process and waits until it has gone.
    void stop();
    qint64 pid() const { return m_process.processId(); }

private:
    QTemporaryDir m_dir;
    QString m_path;
    QProcess m_process;
};

} // namespace vt::test
