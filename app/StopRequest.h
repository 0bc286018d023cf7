#pragma once

#include <functional>

namespace kelvara {

// Calls `stop` on the main thread when the system asks the program to end: SIGTERM (a
// service's stop) or SIGINT (Ctrl+C) on Linux, a console's Ctrl+C, Ctrl+Break or close on
// Windows. One file per platform defines it; call it once the application object exists.
void onStopRequest(std::function<void()> stop);

} // namespace kelvara
