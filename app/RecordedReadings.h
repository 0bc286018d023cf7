#pragma once

#include "app/ReadingJournal.h"
#include "session/ReadingOutput.h"

namespace kelvara {

class PlantPublishing;

// A reading of the session as the journal and the plant take it: its time in the
// machine's zone, and its values without the line's padding, a number with the line's
// decimal point whatever the locale, so that every row of the journal reads alike. A line
// that became no reading has the line as its value.
JournalReading journalReading(const Reading& reading);

// The session's road to the plant's publisher, which the program owns and which must
// outlive it. Lines that became no reading are the journal's alone.
class PlantRecords : public ReadingOutput {
public:
    explicit PlantRecords(PlantPublishing& plant) : plant_(plant) {}

    // The publisher only queues; the reading waits for nothing.
    Kept take(const Reading& reading, const Kept& earlier) override;
    void outcome(const Reading& reading, const std::string& outcome) override;

private:
    PlantPublishing& plant_;
};

} // namespace kelvara
