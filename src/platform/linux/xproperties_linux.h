#pragma once

#include <cstdint>
#include <vector>

struct xcb_connection_t;

// Reading window properties of the X display, for the parts of the platform layer that ask which process owns a
// window or what the window manager supports.
class XProperties
{
public:
    XProperties() = delete;

    // XCB_ATOM_NONE when the display does not answer.
    static uint32_t internAtom(xcb_connection_t* connection, const char* name);
    // The first 32-bit value of a window's property, 0 when the window or the property is missing.
    static uint32_t readCardinal(xcb_connection_t* connection, uint32_t window, uint32_t property, uint32_t type);
    // The 32-bit values of a list property (atoms, windows), at most maxCount of them; empty when missing.
    static std::vector<uint32_t> readList(
        xcb_connection_t* connection, uint32_t window, uint32_t property, uint32_t type, uint32_t maxCount);
};
