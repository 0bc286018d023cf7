/*
 * Converts each of the session's readings to the journal's form before passing it, or its outcome,
 * on to plant publishing.
 */
#include "app/PlantRecords.h"

#include "app/PlantPublishing.h"
#include "journal/JournalReading.h"

namespace kelvara {

ReadingOutput::Kept PlantRecords::take(const Reading& reading, const Kept&) {
    plant_.readingReceived(journalReading(reading));
    return {};
}

void PlantRecords::outcome(const Reading& reading, const std::string& outcome) {
    plant_.readingEnded(journalReading(reading), outcome);
}

} // namespace kelvara
