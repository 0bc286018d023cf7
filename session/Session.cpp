#include "session/Session.h"

#include "common/Diagnostics.h"

namespace kelvara {

Session::Session(MainThreadHost& host, const std::string& banner, DeliveryBackEnds backEnds,
                 SessionReports reports, Clock clock)
    : reports_(std::move(reports)), clock_(std::move(clock)), host_(host), capture_(banner),
      port_(host) {
    if (!clock_)
        clock_ = [] { return std::chrono::system_clock::now(); };
    port_.SetBaud(1200);
    port_.SetPort(2);
    makeDelivery(host, std::move(backEnds));
    spreadsheet_ = std::make_unique<SpreadsheetOutput>(*delivery_);
}

// Ended in the reverse of the order they were made. Readings that never reached the
// spreadsheet are recorded as such first. Then the delivery: the spreadsheet is never
// asked to quit, its handles are only released, on the delivery's thread, once the call
// it is in has returned; nothing it reports arrives afterwards, so no outcome is recorded
// after the outputs end. The outputs then keep every reading given (the journal writes
// its rows). The port closes last, before the capture its blocks go into.
Session::~Session() {
    for (const Reading& reading : spreadsheet_->forget())
        recordOutcome(reading, "not delivered: the program was quit");
    delivery_.reset();
    spreadsheet_.reset();
    for (auto output = outputs_.rbegin(); output != outputs_.rend(); ++output)
        output->reset();
    port_.ComClose();
}

void Session::makeDelivery(MainThreadHost& host, DeliveryBackEnds backEnds) {
    DeliveryReports reports{{[this](const std::string& text) { reports_.statusText(text); },
                             [this](bool enabled) { excelButton(enabled); }},
                            [this](const std::string& message) { stepFailed(message); },
                            [this](const std::string& message) { reports_.failure(message); },
                            [this] { showSpreadsheetWait(); },
                            [this](const ReadingEnd& end) { readingEnded(end); }};
    auto ends = std::make_shared<DeliveryBackEnds>(std::move(backEnds));
    delivery_ = std::make_unique<DeliveryThread>(
        [ends](ExcelCommandView view, std::function<int()> enterKeyChoice) {
            return std::make_unique<Delivery>(
                ends->server ? std::move(ends->server) : makeAutomationServer(),
                ends->windows ? std::move(ends->windows) : makeWindowSystem(), std::move(view),
                std::move(enterKeyChoice), std::move(ends->clock));
        },
        std::move(reports), [&host](std::function<void()> work) { host.post(std::move(work)); });
}

void Session::SetEnterKeyChoice(int choice) {
    delivery_->SetEnterKeyChoice(choice);
}

void Session::RefuseFiles(std::function<bool(const std::string& file)> refused) {
    delivery_->RefuseFiles(std::move(refused));
}

// OnPacketReceived of the port: one received block into the log, and every reading it
// completes to the outputs.
void Session::PacketReceived(const std::string& buffer, const OperatorChoices& choices) {
    hand(capture_.PacketReceived(buffer, choices.modelIndex, choices.colourIndex));
    reports_.captureChanged();
}

// The line that the receive thread was reading will never be finished: it is ended in
// the log, so that the bytes after the next Start begin a line of their own.
void Session::ReceiveFailed(const std::string& message) {
    capture_.CloseUnfinishedLine();
    reports_.captureChanged();
    reports_.failure(message);
}

bool Session::Timing(const OperatorChoices& choices) {
    std::vector<TakenLine> taken = capture_.Timing(choices.modelIndex, choices.colourIndex);
    if (taken.empty())
        return false;
    hand(std::move(taken));
    reports_.captureChanged();
    return true;
}

void Session::StartExcel() {
    delivery_->StartExcel();
}

bool Session::Start(unsigned int port, const std::string& device) {
    ChoosePort(port, device);
    port_.ComInit();
    holdReceiving();
    // The component's own text of a failure is not shown.
    reports_.statusText(port_.PortOpen() ? "Port Open..." : "Port Error...");
    newsShown_ = false;
    // Whether or not the port opened: the spreadsheet's active workbook and sheet, where
    // readings go to it. A failure here leaves the port step in force.
    if (spreadsheetOn_)
        delivery_->Start();
    return port_.PortOpen();
}

void Session::ChoosePort(unsigned int port, const std::string& device) {
    port_.SetPort(port);
    port_.SetDevice(device);
}

// The status says the port is closed: a status that still said "Port Open..." would
// come back once a reading waiting for the spreadsheet lands.
void Session::Stop() {
    port_.ComClose();
    reports_.statusText("Port Closed.");
    newsShown_ = false;
    showSpreadsheetWait();
}

// Starts a new page of the log at once, and gives up every reading not in the
// spreadsheet, whatever holds it. Where some values of the reading on its way had landed,
// the operator is told which, and where the cursor is.
void Session::Reset() {
    giveUpAll("discarded", [this](std::size_t givenUp) {
        if (givenUp > 1)
            showNews(std::to_string(givenUp) + " readings given up.");
    });
    ResetCapture();
}

void Session::ResetCapture() {
    capture_.ResetCapture();
    reports_.captureChanged();
}

void Session::setSpreadsheet(bool on) {
    if (on == spreadsheetOn_)
        return;
    spreadsheetOn_ = on;
    if (!on)
        giveUpAll("discarded", {});
}

void Session::excelButton(bool enabled) {
    reports_.excelButton(enabled);
    spreadsheet_->setLaunched(!enabled);
    showSpreadsheetWait();
}

// While readings wait for the spreadsheet, the window says how many and why: a busy
// spreadsheet, a step that fails and is tried again, or none launched.
void Session::showSpreadsheetWait() {
    const std::size_t waiting = spreadsheet_->waiting();
    const std::string count =
        std::to_string(waiting) + (waiting == 1 ? " reading" : " readings") + " waiting";
    const std::string held = ReadingHeldBy();
    std::string shown;
    if (waiting > 0 && !spreadsheet_->launched())
        shown = count + " for the spreadsheet: press Excel to launch it";
    else if (waiting > 0 && !delivery_->WaitingFor().empty())
        shown = "Waiting: " + held + (waiting > 1 ? " (" + count + ")" : "");
    else if (waiting > 0 && !delivery_->FailingWith().empty())
        shown = "Stopped: " + held + " (tried again; Reset gives up the reading)";
    else if (spreadsheet_->full())
        shown = count + " for the spreadsheet";
    if (!shown.empty() && spreadsheet_->full())
        shown += "; the instrument's data waits in the port until the spreadsheet takes some";
    if (shown != shownWait_) {
        Diagnostics::note(DiagnosticChannel::delivery, [&] {
            return shown.empty() ? std::string("readings wait no more") : "readings wait: " + shown;
        });
        shownWait_ = shown;
    }
    reports_.hold(shown);
    closeOnceDelivered();
}

// A full queue stops the reading of the port: its bytes wait there, nothing is dropped.
void Session::holdReceiving() {
    port_.HoldReceiving(spreadsheet_->full());
}

// A step of the reading on its way failed; it is tried again meanwhile. Shown once per
// cause.
void Session::stepFailed(const std::string& message) {
    if (const Reading* reading = spreadsheet_->onItsWay())
        recordOutcome(*reading, message);
    reports_.failure(message);
}

// The reading on its way was delivered, or stopped for good: then the operator hears
// what of it landed. The next one goes.
void Session::readingEnded(const ReadingEnd& end) {
    const std::optional<Reading> ended = spreadsheet_->readingEnded();
    if (end.kind == ReadingEnd::Delivered) {
        if (ended)
            recordOutcome(*ended, "delivered");
    } else {
        if (ended)
            recordOutcome(*ended, end.message);
        showNews(end.message);
        reports_.failure(end.message);
    }
    holdReceiving();
    showSpreadsheetWait();
}

// A status that tells of one event (a line skipped, a reading given up or stopped) lasts
// until the next reading is taken: then the status shows the port's state again.
void Session::showNews(const std::string& text) {
    reports_.statusText(text);
    newsShown_ = true;
}

void Session::showPortStateAfterNews() {
    if (!newsShown_)
        return;
    newsShown_ = false;
    reports_.statusText(port_.PortOpen() ? "Port Open..." : "Port Closed.");
}

// Every reading not in the spreadsheet is given up with `outcome` as its record; the one
// on its way says what of it had landed. `then` hears how many were given up.
void Session::giveUpAll(const std::string& outcome, std::function<void(std::size_t)> then) {
    spreadsheet_->giveUpAll(
        [this, outcome, then = std::move(then)](const std::optional<ReadingProgress>& given,
                                                const std::vector<Reading>& readings) {
            for (std::size_t i = 0; i < readings.size(); ++i) {
                const bool wasOnItsWay = i == 0 && given;
                if (wasOnItsWay && given->landed > 0) {
                    recordOutcome(readings[i], outcome + " after " + given->landedText());
                    showNews("Reading given up after " + given->landedText() + ": " +
                             given->cursorText() + ".");
                } else {
                    recordOutcome(readings[i], outcome);
                }
            }
            holdReceiving();
            showSpreadsheetWait();
            if (then)
                then(readings.size());
        });
}

} // namespace kelvara
