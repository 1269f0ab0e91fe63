/*
 * Reads and sets volume and mute of the default sound devices, making PulseAudio's asynchronous
 * interface look synchronous. A public call finds the default device's name, then has run()
 * connect if necessary, start an operation and sleep until it has finished. PulseAudio's own
 * thread runs the callbacks, which store results in a Wait on the caller's stack and wake the
 * sleeper. The recursive mutex keeps callers apart and may be taken again by nested calls; the
 * mainloop lock protects the context against PulseAudio's thread.
 */
#include "platform/linux/pulseconnection_linux.h"

#include <QLoggingCategory>

#include <pulse/pulseaudio.h>

#include <cmath>

namespace {

Q_LOGGING_CATEGORY(lcPulse, "vantor.platform.sound")

struct Wait
{
    pa_threaded_mainloop* mainloop;
    // Filled by the operation's own callback.
    QString name;
    PulseConnection::DeviceState state;
    unsigned channels = 0;
    bool success = false;
};

void signalMainloop(pa_threaded_mainloop* mainloop)
{
    pa_threaded_mainloop_signal(mainloop, 0);
}

void onContextState(pa_context*, void* mainloop)
{
    signalMainloop(static_cast<pa_threaded_mainloop*>(mainloop));
}

void onOperationState(pa_operation*, void* mainloop)
{
    signalMainloop(static_cast<pa_threaded_mainloop*>(mainloop));
}

void onSuccess(pa_context*, int success, void* data)
{
    auto* wait = static_cast<Wait*>(data);
    wait->success = success != 0;
    signalMainloop(wait->mainloop);
}

// The server info is valid just during the callback, so the name is copied. With no info or no
// default device it stays empty, which callers treat as failure.
void onServerInfoSink(pa_context*, const pa_server_info* info, void* data)
{
    auto* wait = static_cast<Wait*>(data);
    if (info && info->default_sink_name)
        wait->name = QString::fromUtf8(info->default_sink_name);
    signalMainloop(wait->mainloop);
}

void onServerInfoSource(pa_context*, const pa_server_info* info, void* data)
{
    auto* wait = static_cast<Wait*>(data);
    if (info && info->default_source_name)
        wait->name = QString::fromUtf8(info->default_source_name);
    signalMainloop(wait->mainloop);
}

// Averages the channels and scales by the normal level, 65536. Channels at 65536 and 32768 average
// 49152, which gives 75; an amplified device can exceed 100.
int percentOf(const pa_cvolume& volume)
{
    return int(std::lround(100.0 * pa_cvolume_avg(&volume) / PA_VOLUME_NORM));
}

void onSinkInfo(pa_context*, const pa_sink_info* info, int, void* data)
{
    auto* wait = static_cast<Wait*>(data);
    // The callback comes once with the device and again with a null info to mark the end of the
    // list, or with null alone on an error. The null call must leave the stored result untouched.
    if (info) {
        wait->state = {true, percentOf(info->volume), info->mute != 0};
        wait->channels = info->volume.channels;
    }
    signalMainloop(wait->mainloop);
}

void onSourceInfo(pa_context*, const pa_source_info* info, int, void* data)
{
    auto* wait = static_cast<Wait*>(data);
    if (info) {
        wait->state = {true, percentOf(info->volume), info->mute != 0};
        wait->channels = info->volume.channels;
    }
    signalMainloop(wait->mainloop);
}

} // namespace

PulseConnection& PulseConnection::instance()
{
    static PulseConnection connection;
    return connection;
}

PulseConnection::~PulseConnection()
{
    std::lock_guard<std::recursive_mutex> locker(m_mutex);
    disconnectLocked();
}

// Expects m_mutex to be held and the mainloop lock not to be, since stopping waits for
// PulseAudio's thread to finish. After that no callback can run, and the context is released
// before the mainloop it was built on.
void PulseConnection::disconnectLocked()
{
    if (!m_mainloop)
        return;
    pa_threaded_mainloop_stop(m_mainloop);
    if (m_context) {
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    pa_threaded_mainloop_free(m_mainloop);
    m_mainloop = nullptr;
}

bool PulseConnection::connectLocked()
{
    // A context that exists may have lost its server, for instance when the server restarted. One
    // that is no longer ready is torn down and built anew.
    if (m_context) {
        pa_threaded_mainloop_lock(m_mainloop);
        const bool ready = pa_context_get_state(m_context) == PA_CONTEXT_READY;
        pa_threaded_mainloop_unlock(m_mainloop);
        if (ready)
            return true;
        disconnectLocked();
    }
    m_mainloop = pa_threaded_mainloop_new();
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_mainloop), "Vantor");
    pa_context_set_state_callback(m_context, onContextState, m_mainloop);
    bool ready = false;
    // Locked before the thread starts, so a state change cannot slip in between the check and the
    // wait. The wait gives up the lock while it sleeps.
    pa_threaded_mainloop_lock(m_mainloop);
    // The flag keeps the library from launching a sound server of its own when none is running.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0
        && pa_threaded_mainloop_start(m_mainloop) >= 0) {
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(m_context);
            if (state == PA_CONTEXT_READY) {
                ready = true;
                break;
            }
            if (!PA_CONTEXT_IS_GOOD(state))
                break;
            pa_threaded_mainloop_wait(m_mainloop);
        }
    }
    pa_threaded_mainloop_unlock(m_mainloop);
    if (!ready) {
        disconnectLocked();
        // Later calls try to connect again, but the warning is written once so that a machine
        // without sound does not fill the log.
        if (!m_reportedUnavailable) {
            m_reportedUnavailable = true;
            qCWarning(lcPulse) << "No sound server: volume and mute are unavailable";
        }
        return false;
    }
    return true;
}

