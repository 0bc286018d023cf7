#include "delivery/Delivery.h"
#include "RecordingBackends.h"
#include "capture/DispatchReading.h"
#include "capture/InstrumentModels.h"
#include "capture/ReadingCodes.h"
#include "common/Diagnostics.h"
#include "delivery/WaitReason.h"

#include <gtest/gtest.h>

namespace kelvara {
namespace {

using Calls = std::vector<std::string>;
using State = SpreadsheetInput::State;
using KeyState = SpreadsheetInput::KeyState;

// "X-Rite 3Color": three values along a row, then the line end and two Lefts.
const char kThreeColours[] = " 1.45  0.12  0.45";

Calls put(int cell, const std::string& value) {
    const std::string name = "ActiveCell#" + std::to_string(cell);
    return {"app#1 put Visible=True", "app#1 get ActiveCell", name + " put Value=" + value};
}

Calls operator+(Calls calls, const Calls& more) {
    calls.insert(calls.end(), more.begin(), more.end());
    return calls;
}

// A delivery over recording back ends with the spreadsheet launched, which tells its
// documents apart. With `input`, the spreadsheet takes keys through its own toolkit, as Calc
// does; otherwise it takes them through its window, as Excel does, whose cursor moves as
// each key moves it, and its documents are workbooks.
struct Fixture {
    CallLog log;
    RecordingInput input{log};
    RecordingWindow window{log};
    RecordingDocument document;
    FrontWindow front = FrontWindow::Office;
    int enterKeyChoice = kLineEndEnter;
    ManualClock clock;
    Calls statusTexts;
    std::vector<bool> excelEnabled;
    Delivery delivery;

    explicit Fixture(bool withInput)
        : delivery(
              std::make_unique<RecordingServer>(log, withInput ? &input : nullptr, &window,
                                                &document),
              std::make_unique<RecordingWindowSystem>(log, &front),
              {[this](const std::string& text) { statusTexts.push_back(text); },
               [this](bool enabled) { excelEnabled.push_back(enabled); }},
              [this] { return enterKeyChoice; }, clock.clock()) {
        window.now = clock.clock();
        if (!withInput) {
            document.wordsUsed = &ReadingDocument::kWorkbookWords;
        }
        delivery.StartExcel();
        log.calls.clear();
        statusTexts.clear();
        excelEnabled.clear();
    }

