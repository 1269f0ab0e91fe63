/*
 * Carries SIGTERM and SIGINT from a signal handler into the Qt event loop. The handler writes the
 * signal number as one byte into a socket pair, and a notifier on the other end wakes
 * onReadable(), which emits it. The pair belongs to the process and stays open after the object is
 * gone, so a later object reuses it.
 */
#include "platform/session/terminationsignals.h"

#include <QDebug>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// One pair per process: the handler may only write to a descriptor.
int g_pipe[2] = {-1, -1};

void onSignal(int signalNumber)
{
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &number, 1);
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    if (g_pipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_pipe) != 0) {
        qWarning() << "the end of the session cannot be followed: no socket pair";
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::onReadable);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    struct sigaction action = {};
    // From here on either signal has its default effect again and ends the process at once.
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

void TerminationSignals::onReadable()
{
    unsigned char number = 0;
    // One byte per wake-up: the notifier fires again while bytes remain.
    if (::read(g_pipe[1], &number, 1) == 1) {
        Q_EMIT terminationRequested(number);
    }
}
