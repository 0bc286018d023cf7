// The operator's instruments file: what a good one defines, and the one-line fault of a
// bad one, naming the file, the line and the field.
#include "capture/InstrumentFile.h"
#include "capture/InstrumentModels.h"
#include "capture/JsonLines.h"
#include "capture/ReadingCapture.h"
#include "capture/ReadingCodes.h"
#include "capture/SampleLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvara {
namespace {

// A file of one instrument, a line for each field so that a fault's line is plain:
// line 5 "name", 6 "line", 7 "completion", 8 "fields", 9 to 11 the fields, 13 "sample".
const std::string kSpectro = R"({
  "version": 1,
  "instruments": [
    {
      "name": "Spectro",
      "line": {"baud": 9600, "data bits": 8, "stop bits": 1, "parity": "none"},
      "completion": "line end",
      "fields": [
        {"number": 1, "channel": "L", "then": ["right"]},
        {"number": 2, "channel": "a", "then": ["right"]},
        {"number": 3, "channel": "b", "then": ["line end", "left", "left"]}
      ],
      "sample": "L* {L:52.31} a* {a:-3.10} b* {b:12.77}\r\n"
    }
  ]
}
)";

// Two instruments with every key a file can hold.
const std::string kEveryKey = R"({
  "version": 1,
  "instruments": [
    {
      "name": "TC-6DS Twin",
      "line": {"baud": 4800, "data bits": 7, "stop bits": 2, "parity": "mark"},
      "completion": {"characters": 6},
      "transform": "signed decimals",
      "closes its line": true,
      "fields": [{"tc-6ds": true, "scale": 0.01, "then": ["tab", "left"], "together": true}],
      "on pick": {"show line": false, "colour group": "direct and disable", "command": "*2\r"},
      "sample": {"tc-6ds digits": true}
    },
    {
      "name": "Four Colours",
      "line": {"baud": 300, "data bits": 5, "stop bits": 1, "parity": "space"},
      "completion": {"longer than": 10},
      "transform": "LF after CR",
      "fields by colour": {
        "Direct": [{"whole line": true, "then": ["line end"]}],
        "C M Y K": [{"start": 2, "count": 4, "channel": "C", "then": ["right"]},
                    {"start": 8, "count": 4, "channel": "K"}]
      },
      "on pick": {"colour group": "leave"},
      "sample": "C{C:1.45} K{K:0.95}\r"
    }
  ]
}
)";

// The values the capture cuts from the model's sample, sent as the instrument sends it,
// under the colour.
std::vector<std::string> sampleValues(const InstrumentModel& model, int colour) {
    // The capture finds its model by index, so the model has to join the list before a packet can
    // be read with it.
    const int index = AddInstrumentModel(model);
    ReadingCapture capture("Kelvara");
    std::vector<std::string> values;
    // One packet can give more than one line, so the values of all of them are gathered in the
    // order they were taken.
    for (const TakenLine& line :
         capture.PacketReceived(SampleReadingOf(model).bytes, index, colour))
        values.insert(values.end(), line.reading.values.begin(), line.reading.values.end());
    // The added model has to go again, because tests here compare the size of the list with the
    // number of built-in models.
    RemoveAddedInstrumentModels();
    return values;
}

