#include "delivery/CellContent.h"

#include <cctype>
#include <clocale>
#include <locale>
#include <sstream>

namespace kelvara {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The decimal mark of the program's locale, where it is not '.': the program writes its
// own numbers with it (a TC-6DS value is "1,235" in a German locale).
char localeDecimalMark() {
    const char* mark = std::localeconv()->decimal_point;
    return mark && mark[0] && !mark[1] ? mark[0] : '.';
}

bool isDecimalMark(char c) {
    return c == '.' || c == localeDecimalMark();
}

std::size_t skipDigits(const std::string& text, std::size_t at) {
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        ++at;
    }
    return at;
}

// Whether text[begin, end) is a decimal number as described in the header.
bool isDecimalNumber(const std::string& text, std::size_t begin, std::size_t end) {
    const std::string number = text.substr(begin, end - begin);
    std::size_t at = 0;
    if (at < number.size() && (number[at] == '+' || number[at] == '-')) {
        ++at;
    }
    const std::size_t integerEnd = skipDigits(number, at);
    std::size_t digits = integerEnd - at;
    at = integerEnd;
    if (at < number.size() && isDecimalMark(number[at])) {
        const std::size_t fractionEnd = skipDigits(number, at + 1);
        digits += fractionEnd - at - 1;
        at = fractionEnd;
    }
    if (digits == 0) {
        return false;
    }
    if (at < number.size() && (number[at] == 'e' || number[at] == 'E')) {
        std::size_t exponent = at + 1;
        if (exponent < number.size() && (number[exponent] == '+' || number[exponent] == '-')) {
            ++exponent;
        }
        const std::size_t exponentEnd = skipDigits(number, exponent);
        if (exponentEnd == exponent) {
            return false;
        }
        at = exponentEnd;
    }
    return at == number.size();
}

// Reads a number in the classic notation, whatever the program's locale. False when it
// is out of the range of a double.
bool parseNumber(std::string text, double& value) {
    for (char& c : text) {
        if (isDecimalMark(c)) {
            c = '.';
        }
    }
    std::istringstream stream(text[0] == '+' ? text.substr(1) : text); // no '+' for istream
    stream.imbue(std::locale::classic());
    stream >> value;
    return !stream.fail();
}

} // namespace

CellContent cellContentOf(const std::string& text) {
    if (text.empty()) {
        return {CellContent::Empty};
    }
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(text[end - 1])) {
        --end;
    }
    if (!isDecimalNumber(text, begin, end)) {
        return {CellContent::Text};
    }
    CellContent number{CellContent::Number};
    if (!parseNumber(text.substr(begin, end - begin), number.number)) {
        return {CellContent::Text};
    }
    return number;
}

} // namespace kelvara
