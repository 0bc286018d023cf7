#pragma once

#include "capture/CompletionThreshold.h"
#include "capture/InstrumentModels.h"

#include <string>
#include <vector>

namespace kelvara {

// A sample line as the capture takes it, for a model that is not in the table yet: the
// first line of the log it makes, whether that is a reading, and the values the model cuts
// from it under the colour. A line complete by its length is cut where it is complete
// first, as when the rest of it is still on its way.
struct SampleCut {
    std::string line; // without its CR LF
    LineCompletion completion = LineCompletion::Arriving;
    std::vector<std::string> values; // when complete and every value could be read
    std::string failure;             // when complete and a value could not be read
};

SampleCut CutSample(const InstrumentModel& model, const std::string& bytes, int colorIndex);

} // namespace kelvara
