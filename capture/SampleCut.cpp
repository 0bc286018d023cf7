#include "capture/SampleCut.h"

#include "capture/ReceivedLog.h"
#include "capture/ValueText.h"

#include <algorithm>

namespace kelvara {

SampleCut CutSample(const InstrumentModel& model, const std::string& bytes, int colorIndex) {
    SampleCut cut;
    const std::string text = LogTextOf(bytes, model.transform);
    const std::size_t end = text.find("\r\n");
    cut.line = text.substr(0, end);
    cut.completion = CompletionOf(cut.line, end != std::string::npos, model);
    if (cut.completion != LineCompletion::Complete)
        return cut;
    // A line complete by its length may be taken as soon as it passes the threshold, when
    // the rest of it has not arrived yet: its values must be whole by then.
    if (const std::optional<std::size_t> threshold = CompletionThreshold(model))
        cut.line.resize(std::min(cut.line.size(), *threshold + 1));
    const FieldLayout* layout = LayoutFor(model, colorIndex);
    if (!layout)
        return cut;
    try {
        for (const FieldValue& value : *layout)
            cut.values.push_back(ValueText(cut.line, value));
    } catch (const std::exception& failure) {
        cut.values.clear();
        cut.failure = failure.what();
    }
    return cut;
}

} // namespace kelvara
