#pragma once

#include <string>
#include <vector>

namespace kelvara {

// A complete reading as the plant's broker receives it.
struct PlantReading {
    std::string id;   // the journal's Id: the reading's own, never repeated (a UUID)
    std::string time; // the journal's Reading: when it was complete, ISO 8601 with offset
    std::string model;
    std::string colour;
    std::vector<std::string> values; // as journalled, with a decimal point
};

// How a reading ended: "delivered", a failure's message, "discarded", "not delivered: ...".
struct PlantOutcome {
    std::string readingId;
    std::string time; // when it ended, ISO 8601 with offset
    std::string outcome;
};

} // namespace kelvara
