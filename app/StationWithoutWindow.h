#pragma once

#include <QString>

namespace kelvara {

class PlantPublishing;
class ReadingJournal;

// What a station without a window runs with.
struct StationChoice {
    int modelIndex = -1;
    int colourIndex = 0;
    QString device; // the port's device; empty for the system's first port
};

// A station with no display: the instrument on its port, every reading to the journal and
// the plant's broker, no window and no spreadsheet. What the window would show goes to
// the error output (and the log file). Runs until the system asks it to end (SIGTERM,
// as a service is stopped), then closes the port and ends the session, whose outputs keep
// every reading taken: the journal writes its rows, the plant's outbox keeps what the
// broker has not acknowledged. Returns the program's exit status.
int runStationWithoutWindow(const StationChoice& choice, ReadingJournal& journal,
                            PlantPublishing* plant);

} // namespace kelvara
