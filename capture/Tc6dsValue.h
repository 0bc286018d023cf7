#pragma once

#include <string>

namespace kelvara {

// The digits of a TC-6DS reading line: its first four characters in reverse order, since
// the instrument sends the digits of its value lowest first, one byte each.
std::string Tc6dsDigits(const std::string& line);

// The value of a TC-6DS reading line, as the text put into the cell: its digits read as a
// number, multiplied by `scale` (0.001 for density, 0.1 for reflection) and written in
// the general format. Throws EConvertError, naming the reversed text, when that text is
// not a number.
std::string Tc6dsValue(const std::string& line, double scale);

} // namespace kelvara
