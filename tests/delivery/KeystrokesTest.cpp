#include "delivery/Keystrokes.h"

#include <gtest/gtest.h>

namespace kelvara {
namespace {

TEST(KeystrokesTest, MoveCodesAndTheEnterKeyChoiceGiveTheseKeys) {
    using K = NavigationKey;
    struct Case {
        int moveCode;
        int enterKeyChoice; // 0 Enter, 1 Tab
        std::optional<NavigationKey> key;
    };
    const Case cases[] = {
        {0, 0, K::Return},    {0, 1, K::Tab},        {0, 2, std::nullopt}, {0, -1, std::nullopt},
        {1, 1, K::Right},     {2, 0, K::Left},       {3, 0, K::Tab},       {3, 1, K::Tab},
        {4, 0, std::nullopt}, {-1, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyOfMove(c.moveCode, c.enterKeyChoice), c.key)
            << "move " << c.moveCode << " with choice " << c.enterKeyChoice;
    }
}

} // namespace
} // namespace kelvara
