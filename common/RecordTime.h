#pragma once

#include <chrono>
#include <string>

namespace kelvara {

// Local time with its offset from UTC and milliseconds, as the journal and the plant's
// messages write a time: 2026-12-15T18:30:05.123+01:00, and 2026-12-15T17:30:05.123Z
// where the zone is UTC itself.
std::string isoTime(std::chrono::system_clock::time_point time);

// The local date of a time: 2026-12-15.
std::string isoDate(std::chrono::system_clock::time_point time);

} // namespace kelvara
