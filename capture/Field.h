#pragma once

#include <optional>
#include <string>

namespace kelvara {

// The `count` characters of `line` that begin at position `start`, counted from 1.
// A field that runs past the end of the line is shortened, one that begins past the
// end (or before position 1) is empty; taking a field never fails.
std::string Field(const std::string& line, int start, int count);

// Where a number stands on a line: its first character, from 0, and its length.
struct NumberSpan {
    std::size_t at;
    std::size_t length;
};

// The `number`-th number on `line`, counted from 1: digits, with a decimal point and
// digits after it, and a sign right before them ("52.31", "-3.10", "+7", "1.45" of
// "V1.45"). Letters and other characters separate numbers; so does a second decimal point.
// None where the line holds fewer numbers (or `number` is below 1).
std::optional<NumberSpan> NthNumber(const std::string& line, int number);

} // namespace kelvara
