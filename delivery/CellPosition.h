#pragma once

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

} // namespace kelvara
