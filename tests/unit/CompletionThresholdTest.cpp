#include "capture/CompletionThreshold.h"
#include "RecordingDelivery.h"
#include "capture/DispatchReading.h"
#include "capture/InstrumentModels.h"
#include "capture/ReadingCodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvara {
namespace {

struct Threshold {
    int model;
    std::size_t length; // the longest line that is not complete yet
};

const std::vector<Threshold> kThresholds = {
    {kMacbethRd1151pb, 23}, {kMacbethRd1255, 26}, {kXRiteSingle, 4},  {kXRite3Color, 16},
    {kXRiteAll, 22},        {kMacbethRd918, 7},   {kTc6dsDensity, 5}, {kTc6dsReflection, 5},
    {kXRite504Single, 5},   {kXRite504All, 26},
};

TEST(CompletionThreshold, ALineIsCompleteOnceLongerThanTheThreshold) {
    for (const Threshold& t : kThresholds) {
        EXPECT_FALSE(IsComplete(std::string(t.length, '1'), t.model)) << "model " << t.model;
        EXPECT_TRUE(IsComplete(std::string(t.length + 1, '1'), t.model)) << "model " << t.model;
    }
}

TEST(CompletionThreshold, ModelsWithoutValuesNeverComplete) {
    for (int model : {kMacbethRd914, -1, 11}) {
        EXPECT_FALSE(CompletionThreshold(model)) << "model " << model;
        EXPECT_FALSE(IsComplete(std::string(2000, '1'), model)) << "model " << model;
    }
}

// The threshold is what keeps the field table from cutting values short: the shortest
// complete line must deliver what a longer line with the same beginning delivers. It is
// also no higher than that, or a reading of exactly that length would never complete.
// Every model of the table is checked, so that a model added there is too.
TEST(CompletionThreshold, TheShortestCompleteLineIsTheShortestThatHoldsEveryField) {
    const std::string longLine = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (const InstrumentModel& model : InstrumentModels()) {
        if (!model.completionThreshold || model.index == kTc6dsDensity ||
            model.index == kTc6dsReflection) {
            continue; // the TC-6DS: one number from the first four characters, tested on its own
        }
        const std::size_t threshold = *model.completionThreshold;
        const std::string shortest = longLine.substr(0, threshold + 1);
        for (int colour = kColorY; colour <= kColorCmyk; ++colour) { // Direct puts the line
            RecordingDelivery fromShortest;
            RecordingDelivery fromLong;
            DispatchReading(shortest, model.index, colour, fromShortest);
            DispatchReading(longLine, model.index, colour, fromLong);
            EXPECT_EQ(fromShortest.calls, fromLong.calls) << model.name << ", colour " << colour;
        }
        RecordingDelivery fromOneShorter;
        RecordingDelivery fromLong;
        DispatchReading(longLine.substr(0, threshold), model.index, kColorCmyk, fromOneShorter);
        DispatchReading(longLine, model.index, kColorCmyk, fromLong);
        EXPECT_NE(fromOneShorter.calls, fromLong.calls)
            << model.name << ": a shorter line holds every field";
    }
}

} // namespace
} // namespace kelvara
