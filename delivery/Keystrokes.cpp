/*
 * Turns numeric move codes into navigation keys and gives those keys readable names. Both
 * functions are plain lookups without state; a code that stands for no key gives an empty
 * optional, which the caller has to test before using the key.
 */
#include "delivery/Keystrokes.h"

#include "capture/ReadingCodes.h"

namespace kelvara {

std::optional<NavigationKey> KeyOfMove(int moveCode, int enterKeyChoice) {
    switch (moveCode) {
    case kMoveLineEnd:
        if (enterKeyChoice == kLineEndEnter) {
            return NavigationKey::Return;
        }
        if (enterKeyChoice == kLineEndTab) {
            return NavigationKey::Tab;
        }
        return std::nullopt;
    case kMoveRight:
        return NavigationKey::Right;
    case kMoveLeft:
        return NavigationKey::Left;
    case kMoveTab:
        return NavigationKey::Tab;
    default:
        return std::nullopt;
    }
}

const char* KeyName(NavigationKey key) {
    switch (key) {
    case NavigationKey::Return:
        return "Enter";
    case NavigationKey::Tab:
        return "Tab";
    case NavigationKey::Right:
        return "Right";
    case NavigationKey::Left:
        return "Left";
    }
    // Reached only by a value outside the four enumerators, such as a cast integer.
    return "?";
}

} // namespace kelvara
