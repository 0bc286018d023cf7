#pragma once

#include "app/ReadingJournal.h"
#include "session/ReadingRecords.h"

namespace kelvara {

class PlantPublishing;

// A reading of the session as the journal and the plant take it: its time in the
// machine's zone, and its values without the line's padding, a number with the line's
// decimal point whatever the locale, so that every row of the journal reads alike.
JournalReading journalReading(const RecordedReading& reading);

// The session's road to the plant's publisher, which the program owns and which must
// outlive it.
class PlantRecords : public ReadingRecords {
public:
    explicit PlantRecords(PlantPublishing& plant) : plant_(plant) {}

    // The publisher only queues; the reading waits for nothing.
    RecordWait received(const RecordedReading& reading) override;
    void outcome(const RecordedReading& reading, const std::string& outcome) override;

private:
    PlantPublishing& plant_;
};

} // namespace kelvara
