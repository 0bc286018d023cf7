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

// What became of the lines taken, in order: each reading's steps as a delivery would be
// given them, then "beep"; a line that became no reading as "skipped <line>",
// "model changed <line>" or "unreadable <line>".
void describe(const std::vector<TakenLine>& taken, RecordingDelivery& delivery) {
    for (const TakenLine& line : taken) {
        switch (line.kind) {
        case TakenLine::Taken:
            ReplaySteps(line.reading, delivery);
            delivery.Beep();
            break;
        case TakenLine::TooShort:
            delivery.calls.push_back("skipped " + line.reading.line);
            break;
        case TakenLine::ModelChanged:
            delivery.calls.push_back("model changed " + line.reading.line);
            break;
        case TakenLine::Unreadable:
            delivery.calls.push_back("unreadable " + line.reading.line);
            break;
        }
    }
}

// The capture as the window drives it, with an X-Rite Single by default: the
// instrument ends each reading with CR, and the value stands at positions 2 to 5.
class ReadingCaptureTest : public ::testing::Test {
protected:
    ReadingCapture capture{"Kelvara"};
    RecordingDelivery delivery;
    std::vector<TakenLine> taken;
    int model = kXRiteSingle;
    int colour = kColorDirect;

    // Receives a block; how many lines it finished.
    std::size_t receive(const std::string& block) {
        return keep(capture.PacketReceived(block, model, colour));
    }
    std::size_t tick() { return keep(capture.Timing(model, colour)); }
    std::size_t keep(std::vector<TakenLine> lines) {
        describe(lines, delivery);
        taken.insert(taken.end(), lines.begin(), lines.end());
        return lines.size();
    }
    static std::string reading(int n) { return "D" + std::to_string(n) + ".00\r"; }
};

TEST_F(ReadingCaptureTest, StartsWithTheBannerAndWatchesLine1) {
    EXPECT_EQ(capture.Log().Text(), "Kelvara\r\n");
    EXPECT_EQ(capture.LineIndex(), 1);
    EXPECT_EQ(tick(), 0u);
}

TEST_F(ReadingCaptureTest, ALineIsTakenOnceTheMomentItIsComplete) {
    EXPECT_EQ(receive("D1.2"), 0u);
    EXPECT_EQ(receive("3"), 1u); // complete at five characters, before its CR
    EXPECT_EQ(delivery.calls, (Calls{"put 1.23", "key 0", "beep"}));
    EXPECT_EQ(capture.LastLine(), "D1.23");
    EXPECT_EQ(capture.LineIndex(), 2);
    const Reading& reading = taken.at(0).reading;
    EXPECT_EQ(reading.line, "D1.23");
    EXPECT_EQ(reading.model, "X-Rite Single");
    EXPECT_EQ(reading.colour, "Direct");
    EXPECT_EQ(reading.values, (Calls{"1.23"}));

    EXPECT_EQ(receive("4\r"), 0u); // the rest of the same line stays in the log only
    EXPECT_EQ(tick(), 0u);
    EXPECT_EQ(capture.Log().Line(1), "D1.234");
    EXPECT_EQ(capture.LastLine(), "D1.23");
}

TEST_F(ReadingCaptureTest, EveryReadingOfABlockIsTakenInOrder) {
    EXPECT_EQ(receive(reading(1) + reading(2) + "D3"), 2u);
    EXPECT_EQ(delivery.calls, (Calls{"put 1.00", "key 0", "beep", "put 2.00", "key 0", "beep"}));
}

TEST_F(ReadingCaptureTest, TheTenthReadingStartsANewPageThatKeepsWhatFollowedIt) {
    std::string block;
    for (int n = 1; n <= 11; ++n) {
        block += reading(n);
    }
    EXPECT_EQ(receive(block + "D1"), 11u);
    EXPECT_EQ(capture.Log().Text(), "Resetting...\r\nD11.00\r\nD1");
    EXPECT_EQ(capture.LineIndex(), 2);
    EXPECT_EQ(capture.ReadingsOnPage(), 1);
    EXPECT_EQ(capture.LastLine(), "D11.00");

    EXPECT_EQ(receive("2.00\r"), 1u);
    EXPECT_EQ(delivery.calls.back(), "beep");
    EXPECT_EQ(delivery.calls[delivery.calls.size() - 3], "put 12.0");
}

TEST_F(ReadingCaptureTest, ATenthLineStillWithoutItsLineEndGoesToTheNewPage) {
    model = kMacbethRd918; // complete at eight characters, ended by CR LF
    for (int n = 1; n <= 9; ++n) {
        receive("D   1.0" + std::to_string(n) + "\r\n");
    }
    EXPECT_EQ(receive("D   1.10"), 1u);
    EXPECT_EQ(capture.Log().Text(), "Resetting...\r\nD   1.10");

    EXPECT_EQ(receive("\r\nD   1.11\r\n"), 1u); // the rest of the tenth line, then the next
    EXPECT_EQ(capture.LastLine(), "D   1.11");
}

