#include "capture/ReadingCapture.h"
#include "RecordingDelivery.h"
#include "capture/InstrumentModels.h"
#include "capture/ReadingCodes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace kelvara {

// Names the outcome in a failure's message.
void PrintTo(TickOutcome outcome, std::ostream* out) {
    static const char* const names[] = {"Waiting", "Dispatched", "Skipped", "FailedQuietly"};
    *out << names[static_cast<int>(outcome)];
}

namespace {

using Calls = std::vector<std::string>;

std::string bytes(std::initializer_list<int> values) {
    std::string text;
    for (int v : values) {
        text += static_cast<char>(v);
    }
    return text;
}

// The capture as the window drives it, with an X-Rite Single by default: the
// instrument ends each reading with CR, and the value stands at positions 2 to 5.
class ReadingCaptureTest : public ::testing::Test {
protected:
    ReadingCapture capture{"Kelvara"};
    RecordingDelivery delivery;
    int model = kXRiteSingle;

    void receive(const std::string& block) { capture.PacketReceived(block, model); }
    TickOutcome tick() { return capture.Timing(model, kColorDirect, delivery); }
    // Ticks until a tick finds nothing to do; returns how many readings went out.
    int tickUntilWaiting() {
        int dispatched = 0;
        while (tick() == TickOutcome::Dispatched) {
            ++dispatched;
        }
        return dispatched;
    }
    static std::string reading(int n) { return "D" + std::to_string(n) + ".00\r"; }
};

TEST_F(ReadingCaptureTest, StartsWithTheBannerAndWatchesLine1) {
    EXPECT_EQ(capture.Log().Text(), "Kelvara\r\n");
    EXPECT_EQ(capture.LineIndex(), 1);
    EXPECT_EQ(tick(), TickOutcome::Waiting);
    EXPECT_TRUE(delivery.calls.empty());
}

TEST_F(ReadingCaptureTest, ACompleteLineIsDeliveredOnceAndTheWatchMovesOn) {
    receive("D1.2");
    EXPECT_EQ(tick(), TickOutcome::Waiting);

    receive("3"); // complete at five characters, before its CR
    EXPECT_EQ(tick(), TickOutcome::Dispatched);
    EXPECT_EQ(delivery.calls, (Calls{"put 1.23", "key 0", "beep"}));
    EXPECT_EQ(capture.LastLine(), "D1.23");
    EXPECT_EQ(capture.LineIndex(), 2);

    receive("4\r"); // the rest of the same line stays in the log only
    EXPECT_EQ(tick(), TickOutcome::Waiting);
    EXPECT_EQ(capture.Log().Line(1), "D1.234");
    EXPECT_EQ(capture.LastLine(), "D1.23");
    EXPECT_EQ(delivery.calls.size(), 3u);
}

TEST_F(ReadingCaptureTest, OneLinePerTick) {
    receive(reading(1) + reading(2));

    EXPECT_EQ(tick(), TickOutcome::Dispatched);
    EXPECT_EQ(delivery.calls, (Calls{"put 1.00", "key 0", "beep"}));
    EXPECT_EQ(tick(), TickOutcome::Dispatched);
    EXPECT_EQ(tick(), TickOutcome::Waiting);
    EXPECT_EQ(delivery.calls, (Calls{"put 1.00", "key 0", "beep", "put 2.00", "key 0", "beep"}));
}

TEST_F(ReadingCaptureTest, TheTenthReadingStartsANewPageThatKeepsWhatFollowedIt) {
    for (int n = 1; n <= 10; ++n) {
        receive(reading(n));
    }
    receive(reading(11) + "D1"); // arrived before the tenth reading went out

    EXPECT_EQ(tickUntilWaiting(), 11);
    EXPECT_EQ(capture.Log().Text(), "Resetting...\r\nD11.00\r\nD1");
    EXPECT_EQ(capture.LineIndex(), 2);
    EXPECT_EQ(capture.ReadingsOnPage(), 1);
    EXPECT_EQ(capture.LastLine(), "D11.00");

    receive("2.00\r");
    EXPECT_EQ(tick(), TickOutcome::Dispatched);
    EXPECT_EQ(delivery.calls.back(), "beep");
    EXPECT_EQ(delivery.calls[delivery.calls.size() - 3], "put 12.0");
}

TEST_F(ReadingCaptureTest, ATenthLineStillWithoutItsLineEndGoesToTheNewPage) {
    model = kMacbethRd918; // complete at eight characters, ended by CR LF
    for (int n = 1; n <= 9; ++n) {
        receive("D   1.0" + std::to_string(n) + "\r\n");
    }
    receive("D   1.10");
    EXPECT_EQ(tickUntilWaiting(), 10);
    EXPECT_EQ(capture.Log().Text(), "Resetting...\r\nD   1.10");

    receive("\r\nD   1.11\r\n"); // the rest of the tenth line, then the next reading
    EXPECT_EQ(tick(), TickOutcome::Dispatched);
    EXPECT_EQ(capture.LastLine(), "D   1.11");
}

TEST_F(ReadingCaptureTest, ResetCaptureDiscardsEverythingButLastLine) {
    receive(reading(1));
    tick();
    receive(reading(2) + "D3.");

    capture.ResetCapture();
    EXPECT_EQ(capture.Log().Text(), "Resetting...\r\n");
    EXPECT_EQ(capture.LineIndex(), 1);
    EXPECT_EQ(capture.ReadingsOnPage(), 0);
    EXPECT_EQ(capture.LastLine(), "D1.00");
    EXPECT_EQ(tick(), TickOutcome::Waiting);

    receive("00\r"); // the rest of the discarded line begins line 1
    EXPECT_EQ(capture.Log().Line(1), "00");
}

TEST_F(ReadingCaptureTest, Tc6dsLinesAreClosedByTheCapture) {
    model = kTc6dsDensity;
    receive(bytes({5, 3, 2, 1, 0}));
    EXPECT_EQ(tick(), TickOutcome::Waiting); // five characters

    receive(bytes({0}));
    EXPECT_EQ(tick(), TickOutcome::Dispatched);
    EXPECT_EQ(delivery.calls, (Calls{"put 1.235", "key 0", "beep"}));
    EXPECT_EQ(capture.Log().Text(), "Kelvara\r\n532100\r\n");

    model = kTc6dsReflection;
    receive(bytes({0, 0, 2, 1, 0, 0}));
    EXPECT_EQ(tick(), TickOutcome::Dispatched);
    EXPECT_EQ(capture.Log().Text(), "Kelvara\r\n532100\r\n002100\r\n");
    EXPECT_EQ(delivery.calls[3], "put 120");
    EXPECT_EQ(capture.LineIndex(), 3);
}

// Its readings go to no cell, but each one is taken when its CR LF arrives, beeps and
// counts on the page.
TEST_F(ReadingCaptureTest, Rd914LinesAreReadingsWithoutValues) {
    model = kMacbethRd914;
    const std::string line = std::string(78, '9');
    for (int i = 1; i <= 25; ++i) {
        receive(line + "\r\n");
        ASSERT_LE(capture.Log().Length(), kLogCapacity);
        ASSERT_EQ(tick(), TickOutcome::Dispatched) << "reading " << i;
    }
    EXPECT_EQ(delivery.calls, Calls(25, "beep"));
    EXPECT_EQ(capture.ReadingsOnPage(), 5);
    EXPECT_EQ(capture.LastLine(), line);
}

// Readings of the Macbeth RD-914 are out of the way once taken: the next model's line
// is watched, and picking another model later finds no old lines to type.
TEST_F(ReadingCaptureTest, Rd914LinesNeverHoldUpAnotherModel) {
    model = kMacbethRd914;
    for (int n = 1; n <= 5; ++n) {
        receive("D 1." + std::to_string(40 + n) + "\r\n");
    }
    EXPECT_EQ(tickUntilWaiting(), 5);

    model = kXRite504Single; // the old lines would pass its threshold
    EXPECT_EQ(tick(), TickOutcome::Waiting);

    model = kMacbethRd918;
    receive("D   1.50\r\n");
    EXPECT_EQ(tick(), TickOutcome::Dispatched);
    EXPECT_EQ(delivery.calls,
              (Calls{"beep", "beep", "beep", "beep", "beep", "put  1.50", "key 0", "beep"}));
}

// Marks the point in a case's blocks where the line fails (a read error).
const std::string kLineFails = "(the line fails)";

// The values and beeps of a delivery, without its keys.
Calls valuesAndBeeps(const Calls& calls) {
    Calls kept;
    for (const std::string& call : calls) {
        if (call.rfind("put ", 0) == 0 || call == "beep")
            kept.push_back(call);
    }
    return kept;
}

// Each step receives a block (none when empty), or has the line fail, then ticks once.
struct LineStep {
    std::string received;
    TickOutcome tick;
};

struct LineCase {
    const char* what;
    int model;
    std::vector<LineStep> steps;
    Calls valuesAndBeeps;
    std::string skipped; // the line last skipped
    int readingsOnPage;
};

const std::vector<LineCase> kLineCases = {
    {"a line one character short, ended, then two good ones",
     kXRiteAll,
     {{"V0.04 C1.11 M2.22 Y3.3\r\nV0.04 C1.11 M2.22 Y3.33 \r\nV0.05 C1.12 M2.23 Y3.34 \r\n",
       TickOutcome::Skipped},
      {"", TickOutcome::Dispatched},
      {"", TickOutcome::Dispatched},
      {"", TickOutcome::Waiting}},
     {"put 1.11", "put 2.22", "put 3.33", "put 0.04", "beep", "put 1.12", "put 2.23", "put 3.34",
      "put 0.05", "beep"},
     "V0.04 C1.11 M2.22 Y3.3",
     2},
    {"a short line still arriving waits for the rest",
     kXRiteAll,
     {{"V0.04 C1.11 M2.22", TickOutcome::Waiting},
      {"", TickOutcome::Waiting},
      {" Y3.33 \r\n", TickOutcome::Dispatched}},
     {"put 1.11", "put 2.22", "put 3.33", "put 0.04", "beep"},
     "",
     1},
    {"X-Rite Single: a CR alone ends a line",
     kXRiteSingle,
     {{"V1.4\r", TickOutcome::Skipped}, {"V1.45\r", TickOutcome::Dispatched}},
     {"put 1.45", "beep"},
     "V1.4",
     1},
    {"Macbeth RD-914: a line is a reading when it ends, unless empty",
     kMacbethRd914,
     {{"D 1.4", TickOutcome::Waiting},
      {"5\r\n", TickOutcome::Dispatched},
      {"\r\n", TickOutcome::Skipped},
      {"D 1.50\r\n", TickOutcome::Dispatched}},
     {"beep", "beep"},
     "",
     2},
    {"TC-6DS: its lines have no line ends and complete at six characters",
     kTc6dsDensity,
     {{bytes({5, 3, 2}), TickOutcome::Waiting},
      {"", TickOutcome::Waiting},
      {bytes({1, 0, 0}), TickOutcome::Dispatched}},
     {"put 1.235", "beep"},
     "",
     1},
    {"a fragment, then the line fails: the next line is a reading of its own",
     kXRiteAll,
     {{"V4.11 C1.", TickOutcome::Waiting},
      {kLineFails, TickOutcome::Skipped},
      {"V0.04 C1.11 M2.22 Y3.33 \r\n", TickOutcome::Dispatched}},
     {"put 1.11", "put 2.22", "put 3.33", "put 0.04", "beep"},
     "V4.11 C1.",
     1},
    {"a TC-6DS fragment, then the line fails",
     kTc6dsDensity,
     {{bytes({5, 3}), TickOutcome::Waiting},
      {kLineFails, TickOutcome::Skipped},
      {bytes({5, 3, 2, 1, 0, 0}), TickOutcome::Dispatched}},
     {"put 1.235", "beep"},
     "53",
     1},
    {"a line delivered before its end, then the line fails",
     kMacbethRd918,
     {{"D   1.45", TickOutcome::Dispatched},
      {kLineFails, TickOutcome::Waiting},
      {"D   1.50\r\n", TickOutcome::Dispatched}},
     {"put  1.45", "beep", "put  1.50", "beep"},
     "",
     2},
};

TEST(ReadingCaptureLines, EveryReadingAfterABadLineIsTaken) {
    for (const LineCase& c : kLineCases) {
        SCOPED_TRACE(c.what);
        ReadingCapture capture("Kelvara");
        RecordingDelivery delivery;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const LineStep& step = c.steps[i];
            if (step.received == kLineFails)
                capture.CloseUnfinishedLine();
            else if (!step.received.empty())
                capture.PacketReceived(step.received, c.model);
            EXPECT_EQ(capture.Timing(c.model, kColorDirect, delivery), step.tick) << "step " << i;
        }
        EXPECT_EQ(valuesAndBeeps(delivery.calls), c.valuesAndBeeps);
        EXPECT_EQ(capture.SkippedLine(), c.skipped);
        EXPECT_EQ(capture.ReadingsOnPage(), c.readingsOnPage);
    }
}