// Returns whether the operation could be started, not whether the server carried it out; setters
// learn that from Wait::success.
bool PulseConnection::run(const std::function<pa_operation*(pa_context*)>& start)
{
    std::lock_guard<std::recursive_mutex> locker(m_mutex);
    if (!connectLocked())
        return false;
    pa_threaded_mainloop_lock(m_mainloop);
    pa_operation* operation = start(m_context);
    if (operation) {
        pa_operation_set_state_callback(operation, onOperationState, m_mainloop);
        // The state is tested again after each wake-up, because the result callback signals as
        // well as the state change. Waiting until the operation is no longer running also ensures
        // that its callback cannot write into a caller's Wait that is gone. A lost connection
        // cancels the operation and so ends the loop.
        while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
            pa_threaded_mainloop_wait(m_mainloop);
        pa_operation_unref(operation);
    }
    pa_threaded_mainloop_unlock(m_mainloop);
    return operation != nullptr;
}

QString PulseConnection::defaultDeviceName(bool sink)
{
    Wait wait {m_mainloop};
    run([&wait, sink, this](pa_context* context) {
        // Set again here because run() may have replaced the mainloop while connecting, and the
        // callback has to signal the present one.
        wait.mainloop = m_mainloop;
        return pa_context_get_server_info(context, sink ? onServerInfoSink : onServerInfoSource, &wait);
    });
    return wait.name;
}

PulseConnection::DeviceState PulseConnection::deviceState(bool sink)
{
    // Held across both steps, so another thread's calls cannot come between finding the name and
    // querying the device.
    std::lock_guard<std::recursive_mutex> locker(m_mutex);
    unsigned channels = 0;
    return deviceState(sink, defaultDeviceName(sink).toUtf8(), &channels);
}

// An empty name returns an empty state and leaves the channel count as the caller set it.
PulseConnection::DeviceState PulseConnection::deviceState(bool sink, const QByteArray& name, unsigned* channels)
{
    if (name.isEmpty())
        return {};
    Wait wait {m_mainloop};
    run([&wait, &name, sink, this](pa_context* context) {
        wait.mainloop = m_mainloop;
        return sink ? pa_context_get_sink_info_by_name(context, name.constData(), onSinkInfo, &wait)
                    : pa_context_get_source_info_by_name(context, name.constData(), onSourceInfo, &wait);
    });
    *channels = wait.channels;
    return wait.state;
}

bool PulseConnection::setMuted(bool sink, bool muted)
{
    std::lock_guard<std::recursive_mutex> locker(m_mutex);
    const QByteArray name = defaultDeviceName(sink).toUtf8();
    if (name.isEmpty())
        return false;
    Wait wait {m_mainloop};
    run([&wait, &name, sink, muted, this](pa_context* context) {
        wait.mainloop = m_mainloop;
        return sink ? pa_context_set_sink_mute_by_name(context, name.constData(), muted, onSuccess, &wait)
                    : pa_context_set_source_mute_by_name(context, name.constData(), muted, onSuccess, &wait);
    });
    return wait.success;
}

bool PulseConnection::setVolume(bool sink, int percent)
{
    std::lock_guard<std::recursive_mutex> locker(m_mutex);
    const QByteArray name = defaultDeviceName(sink).toUtf8();
    if (name.isEmpty())
        return false;
    // The device's own channel count, so that every channel gets the level.
    unsigned channels = 0;
    if (!deviceState(sink, name, &channels).valid)
        return false;
    pa_cvolume volume;
    // The percentage is limited to 0 to 100 and scaled: 50 becomes 32768, and 130 is treated as
    // 100 and becomes 65536.
    const pa_volume_t level = pa_volume_t(std::lround(qBound(0, percent, 100) / 100.0 * PA_VOLUME_NORM));
    // PulseAudio accepts between one and PA_CHANNELS_MAX channels here, so the count is kept
    // within that range.
    pa_cvolume_set(&volume, qBound(1u, channels, unsigned(PA_CHANNELS_MAX)), level);
    Wait wait {m_mainloop};
    run([&wait, &name, &volume, sink, this](pa_context* context) {
        wait.mainloop = m_mainloop;
        return sink ? pa_context_set_sink_volume_by_name(context, name.constData(), &volume, onSuccess, &wait)
                    : pa_context_set_source_volume_by_name(context, name.constData(), &volume, onSuccess, &wait);
    });
    return wait.success;
}

// In this and the following wrappers, true selects the default sink and false the default source.
PulseConnection::DeviceState PulseConnection::defaultSink()
{
    return deviceState(true);
}

PulseConnection::DeviceState PulseConnection::defaultSource()
{
    return deviceState(false);
}

bool PulseConnection::setDefaultSourceMuted(bool muted)
{
    return setMuted(false, muted);
}

bool PulseConnection::setDefaultSourceVolume(int percent)
{
    return setVolume(false, percent);
}

bool PulseConnection::setDefaultSinkVolume(int percent)
{
    return setVolume(true, percent);
}

bool PulseConnection::setDefaultSinkMuted(bool muted)
{
    return setMuted(true, muted);
}
