// The simulator's reading lines, taken through the real capture engine: every model's
// values land in the cells the simulator announces.
#include "InstrumentReadings.h"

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

TEST(SimulatorLines, DeliverTheAnnouncedCellsThroughTheCaptureEngine) {
    for (const auto& model : InstrumentModels()) {
        std::mt19937 random(7);
        ReadingCapture capture("banner");
        CellRecorder cells;
        std::vector<std::string> expected;
        // Twelve readings, so that a page reset is crossed too.
        for (int i = 0; i < 12; ++i) {
            const sim::Reading reading = sim::makeReading(model, random);
            expected.insert(expected.end(), reading.cells.begin(), reading.cells.end());
            for (const TakenLine& line :
                 capture.PacketReceived(reading.bytes, model.index, kColorCmyk))
                ReplaySteps(line.reading, cells);
        }
        EXPECT_EQ(cells.puts, expected) << model.name;
    }
}

} // namespace
} // namespace kelvara
