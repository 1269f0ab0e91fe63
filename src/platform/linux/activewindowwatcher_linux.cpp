/*
 * Watches the root window for changes of _NET_ACTIVE_WINDOW and emits the owning process id when
 * it differs from the last one. start() opens the connection and subscribes before it launches the
 * thread; from then on run() alone uses the connection until stop() has joined it. The thread
 * sleeps in poll() on two descriptors, the X connection and an eventfd by which stop() wakes it.
 */
#include "platform/linux/activewindowwatcher_linux.h"

#include "platform/linux/xproperties_linux.h"

#include <QLoggingCategory>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdlib>

namespace {

Q_LOGGING_CATEGORY(lcActiveWindow, "vantor.platform.activewindow")

std::atomic<bool> s_reportedUnavailable {false};

} // namespace

ActiveWindowWatcher::ActiveWindowWatcher(QObject* parent)
    : QObject(parent)
{ }

ActiveWindowWatcher::~ActiveWindowWatcher()
{
    // Destroying a std::thread that is still joinable would terminate the program.
    stop();
}

bool ActiveWindowWatcher::start()
{
    if (m_thread.joinable())
        return true;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        // xcb_connect() returns an object even when it fails, and that has to be released too.
        xcb_disconnect(connection);
        if (!s_reportedUnavailable.exchange(true))
            qCWarning(lcActiveWindow) << "No X display: the application in front is unavailable";
        return false;
    }
    m_connection = connection;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    m_activeWindowAtom = XProperties::internAtom(connection, "_NET_ACTIVE_WINDOW");
    m_pidAtom = XProperties::internAtom(connection, "_NET_WM_PID");
    // Subscribed before the thread's first read, so a change in between waits as an event instead
    // of being lost.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection, m_root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    m_wakeFd = eventfd(0, EFD_CLOEXEC);
    // Reset so that the watcher can be started again after a stop().
    m_stopping = false;
    m_thread = std::thread([this] { run(); });
    return true;
}

void ActiveWindowWatcher::stop()
{
    if (!m_thread.joinable())
        return;
    // The flag is set before the wake-up, so the woken loop sees it. The descriptor and the
    // connection are closed only after the join, because the thread uses both until it ends.
    m_stopping = true;
    const uint64_t one = 1;
    if (write(m_wakeFd, &one, sizeof one) < 0)
        qCWarning(lcActiveWindow) << "Could not wake the active-window watcher";
    m_thread.join();
    close(m_wakeFd);
    m_wakeFd = -1;
    xcb_disconnect(m_connection);
    m_connection = nullptr;
}

qint64 ActiveWindowWatcher::readActiveProcess()
{
    const xcb_window_t window = XProperties::readCardinal(m_connection, m_root, m_activeWindowAtom, XCB_ATOM_WINDOW);
    if (window == XCB_WINDOW_NONE)
        return 0;
    return XProperties::readCardinal(m_connection, window, m_pidAtom, XCB_ATOM_CARDINAL);
}

void ActiveWindowWatcher::run()
{
    // The starting state is emitted even when it is 0, so listeners need not wait for the first
    // change.
    qint64 lastPid = readActiveProcess();
    Q_EMIT activeProcessChanged(lastPid);
    pollfd fds[2] = {{xcb_get_file_descriptor(m_connection), POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
    while (!m_stopping) {
        bool activeChanged = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            // The top bit marks events sent by another client: 0x9c and 0x1c both count as type
            // 28, a property change.
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
                if (notify->window == m_root && notify->atom == m_activeWindowAtom)
                    activeChanged = true;
            }
            std::free(event);
        }
        if (xcb_connection_has_error(m_connection)) {
            qCWarning(lcActiveWindow) << "The X display closed: the application in front is no longer followed";
            // Only the thread ends here; stop() still joins it and releases the connection.
            return;
        }
        if (activeChanged) {
            const qint64 pid = readActiveProcess();
            // Switching between two windows of one process changes the property but not the pid,
            // and emits nothing.
            if (pid != lastPid) {
                lastPid = pid;
                Q_EMIT activeProcessChanged(pid);
            }
            // Waiting for the reads' answers may have taken the next change's event off the connection into xcb's
            // queue, where poll() would not see it: look at the queue again before sleeping.
            continue;
        }
        // Waits without a time limit; a signal that interrupts the wait just leads to another
        // round.
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
    }
}
