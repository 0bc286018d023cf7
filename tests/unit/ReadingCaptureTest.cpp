#include "capture/ReadingCapture.h"
#include "RecordingDelivery.h"
#include "capture/InstrumentModels.h"
#include "capture/ReadingCodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvara {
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

TEST_F(ReadingCaptureTest, TheRd914NeverCompletesAndItsLogStaysWithinTheCap) {
    model = kMacbethRd914;
    const std::string block = std::string(78, '9') + "\r\n";
    for (int i = 0; i < 100; ++i) {
        receive(block);
        ASSERT_LE(capture.Log().Length(), kLogCapacity);
        ASSERT_EQ(tick(), TickOutcome::Waiting);
    }
    EXPECT_TRUE(delivery.calls.empty());
    EXPECT_EQ(capture.ReadingsOnPage(), 0);
    // The cap has long since dropped the first lines received: the watch follows the
    // first line that remains.
    EXPECT_EQ(capture.LineIndex(), 0);
    EXPECT_EQ(capture.Log().Line(0), std::string(78, '9'));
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
