#pragma once

#include "session/ReadingOutput.h"

namespace kelvara {

class PlantPublishing;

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
