#pragma once

#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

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
    ~WindowManagerStandIn()
    {
        if (m_takesShowingDesktop) {
            xcb_delete_property(m_connection, m_root, atom("_NET_SUPPORTED"));
            xcb_delete_property(m_connection, m_root, atom("_NET_SHOWING_DESKTOP"));
            xcb_flush(m_connection);
        }
        xcb_disconnect(m_connection);
    }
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

    // Lists the "show desktop" hint among the supported ones or not, and from then on takes the requests to change it
    // as a window manager does: by catching what is sent to the root window. The desktop starts out not shown.
    void offerShowingDesktop(bool offered)
    {
        m_takesShowingDesktop = true;
        const uint32_t redirect = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &redirect);
        std::vector<uint32_t> hints {m_activeWindow};
        if (offered)
            hints.push_back(atom("_NET_SHOWING_DESKTOP"));
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 32,
            uint32_t(hints.size()), hints.data());
        setShowingDesktop(0);
    }
    // The value asked for by the next request to show the desktop, -1 when none came within the wait; the hint on
    // the root window then holds it.
    int takeShowingDesktopRequest()
    {
        const xcb_atom_t showing = atom("_NET_SHOWING_DESKTOP");
        int asked = -1;
        const bool came = QTest::qWaitFor([&] {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE && message->type == showing)
                    asked = int(message->data.data32[0]);
                std::free(event);
            }
            return asked >= 0;
        });
        if (came)
            setShowingDesktop(uint32_t(asked));
        return asked;
    }
    uint32_t showingDesktop()
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(m_connection,
            xcb_get_property(m_connection, 0, m_root, atom("_NET_SHOWING_DESKTOP"), XCB_ATOM_CARDINAL, 0, 1), nullptr);
        uint32_t value = 0;
        if (reply && xcb_get_property_value_length(reply) >= 4)
            value = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
        std::free(reply);
        return value;
    }

private:
    void setShowingDesktop(uint32_t value)
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, atom("_NET_SHOWING_DESKTOP"),
            XCB_ATOM_CARDINAL, 32, 1, &value);
        xcb_flush(m_connection);
    }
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
    bool m_takesShowingDesktop = false;
};

} // namespace vt::test
