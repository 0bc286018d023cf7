/*
 * Checks Tc6dsValue against two tables, one of lines that convert and one of lines that must throw
 * EConvertError, comparing the exact text of the result or message.
 */
#include "capture/Tc6dsValue.h"
#include "common/Exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvara {
namespace {

TEST(Tc6dsValue, ReversesScalesAndWritesTheFirstFourCharacters) {
    struct Case {
        std::string line;
        double scale;
        std::string value;
    };
    // "123-10" keeps "123-", which reverses to "-321" and gives -0.321 at 0.001; the last two
    // characters play no part. "000-10" reverses to "-000", yet must come out as "0" without a
    // sign.
    const std::vector<Case> cases = {
        {"532100", 0.001, "1.235"}, {"532100", 0.1, "123.5"},    {"002100", 0.001, "1.2"},
        {"002100", 0.1, "120"},     {"123-10", 0.001, "-0.321"}, {"123-10", 0.1, "-32.1"},
        {"000000", 0.1, "0"},       {"000000", 0.001, "0"},      {"000-10", 0.001, "0"},
        {"100000", 0.001, "0.001"}, {"000100", 0.001, "1"},      {"999900", 0.1, "999.9"},
        {"9999-1", 0.001, "9.999"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Tc6dsValue(c.line, c.scale), c.value)
            << "line \"" << c.line << "\" scaled by " << c.scale;
    }
}

TEST(Tc6dsValue, ATextThatIsNoNumberIsAConversionErrorNamingIt) {
    struct Case {
        std::string line;
        std::string message;
    };
    // A minus converts only as the fourth character, where reversal puts it first: "1-2345"
    // becomes "32-1".
    const std::vector<Case> cases = {
        {"1-2345", "'32-1' is not a valid floating point value"},
        {"-1-1-1", "'1-1-' is not a valid floating point value"},
        {"12-345", "'3-21' is not a valid floating point value"},
        {"", "'' is not a valid floating point value"},
    };
    for (const Case& c : cases) {
        try {
            Tc6dsValue(c.line, 0.001);
            // Reached only when nothing was thrown; it records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << "no conversion error for \"" << c.line << "\"";
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.Message(), c.message);
        }
    }
}

} // namespace
} // namespace kelvara