// Follows one plain instrument from the text to the values cut from its sample, including the
// settings it leaves out and so gets by default.
TEST(InstrumentFile, AGoodFileDefinesItsInstrumentsAsWritten) {
    // The first argument is the text itself, not a path. The second is only the name that a fault
    // begins with.
    const InstrumentFile file = ReadInstrumentFile(kSpectro, "instruments.json");
    // A fault leaves the models empty, so the test must stop here before it reaches for models[0].
    ASSERT_EQ(file.fault, "");
    ASSERT_EQ(file.models.size(), 1u);
    const InstrumentModel& spectro = file.models[0];
    EXPECT_EQ(spectro.name, "Spectro");
    EXPECT_EQ(spectro.line.baudRate, 9600u);
    EXPECT_EQ(spectro.line.dataBits, 8u);
    EXPECT_EQ(spectro.line.stopBits, 1u);
    EXPECT_EQ(spectro.line.parity, LineParity::None);
    EXPECT_EQ(spectro.completion.kind, CompletionRule::LineEnd);
    EXPECT_EQ(spectro.transform, ByteTransform::None);
    EXPECT_FALSE(spectro.closesItsLine);
    // An instrument with "fields" has a single layout that serves every colour. "fields by colour"
    // is what sets this flag and gives a layout for each colour.
    EXPECT_FALSE(spectro.readsColour);
    ASSERT_EQ(spectro.layouts.size(), 1u);
    ASSERT_EQ(spectro.layouts[0].size(), 3u);
    // The third field stands for the rest: its three keys show that their order and a repeated key
    // are kept.
    const FieldValue& b = spectro.layouts[0][2];
    EXPECT_EQ(b.field.kind, FieldRule::NthNumber);
    EXPECT_EQ(b.field.number, 3);
    EXPECT_EQ(b.channel, "b");
    EXPECT_EQ(b.keysAfter, (std::vector<int>{kMoveLineEnd, kMoveLeft, kMoveLeft}));
    EXPECT_FALSE(b.keysTogether);
    // Without "scale" there is no factor at all, which differs from a factor of 1: the text is
    // passed on as the instrument wrote it, "-3.10" with its last zero.
    EXPECT_FALSE(b.scale);
    // The file has no "on pick", so these three are the defaults: the line is shown, the colour
    // group is disabled and no command is sent.
    EXPECT_TRUE(spectro.pickShowsLine);
    EXPECT_EQ(spectro.colourGroup, ColourGroupOnPick::Disable);
    EXPECT_EQ(spectro.commandOnPick, "");
    // The braces and channel names only mark values in the sample. What is sent is "L* 52.31 a*
    // -3.10 b* 12.77" with its line end, and the fields take numbers 1 to 3 of it.
    EXPECT_EQ(sampleValues(spectro, kColorDirect),
              (std::vector<std::string>{"52.31", "-3.10", "12.77"}));
    EXPECT_EQ(InstrumentModels().size(), BuiltInModelCount()); // reading adds nothing
}

// The two instruments differ in each choice they both make, so a key that is read but ignored
// shows up as a wrong value.
TEST(InstrumentFile, EveryKeyIsRead) {
    const InstrumentFile file = ReadInstrumentFile(kEveryKey, "instruments.json");
    ASSERT_EQ(file.fault, "");
    ASSERT_EQ(file.models.size(), 2u);
    const InstrumentModel& twin = file.models[0];
    EXPECT_EQ(twin.line.parity, LineParity::Mark);
    EXPECT_EQ(twin.completion.kind, CompletionRule::Characters);
    EXPECT_EQ(twin.completion.length, 6u);
    EXPECT_EQ(twin.transform, ByteTransform::SignedDecimals);
    // This is allowed only with a completion that counts characters, as here with 6. With "line
    // end" the same key is a fault.
    EXPECT_TRUE(twin.closesItsLine);
    EXPECT_EQ(twin.layouts[0][0].field.kind, FieldRule::Tc6ds);
    // The factor comes from the same decimal text as the literal here, so an exact comparison
    // holds.
    EXPECT_EQ(twin.layouts[0][0].scale, 0.01);
    EXPECT_EQ(twin.layouts[0][0].keysAfter, (std::vector<int>{kMoveTab, kMoveLeft}));
    EXPECT_TRUE(twin.layouts[0][0].keysTogether);
    EXPECT_FALSE(twin.pickShowsLine);
    EXPECT_EQ(twin.colourGroup, ColourGroupOnPick::DirectAndDisable);
    // In the raw string \r is two characters. It is the JSON reader that turns them into one
    // carriage return, and that is what the instrument must be sent.
    EXPECT_EQ(twin.commandOnPick, "*2\r");
    EXPECT_EQ(twin.sample.kind, SampleLine::Tc6dsDigits);
    // The digits read as 1235, and the scale of 0.01 makes 12.35 of them.
    EXPECT_EQ(sampleValues(twin, kColorDirect), (std::vector<std::string>{"12.35"}));

    const InstrumentModel& colours = file.models[1];
    EXPECT_EQ(colours.line.baudRate, 300u);
    EXPECT_EQ(colours.line.dataBits, 5u);
    EXPECT_EQ(colours.line.parity, LineParity::Space);
    EXPECT_EQ(colours.completion.kind, CompletionRule::LongerThan);
    EXPECT_EQ(colours.transform, ByteTransform::LinefeedAfterReturn);
    EXPECT_TRUE(colours.readsColour);
    // The layouts are indexed by the colour constants, so there is one for each colour up to
    // kColorCmyk, whether the file names it or not.
    ASSERT_EQ(colours.layouts.size(), std::size_t(kColorCmyk + 1));
    EXPECT_EQ(colours.layouts[kColorDirect][0].field.kind, FieldRule::WholeLine);
    // "Y" is not in the file. Its layout is present but empty, so indexing by colour stays within
    // bounds.
    EXPECT_TRUE(colours.layouts[kColorY].empty());
    EXPECT_EQ(colours.layouts[kColorCmyk][1].keysAfter, std::vector<int>{});
    EXPECT_EQ(colours.colourGroup, ColourGroupOnPick::Leave);
    // Without its braces the sample is "C1.45 K0.95". Start 2 with count 4 takes "1.45" and start
    // 8 takes "0.95", which ends at position 11, just where "longer than 10" is first met.
    EXPECT_EQ(sampleValues(colours, kColorCmyk), (std::vector<std::string>{"1.45", "0.95"}));
    EXPECT_EQ(sampleValues(colours, kColorDirect), (std::vector<std::string>{"C1.45 K0.95"}));
    // A colour without fields gives no values: the line is the reading's value.
    EXPECT_EQ(sampleValues(colours, kColorY), (std::vector<std::string>{"C1.45 K0.95"}));
}

