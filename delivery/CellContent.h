#pragma once

#include <string>

namespace kelvara {

// How a value text lands in a cell: a decimal number becomes a number, handed to the
// spreadsheet as one so that its own locale never reads it; an empty text leaves the
// cell empty; every other text is stored literally. So a text that a spreadsheet would
// take as a formula ("=...", "@...", "+A1", "-A1") stays text: input from the
// instrument line never becomes a formula.
struct CellContent {
    enum Kind { Empty, Number, Text } kind = Empty;
    double number = 0; // when kind is Number
};

// A number is an optional sign, digits with an optional decimal point and an optional
// exponent, with blanks around it allowed: "1.235", " 0.45", "-0.321", "+2", ".5",
// "1e3". The decimal point is "." or the decimal mark of the program's locale ("1,235"
// where that is a comma), so that numbers land as numbers whatever the locale.
CellContent cellContentOf(const std::string& text);

} // namespace kelvara
