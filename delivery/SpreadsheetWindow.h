#pragma once

#include "delivery/WindowSystem.h"

namespace kelvara {

// The main window of a spreadsheet application that takes its keys through the window
// system (Excel): a reading's keys go to this window, whichever window the user works
// in, and only while the application is ready for them.
class SpreadsheetWindow {
public:
    enum class State {
        Ready,
        NotReady,   // the application says it is not ready (a cell being edited, busy)
        DialogOpen, // a modal dialog disables the main window
    };

    virtual ~SpreadsheetWindow() = default;

    // Whether the application takes a value or a key now. Failures throw EOleError.
    virtual State state() = 0;
    // Posts one press and one release of `key` to the window inside the main window that
    // takes the keys, without waiting for them to be handled. Failures throw EOleError.
    virtual void postKey(NavigationKey key) = 0;
};

} // namespace kelvara
