#pragma once

#include "capture/Reading.h"

#include <chrono>
#include <string>
#include <vector>

namespace kelvara {

// One reading as the journal and the plant record it.
struct JournalReading {
    std::chrono::system_clock::time_point completed; // when its line was complete
    std::string model;
    std::string colour;
    std::vector<std::string> values; // in order
    // What each value measures, in the order of the values ("C", "M", "Y", "V"); empty
    // where they measure no channel that the line names.
    std::vector<std::string> channels = {};
    std::string id = {}; // the reading's own, never repeated
};

// A reading of the session as the journal and the plant take it: its values without the
// line's padding, a number with the line's decimal point whatever the locale, so that
// every row of the journal reads alike. A line that became no reading has the line as its
// value.
JournalReading journalReading(const Reading& reading);

} // namespace kelvara
