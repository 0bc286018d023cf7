#pragma once

#include "capture/ReadingDelivery.h"
#include "common/Diagnostics.h"
#include "common/Exception.h"
#include "delivery/AutomationServer.h"
#include "delivery/ReadingDocument.h"
#include "delivery/SpreadsheetAutomation.h"
#include "delivery/SpreadsheetInput.h"
#include "delivery/SpreadsheetWindow.h"
#include "delivery/WindowSystem.h"

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kelvara {

// What of the reading on its way has reached the spreadsheet.
struct ReadingProgress {
    std::vector<std::string> values; // the reading's values, in order, without padding
    std::size_t landed = 0;          // how many of them are in their cells
    // Whether the key after the last landed value was taken: false while the cursor is
    // still on that value's cell.
    bool lastValueKeyTaken = true;

    // "2 of 4 values (1.47, 0.41)", or "none of its 4 values".
    std::string landedText() const;
    // Where what landed left the cursor, for the operator: "the cursor stays after them",
    // or "the cursor is still on the cell of its last value".
    std::string cursorText() const;
    // What was not delivered of a reading that stopped: ": the rest of the reading was not
    // delivered", or, when every value had landed, that only the cursor did not move on.
    std::string restText() const;
};

// Thrown by Delivery::Advance() when the reading on its way stops for good: it has been
// given up, and the message says what of it landed.
class EReadingStopped : public Exception {
public:
    using Exception::Exception;
};

// Result delivery: the Excel button, the last step of Start and the ReadingDelivery that
// a reading's steps are queued in. Owns the platform back ends. For one thread, the
// delivery thread (see DeliveryThread), which may wait for the spreadsheet: a reading's
// values, keys and beep are queued, and Advance() carries them out, in order, as soon as
// the spreadsheet is ready for each.
//
// Keys go to the spreadsheet that took the values, whatever window is in front, and only
// while it is ready; nothing is ever sent to another program. Where the spreadsheet takes
// keys through its own toolkit (Calc), they go to the document whose cursor cell receives
// the values, while no cell is being edited and no dialog is open; the document confirms
// each key by its cursor, so no pause is needed. Otherwise (Excel) each key of SendKey
// waits kPauseBeforeKey, so that the spreadsheet can take the value written before it, and is
// then posted to the grid of the reading's workbook once Excel is ready (see
// SpreadsheetWindow): its press and release once, never again. Nothing goes on until the
// workbook's cursor has moved as the key moves it; a cursor that has not moved after
// kPostedKeyTimeout stops the step, which is looked at again until the cursor moves or Reset
// gives up the reading, so that no value ever goes over the one before it.
// While the spreadsheet answers a call as busy, the step waits instead of failing.
//
// Where the spreadsheet tells its documents apart (see ReadingDocument), a reading stays
// with the document that took its first value: it waits while another document is in
// front and stops once its document is closed. It also stops when the spreadsheet goes
// away after some of its values: the rest would land wherever the next spreadsheet's
// cursor stands. A reading never goes into a file that the refusal test names (the
// program's own journal opened in the spreadsheet); it waits until another is in front.
//
// With Tab as the line end, the Left keys that follow a line end are not sent: readings
// follow one another along the row instead of writing over each other.
//
// A value that has landed is never written over by the next reading. A reading given up
// after a value whose key the document had not taken leaves the cursor on that value's
// cell; that key goes before the next reading's first value, once the document is ready,
// if the cursor still stands there (the operator may have moved it meanwhile): pressed
// again where the spreadsheet takes keys through its own input, and confirms them;
// posted where it was not posted yet, and where it was, awaited, never posted twice. This
// holds for the next reading in that document; one that goes into another document forgets
// the cell.
class Delivery : public ReadingDelivery {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using Wait = std::chrono::milliseconds;

    // How long Advance() waits before it tries a failed step again.
    static constexpr Wait kRetryInterval{50};
    // The pause before each key of SendKey posted to the spreadsheet's window.
    static constexpr Wait kPauseBeforeKey{500};
    // How long the cursor may take to move after a key posted to the spreadsheet's window:
    // well beyond what a loaded machine takes to handle a posted key (Excel takes them in
    // turn with its calls, mostly at once), short enough that the operator soon hears of a
    // key that has not moved it. Then the step stops, told once, and the cursor is looked
    // at again until it moves.
    static constexpr Wait kPostedKeyTimeout{2000};
    // How often, while no reading is on its way, a spreadsheet that cannot be watched
    // without a call (Excel) is asked with one cheap call whether it is still there.
    static constexpr Wait kIdleProbeInterval{1000};

    // Over the platform's back ends. `enterKeyChoice` gives the selected index of the
    // Enter Key group (0 Enter, 1 Tab) whenever a line end goes out.
    Delivery(ExcelCommandView view, std::function<int()> enterKeyChoice);
    // Over the given back ends and clock (the steady clock by default).
    Delivery(std::unique_ptr<AutomationServer> server, std::unique_ptr<WindowSystem> windows,
             ExcelCommandView view, std::function<int()> enterKeyChoice, Clock clock = {});

    // The Excel button (see SpreadsheetAutomation::StartExcel). A key that a reading given up
    // left untaken is forgotten with the spreadsheet it was meant for.
    void StartExcel();
    // The last step of Start (see SpreadsheetAutomation::Start).
    void Start() { automation_.Start(); }
    // Now and then: notices a spreadsheet that has gone away (see
    // SpreadsheetAutomation::CheckApplication) and collects ended processes. Never waits for the
    // spreadsheet; while no reading is on its way, asks it with one cheap call every
    // kIdleProbeInterval where it cannot be watched otherwise.
    void CheckSpreadsheet();

    // Queue a value for the active cell, a key of a move code (after its pause), one
    // key per move-code digit (no pauses; a character that is not a digit throws
    // EConvertError after the keys before it are queued) and the beep.
    void PutCellValue(const std::string& value) override;
    void SendKey(int moveCode) override;
    void SendKeySequence(const std::string& keys) override;
    void Beep() override;
    bool Delivering() const override { return !steps_.empty(); }
    // Sounds the beep at once, outside any reading.
    void BeepNow() { windows_->beep(); }

    // Carries out queued steps, in order, for about one frame at most. Returns how long
    // to wait before the next call (zero: as soon as possible), or nothing once the
    // queue is empty. A step that fails stays first, to be tried again after
    // kRetryInterval; its failure is thrown the first time and whenever its message
    // changes, so that the operator hears once of each cause. A reading that cannot go on
    // is given up and EReadingStopped thrown.
    std::optional<Wait> Advance();
    // Why the first step waits, for the operator ("a cell is being edited in the
    // spreadsheet"); empty when it does not wait for the spreadsheet.
    const std::string& WaitingFor() const { return waitingFor_; }
    // Whether the queue cannot move on by itself: its first step waits for the
    // spreadsheet or has failed.
    bool Stalled() const { return Delivering() && (!waitingFor_.empty() || failing_); }
    // Why the first step has failed, while it is tried again; empty otherwise.
    const std::string& FailingWith() const { return failing_ ? lastFailure_ : kNoFailure; }
    // Gives up the reading on its way, whatever its state, and says what of it had landed;
    // nothing when no reading was on its way.
    std::optional<ReadingProgress> DiscardReading();
    // Files that no reading may go into, by their local path.
    void RefuseFiles(std::function<bool(const std::string& file)> refused) {
        refused_ = std::move(refused);
    }

    const SpreadsheetAutomation& automation() const { return automation_; }

private:
    using TimePoint = std::chrono::steady_clock::time_point;

    // A value for the active cell.
    struct PutStep {
        std::string value;
    };
    // The timing of a key posted to the spreadsheet's window: when its pause ends, and once
    // it has been posted, when, and the cell the cursor stood on before.
    struct PostedKeyTiming {
        std::optional<TimePoint> due;
        std::optional<TimePoint> postedAt;
        CellPosition from;
    };
    // The timing of a key pressed through the spreadsheet's own input: when it was
    // pressed, while that press is not confirmed yet, and whether a press of it was never
    // confirmed.
    struct PressedKeyTiming {
        std::optional<TimePoint> pressedAt;
        bool dropped = false;
    };
    // A key of a move code. Once the step has begun, `key` is the key it sends (nothing for
    // a code or choice that sends none).
    struct KeyStep {
        explicit KeyStep(int moveCode, bool paused = true) : moveCode(moveCode), paused(paused) {}

        int moveCode;
        bool paused; // waits its pause on the window's road
        bool resolved = false;
        std::optional<NavigationKey> key;
        PostedKeyTiming posted;
        PressedKeyTiming pressed;
    };
    struct BeepStep {};
    using Step = std::variant<PutStep, KeyStep, BeepStep>;
    // The key after the last value of a reading given up, which the document had not
    // taken, and the cell that value went into; when it was posted, if it was.
    struct UntakenKey {
        NavigationKey key;
        CellPosition cell;
        PressedKeyTiming pressed;
        std::optional<TimePoint> postedAt;
    };

    std::optional<Wait> runFirstStep();
    std::optional<Wait> put(const PutStep& step);
    std::optional<Wait> key(KeyStep& step);
    std::optional<Wait> pressKey(KeyStep& step, SpreadsheetInput& input, FrontWindow front);
    std::optional<Wait> postKey(KeyStep& step, SpreadsheetWindow& window);
    void resolve(KeyStep& step);
    std::optional<Wait> waitForReadyDocument(SpreadsheetInput& input, FrontWindow front);
    std::optional<Wait> waitForReadyWindow(SpreadsheetWindow& window);
    std::optional<Wait> waitFor(const std::string& reason);
    std::optional<Wait> keepToReadingDocument(bool firstValue);
    std::optional<Wait> moveOffLastReadingsCell();
    std::optional<Wait> pressOffLastReadingsCell(SpreadsheetInput& input);
    std::optional<Wait> postOffLastReadingsCell(SpreadsheetWindow& window);
    void keepUntakenKey();
    void forgetUntakenKey();
    [[noreturn]] void stopReading(const std::string& message);
    void endReading();
    void clearHold();
    void endRepeatedFailures(Diagnostics::Held& held);
    std::vector<std::string> repeatedFailuresText() const;
    void dropReading();
    Wait failed(const Exception& error, Diagnostics::Held& held);
    SpreadsheetInput* spreadsheetInput() const;
    SpreadsheetWindow* spreadsheetWindow() const;
    ReadingDocument* readingDocument() const;

    static const std::string kNoFailure;

    std::unique_ptr<AutomationServer> server_;
    std::unique_ptr<WindowSystem> windows_;
    SpreadsheetAutomation automation_;
    std::function<int()> enterKeyChoice_;
    Clock clock_;
    std::deque<Step> steps_;
    bool afterTabLineEnd_ = false;
    bool failing_ = false;
    std::string lastFailure_;
    std::string lastCause_;
    int repeatedFailures_ = 0; // tries of the first step that failed as the one before
    std::string waitingFor_;
    ReadingProgress progress_;
    std::optional<CellPosition> lastValueCell_; // where the last landed value went
    std::optional<UntakenKey> untaken_;
    std::function<bool(const std::string&)> refused_;
    TimePoint nextProbe_{}; // when the idle spreadsheet may be asked again
};

} // namespace kelvara
