/*
 * Each call here sends one request on the caller's XCB connection, blocks until the reply arrives,
 * copies the result out and frees the reply; a request without a reply becomes a zero atom, a zero
 * value or an empty list.
 */
#include "platform/linux/xproperties_linux.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

uint32_t XProperties::internAtom(xcb_connection_t* connection, const char* name)
{
    // The 0 is only_if_exists, so a name the server has not seen yet gets a new atom.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

uint32_t XProperties::readCardinal(xcb_connection_t* connection, uint32_t window, uint32_t property, uint32_t type)
{
    xcb_get_property_reply_t* reply
        = xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, type, 0, 1), nullptr);
    uint32_t value = 0;
    // A missing property comes back with format 0 and no data, so the format and the length are
    // checked before the pointer is read.
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        value = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

std::vector<uint32_t> XProperties::readList(
    xcb_connection_t* connection, uint32_t window, uint32_t property, uint32_t type, uint32_t maxCount)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, maxCount), nullptr);
    std::vector<uint32_t> values;
    if (reply && reply->format == 32) {
        const auto* first = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        // The length is in bytes: three windows give 12, and 12 / 4 is 3 values.
        values.assign(first, first + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}