TEST_F(ReadingCaptureTest, ResetCaptureDiscardsEverythingButLastLine) {
    receive(reading(1));
    receive(reading(2) + "D3.");

    capture.ResetCapture();
    EXPECT_EQ(capture.Log().Text(), "Resetting...\r\n");
    EXPECT_EQ(capture.LineIndex(), 1);
    EXPECT_EQ(capture.ReadingsOnPage(), 0);
    EXPECT_EQ(capture.LastLine(), "D2.00");

    receive("00\r"); // the rest of the discarded line begins line 1, too short
    EXPECT_EQ(capture.Log().Line(1), "00");
    EXPECT_EQ(delivery.calls.back(), "skipped 00");
}

TEST_F(ReadingCaptureTest, Tc6dsLinesAreClosedByTheCapture) {
    model = kTc6dsDensity;
    EXPECT_EQ(receive(bytes({5, 3, 2, 1, 0})), 0u); // five characters
    EXPECT_EQ(receive(bytes({0})), 1u);
    EXPECT_EQ(delivery.calls, (Calls{"put 1.235", "key 0", "beep"}));
    EXPECT_EQ(capture.Log().Text(), "Kelvara\r\n532100\r\n");

    model = kTc6dsReflection;
    receive(bytes({0, 0, 2, 1, 0, 0}));
    EXPECT_EQ(capture.Log().Text(), "Kelvara\r\n532100\r\n002100\r\n");
    EXPECT_EQ(delivery.calls[3], "put 120");
    EXPECT_EQ(capture.LineIndex(), 3);
}

// A minus sign among the first four characters (a 0xFF byte at power-on) is no number:
// the line ends there, and the readings after it are readings of their own.
TEST_F(ReadingCaptureTest, AnUnreadableTc6dsLineEndsAndTheNextReadingsAreTaken) {
    model = kTc6dsDensity;
    EXPECT_EQ(receive(bytes({1, 255, 2, 3, 4})), 1u); // "1-1234"
    ASSERT_EQ(taken.at(0).kind, TakenLine::Unreadable);
    EXPECT_EQ(taken[0].failure, "'21-1' is not a valid floating point value");
    EXPECT_EQ(taken[0].reading.line, "1-1234");
    EXPECT_TRUE(taken[0].reading.values.empty());
    EXPECT_EQ(capture.Log().Text(), "Kelvara\r\n1-1234\r\n");

    for (int n = 0; n < 3; ++n) {
        receive(bytes({5, 3, 2, 1, 0, 0}));
    }
    EXPECT_EQ(delivery.calls, (Calls{"unreadable 1-1234", "put 1.235", "key 0", "beep", "put 1.235",
                                     "key 0", "beep", "put 1.235", "key 0", "beep"}));
    EXPECT_EQ(capture.ReadingsOnPage(), 3); // an unreadable line is no reading of the page
}

// Its readings go to no cell: each is taken when its CR LF arrives, with the line as its
// value, and counts on the page.
TEST_F(ReadingCaptureTest, Rd914LinesAreReadingsWithoutCells) {
    model = kMacbethRd914;
    const std::string line = std::string(78, '9');
    for (int i = 1; i <= 25; ++i) {
        ASSERT_EQ(receive(line + "\r\n"), 1u) << "reading " << i;
        ASSERT_LE(capture.Log().Length(), kLogCapacity);
    }
    EXPECT_EQ(delivery.calls, Calls(25, "beep"));
    EXPECT_FALSE(taken.back().reading.goesToCells());
    EXPECT_EQ(taken.back().reading.values, Calls{line});
    EXPECT_EQ(capture.ReadingsOnPage(), 5);
}

// Readings of the Macbeth RD-914 are out of the way once taken: picking another model
// later finds no old lines to type.
TEST_F(ReadingCaptureTest, Rd914LinesNeverHoldUpAnotherModel) {
    model = kMacbethRd914;
    for (int n = 1; n <= 5; ++n) {
        receive("D 1." + std::to_string(40 + n) + "\r\n");
    }
    model = kXRite504Single; // the old lines would pass its threshold
    EXPECT_EQ(tick(), 0u);

    model = kMacbethRd918;
    receive("D   1.50\r\n");
    EXPECT_EQ(delivery.calls,
              (Calls{"beep", "beep", "beep", "beep", "beep", "put  1.50", "key 0", "beep"}));
}

