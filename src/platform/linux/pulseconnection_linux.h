#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <mutex>

struct pa_context;
struct pa_operation;
struct pa_threaded_mainloop;

// One connection to the sound server (PulseAudio, or PipeWire's PulseAudio service) for the program. Every call
// blocks until the server has answered; without a server the calls answer at once as failed, and the layer says so
// once in the log. A lost server is connected again at the next call.
class PulseConnection
{
public:
    struct DeviceState
    {
        bool valid = false;
        // 0 to 100, the average over the channels.
        int volumePercent = -1;
        bool muted = false;
    };

    static PulseConnection& instance();

    DeviceState defaultSink();
    DeviceState defaultSource();
    bool setDefaultSourceMuted(bool muted);
    bool setDefaultSourceVolume(int percent);
    bool setDefaultSinkVolume(int percent);
    bool setDefaultSinkMuted(bool muted);

private:
    PulseConnection() = default;
    ~PulseConnection();

    bool connectLocked();
    void disconnectLocked();
    // Starts an operation with the context and waits until it ends; false when there is no server.
    bool run(const std::function<pa_operation*(pa_context*)>& start);
    QString defaultDeviceName(bool sink);
    DeviceState deviceState(bool sink);
    DeviceState deviceState(bool sink, const QByteArray& name, unsigned* channels);
    bool setMuted(bool sink, bool muted);
    bool setVolume(bool sink, int percent);

    std::recursive_mutex m_mutex;
    pa_threaded_mainloop* m_mainloop = nullptr;
    pa_context* m_context = nullptr;
    bool m_reportedUnavailable = false;
};