TEST(InstrumentFile, AFileWithoutInstrumentsOrWithAByteOrderMarkIsGood) {
    // The three bytes EF BB BF are the UTF-8 byte order mark, which some editors put in front of a
    // text. The first text is made a std::string explicitly because both items of the list need
    // one type.
    for (const std::string& text :
         {std::string(R"({"version": 1, "instruments": []})"), "\xEF\xBB\xBF" + kSpectro}) {
        const InstrumentFile file = ReadInstrumentFile(text, "instruments.json");
        EXPECT_EQ(file.fault, "") << text;
    }
}

// One edit to the good file and the fault it must cause, written without the file name in front.
// An empty fault means that the file stays good.
struct Change {
    std::string from; // a text of kSpectro
    std::string to;
    std::string fault;
};

std::string changed(const Change& change) {
    std::string text = kSpectro;
    const std::size_t at = text.find(change.from);
    // Catches a row whose text is no longer in kSpectro after an edit there. The unchanged text is
    // returned then, since replace() would throw for a position that was not found.
    EXPECT_NE(at, std::string::npos) << change.from;
    return at == std::string::npos ? text : text.replace(at, change.from.size(), change.to);
}

// Each fault names the file, the line and the field, and keeps every instrument of the
// file out.
TEST(InstrumentFile, ABadFileNamesItsFault) {
    const std::vector<Change> changes = {
        {R"("number": 2)", R"("number": 0)",
         R"(line 10: "fields"[1].number: must be a whole number from 1 to 100)"},
        {R"("number": 2)", R"("number": "2")",
         R"(line 10: "fields"[1].number: must be a whole number from 1 to 100)"},
        {R"("number": 2)", R"("number": 2.5)",
         R"(line 10: "fields"[1].number: must be a whole number from 1 to 100)"},
        {R"("version": 1)", R"("version": 2)",
         R"(line 2: "version": must be 1: this Kelvara reads version 1 of the file)"},
        {R"("version": 1,)", "", R"(line 1: needs "version")"},
        {R"("baud": 9600)", R"("baud": 9601)",
         R"(line 6: "line".baud: must be one of 300, 1200, 2400, 4800, 9600 and 19200)"},
        {R"("data bits": 8)", R"("data bits": 9)",
         R"(line 6: "line"."data bits": must be a whole number from 5 to 8)"},
        {R"("stop bits": 1)", R"("stop bits": 1.5)",
         R"(line 6: "line"."stop bits": must be a whole number from 1 to 2)"},
        {R"("stop bits": 1, )", "", R"(line 6: "line": needs "stop bits")"},
        {R"("parity": "none")", R"("parity": "None")",
         R"(line 6: "line".parity: must be "none", "even", "odd", "mark" or "space")"},
        {R"("name": "Spectro")", R"("name": "Macbeth RD-918")",
         R"(line 5: "name": "Macbeth RD-918" is the name of a built-in model)"},
        {R"("name": "Spectro")", R"("name": "x-rite ALL")",
         R"(line 5: "name": "x-rite ALL" is the name of a built-in model)"},
        {R"("name": "Spectro")", R"("name": "")", R"(line 5: "name": must be 1 to 40 characters)"},
        {R"("name": "Spectro")", "\"name\": \"" + std::string(41, 'x') + "\"",
         R"(line 5: "name": must be 1 to 40 characters)"},
        {R"("name": "Spectro")", R"("name": "Spectro ")",
         R"(line 5: "name": must not begin or end with a space)"},
        {R"("name": "Spectro")", R"("name": "Spectro\tA")",
         R"(line 5: "name": must not hold control characters)"},
        {R"("name": "Spectro")", R"("name": 7)", R"(line 5: "name": must be text in quotes)"},
        {R"("name": "Spectro",)", "", R"(line 4: "instruments"[0]: needs "name")"},
        {R"("completion": "line end")", R"("completion": "line ends")",
         R"(line 7: "completion": must be "line end", {"longer than": N} or {"characters": N})"},
        {R"("completion": "line end")", R"("completion": {"longer than": -1})",
         R"(line 7: "completion"."longer than": must be a whole number from 0 to 2000)"},
        {R"("channel": "L",)", R"("chanel": "L",)",
         R"(line 9: "fields"[0].chanel: unknown; a field has "start", "count", "whole line", )"
         R"("number", "tc-6ds", "channel", "scale", "then" and "together")"},
        {R"("channel": "L",)", R"("channel": "L a",)",
         R"(line 9: "fields"[0].channel: must be 1 to 8 letters, digits, * or _)"},
        {R"("number": 1,)", "",
         R"(line 9: "fields"[0]: needs one of "start" (with "count"), "number", "whole line" )"
         R"(and "tc-6ds")"},
        {R"("number": 1,)", R"("number": 1, "start": 1, "count": 4,)",
         R"(line 9: "fields"[0]: needs one of "start" (with "count"), "number", "whole line" )"
         R"(and "tc-6ds")"},
        {R"("number": 1,)", R"("start": 4,)", R"(line 9: "fields"[0]: needs "count")"},
        {R"("number": 1,)", R"("number": 1, "count": 4,)",
         R"(line 9: "fields"[0].count: goes with "start" only)"},
        {R"("number": 1,)", R"("whole line": false,)",
         R"(line 9: "fields"[0]."whole line": must be true, or be left out)"},
        {R"("then": ["right"]})", R"("then": ["up"]})",
         R"(line 9: "fields"[0].then[0]: must be "line end", "right", "left" or "tab")"},
        {R"("then": ["right"]})", R"("then": "right"})",
         R"(line 9: "fields"[0].then: must be a list of keys: ["right"], ["line end", "left"])"},
        {R"("then": ["right"]})", R"("then": ["right"], "scale": 0})",
         R"(line 9: "fields"[0].scale: must be a number other than 0)"},
        {R"("then": ["right"]})", R"("then": ["right"], "together": "yes"})",
         R"(line 9: "fields"[0].together: must be true or false)"},
        {R"("fields": [)", R"("fields": [{"number": 4}, {"number": 5},)",
         R"(line 8: "fields": must hold at most 4 fields: the journal has four value columns)"},
        {R"("fields": [)", R"("fields by colour": {"C": []}, "fields": [)",
         R"(line 4: "instruments"[0]: needs either "fields" or "fields by colour")"},
        {R"("completion": "line end")", R"("completion": "line end", "closes its line": true)",
         R"(line 7: "closes its line": a line that has no line end cannot be complete at its )"
         R"(line end: "completion" must count characters)"},
        {R"("completion": "line end")", R"("completion": "line end", "transform": "LF")",
         R"(line 7: "transform": must be "none", "signed decimals" or "LF after CR")"},
        {R"("completion": "line end")",
         R"("completion": "line end", "on pick": {"colour group": "on"})",
         R"(line 7: "on pick"."colour group": must be "enable", "disable", )"
         R"("direct and disable" or "leave")"},
        {R"("completion": "line end")", R"("completion": "line end", "on pick": {"shows": 1})",
         R"(line 7: "on pick".shows: unknown; "on pick" has "show line", "colour group" and )"
         R"("command")"},
        {R"("completion": "line end")", R"("completion": "line end", "name": "Twice")",
         R"(line 7: "name": stands twice in one object)"},
        // The sample: it must be one complete reading that puts the values it marks.
        {R"({L:52.31})", R"({L:52.31}0)",
         R"(line 13: "sample": field 1 takes "52.310" where the sample marks "52.31")"},
        {R"(\r\n")", R"(")",
         R"(line 13: "sample": has no line end (\r\n) to complete the reading)"},
        {R"({L:52.31})", R"({L:52.31)", R"(line 13: "sample": the "{" at character 4 has no "}")"},
        {R"({L:52.31})", R"({X:52.31})",
         R"(line 13: "sample": the sample has no value in braces for field 1 (channel L))"},
        {R"({b:12.77})", R"(b)",
         R"(line 13: "sample": the sample has no value in braces for field 3 (channel b))"},
        {R"({b:12.77})", R"({b:x})",
         R"(line 13: "sample": cannot be read: the line holds no number 3)"},
        {R"("L* {L:52.31} a* {a:-3.10} b* {b:12.77}\r\n")", R"({"digits": 4})",
         R"(line 13: "sample".digits: unknown; a sample has "tc-6ds digits")"},
        // A line complete by its length must hold the fields by then.
        {R"("completion": "line end")", R"("completion": {"longer than": 4})",
         R"(line 13: "sample": cannot be read (complete at 5 characters: "L* 52"): the line )"
         R"(holds no number 2)"},
        {R"("completion": "line end")", R"("completion": {"characters": 26})", ""},

        // JSON that is not
        {R"("line end",)", R"("line end")",
         R"(line 8: not JSON: syntax error while parsing object - unexpected string literal; )"
         R"(expected '}')"},
        {R"("version": 1)", R"("version": tru)",
         R"(line 2: not JSON: syntax error while parsing value - invalid literal; last read: )"
         R"('"version": tru,')"},
    };
    for (const Change& change : changes) {
        const InstrumentFile file = ReadInstrumentFile(changed(change), "instruments.json");
        // A change that keeps the file good has no fault text, so it must not be compared with one
        // that starts with the file name.
        if (change.fault.empty()) {
            EXPECT_EQ(file.fault, "") << change.to;
            continue;
        }
        EXPECT_EQ(file.fault, "instruments.json " + change.fault) << change.to;
        // One fault keeps the whole file out, so a caller does not get a part of its instruments.
        EXPECT_TRUE(file.models.empty()) << change.to;
    }
    EXPECT_EQ(InstrumentModels().size(), BuiltInModelCount());
}

