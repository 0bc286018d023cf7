// Readings on their way to the outputs: each reading once, in order, to every output; a
// line that became no reading to the outputs that keep such lines. What cannot be kept
// never stops a reading.
#include "session/Session.h"

#include <algorithm>

namespace kelvara {

void Session::setOutput(OutputSlot slot, std::unique_ptr<ReadingOutput> output) {
    outputs_[static_cast<std::size_t>(slot)] = std::move(output);
}

// The one list of where readings go: the outputs in the order of their slots, then the
// spreadsheet's.
std::vector<ReadingOutput*> Session::outputs() const {
    std::vector<ReadingOutput*> present;
    for (const std::unique_ptr<ReadingOutput>& output : outputs_)
        if (output)
            present.push_back(output.get());
    if (spreadsheetOn_)
        present.push_back(spreadsheet_.get());
    return present;
}

// Every line taken, a reading or not, is named and timed for its records.
void Session::hand(std::vector<TakenLine> taken) {
    for (TakenLine& line : taken) {
        line.reading.time = std::chrono::time_point_cast<std::chrono::milliseconds>(clock_());
        line.reading.id = ids_.next(line.reading.time);
        if (line.kind == TakenLine::Taken)
            handReading(line.reading);
        else
            lineNotTaken(line);
    }
    holdReceiving();
    showSpreadsheetWait();
}

// Each output gets the reading, and the wait of those before it.
void Session::handReading(Reading& reading) {
    ReadingOutput::Kept earlier;
    for (ReadingOutput* output : outputs()) {
        ReadingOutput::Kept kept = output->take(reading, earlier);
        if (kept)
            earlier = [earlier, kept] {
                if (earlier)
                    earlier();
                kept();
            };
    }
    if (reading.goesToCells()) {
        toldOf_.clear();
        showPortStateAfterNews();
    } else {
        // A model without positions in the spreadsheet (the Macbeth RD-914): its readings
        // are kept, and the operator is told once where they go.
        recordOutcome(reading, "not delivered: no positions for " + reading.model);
        if (!toldOfReadingsWithoutCells_) {
            toldOfReadingsWithoutCells_ = true;
            showNews(reading.model + ": readings go to the journal, not to the spreadsheet.");
        }
    }
    // The beep says a reading is in: in its cells, or, where it goes to none, taken.
    if (!spreadsheetOn_ || !reading.goesToCells())
        delivery_->BeepNow();
}

// A line that is no reading: its one record, with the line as its value. The operator is
// told once, until a reading is taken again.
void Session::lineNotTaken(const TakenLine& line) {
    const std::string& model = line.reading.model;
    struct Told {
        std::string why;     // the record's outcome
        std::string cause;   // what makes two lines one cause for the operator
        std::string status;  // said once
        std::string failure; // shown once, where there is one
    };
    Told told;
    switch (line.kind) {
    case TakenLine::TooShort:
        told = {"skipped: too short for " + model,
                "too short",
                "Skipped a line too short for " + model + ".",
                {}};
        break;
    case TakenLine::ModelChanged:
        told = {"skipped: the model changed while the line arrived",
                "model changed",
                "Skipped a line: the model changed while it arrived.",
                {}};
        break;
    case TakenLine::Unreadable:
        told = {"not delivered: " + line.failure, "unreadable " + model,
                "Skipped a line that could not be read.",
                "A line from the " + model + " could not be read, and was not delivered: \"" +
                    line.reading.line + "\" (" + line.failure +
                    "). The next line is a reading of its own."};
        break;
    case TakenLine::Taken:
        return;
    }
    for (ReadingOutput* output : outputs())
        output->lineNotTaken(line.reading, told.why);
    tell(told.cause, told.status, told.failure);
}

// Tells the operator of a cause once, until a reading is taken again.
void Session::tell(const std::string& cause, const std::string& status,
                   const std::string& failure) {
    if (toldOf_ == cause)
        return;
    toldOf_ = cause;
    showNews(status);
    if (!failure.empty())
        reports_.failure(failure);
}

void Session::recordOutcome(const Reading& reading, const std::string& outcome) {
    for (ReadingOutput* output : outputs())
        output->outcome(reading, outcome);
}

} // namespace kelvara
