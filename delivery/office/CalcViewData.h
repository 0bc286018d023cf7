#pragma once

#include "delivery/CellPosition.h"

#include <optional>
#include <string>

namespace kelvara {

// The cell cursor of the active sheet, with that sheet's index, read from the view data of a Calc
// window
// ("zoom;active sheet;tw:tab bar width;sheet 0;sheet 1;..." where each sheet's part
// begins "cursor column/cursor row/...", with "+" in place of "/" on large sheets).
// This is the cell that typing goes into, also while a range is selected. Nothing when
// the text does not have that shape.
std::optional<CellPosition> cursorOfActiveSheet(const std::string& viewData);

} // namespace kelvara
