/*
 * Checks how cellContentOf sorts a text into empty, number or literal text, and which number it
 * gives. Both tests hand a table to expectContents; the second first changes the numeric locale
 * through NumericLocale. That setting belongs to the whole process, so it is put back when the
 * object goes, on a skip as well, or later tests would run under it.
 */
#include "delivery/CellContent.h"
#include "capture/Tc6dsValue.h"

#include <gtest/gtest.h>

#include <clocale>
#include <initializer_list>
#include <string>
#include <vector>

namespace kelvara {
namespace {

struct Case {
    // The number is compared for every kind, so Empty and Text rows expect exactly 0.
    std::string text;
    CellContent::Kind kind;
    double number;
};

void expectContents(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const CellContent content = cellContentOf(c.text);
        // EXPECT lets the remaining rows run after a mismatch, and the quotes make blanks in the
        // text visible.
        EXPECT_EQ(content.kind, c.kind) << '"' << c.text << '"';
        EXPECT_DOUBLE_EQ(content.number, c.number) << '"' << c.text << '"';
    }
}

TEST(CellTextTest, NumbersBecomeNumbersAndEverythingElseStaysLiteral) {
    // No characters at all is Empty, but a single blank is Text. "1e999" is well formed yet beyond
    // the range of a double, so it stays text too.
    expectContents({
        {"", CellContent::Empty, 0},
        {"1.235", CellContent::Number, 1.235},
        {" 0.45", CellContent::Number, 0.45},
        {"-0.321", CellContent::Number, -0.321},
        {"+2", CellContent::Number, 2},
        {" 1.45 ", CellContent::Number, 1.45},
        {"\t.5", CellContent::Number, 0.5},
        {"12.", CellContent::Number, 12},
        {"1e3", CellContent::Number, 1000},
        {"120", CellContent::Number, 120},
        {"1e999", CellContent::Text, 0},
        {" ", CellContent::Text, 0},
        {"abc", CellContent::Text, 0},
        {"1,5", CellContent::Text, 0},
        {"1.2.3", CellContent::Text, 0},
        {"- 1", CellContent::Text, 0},
        {".", CellContent::Text, 0},
        {"1e", CellContent::Text, 0},
        {"12%", CellContent::Text, 0},
        // What a spreadsheet would read as a formula stays text.
        {"=1+1", CellContent::Text, 0},
        {"=cmd|' /C calc'!A0", CellContent::Text, 0},
        {"@SUM(A1:A2)", CellContent::Text, 0},
        {"+A1", CellContent::Text, 0},
        {"-A1", CellContent::Text, 0},
        {"-", CellContent::Text, 0},
        {"+", CellContent::Text, 0},
    });
}

// The program's locale for numbers, for as long as it lives.
class NumericLocale {
public:
    // The first of `names` that the system knows.
    explicit NumericLocale(std::initializer_list<const char*> names)
        : previous_(std::setlocale(LC_NUMERIC, nullptr)) {
        for (const char* name : names) {
            // Once a name is accepted the rest are not tried. A refused name leaves the locale as
            // it was, so nothing has changed when none is found.
            if (!found_) {
                found_ = std::setlocale(LC_NUMERIC, name) != nullptr;
            }
        }
    }
    ~NumericLocale() { std::setlocale(LC_NUMERIC, previous_.c_str()); }
    bool found() const { return found_; }

private:
    // A copy, because later setlocale calls may overwrite the string that the first one returned.
    std::string previous_;
    bool found_ = false;
};

// In a comma-decimal locale the program writes "1,235"; that and the instrument's "1.45"
// both land as numbers.
TEST(CellTextTest, InACommaDecimalLocaleBothMarksMakeNumbers) {
    // Named so that it lasts to the end of the test; a temporary would restore the old locale
    // before the table is built.
    NumericLocale german({"de_DE.UTF-8", "German_Germany.1252"}); // POSIX, Windows
    if (!german.found()) {
        GTEST_SKIP() << "the locale de_DE.UTF-8 is not generated (scripts/setup generates it)";
    }
    expectContents({
        {Tc6dsValue(std::string("\x35\x33\x32\x31"), 0.001), CellContent::Number, 1.235},
        {"1,235", CellContent::Number, 1.235},
        {" -0,321", CellContent::Number, -0.321},
        {"1.45", CellContent::Number, 1.45},
        {"1,2,3", CellContent::Text, 0},
        {"=1,5", CellContent::Text, 0},
    });
}

} // namespace
} // namespace kelvara
