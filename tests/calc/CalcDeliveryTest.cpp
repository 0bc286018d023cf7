// Delivery into a real LibreOffice Calc: on a private X display with a window manager,
// with a fresh office profile, and the cells read back through python3-uno. The office
// runs on the interface that SAL_USE_VCLPLUGIN names (x11 "gen" or "gtk3"); the suite
// runs once for each.
#include "TestProcess.h"
#include "VirtualDesktop.h"
#include "capture/InstrumentModels.h"
#include "capture/ReadingCapture.h"
#include "capture/ReadingCodes.h"
#include "delivery/Delivery.h"
#include "delivery/OleError.h"
#include "delivery/ReadingDocument.h"
#include "delivery/SpreadsheetInput.h"
#include "delivery/WaitReason.h"
#include "delivery/WindowSystem.h"
#include "delivery/office/AutomationServer_uno.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace kelvara {
namespace {

using Lines = std::vector<std::string>;

// Everything the tests share: one display, one profile, one delivery as the window owns
// it. The office that the delivery starts lives across tests, as it would for an
// operator; it is closed (documents first, without saving) and ended at the end.
struct CalcSession {
    test::VirtualDesktop desktop;
    std::string profile;
    std::string pipe = "kelvara-test-" + std::to_string(getpid());
    CalcAutomationServer* server = nullptr;
    Lines statusTexts;
    std::vector<bool> excelEnabled;
    int enterKeyChoice = kLineEndEnter;
    // What the operator does as the next key goes out, after the value before it landed.
    std::function<void()> beforeKey;
    std::unique_ptr<Delivery> delivery;

    CalcSession() {
        // The locale of the environment, as the window's toolkit takes it. One that the
        // system lacks would leave the program in the C locale, and the run would not be
        // the one it is named for (the comma-decimal one).
        if (!std::setlocale(LC_ALL, "")) {
            const char* named = std::getenv("LC_ALL");
            throw std::runtime_error(std::string("the locale ") + (named ? named : "of LANG") +
                                     " is not installed (scripts/setup generates de_DE.UTF-8)");
        }
        // Where the look into Calc is found, for the processes started below.
        setenv("PYTHONPATH", KELVARA_PYTHON_TOOLS, 1);
        char folder[] = "/tmp/kelvara-calc-XXXXXX";
        profile = mkdtemp(folder);
        auto calc =
            std::make_unique<CalcAutomationServer>(CalcLaunchOptions{"soffice", pipe, profile});
        server = calc.get();
        delivery = std::make_unique<Delivery>(
            std::move(calc), makeWindowSystem(),
            ExcelCommandView{[this](const std::string& text) { statusTexts.push_back(text); },
                             [this](bool enabled) { excelEnabled.push_back(enabled); }},
            [this] {
                if (beforeKey) {
                    std::exchange(beforeKey, nullptr)();
                }
                return enterKeyChoice;
            });
    }

    ~CalcSession() {
        if (!server->runningProcessIds().empty()) {
            try {
                calc({"quit"});
            } catch (const std::exception&) {
                // ended below by process id
            }
        }
        endOffices();
        delivery.reset();
        std::filesystem::remove_all(profile);
    }

    // Carries out what the delivery has queued, as the window's timer does; false if
    // it does not get there within `timeout`. Failures propagate.
    bool deliver(std::chrono::seconds timeout = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (const auto wait = delivery->Advance()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(*wait);
        }
        return true;
    }

    // The operator at the office's window: its keys typed with XTest ("ctrl+1" opens
    // Format Cells, "a", "Escape" ...), with the office's window of that title in front
    // (the document window unless another is named).
    void operatorTypes(const Lines& keys, const std::string& title = "LibreOffice Calc$") {
        const std::string window =
            test::runProgram({"xdotool", "search", "--onlyvisible", "--name", title});
        test::runProgram(
            {"xdotool", "windowactivate", "--sync", window.substr(0, window.find('\n'))});
        Lines argv = {"xdotool", "key", "--delay", "50"};
        argv.insert(argv.end(), keys.begin(), keys.end());
        test::runProgram(argv);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }

