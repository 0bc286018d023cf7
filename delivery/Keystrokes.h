#pragma once

#include "delivery/WindowSystem.h"

#include <chrono>
#include <functional>
#include <string>

namespace kelvara {

// Posts the navigation keys of move codes to the window in front: 0 the line end (Enter
// or Tab by the Enter Key choice read at that moment: 0 Enter, 1 Tab, anything else
// nothing), 1 Right, 2 Left, 3 Tab, any other code nothing.
class Keystrokes {
public:
    using Sleep = std::function<void(std::chrono::milliseconds)>;

    // `enterKeyChoice` gives the Enter Key choice at each line end; `sleep` pauses the
    // calling thread (the real one by default).
    Keystrokes(WindowSystem& windows, std::function<int()> enterKeyChoice, Sleep sleep = {});

    // Pauses 500 ms, whatever the code, so that the spreadsheet can take the value
    // just written; then posts the key of `moveCode`.
    void SendKey(int moveCode);
    // Posts one key per character of `keys`, without pauses. A character that is not
    // a decimal digit throws EConvertError ("'x' is not a valid integer value") after
    // the keys before it have been posted.
    void SendKeySequence(const std::string& keys);

private:
    void postMove(int moveCode);

    WindowSystem& windows_;
    std::function<int()> enterKeyChoice_;
    Sleep sleep_;
};

} // namespace kelvara
