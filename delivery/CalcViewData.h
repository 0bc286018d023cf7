#pragma once

#include <optional>
#include <string>

namespace kelvara {

// A cell position, counted from 0: its column and row, and the sheet they are on.
struct CellPosition {
    int column = 0;
    int row = 0;
    int sheet = 0;

    bool operator==(const CellPosition& other) const {
        return column == other.column && row == other.row && sheet == other.sheet;
    }
    bool operator!=(const CellPosition& other) const { return !(*this == other); }
};

// The cell cursor of the active sheet, with that sheet's index, read from the view data of a Calc
// window
// ("zoom;active sheet;tw:tab bar width;sheet 0;sheet 1;..." where each sheet's part
// begins "cursor column/cursor row/...", with "+" in place of "/" on large sheets).
// This is the cell that typing goes into, also while a range is selected. Nothing when
// the text does not have that shape.
std::optional<CellPosition> cursorOfActiveSheet(const std::string& viewData);

} // namespace kelvara
