#include "capture/CompletionThreshold.h"
#include "RecordingDelivery.h"
#include "capture/DispatchReading.h"
#include "capture/InstrumentModels.h"
#include "capture/ReadingCodes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace kelvara {

// Names the completion in a failure's message.
void PrintTo(LineCompletion completion, std::ostream* out) {
    static const char* const names[] = {"Arriving", "Complete", "TooShort"};
    *out << names[static_cast<int>(completion)];
}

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

TEST(CompletionThreshold, ModelsWithoutAThresholdAreNeverCompleteByLength) {
    for (int model : {kMacbethRd914, -1, 11}) {
        EXPECT_FALSE(CompletionThreshold(model)) << "model " << model;
        EXPECT_FALSE(IsComplete(std::string(2000, '1'), model)) << "model " << model;
    }
}

// A line that has ended can never grow: at the threshold it is too short, one longer
// it is complete; while it has not ended it is still arriving.
TEST(CompletionThreshold, AnEndedLineAtTheThresholdIsTooShort) {
    for (const Threshold& t : kThresholds) {
        const std::string atThreshold(t.length, '1');
        EXPECT_EQ(CompletionOf(atThreshold, false, t.model), LineCompletion::Arriving) << t.model;
        EXPECT_EQ(CompletionOf(atThreshold, true, t.model), LineCompletion::TooShort) << t.model;
        EXPECT_EQ(CompletionOf(atThreshold + "1", true, t.model), LineCompletion::Complete)
            << t.model;
        EXPECT_EQ(CompletionOf("", true, t.model), LineCompletion::TooShort) << t.model;
    }
}

TEST(CompletionThreshold, ModelsWithoutAThresholdTakeLinesAtTheirEnd) {
    const struct {
        int model;
        std::string line;
        bool ended;
        LineCompletion expected;
    } cases[] = {
        {kMacbethRd914, "D 1.45", false, LineCompletion::Arriving},
        {kMacbethRd914, std::string(2000, '1'), false, LineCompletion::Arriving},
        {kMacbethRd914, "D 1.45", true, LineCompletion::Complete},
        {kMacbethRd914, "1", true, LineCompletion::Complete},
        {kMacbethRd914, "", true, LineCompletion::TooShort},
        // No model: nothing takes the line, nor skips it.
        {-1, "D 1.45", true, LineCompletion::Arriving},
        {11, "", true, LineCompletion::Arriving},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompletionOf(c.line, c.ended, c.model), c.expected)
            << "model " << c.model << ", \"" << c.line.substr(0, 10) << "\", ended " << c.ended;
    }
}

// The threshold is what keeps the field table from cutting values short: the shortest
// complete line must deliver what a longer line with the same beginning delivers. It is
// also no higher than that, or a reading of exactly that length would never complete.
// Every model of the table is checked, so that a model added there is too.
TEST(CompletionThreshold, TheShortestCompleteLineIsTheShortestThatHoldsEveryField) {
    const std::string longLine = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (const InstrumentModel& model : InstrumentModels()) {
        if (model.completion.kind != CompletionRule::LongerThan) {
            // complete at their line end: no threshold; the TC-6DS: one number from the first
            // four characters, tested on its own
            continue;
        }
        const std::size_t threshold = *CompletionThreshold(model.index);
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
