#include "journal/CsvRow.h"

#include "delivery/CellContent.h"

#include <algorithm>

namespace kelvara {
namespace {

// A spreadsheet opening the journal would take a field that begins with one of these as
// a formula; a number such as -0.05 or +1,2 (either decimal mark) stays as it is.
bool readAsFormula(const std::string& text) {
    if (text.empty())
        return false;
    switch (text.front()) {
    case '=':
    case '@':
    case '\t':
    case '\r':
        return true;
    case '+':
    case '-': {
        std::string number = text;
        std::replace(number.begin(), number.end(), ',', '.');
        return cellContentOf(number).kind != CellContent::Number;
    }
    default:
        return false;
    }
}

} // namespace

std::string csvField(const std::string& text) {
    const std::string safe = readAsFormula(text) ? '\'' + text : text;
    if (safe.find_first_of("\",\r\n") == std::string::npos)
        return safe;
    std::string quoted = "\"";
    for (const char c : safe) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + '"';
}

std::string csvRow(const std::vector<std::string>& fields) {
    std::string row;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            row += ',';
        row += csvField(fields[i]);
    }
    return row + "\r\n";
}

} // namespace kelvara
