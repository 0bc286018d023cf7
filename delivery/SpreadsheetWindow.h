#pragma once

#include "delivery/CellPosition.h"
#include "delivery/WindowSystem.h"

namespace kelvara {

// The window of a spreadsheet application that takes its keys through the window system
// (Excel): a reading's keys go to the grid of the reading's workbook, whichever window the
// user works in, and only while the application is ready for them. Nothing confirms a
// posted key but the cell cursor it moves.
class SpreadsheetWindow {
public:
    enum class State {
        Ready,
        NotReady,   // the application says it is not ready (a cell being edited, busy)
        DialogOpen, // a modal dialog disables the main window
    };
    // What of a key went out: its press and its release, or the press only (the release
    // could not be posted after it). Either way the key is on its way, and is never posted
    // again.
    enum class Posted { PressAndRelease, PressOnly };

    virtual ~SpreadsheetWindow() = default;

    // Whether the application takes a value or a key now. Failures throw EOleError.
    virtual State state() = 0;
    // Where the cell cursor of the reading's workbook stands. Failures throw EOleError.
    virtual CellPosition cursor() = 0;
    // Posts one press and one release of `key` to the grid window of the reading's
    // workbook, without waiting for them to be handled. Throws EOleError only when nothing
    // was posted.
    virtual Posted postKey(NavigationKey key) = 0;
};

} // namespace kelvara
