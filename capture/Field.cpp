/*
 * Cuts text out of a reading line, by position or by counting the numbers on it. Input that
 * matches nothing gives an empty result, not an exception, and the number search goes left to
 * right, each step starting where the last number ended.
 */
#include "capture/Field.h"

namespace kelvara {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The number that begins at or after `from`, if any.
std::optional<NumberSpan> nextNumber(const std::string& line, std::size_t from) {
    std::size_t at = from;
    while (at < line.size() && !isDigit(line[at]))
        ++at;
    if (at == line.size())
        return std::nullopt;
    // In "5-3" the second search starts at the "-", so the sign belongs to it and gives "-3".
    const std::size_t begin =
        at > from && (line[at - 1] == '-' || line[at - 1] == '+') ? at - 1 : at;
    while (at < line.size() && isDigit(line[at]))
        ++at;
    // "12." gives "12", and "1.2.3" gives "1.2" and then "3".
    if (at + 1 < line.size() && line[at] == '.' && isDigit(line[at + 1])) {
        ++at;
        while (at < line.size() && isDigit(line[at]))
            ++at;
    }
    return NumberSpan{begin, at - begin};
}

} // namespace

std::string Field(const std::string& line, int start, int count) {
    if (start < 1 || count < 1 || static_cast<std::size_t>(start) > line.size()) {
        return {};
    }
    return line.substr(static_cast<std::size_t>(start) - 1, static_cast<std::size_t>(count));
}

std::optional<NumberSpan> NthNumber(const std::string& line, int number) {
    std::size_t from = 0;
    for (int n = 1; n <= number; ++n) {
        const std::optional<NumberSpan> span = nextNumber(line, from);
        if (!span)
            return std::nullopt;
        if (n == number)
            return span;
        from = span->at + span->length;
    }
    return std::nullopt;
}

} // namespace kelvara
