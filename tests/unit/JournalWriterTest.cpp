// The journal's writer thread: a reading's "received" row is on the disk once its wait
// ends, every row goes in the order given, all are written before the writer has gone, and
// a journal that cannot be written is reported once, from the writer's thread.
#include "journal/JournalWriter.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <future>

#include <mutex>

using namespace kelvara;
using kelvara::test::contents;
using kelvara::test::rowsOf;
using kelvara::test::TestFolder;

namespace {

const auto kNoon = kelvara::test::timeAt(15, 11, 0, 0, 0);

Reading readingOf(const char* value) {
    Reading reading;
    reading.time = kNoon;
    reading.model = "RD-918";
    reading.line = std::string("D   ") + value;
    reading.values = {value};
    reading.steps = {{ReadingStep::Value, value}};
    return reading;
}

// The Outcome and Value 1 columns of each row after the header.
std::vector<std::string> outcomesAndValues(const std::string& text) {
    std::vector<std::string> kept;
    const std::vector<std::string> rows = rowsOf(text);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (std::size_t comma; (comma = rows[i].find(',', start)) != std::string::npos;
             start = comma + 1)
            fields.push_back(rows[i].substr(start, comma - start));
        kept.push_back(fields.at(4) + " " + fields.at(5));
    }
    return kept;
}

using JournalWriterTest = TestFolder;

} // namespace

TEST_F(JournalWriterTest, RowsGoInOrderAndTheReceivedRowBeforeItsWaitEnds) {
    const std::string day = (std::filesystem::u8path(folder()) / "2026-12-15.csv").u8string();
    ReadingJournal journal(folder(), [] { return kNoon; });
    {
        JournalWriter writer(journal, [](const std::string& message) { FAIL() << message; });
        const ReadingOutput::Kept received = writer.take(readingOf("1.45"), {});
        ASSERT_TRUE(received);
        received();
        EXPECT_EQ(outcomesAndValues(contents(std::filesystem::u8path(day))).size(), 1u)
            << "the received row is on the disk";
        writer.outcome(readingOf("1.45"), "delivered");
        // A line that goes to no cell has its outcome's row alone, with no wait.
        Reading rd914 = readingOf("D 1.52");
        rd914.steps.clear();
        EXPECT_FALSE(writer.take(rd914, {}));
        writer.outcome(rd914, "journalled");
        writer.lineNotTaken(readingOf("0.98"), "not delivered: too short");
        // Ended for a quit: the end comes once every row given before it is on the disk.
        std::promise<std::vector<std::string>> atTheEnd;
        writer.end(
            [&] { atTheEnd.set_value(outcomesAndValues(contents(std::filesystem::u8path(day)))); });
        EXPECT_EQ(atTheEnd.get_future().get(),
                  (std::vector<std::string>{"received 1.45", "delivered 1.45", "journalled D 1.52",
                                            "not delivered: too short 0.98"}));
    }
    EXPECT_EQ(outcomesAndValues(contents(std::filesystem::u8path(day))),
              (std::vector<std::string>{"received 1.45", "delivered 1.45", "journalled D 1.52",
                                        "not delivered: too short 0.98"}));
}

TEST_F(JournalWriterTest, AJournalThatCannotBeWrittenIsReportedOnceFromItsThread) {
    const auto blocked = path("journal");
    std::ofstream(blocked) << "a file";
    ReadingJournal journal(blocked.u8string(), [] { return kNoon; });
    std::mutex mutex;
    std::vector<std::string> reports;
    {
        JournalWriter writer(journal, [&](const std::string& message) {
            std::lock_guard<std::mutex> lock(mutex);
            reports.push_back(message);
        });
        writer.take(readingOf("1.45"), {})();
        writer.outcome(readingOf("1.45"), "delivered");
    }
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].rfind("The journal of readings cannot be written:", 0), 0u) << reports[0];
}
