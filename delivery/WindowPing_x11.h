#pragma once

#include <X11/Xlib.h>

#include <chrono>

namespace kelvara {

// Sends `target` a window-manager ping and waits, at most `timeout`, for its answer.
// The X server hands a program its events in order, so once the answer is back the
// program has taken every event sent to that window before the ping, such as posted
// keys. False when the window does not take pings, belongs to this process (whose
// event loop cannot answer meanwhile) or does not answer in time.
bool pingWindow(Display* display, Window target, std::chrono::milliseconds timeout);

} // namespace kelvara
