#pragma once

#include <memory>

namespace kelvara {

// The keys that move the spreadsheet's cursor.
enum class NavigationKey { Return, Tab, Right, Left };

// What kind of window the user works in.
enum class FrontWindow {
    Unknown,      // no window system to ask, or no window has the focus
    Own,          // a window of this program
    Office,       // a document window of the office that serves as the spreadsheet
    OfficeDialog, // a dialog of that office
    Other,        // a window of another program
};

// The desktop around the program: the window in front and the bell. Keys never go to the
// window in front: they go to the spreadsheet (SpreadsheetInput, SpreadsheetWindow).
class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // What the window in front is.
    virtual FrontWindow windowInFront() = 0;
    // Sounds the simple system beep.
    virtual void beep() = 0;
};

// The platform's window system (X11 on Linux). Without a display, beeps nothing and knows
// no window in front.
std::unique_ptr<WindowSystem> makeWindowSystem();

} // namespace kelvara