// Only a line left unfinished is ended; a plain pause in the data joins a line as before.
TEST_F(ReadingCaptureTest, AFailedLineEndsOnlyALineLeftUnfinished) {
    capture.CloseUnfinishedLine();
    EXPECT_EQ(capture.Log().Text(), "Kelvara\r\n");

    receive("V1.");
    receive("4");
    EXPECT_EQ(capture.Log().Line(1), "V1.4");
    capture.CloseUnfinishedLine();
    capture.CloseUnfinishedLine();
    EXPECT_EQ(capture.Log().Text(), "Kelvara\r\nV1.4\r\n");
}

TEST_F(ReadingCaptureTest, AFailingLineIsRetriedFromItsFirstStepButReportedOnce) {
    model = kXRiteAll;
    receive("K0.04  1.11  2.22  3.33\r\n");
    delivery.failing = "put 2.22";

    EXPECT_THROW(tick(), Exception);
    EXPECT_EQ(tick(), TickOutcome::FailedQuietly);
    EXPECT_EQ(tick(), TickOutcome::FailedQuietly);
    // What went out before the failure stays out and goes out again on each attempt;
    // no beep, and the same line stays watched.
    EXPECT_EQ(delivery.calls,
              (Calls{"put 1.11", "key 1", "put 1.11", "key 1", "put 1.11", "key 1"}));
    EXPECT_EQ(capture.LineIndex(), 1);
    EXPECT_EQ(capture.ReadingsOnPage(), 0);

    delivery.failing.clear();
    delivery.calls.clear();
    EXPECT_EQ(tick(), TickOutcome::Dispatched);
    EXPECT_EQ(delivery.calls, (Calls{"put 1.11", "key 1", "put 2.22", "key 1", "put 3.33", "key 1",
                                     "put 0.04", "key 0", "key 2", "key 2", "key 2", "beep"}));
    EXPECT_EQ(capture.LineIndex(), 2);

    receive("K0.05  1.12  2.23  3.34\r\n"); // the next line's first failure is reported
    delivery.failing = "put 1.12";
    EXPECT_THROW(tick(), Exception);
    EXPECT_EQ(tick(), TickOutcome::FailedQuietly);
    // A new cause is reported too, once.
    delivery.failure = "no spreadsheet document is open";
    EXPECT_THROW(tick(), Exception);
    EXPECT_EQ(tick(), TickOutcome::FailedQuietly);
}

