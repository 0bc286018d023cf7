#pragma once

#include "capture/InstrumentModels.h"

#include <string>

namespace kelvara {

// `text` read as a number and multiplied by `scale`, in the general format (FloatToStr).
// Blanks around the number are left out; a decimal point is read in every locale, as
// instruments write it, and so is the locale's own decimal mark. Throws EConvertError
// "'TEXT' is not a valid floating point value" when the text is no number.
std::string ScaledValue(const std::string& text, double scale);

// The text of the value for its cell: its field cut from `line`, scaled where the value
// says so. Throws EConvertError when a scaled field is no number, or when the line holds
// fewer numbers than the field's number.
std::string ValueText(const std::string& line, const FieldValue& value);

} // namespace kelvara
