/*
 * Turns an instrument model's sample line into plausible new measurements. For a template sample,
 * makeReading splits the line into pieces and redraws the numbers inside the value pieces, while
 * the text between them stays. The bytes to send and the expected cell texts come from the same
 * pieces. Each draw advances the caller's generator, so a run of readings follows from its seed.
 */
#include "InstrumentReadings.h"

#include "capture/SampleLine.h"

#include <algorithm>

namespace kelvara::sim {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

long long powerOfTen(std::size_t exponent) {
    long long power = 1;
    for (std::size_t i = 0; i < exponent; ++i)
        power *= 10;
    return power;
}

// A number of the sample drawn anew within half and one and a half of its value, with as
// many digits before and after its decimal point, so that every field keeps its place.
std::string drawn(const std::string& digits, std::size_t whole, std::mt19937& random) {
    // The point stays out of the arithmetic: "1.45" arrives as "145" with whole 1 and is drawn
    // from 72 to 217; a 72 is padded to "072" and becomes "0.72".
    const std::size_t decimals = digits.size() - whole;
    long long units = 0;
    for (const char c : digits)
        units = units * 10 + (c - '0');
    const long long most = powerOfTen(digits.size()) - 1;
    // With two or more whole digits the first must not be zero: "12.5" is drawn from 100 to 187,
    // not from 62.
    const long long least = whole > 1 ? powerOfTen(digits.size() - 1) : 0;
    long long low = std::max(least, units / 2);
    long long high = std::min(most, units + units / 2);
    // Zero could only give zero again, and "007" has low 100 above high 10; both draw from the
    // full range of their width instead.
    if (units == 0 || low > high) {
        low = least;
        high = most;
    }
    const long long value = std::uniform_int_distribution<long long>(low, high)(random);
    std::string text = std::to_string(value);
    text.insert(0, digits.size() > text.size() ? digits.size() - text.size() : 0, '0');
    if (decimals > 0)
        text.insert(text.size() - decimals, ".");
    return text;
}

// The value's text with each of its numbers drawn anew; signs and everything else stay.
std::string varied(const std::string& text, std::mt19937& random) {
    // Fifteen digits and half as much again fit in a long long; longer numbers are copied
    // unchanged.
    constexpr std::size_t kMostDigits = 15;
    std::string result;
    for (std::size_t at = 0; at < text.size();) {
        if (!isDigit(text[at])) {
            result += text[at++];
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && isDigit(text[end]))
            ++end;
        const std::size_t whole = end - at;
        std::string digits = text.substr(at, whole);
        // A point belongs to the number only if a digit follows; in "5." it is copied as text.
        if (end + 1 < text.size() && text[end] == '.' && isDigit(text[end + 1])) {
            ++end;
            while (end < text.size() && isDigit(text[end]))
                ++end;
            digits += text.substr(at + whole + 1, end - at - whole - 1);
        }
        result +=
            digits.size() <= kMostDigits ? drawn(digits, whole, random) : text.substr(at, end - at);
        at = end;
    }
    return result;
}

} // namespace

const InstrumentModel* findModel(const std::string& nameOrIndex) {
    for (const auto& model : InstrumentModels()) {
        // A position must be spelt as to_string writes it: "4" matches, "04" does not.
        if (nameOrIndex == model.name || nameOrIndex == std::to_string(model.index))
            return &model;
    }
    return nullptr;
}

Reading makeReading(const InstrumentModel& model, std::mt19937& random) {
    SampleReading reading;
    switch (model.sample.kind) {
    case SampleLine::Tc6dsDigits:
        reading = Tc6dsDigitsReading(model, std::uniform_int_distribution<int>(-999, 9999)(random));
        break;
    case SampleLine::Template: {
        std::vector<SamplePiece> pieces = ParseSampleTemplate(model.sample.text);
        for (SamplePiece& piece : pieces) {
            if (piece.isValue)
                piece.text = varied(piece.text, random);
        }
        reading = TemplateReading(model, pieces);
        break;
    }
    }
    return {reading.bytes, reading.cells};
}

} // namespace kelvara::sim