// While the last reading is still on its way to the spreadsheet, the next waits.
TEST_F(ReadingCaptureTest, AReadingOnItsWayHoldsTheNextBack) {
    receive(reading(1) + reading(2));
    EXPECT_EQ(tick(), TickOutcome::Dispatched);
    delivery.delivering = true;
    EXPECT_EQ(tick(), TickOutcome::Waiting);
    EXPECT_EQ(capture.LineIndex(), 2);
    delivery.delivering = false;
    EXPECT_EQ(tick(), TickOutcome::Dispatched);
    EXPECT_EQ(capture.LastLine(), "D2.00");
}

// An instrument that ends its readings with CR alone, under a model whose readings end
// with CR LF: the log holds one line that grows without end. It is delivered once; when
// the cap removes it, its rest is never taken for a reading of its own.
TEST_F(ReadingCaptureTest, TheRestOfADeliveredLineIsNoReadingPastTheCap) {
    model = kMacbethRd918;
    for (int n = 0; n < 500; ++n) {
        receive("D   1." + std::to_string(10 + n % 90) + "\r");
        tickUntilWaiting();
    }
    EXPECT_EQ(delivery.calls, (Calls{"put  1.10", "key 0", "beep"}));
}

TEST_F(ReadingCaptureTest, AResetReportsTheNextFailureAgain) {
    receive(reading(1));
    delivery.failing = "put 1.00";
    EXPECT_THROW(tick(), Exception);

    capture.ResetCapture();
    receive(reading(1));
    EXPECT_THROW(tick(), Exception);
}

