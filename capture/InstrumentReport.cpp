/*
 * Builds the report as one string, a block of indented rows for each model in the order given. The
 * small helpers each put one setting into words and keep no state. The values rows come from a
 * trial: the model's sample bytes go through CutSample, and each result is set beside the layout's
 * field of the same index. A model that reads colour goes through this once for each colour code,
 * other models once, with the code from SampleColour.
 */
#include "capture/InstrumentReport.h"

#include "capture/ReadingCodes.h"
#include "capture/SampleCut.h"
#include "capture/SampleLine.h"
#include "common/NumberText.h"

#include <sstream>

namespace kelvara {

namespace {

// Fourteen blanks, the width of "  line:       " and of the headings in describeValues. Change
// them together, or the later fields of a layout no longer stand under the first.
constexpr const char* kIndent = "              ";

// The line's bytes as text, control characters escaped as in C.
std::string escaped(const std::string& bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (const char c : bytes) {
        // Plain char may be signed, and a byte such as 0xe9 would then be negative and pass for a
        // control character. As unsigned it is copied unchanged, while 0x1b becomes \x1b from its
        // high and low four bits.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r')
            text += "\\r";
        else if (c == '\n')
            text += "\\n";
        else if (byte < 0x20 || byte == 0x7f)
            text += std::string("\\x") + kHex[byte >> 4] + kHex[byte & 15];
        else
            text += c;
    }
    return text;
}

const char* parityName(LineParity parity) {
    switch (parity) {
    case LineParity::Even:
        return "even parity";
    case LineParity::Odd:
        return "odd parity";
    case LineParity::Mark:
        return "mark parity";
    case LineParity::Space:
        return "space parity";
    // Leaves the switch for the text below, which also answers for a value outside the
    // enumeration.
    case LineParity::None:
        break;
    }
    return "no parity";
}

std::string lineText(const ModelLineSettings& line) {
    return std::to_string(line.baudRate) + " baud, " + std::to_string(line.dataBits) +
           " data bits, " + std::to_string(line.stopBits) +
           (line.stopBits == 1 ? " stop bit, " : " stop bits, ") + parityName(line.parity);
}

std::string completionText(const InstrumentModel& model) {
    const CompletionRule& rule = model.completion;
    std::string text;
    switch (rule.kind) {
    case CompletionRule::LineEnd:
        text = "at its line end (CR LF)";
        break;
    case CompletionRule::LongerThan:
        text = "once longer than " + std::to_string(rule.length) + " characters";
        break;
    case CompletionRule::Characters:
        text = "at " + std::to_string(rule.length) + " characters";
        break;
    }
    // Added to whichever rule applied, since closing the line is a separate setting.
    return model.closesItsLine ? text + "; Kelvara then ends the line" : text;
}

const char* transformText(ByteTransform transform) {
    switch (transform) {
    case ByteTransform::SignedDecimals:
        return "each byte written as its signed decimal number";
    case ByteTransform::LinefeedAfterReturn:
        return "an LF added after each CR";
    case ByteTransform::None:
        break;
    }
    return "as received";
}

std::string pickText(const InstrumentModel& model) {
    std::string text = model.pickShowsLine ? "shows the line settings" : "leaves the line settings";
    switch (model.colourGroup) {
    case ColourGroupOnPick::Enable:
        text += ", enables the Color group";
        break;
    case ColourGroupOnPick::Disable:
        text += ", disables the Color group";
        break;
    case ColourGroupOnPick::DirectAndDisable:
        text += ", shows Direct and disables the Color group";
        break;
    case ColourGroupOnPick::Leave:
        text += ", leaves the Color group";
        break;
    }
    // Escaped so that a CR or LF in the command does not break this row of the report.
    if (!model.commandOnPick.empty())
        text += ", sends \"" + escaped(model.commandOnPick) + "\"";
    return text;
}

std::string fieldText(const FieldValue& value) {
    std::string text;
    switch (value.field.kind) {
    case FieldRule::Positions:
        // Both ends are included, hence the minus one: start 5 with count 3 reads "positions 5 to
        // 7".
        text = "positions " + std::to_string(value.field.start) + " to " +
               std::to_string(value.field.start + value.field.count - 1);
        break;
    case FieldRule::WholeLine:
        text = "the whole line";
        break;
    case FieldRule::Tc6ds:
        text = "the first four characters backwards";
        break;
    case FieldRule::NthNumber:
        text = "number " + std::to_string(value.field.number);
        break;
    }
    if (value.scale)
        text += ", times " + FloatToStr(*value.scale);
    if (!value.channel.empty())
        text += ", channel " + value.channel;
    return text;
}

std::string keysText(const FieldValue& value) {
    // Indexed by move code: the order must follow the codes, and kMoveTab must be the index of the
    // last name, since the check below relies on it to stay inside the array. Other codes print as
    // "?".
    static const char* const names[] = {"line end", "Right", "Left", "Tab"};
    if (value.keysAfter.empty())
        return "no key";
    std::string text;
    for (const int key : value.keysAfter)
        text += (text.empty() ? "" : ", ") +
                std::string(key >= 0 && key <= kMoveTab ? names[key] : "?");
    return value.keysTogether ? text + " (together)" : text;
}

void describeValues(std::ostringstream& out, const InstrumentModel& model, const std::string& bytes,
                    int colour, const std::string& label) {
    const FieldLayout* layout = LayoutFor(model, colour);
    // Pads to fourteen columns: "values" has 6 letters and gets 5 blanks, making 2 + 6 + 1 + 5. A
    // label of eleven letters or more keeps one blank; past eleven the unsigned subtraction would
    // wrap to a huge count.
    const std::string heading =
        "  " + label + ":" + std::string(label.size() < 11 ? 11 - label.size() : 1, ' ');
    if (!layout || layout->empty()) {
        out << heading << "none: the line is journalled as it is\n";
        return;
    }
    const SampleCut cut = CutSample(model, bytes, colour);
    // Runs over the layout, not the cut values, so a field the cut did not reach still gets its
    // row, as "(not read)".
    for (std::size_t v = 0; v < layout->size(); ++v) {
        const FieldValue& value = (*layout)[v];
        const std::string taken = v < cut.values.size() ? "\"" + escaped(cut.values[v]) + "\""
                                                        : std::string("(not read)");
        out << (v == 0 ? heading : kIndent) << taken << " from " << fieldText(value) << ", then "
            << keysText(value) << "\n";
    }
}

} // namespace

std::string DescribeInstruments(const std::vector<InstrumentModel>& models) {
    std::ostringstream out;
    for (const InstrumentModel& model : models) {
        const SampleReading sample = SampleReadingOf(model);
        out << "\"" << model.name << "\"\n";
        out << "  line:       " << lineText(model.line) << "\n";
        out << "  complete:   " << completionText(model) << "\n";
        out << "  bytes:      " << transformText(model.transform) << "\n";
        out << "  on pick:    " << pickText(model) << "\n";
        out << "  sample:     " << escaped(sample.bytes) << "\n";
        if (!model.readsColour) {
            describeValues(out, model, sample.bytes, SampleColour(), "values");
            continue;
        }
        // Counts through the codes with both ends included, so the colour codes must stay
        // consecutive from kColorDirect to kColorCmyk.
        for (int colour = kColorDirect; colour <= kColorCmyk; ++colour)
            describeValues(out, model, sample.bytes, colour, ColourName(colour));
    }
    return out.str();
}

} // namespace kelvara
