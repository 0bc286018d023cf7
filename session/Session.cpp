#include "session/Session.h"

#include "session/ReadingRecorder.h"

namespace kelvara {

Session::Session(MainThreadHost& host, const std::string& banner, DeliveryBackEnds backEnds,
                 SessionReports reports)
    : reports_(std::move(reports)), capture_(banner), port_(host) {
    port_.SetBaud(1200);
    port_.SetPort(2);
    makeDelivery(host, std::move(backEnds));
}

// Ended in the reverse of the order they were made. The delivery first: the spreadsheet
// is never asked to quit, its handles are only released, on the delivery's thread, once
// the call it is in has returned; nothing it reports arrives afterwards, so no outcome
// is recorded after the records end. The records then keep every record given (the
// journal writes its rows). The port closes last, before the capture its blocks go into.
Session::~Session() {
    delivery_.reset();
    journal_.reset();
    publisher_.reset();
    port_.ComClose();
}

void Session::makeDelivery(MainThreadHost& host, DeliveryBackEnds backEnds) {
    DeliveryReports reports{{[this](const std::string& text) { reports_.statusText(text); },
                             [this](bool enabled) { reports_.excelButton(enabled); }},
                            [this](const std::string& message) { stepFailed(message); },
                            [this](const std::string& message) { reports_.failure(message); },
                            [this] { showDeliveryWait(); },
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

void Session::RefuseFiles(std::function<bool(const std::string& file)> refused) {
    delivery_->RefuseFiles(std::move(refused));
}

// OnPacketReceived of the port: one received block into the log.
void Session::PacketReceived(const std::string& buffer, int modelIndex) {
    capture_.PacketReceived(buffer, modelIndex);
    showCapture();
}

// The line that the receive thread was reading will never be finished: it is ended in
// the log, so that the bytes after the next Start begin a line of their own.
void Session::ReceiveFailed(const std::string& message) {
    capture_.CloseUnfinishedLine();
    showCapture();
    reports_.failure(message);
}

// Hands the watched line to the delivery once it is complete. A failure is thrown to the
// window once for each cause; the line is tried again every tick.
TickOutcome Session::Timing(const OperatorChoices& choices) {
    delivery_->SetEnterKeyChoice(choices.enterKey);
    ReadingRecorder reading(*delivery_);
    TickOutcome outcome = TickOutcome::Waiting;
    try {
        outcome = capture_.Timing(choices.modelIndex, choices.colourIndex, reading);
    } catch (...) {
        sendReading(recordReceived(choices, reading.values()));
        throw;
    }
    ReadingRecords::RecordWait received;
    if (outcome == TickOutcome::Skipped)
        reportSkippedLine(choices);
    else if (outcome == TickOutcome::Dispatched && reading.values().empty())
        recordReadingWithoutCells(choices);
    else
        received = recordReceived(choices, reading.values());
    sendReading(std::move(received));
    showCapture();
    return outcome;
}

void Session::StartExcel() {
    delivery_->StartExcel();
}

bool Session::Start(unsigned int port, const std::string& device) {
    ChoosePort(port, device);
    port_.ComInit();
    // The component's own text of a failure is not shown.
    reports_.statusText(port_.PortOpen() ? "Port Open..." : "Port Error...");
    // Whether or not the port opened: the spreadsheet's active workbook and sheet. A
    // failure here leaves the port step in force.
    delivery_->Start();
    return port_.PortOpen();
}

void Session::ChoosePort(unsigned int port, const std::string& device) {
    port_.SetPort(port);
    port_.SetDevice(device);
}

void Session::Stop() {
    port_.ComClose();
}

// Starts a new page of the log at once, and gives up the reading on its way, whatever
// holds it. Where some of its values had landed, the operator is told which: the cursor
// stays where they left it.
void Session::Reset() {
    delivery_->DiscardReading([this](const std::optional<ReadingProgress>& given) {
        showDeliveryWait();
        if (given && given->landed > 0) {
            const std::string landed = given->landedText();
            recordEnd("discarded after " + landed);
            reports_.statusText("Reading given up after " + landed +
                                ": the cursor stays after them.");
        } else {
            recordEnd("discarded");
        }
    });
    ResetCapture();
}

void Session::ResetCapture() {
    capture_.ResetCapture();
    showCapture();
}

// While the capture holds a block back (the readings come faster than the spreadsheet
// takes them), the receiver waits, so that the bytes wait in the port's queue rather
// than push undelivered readings out of the log.
void Session::showCapture() {
    reports_.captureChanged();
    port_.HoldReceiving(capture_.HasPending());
}

// A step of the reading on its way failed; it is tried again meanwhile. Shown once per
// cause.
void Session::stepFailed(const std::string& message) {
    recordOutcome(message);
    reports_.failure(message);
}

// The reading on its way was delivered, or stopped for good: then the operator hears
// what of it landed.
void Session::readingEnded(const ReadingEnd& end) {
    reports_.readingEnded();
    if (end.kind == ReadingEnd::Delivered) {
        recordEnd("delivered");
    } else {
        recordEnd(end.message);
        reports_.statusText(end.message);
        reports_.failure(end.message);
    }
    closeOnceDelivered();
}

// While a reading waits for a busy spreadsheet, or its delivery has stopped on a failure
// that is tried again, the window says so.
void Session::showDeliveryWait() {
    const std::string& reason = delivery_->WaitingFor();
    const std::string& failure = delivery_->FailingWith();
    std::string shown;
    if (!reason.empty())
        shown = "Waiting: " + reason;
    else if (!failure.empty())
        shown = "Stopped: " + failure + " (tried again; Reset gives up the reading)";
    reports_.hold(shown);
    closeOnceDelivered();
}

} // namespace kelvara
