/*
 * Converts through the POSIX reentrant calls, which write into the caller's tm, not a shared one.
 */
#include "common/CalendarTime.h"

namespace kelvara {

std::tm localCalendar(std::time_t time) {
    std::tm fields{};
    ::localtime_r(&time, &fields);
    return fields;
}

std::tm utcCalendar(std::time_t time) {
    std::tm fields{};
    ::gmtime_r(&time, &fields);
    return fields;
}

} // namespace kelvara
