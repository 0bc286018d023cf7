/*
 * Converts through the Windows runtime's calls, which take the destination first and the time
 * second.
 */
#include "common/CalendarTime.h"

namespace kelvara {

std::tm localCalendar(std::time_t time) {
    std::tm fields{};
    ::localtime_s(&fields, &time);
    return fields;
}

std::tm utcCalendar(std::time_t time) {
    std::tm fields{};
    ::gmtime_s(&fields, &time);
    return fields;
}

} // namespace kelvara
