#pragma once

#include <string>

namespace kelvara {

// Conversions between numbers and the text that the operator sees. They use the
// decimal separator of the current C locale, as the spreadsheet does.

// The integer that `text` writes in decimal: an optional sign and digits, nothing else.
// Throws EConvertError "'TEXT' is not a valid integer value" for any other text.
int StrToInt(const std::string& text);

// The number that `text` writes: an optional sign, digits with an optional decimal
// separator and fraction, and an optional exponent. Throws EConvertError
// "'TEXT' is not a valid floating point value" for any other text.
double StrToFloat(const std::string& text);

// `value` in the general format with 15 significant digits: trailing zeros dropped,
// the decimal separator only when decimals remain, "0" for zero of either sign.
// Fixed notation for magnitudes from 0.0001 up to 15 digits; beyond those, an exponent.
std::string FloatToStr(double value);

} // namespace kelvara
