#include "platform/linux/showdesktoptoggle_linux.h"

#include "platform/linux/xproperties_linux.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// A window manager lists a few hundred hints at most.
constexpr uint32_t kMostSupportedHints = 1024;

struct ConnectionCloser
{
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

} // namespace

bool ShowDesktopToggle::toggle(QString* error)
{
    std::unique_ptr<xcb_connection_t, ConnectionCloser> owned(xcb_connect(nullptr, nullptr));
    xcb_connection_t* connection = owned.get();
    if (xcb_connection_has_error(connection)) {
        *error = QStringLiteral("there is no X display");
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const uint32_t showing = XProperties::internAtom(connection, "_NET_SHOWING_DESKTOP");
    const std::vector<uint32_t> supported = XProperties::readList(
        connection, root, XProperties::internAtom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, kMostSupportedHints);
    if (showing == XCB_ATOM_NONE || std::find(supported.cbegin(), supported.cend(), showing) == supported.cend()) {
        *error = QStringLiteral("the window manager does not offer showing the desktop (EWMH _NET_SHOWING_DESKTOP)");
        return false;
    }
    const uint32_t shownNow = XProperties::readCardinal(connection, root, showing, XCB_ATOM_CARDINAL);
    // The window manager owns the property: a client asks it with a message to the root window.
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = root;
    message.type = showing;
    message.data.data32[0] = shownNow ? 0 : 1;
    // Checked, so the server has handled the message before the connection closes: a server that sees a client
    // hang up may drop what it had not read yet.
    xcb_generic_error_t* refused = xcb_request_check(connection,
        xcb_send_event_checked(connection, 0, root,
            XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
            reinterpret_cast<const char*>(&message)));
    if (refused) {
        *error = QStringLiteral("the X server refused the request (error %1)").arg(refused->error_code);
        std::free(refused);
        return false;
    }
    return true;
}
