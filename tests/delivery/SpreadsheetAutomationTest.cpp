/*
 * Runs SpreadsheetAutomation against a server that records instead of reaching a spreadsheet. Each
 * accepted call goes into one ordered log, and objects are numbered by kind, so a test can tell a
 * freshly fetched object from one kept from before. The two callbacks collect the status texts and
 * the states asked of the Excel button. A failure is planted under the exact text of a call; that
 * call then throws, and the log and the handles left behind show how far the method had got.
 */
#include "delivery/SpreadsheetAutomation.h"
#include "RecordingBackends.h"

#include <gtest/gtest.h>

#include <functional>

namespace kelvara {
namespace {

using Calls = std::vector<std::string>;

class SpreadsheetAutomationTest : public ::testing::Test {
protected:
    // The order of these members matters: the server keeps a reference to the log, and the
    // automation is handed the server and callbacks that write to the two vectors, so it is built
    // last and destroyed first.
    CallLog log;
    RecordingServer server{log};
    Calls statusTexts;
    std::vector<bool> excelEnabled;
    SpreadsheetAutomation automation{
        server,
        {[this](const std::string& text) { statusTexts.push_back(text); },
         [this](bool enabled) { excelEnabled.push_back(enabled); }}};

    // Brings the fixture to a running Excel and forgets the records of getting there. The object
    // counters in the log are not reset, so the application stays "app#1" in the calls a test
    // expects.
    void launch() {
        automation.StartExcel();
        log.calls.clear();
        statusTexts.clear();
        excelEnabled.clear();
    }
};

TEST_F(SpreadsheetAutomationTest, StartExcelCreatesShowsAndDisablesTheButton) {
    automation.StartExcel();

    EXPECT_EQ(log.calls, (Calls{"create Excel.Application", "app#1 put Visible=True"}));
    EXPECT_EQ(statusTexts, (Calls{"Launching Excel...", "Launched Excel."}));
    EXPECT_EQ(excelEnabled, std::vector<bool>{false});
    EXPECT_EQ(nameOf(automation.ExcelApp()), "app#1");
}

TEST_F(SpreadsheetAutomationTest, FailedStartExcelKeepsLaunchingTextAndButtonEnabled) {
    struct Case {
        std::string failing;
        std::string excelAppAfter;
    };
    // A failed creation stores nothing; a failed "Visible" comes after the new object
    // was stored, and a further press replaces it.
    for (const Case& c :
         {Case{"create Excel.Application", "empty"}, Case{"app#1 put Visible=True", "app#1"}}) {
        SCOPED_TRACE(c.failing);
        CallLog failingLog;
        // Planted by the call's exact text, so in the second case the creation still succeeds and
        // only showing the new object fails.
        failingLog.failures[c.failing] = ResultCode::kServerExecFailure;
        RecordingServer failingServer(failingLog);
        Calls texts;
        std::vector<bool> enabled;
        SpreadsheetAutomation failing(failingServer,
                                      {[&](const std::string& text) { texts.push_back(text); },
                                       [&](bool e) { enabled.push_back(e); }});

        EXPECT_THROW(failing.StartExcel(), EOleError);
        EXPECT_EQ(texts, Calls{"Launching Excel..."});
        EXPECT_TRUE(enabled.empty());
        EXPECT_EQ(nameOf(failing.ExcelApp()), c.excelAppAfter);

        // The press after the failure must store a new object. A refused creation used up no
        // number, so the handle goes from "empty" to "app#1"; after a refused "Visible" the number
        // 1 is taken, and it goes from "app#1" to "app#2".
        failingLog.failures.clear();
        failing.StartExcel();
        EXPECT_EQ(texts.back(), "Launched Excel.");
        EXPECT_EQ(enabled, std::vector<bool>{false});
        EXPECT_NE(nameOf(failing.ExcelApp()), c.excelAppAfter);
    }
}

TEST_F(SpreadsheetAutomationTest, WithoutExcelEveryCallFailsWithoutReachingTheSpreadsheet) {
    try {
        automation.Start();
        FAIL() << "Start did not throw";
    } catch (const EOleError& error) {
        EXPECT_EQ(error.resultCode(), ResultCode::kNoObject);
        // The message has to name the member that was asked of the empty handle, here the first
        // one Start needs.
        EXPECT_NE(error.Message().find("\"ActiveWorkbook\""), std::string::npos) << error.Message();
    }
    EXPECT_THROW(automation.PutCellValue("1.23"), EOleError);

    // No failure is planted in this test, so an empty log means that nothing was asked of the
    // server at all, not that it refused.
    EXPECT_TRUE(log.calls.empty());
    EXPECT_TRUE(automation.Workbook().isEmpty());
    EXPECT_TRUE(automation.Sheet().isEmpty());
    EXPECT_TRUE(automation.Cell().isEmpty());
}

TEST_F(SpreadsheetAutomationTest, StartTakesTheActiveWorkbookAndItsActiveSheet) {
    launch();
    automation.Start();
    // The second Start shows that nothing is reused: both workbook and sheet are fetched again,
    // and the handles end on number 2.
    automation.Start();

    EXPECT_EQ(log.calls, (Calls{"app#1 get ActiveWorkbook", "ActiveWorkbook#1 get ActiveSheet",
                                "app#1 get ActiveWorkbook", "ActiveWorkbook#2 get ActiveSheet"}));
    EXPECT_EQ(nameOf(automation.Workbook()), "ActiveWorkbook#2");
    EXPECT_EQ(nameOf(automation.Sheet()), "ActiveSheet#2");
}

TEST_F(SpreadsheetAutomationTest, EveryValueShowsTheSpreadsheetAndAsksForTheActiveCellAnew) {
    launch();
    automation.PutCellValue("1.23");
    automation.PutCellValue("");

    // Visible is put before each value, not just the first, and an empty text is still written to
    // the cell rather than skipped.
    EXPECT_EQ(log.calls, (Calls{"app#1 put Visible=True", "app#1 get ActiveCell",
                                "ActiveCell#1 put Value=1.23", "app#1 put Visible=True",
                                "app#1 get ActiveCell", "ActiveCell#2 put Value="}));
    EXPECT_EQ(nameOf(automation.Cell()), "ActiveCell#2");
}

TEST_F(SpreadsheetAutomationTest, FailedCallKeepsTheHandlesPreviousContentAndStopsThere) {
    struct Case {
        std::string failing;
        Calls callsAfterFailure;
        std::string cell;
    };
    // A refused call is not logged, so each list ends just before the failing one. The cell handle
    // changes as soon as ActiveCell answers: a refusal up to that point leaves "ActiveCell#1" from
    // the first value, while a refused write comes too late and leaves "ActiveCell#2".
    const Case cases[] = {
        {"app#1 put Visible=True", {}, "ActiveCell#1"},
        {"app#1 get ActiveCell", {"app#1 put Visible=True"}, "ActiveCell#1"},
        {"ActiveCell#2 put Value=2",
         {"app#1 put Visible=True", "app#1 get ActiveCell"},
         "ActiveCell#2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        CallLog caseLog;
        RecordingServer caseServer(caseLog);
        SpreadsheetAutomation put(caseServer, {[](const std::string&) {}, [](bool) {}});
        put.StartExcel();
        put.PutCellValue("1");
        caseLog.calls.clear();
        // Planted only after the first value has gone through, since "app#1 put Visible=True" is
        // also part of StartExcel and of that first value.
        caseLog.failures[c.failing] = ResultCode::kException;

        EXPECT_THROW(put.PutCellValue("2"), EOleError);
        EXPECT_EQ(caseLog.calls, c.callsAfterFailure);
        EXPECT_EQ(nameOf(put.Cell()), c.cell);
    }
}

TEST_F(SpreadsheetAutomationTest, FailedActiveSheetKeepsThePreviousSheet) {
    launch();
    automation.Start();
    // The number 2 lets the first Start pass and stops the second between its two steps. The
    // workbook has been replaced by then, so the handles end up from different runs: workbook 2
    // with sheet 1.
    log.failures["ActiveWorkbook#2 get ActiveSheet"] = ResultCode::kException;

    EXPECT_THROW(automation.Start(), EOleError);
    EXPECT_EQ(nameOf(automation.Workbook()), "ActiveWorkbook#2");
    EXPECT_EQ(nameOf(automation.Sheet()), "ActiveSheet#1");
}

TEST_F(SpreadsheetAutomationTest, OnlyALostSpreadsheetEnablesTheExcelButtonAgain) {
    launch();
    // Visible is the first call PutCellValue makes, so the failure comes before any cell is asked
    // for. kException is an error from a server that still answers, so the button must not be
    // enabled.
    log.failures["app#1 put Visible=True"] = ResultCode::kException;
    EXPECT_THROW(automation.PutCellValue("1"), EOleError);
    EXPECT_TRUE(excelEnabled.empty());

    // Every code with which COM says the server has gone.
    for (std::uint32_t gone :
         {ResultCode::kDisconnected, ResultCode::kServerUnavailable, ResultCode::kCallFailed}) {
        // Cleared for each code, so the comparison below proves one single call with true for that
        // code.
        excelEnabled.clear();
        log.failures["app#1 put Visible=True"] = gone;
        EXPECT_THROW(automation.PutCellValue("1"), EOleError);
        EXPECT_EQ(excelEnabled, std::vector<bool>{true}) << resultCodeText(gone);
    }
}

// Excel started through automation has no workbook open: the operator is told so, not
// to launch Excel, which is running already.
TEST_F(SpreadsheetAutomationTest, WithoutAWorkbookTheMessageSaysSo) {
    launch();
    log.noObject = {"app#1 get ActiveWorkbook", "app#1 get ActiveCell"};
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"press Start again", [this] { automation.Start(); }},
        {"the reading goes into its active cell", [this] { automation.PutCellValue("1.45"); }},
    };
    // Both messages open alike and differ in their ending, which tells the operator how to go on
    // after the call that failed.
    for (const auto& [then, call] : calls) {
        try {
            call();
            ADD_FAILURE() << "no failure";
        } catch (const EOleError& error) {
            EXPECT_EQ(error.resultCode(), ResultCode::kNoObject);
            EXPECT_EQ(
                error.Message(),
                std::string("Excel has no workbook open: open or create one in Excel, then ") +
                    then);
        }
    }
    EXPECT_TRUE(automation.Workbook().isEmpty());
    EXPECT_TRUE(automation.Cell().isEmpty());
}

} // namespace
} // namespace kelvara