    Calls deliver(const std::string& line, int model) {
        DispatchReading(line, model, kColorDirect, delivery);
        delivery.Beep();
        EXPECT_TRUE(delivery.Delivering());
        deliverAll(delivery, clock, log);
        EXPECT_FALSE(delivery.Delivering());
        return log.calls;
    }
};

// Each value lands before its key moves on, in the table's order, and every key goes to
// the spreadsheet, whichever window is in front. Keys posted to Excel's window wait their
// pause; keys through the office's own input need none, since it confirms each. With Tab
// as the line end, no Left follows it.
TEST(DeliveryTest, AReadingGoesValueByValueWithItsKeys) {
    struct Case {
        const char* road;
        bool withInput;
        FrontWindow front;
        int enterKeyChoice;
        Calls calls;
    };
    const Calls posted = put(1, "1.45") + Calls{"wait 500", "key Right"} + put(2, "0.12") +
                         Calls{"wait 500", "key Right"} + put(3, "0.45");
    const Calls pressed = put(1, "1.45") + Calls{"press Right"} + put(2, "0.12") +
                          Calls{"press Right"} + put(3, "0.45");
    const Calls postedEnter = posted + Calls{"wait 500", "key Return", "wait 500", "key Left",
                                             "wait 500", "key Left",   "beep"};
    const Calls pressedEnter = pressed + Calls{"press Return", "press Left", "press Left", "beep"};
    const Case cases[] = {
        {"Excel, Enter", false, FrontWindow::Other, kLineEndEnter, postedEnter},
        {"Excel, Tab", false, FrontWindow::Other, kLineEndTab,
         posted + Calls{"wait 500", "key Tab", "beep"}},
        {"Excel, the program's own window in front", false, FrontWindow::Own, kLineEndEnter,
         postedEnter},
        {"Excel, no window in front", false, FrontWindow::Unknown, kLineEndEnter, postedEnter},
        {"office, Enter", true, FrontWindow::Office, kLineEndEnter, pressedEnter},
        {"office, Tab", true, FrontWindow::Office, kLineEndTab,
         pressed + Calls{"press Tab", "beep"}},
        {"office, the program's own window in front", true, FrontWindow::Own, kLineEndEnter,
         pressedEnter},
        {"office, no window system", true, FrontWindow::Unknown, kLineEndEnter, pressedEnter},
        {"office, another program in front", true, FrontWindow::Other, kLineEndEnter, pressedEnter},
        {"office, another program in front, Tab", true, FrontWindow::Other, kLineEndTab,
         pressed + Calls{"press Tab", "beep"}},
    };
    for (const Case& c : cases) {
        Fixture f(c.withInput);
        f.front = c.front;
        f.enterKeyChoice = c.enterKeyChoice;
        EXPECT_EQ(f.deliver(kThreeColours, kXRite3Color), c.calls) << c.road;
    }
}

// Excel not ready (a cell being edited, a dialog open, a call answered as busy) holds the
// reading, value and key alike, with the reason for the status bar and no failure; it
// lands complete once Excel is ready.
TEST(DeliveryTest, ABusyExcelHoldsTheReadingUntilItIsReady) {
    using WindowState = SpreadsheetWindow::State;
    struct Case {
        const char* what;
        std::function<void(Fixture&)> makeBusy;
        const char* reason;
    };
    const Case cases[] = {
        {"Ready is False", [](Fixture& f) { f.window.states = {WindowState::NotReady}; },
         "the spreadsheet is not ready for input"},
        {"a modal dialog", [](Fixture& f) { f.window.states = {WindowState::DialogOpen}; },
         "a dialog is open in the spreadsheet"},
        {"a call rejected",
         [](Fixture& f) { f.log.failures["app#1 get ActiveCell"] = ResultCode::kCallRejected; },
         "the spreadsheet is busy"},
        {"come again later",
         [](Fixture& f) { f.log.failures["app#1 get ActiveCell"] = ResultCode::kRetryLater; },
         "the spreadsheet is busy"},
        {"a cell being edited",
         [](Fixture& f) { f.log.failures["app#1 put Visible=True"] = ResultCode::kEditingCell; },
         "a cell is being edited in the spreadsheet"},
    };
    for (const Case& c : cases) {
        Fixture f(false);
        f.delivery.PutCellValue("1.45");
        deliverAll(f.delivery, f.clock, f.log);
        f.delivery.SendKey(kMoveLineEnd);
        f.delivery.PutCellValue("0.12");
        f.log.calls.clear();
        c.makeBusy(f);
        // The key's pause, then the wait for Excel: a window that is not ready holds the
        // key; a busy answer comes from the value's calls, after the key.
        EXPECT_EQ(f.delivery.Advance(), Delivery::Wait(500)) << c.what;
        f.clock.advance(std::chrono::milliseconds(500));
        EXPECT_EQ(f.delivery.Advance(), Delivery::Wait(100)) << c.what;
        const bool keyWent = !f.log.failures.empty();
        EXPECT_EQ(f.log.calls.size() > 0 && f.log.calls.front() == "key Return", keyWent) << c.what;
        EXPECT_EQ(f.delivery.WaitingFor(), c.reason) << c.what;
        EXPECT_TRUE(f.delivery.Stalled()) << c.what;

        f.log.failures.clear();
        f.log.calls.clear();
        deliverAll(f.delivery, f.clock, f.log);
        EXPECT_EQ(f.log.calls, (keyWent ? Calls{} : Calls{"key Return"}) + put(2, "0.12"))
            << c.what;
        EXPECT_EQ(f.delivery.WaitingFor(), "") << c.what;
        EXPECT_FALSE(f.delivery.Delivering()) << c.what;
    }
}

// "X-Rite 504 All" ends with a key sequence; SendKey(4) pauses and posts nothing.
TEST(DeliveryTest, KeySequencesGoWithoutPausesAndCodesWithoutAKeyPostNothing) {
    Fixture f(false);
    f.delivery.SendKey(4);
    f.delivery.SendKeySequence("3190");
    f.delivery.SendKey(-1);
    deliverAll(f.delivery, f.clock, f.log);
    EXPECT_EQ(f.log.calls, (Calls{"wait 500", "key Tab", "key Right", "key Return", "wait 500"}));

    f.log.calls.clear();
    try {
        f.delivery.SendKeySequence("01x2");
        ADD_FAILURE() << "no conversion error";
    } catch (const EConvertError& error) {
        EXPECT_EQ(error.Message(), "'x' is not a valid integer value");
    }
    deliverAll(f.delivery, f.clock, f.log);
    EXPECT_EQ(f.log.calls, (Calls{"key Return", "key Right"}));
}

TEST(DeliveryTest, TheEnterKeyChoiceIsReadWhenTheLineEndGoesOut) {
    Fixture f(true);
    f.delivery.SendKey(kMoveLineEnd);
    f.enterKeyChoice = kLineEndTab;
    f.delivery.SendKeySequence("00");
    deliverAll(f.delivery, f.clock, f.log);
    f.enterKeyChoice = kLineEndEnter;
    f.delivery.SendKey(kMoveLineEnd);
    deliverAll(f.delivery, f.clock, f.log);
    EXPECT_EQ(f.log.calls, (Calls{"press Tab", "press Tab", "press Tab", "press Return"}));
}

// While a cell is being edited or a dialog is open, nothing is written or pressed; the
// reading goes on, complete and in order, once the spreadsheet is ready again.
TEST(DeliveryTest, ABusySpreadsheetHoldsTheReadingUntilItIsReady) {
    Fixture f(true);
    f.input.states = {State::EditingCell, State::EditingCell};

    DispatchReading(kThreeColours, kXRite3Color, kColorDirect, f.delivery);
    EXPECT_EQ(f.delivery.Advance(), Delivery::Wait(100));
    EXPECT_EQ(f.delivery.WaitingFor(), "a cell is being edited in the spreadsheet");
    EXPECT_TRUE(f.delivery.Stalled());
    EXPECT_TRUE(f.log.calls.empty());

    // A modal dialog, told by the office itself while another program is in front, and
    // by the window system while the dialog is in front.
    f.front = FrontWindow::Other;
    f.input.states = {State::DialogOpen, State::DialogOpen};
    EXPECT_EQ(f.delivery.Advance(), Delivery::Wait(100));
    EXPECT_EQ(f.delivery.WaitingFor(), "a dialog is open in the spreadsheet");
    EXPECT_TRUE(f.log.calls.empty());
    f.front = FrontWindow::OfficeDialog;
    f.input.states.clear();
    EXPECT_EQ(f.delivery.Advance(), Delivery::Wait(100));
    EXPECT_EQ(f.delivery.WaitingFor(), "a dialog is open in the spreadsheet");
    EXPECT_TRUE(f.log.calls.empty());

    // Ready: the second Right shows in the cursor a little after it was pressed (as on
    // the office's GTK interface); it is pressed once.
    f.front = FrontWindow::Office;
    f.input.keys = {KeyState::Taken, KeyState::Pending, KeyState::Pending, KeyState::Taken};
    deliverAll(f.delivery, f.clock, f.log);
    const Calls expected = put(1, "1.45") + Calls{"press Right"} + put(2, "0.12") +
                           Calls{"press Right", "wait 2", "wait 2"} + put(3, "0.45") +
                           Calls{"press Return", "press Left", "press Left"};
    EXPECT_EQ(f.log.calls, expected);
    EXPECT_EQ(f.delivery.WaitingFor(), "");
    EXPECT_FALSE(f.delivery.Delivering());
}

// A dialog that the window system cannot see (another program in front): the document
// drops the key. It is pressed again only once it can no longer land late.
TEST(DeliveryTest, AKeyThatNeverShowsIsPressedAgainAfterItsTimeout) {
    Fixture f(true);
    f.front = FrontWindow::Unknown;
    f.input.keys = {KeyState::Pending, KeyState::Pending, KeyState::Pending, KeyState::Pending,
                    KeyState::Taken};
    f.delivery.SendKey(kMoveRight);

    EXPECT_EQ(f.delivery.Advance(), Delivery::Wait(2));
    f.clock.advance(std::chrono::milliseconds(500));
    EXPECT_EQ(f.delivery.Advance(), Delivery::Wait(2));
    EXPECT_EQ(f.log.calls, Calls{"press Right"});
    f.clock.advance(std::chrono::milliseconds(600));
    EXPECT_EQ(f.delivery.Advance(), Delivery::Wait(100));
    EXPECT_EQ(f.delivery.WaitingFor(), "a dialog is open in the spreadsheet");

    EXPECT_EQ(f.delivery.Advance(), std::nullopt);
    EXPECT_EQ(f.log.calls, (Calls{"press Right", "press Right"}));
}

// A key posted to Excel goes once, and the next value only once the workbook's cursor has
// moved as the key moves it, however late: never into the cell of the value before.
TEST(DeliveryTest, AKeyPostedToExcelGoesOnceAndTheNextValueWaitsForItsCursor) {
    struct Case {
        const char* what;
        std::function<void(Fixture&)> make;
        Calls calls;
    };
    const Calls polls(1500 / 20, "wait 20"); // the cursor looked at until it has moved
    const Case cases[] = {
        {"the cursor moves at once", [](Fixture&) {},
         put(1, "1.45") + Calls{"wait 500", "key Right"} + put(2, "0.12")},
        {"the cursor moves 1.5 s late",
         [](Fixture& f) { f.window.lateBy = std::chrono::milliseconds(1500); },
         put(1, "1.45") + Calls{"wait 500", "key Right"} + polls + put(2, "0.12")},
        {"the key's release cannot follow its press",
         [](Fixture& f) { f.window.releaseFails = true; },
         put(1, "1.45") + Calls{"wait 500", "key Right"} + put(2, "0.12")},
    };
    for (const Case& c : cases) {
        Fixture f(false);
        c.make(f);
        f.delivery.PutCellValue("1.45");
        f.delivery.SendKey(kMoveRight);
        f.delivery.PutCellValue("0.12");
        deliverAll(f.delivery, f.clock, f.log, 200);
        EXPECT_FALSE(f.delivery.Delivering()) << c.what;
        EXPECT_EQ(f.log.calls, c.calls) << c.what;
        EXPECT_EQ(f.window.cursorAt, (CellPosition{1, 0, 0})) << c.what;
    }
}

// Excel's cursor does not move after a key: the step stops once, saying where the cursor
// is, and the key is not posted again, as it may still be on its way. The cursor is looked
// at until it moves as the key moves it; Reset gives the reading up meanwhile.
TEST(DeliveryTest, AnExcelCursorThatDoesNotMoveStopsTheStepWithoutAnotherKey) {
    struct Case {
        const char* what;
        CellPosition cursor; // where the cursor is once the key is posted
        const char* failure;
    };
    const Case cases[] = {
        {"stays",
         {0, 0, 0},
         "Excel's cursor has stayed on A1 for 2 seconds after Right: the next value waits until "
         "the cursor moves on, so as not to go over the last one"},
        {"goes elsewhere",
         {3, 7, 0},
         "Excel's cursor went from A1 to D8, not where Right moves it: the next value waits "
         "until the cursor has moved on from A1 as Right moves it"},
    };
    for (const Case& c : cases) {
        for (const bool reset : {false, true}) {
            Fixture f(false);
            f.window.stuck = true;
            f.delivery.PutCellValue("1.45");
            f.delivery.SendKey(kMoveRight);
            f.delivery.PutCellValue("0.12");
            deliverAll(f.delivery, f.clock, f.log, 2);
            ASSERT_EQ(f.log.calls, (put(1, "1.45") + Calls{"wait 500", "key Right", "wait 20"}))
                << c.what;
            f.window.cursorAt = c.cursor;
            try {
                deliverAll(f.delivery, f.clock, f.log);
                ADD_FAILURE() << c.what << ": no failure";
            } catch (const Exception& failure) {
                EXPECT_EQ(failure.Message(), c.failure);
            }
            EXPECT_GE(f.clock.now.load().time_since_epoch(),
                      Delivery::kPauseBeforeKey + Delivery::kPostedKeyTimeout)
                << c.what;
            for (int i = 0; i < 5; ++i) {
                EXPECT_EQ(f.delivery.Advance(), Delivery::kRetryInterval) << c.what;
            }
            EXPECT_EQ(f.delivery.FailingWith(), c.failure);
            EXPECT_TRUE(f.delivery.Stalled()) << c.what;
            EXPECT_EQ(countOf(f.log.list(), "key Right"), 1) << c.what;
            EXPECT_EQ(cellValues(f.log), Calls{"1.45"}) << c.what;
            if (reset) {
                const auto given = f.delivery.DiscardReading();
                ASSERT_TRUE(given) << c.what;
                EXPECT_EQ(given->landed, 1u) << c.what;
                EXPECT_FALSE(given->lastValueKeyTaken) << c.what;
                EXPECT_FALSE(f.delivery.Delivering()) << c.what;
                continue;
            }
            f.window.cursorAt = {1, 0, 0}; // as Right moves it from A1, by Excel or by hand
            deliverAll(f.delivery, f.clock, f.log);
            EXPECT_FALSE(f.delivery.Delivering()) << c.what;
            EXPECT_EQ(f.delivery.FailingWith(), "") << c.what;
            EXPECT_EQ(cellValues(f.log), (Calls{"1.45", "0.12"})) << c.what;
            EXPECT_EQ(countOf(f.log.list(), "key Right"), 1) << c.what;
        }
    }
}

// A key whose press could not be posted has not gone: it is posted again when it is tried
// again, and then once.
TEST(DeliveryTest, AKeyWhosePressWasNotPostedIsPostedWhenItIsTriedAgain) {
    Fixture f(false);
    f.delivery.PutCellValue("1.45");
    f.delivery.SendKey(kMoveRight);
    f.delivery.PutCellValue("0.12");
    f.log.failures["key Right"] = ResultCode::kException;
    EXPECT_THROW(deliverAll(f.delivery, f.clock, f.log), EOleError);
    EXPECT_EQ(f.log.calls, put(1, "1.45") + Calls{"wait 500"});
    f.log.failures.clear();
    deliverAll(f.delivery, f.clock, f.log);
    EXPECT_EQ(f.log.calls, (put(1, "1.45") + Calls{"wait 500", "key Right"} + put(2, "0.12")));
}

// Excel gives no sign of its end: while no reading is on its way, it is asked with one cheap
// call a second. Once gone, the operator is told as on Linux, and the Excel button is back.
TEST(DeliveryTest, AnIdleExcelIsAskedOnceASecondWhetherItHasGone) {
    Fixture f(false);
    f.delivery.CheckSpreadsheet();
    f.delivery.CheckSpreadsheet();
    EXPECT_EQ(f.log.probes, 1);
    f.clock.advance(Delivery::kIdleProbeInterval);
    f.delivery.CheckSpreadsheet();
    EXPECT_EQ(f.log.probes, 2);

    f.window.stuck = true; // a reading on its way meanwhile
    f.delivery.PutCellValue("1.45");
    f.delivery.SendKey(kMoveLineEnd);
    deliverAll(f.delivery, f.clock, f.log, 3);
    ASSERT_TRUE(f.delivery.Delivering());
    for (int i = 0; i < 3; ++i) {
        f.clock.advance(Delivery::kIdleProbeInterval);
        f.delivery.CheckSpreadsheet();
    }
    EXPECT_EQ(f.log.probes, 2) << "no call beside the reading's";

    f.window.cursorAt = {0, 1, 0};
    deliverAll(f.delivery, f.clock, f.log);
    ASSERT_FALSE(f.delivery.Delivering());
    EXPECT_TRUE(f.statusTexts.empty());
    f.log.gone = true;
    f.clock.advance(Delivery::kIdleProbeInterval);
    for (int i = 0; i < 3; ++i) {
        f.delivery.CheckSpreadsheet();
        f.clock.advance(Delivery::kIdleProbeInterval);
    }
    EXPECT_EQ(f.log.probes, 3);
    EXPECT_EQ(f.statusTexts, Calls{"The spreadsheet has closed. Press Excel to launch it again."});
    EXPECT_EQ(f.excelEnabled, std::vector<bool>{true});
}

// A failed step stays first and is tried again: nothing is written twice and nothing
// skipped. The operator hears once of each cause.
TEST(DeliveryTest, AFailedStepIsRetriedAndReportedOncePerCause) {
    Fixture f(false);
    f.front = FrontWindow::Other;
    DispatchReading(kThreeColours, kXRite3Color, kColorDirect, f.delivery);
    f.delivery.Beep();
    deliverAll(f.delivery, f.clock, f.log, 1); // the first value and its pause
    ASSERT_EQ(f.log.calls, put(1, "1.45") + Calls{"wait 500"});

    f.log.failures["app#1 put Visible=True"] = ResultCode::kException;
    EXPECT_THROW(f.delivery.Advance(), EOleError); // the Right, then the second value
    EXPECT_EQ(f.delivery.Advance(), Delivery::kRetryInterval);
    EXPECT_EQ(f.delivery.Advance(), Delivery::kRetryInterval);
    EXPECT_TRUE(f.delivery.Stalled());
    f.log.failures.clear();
    f.log.failures["app#1 get ActiveCell"] = ResultCode::kTypeMismatch;
    EXPECT_THROW(f.delivery.Advance(), EOleError); // a new cause
    EXPECT_EQ(f.delivery.Advance(), Delivery::kRetryInterval);

    f.log.failures.clear();
    deliverAll(f.delivery, f.clock, f.log);
    // The second cause fails after "Visible", in both of its tries.
    const Calls expected =
        put(1, "1.45") + Calls{"wait 500", "key Right"} +
        Calls{"app#1 put Visible=True", "app#1 put Visible=True"} + put(2, "0.12") +
        Calls{"wait 500", "key Right"} + put(3, "0.45") +
        Calls{"wait 500", "key Return", "wait 500", "key Left", "wait 500", "key Left", "beep"};
    EXPECT_EQ(f.log.calls, expected);
}

// A spreadsheet that has gone away is one cause, whatever call found it. Before any value
// of the reading has landed, the reading waits for the next spreadsheet; after some have,
// it stops there and says which landed: the rest would land wherever the next
// spreadsheet's cursor stands.
TEST(DeliveryTest, ASpreadsheetGoneStopsAReadingThatHadBegun) {
    {
        Fixture f(false);
        DispatchReading(kThreeColours, kXRite3Color, kColorDirect, f.delivery);
        f.log.failures["app#1 put Visible=True"] = ResultCode::kDisconnected;
        EXPECT_THROW(f.delivery.Advance(), EOleError);
        f.log.failures.clear();
        f.log.failures["app#1 get ActiveCell"] = ResultCode::kServerUnavailable;
        EXPECT_EQ(f.delivery.Advance(), Delivery::kRetryInterval) << "the same cause, told once";
        EXPECT_TRUE(f.delivery.Delivering());
        EXPECT_EQ(f.delivery.FailingWith(), "refused: app#1 put Visible=True");
    }
    Fixture f(false);
    DispatchReading(kThreeColours, kXRite3Color, kColorDirect, f.delivery);
    deliverAll(f.delivery, f.clock, f.log, 1);
    f.log.failures["app#1 get ActiveCell"] = ResultCode::kCallFailed;
    f.clock.advance(std::chrono::seconds(1));
    try {
        deliverAll(f.delivery, f.clock, f.log);
        ADD_FAILURE() << "the reading went on";
    } catch (const EReadingStopped& stopped) {
        EXPECT_EQ(stopped.Message(),
                  "The spreadsheet has closed or stopped answering after 1 of 3 values (1.45) of "
                  "the reading had landed: the rest of the reading was not delivered. Press "
                  "Excel to launch it again");
    }
    EXPECT_FALSE(f.delivery.Delivering());
    EXPECT_EQ(f.delivery.FailingWith(), "");
}

// A reading stays with the document that took its first value: it waits while another
// document is in front, and stops once its document is closed, saying what landed. In
// Calc the document is looked at before each later value and key; in Excel also when a
// key's pause has passed, right before it is posted.
TEST(DeliveryTest, AReadingStaysWithTheDocumentOfItsFirstValue) {
    using DocumentState = ReadingDocument::State;
    struct Case {
        const char* what;
        bool withInput;
        std::size_t looksBefore; // looks at the document (before each later step) before it moves
        DocumentState state;
        Calls calls;
        const char* stopped; // the message, or null when the reading lands whole
    };
    const Calls pressedRest = Calls{"press Right"} + put(3, "0.45") +
                              Calls{"press Return", "press Left", "press Left", "beep"};
    const Calls postedRest =
        Calls{"wait 500", "key Right"} + put(3, "0.45") +
        Calls{"wait 500", "key Return", "wait 500", "key Left", "wait 500", "key Left", "beep"};
    const Case cases[] = {
        {"office: behind before a value", true, 1, DocumentState::Behind,
         put(1, "1.45") + Calls{"press Right", "wait 100"} + put(2, "0.12") + pressedRest, nullptr},
        {"office: behind before a key", true, 0, DocumentState::Behind,
         put(1, "1.45") + Calls{"wait 100", "press Right"} + put(2, "0.12") + pressedRest, nullptr},
        {"office: closed before a value", true, 1, DocumentState::Closed,
         put(1, "1.45") + Calls{"press Right"},
         "The reading's document was closed after 1 of 3 values (1.45) had landed: the rest of "
         "the reading was not delivered"},
        {"office: closed before the line end", true, 4, DocumentState::Closed,
         put(1, "1.45") + Calls{"press Right"} + put(2, "0.12") + Calls{"press Right"} +
             put(3, "0.45"),
         "The reading's document was closed after 3 of 3 values (1.45, 0.12, 0.45) had landed, "
         "before the cursor moved on"},
        {"Excel: behind before a value", false, 2, DocumentState::Behind,
         put(1, "1.45") + Calls{"wait 500", "key Right", "wait 100"} + put(2, "0.12") + postedRest,
         nullptr},
        {"Excel: behind before a key's pause", false, 0, DocumentState::Behind,
         put(1, "1.45") + Calls{"wait 100", "wait 500", "key Right"} + put(2, "0.12") + postedRest,
         nullptr},
        {"Excel: behind when the pause has passed", false, 1, DocumentState::Behind,
         put(1, "1.45") + Calls{"wait 500", "wait 100", "key Right"} + put(2, "0.12") + postedRest,
         nullptr},
        {"Excel: closed before a value", false, 2, DocumentState::Closed,
         put(1, "1.45") + Calls{"wait 500", "key Right"},
         "The reading's workbook was closed after 1 of 3 values (1.45) had landed: the rest of "
         "the reading was not delivered"},
        {"Excel: closed during a key's pause", false, 1, DocumentState::Closed,
         put(1, "1.45") + Calls{"wait 500"},
         "The reading's workbook was closed after 1 of 3 values (1.45) had landed: the rest of "
         "the reading was not delivered"},
        {"Excel: closed before the line end", false, 6, DocumentState::Closed,
         put(1, "1.45") + Calls{"wait 500", "key Right"} + put(2, "0.12") +
             Calls{"wait 500", "key Right"} + put(3, "0.45"),
         "The reading's workbook was closed after 3 of 3 values (1.45, 0.12, 0.45) had landed, "
         "before the cursor moved on"},
    };
    for (const Case& c : cases) {
        Fixture f(c.withInput);
        f.document.states.assign(c.looksBefore, DocumentState::InFront);
        f.document.states.push_back(c.state);
        DispatchReading(kThreeColours, kXRite3Color, kColorDirect, f.delivery);
        f.delivery.Beep();
        if (c.stopped) {
            try {
                deliverAll(f.delivery, f.clock, f.log);
                ADD_FAILURE() << c.what << ": the reading went on";
            } catch (const EReadingStopped& stopped) {
                EXPECT_EQ(stopped.Message(), c.stopped) << c.what;
            }
        } else {
            deliverAll(f.delivery, f.clock, f.log);
        }
        EXPECT_FALSE(f.delivery.Delivering()) << c.what;
        EXPECT_EQ(f.log.calls, c.calls) << c.what;
        EXPECT_EQ(f.document.pins, 1) << c.what;
        EXPECT_EQ(f.document.unpins, 1) << c.what;
    }
}

// The operator hears of the reading's document in the spreadsheet's own word for it: Calc's
// document, Excel's workbook.
TEST(DeliveryTest, TheWaitsAndTheStopNameTheSpreadsheetsOwnDocuments) {
    struct Case {
        bool withInput;
        const char* behind;
        const char* journal;
        const char* closed;
    };
    const Case cases[] = {
        {true,
         "the reading's document is not in front: bring it back to the front, or press Reset "
         "to give up the reading",
         "the document in front is Kelvara's journal: bring a worksheet to the front (to look "
         "at the journal, open it read-only)",
         "The reading's document was closed after 1 of 1 value (1.234) had landed, before the "
         "cursor moved on"},
        {false,
         "the reading's workbook is not in front: bring it back to the front, or press Reset "
         "to give up the reading",
         "the workbook in front is Kelvara's journal: bring another workbook to the front (to "
         "look at the journal, open it read-only)",
         "The reading's workbook was closed after 1 of 1 value (1.234) had landed, before the "
         "cursor moved on"},
    };
    for (const Case& c : cases) {
        Fixture f(c.withInput);
        f.delivery.RefuseFiles([](const std::string& file) { return file == "journal.csv"; });
        f.document.file = "journal.csv";
        DispatchReading("   1.234", kMacbethRd918, kColorDirect, f.delivery);
        EXPECT_EQ(f.delivery.Advance(), Delivery::Wait(100));
        EXPECT_EQ(f.delivery.WaitingFor(), c.journal);

        f.document.file = "press.xlsx";
        f.document.states = {ReadingDocument::State::Behind, ReadingDocument::State::Closed};
        EXPECT_EQ(f.delivery.Advance(), Delivery::Wait(100)); // the value, then the key's look
        EXPECT_EQ(f.delivery.WaitingFor(), c.behind);
        try {
            f.delivery.Advance();
            ADD_FAILURE() << c.closed << ": the reading went on";
        } catch (const EReadingStopped& stopped) {
            EXPECT_EQ(stopped.Message(), c.closed);
        }
    }
}

// The program's own journal in front takes no reading: the reading waits, with the reason,
// until another document is in front.
TEST(DeliveryTest, AReadingNeverGoesIntoARefusedFile) {
    Fixture f(true);
    f.delivery.RefuseFiles(
        [](const std::string& file) { return file == "journal/2026-12-16.csv"; });
    f.document.file = "journal/2026-12-16.csv";
    DispatchReading("   1.234", kMacbethRd918, kColorDirect, f.delivery);
    f.delivery.Beep();
    deliverAll(f.delivery, f.clock, f.log, 3);
    EXPECT_EQ(f.log.calls, (Calls{"wait 100", "wait 100", "wait 100"}));
    EXPECT_EQ(f.delivery.WaitingFor(), WaitReason::kJournalInFront);
    EXPECT_EQ(f.document.pins, 0);

    f.document.file = "press/run 12.ods";
    f.log.calls.clear();
    deliverAll(f.delivery, f.clock, f.log);
    EXPECT_EQ(f.log.calls, (put(1, "1.234") + Calls{"press Return", "beep"}));
    EXPECT_EQ(f.document.pins, 1);
}

// Reset gives up the reading on its way whatever holds it, and says what of it landed and
// whether the key after its last value was taken.
TEST(DeliveryTest, ResetGivesUpTheReadingWhateverHoldsIt) {
    struct Case {
        const char* what;
        std::function<void(Fixture&)> hold;
        std::size_t landed;
        bool lastValueKeyTaken;
    };
    const Case cases[] = {
        {"waiting before its first value",
         [](Fixture& f) { f.input.states = {State::EditingCell}; }, 0, true},
        {"failing at its second value",
         [](Fixture& f) { f.log.failures["ActiveCell#2 put Value=0.12"] = ResultCode::kException; },
         1, true},
        {"failing, then waiting",
         [](Fixture& f) {
             f.log.failures["app#1 put Visible=True"] = ResultCode::kException;
             EXPECT_THROW(f.delivery.Advance(), EOleError);
             f.log.failures.clear();
             f.input.states = {State::EditingCell};
         },
         0, true},
        {"a dialog opened before the key after its first value",
         [](Fixture& f) {
             f.input.states = {State::Ready, State::DialogOpen};
         },
         1, false},
    };
    for (const Case& c : cases) {
        Fixture f(true);
        DispatchReading(kThreeColours, kXRite3Color, kColorDirect, f.delivery);
        c.hold(f);
        try {
            f.delivery.Advance();
        } catch (const EOleError&) {
        }
        ASSERT_TRUE(f.delivery.Stalled()) << c.what;
        const auto given = f.delivery.DiscardReading();
        ASSERT_TRUE(given) << c.what;
        EXPECT_EQ(given->landed, c.landed) << c.what;
        EXPECT_EQ(given->lastValueKeyTaken, c.lastValueKeyTaken) << c.what;
        EXPECT_EQ(given->values, (std::vector<std::string>{"1.45", "0.12", "0.45"})) << c.what;
        EXPECT_FALSE(f.delivery.Delivering()) << c.what;
        EXPECT_EQ(f.delivery.WaitingFor(), "") << c.what;
        EXPECT_EQ(f.delivery.FailingWith(), "") << c.what;
    }
    Fixture idle(true);
    EXPECT_FALSE(idle.delivery.DiscardReading());
}

TEST(DeliveryTest, WhatLandedOfAReadingReadsAsTheOperatorSeesIt) {
    struct Case {
        ReadingProgress progress;
        const char* text;
        const char* cursor;
    };
    const Case cases[] = {
        {{{"1.45", "0.12", "0.45"}, 2, true},
         "2 of 3 values (1.45, 0.12)",
         "the cursor stays after them"},
        {{{"1.45", "0.12"}, 0, true}, "none of its 2 values", "the cursor stays after them"},
        {{{"7.579"}, 1, false},
         "1 of 1 value (7.579)",
         "the cursor is still on the cell of its last value"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.progress.landedText(), c.text);
        EXPECT_EQ(c.progress.cursorText(), c.cursor) << c.text;
    }
}

// A reading given up after a value whose key the document had not taken (a dialog opened
// in between) leaves the cursor on that value's cell. The next reading does not write
// over it: the key is pressed first, once the document is ready and the key can no
// longer land late, unless the cursor has left the cell or the document is gone.
TEST(DeliveryTest, TheNextReadingNeverWritesOverAValueWhoseKeyWasNotTaken) {
    struct Case {
        const char* what;
        bool keyPressed;                      // the key had been pressed, and not taken
        std::function<void(Fixture&)> before; // between Reset and the next reading
        const char* waitingFor;               // at the next reading's first look
        Calls calls;                          // of the next reading
    };
    const Calls next = put(2, "6.01") + Calls{"press Return", "beep"};
    const Case cases[] = {
        {"the cursor still on the cell", false, [](Fixture&) {}, "", Calls{"press Return"} + next},
        {"the dialog still open", false,
         [](Fixture& f) {
             f.input.states = {State::DialogOpen, State::DialogOpen};
         },
         WaitReason::kDialogOpen, Calls{"wait 100", "wait 100", "press Return"} + next},
        {"the cursor moved by the operator", false,
         [](Fixture& f) {
             f.input.cursorAt = CellPosition{0, 30, 0};
         },
         "", next},
        {"the cursor on another sheet", false,
         [](Fixture& f) {
             f.input.cursorAt = CellPosition{0, 29, 1};
         },
         "", next},
        {"the reading's document closed", false,
         [](Fixture& f) { f.document.states = {ReadingDocument::State::Closed}; }, "", next},
        {"the pressed key dropped", true,
         [](Fixture& f) {
             f.clock.advance(std::chrono::seconds(2));
             f.input.keys = {KeyState::Pending};
         },
         WaitReason::kLastReadingsCell, Calls{"wait 100", "press Return"} + next},
        {"the pressed key shows late", true,
         [](Fixture& f) {
             f.input.keys = {KeyState::Pending, KeyState::Taken};
         },
         "", Calls{"wait 2"} + next},
    };
    for (const Case& c : cases) {
        Fixture f(true);
        f.input.cursorAt = CellPosition{0, 29, 0};
        if (c.keyPressed) {
            f.input.keys = {KeyState::Pending, KeyState::Pending};
        } else {
            f.input.states = {State::Ready, State::DialogOpen, State::DialogOpen};
        }
        DispatchReading("   5.01", kMacbethRd918, kColorDirect, f.delivery);
        f.delivery.Beep();
        deliverAll(f.delivery, f.clock, f.log, 2);
        ASSERT_EQ(f.log.calls,
                  put(1, "5.01") + (c.keyPressed ? Calls{"press Return", "wait 2", "wait 2"}
                                                 : Calls{"wait 100", "wait 100"}))
            << c.what;
        const auto given = f.delivery.DiscardReading();
        ASSERT_TRUE(given) << c.what;
        EXPECT_EQ(given->cursorText(), "the cursor is still on the cell of its last value")
            << c.what;
        EXPECT_FALSE(f.delivery.Delivering()) << c.what;

        f.input.states.clear();
        f.input.keys.clear();
        c.before(f);
        f.log.calls.clear();
        DispatchReading("   6.01", kMacbethRd918, kColorDirect, f.delivery);
        f.delivery.Beep();
        deliverAll(f.delivery, f.clock, f.log, 1);
        EXPECT_EQ(f.delivery.WaitingFor(), c.waitingFor) << c.what;
        deliverAll(f.delivery, f.clock, f.log);
        EXPECT_FALSE(f.delivery.Delivering()) << c.what;
        EXPECT_EQ(f.log.calls, c.calls) << c.what;
    }
}

// The same in Excel, whose keys are posted. A reading given up during the pause before the
// key after its last value: that key is posted before the next reading's first value,
// unless the cursor has left the value's cell or the workbook is gone.
TEST(DeliveryTest, InExcelTheNextReadingPostsTheKeyThatAReadingGivenUpHadNotPosted) {
    struct Case {
        const char* what;
        std::function<void(Fixture&)> before; // between Reset and the next reading
        Calls calls;                          // of the next reading
        CellPosition cursor;                  // after it
    };
    const Calls next = put(2, "6.01") + Calls{"wait 500", "key Return", "beep"};
    const Case cases[] = {
        {"the cursor still on the cell", [](Fixture&) {}, Calls{"key Return"} + next, {0, 31, 0}},
        {"the cursor moved by the operator",
         [](Fixture& f) {
             f.window.cursorAt = CellPosition{2, 40, 0};
         },
         next,
         {2, 41, 0}},
        {"the reading's workbook closed",
         [](Fixture& f) { f.document.states = {ReadingDocument::State::Closed}; },
         next,
         {0, 30, 0}},
    };
    for (const Case& c : cases) {
        Fixture f(false);
        f.window.cursorAt = CellPosition{0, 29, 0};
        DispatchReading("   5.01", kMacbethRd918, kColorDirect, f.delivery);
        f.delivery.Beep();
        deliverAll(f.delivery, f.clock, f.log, 1);
        ASSERT_EQ(f.log.calls, put(1, "5.01") + Calls{"wait 500"}) << c.what;
        const auto given = f.delivery.DiscardReading();
        ASSERT_TRUE(given) << c.what;
        EXPECT_EQ(given->cursorText(), "the cursor is still on the cell of its last value")
            << c.what;

        c.before(f);
        f.log.calls.clear();
        DispatchReading("   6.01", kMacbethRd918, kColorDirect, f.delivery);
        f.delivery.Beep();
        deliverAll(f.delivery, f.clock, f.log);
        EXPECT_FALSE(f.delivery.Delivering()) << c.what;
        EXPECT_EQ(f.log.calls, c.calls) << c.what;
        EXPECT_EQ(f.window.cursorAt, c.cursor) << c.what;
    }
}

// A reading given up after the key after its last value was posted, while Excel's cursor
// had not shown it yet: the key is on its way and is never posted again. The next
// reading's first value waits, saying why, until the cursor has left the value's cell.
TEST(DeliveryTest, InExcelAKeyPostedBeforeTheReadingWasGivenUpIsAwaitedNotPostedAgain) {
    Fixture f(false);
    f.window.cursorAt = CellPosition{0, 29, 0};
    f.window.lateBy = std::chrono::seconds(5);
    DispatchReading("   5.01", kMacbethRd918, kColorDirect, f.delivery);
    f.delivery.Beep();
    deliverAll(f.delivery, f.clock, f.log, 2);
    ASSERT_EQ(f.log.calls, (put(1, "5.01") + Calls{"wait 500", "key Return", "wait 20"}));
    ASSERT_TRUE(f.delivery.DiscardReading());

    f.window.lateBy = std::chrono::milliseconds(0); // for the next reading's own key
    f.log.calls.clear();
    DispatchReading("   6.01", kMacbethRd918, kColorDirect, f.delivery);
    f.delivery.Beep();
    f.clock.advance(Delivery::kPostedKeyTimeout);
    EXPECT_EQ(f.delivery.Advance(), Delivery::Wait(100));
    EXPECT_EQ(f.delivery.WaitingFor(), WaitReason::kLastReadingsCell);
    deliverAll(f.delivery, f.clock, f.log); // the key moves the cursor 5 s after its post
    EXPECT_FALSE(f.delivery.Delivering());
    EXPECT_EQ(countOf(f.log.calls, "key Return"), 1) << "the next reading's own";
    EXPECT_EQ(cellValues(f.log), Calls{"6.01"});
    EXPECT_EQ(f.window.cursorAt, (CellPosition{0, 31, 0}));
}

// Before Excel is launched there is no spreadsheet to ask: the value fails at its first
// call and no key goes out.
TEST(DeliveryTest, AValueBeforeTheLaunchFailsAndPostsNoKey) {
    CallLog log;
    ManualClock clock;
    Delivery delivery(
        std::make_unique<RecordingServer>(log), std::make_unique<RecordingWindowSystem>(log),
        {[](const std::string&) {}, [](bool) {}}, [] { return 0; }, clock.clock());

    DispatchReading("   1.234", kMacbethRd918, kColorDirect, delivery);
    EXPECT_THROW(delivery.Advance(), EOleError);
    EXPECT_TRUE(log.calls.empty());
}

// What the diagnostic log is given while it is on: each call with its answer, each key
// and where it went.
struct RecordedDiagnostics {
    Calls notes;
    RecordedDiagnostics() {
        Diagnostics::install([](DiagnosticChannel) { return true; },
                             [this](DiagnosticChannel channel, const std::string& text) {
                                 const char* names[] = {"serial", "capture", "delivery", "keys"};
                                 notes.push_back(std::string(names[static_cast<int>(channel)]) +
                                                 ": " + text);
                             });
    }
    ~RecordedDiagnostics() { Diagnostics::install(nullptr, nullptr); }
};

TEST(DeliveryTest, TheDiagnosticLogFollowsEachCallAndKey) {
    const Calls value = {"delivery: put Visible = \"True\"", "delivery: get ActiveCell",
                         "delivery: put Value = \"1.234\" (a number)"};
    {
        Fixture f(false);
        f.front = FrontWindow::Other;
        RecordedDiagnostics diagnostics;
        f.deliver("   1.234", kMacbethRd918);
        EXPECT_EQ(diagnostics.notes,
                  (value + Calls{"keys: Enter posted to the spreadsheet's window",
                                 "keys: Enter moved the cursor to A2"}));
    }
    {
        Fixture f(true);
        f.input.keys = {KeyState::Pending, KeyState::Taken};
        RecordedDiagnostics diagnostics;
        f.deliver("   1.234", kMacbethRd918);
        EXPECT_EQ(diagnostics.notes, (value + Calls{"keys: Enter pressed in the office's document",
                                                    "keys: Enter taken by the document"}));
    }
    // A failure, with the reason the operator is shown.
    CallLog log;
    ManualClock clock;
    Delivery delivery(
        std::make_unique<RecordingServer>(log), std::make_unique<RecordingWindowSystem>(log),
        {[](const std::string&) {}, [](bool) {}}, [] { return 0; }, clock.clock());
    RecordedDiagnostics diagnostics;
    DispatchReading("   1.234", kMacbethRd918, kColorDirect, delivery);
    EXPECT_THROW(delivery.Advance(), EOleError);
    const std::string failure =
        "There is no spreadsheet object to ask for \"Visible\": launch Excel first";
    EXPECT_EQ(diagnostics.notes,
              (Calls{"delivery: put Visible = \"True\"",
                     "delivery: put Visible = \"True\" failed: " + failure,
                     "delivery: failed, tried again until it goes: " + failure}));
}

// A step that fails again and again, then goes: its calls are written for the first try
// only, and how often it failed again once it goes; a wait when it begins and ends.
TEST(DeliveryTest, TheDiagnosticLogTellsARepeatedFailureOnceWithItsCount) {
    Fixture f(false);
    f.front = FrontWindow::Other;
    DispatchReading("   1.234", kMacbethRd918, kColorDirect, f.delivery);
    f.log.failures["app#1 put Visible=True"] = ResultCode::kException;
    RecordedDiagnostics diagnostics;
    EXPECT_THROW(f.delivery.Advance(), EOleError);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(f.delivery.Advance(), Delivery::kRetryInterval);
    f.log.failures.clear();
    f.log.failures["app#1 put Visible=True"] = ResultCode::kCallRejected; // busy now
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(f.delivery.Advance());
    f.log.failures.clear();
    deliverAll(f.delivery, f.clock, f.log);
    const std::string failure = "refused: app#1 put Visible=True";
    EXPECT_EQ(
        diagnostics.notes,
        (Calls{"delivery: put Visible = \"True\"",
               "delivery: put Visible = \"True\" failed: " + failure,
               "delivery: failed, tried again until it goes: " + failure,
               "delivery: failed 5 more times: " + failure, "delivery: put Visible = \"True\"",
               "delivery: put Visible = \"True\" failed: refused: app#1 put Visible=True",
               "delivery: waits: the spreadsheet is busy",
               "delivery: waits no more: the spreadsheet is busy",
               "delivery: put Visible = \"True\"", "delivery: get ActiveCell",
               "delivery: put Value = \"1.234\" (a number)",
               "keys: Enter posted to the spreadsheet's window",
               "keys: Enter moved the cursor to A2"}));
}

} // namespace
} // namespace kelvara
