#include "delivery/Keystrokes.h"

#include "capture/InstrumentModel.h"

namespace kelvara {

std::optional<NavigationKey> KeyOfMove(int moveCode, int enterKeyChoice) {
    switch (moveCode) {
    case kMoveLineEnd:
        if (enterKeyChoice == 0) {
            return NavigationKey::Return;
        }
        if (enterKeyChoice == 1) {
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
    return "?";
}

} // namespace kelvara
