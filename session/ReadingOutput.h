#pragma once

#include "capture/Reading.h"

#include <functional>
#include <string>

namespace kelvara {

// Where the session hands every reading, the moment it is taken: the journal, the plant's
// broker, the spreadsheet, and whatever comes next. Every call comes from the window's
// thread and only queues: nothing here waits for the disk, the network or the
// spreadsheet. Outputs get each reading once, in order, whatever the others are doing.
// Ending one keeps every reading given (the journal writes its rows first).
class ReadingOutput {
public:
    // Ends once an output holds a reading safely (the journal: its row is on the disk);
    // an empty one at once.
    using Kept = std::function<void()>;

    virtual ~ReadingOutput() = default;

    // A reading, just taken. `earlier` ends once the outputs listed before this one hold
    // it; the result, once this one does. The spreadsheet's output runs `earlier` before
    // the reading's first value, so that a reading in a cell is always journalled too.
    virtual Kept take(const Reading& reading, const Kept& earlier) = 0;
    // What became of a reading later: "delivered", a failure tried again, how it was
    // given up.
    virtual void outcome(const Reading& reading, const std::string& outcome) = 0;
    // A line that became no reading, and why ("skipped: too short for X-Rite All"): its
    // only record, for the outputs that keep such lines.
    virtual void lineNotTaken(const Reading& line, const std::string& why) {
        (void)line;
        (void)why;
    }
    // Ends the output without waiting for it: `ended` runs, on any thread, once every
    // reading given so far is kept. Nothing is given after it.
    virtual void end(std::function<void()> ended) { ended(); }
};

} // namespace kelvara
