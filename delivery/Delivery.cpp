#include "delivery/Delivery.h"

#include "capture/ReadingCodes.h"
#include "common/Diagnostics.h"
#include "common/Exception.h"
#include "common/NumberText.h"
#include "delivery/Keystrokes.h"
#include "delivery/ReadingDocument.h"
#include "delivery/SpreadsheetWindow.h"
#include "delivery/WaitReason.h"
#include "delivery/excel/ExcelCursor.h"

namespace kelvara {

namespace {

using Wait = Delivery::Wait;

// How often a busy spreadsheet is asked again whether it is ready.
constexpr Wait kBusyPoll{100};
// How long a key pressed in the document may take to show in its cursor, and how often
// the cursor is looked at meanwhile.
constexpr std::chrono::seconds kKeyConfirmTimeout{1};
constexpr Wait kKeyConfirmPoll{2};
// How often the cursor is looked at while a key posted to the spreadsheet's window has
// not moved it yet.
constexpr Wait kPostedKeyPoll{20};
// Advance() hands the main thread back after about one frame.
constexpr Wait kFrame{15};

// Why a spreadsheet that answered with this code cannot take a call now, for a code that
// only means it is busy; null for any other.
const char* busyReasonOf(std::uint32_t resultCode) {
    switch (resultCode) {
    case ResultCode::kCallRejected:
    case ResultCode::kRetryLater:
        return WaitReason::kBusy;
    case ResultCode::kEditingCell:
        return WaitReason::kEditingCell;
    case ResultCode::kNoSpreadsheetInFront:
        return WaitReason::kNoSpreadsheetInFront;
    case ResultCode::kObjectClosed:
        return WaitReason::kObjectClosed;
    default:
        return nullptr;
    }
}

void noteKey(NavigationKey key, const char* what) {
    Diagnostics::note(DiagnosticChannel::keys,
                      [&] { return std::string(KeyName(key)) + " " + what; });
}

// What makes two failures one cause for the operator: a spreadsheet that has gone away is
// one cause whatever the call that found it (the office's texts differ by call site).
std::string causeOf(const Exception& error) {
    const auto* ole = dynamic_cast<const EOleError*>(&error);
    if (ole && isApplicationGone(ole->resultCode())) {
        return "gone";
    }
    return error.Message();
}

std::string trimmed(const std::string& value) {
    const auto first = value.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return value.substr(first, value.find_last_not_of(' ') - first + 1);
}

} // namespace

const std::string Delivery::kNoFailure;

std::string ReadingProgress::landedText() const {
    const std::string of =
        std::to_string(values.size()) + (values.size() == 1 ? " value" : " values");
    if (landed == 0) {
        return "none of its " + of;
    }
    std::string text = std::to_string(landed) + " of " + of + " (";
    for (std::size_t i = 0; i < landed && i < values.size(); ++i) {
        text += (i ? ", " : "") + values[i];
    }
    return text + ")";
}

std::string ReadingProgress::restText() const {
    return landed < values.size() ? ": the rest of the reading was not delivered"
                                  : ", before the cursor moved on";
}

std::string ReadingProgress::cursorText() const {
    return lastValueKeyTaken ? "the cursor stays after them"
                             : "the cursor is still on the cell of its last value";
}

Delivery::Delivery(ExcelCommandView view, std::function<int()> enterKeyChoice)
    : Delivery(makeAutomationServer(), makeWindowSystem(), std::move(view),
               std::move(enterKeyChoice)) {}

Delivery::Delivery(std::unique_ptr<AutomationServer> server, std::unique_ptr<WindowSystem> windows,
                   ExcelCommandView view, std::function<int()> enterKeyChoice, Clock clock)
    : server_(std::move(server)), windows_(std::move(windows)),
      automation_(*server_, std::move(view)), enterKeyChoice_(std::move(enterKeyChoice)),
      clock_(std::move(clock)) {
    if (!clock_) {
        clock_ = [] { return std::chrono::steady_clock::now(); };
    }
}

void Delivery::CheckSpreadsheet() {
    const TimePoint now = clock_();
    const bool mayCall = !Delivering() && now >= nextProbe_;
    if (mayCall) {
        nextProbe_ = now + kIdleProbeInterval;
    }
    automation_.CheckApplication(mayCall);
    server_->reapEnded();
}

void Delivery::StartExcel() {
    forgetUntakenKey();
    automation_.StartExcel();
}

void Delivery::PutCellValue(const std::string& value) {
    steps_.emplace_back(PutStep{value});
    progress_.values.push_back(trimmed(value));
}

void Delivery::SendKey(int moveCode) {
    steps_.emplace_back(KeyStep{moveCode});
}

void Delivery::SendKeySequence(const std::string& keys) {
    for (char digit : keys) {
        steps_.emplace_back(KeyStep{StrToInt(std::string(1, digit)), false});
    }
}

void Delivery::Beep() {
    steps_.emplace_back(BeepStep{});
}

std::optional<Wait> Delivery::Advance() {
    const auto start = clock_();
    while (!steps_.empty()) {
        std::optional<Wait> wait;
        const std::string waitedFor = waitingFor_;
        // A step tried again makes the calls of its last try once more: they are written
        // only when the try ends otherwise (another cause, the end of the wait).
        Diagnostics::Held held(DiagnosticChannel::delivery, failing_ || !waitedFor.empty());
        try {
            wait = runFirstStep();
        } catch (const EOleError& error) {
            if (isApplicationGone(error.resultCode()) && progress_.landed > 0) {
                held.release();
                stopReading("The spreadsheet has closed or stopped answering after " +
                            progress_.landedText() + " of the reading had landed" +
                            progress_.restText() + ". Press Excel to launch it again");
            }
            const char* busy = busyReasonOf(error.resultCode());
            if (!busy) {
                return failed(error, held);
            }
            failing_ = false;
            wait = waitFor(busy);
        } catch (const EReadingStopped&) {
            held.release();
            throw;
        } catch (const Exception& error) {
            return failed(error, held);
        }
        if (wait) {
            if (waitingFor_ != waitedFor) {
                endRepeatedFailures(held);
                if (!waitingFor_.empty())
                    Diagnostics::note(DiagnosticChannel::delivery,
                                      [&] { return "waits: " + waitingFor_; });
            }
            return wait;
        }
        std::vector<std::string> ended = repeatedFailuresText();
        if (!waitedFor.empty())
            ended.push_back("waits no more: " + waitedFor);
        held.release(ended);
        if (const auto* key = std::get_if<KeyStep>(&steps_.front()); key && key->key) {
            progress_.lastValueKeyTaken = true;
        }
        steps_.pop_front();
        clearHold();
        if (steps_.empty()) {
            endReading();
        } else if (clock_() - start >= kFrame) {
            return Wait{0};
        }
    }
    return std::nullopt;
}

// The reading's last step is done, or the reading was given up. A key left untaken keeps
// its document pinned until the next reading's first value.
void Delivery::endReading() {
    progress_ = ReadingProgress();
    lastValueCell_.reset();
    afterTabLineEnd_ = false;
    if (untaken_) {
        return;
    }
    if (ReadingDocument* document = readingDocument()) {
        document->unpin();
    }
}

// Nothing holds the first step any more: it is done, or the reading was dropped.
void Delivery::clearHold() {
    repeatedFailures_ = 0;
    failing_ = false;
    lastFailure_.clear();
    lastCause_.clear();
    waitingFor_.clear();
}

void Delivery::dropReading() {
    steps_.clear();
    clearHold();
    endReading();
}

// The reading cannot go on in the document it began in: it is given up, and the
// operator hears what of it landed.
void Delivery::stopReading(const std::string& message) {
    untaken_.reset();
    dropReading();
    Diagnostics::note(DiagnosticChannel::delivery, [&] { return "reading stopped: " + message; });
    throw EReadingStopped(message);
}

// Inside a catch block: the first step has failed. A cause the operator has not heard of
// yet is thrown on; a repeated one waits for the next try, and its try is not written.
Wait Delivery::failed(const Exception& error, Diagnostics::Held& held) {
    failing_ = true;
    waitingFor_.clear();
    const std::string cause = causeOf(error);
    if (cause == lastCause_) {
        ++repeatedFailures_;
        return kRetryInterval;
    }
    endRepeatedFailures(held);
    lastCause_ = cause;
    lastFailure_ = error.Message();
    Diagnostics::note(DiagnosticChannel::delivery,
                      [&] { return "failed, tried again until it goes: " + lastFailure_; });
    throw;
}

// The try ends otherwise than the one before: how often the failure last written came
// again, then what this try did.
void Delivery::endRepeatedFailures(Diagnostics::Held& held) {
    held.release(repeatedFailuresText());
    repeatedFailures_ = 0;
}

std::vector<std::string> Delivery::repeatedFailuresText() const {
    if (repeatedFailures_ == 0)
        return {};
    return {"failed " + std::to_string(repeatedFailures_) + " more times: " + lastFailure_};
}

std::optional<ReadingProgress> Delivery::DiscardReading() {
    if (steps_.empty()) {
        return std::nullopt;
    }
    ReadingProgress given = progress_;
    keepUntakenKey();
    dropReading();
    Diagnostics::note(DiagnosticChannel::delivery,
                      [&] { return "reading given up after " + given.landedText(); });
    return given;
}

std::optional<Wait> Delivery::runFirstStep() {
    Step& step = steps_.front();
    if (auto* value = std::get_if<PutStep>(&step)) {
        return put(*value);
    }
    if (auto* key = std::get_if<KeyStep>(&step)) {
        return this->key(*key);
    }
    windows_->beep();
    return std::nullopt;
}

namespace {

// Runs a call on the spreadsheet's own input or window; a failure is noted by the
// automation, as failures of its own calls are, before it goes on.
template <class Call> auto spreadsheetCall(SpreadsheetAutomation& automation, Call&& call) {
    try {
        return call();
    } catch (const std::exception& error) {
        Diagnostics::note(DiagnosticChannel::delivery,
                          [&] { return std::string("the spreadsheet failed: ") + error.what(); });
        automation.NoteFailure(error);
        throw;
    }
}

} // namespace

std::optional<Wait> Delivery::put(const PutStep& step) {
    const bool firstValue = progress_.landed == 0;
    if (firstValue) {
        if (auto wait = moveOffLastReadingsCell()) {
            return wait;
        }
    }
    if (auto wait = keepToReadingDocument(firstValue)) {
        return wait;
    }
    if (SpreadsheetInput* input = spreadsheetInput()) {
        if (auto wait = waitForReadyDocument(*input, windows_->windowInFront())) {
            return wait;
        }
        lastValueCell_ = spreadsheetCall(automation_, [&] { return input->cursor(); });
    } else if (SpreadsheetWindow* window = spreadsheetWindow()) {
        if (auto wait = waitForReadyWindow(*window)) {
            return wait;
        }
        lastValueCell_ = spreadsheetCall(automation_, [&] { return window->cursor(); });
    }
    automation_.PutCellValue(step.value);
    ++progress_.landed;
    progress_.lastValueKeyTaken = false;
    afterTabLineEnd_ = false;
    return std::nullopt;
}

// A reading given up while the key after its last value waited, or had been pressed or
// posted but not taken: that key is kept for the next reading, with the value's cell.
void Delivery::keepUntakenKey() {
    if (progress_.landed == 0 || progress_.lastValueKeyTaken || !lastValueCell_) {
        return;
    }
    auto* step = std::get_if<KeyStep>(&steps_.front());
    if (!step) {
        return;
    }
    resolve(*step);
    if (step->key) {
        untaken_ = UntakenKey{*step->key, *lastValueCell_, step->pressed, step->posted.postedAt};
        noteKey(*step->key, "not taken before the reading was given up: goes before the next "
                            "reading while the cursor stays on its value");
    }
}

void Delivery::forgetUntakenKey() {
    if (!untaken_) {
        return;
    }
    untaken_.reset();
    if (ReadingDocument* document = readingDocument()) {
        document->unpin();
    }
}

// Before a reading's first value: the key that the reading given up before it left
// untaken goes first, as long as the cursor stands on that reading's last cell, so that
// the value does not land there. It goes into that reading's document only; a document
// that is no longer in front forgets it.
std::optional<Wait> Delivery::moveOffLastReadingsCell() {
    if (!untaken_) {
        return std::nullopt;
    }
    ReadingDocument* document = readingDocument();
    if (!document || spreadsheetCall(automation_, [&] { return document->pinned(); }) !=
                         ReadingDocument::State::InFront) {
        forgetUntakenKey();
        return std::nullopt;
    }
    if (SpreadsheetInput* input = spreadsheetInput()) {
        return pressOffLastReadingsCell(*input);
    }
    if (SpreadsheetWindow* window = spreadsheetWindow()) {
        return postOffLastReadingsCell(*window);
    }
    forgetUntakenKey();
    return std::nullopt;
}

// Pressed again once it can no longer land late (see pressKey).
std::optional<Wait> Delivery::pressOffLastReadingsCell(SpreadsheetInput& input) {
    using KeyState = SpreadsheetInput::KeyState;
    const NavigationKey key = untaken_->key;
    PressedKeyTiming& pressed = untaken_->pressed;
    if (pressed.pressedAt) {
        if (spreadsheetCall(automation_, [&] { return input.lastKey(); }) == KeyState::Taken) {
            noteKey(key, "taken by the document");
            forgetUntakenKey();
            return std::nullopt;
        }
        if (clock_() - *pressed.pressedAt < kKeyConfirmTimeout) {
            return kKeyConfirmPoll;
        }
        pressed.pressedAt.reset();
        noteKey(key, "not taken in time: pressed again once the document is ready");
        return waitFor(WaitReason::kLastReadingsCell);
    }
    if (auto wait = waitForReadyDocument(input, windows_->windowInFront())) {
        return wait;
    }
    if (spreadsheetCall(automation_, [&] { return input.cursor(); }) != untaken_->cell) {
        noteKey(key, "not needed: the cursor has left the last reading's cell");
        forgetUntakenKey();
        return std::nullopt;
    }
    pressed.pressedAt = clock_();
    noteKey(key, "pressed in the office's document, off the last reading's cell");
    if (spreadsheetCall(automation_, [&] { return input.pressKey(key); }) == KeyState::Taken) {
        noteKey(key, "taken by the document");
        forgetUntakenKey();
        return std::nullopt;
    }
    return kKeyConfirmPoll;
}

// Posted once, where it was not posted yet; one posted is on its way, and the first value
// waits until the cursor has left the cell (see postKey).
std::optional<Wait> Delivery::postOffLastReadingsCell(SpreadsheetWindow& window) {
    const NavigationKey key = untaken_->key;
    std::optional<TimePoint>& postedAt = untaken_->postedAt;
    if (!postedAt) {
        if (auto wait = waitForReadyWindow(window)) {
            return wait;
        }
        if (spreadsheetCall(automation_, [&] { return window.cursor(); }) == untaken_->cell) {
            spreadsheetCall(automation_, [&] { window.postKey(key); });
            postedAt = clock_();
            noteKey(key, "posted to the spreadsheet's window, off the last reading's cell");
        }
    }
    if (spreadsheetCall(automation_, [&] { return window.cursor(); }) != untaken_->cell) {
        noteKey(key, "not needed any more: the cursor has left the last reading's cell");
        forgetUntakenKey();
        return std::nullopt;
    }
    // Not posted, though the cursor is back on the cell between two looks: the next turn
    // posts it.
    if (!postedAt || clock_() - *postedAt < kPostedKeyTimeout) {
        return kPostedKeyPoll;
    }
    return waitFor(WaitReason::kLastReadingsCell);
}

// Before the first value: the document in front becomes the reading's, unless it is a
// refused file. Before every later value and key: the reading's document must be the
// one in front.
std::optional<Wait> Delivery::keepToReadingDocument(bool firstValue) {
    ReadingDocument* document = readingDocument();
    if (!document) {
        return std::nullopt;
    }
    if (firstValue) {
        if (refused_ &&
            refused_(spreadsheetCall(automation_, [&] { return document->fileInFront(); }))) {
            return waitFor(document->words().refusedInFront);
        }
        spreadsheetCall(automation_, [&] { document->pin(); });
        return std::nullopt;
    }
    switch (spreadsheetCall(automation_, [&] { return document->pinned(); })) {
    case ReadingDocument::State::InFront:
        return std::nullopt;
    case ReadingDocument::State::Behind:
        return waitFor(document->words().behind);
    case ReadingDocument::State::Closed:
        stopReading(std::string(document->words().closed) + " was closed after " +
                    progress_.landedText() + " had landed" + progress_.restText());
    }
    return std::nullopt;
}

// Keys go to the spreadsheet that takes the values, never to whatever window is in front:
// through its own input where it has one, else posted to its window after the pause.
// The reading's document is looked at before a key goes, not again while it is on its way.
std::optional<Wait> Delivery::key(KeyStep& step) {
    resolve(step);
    const bool onItsWay = step.pressed.pressedAt || step.posted.postedAt;
    if (step.key && progress_.landed > 0 && !onItsWay) {
        if (auto wait = keepToReadingDocument(false)) {
            return wait;
        }
    }
    if (SpreadsheetInput* input = spreadsheetInput()) {
        if (!step.key) {
            return std::nullopt;
        }
        return pressKey(step, *input, windows_->windowInFront());
    }
    if (step.paused) {
        std::optional<TimePoint>& due = step.posted.due;
        if (!due) {
            due = clock_() + kPauseBeforeKey;
        }
        const auto now = clock_();
        if (now < *due) {
            return std::chrono::ceil<Wait>(*due - now);
        }
    }
    if (!step.key) {
        return std::nullopt;
    }
    SpreadsheetWindow* window = spreadsheetWindow();
    if (!window) {
        throw EOleError(ResultCode::kNoObject,
                        "There is no spreadsheet to send the key to: launch Excel first");
    }
    return postKey(step, *window);
}

namespace {

// Why the step stops while the cursor has not moved as the key moves it.
std::string cursorNotMovedText(NavigationKey key, const CellPosition& from,
                               const CellPosition& cursor) {
    const std::string name = KeyName(key);
    if (cursor == from) {
        return "Excel's cursor has stayed on " + addressText(from) + " for " +
               std::to_string(Delivery::kPostedKeyTimeout.count() / 1000) + " seconds after " +
               name + ": the next value waits until the cursor moves on, so as not to go over " +
               "the last one";
    }
    return "Excel's cursor went from " + addressText(from) + " to " + addressText(cursor) +
           ", not where " + name + " moves it: the next value waits until the cursor has moved " +
           "on from " + addressText(from) + " as " + name + " moves it";
}

} // namespace

// A posted key goes once: its press and release are posted together, never again, also when
// the release could not follow. What confirms it is the cursor of the reading's workbook,
// read before the post and after it until it has moved as the key moves it.
std::optional<Wait> Delivery::postKey(KeyStep& step, SpreadsheetWindow& window) {
    PostedKeyTiming& posted = step.posted;
    if (!posted.postedAt) {
        if (auto wait = waitForReadyWindow(window)) {
            return wait;
        }
        posted.from = spreadsheetCall(automation_, [&] { return window.cursor(); });
        const SpreadsheetWindow::Posted went =
            spreadsheetCall(automation_, [&] { return window.postKey(*step.key); });
        posted.postedAt = clock_();
        noteKey(*step.key, went == SpreadsheetWindow::Posted::PressAndRelease
                               ? "posted to the spreadsheet's window"
                               : "posted to the spreadsheet's window without its release, "
                                 "which could not be posted; the key is not posted again");
    }
    const CellPosition cursor = spreadsheetCall(automation_, [&] { return window.cursor(); });
    if (movedAsKeyMoves(*step.key, posted.from, cursor)) {
        Diagnostics::note(DiagnosticChannel::keys, [&] {
            return std::string(KeyName(*step.key)) + " moved the cursor to " + addressText(cursor);
        });
        return std::nullopt;
    }
    if (clock_() - *posted.postedAt < kPostedKeyTimeout) {
        return kPostedKeyPoll;
    }
    throw Exception(cursorNotMovedText(*step.key, posted.from, cursor));
}

// The document confirms each key by its cursor, soon after the key (at once on some
// interfaces of the office, a little later on others). A key still unconfirmed after
// kKeyConfirmTimeout was dropped: a dialog opened between the look at the document and
// the key. It is pressed again once the document is ready, never while it may still land.
std::optional<Wait> Delivery::pressKey(KeyStep& step, SpreadsheetInput& input, FrontWindow front) {
    using KeyState = SpreadsheetInput::KeyState;
    PressedKeyTiming& pressed = step.pressed;
    if (pressed.pressedAt) {
        if (spreadsheetCall(automation_, [&] { return input.lastKey(); }) == KeyState::Taken) {
            noteKey(*step.key, "taken by the document");
            return std::nullopt;
        }
        if (clock_() - *pressed.pressedAt < kKeyConfirmTimeout) {
            return kKeyConfirmPoll;
        }
        pressed.pressedAt.reset();
        pressed.dropped = true;
        noteKey(*step.key, "not taken in time: pressed again once the document is ready");
        return waitFor(WaitReason::kDialogOpen);
    }
    if (auto wait = waitForReadyDocument(input, front)) {
        return wait;
    }
    if (pressed.dropped &&
        spreadsheetCall(automation_, [&] { return input.lastKey(); }) == KeyState::Taken) {
        noteKey(*step.key, "taken by the document after all");
        return std::nullopt;
    }
    pressed.pressedAt = clock_();
    noteKey(*step.key, "pressed in the office's document");
    if (spreadsheetCall(automation_, [&] { return input.pressKey(*step.key); }) ==
        KeyState::Taken) {
        noteKey(*step.key, "taken by the document");
        return std::nullopt;
    }
    return kKeyConfirmPoll;
}

// The key is chosen when the step begins: the Enter Key choice of that moment.
void Delivery::resolve(KeyStep& step) {
    if (step.resolved) {
        return;
    }
    step.resolved = true;
    if (step.moveCode == kMoveLeft && afterTabLineEnd_) {
        step.paused = false; // not sent, so nothing to pause for
        return;
    }
    step.key = KeyOfMove(step.moveCode, enterKeyChoice_());
    afterTabLineEnd_ = step.moveCode == kMoveLineEnd && step.key == NavigationKey::Tab;
}

// The office is asked whether it shows a modal dialog: with another program in front,
// the window system cannot see one.
std::optional<Wait> Delivery::waitForReadyDocument(SpreadsheetInput& input, FrontWindow front) {
    if (front == FrontWindow::OfficeDialog) {
        return waitFor(WaitReason::kDialogOpen);
    }
    switch (spreadsheetCall(automation_, [&] { return input.state(); })) {
    case SpreadsheetInput::State::Ready:
        return std::nullopt;
    case SpreadsheetInput::State::EditingCell:
        return waitFor(WaitReason::kEditingCell);
    case SpreadsheetInput::State::DialogOpen:
        return waitFor(WaitReason::kDialogOpen);
    }
    return std::nullopt;
}

std::optional<Wait> Delivery::waitFor(const std::string& reason) {
    waitingFor_ = reason;
    return kBusyPoll;
}

std::optional<Wait> Delivery::waitForReadyWindow(SpreadsheetWindow& window) {
    switch (spreadsheetCall(automation_, [&] { return window.state(); })) {
    case SpreadsheetWindow::State::Ready:
        return std::nullopt;
    case SpreadsheetWindow::State::NotReady:
        return waitFor(WaitReason::kNotReady);
    case SpreadsheetWindow::State::DialogOpen:
        return waitFor(WaitReason::kDialogOpen);
    }
    return std::nullopt;
}

SpreadsheetInput* Delivery::spreadsheetInput() const {
    const AutomationHandle& application = automation_.ExcelApp();
    return application.isEmpty() ? nullptr : application.object()->input();
}

ReadingDocument* Delivery::readingDocument() const {
    const AutomationHandle& application = automation_.ExcelApp();
    return application.isEmpty() ? nullptr : application.object()->document();
}

SpreadsheetWindow* Delivery::spreadsheetWindow() const {
    const AutomationHandle& application = automation_.ExcelApp();
    return application.isEmpty() ? nullptr : application.object()->window();
}

} // namespace kelvara
