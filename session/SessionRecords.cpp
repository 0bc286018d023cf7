// The records of readings: one when a reading is handed to the delivery, one of its
// outcome afterwards; a single one for a line that goes to no cell. Records that cannot
// be kept never stop a reading.
#include "session/Session.h"

namespace kelvara {
namespace {

RecordedReading readingOf(const OperatorChoices& choices, std::vector<std::string> values) {
    return {std::chrono::system_clock::now(), choices.modelName, choices.colourName,
            std::move(values)};
}

} // namespace

void Session::setJournal(std::unique_ptr<ReadingRecords> journal) {
    journal_ = std::move(journal);
}

void Session::setPublisher(std::unique_ptr<ReadingRecords> publisher) {
    publisher_ = std::move(publisher);
}

// The wait ends once the journal has the reading; none without a record.
ReadingRecords::RecordWait Session::recordReceived(const OperatorChoices& choices,
                                                   const std::vector<std::string>& values) {
    if (!journal_ || values.empty())
        return {};
    recorded_ = readingOf(choices, values);
    ReadingRecords::RecordWait written = journal_->received(*recorded_);
    if (publisher_)
        publisher_->received(*recorded_);
    return written;
}

// Hands the reading just queued to the delivery, which begins it once its record is
// kept: a reading in a cell is always in the journal too.
void Session::sendReading(ReadingRecords::RecordWait received) {
    delivery_->SendReading([received = std::move(received)] {
        if (received)
            received();
    });
}

// A line that is no reading: one record, with its outcome and the line as its value.
void Session::recordLine(const OperatorChoices& choices, const std::string& line,
                         const std::string& outcome) {
    if (!journal_)
        return;
    journal_->outcome(readingOf(choices, {line}), outcome);
}

// A line that ended too short for the model was passed over: the status and the journal
// say so, once, as it happens.
void Session::reportSkippedLine(const OperatorChoices& choices) {
    const std::string& model = choices.modelName;
    recordLine(choices, capture_.SkippedLine(), "skipped: too short for " + model);
    reports_.statusText("Skipped a line too short for " + model + ".");
}

// A reading of a model that has no positions in the spreadsheet (the Macbeth RD-914):
// the journal keeps it, and the operator is told once where such readings go. It is a
// reading all the same: the plant has it too, its line as its value, under the same id.
void Session::recordReadingWithoutCells(const OperatorChoices& choices) {
    const std::string& model = choices.modelName;
    const std::string outcome = "not delivered: no positions for " + model;
    if (journal_) {
        const RecordedReading reading = readingOf(choices, {capture_.LastLine()});
        journal_->outcome(reading, outcome);
        if (publisher_) {
            publisher_->received(reading);
            publisher_->outcome(reading, outcome);
        }
    }
    if (toldOfReadingsWithoutCells_)
        return;
    toldOfReadingsWithoutCells_ = true;
    reports_.statusText(model + ": readings go to the journal, not to the spreadsheet.");
}

// An outcome of the reading on its way; a failure is tried again, and the reading stays
// recorded.
void Session::recordOutcome(const std::string& outcome) {
    if (!journal_ || !recorded_)
        return;
    journal_->outcome(*recorded_, outcome);
    if (publisher_)
        publisher_->outcome(*recorded_, outcome);
}

// How the reading on its way ended: its last record.
void Session::recordEnd(const std::string& outcome) {
    recordOutcome(outcome);
    recorded_.reset();
}

} // namespace kelvara