TEST_F(ReadingCaptureTest, ATc6dsTextThatIsNoNumberIsReportedOnceAndRetried) {
    model = kTc6dsDensity;
    receive(bytes({1, 255, 2, 3, 4})); // "1-1234"
    const std::string log = capture.Log().Text();

    try {
        tick();
        FAIL() << "no conversion error";
    } catch (const EConvertError& error) {
        EXPECT_EQ(error.Message(), "'21-1' is not a valid floating point value");
    }
    EXPECT_EQ(tick(), TickOutcome::FailedQuietly);
    EXPECT_TRUE(delivery.calls.empty());
    EXPECT_EQ(capture.Log().Text(), log); // the line is not closed
    EXPECT_EQ(capture.LineIndex(), 1);
}

// Readings 1 and 2 delivered, reading 3 received but not yet ticked:
// "Kelvara\r\n" (9) + "D1.00\r\n" (7) + "D2.00\r\n" (7) + "D3.00\r\n" (7) = 30.
class CapAboveTheWatchedLine : public ReadingCaptureTest {
protected:
    void SetUp() override {
        receive(reading(1) + reading(2));
        tickUntilWaiting();
        receive(reading(3));
        ASSERT_EQ(capture.Log().Length(), 30u);
        ASSERT_EQ(capture.LineIndex(), 3);
    }
    // A block of dots ending in `tail` that makes the cap drop exactly `lines` lines
    // (at least one) from the top and leaves the log at its capacity.
    static std::string blockDropping(int lines, const std::string& tail = "") {
        const std::size_t dropped = 9 + 7 * (lines - 1);
        return std::string(kLogCapacity - 30 + dropped - tail.size(), '.') + tail;
    }
};

