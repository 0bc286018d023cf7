#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace kelvara {

// A reading as it is recorded: when it was complete, the model and colour chosen then
// (as the window names them), and its values as they were cut from the line.
struct RecordedReading {
    std::chrono::system_clock::time_point completed;
    std::string model;
    std::string colour;
    std::vector<std::string> values;
};

// Where readings are kept besides the spreadsheet: the journal of readings, the plant's
// broker. Every call comes from the window's thread and only queues: nothing here waits
// for the disk or the network. Ending one keeps every record given (the journal writes
// them first).
class ReadingRecords {
public:
    // Waits until a record is safe; an empty one returns at once.
    using RecordWait = std::function<void()>;

    virtual ~ReadingRecords() = default;

    // A reading handed to the delivery. The wait runs on the delivery's thread before
    // the reading's first value, so that a reading in a cell is always recorded too.
    virtual RecordWait received(const RecordedReading& reading) = 0;
    // An outcome of a reading received: a failure that is tried again, or how it ended.
    // For a line that goes to no cell, its only record, with the line as its value.
    virtual void outcome(const RecordedReading& reading, const std::string& outcome) = 0;
};

} // namespace kelvara
