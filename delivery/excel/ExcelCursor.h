#pragma once

#include "delivery/CellPosition.h"
#include "delivery/WindowSystem.h"

#include <optional>
#include <string>

namespace kelvara {

// Excel's cell cursor as its automation shows it: a cell's A1-style address ("$B$3",
// the form of Range.Address), and the moves of the keys that Kelvara posts to its grid.

// The cell of an address ("$B$3", "B3", "$XFD$1048576"), on sheet 0; nothing for a text
// that is no single cell of Excel's grid (a range, an R1C1 address, an empty text).
std::optional<CellPosition> cellOfAddress(const std::string& address);
// "B3": the address as the operator reads it in Excel's name box.
std::string addressText(const CellPosition& cell);

// Whether the cursor went from `from` to `to` as `key` moves it in Excel: Enter one row
// down (to the column where a run of Tabs began, if one did), Tab and Right one column
// right, Left one column left. At the edge of the grid, where the key moves nothing,
// staying is the move.
bool movedAsKeyMoves(NavigationKey key, const CellPosition& from, const CellPosition& to);

} // namespace kelvara
