#pragma once

#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace vt::test {

// Plays the window manager: there is none on the test's X server, so a test sets the properties it would set.
class WindowManagerStandIn
{
public:
    WindowManagerStandIn()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_activeWindow = atom("_NET_ACTIVE_WINDOW");
        m_pid = atom("_NET_WM_PID");
    }
    ~WindowManagerStandIn() { xcb_disconnect(m_connection); }
    WindowManagerStandIn(const WindowManagerStandIn&) = delete;
    WindowManagerStandIn& operator=(const WindowManagerStandIn&) = delete;

    void setOwner(const QWidget& window, qint64 pid)
    {
        const uint32_t value = uint32_t(pid);
        xcb_change_property(
            m_connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()), m_pid, XCB_ATOM_CARDINAL, 32, 1, &value);
        xcb_flush(m_connection);
    }
    void activate(const QWidget& window)
    {
        const uint32_t value = uint32_t(window.winId());
        xcb_change_property(
            m_connection, XCB_PROP_MODE_REPLACE, m_root, m_activeWindow, XCB_ATOM_WINDOW, 32, 1, &value);
        xcb_flush(m_connection);
    }

private:
    xcb_atom_t atom(const char* name)
    {
        auto* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply->atom;
        std::free(reply);
        return result;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    xcb_atom_t m_activeWindow;
    xcb_atom_t m_pid;
};

} // namespace vt::test
