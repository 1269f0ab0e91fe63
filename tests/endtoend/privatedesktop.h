#pragma once

#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A desktop of the test's own for one application run: an X server (Xvfb), a session bus with the accessibility
// bus and an unlocked keyring on it, a second bus that stands in for the system bus, and a fresh home folder with
// the virtual keypads' folder. Nothing of the machine's own desktop, buses or home is touched.
class PrivateDesktop
{
public:
    PrivateDesktop();
    ~PrivateDesktop();

    // False with a reason when a part cannot start.
    bool start(QString* error);
    void stop();

    QString home() const { return m_home.path(); }
    QString virtualDevicesFolder() const { return m_home.path() + QStringLiteral("/virtual-devices"); }
    QString display() const { return m_display; }
    QString sessionBusAddress() const { return m_sessionBus; }
    QString systemBusAddress() const { return m_systemBus; }

    // The environment an application of this desktop runs in.
    QProcessEnvironment environment() const;

    // Makes a process started afterwards end with the test process, so that a test that crashes or is aborted by a
    // sanitizer leaves no application or server behind (which would also keep CTest waiting for its time-out).
    static void endWithTest(QProcess* process);

private:
    QProcess* startDaemon(const QString& program, const QStringList& arguments, const QProcessEnvironment& env);
    bool readLine(QProcess* process, QString* line, QString* error);

    QTemporaryDir m_home;
    QString m_display;
    QString m_sessionBus;
    QString m_systemBus;
    QStringList m_keyringVariables;
    QList<QProcess*> m_daemons;
};
