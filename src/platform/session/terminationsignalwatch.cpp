/*
 * Turns three termination signals into one Qt signal by way of a process-wide socket pair. The
 * handler writes to one end, and a notifier on the other runs onReadable() in the event loop. The
 * descriptors double as the "already watched" mark, so the destructor resets them to -1 and a new
 * watch can then be made.
 */
#include "platform/session/terminationsignalwatch.h"

#include <QDebug>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
constexpr int WatchedSignals[] = {SIGTERM, SIGHUP, SIGINT};

void onSignal(int signalNumber)
{
    const auto byte = static_cast<unsigned char>(signalNumber);
    // Nothing but an async-signal-safe write here; a full pipe drops the byte, one is enough.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
}

} // namespace

TerminationSignalWatch::TerminationSignalWatch(QObject* parent)
    : QObject(parent)
{
    if (g_pipe[0] >= 0) {
        qWarning() << "the end of the session is already watched";
        return;
    }
    // Non-blocking on both ends: the handler cannot stall on a full buffer, and the read loop in
    // onReadable() ends once the buffer is empty.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0) {
        qWarning() << "the end of the session cannot be watched: no socket pair";
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignalWatch::onReadable);

    struct sigaction action
    { };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : WatchedSignals)
        sigaction(signalNumber, &action, nullptr);
}

TerminationSignalWatch::~TerminationSignalWatch()
{
    // A watch that was refused or failed owns nothing here and must leave another watch's handlers
    // and descriptors alone.
    if (!m_notifier)
        return;
    struct sigaction action
    { };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    // The handlers go before the descriptors are closed, or a late signal would write to a closed
    // or reused number.
    for (int signalNumber : WatchedSignals)
        sigaction(signalNumber, &action, nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void TerminationSignalWatch::onReadable()
{
    unsigned char byte = 0;
    int last = 0;
    // Drains everything, so a burst gives one notice with the last number: SIGHUP (1) then SIGTERM
    // (15) emits 15.
    while (::read(g_pipe[0], &byte, 1) == 1)
        last = byte;
    if (last != 0) {
        qInfo() << "signal" << last << "ends the session";
        Q_EMIT terminationRequested(last);
    }
}
