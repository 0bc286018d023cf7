/*
 * Checks by table which navigation key a move code and the line-end choice give together, and
 * which pairs give none.
 */
#include "delivery/Keystrokes.h"

#include "capture/ReadingCodes.h"

#include <gtest/gtest.h>

namespace kelvara {
namespace {

TEST(KeystrokesTest, MoveCodesAndTheEnterKeyChoiceGiveTheseKeys) {
    using K = NavigationKey;
    struct Case {
        int moveCode;
        int enterKeyChoice;
        std::optional<NavigationKey> key;
    };
    // The choice decides only for kMoveLineEnd, and 2 or -1 there gives no key. Right stays Right
    // under the Tab choice, and codes 4 and -1 give none with a valid choice.
    const Case cases[] = {
        {kMoveLineEnd, kLineEndEnter, K::Return}, {kMoveLineEnd, kLineEndTab, K::Tab},
        {kMoveLineEnd, 2, std::nullopt},          {kMoveLineEnd, -1, std::nullopt},
        {kMoveRight, kLineEndTab, K::Right},      {kMoveLeft, kLineEndEnter, K::Left},
        {kMoveTab, kLineEndEnter, K::Tab},        {kMoveTab, kLineEndTab, K::Tab},
        {4, kLineEndEnter, std::nullopt},         {-1, kLineEndEnter, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyOfMove(c.moveCode, c.enterKeyChoice), c.key)
            << "move " << c.moveCode << " with choice " << c.enterKeyChoice;
    }
}

} // namespace
} // namespace kelvara
