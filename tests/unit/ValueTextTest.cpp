#include "capture/ValueText.h"
#include "common/Exception.h"

#include <gtest/gtest.h>

#include <clocale>
#include <initializer_list>
#include <string>
#include <vector>

namespace kelvara {
namespace {

FieldValue number(int n, std::optional<double> scale = std::nullopt) {
    FieldValue value;
    value.field = {FieldRule::NthNumber, 0, 0, n};
    value.scale = scale;
    return value;
}

FieldValue positions(int start, int count, std::optional<double> scale = std::nullopt) {
    FieldValue value;
    value.field = {FieldRule::Positions, start, count, 0};
    value.scale = scale;
    return value;
}

FieldValue rule(FieldRule::Kind kind, std::optional<double> scale = std::nullopt) {
    FieldValue value;
    value.field.kind = kind;
    value.scale = scale;
    return value;
}

// Switches the numeric locale to the first of `names` the system knows, for as long as it
// lives; `found` tells whether there was one.
class NumericLocale {
public:
    explicit NumericLocale(std::initializer_list<const char*> names)
        : previous_(std::setlocale(LC_NUMERIC, nullptr)) {
        for (const char* name : names) {
            if (!found)
                found = std::setlocale(LC_NUMERIC, name) != nullptr;
        }
    }
    ~NumericLocale() { std::setlocale(LC_NUMERIC, previous_.c_str()); }

    bool found = false;

private:
    std::string previous_;
};

struct Case {
    std::string line;
    FieldValue value;
    std::string text;
};

// The field's text as it stands on the line, or read as a number and scaled.
const std::vector<Case> kCases = {
    {"L* 52.31 a* -3.10 b* 12.77", number(2), "-3.10"},
    {"L* 52.31 a* -3.10 b* 12.77", number(3, 10), "127.7"},
    {"D   1.45", positions(4, 5), " 1.45"},
    {"D   1.45", positions(4, 5, 1000), "1450"}, // blanks around a number are left out
    {"D   1.45", rule(FieldRule::WholeLine), "D   1.45"},
    {"532100", rule(FieldRule::Tc6ds), "1235"},
    {"532100", rule(FieldRule::Tc6ds, 0.001), "1.235"},
    {"+2", number(1, 0.5), "1"},
};

TEST(ValueText, CutsTheFieldAndScalesIt) {
    for (const Case& c : kCases)
        EXPECT_EQ(ValueText(c.line, c.value), c.text) << "\"" << c.line << "\"";
}

// Instruments write a decimal point whatever the locale; the program writes the numbers it
// makes with the locale's mark, as the spreadsheet reads them.
TEST(ValueText, ReadsTheDecimalPointAndWritesTheLocalesMarkInACommaLocale) {
    NumericLocale german({"de_DE.UTF-8", "German_Germany.1252"}); // POSIX, Windows
    if (!german.found)
        GTEST_SKIP() << "the locale de_DE.UTF-8 is not generated (scripts/setup generates it)";
    const std::vector<Case> cases = {
        {"L* 52.31 a* -3.10 b* 12.77", number(2), "-3.10"}, // a text stays as it is
        {"L* 52.31 a* -3.10 b* 12.77", number(3, 1), "12,77"},
        {"D   1.45", positions(4, 5, 10), "14,5"},
        {"D   1,45", positions(4, 5, 10), "14,5"}, // the locale's own mark is read too
        {"532100", rule(FieldRule::Tc6ds, 0.001), "1,235"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValueText(c.line, c.value), c.text) << "\"" << c.line << "\"";
}

TEST(ValueText, AValueThatCannotBeReadIsAConversionErrorThatSaysWhy) {
    const std::vector<Case> cases = {
        {"L* 52.31 a* -3.10", number(3), "the line holds no number 3"},
        {"ERR", number(1, 2), "the line holds no number 1"},
        {"D  -1.4x", positions(4, 5, 1), "'-1.4x' is not a valid floating point value"},
        {"1-2345", rule(FieldRule::Tc6ds, 0.001), "'32-1' is not a valid floating point value"},
        {"", rule(FieldRule::WholeLine, 1), "'' is not a valid floating point value"},
    };
    for (const Case& c : cases) {
        try {
            ValueText(c.line, c.value);
            ADD_FAILURE() << "no conversion error for \"" << c.line << "\"";
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.Message(), c.text);
        }
    }
}

} // namespace
} // namespace kelvara