    // What the look into Calc (kelvara_session.calc_cells) answers about the office.
    std::string calc(const Lines& command) {
        Lines argv = {"/usr/bin/python3", "-m", "kelvara_session.calc_cells", pipe};
        argv.insert(argv.end(), command.begin(), command.end());
        return test::runProgram(argv);
    }

    // Waits for the offices the delivery started to end; ends them by their ids (and
    // the office process below each launcher) if they do not.
    void endOffices() {
        for (int pid : server->runningProcessIds()) {
            if (!test::awaitChild(pid, std::chrono::seconds(20))) {
                for (pid_t office : test::childrenOf(pid)) {
                    kill(office, SIGKILL);
                }
                test::endChild(pid);
            }
        }
    }
};

CalcSession* session = nullptr;

// Runs `end` as it goes, also when a failed assertion leaves the test early.
class AtScopeEnd {
public:
    explicit AtScopeEnd(std::function<void()> end) : end_(std::move(end)) {}
    ~AtScopeEnd() {
        try {
            end_();
        } catch (const std::exception& error) {
            ADD_FAILURE() << "cleaning up: " << error.what();
        }
    }
    AtScopeEnd(const AtScopeEnd&) = delete;
    AtScopeEnd& operator=(const AtScopeEnd&) = delete;

private:
    std::function<void()> end_;
};

class CalcEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        try {
            session = new CalcSession;
        } catch (const std::exception& error) {
            // A fatal failure here skips every test.
            FAIL() << "cannot set up the display and the office: " << error.what();
        }
    }
    void TearDown() override {
        delete session;
        session = nullptr;
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new CalcEnvironment);

