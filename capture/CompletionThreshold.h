#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace kelvara {

// The length that a reading line of the model must exceed to be complete: one less
// than the last position its fields reach (the TC-6DS models ask for six characters).
// None for the Macbeth RD-914, which delivers nothing, and for an index outside the
// model list: their lines never complete, so they never beep or use up a place on
// the log page.
std::optional<std::size_t> CompletionThreshold(int modelIndex);

// Whether `line` (without its CR LF) is a complete reading line of the model.
bool IsComplete(const std::string& line, int modelIndex);

} // namespace kelvara
