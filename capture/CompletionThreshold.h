#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace kelvara {

struct InstrumentModel;

// The length that a reading line of the model must exceed to be complete, as its
// completion rule says (InstrumentModels.h): for the built-in models one less than the
// last position their fields reach (the TC-6DS models ask for six characters). None for a
// model whose lines are complete when their CR LF arrives, such as the Macbeth RD-914 (see
// CompletionOf), and for an index outside the model list.
std::optional<std::size_t> CompletionThreshold(int modelIndex);
std::optional<std::size_t> CompletionThreshold(const InstrumentModel& model);

// Whether `line` (without its CR LF) is longer than the model's threshold.
bool IsComplete(const std::string& line, int modelIndex);

// What the watched line is for the model.
enum class LineCompletion {
    Arriving, // not a reading yet: more of it may come
    Complete, // a reading, to be dispatched
    TooShort, // ended before it was long enough: it can never become a reading
};

// What `line` (without its CR LF) is for the model, given whether its CR LF has
// arrived. A line longer than the threshold is complete whether it has ended or not;
// one that has ended without passing it is too short. A line of a model without a
// threshold (the Macbeth RD-914) is complete when it ends, unless it ends empty. Under an index
// outside the list every line is arriving: there is no model to take it.
LineCompletion CompletionOf(const std::string& line, bool ended, int modelIndex);
LineCompletion CompletionOf(const std::string& line, bool ended, const InstrumentModel& model);

} // namespace kelvara
