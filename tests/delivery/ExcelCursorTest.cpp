#include "delivery/excel/ExcelCursor.h"
#include "delivery/Keystrokes.h"

#include <gtest/gtest.h>

namespace kelvara {
namespace {

TEST(ExcelCursorTest, AnAddressNamesOneCellOfExcelsGrid) {
    struct Case {
        const char* address;
        std::optional<CellPosition> cell;
    };
    const Case cases[] = {
        {"$A$1", CellPosition{0, 0, 0}},
        {"$B$3", CellPosition{1, 2, 0}},
        {"B3", CellPosition{1, 2, 0}},
        {"$Z$10", CellPosition{25, 9, 0}},
        {"$AA$10", CellPosition{26, 9, 0}},
        {"$XFD$1048576", CellPosition{16383, 1048575, 0}},
        {"$XFE$1", std::nullopt},     // past the last column
        {"$A$1048577", std::nullopt}, // past the last row
        {"$A$0", std::nullopt},
        {"$B$3:$C$4", std::nullopt}, // a range
        {"R3C2", std::nullopt},      // the other style of address
        {"$ABCD$1", std::nullopt},
        {"$b$3", std::nullopt},
        {"3", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cellOfAddress(c.address), c.cell) << c.address;
        if (c.cell) {
            EXPECT_EQ(cellOfAddress(addressText(*c.cell)), c.cell) << c.address;
        }
    }
    EXPECT_EQ(addressText({0, 0, 0}), "A1");
    EXPECT_EQ(addressText({27, 4, 0}), "AB5");
    EXPECT_EQ(addressText({16383, 1048575, 0}), "XFD1048576");
}

// What confirms a key posted to Excel: the cursor went where the key takes it, also at the
// grid's edges where it takes it nowhere; any other place is no confirmation.
TEST(ExcelCursorTest, TheCursorMovesAsEachKeyMovesIt) {
    using K = NavigationKey;
    struct Case {
        K key;
        CellPosition from;
        CellPosition to;
        bool moved;
    };
    const Case cases[] = {
        {K::Return, {1, 2}, {1, 3}, true},
        {K::Return, {4, 2}, {1, 3}, true}, // back to where a run of Tabs began
        {K::Return, {1, 2}, {1, 2}, false},
        {K::Return, {1, 2}, {2, 2}, false},
        {K::Return, {1, 1048575}, {1, 1048575}, true},
        {K::Tab, {1, 2}, {2, 2}, true},
        {K::Tab, {1, 2}, {1, 3}, false},
        {K::Right, {1, 2}, {2, 2}, true},
        {K::Right, {1, 2}, {1, 2}, false},
        {K::Right, {1, 2}, {3, 2}, false}, // two cells: not this key alone
        {K::Right, {16383, 2}, {16383, 2}, true},
        {K::Left, {1, 2}, {0, 2}, true},
        {K::Left, {1, 2}, {1, 2}, false},
        {K::Left, {0, 2}, {0, 2}, true},
        {K::Left, {2, 2}, {1, 3}, false},
        {K::Right, {1, 2, 0}, {2, 2, 1}, false}, // another sheet
    };
    for (const Case& c : cases) {
        EXPECT_EQ(movedAsKeyMoves(c.key, c.from, c.to), c.moved)
            << KeyName(c.key) << " from " << addressText(c.from) << " to " << addressText(c.to);
    }
}

} // namespace
} // namespace kelvara
