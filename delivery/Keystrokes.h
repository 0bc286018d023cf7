#pragma once

#include "delivery/WindowSystem.h"

#include <optional>

namespace kelvara {

// The navigation key of a move code: 0 the line end (Enter or Tab by the Enter Key
// choice: 0 Enter, 1 Tab, anything else nothing), 1 Right, 2 Left, 3 Tab; any other code
// nothing.
std::optional<NavigationKey> KeyOfMove(int moveCode, int enterKeyChoice);

// "Enter", "Tab", "Right" or "Left", for the diagnostic log.
const char* KeyName(NavigationKey key);

} // namespace kelvara