TEST_F(CapAboveTheWatchedLine, TheWatchedLineKeepsItsText) {
    receive(blockDropping(2));
    EXPECT_EQ(capture.Log().Line(0), "D2.00");
    EXPECT_EQ(capture.LineIndex(), 1);

    EXPECT_EQ(tick(), TickOutcome::Dispatched);
    EXPECT_EQ(capture.LastLine(), "D3.00");
    EXPECT_EQ(capture.ReadingsOnPage(), 3);
}

TEST_F(CapAboveTheWatchedLine, TheWatchedLineIsWatchedAsLine0) {
    receive(blockDropping(3));
    EXPECT_EQ(capture.LineIndex(), 0);
    EXPECT_EQ(capture.Log().Line(0), "D3.00");

    EXPECT_EQ(tick(), TickOutcome::Dispatched);
    EXPECT_EQ(capture.LastLine(), "D3.00");
    EXPECT_EQ(capture.LineIndex(), 1);
}

TEST_F(CapAboveTheWatchedLine, AReadingWaitingForDeliveryHoldsNewTextBack) {
    delivery.failing = "put 3.00"; // the spreadsheet is gone
    EXPECT_THROW(tick(), Exception);

    receive(blockDropping(4));
    EXPECT_TRUE(capture.HasPending());
    EXPECT_EQ(capture.Log().Length(), 30u);
    EXPECT_EQ(capture.LineIndex(), 3);

    delivery.failing.clear(); // and back
    EXPECT_EQ(tick(), TickOutcome::Dispatched);
    EXPECT_EQ(capture.LastLine(), "D3.00");
    EXPECT_FALSE(capture.HasPending());
    EXPECT_EQ(capture.Log().Length(), kLogCapacity);
    EXPECT_EQ(capture.Log().Line(0), std::string(kLogCapacity, '.'));
}

