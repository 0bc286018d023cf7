/*
 * Builds, for an instrument model, the bytes of one sample reading and the cell texts expected
 * from it. SampleReadingOf picks the route: digit bytes computed from a number, or a template that
 * ParseSampleTemplate splits into pieces for TemplateReading to join and match with the model's
 * fields. The expected cells come from the pieces or the number, not from cutting the joined line.
 * Both routes look the layout up under SampleColour.
 */
#include "capture/SampleLine.h"

#include "capture/ReadingCodes.h"
#include "capture/ValueText.h"
#include "common/Exception.h"
#include "common/NumberText.h"

namespace kelvara {

namespace {

constexpr std::size_t kLongestChannel = 8;

// Takes the scale of the layout's first value only; without a layout, a value or a scale the
// number stays as it is.
double scaleOf(const InstrumentModel& model) {
    const FieldLayout* layout = LayoutFor(model, SampleColour());
    return layout && !layout->empty() && layout->front().scale ? *layout->front().scale : 1.0;
}

// "character 5" of the template, counted from 1.
std::string characterAt(std::size_t at) {
    return "character " + std::to_string(at + 1);
}

// The part before the first colon counts as a channel only if IsChannelName accepts it: "V:1.45"
// gives channel V and text "1.45", while ":1.45" stays whole as a value without channel.
SamplePiece valuePiece(const std::string& inside) {
    const std::size_t colon = inside.find(':');
    if (colon != std::string::npos && IsChannelName(inside.substr(0, colon)))
        return {true, inside.substr(0, colon), inside.substr(colon + 1)};
    return {true, "", inside};
}

} // namespace

int SampleColour() {
    return kColorCmyk;
}

bool IsChannelName(const std::string& text) {
    if (text.empty() || text.size() > kLongestChannel)
        return false;
    for (const char c : text) {
        const bool letterOrDigit =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && c != '*' && c != '_')
            return false;
    }
    return true;
}

std::vector<SamplePiece> ParseSampleTemplate(const std::string& text) {
    std::vector<SamplePiece> pieces;
    std::string literal;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        // Doubled braces must be tested first, or "{{" would open a value. "{{{1.45}" thus reads
        // as a literal brace followed by the value 1.45.
        if ((c == '{' || c == '}') && at + 1 < text.size() && text[at + 1] == c) {
            literal += c;
            ++at;
        } else if (c == '}') {
            throw Exception("a \"}\" at " + characterAt(at) +
                            " closes no \"{\" (\"}}\" is a brace)");
        } else if (c == '{') {
            const std::size_t close = text.find('}', at + 1);
            const std::size_t nested = text.find('{', at + 1);
            // npos is the largest size_t, so a missing second "{" never compares below close. In
            // "{a{b}" the inner brace comes before the "}", and the outer one is reported.
            if (close == std::string::npos || nested < close)
                throw Exception("the \"{\" at " + characterAt(at) + " has no \"}\"");
            if (!literal.empty())
                pieces.push_back({false, "", literal});
            literal.clear();
            pieces.push_back(valuePiece(text.substr(at + 1, close - at - 1)));
            at = close;
        } else {
            literal += c;
        }
    }
    if (!literal.empty())
        pieces.push_back({false, "", literal});
    return pieces;
}

SampleReading TemplateReading(const InstrumentModel& model,
                              const std::vector<SamplePiece>& pieces) {
    SampleReading reading;
    for (const SamplePiece& piece : pieces)
        reading.bytes += piece.text;
    const FieldLayout* layout = LayoutFor(model, SampleColour());
    if (!layout)
        return reading;
    // Marks used pieces, so that two values of the same channel take two different pieces, in
    // template order.
    std::vector<bool> taken(pieces.size(), false);
    for (std::size_t v = 0; v < layout->size(); ++v) {
        const FieldValue& value = (*layout)[v];
        std::size_t found = 0;
        while (found < pieces.size() &&
               (!pieces[found].isValue || taken[found] || pieces[found].channel != value.channel))
            ++found;
        if (found == pieces.size()) {
            throw Exception("the sample has no value in braces for field " + std::to_string(v + 1) +
                            (value.channel.empty() ? std::string(" (no channel)")
                                                   : " (channel " + value.channel + ")"));
        }
        taken[found] = true;
        const std::string& text = pieces[found].text;
        reading.cells.push_back(value.scale ? ScaledValue(text, *value.scale) : text);
    }
    return reading;
}

SampleReading Tc6dsDigitsReading(const InstrumentModel& model, int value) {
    const int magnitude = value < 0 ? -value : value;
    std::string bytes;
    // For 1235 this gives the bytes 5, 3, 2 and then 1 from the division below; for -45 it gives
    // 5, 4, 0 and then -1. These are numeric byte values, not digit characters.
    for (int i = 0, rest = magnitude; i < 3; ++i, rest /= 10)
        bytes += static_cast<char>(rest % 10);
    bytes += value < 0 ? static_cast<char>(-1) : static_cast<char>(magnitude / 1000);
    // The explicit length is needed, since a string built from the bare literal would end at its
    // first zero byte.
    bytes += std::string("\0\0", 2);
    const FieldLayout* layout = LayoutFor(model, SampleColour());
    if (!layout || layout->empty())
        return {bytes, {}};
    return {bytes, {FloatToStr(value * scaleOf(model))}};
}

SampleReading SampleReadingOf(const InstrumentModel& model) {
    switch (model.sample.kind) {
    case SampleLine::Tc6dsDigits:
        return Tc6dsDigitsReading(model, 1235);
    case SampleLine::Template:
        break;
    }
    return TemplateReading(model, ParseSampleTemplate(model.sample.text));
}

} // namespace kelvara