// A model picked while a line arrives: the line, the part after the change included, is
// no reading of either model; the next line is the new model's.
TEST_F(ReadingCaptureTest, AModelChangedWhileALineArrivesSkipsThatLine) {
    model = kXRiteAll;
    receive("V1.11 C1.12 M");
    model = kMacbethRd918;
    EXPECT_EQ(receive("1.13 Y1.14 \r\n"), 1u);
    EXPECT_EQ(taken.at(0).kind, TakenLine::ModelChanged);
    EXPECT_EQ(taken[0].reading.model, "X-Rite All"); // the model it began under

    receive("D   1.50\r\n");
    EXPECT_EQ(delivery.calls,
              (Calls{"model changed V1.11 C1.12 M1.13 Y1.14 ", "put  1.50", "key 0", "beep"}));
}

// To a TC-6DS, whose lines have no line ends: the mixed line ends at six characters.
TEST_F(ReadingCaptureTest, AModelChangedToTheTc6dsEndsTheMixedLineAtItsLength) {
    model = kXRiteAll;
    receive("V1.1");
    model = kTc6dsDensity;
    EXPECT_EQ(receive(bytes({1, 2})), 1u);
    EXPECT_EQ(receive(bytes({5, 3, 2, 1, 0, 0})), 1u);
    EXPECT_EQ(delivery.calls, (Calls{"model changed V1.112", "put 1.235", "key 0", "beep"}));
}

// The change may come with no byte after it: the tick ends the line.
TEST_F(ReadingCaptureTest, AModelChangeSeenByTheTickEndsTheArrivingLine) {
    model = kXRiteAll;
    receive("V1.11 C1.12 M1.1");
    model = kMacbethRd918; // whose threshold the line already passes
    EXPECT_EQ(tick(), 1u);
    EXPECT_EQ(capture.Log().Text(), "Kelvara\r\nV1.11 C1.12 M1.1");
    EXPECT_EQ(delivery.calls, Calls{"model changed V1.11 C1.12 M1.1"});
    EXPECT_EQ(tick(), 0u);
    model = kXRiteAll; // a change back with no line arriving ends nothing
    EXPECT_EQ(tick(), 0u);
}

// Marks the point in a case's blocks where the line fails (a read error).
const std::string kLineFails = "(the line fails)";

// Each step receives a block, or has the line fail and ticks.
struct LineCase {
    const char* what;
    int model;
    std::vector<std::string> received;
    Calls lines; // what became of the lines, values without their keys
    int readingsOnPage;
};

// Values, beeps and lines not taken, without the keys.
Calls withoutKeys(const Calls& calls) {
    Calls kept;
    for (const std::string& call : calls) {
        if (call.rfind("key", 0) != 0)
            kept.push_back(call);
    }
    return kept;
}

const std::vector<LineCase> kLineCases = {
    {"a line one character short, ended, then two good ones",
     kXRiteAll,
     {"V0.04 C1.11 M2.22 Y3.3\r\nV0.04 C1.11 M2.22 Y3.33 \r\nV0.05 C1.12 M2.23 Y3.34 \r\n"},
     {"skipped V0.04 C1.11 M2.22 Y3.3", "put 1.11", "put 2.22", "put 3.33", "put 0.04", "beep",
      "put 1.12", "put 2.23", "put 3.34", "put 0.05", "beep"},
     2},
    {"a short line still arriving waits for the rest",
     kXRiteAll,
     {"V0.04 C1.11 M2.22", " Y3.33 \r\n"},
     {"put 1.11", "put 2.22", "put 3.33", "put 0.04", "beep"},
     1},
    {"X-Rite Single: a CR alone ends a line",
     kXRiteSingle,
     {"V1.4\r", "V1.45\r"},
     {"skipped V1.4", "put 1.45", "beep"},
     1},
    {"Macbeth RD-914: a line is a reading when it ends, unless empty",
     kMacbethRd914,
     {"D 1.4", "5\r\n", "\r\n", "D 1.50\r\n"},
     {"beep", "skipped ", "beep"},
     2},
    {"a fragment, then the line fails: the next line is a reading of its own",
     kXRiteAll,
     {"V4.11 C1.", kLineFails, "V0.04 C1.11 M2.22 Y3.33 \r\n"},
     {"skipped V4.11 C1.", "put 1.11", "put 2.22", "put 3.33", "put 0.04", "beep"},
     1},
    {"a TC-6DS fragment, then the line fails",
     kTc6dsDensity,
     {bytes({5, 3}), kLineFails, bytes({5, 3, 2, 1, 0, 0})},
     {"skipped 53", "put 1.235", "beep"},
     1},
    {"a line taken before its end, then the line fails",
     kMacbethRd918,
     {"D   1.45", kLineFails, "D   1.50\r\n"},
     {"put  1.45", "beep", "put  1.50", "beep"},
     2},
};

