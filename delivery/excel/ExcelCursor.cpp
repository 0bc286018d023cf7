/*
 * Turns A1-style addresses into zero-based cell positions and back, and judges from two positions
 * whether a key moved the cursor as expected, using no state beyond its arguments.
 */
#include "delivery/excel/ExcelCursor.h"

#include <cctype>

namespace kelvara {

namespace {

// The size of a worksheet since Excel 2007: columns A to XFD, rows 1 to 1048576.
constexpr int kColumns = 16384;
constexpr int kRows = 1048576;

bool isLetter(char c) {
    return std::isupper(static_cast<unsigned char>(c)) != 0;
}

bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

} // namespace

std::optional<CellPosition> cellOfAddress(const std::string& address) {
    std::size_t at = 0;
    const auto skipDollar = [&] {
        if (at < address.size() && address[at] == '$') {
            ++at;
        }
    };
    skipDollar();
    long column = 0;
    const std::size_t lettersFrom = at;
    while (at < address.size() && isLetter(address[at]) && at - lettersFrom < 3) {
        // Letters count in base 26 with A as 1 and no zero: "XFD" gives 24*676 + 6*26 + 4 = 16384,
        // the last column. A fourth letter stays unread and fails the digit check below.
        column = column * 26 + (address[at++] - 'A' + 1);
    }
    if (at == lettersFrom) {
        return std::nullopt;
    }
    skipDollar();
    long row = 0;
    const std::size_t digitsFrom = at;
    // Seven digits are enough for 1048576 and keep `row` from overflowing; an eighth stays unread,
    // so `at` falls short of the end and the address is refused.
    while (at < address.size() && isDigit(address[at]) && at - digitsFrom < 7) {
        row = row * 10 + (address[at++] - '0');
    }
    if (at == digitsFrom || at != address.size() || column > kColumns || row < 1 || row > kRows) {
        return std::nullopt;
    }
    return CellPosition{static_cast<int>(column - 1), static_cast<int>(row - 1), 0};
}

std::string addressText(const CellPosition& cell) {
    std::string letters;
    // Subtracting 1 makes up for the missing zero digit: index 26 starts as 27, yields 'A', then
    // 26 / 26 = 1 yields another 'A', so "AA".
    for (int column = cell.column + 1; column > 0; column = (column - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
    }
    return letters + std::to_string(cell.row + 1);
}

bool movedAsKeyMoves(NavigationKey key, const CellPosition& from, const CellPosition& to) {
    if (to.sheet != from.sheet) {
        return false;
    }
    switch (key) {
    case NavigationKey::Return:
        return from.row + 1 < kRows ? to.row == from.row + 1 : to == from;
    case NavigationKey::Tab:
    case NavigationKey::Right:
        return to.row == from.row &&
               to.column == (from.column + 1 < kColumns ? from.column + 1 : from.column);
    case NavigationKey::Left:
        return to.row == from.row && to.column == (from.column > 0 ? from.column - 1 : 0);
    }
    return false;
}

} // namespace kelvara
