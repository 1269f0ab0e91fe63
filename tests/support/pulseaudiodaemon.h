#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace vt::test {

// A sound server of the test's own: PulseAudio with a null sink ("vt_test_sink") and a null source
// ("vt_test_source") on a socket in a temporary folder. start() points this process's sound clients at it; the
// daemon is ended by its process when the object goes.
class PulseAudioDaemon
{
public:
    PulseAudioDaemon();
    ~PulseAudioDaemon();

    bool start();
    void stop();
    QString serverAddress() const;
    // Runs pactl against the daemon; true when it succeeded, with what it printed in output.
    bool pactl(const QStringList& arguments, QString* output = nullptr) const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

} // namespace vt::test