class CalcDeliveryTest : public ::testing::Test {
protected:
    // Whether `condition` holds within a few seconds: the office shows what it was told
    // a little later.
    template <class Condition> static bool eventually(Condition&& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    // Whether only `offices` run within a few seconds: the soffice that Excel starts while
    // an office runs hands its request over and ends, a moment after the office has
    // opened the spreadsheet.
    bool onlyRunning(const std::vector<int>& offices) {
        return eventually([&] { return s.server->runningProcessIds() == offices; });
    }

    CalcSession& s = *session;
    Delivery& delivery = *session->delivery;

    void SetUp() override {
        if (s.server->runningProcessIds().empty()) {
            delivery.StartExcel();
        }
        s.enterKeyChoice = kLineEndEnter;
        s.calc({"reset"});
    }

    // Takes a line as the instrument sends it and hands its reading to the delivery, as
    // the spreadsheet's output does.
    void hand(ReadingCapture& capture, const std::string& line, int model,
              int colour = kColorDirect) {
        const std::vector<TakenLine> taken = capture.PacketReceived(line + "\r\n", model, colour);
        ASSERT_EQ(taken.size(), 1u) << line;
        ReplaySteps(taken[0].reading, delivery);
        delivery.Beep();
    }

    // Feeds the lines to a fresh capture engine as an instrument would, each reading
    // delivered before the next.
    void measure(const Lines& lines, int model, int colour = kColorDirect) {
        ReadingCapture capture("Kelvara");
        for (const std::string& line : lines) {
            hand(capture, line, model, colour);
            ASSERT_TRUE(s.deliver()) << line;
        }
    }
};

// Starts from no office at all, whatever ran before: the launch is this test's own.
class CalcLaunchTest : public CalcDeliveryTest {
protected:
    void SetUp() override {
        if (!s.server->runningProcessIds().empty()) {
            s.calc({"quit"});
            s.endOffices();
        }
        ASSERT_TRUE(s.server->runningProcessIds().empty());
        s.statusTexts.clear();
        s.excelEnabled.clear();
    }
};

TEST_F(CalcLaunchTest, StartExcelLaunchesCalcAndShowsIt) {
    delivery.StartExcel();
    EXPECT_EQ(s.statusTexts, (Lines{"Launching Excel...", "Launched Excel."}));
    EXPECT_EQ(s.excelEnabled, std::vector<bool>{false});
    EXPECT_EQ(s.server->runningProcessIds().size(), 1u);
    EXPECT_EQ(s.calc({"shown"}), "visible\n");

    delivery.Start();
    EXPECT_FALSE(delivery.automation().Sheet().isEmpty());

    // Every value shows the spreadsheet again.
    s.calc({"hide"});
    ASSERT_EQ(s.calc({"shown"}), "hidden\n");
    delivery.PutCellValue("1");
    ASSERT_TRUE(s.deliver());
    EXPECT_EQ(s.calc({"shown"}), "visible\n");
}

TEST_F(CalcDeliveryTest, ReadingsFillTheirRowsAsNumbers) {
    struct Case {
        const char* model;
        int modelIndex;
        int colour;
        Lines lines;
        const char* range;
        std::string cells;
        const char* cursorAfter;
    };
    const Case cases[] = {
        {"Macbeth RD-1151PB, C M Y K",
         kMacbethRd1151pb,
         kColorCmyk,
         {"  1.45  0.12  0.45  0.78", "  1.50  0.03  1.05  0.60"},
         "A1:D2",
         "A1 NUMBER 0.12\nB1 NUMBER 0.45\nC1 NUMBER 0.78\nD1 NUMBER 1.45\n"
         "A2 NUMBER 0.03\nB2 NUMBER 1.05\nC2 NUMBER 0.6\nD2 NUMBER 1.5\n",
         "$Sheet1.$A$3"},
        {"X-Rite 504 All",
         kXRite504All,
         kColorDirect,
         {"  0.12   0.34   0.56   0.78", "  1.01   1.02   1.03   1.04"},
         "A1:D2",
         "A1 NUMBER 0.12\nB1 NUMBER 0.34\nC1 NUMBER 0.56\nD1 NUMBER 0.78\n"
         "A2 NUMBER 1.01\nB2 NUMBER 1.02\nC2 NUMBER 1.03\nD2 NUMBER 1.04\n",
         "$Sheet1.$A$3"},
        {"Macbeth RD-918",
         kMacbethRd918,
         kColorDirect,
         {"   1.234", "   -0.05"},
         "A1:B2",
         "A1 NUMBER 1.234\nB1 EMPTY\nA2 NUMBER -0.05\nB2 EMPTY\n",
         "$Sheet1.$A$3"},
        // The program writes this value itself, with its locale's decimal mark.
        {"TC-6DS Density",
         kTc6dsDensity,
         kColorDirect,
         {"\x05\x03\x02\x01\x00\x00"},
         "A1:A2",
         "A1 NUMBER 1.235\nA2 EMPTY\n",
         "$Sheet1.$A$2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        s.calc({"reset"});
        measure(c.lines, c.modelIndex, c.colour);
        EXPECT_EQ(s.calc({"cells", c.range}), c.cells);
        EXPECT_EQ(s.calc({"cursor"}), std::string(c.cursorAfter) + "\n");
    }
}

TEST_F(CalcDeliveryTest, WithTabAsLineEndSingleValuesFillARow) {
    s.enterKeyChoice = kLineEndTab;
    measure({"   1.111", "   2.222", "   3.333"}, kMacbethRd918);

    EXPECT_EQ(s.calc({"cells", "A1:D2"}),
              "A1 NUMBER 1.111\nB1 NUMBER 2.222\nC1 NUMBER 3.333\nD1 EMPTY\n"
              "A2 EMPTY\nB2 EMPTY\nC2 EMPTY\nD2 EMPTY\n");
    EXPECT_EQ(s.calc({"cursor"}), "$Sheet1.$D$1\n");
}

TEST_F(CalcDeliveryTest, OnlyNumbersBecomeNumbersAndFormulasStayText) {
    const Lines values = {"=1+1", "@SUM(1;2)", "-A1", "+A1", "", " 0.45", "1,5"};
    for (const std::string& value : values) {
        delivery.PutCellValue(value);
        delivery.SendKey(kMoveLineEnd);
    }
    ASSERT_TRUE(s.deliver());

    // "1,5" is a number only where the comma is the decimal mark.
    const bool commaDecimal = std::localeconv()->decimal_point == std::string(",");
    EXPECT_EQ(s.calc({"cells", "A1:A7"}),
              std::string("A1 TEXT =1+1\nA2 TEXT @SUM(1;2)\nA3 TEXT -A1\nA4 TEXT +A1\nA5 EMPTY\n"
                          "A6 NUMBER 0.45\n") +
                  (commaDecimal ? "A7 NUMBER 1.5\n" : "A7 TEXT 1,5\n"));
}

// Forty values queued at once: each lands in its own cell, since every key is confirmed
// by the office before the next value is written.
TEST_F(CalcDeliveryTest, ValuesNeverOvertakeTheKeysBeforeThem) {
    std::string expected;
    for (int row = 1; row <= 10; ++row) {
        for (char column = 'A'; column <= 'D'; ++column) {
            const std::string number = std::to_string(row * 10 + (column - 'A'));
            delivery.PutCellValue(number);
            delivery.SendKey(column == 'D' ? kMoveLineEnd : kMoveRight);
            expected += column + std::to_string(row) + " NUMBER " + number + ".0\n";
        }
        delivery.SendKeySequence("222");
    }
    ASSERT_TRUE(s.deliver());
    EXPECT_EQ(s.calc({"cells", "A1:D10"}), expected);
    EXPECT_EQ(s.calc({"cursor"}), "$Sheet1.$A$11\n");
}

// The operator is busy in the office when a reading comes: nothing is written or moved
// meanwhile, the status says why, and the reading lands, complete, once the office is
// ready again.
TEST_F(CalcDeliveryTest, AReadingWaitsWhileTheOfficeIsBusy) {
    struct Case {
        const char* name;
        Lines busy; // what the operator types first
        Lines done; // and to end it
        const char* waitingFor;
        std::string cells; // A1:D2 afterwards
    };
    const Case cases[] = {
        {"Format Cells open",
         {"ctrl+1"},
         {"Escape"},
         "a dialog is open in the spreadsheet",
         "A1 NUMBER 0.45\nB1 NUMBER 0.78\nC1 NUMBER 1.45\nD1 NUMBER 0.12\n"
         "A2 EMPTY\nB2 EMPTY\nC2 EMPTY\nD2 EMPTY\n"},
        // The operator's own text goes into A1 with Enter; the reading follows it.
        {"a cell being edited",
         {"x", "y"},
         {"Return"},
         "a cell is being edited in the spreadsheet",
         "A1 TEXT xy\nB1 EMPTY\nC1 EMPTY\nD1 EMPTY\n"
         "A2 NUMBER 0.45\nB2 NUMBER 0.78\nC2 NUMBER 1.45\nD2 NUMBER 0.12\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.calc({"reset"});
        s.operatorTypes(c.busy);
        ReadingCapture capture("Kelvara");
        hand(capture, " 0.12  0.45  0.78  1.45", kXRiteAll);
        for (int i = 0; i < 5; ++i) {
            const auto wait = delivery.Advance();
            ASSERT_TRUE(wait);
            std::this_thread::sleep_for(*wait);
        }
        EXPECT_EQ(delivery.WaitingFor(), c.waitingFor);
        EXPECT_TRUE(delivery.Stalled());
        const std::string untouched = s.calc({"cells", "B1:D1"});
        EXPECT_EQ(untouched, "B1 EMPTY\nC1 EMPTY\nD1 EMPTY\n");

        s.operatorTypes(c.done);
        ASSERT_TRUE(s.deliver());
        EXPECT_EQ(s.calc({"cells", "A1:D2"}), c.cells);
    }
}

// The operator has opened a modal dialog in the office (Format Cells) and clicked the
// program's own window, so that the window system sees no dialog: the office itself tells
// of it. Nothing is written while it is open, whether it opened before the reading or
// between a value and the key after it, which then waits. The reading given up (Reset)
// and the dialog closed, the next reading writes over nothing.
TEST_F(CalcDeliveryTest, ADialogBehindTheProgramsWindowHoldsTheReadingAndNothingIsWrittenOver) {
    struct Case {
        const char* name;
        bool betweenValueAndKey; // the dialog opens as the key after the value goes out
        std::size_t landed;      // of the reading given up
        std::string cells;       // A1:A3 after the next reading
        const char* cursorAfter;
    };
    const Case cases[] = {
        {"opened before the reading", false, 0, "A1 NUMBER 6.01\nA2 EMPTY\nA3 EMPTY\n",
         "$Sheet1.$A$2"},
        {"opened between a value and its key", true, 1,
         "A1 NUMBER 5.01\nA2 NUMBER 6.01\nA3 EMPTY\n", "$Sheet1.$A$3"},
    };
    using State = SpreadsheetInput::State;
    SpreadsheetInput& input = *delivery.automation().ExcelApp().object()->input();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.calc({"reset"});
        test::OwnWindow own;
        // A dialog or a reading left by a failed assertion would hold every later test.
        const AtScopeEnd cleanUp([&] {
            s.beforeKey = nullptr;
            delivery.DiscardReading();
            if (input.state() == State::DialogOpen) {
                s.operatorTypes({"Escape"}, "^Format Cells$");
            }
        });
        const auto openDialog = [&] {
            s.operatorTypes({"ctrl+1"});
            own.toFront();
            EXPECT_TRUE(eventually([&] { return input.state() == State::DialogOpen; }));
        };
        if (c.betweenValueAndKey) {
            s.beforeKey = openDialog;
        } else {
            openDialog();
        }
        ReadingCapture capture("Kelvara");
        hand(capture, "   5.010", kMacbethRd918);
        for (int i = 0; i < 5; ++i) {
            const auto wait = delivery.Advance();
            ASSERT_TRUE(wait);
            std::this_thread::sleep_for(*wait);
        }
        EXPECT_EQ(makeWindowSystem()->windowInFront(), FrontWindow::Own);
        EXPECT_EQ(delivery.WaitingFor(), WaitReason::kDialogOpen);
        EXPECT_EQ(s.calc({"cells", "A1:A2"}),
                  std::string(c.landed ? "A1 NUMBER 5.01\n" : "A1 EMPTY\n") + "A2 EMPTY\n");
        const auto given = delivery.DiscardReading();
        ASSERT_TRUE(given);
        EXPECT_EQ(given->landed, c.landed);
        EXPECT_EQ(given->lastValueKeyTaken, c.landed == 0);
        EXPECT_EQ(s.calc({"cursor"}), "$Sheet1.$A$1\n");

        s.operatorTypes({"Escape"}, "^Format Cells$");
        EXPECT_TRUE(eventually([&] { return input.state() == State::Ready; }));
        own.toFront();
        measure({"   6.010"}, kMacbethRd918);
        EXPECT_EQ(s.calc({"cells", "A1:A3"}), c.cells);
        EXPECT_EQ(s.calc({"cursor"}), std::string(c.cursorAfter) + "\n");
    }
}

// A reading's document is told apart from the office's other documents by identity:
// in front, behind another, or closed.
TEST_F(CalcDeliveryTest, TheReadingsDocumentIsFollowedBehindAndClosed) {
    using State = ReadingDocument::State;
    ReadingDocument& document = *delivery.automation().ExcelApp().object()->document();
    s.calc({"new"});
    document.pin();
    EXPECT_EQ(document.pinned(), State::InFront);
    s.calc({"other-to-front"});
    EXPECT_TRUE(eventually([&] { return document.pinned() == State::Behind; }));
    s.calc({"other-to-front"});
    EXPECT_TRUE(eventually([&] { return document.pinned() == State::InFront; }));
    s.calc({"close-front"});
    EXPECT_TRUE(eventually([&] { return document.pinned() == State::Closed; }));
    document.unpin();
    EXPECT_EQ(document.pinned(), State::InFront);
}

// A document of the program's journal folder in front takes no reading: it waits, with
// the reason, and lands in a worksheet once that is in front.
TEST_F(CalcDeliveryTest, TheJournalInFrontTakesNoReading) {
    const std::filesystem::path folder = s.profile + "/journal"; // goes with the profile
    std::filesystem::create_directories(folder);
    delivery.RefuseFiles([folder](const std::string& file) {
        return std::filesystem::path(file).parent_path() == folder;
    });
    s.calc({"save-as", (folder / "2026-12-16.ods").string()});

    delivery.PutCellValue("1.5");
    delivery.SendKey(kMoveLineEnd);
    for (int i = 0; i < 3; ++i) {
        const auto wait = delivery.Advance();
        ASSERT_TRUE(wait);
        std::this_thread::sleep_for(*wait);
    }
    EXPECT_EQ(delivery.WaitingFor(), WaitReason::kJournalInFront);
    EXPECT_EQ(s.calc({"cells", "A1"}), "A1 EMPTY\n");

    s.calc({"new"});
    ASSERT_TRUE(s.deliver());
    EXPECT_EQ(s.calc({"cells", "A1:A2"}), "A1 NUMBER 1.5\nA2 EMPTY\n");
    s.calc({"close-front"});
    EXPECT_EQ(s.calc({"cells", "A1"}), "A1 EMPTY\n") << "the journal's document is untouched";
    delivery.RefuseFiles({});
    std::filesystem::remove_all(folder);
}

// An office without a spreadsheet: the value waits and says why, with no box; Excel then
// reaches the running office (the new soffice hands its request over and ends), which
// opens a spreadsheet, and the value lands.
TEST_F(CalcDeliveryTest, WithoutASpreadsheetTheValueWaitsAndExcelOpensOne) {
    const std::vector<int> offices = s.server->runningProcessIds();
    s.calc({"close"});
    delivery.PutCellValue("1.5");
    EXPECT_FALSE(s.deliver(std::chrono::seconds(1)));
    EXPECT_EQ(delivery.WaitingFor(), WaitReason::kNoSpreadsheetInFront);
    EXPECT_EQ(delivery.FailingWith(), "");

    delivery.StartExcel();
    EXPECT_TRUE(onlyRunning(offices)) << "a second office was started";
    s.calc({"reset"});
    ASSERT_TRUE(s.deliver());
    EXPECT_EQ(s.calc({"cells", "A1"}), "A1 NUMBER 1.5\n");
}

// Excel pressed while the office runs, again and again: the office is never reported
// closed, and readings go on landing.
TEST_F(CalcDeliveryTest, ExcelAgainWhileTheOfficeRunsKeepsItsConnection) {
    const std::vector<int> offices = s.server->runningProcessIds();
    constexpr int kPresses = 5;
    for (int press = 0; press < kPresses; ++press) {
        delivery.StartExcel();
    }
    EXPECT_TRUE(onlyRunning(offices)) << "a second office was started";
    s.statusTexts.clear();
    delivery.CheckSpreadsheet();
    EXPECT_EQ(s.statusTexts, Lines{}) << "the running office was reported closed";

    s.calc({"reset"});
    delivery.PutCellValue("2.5");
    ASSERT_TRUE(s.deliver());
    EXPECT_EQ(s.calc({"cells", "A1"}), "A1 NUMBER 2.5\n");
}

// Excel pressed while the office runs: a spreadsheet in front is the operator's, and the
// next reading lands there, under the operator's value; an office with no document open
// gets a new spreadsheet, which takes it.
struct ExcelOnARunningOffice {
    const char* name;
    bool documentOpen;
};

const ExcelOnARunningOffice kExcelOnARunningOffice[] = {{"SpreadsheetInFront", true},
                                                        {"NoDocumentOpen", false}};

class ExcelOnARunningOfficeTest : public CalcDeliveryTest,
                                  public ::testing::WithParamInterface<ExcelOnARunningOffice> {};

TEST_P(ExcelOnARunningOfficeTest, TheNextReadingLandsInTheSpreadsheetInFront) {
    const bool open = GetParam().documentOpen;
    if (open) {
        s.calc({"type", "7", "Return"}); // the operator's value in A1, the cursor on A2
    } else {
        s.calc({"close"});
    }
    const std::string documents = s.calc({"documents"});
    const std::vector<int> offices = s.server->runningProcessIds();
    delivery.StartExcel();
    // A soffice started meanwhile hands its request to the office and ends.
    ASSERT_TRUE(onlyRunning(offices));
    EXPECT_EQ(s.calc({"documents"}), open ? documents : "1\n");

    ReadingCapture capture("Kelvara");
    hand(capture, "   2.500", kMacbethRd918);
    ASSERT_TRUE(s.deliver());
    EXPECT_EQ(s.calc({"cells", "A1:A2"}),
              open ? "A1 NUMBER 7.0\nA2 NUMBER 2.5\n" : "A1 NUMBER 2.5\nA2 EMPTY\n");
}

INSTANTIATE_TEST_SUITE_P(Calc, ExcelOnARunningOfficeTest,
                         ::testing::ValuesIn(kExcelOnARunningOffice),
                         [](const auto& info) { return std::string(info.param.name); });

// The two ways an office goes away in the middle of a run of readings: the operator
// closes it, or it dies (here: SIGKILL to every process below the launcher).
struct OfficeLoss {
    const char* name;
    void (*lose)(CalcSession&);
};

const OfficeLoss kOfficeLosses[] = {
    {"ClosedByTheOperator", [](CalcSession& s) { s.calc({"quit"}); }},
    {"Killed",
     [](CalcSession& s) {
         for (int pid : s.server->runningProcessIds()) {
             const std::vector<pid_t> offices = test::descendantsOf(pid);
             EXPECT_FALSE(offices.empty()) << "no office process below the launcher " << pid;
             for (pid_t office : offices) {
                 kill(office, SIGKILL);
             }
         }
     }},
};

class OfficeLossTest : public CalcDeliveryTest, public ::testing::WithParamInterface<OfficeLoss> {};

// Each case ends the office in the middle of a run; the next test's SetUp launches it
// again.
TEST_P(OfficeLossTest, TheReadingFailsOnceAndLandsAfterExcel) {
    ReadingCapture capture("Kelvara");
    hand(capture, "   1.111", kMacbethRd918);
    ASSERT_TRUE(s.deliver());

    GetParam().lose(s);
    s.endOffices();
    ASSERT_TRUE(s.server->runningProcessIds().empty());
    // The Excel button comes back as the office goes, before any reading finds it gone.
    s.excelEnabled.clear();
    EXPECT_TRUE(eventually([&] {
        delivery.CheckSpreadsheet();
        return !s.excelEnabled.empty();
    }));
    EXPECT_EQ(s.excelEnabled, std::vector<bool>{true});
    EXPECT_EQ(s.statusTexts.back(), "The spreadsheet has closed. Press Excel to launch it again.");
    s.excelEnabled.clear();

    hand(capture, "   2.222", kMacbethRd918);
    try {
        s.deliver();
        FAIL() << "the value went nowhere without an error";
    } catch (const EOleError& error) {
        EXPECT_EQ(error.resultCode(), ResultCode::kDisconnected);
        // In the operator's words: the office's own text is for the diagnostic log.
        EXPECT_NE(error.Message().find("closed"), std::string::npos) << error.Message();
        EXPECT_EQ(error.Message().find("Exception"), std::string::npos) << error.Message();
    }
    // The failed step is tried again, without a second message.
    EXPECT_EQ(delivery.Advance(), Delivery::kRetryInterval);
    EXPECT_EQ(delivery.Advance(), Delivery::kRetryInterval);
    // Every failed try finds the office gone and keeps the Excel button enabled.
    EXPECT_EQ(s.excelEnabled, std::vector<bool>(3, true));

    delivery.StartExcel();
    delivery.Start();
    ASSERT_TRUE(s.deliver());
    hand(capture, "   3.333", kMacbethRd918); // the next reading goes once this one is in
    ASSERT_TRUE(s.deliver());
    EXPECT_EQ(s.calc({"cells", "A1:A3"}), "A1 NUMBER 2.222\nA2 NUMBER 3.333\nA3 EMPTY\n");
}

INSTANTIATE_TEST_SUITE_P(Calc, OfficeLossTest, ::testing::ValuesIn(kOfficeLosses),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kelvara
