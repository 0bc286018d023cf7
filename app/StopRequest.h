#pragma once

#include <functional>

namespace kelvara {

// Calls `stop` on the main thread when the system asks the program to end: SIGTERM (a
// service's stop) or SIGINT (Ctrl+C) on Linux; on Windows a console's Ctrl+C, Ctrl+Break or
// close, and the close of its windows ("taskkill" without /F, a service wrapper's stop, the
// end of the session). One file per platform defines it; call it once the application
// object exists.
void onStopRequest(std::function<void()> stop);

} // namespace kelvara
