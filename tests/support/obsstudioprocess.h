#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace vt::test {

// A real OBS Studio for one test run: an X server of its own (Xvfb) and OBS Studio started with a configuration
// written into a fresh home folder, its obs-websocket server enabled on a free port with a password, rendering with
// Mesa's software OpenGL. Nothing of the machine's own desktop, home or OBS Studio settings is touched.
class OBSStudioProcess
{
public:
    enum class Outcome
    {
        Started,
        // OBS Studio cannot run on this machine for a reason outside the project (no usable OpenGL at all).
        CannotRun,
        Failed,
    };

    OBSStudioProcess();
    ~OBSStudioProcess();

    // Returns once the WebSocket server listens; otherwise says why in message.
    Outcome start(const QString& password, QString* message);
    // Ends OBS Studio and then the X server.
    void stop();
    // Ends OBS Studio only, and starts it again with the same configuration (port and password).
    void stopOBS();
    Outcome startAgain(QString* message) { return startOBS(message); }
    bool isRunning() const { return m_obs.state() != QProcess::NotRunning; }

    quint16 port() const { return m_port; }
    // Everything OBS Studio has written so far.
    QString output();

private:
    bool startDisplay(QString* message);
    bool writeConfiguration(const QString& password);
    Outcome startOBS(QString* message);

    QTemporaryDir m_home;
    QProcess m_xvfb;
    QProcess m_obs;
    QString m_display;
    quint16 m_port = 0;
    QByteArray m_output;
};

} // namespace vt::test
