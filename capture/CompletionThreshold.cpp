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

LineCompletion CompletionOf(const std::string& line, bool ended, int modelIndex) {
    if (!FindInstrumentModel(modelIndex)) {
        return LineCompletion::Arriving;
    }
    if (IsComplete(line, modelIndex)) {
        return LineCompletion::Complete;
    }
    if (!ended) {
        return LineCompletion::Arriving;
    }
    // A model without a threshold takes any line that has ended with text in it.
    const bool takesEndedLines = !CompletionThreshold(modelIndex) && !line.empty();
    return takesEndedLines ? LineCompletion::Complete : LineCompletion::TooShort;
}

} // namespace kelvara