// These need a text of another shape than kSpectro: no JSON at all, another top level, colours in
// place of plain fields.
TEST(InstrumentFile, AFaultThatNoSingleChangeShows) {
    // In the last row the field starts at 3 and counts 4, so it ends at position 3 + 4 - 1 = 6. A
    // line complete at 5 characters would cut it short, and the fault names 6 as the least that
    // works. The line breaks inside the texts are there to give the faults different line numbers.
    const struct {
        std::string text;
        std::string fault;
    } cases[] = {
        {"", "line 1: not JSON: syntax error while parsing value - unexpected end of input; "
             "expected '[', '{', or a literal"},
        {"[]", "line 1: must be an object: { ... }"},
        {R"({"version": 1, "instruments": {}})",
         R"(line 1: "instruments": must be a list of instruments: [{...}, {...}])"},
        {R"({"version": 1, "instruments": [], "extra": 1})",
         R"(line 1: "extra": unknown; the file has "version" and "instruments")"},
        {"{\"version\": 1,\n \"instruments\": [\n  7\n ]}",
         R"(line 3: "instruments"[0]: must be an object: { ... })"},
        {R"({"version": 1, "instruments": [{"name": "A", "completion": "line end",)"
         "\n"
         R"("line": {"baud": 1200, "data bits": 7, "stop bits": 1}, "sample": "x\r\n",)"
         "\n"
         R"("fields by colour": {"Cyan": []}}]})",
         R"(line 3: "fields by colour".Cyan: unknown; "fields by colour" has "Direct", "Y", "M", )"
         R"("C", "K" and "C M Y K")"},
        // A line complete by its length must reach the positions of every field.
        {R"({"version": 1, "instruments": [{"name": "A", "sample": "D {1.45}\r\n",)"
         "\n"
         R"("line": {"baud": 1200, "data bits": 7, "stop bits": 1}, "completion": {"characters": 5},)"
         "\n"
         R"("fields by colour": {"K": [{"start": 3, "count": 4}]}}]})",
         R"(line 2: "completion": a line would be complete at 5 characters, before position 6, )"
         R"(where "fields by colour".K[0] ends: it needs {"characters": 6} at least)"},
    };
    for (const auto& c : cases) {
        const InstrumentFile file = ReadInstrumentFile(c.text, "instruments.json");
        EXPECT_EQ(file.fault, c.fault.empty() ? "" : "instruments.json " + c.fault) << c.text;
    }
}

