#pragma once

#include <string>

namespace kelvara {

// The name of the pipe that the office of one desktop session listens on, derived from
// that session's display (X11 first, else Wayland): two sessions of the same user never
// share an office, and one session finds its own office again. The office's pipes are
// private to the user already.
std::string officePipeName(const char* x11Display, const char* waylandDisplay);

} // namespace kelvara
