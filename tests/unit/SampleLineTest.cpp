// Sample lines: the simulator's templates, and that every model's sample, taken through
// the capture as an instrument would send it, puts the values the sample marks.
#include "capture/SampleLine.h"
#include "capture/InstrumentModels.h"
#include "capture/ReadingCapture.h"
#include "common/Exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvara {
namespace {

std::string describe(const std::vector<SamplePiece>& pieces) {
    std::string text;
    for (const SamplePiece& piece : pieces)
        text += piece.isValue ? "<" + piece.channel + "|" + piece.text + ">" : piece.text;
    return text;
}

TEST(SampleLine, ATemplateIsTextAndValuesInBraces) {
    const struct {
        std::string text;
        std::string pieces;
    } cases[] = {
        {"V{V:1.45}\r", "V<V|1.45>\r"},
        {"D  { 1.45}\r\n", "D  <| 1.45>\r\n"},
        {"L* {L*:52.31} a* {a*:-3.10}", "L* <L*|52.31> a* <a*|-3.10>"},
        {"{{x}} {1}", "{x} <|1>"},
        // Before a colon only a channel's name is one: the rest is the value.
        {"{12 30:45}", "<|12 30:45>"},
        {"{:5}", "<|:5>"},
        {"no values", "no values"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(ParseSampleTemplate(c.text)), c.pieces) << c.text;
}

TEST(SampleLine, ATemplateThatCannotBeReadSaysWhere) {
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"V{1.45", "the \"{\" at character 2 has no \"}\""},
        {"V{1.{45}", "the \"{\" at character 2 has no \"}\""},
        {"V1.45}", "a \"}\" at character 6 closes no \"{\" (\"}}\" is a brace)"},
    };
    for (const auto& c : cases) {
        try {
            ParseSampleTemplate(c.text);
            ADD_FAILURE() << "\"" << c.text << "\" was read";
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), c.message);
        }
    }
}

TEST(SampleLine, EachValueTakesThePieceOfItsChannel) {
    InstrumentModel model;
    FieldValue value;
    value.channel = "C";
    FieldValue visual;
    visual.channel = "V";
    FieldValue none;
    model.layouts = {{value, visual, none, none}};
    const SampleReading reading =
        TemplateReading(model, ParseSampleTemplate("V{V:1} C{C:2} {3} {4}\r\n"));
    EXPECT_EQ(reading.bytes, "V1 C2 3 4\r\n");
    EXPECT_EQ(reading.cells, (std::vector<std::string>{"2", "1", "3", "4"}));

    model.layouts = {{value, value}};
    try {
        TemplateReading(model, ParseSampleTemplate("C{C:2}"));
        ADD_FAILURE() << "a value without its piece was taken";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "the sample has no value in braces for field 2 (channel C)");
    }
}

// Every model of the table, an added one too: its sample as the instrument sends it puts
// exactly the values the sample marks.
TEST(SampleLine, EveryModelsSamplePutsTheValuesItMarks) {
    for (const InstrumentModel& model : InstrumentModels()) {
        const SampleReading sample = SampleReadingOf(model);
        ReadingCapture capture("Kelvara");
        std::vector<TakenLine> taken =
            capture.PacketReceived(sample.bytes, model.index, SampleColour());
        const std::vector<TakenLine> ended = capture.Timing(model.index, SampleColour());
        taken.insert(taken.end(), ended.begin(), ended.end());
        ASSERT_EQ(taken.size(), 1u) << model.name;
        EXPECT_EQ(taken[0].kind, TakenLine::Taken) << model.name;
        if (sample.cells.empty()) // no values: the line is its value, and goes to no cell
            EXPECT_FALSE(taken[0].reading.goesToCells()) << model.name;
        else
            EXPECT_EQ(taken[0].reading.values, sample.cells) << model.name;
    }
}

} // namespace
} // namespace kelvara
