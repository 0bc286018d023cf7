/*
 * Reads a window property through Xlib and accepts it only if its type, format and item count
 * match.
 */
#include "delivery/windowing/WindowProperty_x11.h"

namespace kelvara {

std::optional<unsigned long> singleItemProperty(Display* display, Window window, const char* name,
                                                Atom type) {
    // True means the atom is not created: a name nobody has interned cannot be set on a window.
    const Atom property = XInternAtom(display, name, True);
    if (property == None) {
        return std::nullopt;
    }
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::optional<unsigned long> value;
    // Xlib hands 32-bit items over as longs.
    if (XGetWindowProperty(display, window, property, 0, 1, False, type, &actualType, &format,
                           &count, &remaining, &data) == Success &&
        data && actualType == type && format == 32 && count == 1) {
        value = *reinterpret_cast<unsigned long*>(data);
    }
    // Xlib can return a buffer even for a property rejected above, so it is freed either way.
    if (data) {
        XFree(data);
    }
    return value;
}

} // namespace kelvara
