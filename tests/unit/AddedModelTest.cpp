// A model added to the table after the built-in ones is taken by everything that reads
// the table, with no other change: its completion, the log's byte transform, the cutting
// of its values, their channels, and the capture as a whole.
#include "RecordingDelivery.h"
#include "capture/CompletionThreshold.h"
#include "capture/InstrumentModels.h"
#include "capture/ReadingCapture.h"
#include "capture/ReadingCodes.h"
#include "capture/ValueChannels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvara {
namespace {

using Calls = std::vector<std::string>;

FieldValue value(FieldRule field, const char* channel, std::vector<int> keys,
                 std::optional<double> scale = std::nullopt) {
    return {field, channel, scale, std::move(keys)};
}

// A spectrophotometer's line: "L* 52.31 a* -3.10 b* 12.77" ended by CR LF, three numbers.
InstrumentModel spectro() {
    InstrumentModel model;
    model.name = "Test Spectro";
    model.completion = {CompletionRule::LineEnd, 0};
    model.line = {9600, 8, 1, LineParity::Odd};
    model.layouts = {
        {value({FieldRule::NthNumber, 0, 0, 1}, "L*", {kMoveRight}),
         value({FieldRule::NthNumber, 0, 0, 2}, "a*", {kMoveRight}),
         value({FieldRule::NthNumber, 0, 0, 3}, "b*", {kMoveLineEnd, kMoveLeft, kMoveLeft})}};
    model.sample = {SampleLine::Template, "L* {L*:52.31} a* {a*:-3.10} b* {b*:12.77}\r\n"};
    return model;
}

// Three bytes a reading, written as decimals, with no line end: the capture ends it.
InstrumentModel counter() {
    InstrumentModel model;
    model.name = "Test Counter";
    model.completion = {CompletionRule::Characters, 3};
    model.transform = ByteTransform::SignedDecimals;
    model.closesItsLine = true;
    model.layouts = {{value({FieldRule::WholeLine}, "", {kMoveLineEnd}, 0.5)}};
    return model;
}

// "D1.5" ended by CR alone, its keys posted together.
InstrumentModel single() {
    InstrumentModel model;
    model.name = "Test Single";
    model.completion = {CompletionRule::LongerThan, 3};
    model.transform = ByteTransform::LinefeedAfterReturn;
    FieldValue density = value({FieldRule::Positions, 2, 3, 0}, "D", {kMoveLineEnd, kMoveLeft});
    density.keysTogether = true;
    model.layouts = {{density}};
    return model;
}

class AddedModelTest : public ::testing::Test {
protected:
    void TearDown() override { RemoveAddedInstrumentModels(); }

    // The calls a delivery gets from the readings the blocks complete; a line that
    // became no reading as "not taken <line>".
    static Calls capture(int model, const std::vector<std::string>& blocks) {
        ReadingCapture capture("Kelvara");
        RecordingDelivery delivery;
        for (const std::string& block : blocks) {
            for (const TakenLine& line : capture.PacketReceived(block, model, kColorDirect)) {
                if (line.kind == TakenLine::Taken)
                    ReplaySteps(line.reading, delivery);
                else
                    delivery.calls.push_back("not taken " + line.reading.line);
            }
        }
        return delivery.calls;
    }
};

TEST_F(AddedModelTest, TakesThePlaceAfterTheBuiltInOnesUntilRemoved) {
    ASSERT_EQ(InstrumentModels().size(), BuiltInModelCount());
    const InstrumentModel* first = FindInstrumentModel(0);
    const int index = AddInstrumentModel(spectro());
    EXPECT_EQ(index, static_cast<int>(BuiltInModelCount()));
    EXPECT_EQ(FindInstrumentModel(index)->index, index);
    EXPECT_EQ(FindInstrumentModelNamed("Test Spectro"), FindInstrumentModel(index));
    const InstrumentModel* added = FindInstrumentModel(index);
    EXPECT_EQ(AddInstrumentModel(counter()), index + 1);
    // Entries stay where they were: the window and the simulator keep pointers to them.
    EXPECT_EQ(FindInstrumentModel(0), first);
    EXPECT_EQ(FindInstrumentModel(index), added);

    RemoveAddedInstrumentModels();
    EXPECT_EQ(InstrumentModels().size(), BuiltInModelCount());
    EXPECT_EQ(FindInstrumentModel(index), nullptr);
    EXPECT_EQ(FindInstrumentModelNamed("Test Spectro"), nullptr);
    EXPECT_EQ(FindInstrumentModel(kMacbethRd918)->name, "Macbeth RD-918");
}

TEST_F(AddedModelTest, TheCaptureTakesItsReadingsAsItsRowSays) {
    const int spectroModel = AddInstrumentModel(spectro());
    const int counterModel = AddInstrumentModel(counter());
    const int singleModel = AddInstrumentModel(single());
    const struct {
        int model;
        std::vector<std::string> blocks;
        Calls calls;
    } cases[] = {
        // Complete at its CR LF, however long.
        {spectroModel,
         {"L* 52.31 a* -3.10", " b* 12.77", "\r\n"},
         {"put 52.31", "key 1", "put -3.10", "key 1", "put 12.77", "key 0", "key 2", "key 2"}},
        // A line without its three numbers puts none of them.
        {spectroModel, {"L* 52.31 ERR\r\n", "\r\n"}, {"not taken L* 52.31 ERR", "not taken "}},
        // Three characters of the log, each byte a decimal, and the next bytes begin a line.
        {counterModel,
         {"\x01\x02", "\x03", "\x07\x08\x09"},
         {"put 61.5", "key 0", "put 394.5", "key 0"}},
        // A CR alone ends the line.
        {singleModel, {"D1.5\rD2.", "25\r"}, {"put 1.5", "keys 02", "put 2.2", "keys 02"}},
        {singleModel, {"D1\r"}, {"not taken D1"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(capture(c.model, c.blocks), c.calls) << FindInstrumentModel(c.model)->name;
}

TEST_F(AddedModelTest, ItsRowGivesTheThresholdAndTheChannels) {
    const int spectroModel = AddInstrumentModel(spectro());
    const int counterModel = AddInstrumentModel(counter());
    const int singleModel = AddInstrumentModel(single());
    EXPECT_FALSE(CompletionThreshold(spectroModel));
    EXPECT_EQ(CompletionThreshold(counterModel), std::optional<std::size_t>(2));
    EXPECT_EQ(CompletionThreshold(singleModel), std::optional<std::size_t>(3));
    // Whatever the Color group shows: the model does not read it.
    for (int colour = -1; colour <= kColorCmyk + 1; ++colour) {
        EXPECT_EQ(ValueChannels(spectroModel, colour), (Calls{"L*", "a*", "b*"}));
        EXPECT_EQ(ValueChannels(counterModel, colour), (Calls{""}));
    }
}

} // namespace
} // namespace kelvara