TEST(ReadingCaptureLines, EveryReadingAfterABadLineIsTaken) {
    for (const LineCase& c : kLineCases) {
        SCOPED_TRACE(c.what);
        ReadingCapture capture("Kelvara");
        RecordingDelivery delivery;
        for (const std::string& block : c.received) {
            if (block == kLineFails) {
                capture.CloseUnfinishedLine();
                describe(capture.Timing(c.model, kColorDirect), delivery);
            } else {
                describe(capture.PacketReceived(block, c.model, kColorDirect), delivery);
            }
        }
        EXPECT_EQ(withoutKeys(delivery.calls), c.lines);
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

// An instrument that ends its readings with CR alone, under a model whose readings end
// with CR LF: the log holds one line that grows without end. It is taken once; when
// the cap removes it, its rest is never taken for a reading of its own.
TEST_F(ReadingCaptureTest, TheRestOfATakenLineIsNoReadingPastTheCap) {
    model = kMacbethRd918;
    for (int n = 0; n < 500; ++n) {
        receive("D   1." + std::to_string(10 + n % 90) + "\r");
    }
    EXPECT_EQ(delivery.calls, (Calls{"put  1.10", "key 0", "beep"}));
}

// A long burst in blocks of the port's size, many times the log's cap: every reading is
// taken before the cap drops its line.
TEST_F(ReadingCaptureTest, TheCapDropsNoReadingInALongBurst) {
    model = kXRiteAll;
    std::string burst;
    for (int n = 0; n < 3000; ++n) {
        burst += "V0.04 C1.11 M2.22 Y" + std::to_string(n / 100 % 10) + "." +
                 std::to_string(100 + n % 100).substr(1) + " \r\n";
    }
    std::size_t readings = 0;
    for (std::size_t at = 0; at < burst.size(); at += 80) {
        receive(burst.substr(at, 80));
        ASSERT_LE(capture.Log().Length(), kLogCapacity + 80);
    }
    for (const TakenLine& line : taken) {
        readings += line.kind == TakenLine::Taken;
    }
    EXPECT_EQ(readings, 3000u);
    EXPECT_EQ(taken.size(), 3000u);
    EXPECT_EQ(taken.back().reading.values.at(2), "9.99");
}

// Readings 1 to 3 taken: "Kelvara\r\n" (9) + "D1.00\r\n" (7) + "D2.00\r\n" (7) +
// "D3.00\r\n" (7) = 30.
class CapAboveTheWatchedLine : public ReadingCaptureTest {
protected:
    void SetUp() override {
        receive(reading(1) + reading(2) + reading(3));
        ASSERT_EQ(capture.Log().Length(), 30u);
        ASSERT_EQ(capture.LineIndex(), 4);
    }
    // A block of dots ending in `tail` that makes the cap drop exactly `lines` lines
    // (at least one) from the top and leaves the log at its capacity.
    static std::string blockDropping(int lines, const std::string& tail = "") {
        const std::size_t dropped = 9 + 7 * (lines - 1);
        return std::string(kLogCapacity - 30 + dropped - tail.size(), '.') + tail;
    }
};

TEST_F(CapAboveTheWatchedLine, TheWatchFollowsItsTextUp) {
    model = kMacbethRd914; // complete at its CR LF
    receive(blockDropping(2, "\r\nD 1.4"));
    EXPECT_EQ(capture.Log().Line(0), "D2.00");
    EXPECT_EQ(capture.LineIndex(), 3);
    receive("5\r\n");
    EXPECT_EQ(taken.back().reading.line, "D 1.45");
}

TEST_F(CapAboveTheWatchedLine, TextThatNeverCompletesGivesWayAndTheWatchMovesOn) {
    model = kMacbethRd914; // complete only at its CR LF
    receive(blockDropping(4) + "\r\n");
    receive(std::string(kLogCapacity, '.'));
    EXPECT_EQ(capture.LineIndex(), 0);
    EXPECT_EQ(capture.Log().Text(), std::string(kLogCapacity, '.'));
}

TEST_F(CapAboveTheWatchedLine, ThePageStillEndsAfterTenReadings) {
    receive(blockDropping(3, "\r\n")); // a line of dots: no X-Rite value, but complete
    for (int n = 4; n <= 9; ++n) {
        EXPECT_EQ(capture.ReadingsOnPage(), n);
        receive(reading(n));
    }
    EXPECT_EQ(capture.Log().Text(), "Resetting...\r\n");
    EXPECT_EQ(capture.LastLine(), "D9.00");
}

} // namespace
} // namespace kelvara
