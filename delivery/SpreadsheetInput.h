#pragma once

#include "delivery/WindowSystem.h"

namespace kelvara {

// Input into a spreadsheet application that takes keys through its own toolkit (Calc):
// keys reach the document whose cursor cell receives the values, whatever window is in
// front, and the application can say when it is not ready for them.
class SpreadsheetInput {
public:
    enum class State { Ready, EditingCell };

    virtual ~SpreadsheetInput() = default;

    // Whether the document in front takes a value or a key now. Failures throw EOleError.
    virtual State state() = 0;
    // Presses and releases `key` in the document in front and returns once the document
    // has handled it: true when the cursor moved as the key moves it (or the key moves
    // nothing from where the cursor stands), false when the document dropped the key, as
    // it does while a modal dialog holds its input. Failures throw EOleError.
    virtual bool pressKey(NavigationKey key) = 0;
};

} // namespace kelvara
