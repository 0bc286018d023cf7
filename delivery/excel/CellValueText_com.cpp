#include "delivery/CellValueText.h"

#include "delivery/CellContent.h"

namespace kelvara {

// Excel takes a value text that begins with one of these as a formula, unless it is a
// number ("-0.321"). A leading apostrophe makes Excel store the rest as text without
// showing the apostrophe.
std::string cellValueText(const std::string& text) {
    if (text.empty() || text.find_first_of("=@+-") != 0)
        return text;
    if (cellContentOf(text).kind == CellContent::Number)
        return text;
    return "'" + text;
}

} // namespace kelvara