// Names are looked up without regard to case among the instruments of the file, as they are
// against the built-in models.
TEST(InstrumentFile, TwoInstrumentsOfOneNameAreRefusedInAnyCase) {
    // Cuts the one instrument out of kSpectro by its indentation: from the brace with four spaces
    // before it to the bracket with two that closes the list. Another layout of kSpectro would cut
    // another text.
    const std::size_t begin = kSpectro.find("    {");
    const std::size_t end = kSpectro.find("\n  ]");
    const std::string instrument = kSpectro.substr(begin, end - begin);
    std::string second = instrument;
    // The 9 is the length of "Spectro" with its two quotes.
    second.replace(second.find("\"Spectro\""), 9, "\"SPECTRO\"");
    const std::string text =
        "{\"version\": 1, \"instruments\": [\n" + instrument + ",\n" + second + "\n]}\n";
    const InstrumentFile file = ReadInstrumentFile(text, "instruments.json");
    EXPECT_EQ(file.fault, "instruments.json line 14: \"name\": \"SPECTRO\" is the name of an "
                          "instrument before it in the file");
    // The first instrument is good by itself and is still not returned.
    EXPECT_TRUE(file.models.empty());
}

TEST(InstrumentFile, AFileThatIsMissingIsNoFaultButOneThatCannotBeReadIs) {
    // The first argument is the path to open and the second the name to show. A file that is not
    // there sets the flag and leaves the fault empty, so a caller can tell it from a good file
    // without instruments.
    const InstrumentFile missing =
        LoadInstrumentFile("no-such-folder/instruments.json", "instruments.json");
    EXPECT_TRUE(missing.missing);
    EXPECT_EQ(missing.fault, "");
    // The current folder is a path that exists and cannot be read as a file.
    const InstrumentFile folder = LoadInstrumentFile(".", "here");
    EXPECT_FALSE(folder.missing);
    // No line number stands in this fault, because no text was read that could have one.
    EXPECT_EQ(folder.fault, "here: cannot be read: it is a folder");
}