TEST_F(CapAboveTheWatchedLine, TextThatNeverCompletesGivesWayAndTheWatchMovesOn) {
    model = kMacbethRd1151pb; // "D3.00" is far too short for this model
    receive(blockDropping(4));
    EXPECT_FALSE(capture.HasPending());
    EXPECT_EQ(capture.LineIndex(), 0);
    EXPECT_EQ(capture.Log().Text(), std::string(kLogCapacity, '.'));
}

// The block kept back waits for a reading that, under another model, is no reading: it
// goes into the log at the next tick, and the port is read again.
TEST_F(CapAboveTheWatchedLine, AHeldBlockIsTakenOnceAModelChangeMakesRoom) {
    delivery.failing = "put 3.00";
    EXPECT_THROW(tick(), Exception);
    receive(blockDropping(4));
    ASSERT_TRUE(capture.HasPending());

    model = kMacbethRd1151pb; // "D3.00" is far too short for this model
    tick();
    EXPECT_FALSE(capture.HasPending());
    EXPECT_EQ(capture.Log().Text(), std::string(kLogCapacity, '.'));
}

// The line fails while a block is kept back: the block is part of the unfinished line,
// so the line ends after it.
TEST_F(CapAboveTheWatchedLine, AFailedLineEndsAfterTheTextKeptBack) {
    delivery.failing = "put 3.00";
    EXPECT_THROW(tick(), Exception);
    receive(blockDropping(4));
    ASSERT_TRUE(capture.HasPending());
    capture.CloseUnfinishedLine();
    EXPECT_EQ(capture.Log().Length(), 30u);

    delivery.failing.clear();
    EXPECT_EQ(tick(), TickOutcome::Dispatched);
    EXPECT_FALSE(capture.HasPending());
    EXPECT_EQ(capture.Log().Text(), std::string(kLogCapacity, '.') + "\r\n");
}

TEST_F(CapAboveTheWatchedLine, AnOperatorResetDiscardsAHeldBlock) {
    delivery.failing = "put 3.00";
    EXPECT_THROW(tick(), Exception);
    receive(blockDropping(4));
    ASSERT_TRUE(capture.HasPending());
    capture.ResetCapture();
    EXPECT_FALSE(capture.HasPending());
    EXPECT_EQ(capture.Log().Text(), "Resetting...\r\n");
}

TEST_F(CapAboveTheWatchedLine, ThePageStillEndsAfterTenReadings) {
    receive(blockDropping(3, "\r\n"));          // reading 3 becomes line 0; a line of dots follows
    EXPECT_EQ(tick(), TickOutcome::Dispatched); // reading 3
    EXPECT_EQ(tick(), TickOutcome::Dispatched); // the dots: no X-Rite value, but complete
    for (int n = 4; n <= 9; ++n) {
        EXPECT_EQ(capture.ReadingsOnPage(), n);
        receive(reading(n));
        EXPECT_EQ(tick(), TickOutcome::Dispatched);
    }
    EXPECT_EQ(capture.Log().Text(), "Resetting...\r\n");
    EXPECT_EQ(capture.LastLine(), "D9.00");
}

} // namespace
} // namespace kelvara
