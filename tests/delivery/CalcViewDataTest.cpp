/*
 * Checks from a table how cursorOfActiveSheet picks one sheet's cursor out of a view data string,
 * and that malformed or incomplete strings give no cursor.
 */
#include "delivery/office/CalcViewData.h"

#include <gtest/gtest.h>

namespace kelvara {
namespace {

TEST(CalcViewDataTest, TheCursorOfTheActiveSheet) {
    struct Case {
        const char* viewData;
        bool found;
        int column;
        int row;
        int sheet;
    };
    // The second field is the active sheet, counted from 0, and selects among the cursor entries:
    // in the second row, 1 passes over 5/7 and takes 0/3, so column 0, row 3. Index 2 with only
    // two entries finds nothing.
    const Case cases[] = {
        {"100/60/0;0;tw:1218;5/7/0/0/0/0/2/0/0/0/0", true, 5, 7, 0},
        {"100/60/0;1;tw:1218;5/7/0/0/0/0/2/0/0/0/0;0/3/0/0/0/0/2/0/0/0/0", true, 0, 3, 1},
        // Rows past the old limit switch the separator to '+'.
        {"100/60/0;1;tw:1218;5/7/0/0/0/0/2/0/0/0/0;2+19999+0+0+0+0+2+0+0+0+19976", true, 2, 19999,
         1},
        {"100/60/0;0;3/4/0/0/0/0/2/0/0/0/0", true, 3, 4, 0},
        {"100/60/0;2;tw:1218;5/7/0;0/3/0", false, 0, 0, 0},
        {"100/60/0;0;tw:1218;", false, 0, 0, 0},
        {"100/60/0;x;tw:1218;5/7/0", false, 0, 0, 0},
        {"100/60/0;0;tw:1218;5/-1/0", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const auto cursor = cursorOfActiveSheet(c.viewData);
        ASSERT_EQ(cursor.has_value(), c.found) << c.viewData;
        // Rows that expect no cursor end here, so their zeros are never compared.
        if (cursor) {
            EXPECT_EQ(cursor->column, c.column) << c.viewData;
            EXPECT_EQ(cursor->row, c.row) << c.viewData;
            EXPECT_EQ(cursor->sheet, c.sheet) << c.viewData;
        }
    }
}

} // namespace
} // namespace kelvara
