#pragma once

#include <memory>

namespace kelvara {

// The keys that move the spreadsheet's cursor.
enum class NavigationKey { Return, Tab, Right, Left };

// The desktop around the program: the window in front and the bell.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // Finds the window in front and posts one press and one release of `key` to it.
    // A value written into the spreadsheet after this call lands after the key has
    // moved the cursor: where keys and values travel by different roads, this waits
    // (at most about a second) until the window has taken the key. Failures are not
    // reported.
    virtual void postKey(NavigationKey key) = 0;
    // Sounds the simple system beep.
    virtual void beep() = 0;
};

// The platform's window system (X11 on Linux). Without a display, posts and beeps
// nothing.
std::unique_ptr<WindowSystem> makeWindowSystem();

} // namespace kelvara
