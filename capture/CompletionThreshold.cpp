#include "capture/CompletionThreshold.h"

#include "capture/InstrumentModels.h"

namespace kelvara {

std::optional<std::size_t> CompletionThreshold(int modelIndex) {
    const InstrumentModel* model = FindInstrumentModel(modelIndex);
    return model ? model->completionThreshold : std::nullopt;
}

bool IsComplete(const std::string& line, int modelIndex) {
    const std::optional<std::size_t> threshold = CompletionThreshold(modelIndex);
    return threshold && line.size() > *threshold;
}

} // namespace kelvara
