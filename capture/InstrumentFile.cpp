/*
 * Turns the JSON text of an instruments file into model rows, or into one fault line. The text is
 * parsed and searched for repeated keys, then each instrument is built in file order, with the
 * models built so far passed along so that names can be compared. A helper that meets a bad value
 * stops the whole read by raising a fault that carries a JSON pointer, and ReadInstrumentFile
 * turns that pointer into a line number. The checks between parts of a model (completion against
 * fields, sample against both) run once all its parts are filled in.
 */
#include "capture/InstrumentFile.h"

#include "capture/JsonFields.h"
#include "capture/JsonLines.h"
#include "capture/ReadingCodes.h"
#include "capture/SampleCut.h"
#include "capture/SampleLine.h"
#include "common/Exception.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>

namespace kelvara {

namespace {

using namespace jsonfield;

constexpr unsigned long kBaudRates[] = {300, 1200, 2400, 4800, 9600, 19200};
// The journal has four value columns.
constexpr std::size_t kMostValues = 4;
constexpr std::size_t kLongestName = 40; // bytes: the Model list stays narrow
constexpr std::size_t kLongestCommand = 64;
constexpr long long kLastPosition = 2000; // the log's cap
constexpr long long kMostNumbers = 100;

// Folds A to Z only. Bytes of other letters stay as they are, so names that differ in the case of
// an accented letter count as different.
std::string lowered(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string name(const Json& value, const std::string& at) {
    const std::string given = text(value, at);
    if (given.empty() || given.size() > kLongestName)
        fail(at, "must be 1 to " + std::to_string(kLongestName) + " characters");
    if (given.front() == ' ' || given.back() == ' ')
        fail(at, "must not begin or end with a space");
    // The cast matters where char is signed: without it the bytes of UTF-8 letters, 0x80 and up,
    // would be negative and be refused as control characters.
    for (const char c : given)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            fail(at, "must not hold control characters");
    return given;
}

// Baud, data bits and stop bits must be given; parity may be left out and then keeps the struct's
// default, None.
ModelLineSettings lineSettings(const Json& value, const std::string& at) {
    const Json& line = objectAt(value, at);
    onlyKeys(line, at, "a line", {"baud", "data bits", "stop bits", "parity"});
    ModelLineSettings settings;
    const Json& baud = required(line, at, "baud");
    // A value that is no unsigned integer is looked up as 0, which the table lacks, so text,
    // fractions and negative numbers all end in the same fault below.
    const auto known = std::find(std::begin(kBaudRates), std::end(kBaudRates),
                                 baud.is_number_unsigned() ? baud.get<unsigned long>() : 0);
    if (known == std::end(kBaudRates))
        fail(at + "/baud", "must be one of 300, 1200, 2400, 4800, 9600 and 19200");
    settings.baudRate = *known;
    settings.dataBits = static_cast<unsigned>(
        wholeNumber(required(line, at, "data bits"), at + "/data bits", 5, 8));
    const long long stop = wholeNumber(required(line, at, "stop bits"), at + "/stop bits", 1, 2);
    settings.stopBits = static_cast<unsigned>(stop);
    if (const Json* parity = optional(line, "parity")) {
        // The position of the word becomes the enum value, so this list must keep the order of
        // LineParity: "odd" is at 2, which is LineParity::Odd.
        static const char* const parities[] = {"none", "even", "odd", "mark", "space"};
        settings.parity = static_cast<LineParity>(word(*parity, at + "/parity", parities));
    }
    return settings;
}

// Accepts either the plain text "line end" or an object with a single key that carries the length.
CompletionRule completion(const Json& value, const std::string& at) {
    if (value.is_string() && value.get<std::string>() == "line end")
        return {CompletionRule::LineEnd, 0};
    // With exactly one key allowed and that key being one of the two, an object that gives both
    // rules, or a rule and something else, is refused here.
    if (!value.is_object() || value.size() != 1 ||
        (!value.contains("longer than") && !value.contains("characters")))
        fail(at, "must be \"line end\", {\"longer than\": N} or {\"characters\": N}");
    // 0 is allowed here, since longer than 0 still asks for one character; a count of characters
    // starts at 1, because 0 would be complete before anything arrived.
    if (const Json* longer = optional(value, "longer than"))
        return {CompletionRule::LongerThan, static_cast<std::size_t>(wholeNumber(
                                                *longer, at + "/longer than", 0, kLastPosition))};
    return {CompletionRule::Characters,
            static_cast<std::size_t>(
                wholeNumber(value["characters"], at + "/characters", 1, kLastPosition))};
}

std::vector<int> keys(const Json& value, const std::string& at) {
    static const char* const names[] = {"line end", "right", "left", "tab"};
    // The position in names is used directly as the move code, so the build must fail if the codes
    // and this list ever drift apart.
    static_assert(kMoveLineEnd == 0 && kMoveRight == 1 && kMoveLeft == 2 && kMoveTab == 3);
    if (!value.is_array())
        fail(at, "must be a list of keys: [\"right\"], [\"line end\", \"left\"]");
    std::vector<int> moves;
    // The element's place is added to the pointer, so a fault names the single bad key rather than
    // the whole list.
    for (std::size_t i = 0; i < value.size(); ++i)
        moves.push_back(static_cast<int>(word(value[i], at + "/" + std::to_string(i), names)));
    return moves;
}

// Builds one value in two steps: first the one rule that says where it stands, then the optional
// settings, which keep the defaults of FieldValue when left out.
FieldValue field(const Json& value, const std::string& at) {
    const Json& object = objectAt(value, at);
    onlyKeys(object, at, "a field",
             {"start", "count", "whole line", "number", "tc-6ds", "channel", "scale", "then",
              "together"});
    // Counts which of the four place keys are present, whatever their values. None would leave the
    // field without a place, and two would contradict each other.
    const int where = static_cast<int>(object.contains("start")) +
                      static_cast<int>(object.contains("whole line")) +
                      static_cast<int>(object.contains("number")) +
                      static_cast<int>(object.contains("tc-6ds"));
    if (where != 1)
        fail(at, "needs one of \"start\" (with \"count\"), \"number\", \"whole line\" and "
                 "\"tc-6ds\"");
    FieldValue result;
    if (object.contains("start")) {
        result.field.kind = FieldRule::Positions;
        result.field.start =
            static_cast<int>(wholeNumber(object["start"], at + "/start", 1, kLastPosition));
        result.field.count = static_cast<int>(
            wholeNumber(required(object, at, "count"), at + "/count", 1, kLastPosition));
    } else if (object.contains("count")) {
        fail(at + "/count", "goes with \"start\" only");
    } else if (object.contains("number")) {
        result.field.kind = FieldRule::NthNumber;
        result.field.number =
            static_cast<int>(wholeNumber(object["number"], at + "/number", 1, kMostNumbers));
    } else if (object.contains("whole line")) {
        // The key has been counted as the field's place by its presence alone, so false would
        // leave the field with no place at all.
        if (!truth(object["whole line"], at + "/whole line"))
            fail(at + "/whole line", "must be true, or be left out");
        result.field.kind = FieldRule::WholeLine;
    } else {
        if (!truth(object["tc-6ds"], at + "/tc-6ds"))
            fail(at + "/tc-6ds", "must be true, or be left out");
        result.field.kind = FieldRule::Tc6ds;
    }
    if (const Json* channel = optional(object, "channel")) {
        result.channel = text(*channel, at + "/channel");
        if (!IsChannelName(result.channel))
            fail(at + "/channel", "must be 1 to 8 letters, digits, * or _");
    }
    if (const Json* scale = optional(object, "scale")) {
        // The type is tested first, so that get<double> is only reached for a number. A scale of 0
        // would turn every reading into 0.
        if (!scale->is_number() || !std::isfinite(scale->get<double>()) ||
            scale->get<double>() == 0)
            fail(at + "/scale", "must be a number other than 0");
        result.scale = scale->get<double>();
    }
    if (const Json* then = optional(object, "then"))
        result.keysAfter = keys(*then, at + "/then");
    if (const Json* together = optional(object, "together"))
        result.keysTogether = truth(*together, at + "/together");
    return result;
}

FieldLayout layout(const Json& value, const std::string& at) {
    if (!value.is_array())
        fail(at, "must be a list of fields: [{...}, {...}]");
    // An empty list passes: it gives a layout without values, for which DispatchReading delivers
    // nothing.
    if (value.size() > kMostValues)
        fail(at, "must hold at most " + std::to_string(kMostValues) +
                     " fields: the journal has four value columns");
    FieldLayout fields;
    for (std::size_t i = 0; i < value.size(); ++i)
        fields.push_back(field(value[i], at + "/" + std::to_string(i)));
    return fields;
}

// The last position of the line that a field reads; 0 for one that reads no fixed place.
int lastPosition(const FieldValue& value) {
    // A field from start 5 with count 4 covers positions 5 to 8, so the result is 5 + 4 - 1 = 8.
    switch (value.field.kind) {
    case FieldRule::Positions:
        return value.field.start + value.field.count - 1;
    case FieldRule::Tc6ds:
        return 4;
    case FieldRule::WholeLine:
    case FieldRule::NthNumber:
        break;
    }
    return 0;
}

// The pointer of each layout, by its place in the model's layouts.
std::vector<std::string> layoutPointers(const InstrumentModel& model, const std::string& at) {
    std::vector<std::string> pointers;
    // The pointers are made in the order of the layouts, so one index serves both: pointers[l]
    // names the place in the file that layouts[l] came from.
    for (int colour = 0; colour < static_cast<int>(model.layouts.size()); ++colour)
        pointers.push_back(model.readsColour
                               ? at + "/fields by colour/" + JsonPointerStep(ColourName(colour))
                               : at + "/fields");
    return pointers;
}

// A line complete by its length must hold every field when it is.
void checkCompletionReachesTheFields(const InstrumentModel& model, const std::string& at) {
    // A line that ends at its line end has no fixed length to compare with the positions.
    if (model.completion.kind == CompletionRule::LineEnd)
        return;
    const std::vector<std::string> pointers = layoutPointers(model, at);
    // The length at which the line is first complete: "longer than" 9 is met at 10 characters,
    // "characters" 9 at 9.
    const std::size_t complete = model.completion.kind == CompletionRule::LongerThan
                                     ? model.completion.length + 1
                                     : model.completion.length;
    for (std::size_t l = 0; l < model.layouts.size(); ++l) {
        for (std::size_t v = 0; v < model.layouts[l].size(); ++v) {
            const int last = lastPosition(model.layouts[l][v]);
            // Fields without a fixed last position give 0 and are passed over; for them only the
            // sample can show whether the line holds enough.
            if (last > 0 && static_cast<std::size_t>(last) > complete) {
                // The smallest rule that would do: for a field that ends at position 11 it is
                // longer than 10, or 11 characters, both complete at 11.
                const std::string needed =
                    model.completion.kind == CompletionRule::LongerThan
                        ? "{\"longer than\": " + std::to_string(last - 1) + "}"
                        : "{\"characters\": " + std::to_string(last) + "}";
                fail(at + "/completion", "a line would be complete at " + std::to_string(complete) +
                                             " characters, before position " +
                                             std::to_string(last) + ", where " +
                                             shown(pointers[l] + "/" + std::to_string(v)) +
                                             " ends: it needs " + needed + " at least");
            }
        }
    }
}

// The sample, sent as the instrument would, must be one complete reading that puts the
// values it marks.
void checkSample(const InstrumentModel& model, const std::string& at) {
    SampleReading sample;
    // A sample that cannot be made into a reading raises the program's general Exception. It is
    // raised again as a fault at the sample, so that the message gets its line in the file.
    try {
        sample = SampleReadingOf(model);
    } catch (const Exception& fault) {
        fail(at, fault.Message());
    }
    const SampleCut cut = CutSample(model, sample.bytes, SampleColour());
    // The sample must complete a reading before its values can be compared, so the two unfinished
    // outcomes end here with their own message.
    switch (cut.completion) {
    case LineCompletion::Arriving:
        fail(at, model.completion.kind == CompletionRule::LineEnd
                     ? "has no line end (\\r\\n) to complete the reading"
                     : "is not long enough to complete a reading");
    case LineCompletion::TooShort:
        fail(at, "ends before a reading is complete");
    case LineCompletion::Complete:
        break;
    }
    // A line complete by its length is taken as soon as it is: say what was taken then.
    const std::string taken = model.completion.kind == CompletionRule::LineEnd
                                  ? std::string()
                                  : " (complete at " + std::to_string(cut.line.size()) +
                                        " characters: " + inQuotes(cut.line) + ")";
    // A failure to read a value is reported before the comparison, which needs values that were
    // read.
    if (!cut.failure.empty())
        fail(at, "cannot be read" + taken + ": " + cut.failure);
    for (std::size_t v = 0; v < cut.values.size() && v < sample.cells.size(); ++v) {
        if (cut.values[v] != sample.cells[v])
            fail(at, "field " + std::to_string(v + 1) + " takes " + inQuotes(cut.values[v]) +
                         " where the sample marks " + inQuotes(sample.cells[v]) + taken);
    }
}

// Names are compared without regard to ASCII case against two lists, since the models of this file
// are not in the table while it is being read. Only the built-in part of the table is searched, so
// models added earlier do not count.
void checkName(const std::string& given, const std::vector<InstrumentModel>& before,
               const std::string& at) {
    const std::string folded = lowered(given);
    for (std::size_t i = 0; i < BuiltInModelCount(); ++i) {
        if (lowered(InstrumentModels()[i].name) == folded)
            fail(at, inQuotes(given) + " is the name of a built-in model");
    }
    for (const InstrumentModel& model : before) {
        if (lowered(model.name) == folded)
            fail(at, inQuotes(given) + " is the name of an instrument before it in the file");
    }
}

// Builds and checks one model. The order matters: "closes its line" is tested against the
// completion already read, and the last two checks need the completion, the layouts and the sample
// in place.
InstrumentModel instrument(const Json& value, const std::string& at,
                           const std::vector<InstrumentModel>& before) {
    const Json& object = objectAt(value, at);
    onlyKeys(object, at, "an instrument",
             {"name", "line", "completion", "transform", "closes its line", "fields",
              "fields by colour", "on pick", "sample"});
    InstrumentModel model;
    model.name = name(required(object, at, "name"), at + "/name");
    checkName(model.name, before, at + "/name");
    model.line = lineSettings(required(object, at, "line"), at + "/line");
    model.completion = completion(required(object, at, "completion"), at + "/completion");
    if (const Json* transform = optional(object, "transform")) {
        // In the order of ByteTransform, since the position is cast to it: "LF after CR" at 2 is
        // LinefeedAfterReturn.
        static const char* const transforms[] = {"none", "signed decimals", "LF after CR"};
        model.transform =
            static_cast<ByteTransform>(word(*transform, at + "/transform", transforms));
    }
    if (const Json* closes = optional(object, "closes its line")) {
        model.closesItsLine = truth(*closes, at + "/closes its line");
        if (model.closesItsLine && model.completion.kind == CompletionRule::LineEnd)
            fail(at + "/closes its line",
                 "a line that has no line end cannot be complete at its line end: "
                 "\"completion\" must count characters");
    }
    const Json* fields = optional(object, "fields");
    const Json* byColour = optional(object, "fields by colour");
    // The two tests are equal when both keys are present and when both are absent, and either case
    // is a fault.
    if ((fields != nullptr) == (byColour != nullptr))
        fail(at, "needs either \"fields\" or \"fields by colour\"");
    if (fields) {
        model.layouts = {layout(*fields, at + "/fields")};
    } else {
        const std::string where = at + "/fields by colour";
        onlyKeys(objectAt(*byColour, where), where, "\"fields by colour\"",
                 {"Direct", "Y", "M", "C", "K", "C M Y K"});
        model.readsColour = true;
        // Each colour gets an entry, empty if the file leaves it out, because LayoutFor uses the
        // colour index as the position. A file that gives only "Y" still yields six layouts, with
        // the one at 1 filled.
        for (int colour = kColorDirect; colour <= kColorCmyk; ++colour) {
            const Json* colourFields = optional(*byColour, ColourName(colour));
            model.layouts.push_back(
                colourFields
                    ? layout(*colourFields, where + "/" + JsonPointerStep(ColourName(colour)))
                    : FieldLayout{});
        }
    }
    // The default follows from the layouts and must be set before "on pick" is read, so that a
    // "colour group" given there replaces it.
    model.colourGroup = model.readsColour ? ColourGroupOnPick::Enable : ColourGroupOnPick::Disable;
    if (const Json* onPick = optional(object, "on pick")) {
        const std::string where = at + "/on pick";
        onlyKeys(objectAt(*onPick, where), where, "\"on pick\"",
                 {"show line", "colour group", "command"});
        if (const Json* show = optional(*onPick, "show line"))
            model.pickShowsLine = truth(*show, where + "/show line");
        if (const Json* group = optional(*onPick, "colour group")) {
            // In the order of ColourGroupOnPick, since the position is cast to it.
            static const char* const groups[] = {"enable", "disable", "direct and disable",
                                                 "leave"};
            model.colourGroup =
                static_cast<ColourGroupOnPick>(word(*group, where + "/colour group", groups));
        }
        if (const Json* command = optional(*onPick, "command")) {
            model.commandOnPick = text(*command, where + "/command");
            if (model.commandOnPick.size() > kLongestCommand)
                fail(where + "/command",
                     "must be at most " + std::to_string(kLongestCommand) + " characters");
        }
    }
    const Json& sample = required(object, at, "sample");
    // An object asks for the generated TC-6DS digits and carries no text of its own; anything else
    // must be a text, the template line.
    if (sample.is_object()) {
        onlyKeys(sample, at + "/sample", "a sample", {"tc-6ds digits"});
        if (!truth(required(sample, at + "/sample", "tc-6ds digits"), at + "/sample/tc-6ds digits"))
            fail(at + "/sample/tc-6ds digits", "must be true, or the sample a line in quotes");
        model.sample = {SampleLine::Tc6dsDigits, ""};
    } else {
        model.sample = {SampleLine::Template, text(sample, at + "/sample")};
    }
    // Runs before the sample check, so a completion that is too short is reported at "completion"
    // with the length it needs, not as a sample that does not match.
    checkCompletionReachesTheFields(model, at);
    checkSample(model, at + "/sample");
    return model;
}

std::vector<InstrumentModel> instruments(const Json& root) {
    const Json& top = objectAt(root, "");
    onlyKeys(top, "", "the file", {"version", "instruments"});
    const Json& version = required(top, "", "version");
    // The integer test comes first, so that a version given as text is a fault and not a failed
    // conversion. 1.0 is refused as well, being stored as a floating-point number.
    if (!version.is_number_integer() || version.get<long long>() != kInstrumentFileVersion)
        fail("/version", "must be " + std::to_string(kInstrumentFileVersion) +
                             ": this Kelvara reads version " +
                             std::to_string(kInstrumentFileVersion) + " of the file");
    const Json& list = required(top, "", "instruments");
    if (!list.is_array())
        fail("/instruments", "must be a list of instruments: [{...}, {...}]");
    std::vector<InstrumentModel> models;
    // The list being filled is also the one handed in for the name check, so each instrument is
    // compared with those before it and the later of two equal names gets the fault.
    for (std::size_t i = 0; i < list.size(); ++i)
        models.push_back(instrument(list[i], "/instruments/" + std::to_string(i), models));
    return models;
}

// nlohmann's own text of a parse error, without its prefix and position: "syntax error
// while parsing value - invalid literal; last read: 'tru,'".
std::string syntaxError(const std::string& what) {
    // Looks for the first ": " after the word "column", which skips the prefix and the position.
    // Without that word the search begins at the start, and a text without ": " is returned whole.
    const std::size_t column = what.find("column ");
    const std::size_t colon = what.find(": ", column == std::string::npos ? 0 : column);
    return colon == std::string::npos ? what : what.substr(colon + 2);
}

} // namespace

InstrumentFile ReadInstrumentFile(const std::string& text, const std::string& name) {
    InstrumentFile file;
    Json root;
    try {
        root = Json::parse(text);
    } catch (const Json::parse_error& error) {
        // The library counts bytes from 1 and may point past the end of the text, hence the step
        // back and the cap. In "{", a newline and "x", the bad byte is 3, so the first 2 bytes are
        // searched, one newline is found and the line is 2.
        const std::size_t before =
            std::min<std::size_t>(error.byte > 0 ? error.byte - 1 : 0, text.size());
        const auto line =
            1 + std::count(text.begin(), text.begin() + static_cast<long>(before), '\n');
        file.fault =
            name + " line " + std::to_string(line) + ": not JSON: " + syntaxError(error.what());
        return file;
    }
    const JsonLines lines(text);
    // The parser accepts a repeated key and keeps just one of its values, so the text itself has
    // to be searched; otherwise one of the two settings would vanish unnoticed.
    if (const auto& repeated = lines.repeatedKey()) {
        file.fault = name + " line " + std::to_string(lines.repeatedKeyLine()) + ": " +
                     shown(*repeated) + ": stands twice in one object";
        return file;
    }
    try {
        file.models = instruments(root);
    } catch (const Fault& fault) {
        const std::string where = shown(fault.pointer);
        file.fault = name + " line " + std::to_string(lines.lineOf(fault.pointer)) + ": " +
                     (where.empty() ? "" : where + ": ") + fault.message;
        file.models.clear();
    }
    return file;
}

InstrumentFile LoadInstrumentFile(const std::string& path, const std::string& name) {
    InstrumentFile file;
    // The path is UTF-8 whatever the platform's own narrow encoding is, so it must be converted
    // explicitly.
    const std::filesystem::path at = std::filesystem::u8path(path);
    std::error_code error;
    // This overload does not throw. A status that fails for another reason than a missing file
    // goes on to the open below, which reports it.
    const std::filesystem::file_status status = std::filesystem::status(at, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        file.missing = true;
        return file;
    }
    // Some platforms let a folder be opened as a stream and fail only on reading, so it is told
    // apart beforehand.
    if (std::filesystem::is_directory(status)) {
        file.fault = name + ": cannot be read: it is a folder";
        return file;
    }
    // Cleared so that a code left by an earlier call is not reported as the reason below.
    errno = 0;
    std::ifstream in(at, std::ios::binary);
    std::ostringstream text;
    // For an empty file this sets the fail state of the output stream, not of the input, so the
    // empty text goes on to the parser and is reported as not JSON.
    if (in)
        text << in.rdbuf();
    if (!in || in.bad()) {
        file.fault = name + ": cannot be read: " +
                     (errno ? std::string(std::strerror(errno)) : error.message());
        return file;
    }
    return ReadInstrumentFile(text.str(), name);
}

} // namespace kelvara
