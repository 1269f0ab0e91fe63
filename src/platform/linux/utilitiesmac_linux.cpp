/*
 * Tells which applications are running, from the process table, and which of them have a window on
 * screen, from the X server. For the latter it collects the process ids of the shown top-level
 * windows, closes the connection and only then looks up the executables. The accessibility
 * functions have nothing to query or open here.
 */
#include "platform/linux/processtable_linux.h"
#include "platform/linux/xproperties_linux.h"
#include "platform/monitor/utilitiesmac.h"

#include <QLoggingCategory>
#include <QSet>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

Q_LOGGING_CATEGORY(lcDesktopApplications, "vantor.platform.desktopapplications")

QList<xcb_window_t> childWindows(xcb_connection_t* connection, xcb_window_t window)
{
    QList<xcb_window_t> children;
    xcb_query_tree_reply_t* reply = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    // A window may be destroyed between being listed and being queried; the caller then just sees
    // no children.
    if (!reply)
        return children;
    const xcb_window_t* list = xcb_query_tree_children(reply);
    // The list points into the reply, so the ids are copied before it is freed.
    for (int i = 0; i < xcb_query_tree_children_length(reply); ++i)
        children.append(list[i]);
    std::free(reply);
    return children;
}

bool isShown(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t* reply
        = xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
    // Viewable means that the window and all its ancestors are mapped. A null reply, as for a
    // window already gone, counts as not shown, and free accepts the null.
    const bool shown = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return shown;
}

} // namespace

bool UtilitiesMac::applicationIsLaunched(const QString& application)
{
    // Takes a new snapshot at each call, so the answer is never older than the call.
    return ProcessTable::isRunning(ProcessTable::snapshot(), application);
}

QStringList UtilitiesMac::getAllRunningUIProcessInfo()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        // A failed connection is still an allocated object and has to be released.
        xcb_disconnect(connection);
        qCWarning(lcDesktopApplications) << "No X display: the applications with a window are unknown";
        return {};
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const uint32_t pidAtom = XProperties::internAtom(connection, "_NET_WM_PID");
    // A shown top-level window names its process itself, or, under a window manager that frames it, through the
    // client window inside the frame. Hidden windows (a toolkit's helper windows among them) do not count.
    QSet<qint64> pids;
    for (const xcb_window_t window : childWindows(connection, root)) {
        if (!isShown(connection, window))
            continue;
        qint64 pid = XProperties::readCardinal(connection, window, pidAtom, XCB_ATOM_CARDINAL);
        // 0 stands for no process id. The search goes one level down and stops at the first child
        // that has one.
        if (pid == 0) {
            for (const xcb_window_t client : childWindows(connection, window)) {
                pid = XProperties::readCardinal(connection, client, pidAtom, XCB_ATOM_CARDINAL);
                if (pid != 0)
                    break;
            }
        }
        // The set keeps one entry for a process with several windows.
        if (pid != 0)
            pids.insert(pid);
    }
    xcb_disconnect(connection);

    QStringList executables;
    for (const qint64 pid : std::as_const(pids)) {
        const QString executable = ProcessTable::process(pid).executable;
        // Nothing is listed for a process whose executable is unknown, and several processes of
        // one executable give one entry.
        if (!executable.isEmpty() && !executables.contains(executable))
            executables.append(executable);
    }
    // A QSet has no fixed order; sorting gives equal sets of applications equal lists.
    executables.sort();
    return executables;
}

bool UtilitiesMac::hasAccessibilitySettings()
{
    return false;
}

void UtilitiesMac::openAccessibilityWidow()
{
    qCInfo(lcDesktopApplications) << "This desktop needs no accessibility permission for hotkeys; there are no "
                                     "accessibility settings to open";
}
