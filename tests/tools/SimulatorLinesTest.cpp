// The simulator's reading lines, taken through the real capture engine: every model's
// values land in the cells the simulator announces.
#include "InstrumentReadings.h"

#include "capture/InstrumentModels.h"
#include "capture/ReadingCapture.h"
#include "capture/ReadingCodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvara {
namespace {

class CellRecorder : public ReadingDelivery {
public:
    std::vector<std::string> puts;
    void PutCellValue(const std::string& value) override { puts.push_back(value); }
    void SendKey(int) override {}
    void SendKeySequence(const std::string&) override {}
    void Beep() override {}
};

// The cells of twelve readings of the model, so that a page reset is crossed too: as the
// simulator announces them, and as the capture cuts them from its lines.
void expectAnnouncedCells(const InstrumentModel& model) {
    std::mt19937 random(7);
    ReadingCapture capture("banner");
    CellRecorder cells;
    std::vector<std::string> expected;
    for (int i = 0; i < 12; ++i) {
        const sim::Reading reading = sim::makeReading(model, random);
        expected.insert(expected.end(), reading.cells.begin(), reading.cells.end());
        for (const TakenLine& line : capture.PacketReceived(reading.bytes, model.index, kColorCmyk))
            ReplaySteps(line.reading, cells);
    }
    EXPECT_EQ(cells.puts, expected) << model.name;
}

TEST(SimulatorLines, DeliverTheAnnouncedCellsThroughTheCaptureEngine) {
    for (const auto& model : InstrumentModels())
        expectAnnouncedCells(model);
}

// A model added to the table is played from its row: its sample with new values each time.
TEST(SimulatorLines, AnAddedModelIsPlayedFromItsSample) {
    InstrumentModel spectro;
    spectro.name = "Test Spectro";
    spectro.completion = {CompletionRule::LineEnd, 0};
    for (int n = 1; n <= 3; ++n) {
        FieldValue value;
        value.field = {FieldRule::NthNumber, 0, 0, n};
        value.channel = std::string(1, "Lab"[n - 1]);
        spectro.layouts.resize(1);
        spectro.layouts[0].push_back(value);
    }
    spectro.sample = {SampleLine::Template, "L* {L:52.31} a* {a:-3.10} b* {b:12.77}\r\n"};
    const int index = AddInstrumentModel(spectro);
    const InstrumentModel* added = sim::findModel("Test Spectro");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added, sim::findModel(std::to_string(index)));
    expectAnnouncedCells(*added);

    std::mt19937 random(3);
    const sim::Reading first = sim::makeReading(*added, random);
    const sim::Reading second = sim::makeReading(*added, random);
    EXPECT_NE(first.cells, second.cells);
    for (const sim::Reading& reading : {first, second}) {
        ASSERT_EQ(reading.cells.size(), 3u);
        EXPECT_EQ(reading.bytes, "L* " + reading.cells[0] + " a* " + reading.cells[1] + " b* " +
                                     reading.cells[2] + "\r\n");
        // Each number keeps its sign and its shape: the line's fields stay where they are.
        EXPECT_EQ(reading.cells[1][0], '-') << reading.bytes;
        for (const std::string& cell : reading.cells)
            EXPECT_EQ(cell.size() - cell.find('.'), 3u) << reading.bytes;
    }
    RemoveAddedInstrumentModels();
}

} // namespace
} // namespace kelvara
