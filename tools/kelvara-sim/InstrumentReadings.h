#pragma once

#include <random>
#include <string>
#include <vector>

namespace kelvara::sim {

// One instrument model as the simulator plays it.
struct InstrumentModel {
    int index;          // position in Kelvara's model list
    const char* name;   // the list's entry
    unsigned long baud; // the instrument's usual line settings
    unsigned dataBits;
    unsigned stopBits;
};

// The eleven models, in the order of Kelvara's model list.
const std::vector<InstrumentModel>& instrumentModels();
// The model named by its entry ("X-Rite All") or its position ("4"); null if none.
const InstrumentModel* findModel(const std::string& nameOrIndex);

// One measurement: the bytes the instrument sends, and the texts Kelvara should
// write into the cells, in the order of the cells (for the two Macbeth densitometers
// with all four colours: C, M, Y, K).
struct Reading {
    std::string bytes;
    std::vector<std::string> cells;
};

// A realistic reading of the model, drawn from `random`.
Reading makeReading(const InstrumentModel& model, std::mt19937& random);

} // namespace kelvara::sim
