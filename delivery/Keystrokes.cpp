#include "delivery/Keystrokes.h"

#include "capture/NumberText.h"

#include <thread>

namespace kelvara {

namespace {

constexpr std::chrono::milliseconds kPauseBeforeKey{500};

// The character read as a decimal integer of its own; the conversion error otherwise.
int moveCodeOf(char digit) {
    return StrToInt(std::string(1, digit));
}

} // namespace

Keystrokes::Keystrokes(WindowSystem& windows, std::function<int()> enterKeyChoice, Sleep sleep)
    : windows_(windows), enterKeyChoice_(std::move(enterKeyChoice)), sleep_(std::move(sleep)) {
    if (!sleep_) {
        sleep_ = [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); };
    }
}

void Keystrokes::SendKey(int moveCode) {
    sleep_(kPauseBeforeKey);
    postMove(moveCode);
}

void Keystrokes::SendKeySequence(const std::string& keys) {
    for (char digit : keys) {
        postMove(moveCodeOf(digit));
    }
}

void Keystrokes::postMove(int moveCode) {
    switch (moveCode) {
    case 0: {
        const int choice = enterKeyChoice_();
        if (choice == 0) {
            windows_.postKey(NavigationKey::Return);
        } else if (choice == 1) {
            windows_.postKey(NavigationKey::Tab);
        }
        break;
    }
    case 1:
        windows_.postKey(NavigationKey::Right);
        break;
    case 2:
        windows_.postKey(NavigationKey::Left);
        break;
    case 3:
        windows_.postKey(NavigationKey::Tab);
        break;
    default:
        break;
    }
}

} // namespace kelvara
