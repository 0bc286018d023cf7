#pragma once

#include <ctime>

namespace kelvara {

// The calendar fields of a time in the machine's zone, and in UTC: the thread-safe forms,
// which each platform names differently. One file per platform defines them.
std::tm localCalendar(std::time_t time);
std::tm utcCalendar(std::time_t time);

} // namespace kelvara
