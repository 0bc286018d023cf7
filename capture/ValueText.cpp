/*
 * Turns one field of a line into cell text: fieldText cuts it by the field's rule, and ScaledValue
 * converts it when the value has a scale. Without a scale the cut text passes through unchanged,
 * blanks included.
 */
#include "capture/ValueText.h"

#include "capture/Field.h"
#include "capture/Tc6dsValue.h"
#include "common/Exception.h"
#include "common/NumberText.h"

#include <algorithm>
#include <clocale>

namespace kelvara {

namespace {

std::string withoutBlanks(const std::string& text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    const auto first = std::find_if_not(text.begin(), text.end(), blank);
    // For text of blanks alone, first is the end and last the beginning, so the comparison below
    // yields an empty string.
    const auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    return first < last ? std::string(first, last) : std::string();
}

std::string fieldText(const std::string& line, const FieldRule& field) {
    switch (field.kind) {
    case FieldRule::Positions:
        return Field(line, field.start, field.count);
    case FieldRule::WholeLine:
        return line;
    case FieldRule::Tc6ds:
        return Tc6dsDigits(line);
    case FieldRule::NthNumber:
        if (const auto span = NthNumber(line, field.number))
            return line.substr(span->at, span->length);
        throw EConvertError("the line holds no number " + std::to_string(field.number));
    }
    return {};
}

} // namespace

std::string ScaledValue(const std::string& text, double scale) {
    std::string number = withoutBlanks(text);
    const char* mark = std::localeconv()->decimal_point;
    // Only a single-character mark other than a point is substituted: under a comma locale "1.45"
    // becomes "1,45" before it is parsed.
    if (mark && mark[0] && !mark[1] && mark[0] != '.')
        std::replace(number.begin(), number.end(), '.', mark[0]);
    try {
        return FloatToStr(StrToFloat(number) * scale);
    } catch (const EConvertError&) {
        // Thrown anew so that the message quotes the text as received, before trimming and mark
        // replacement.
        throw EConvertError("'" + text + "' is not a valid floating point value");
    }
}

std::string ValueText(const std::string& line, const FieldValue& value) {
    const std::string text = fieldText(line, value.field);
    return value.scale ? ScaledValue(text, *value.scale) : text;
}

} // namespace kelvara
