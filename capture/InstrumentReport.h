#pragma once

#include "capture/InstrumentModels.h"

#include <string>
#include <vector>

namespace kelvara {

// What Kelvara understood of the instruments of a file, for the operator who checks it:
// each model's line settings, how its lines complete, what its bytes become, what picking
// it does, and its fields applied to its sample line, colour by colour.
std::string DescribeInstruments(const std::vector<InstrumentModel>& models);

} // namespace kelvara
