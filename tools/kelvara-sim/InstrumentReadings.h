#pragma once

#include "capture/InstrumentModels.h"

#include <random>
#include <string>
#include <vector>

namespace kelvara::sim {

// The model named by its entry in Kelvara's list ("X-Rite All") or its position ("4");
// null if none.
const InstrumentModel* findModel(const std::string& nameOrIndex);

// One measurement: the bytes the instrument sends, and the texts Kelvara should
// write into the cells, in the order of the cells (for a model that reads the colour,
// those of "C M Y K": for the two Macbeth densitometers C, M, Y, K).
struct Reading {
    std::string bytes;
    std::vector<std::string> cells;
};

// A realistic reading of the model, drawn from `random`: its sample line with each
// number of its values drawn anew (InstrumentModels.h).
Reading makeReading(const InstrumentModel& model, std::mt19937& random);

} // namespace kelvara::sim
