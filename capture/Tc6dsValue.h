#pragma once

#include <string>

namespace kelvara {

// The value of a TC-6DS reading line, as the text put into the cell: the first four
// characters of the line in reverse order, read as a number, multiplied by `scale`
// (0.001 for density, 0.1 for reflection) and written in the general format.
// Throws EConvertError, naming the reversed text, when that text is not a number.
std::string Tc6dsValue(const std::string& line, double scale);

} // namespace kelvara
