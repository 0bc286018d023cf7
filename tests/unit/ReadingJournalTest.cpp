// The journal of readings: times as it writes them, its CSV fields, its rows in a file a
// day, the channel of each value, and a journal that cannot be written, reported once.
#include "journal/ReadingJournal.h"
#include "TestFolder.h"
#include "capture/DispatchReading.h"
#include "capture/InstrumentModels.h"
#include "capture/Reading.h"
#include "capture/ReadingCodes.h"
#include "common/RecordTime.h"
#include "journal/CsvRow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace kelvara;
using kelvara::test::contents;
using kelvara::test::rowsOf;
using kelvara::test::TestFolder;
using kelvara::test::timeAt;
namespace fs = std::filesystem;

namespace {

const std::string kHeader = "\xEF\xBB\xBFReading,Time,Model,Colour,Outcome,Value 1,Value 2,Value "
                            "3,Value 4,Channels,Id\r\n";
// The header of the files that earlier versions began.
const std::string kHeaderWithoutChannels =
    "\xEF\xBB\xBFReading,Time,Model,Colour,Outcome,Value 1,Value 2,Value 3,Value 4\r\n";

// 10:00:00.123 local time on a day of December 2026, in a zone one hour east of UTC.
std::chrono::system_clock::time_point at(int day, int second = 0) {
    return timeAt(day, 9, 0, second, 123);
}

const JournalReading kReading{at(15), "X-Rite All", "Cyan", {"1.45", "-0.05"}, {}, "019b2a6e-id"};

class ReadingJournalTest : public TestFolder {};

} // namespace

// Local time with its offset, and UTC itself as Z; milliseconds always.
TEST_F(ReadingJournalTest, TimesCarryTheirZonesOffsetAndMilliseconds) {
    const struct {
        const char* zone;
        std::chrono::system_clock::time_point time;
        const char* text;
        const char* date;
    } cases[] = {
        {"CET-1", timeAt(15, 23, 30, 5, 7), "2026-12-16T00:30:05.007+01:00", "2026-12-16"},
        {"UTC0", timeAt(15, 23, 30, 5, 7), "2026-12-15T23:30:05.007Z", "2026-12-15"},
        {"NST+3:30", timeAt(15, 2, 0, 0, 999), "2026-12-14T22:30:00.999-03:30", "2026-12-14"},
        {"XST-5:45", timeAt(31, 20, 0, 0, 0), "2027-01-01T01:45:00.000+05:45", "2027-01-01"},
    };
    for (const auto& c : cases) {
        useZone(c.zone);
        EXPECT_EQ(isoTime(c.time), c.text) << c.zone;
        EXPECT_EQ(isoDate(c.time), c.date) << c.zone;
    }
}

