/*
 * Converts between numbers and text in two stages for input: a small grammar check walks the text
 * with a shared position, and only a text it consumes to the end goes to the C library. Range is
 * tested after that, and a text that fails either stage ends in the same EConvertError. Both
 * directions follow the C locale's decimal separator.
 */
#include "common/NumberText.h"

#include "common/Exception.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kelvara {

namespace {

// isdigit is undefined for a negative char, hence the cast.
bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Moves `pos` past a run of digits and tells how many there were.
std::size_t skipDigits(const std::string& text, std::size_t& pos) {
    const std::size_t begin = pos;
    while (pos < text.size() && isDigit(text[pos])) {
        ++pos;
    }
    return pos - begin;
}

void skipSign(const std::string& text, std::size_t& pos) {
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        ++pos;
    }
}

bool skipText(const std::string& text, std::size_t& pos, const std::string& expected) {
    // An empty separator must not count as found. `pos` never passes the text's size, so compare
    // cannot throw.
    if (expected.empty() || text.compare(pos, expected.size(), expected) != 0) {
        return false;
    }
    pos += expected.size();
    return true;
}

// The strict grammar checked before strtod, which would also take blanks, "inf",
// "nan" and hexadecimal numbers.
bool isDecimalNumber(const std::string& text) {
    std::size_t pos = 0;
    skipSign(text, pos);
    std::size_t digits = skipDigits(text, pos);
    if (skipText(text, pos, std::localeconv()->decimal_point)) {
        digits += skipDigits(text, pos);
    }
    // Digits on either side of the separator suffice: "5" and ".5" pass where the separator is a
    // point, while "." alone has none and fails.
    if (digits == 0) {
        return false;
    }
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        skipSign(text, pos);
        if (skipDigits(text, pos) == 0) {
            return false;
        }
    }
    return pos == text.size();
}

bool isDecimalInteger(const std::string& text) {
    std::size_t pos = 0;
    skipSign(text, pos);
    return skipDigits(text, pos) > 0 && pos == text.size();
}

} // namespace

int StrToInt(const std::string& text) {
    if (isDecimalInteger(text)) {
        errno = 0;
        const long value = std::strtol(text.c_str(), nullptr, 10);
        // Where long is wider than int, the comparison catches the excess; where both are 32 bits,
        // strtol reports it through errno, cleared beforehand because success leaves it unchanged.
        if (errno == 0 && value >= INT_MIN && value <= INT_MAX) {
            return static_cast<int>(value);
        }
    }
    throw EConvertError("'" + text + "' is not a valid integer value");
}

double StrToFloat(const std::string& text) {
    if (isDecimalNumber(text)) {
        const double value = std::strtod(text.c_str(), nullptr);
        // Overflow such as "1e999" comes back infinite and is refused.
        if (!std::isinf(value)) {
            return value;
        }
    }
    throw EConvertError("'" + text + "' is not a valid floating point value");
}

std::string FloatToStr(double value) {
    if (value == 0.0) {
        return "0"; // also for -0.0, which "-0" would otherwise show
    }
    // %g writes the decimal separator of the current C locale (localeconv()).
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

} // namespace kelvara
