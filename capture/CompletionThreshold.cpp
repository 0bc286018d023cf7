/*
 * Reduces a model's completion rule to one number, a length to exceed, and judges lines against
 * it. The overloads that take an index look the model up and pass it on, so both forms judge
 * alike.
 */
#include "capture/CompletionThreshold.h"

#include "capture/InstrumentModels.h"

namespace kelvara {

std::optional<std::size_t> CompletionThreshold(int modelIndex) {
    const InstrumentModel* model = FindInstrumentModel(modelIndex);
    return model ? CompletionThreshold(*model) : std::nullopt;
}

std::optional<std::size_t> CompletionThreshold(const InstrumentModel& model) {
    const CompletionRule& rule = model.completion;
    switch (rule.kind) {
    case CompletionRule::LongerThan:
        return rule.length;
    // A rule of 6 gives 5, so the sixth character completes the line. Zero stays zero, as an
    // unsigned 0 - 1 would wrap to a huge threshold.
    case CompletionRule::Characters:
        // Complete at `length` characters: longer than one less.
        return rule.length > 0 ? rule.length - 1 : 0;
    case CompletionRule::LineEnd:
        break;
    }
    return std::nullopt;
}

bool IsComplete(const std::string& line, int modelIndex) {
    const std::optional<std::size_t> threshold = CompletionThreshold(modelIndex);
    // Without a threshold this is false even for an ended line; CompletionOf can still accept that
    // one.
    return threshold && line.size() > *threshold;
}

LineCompletion CompletionOf(const std::string& line, bool ended, int modelIndex) {
    const InstrumentModel* model = FindInstrumentModel(modelIndex);
    return model ? CompletionOf(line, ended, *model) : LineCompletion::Arriving;
}

LineCompletion CompletionOf(const std::string& line, bool ended, const InstrumentModel& model) {
    const std::optional<std::size_t> threshold = CompletionThreshold(model);
    // Tested before the line end: "V1.45" has 5 characters against X-Rite Single's 4, so it
    // completes before its CR.
    if (threshold && line.size() > *threshold) {
        return LineCompletion::Complete;
    }
    if (!ended) {
        return LineCompletion::Arriving;
    }
    // A model without a threshold takes any line that has ended with text in it.
    const bool takesEndedLines = !threshold && !line.empty();
    return takesEndedLines ? LineCompletion::Complete : LineCompletion::TooShort;
}

} // namespace kelvara
