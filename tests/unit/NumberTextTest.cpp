/*
 * Checks the conversions between text and numbers in both directions. The parsing tests pair
 * accepted spellings with rejected ones, and a rejection must be an EConvertError whose message
 * quotes the input unchanged. The formatting test compares exact strings, so rounding and the sign
 * of zero both matter.
 */
#include "common/NumberText.h"
#include "common/Exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvara {
namespace {

TEST(StrToFloat, ReadsDecimalNumbers) {
    struct Case {
        std::string text;
        double value;
    };
    const std::vector<Case> cases = {
        {"1235", 1235}, {"-321", -321}, {"+5", 5},     {"0000", 0},    {"1.5", 1.5},
        {".5", 0.5},    {"2.", 2},      {"1e3", 1000}, {"1E-2", 0.01}, {"-2.5e+1", -25},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(StrToFloat(c.text), c.value) << "\"" << c.text << "\"";
    }
}

TEST(StrToFloat, RejectsAnythingElseNamingTheText) {
    // Blanks at either end are refused, not trimmed, and 1e999, well formed but beyond a double's
    // range, fails with the same message as malformed text.
    for (const std::string text : {"", "-", "1-23", "--12", "12-", " 12", "12 ", ".", "1e", "e3",
                                   "inf", "nan", "0x10", "1,5", "1e999"}) {
        try {
            StrToFloat(text);
            // Reached only when nothing was thrown; without it, accepted text would pass
            // unnoticed.
            ADD_FAILURE() << "\"" << text << "\" was taken";
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.Message(), "'" + text + "' is not a valid floating point value");
        }
    }
}

TEST(StrToInt, ReadsDecimalIntegersAndRejectsAnythingElse) {
    EXPECT_EQ(StrToInt("0"), 0);
    EXPECT_EQ(StrToInt("7"), 7);
    EXPECT_EQ(StrToInt("-12"), -12);
    EXPECT_EQ(StrToInt("+3"), 3);
    // The last text is all digits but exceeds a 32-bit int, so overflow must throw rather than
    // wrap.
    for (const std::string text : {"", "a", "-", "1.0", " 1", "1 ", "0x1", "99999999999"}) {
        try {
            StrToInt(text);
            ADD_FAILURE() << "\"" << text << "\" was taken";
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.Message(), "'" + text + "' is not a valid integer value");
        }
    }
}

TEST(FloatToStr, WritesFifteenSignificantDigitsWithoutTrailingZeros) {
    struct Case {
        double value;
        std::string text;
    };
    // In binary 0.1 * 3 is 0.30000000000000004; fifteen digits round that to 0.3, and negative
    // zero must lose its sign.
    const std::vector<Case> cases = {
        {1235 * 0.001, "1.235"},
        {1200 * 0.1, "120"},
        {-321 * 0.001, "-0.321"},
        {0.1 * 3, "0.3"},
        {2.0 / 3, "0.666666666666667"},
        {123456789012345.0, "123456789012345"},
        {0.0, "0"},
        {-0.0, "0"},
        {-5.0, "-5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FloatToStr(c.value), c.text);
    }
}

} // namespace
} // namespace kelvara
