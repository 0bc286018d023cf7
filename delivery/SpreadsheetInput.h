#pragma once

#include "delivery/CellPosition.h"
#include "delivery/WindowSystem.h"

namespace kelvara {

// Input into a spreadsheet application that takes keys through its own toolkit (Calc):
// keys reach the document whose cursor cell receives the values (the reading's, see
// ReadingDocument, or while none is pinned the one in front of the application), whatever
// window is in front, and the application can say when it is not ready for them. "The
// document" below is that one.
class SpreadsheetInput {
public:
    enum class State { Ready, EditingCell, DialogOpen };
    enum class KeyState { Taken, Pending };

    virtual ~SpreadsheetInput() = default;

    // Whether the document takes a value or a key now: not while a cell is being edited,
    // nor while the application shows a modal dialog, whatever window is in front.
    // Failures throw EOleError.
    virtual State state() = 0;
    // Where the cell cursor of the document stands: the cell that a value goes into.
    // Failures throw EOleError.
    virtual CellPosition cursor() = 0;
    // Presses and releases `key` in the document. Taken once the cursor has moved as the
    // key moves it (or the key moves nothing from where the cursor stands);
    // Pending while it has not: the document may still be on its way to the key, or it
    // dropped the key, as it does while a modal dialog holds its input. Failures throw
    // EOleError.
    virtual KeyState pressKey(NavigationKey key) = 0;
    // Whether the document has taken the key pressed last by now.
    virtual KeyState lastKey() = 0;
};

} // namespace kelvara
