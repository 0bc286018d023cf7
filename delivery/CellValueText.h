#pragma once

#include <string>

namespace kelvara {

// The text to write into a cell's "Value" so that the cell keeps what the instrument
// sent: where the spreadsheet's own reading of a value text would make a formula of it
// ("=...", "@...", "+A1", "-A1"), it is marked as literal text. Input from the serial
// line must never become a formula.
std::string cellValueText(const std::string& text);

} // namespace kelvara
