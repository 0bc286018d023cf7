#pragma once

#include <string>

namespace kelvara {

// The `count` characters of `line` that begin at position `start`, counted from 1.
// A field that runs past the end of the line is shortened, one that begins past the
// end (or before position 1) is empty; taking a field never fails.
std::string Field(const std::string& line, int start, int count);

} // namespace kelvara
