// The journal beside a spreadsheet that has opened the day's file: Excel opens a CSV file
// so that other programs may read it but not write it. No row may be lost meanwhile.
#include "TestFolder.h"
#include "journal/ReadingJournal.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace kelvara;
using kelvara::test::contents;
using kelvara::test::rowsOf;
using kelvara::test::TestFolder;
using kelvara::test::timeAt;

using JournalLockTest = TestFolder;

TEST_F(JournalLockTest, RowsWaitWhileAnotherProgramHoldsTheFileAndAreWrittenAfter) {
    auto now = timeAt(15, 9, 0, 0, 0);
    const auto day = path("2026-12-15.csv");
    const JournalReading reading{now, "X-Rite All", "", {"1.45"}};
    ReadingJournal journal(folder(), [&now] { return now; });
    journal.recordReceived(reading);

    const HANDLE held = ::CreateFileW(day.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    journal.recordOutcome(reading, "delivered");
    journal.recordReceived(reading);
    EXPECT_TRUE(journal.hasKeptRows());
    const auto message = journal.takeFailureToReport();
    ASSERT_TRUE(message);
    EXPECT_NE(message->find("writes them once it can"), std::string::npos) << *message;
    ::CloseHandle(held);

    now += std::chrono::seconds(2);
    EXPECT_TRUE(journal.writeKeptRows());
    const std::vector<std::string> rows = rowsOf(contents(day));
    ASSERT_EQ(rows.size(), 4u); // the header and three rows
    EXPECT_NE(rows[1].find(",received,"), std::string::npos);
    EXPECT_NE(rows[2].find(",delivered,"), std::string::npos);
    EXPECT_NE(rows[3].find(",received,"), std::string::npos);
}
