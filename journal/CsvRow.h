#pragma once

#include <string>
#include <vector>

namespace kelvara {

// An RFC 4180 field, quoted where it must be; a text that a spreadsheet opening the file
// would take as a formula gets a leading apostrophe.
std::string csvField(const std::string& text);
// The fields of a row, with its CR LF.
std::string csvRow(const std::vector<std::string>& fields);

} // namespace kelvara
