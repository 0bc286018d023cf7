#pragma once

#include <X11/Xlib.h>

#include <optional>

namespace kelvara {

// The value of the property `name` of `window` when it holds exactly one 32-bit item of
// `type` (a window, a process id); nothing when it is not set or holds something else.
std::optional<unsigned long> singleItemProperty(Display* display, Window window, const char* name,
                                                Atom type);

} // namespace kelvara
