#pragma once

#include "capture/InstrumentModels.h"

#include <vector>

namespace kelvara {

// The eleven models Kelvara knows of itself, in the order of the window's model list
// (their indexes are the positions named in InstrumentModels.h). A built-in model is one
// row here, and rows of the tests that check it.
std::vector<InstrumentModel> BuiltInModels();

} // namespace kelvara