TEST_F(ReadingJournalTest, FieldsAreQuotedAndNeverReadAsFormulas) {
    const struct {
        const char* text;
        const char* field;
    } cases[] = {
        {"", ""},
        {"1.45", "1.45"},
        {"-0.05", "-0.05"},
        {"+1,235", "\"+1,235\""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\ronly", "\"cr\ronly\""},
        {"=1+2", "'=1+2"},
        {"+A1", "'+A1"},
        {"-cmd", "'-cmd"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"=HYPERLINK(\"x\",\"y\")", "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\""},
        {"Colour \xC3\xA9", "Colour \xC3\xA9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(csvField(c.text), c.field) << c.text;
    EXPECT_EQ(csvRow({"a", "", "b c"}), "a,,b c\r\n");
}

// A reading's two rows, a restart that appends to the same day's file, and the next day's
// own file with its own header.
TEST_F(ReadingJournalTest, RowsGoToTheFileOfTheirDay) {
    auto now = at(15, 1);
    const auto clock = [&now] { return now; };
    const fs::path first = path("2026-12-15.csv");
    const std::string received = "2026-12-15T10:00:00.123+01:00,2026-12-15T10:00:01.123+01:00,"
                                 "X-Rite All,Cyan,received,1.45,-0.05,,,,019b2a6e-id\r\n";
    {
        ReadingJournal journal(folder(), clock);
        journal.recordReceived(kReading);
        EXPECT_EQ(contents(first), kHeader + received);
        now = at(15, 2);
        journal.recordOutcome(kReading, "Cannot reach \"Calc\", 3");
    }
    const std::string failed =
        "2026-12-15T10:00:00.123+01:00,2026-12-15T10:00:02.123+01:00,"
        "X-Rite All,Cyan,\"Cannot reach \"\"Calc\"\", 3\",1.45,-0.05,,,,019b2a6e-"
        "id\r\n";
    EXPECT_EQ(contents(first), kHeader + received + failed);

    ReadingJournal restarted(folder(), clock);
    now = at(15, 3);
    restarted.recordOutcome(kReading, "discarded");
    const std::string all = contents(first);
    EXPECT_EQ(all.substr(all.size() - 38), ",discarded,1.45,-0.05,,,,019b2a6e-id\r\n");
    EXPECT_EQ(all.rfind(kHeader), 0u) << "one header";

    now = at(16);
    restarted.recordReceived({at(16), "TC-6DS", "", {"2"}});
    EXPECT_EQ(contents(path("2026-12-16.csv")),
              kHeader + "2026-12-16T10:00:00.123+01:00,2026-12-16T10:00:00.123+01:00,"
                        "TC-6DS,,received,2,,,,,\r\n");
    EXPECT_FALSE(restarted.takeFailureToReport());

    // A second profile's rows go to a file of its own beside them.
    ReadingJournal second(folder(), clock, "-second");
    second.recordReceived({at(16), "RD-918", "", {"1.5"}});
    EXPECT_EQ(rowsOf(contents(path("2026-12-16-second.csv"))).size(), 2u);
    EXPECT_EQ(rowsOf(contents(path("2026-12-16.csv"))).size(), 2u);
}

// Each value's channel from the model's line, as the field table cuts it: Channels names
// them in the order of the values, which keep their columns.
TEST_F(ReadingJournalTest, ChannelsNameEachValueInOrder) {
    const struct {
        const char* name;
        int model;
        int colour;
        const char* line;
        const char* fields; // Outcome to Channels; the Id follows
    } cases[] = {
        // The visual comes first in the line and goes into the last cell.
        {"X-Rite All", kXRiteAll, kColorDirect, "V0.04 C1.11 M2.22 Y3.33 ",
         "received,1.11,2.22,3.33,0.04,C M Y V"},
        {"X-Rite 3Color", kXRite3Color, kColorDirect, "C1.11 M2.22 Y3.33 ",
         "received,1.11,2.22,3.33,,C M Y"},
        {"X-Rite Single", kXRiteSingle, kColorDirect, "V1.45", "received,1.45,,,,V"},
        {"X-Rite 504 All", kXRite504All, kColorDirect, "V 0.04,C 1.11,M 2.22,Y 3.33",
         "received,0.04,1.11,2.22,3.33,V C M Y"},
        {"X-Rite 504 Single", kXRite504Single, kColorDirect, "V 1.45", "received,1.45,,,,V"},
        // K stands first in the Macbeth lines, last in the cells.
        {"RD-1151PB C M Y K", kMacbethRd1151pb, kColorCmyk, "K 1.62 C1.45 M1.38 Y0.95",
         "received,1.45,1.38,0.95,1.62,C M Y K"},
        {"RD-1255 K", kMacbethRd1255, kColorK, "K 1.62 C 1.45 M 1.38 Y 0.95", "received,1.62,,,,K"},
        {"RD-1255 M", kMacbethRd1255, kColorM, "K 1.62 C 1.45 M 1.38 Y 0.95", "received,1.38,,,,M"},
        // One value that is no channel of several: the whole line, or a density.
        {"RD-1151PB Direct", kMacbethRd1151pb, kColorDirect, "K 1.62 C1.45 M1.38 Y0.95",
         "received,K 1.62 C1.45 M1.38 Y0.95,,,,"},
        {"RD-918", kMacbethRd918, kColorDirect, "D   1.45", "received,1.45,,,,"},
        // The TC-6DS sends its digits as bytes, lowest first; the log shows them as digits.
        {"TC-6DS Density", kTc6dsDensity, kColorDirect, "532100", "received,1.235,,,,"},
        {"RD-914", kMacbethRd914, kColorDirect, "D 1.45", "received,D 1.45,,,,"},
    };
    for (const auto& c : cases) {
        Reading reading;
        reading.modelIndex = c.model;
        reading.model = InstrumentModels()[static_cast<std::size_t>(c.model)].name;
        reading.colourIndex = c.colour;
        reading.colour = ColourName(c.colour);
        reading.line = c.line;
        reading.id = "019b2a6e-id";
        ReadingSteps steps(reading);
        DispatchReading(reading.line, c.model, c.colour, steps);

        const fs::path day = path(std::string(c.name) + "/2026-12-15.csv");
        ReadingJournal journal((fs::u8path(folder()) / c.name).u8string(), [] { return at(15); });
        journal.recordReceived(journalReading(reading));
        const std::vector<std::string> rows = rowsOf(contents(day));
        ASSERT_EQ(rows.size(), 2u) << c.name; // the header and the row
        EXPECT_EQ(rows[1].substr(rows[1].find(",received,") + 1),
                  std::string(c.fields) + ",019b2a6e-id")
            << c.name;
    }
}

// A day's file that an earlier version began keeps its header; the rows appended to it
// have the channels in the tenth column.
TEST_F(ReadingJournalTest, ADayBegunByAnEarlierVersionTakesRowsWithChannels) {
    const fs::path day = path("2026-12-15.csv");
    const std::string earlier = "2026-12-15T09:00:00.123+01:00,2026-12-15T09:00:00.123+01:00,"
                                "X-Rite All,Direct,received,1.11,2.22,3.33,0.04\r\n";
    std::ofstream(day, std::ios::binary) << kHeaderWithoutChannels << earlier;
    ReadingJournal journal(folder(), [] { return at(15); });
    JournalReading reading = kReading;
    reading.values.insert(reading.values.end(), {"3.33", "0.04"});
    reading.channels = {"C", "M", "Y", "V"};
    journal.recordReceived(reading);
    EXPECT_EQ(contents(day),
              kHeaderWithoutChannels + earlier +
                  "2026-12-15T10:00:00.123+01:00,2026-12-15T10:00:00.123+01:00,"
                  "X-Rite All,Cyan,received,1.45,-0.05,3.33,0.04,C M Y V,019b2a6e-id\r\n");
}

// No folder can be made where a file stands: the operator hears of it once, and again
// only after the journal was written in between.
TEST_F(ReadingJournalTest, AJournalThatCannotBeWrittenIsReportedOnce) {
    const fs::path blocked = path("journal");
    const auto block = [&] { std::ofstream(blocked) << "a file"; };
    block();
    ReadingJournal journal(blocked.u8string(), [] { return at(15); });
    journal.recordReceived(kReading);
    const auto message = journal.takeFailureToReport();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->rfind("The journal of readings cannot be written:", 0), 0u) << *message;
    EXPECT_NE(message->find("Readings still go to the spreadsheet."), std::string::npos)
        << *message;
    EXPECT_FALSE(journal.takeFailureToReport());
    journal.recordOutcome(kReading, "delivered");
    EXPECT_FALSE(journal.takeFailureToReport());

    fs::remove(blocked);
    journal.recordReceived(kReading);
    EXPECT_FALSE(journal.takeFailureToReport());
    EXPECT_EQ(rowsOf(contents(blocked / "2026-12-15.csv")).size(), 4u) << "the header, 3 rows";
    fs::remove_all(blocked);
    block();
    journal.recordReceived(kReading);
    EXPECT_TRUE(journal.takeFailureToReport());
}

// While the day's file cannot be written (here a folder stands in its place; on Windows a
// spreadsheet that opened it locks it), its rows are kept; they go in, in order, once it
// is free, by the next row or by a later try, which a clock set back does not hold up.
TEST_F(ReadingJournalTest, RowsThatCannotBeWrittenAreKeptAndWrittenLater) {
    auto now = at(15, 1);
    const fs::path day = path("2026-12-15.csv");
    fs::create_directory(day);
    ReadingJournal journal(folder(), [&now] { return now; });
    journal.recordReceived(kReading);
    now = at(15, 2);
    journal.recordOutcome(kReading, "delivered");
    EXPECT_TRUE(journal.hasKeptRows());
    EXPECT_TRUE(journal.takeFailureToReport());

    fs::remove_all(day);
    EXPECT_FALSE(journal.writeKeptRows()) << "tried again within a second of the last try";
    now = at(15, 1);
    EXPECT_TRUE(journal.writeKeptRows()) << "the clock was set back";
    EXPECT_FALSE(journal.hasKeptRows());
    const std::vector<std::string> rows = rowsOf(contents(day));
    ASSERT_EQ(rows.size(), 3u); // the header and two rows
    EXPECT_NE(rows[1].find(",received,"), std::string::npos);
    EXPECT_NE(rows[2].find(",delivered,"), std::string::npos);
    EXPECT_FALSE(journal.takeFailureToReport());
}

// A full disk takes the header but not the row: the failure names the system's reason,
// and no part of the row stays.
TEST_F(ReadingJournalTest, AFullDiskIsReported) {
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "this system has no /dev/full";
    fs::create_symlink("/dev/full", path("2026-12-15.csv"));
    ReadingJournal journal(folder(), [] { return at(15); });
    journal.recordReceived(kReading);
    const auto message = journal.takeFailureToReport();
    ASSERT_TRUE(message);
    EXPECT_NE(message->find("No space left on device"), std::string::npos) << *message;
    EXPECT_TRUE(journal.hasKeptRows());
}
