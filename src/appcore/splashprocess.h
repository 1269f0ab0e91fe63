#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

// The splash helper program shown while the main window is being built. It is handed its picture on standard input
// and ends when that channel closes, so it never outlives the application, even one that dies while starting.
class SplashProcess
{
public:
    SplashProcess() = default;
    ~SplashProcess();
    SplashProcess(const SplashProcess&) = delete;
    SplashProcess& operator=(const SplashProcess&) = delete;

    // "vt-splash" beside the application's executable.
    static QString defaultProgram();

    // Starts the program with the picture (its file, usually a resource); false, with a log line, when the picture
    // cannot be read or the program does not start. Start-up goes on without a splash then.
    bool start(const QString& picturePath, const QString& program = defaultProgram());
    // Ends the splash at once; a program that ignores that is killed.
    void close();
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    // For tests: the running program, whose standard output says when the picture is on screen.
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
};