// Places are given as JSON pointers: the empty one is the whole text, list items count from 0, and
// ~1 stands for a slash inside a key, so "/c~1d" is the key "c/d".
TEST(JsonLines, TellsTheLineOfEachValue) {
    const std::string text = "{\n \"a\": [1,\n  {\"b\": \"x\\\"y\"}, 3],\n \"c/d\": {\n}\n}";
    const JsonLines lines(text);
    EXPECT_EQ(lines.lineOf(""), 1);
    EXPECT_EQ(lines.lineOf("/a"), 2);
    EXPECT_EQ(lines.lineOf("/a/0"), 2);
    EXPECT_EQ(lines.lineOf("/a/1/b"), 3);
    EXPECT_EQ(lines.lineOf("/a/2"), 3);
    EXPECT_EQ(lines.lineOf("/c~1d"), 4);
    EXPECT_EQ(lines.lineOf("/c~1d/missing"), 4); // the nearest value that holds it
    EXPECT_FALSE(lines.repeatedKey());
}

// A parsed JSON object usually keeps one value for a repeated key, so the repetition has to be
// noticed while the text is read.
TEST(JsonLines, NotesAKeyThatStandsTwice) {
    // Both "b" keys are in the object under "a", so the pointer names the key with its parent.
    const JsonLines lines("{\"a\": {\"b\": 1,\n \"b\": 2}, \"c\": 3}");
    ASSERT_TRUE(lines.repeatedKey());
    EXPECT_EQ(*lines.repeatedKey(), "/a/b");
    EXPECT_EQ(lines.repeatedKeyLine(), 2);
}

} // namespace
} // namespace kelvara
