/*
 * Turns a time point into local calendar fields, milliseconds and an offset from UTC, then prints
 * them as ISO 8601 text. The offset comes from reading the same instant through both calendars and
 * subtracting, so both texts rest on the day count below.
 */
#include "common/RecordTime.h"

#include "common/CalendarTime.h"

#include <cstdio>
#include <cstdlib>

namespace kelvara {
namespace {

using std::chrono::system_clock;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
long long daysSinceEpoch(long long year, unsigned month, unsigned day) {
    // Years are counted from March, so that a leap day falls at the end; January and February
    // belong to the year before.
    year -= month <= 2 ? 1 : 0;
    // Division truncates toward zero, so negative years are shifted to round down.
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    // March becomes month 0 and February 11. For 15 December, month 9 gives (153 * 9 + 2) / 5 =
    // 275 days before the month, plus 14, so 289.
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 400 years hold 146097 days, and 719468 days separate 1 March of year 0 from 1970-01-01.
    return era * 146097 + static_cast<long long>(dayOfEra) - 719468;
}

long long secondsOf(const std::tm& fields) {
    return daysSinceEpoch(fields.tm_year + 1900LL, static_cast<unsigned>(fields.tm_mon + 1),
                          static_cast<unsigned>(fields.tm_mday)) *
               86400 +
           fields.tm_hour * 3600LL + fields.tm_min * 60LL + fields.tm_sec;
}

struct LocalTime {
    std::tm fields;
    long long offsetSeconds; // east of UTC
    int milliseconds;
};

// The zone's offset is what the local calendar's fields differ by from UTC's: no field
// of the platform's own (tm_gmtoff) is needed.
LocalTime localTimeOf(system_clock::time_point time) {
    const auto sinceEpoch =
        std::chrono::floor<std::chrono::milliseconds>(time.time_since_epoch()).count();
    // Rounds down before 1970 as well: -1 ms gives second -1 and 999 ms, so the milliseconds are
    // never negative.
    const long long seconds = sinceEpoch >= 0 ? sinceEpoch / 1000 : (sinceEpoch - 999) / 1000;
    const auto whole = static_cast<std::time_t>(seconds);
    LocalTime local{localCalendar(whole), 0, static_cast<int>(sinceEpoch - seconds * 1000)};
    // Local 18:30:05 against 17:30:05 in UTC gives 3600; counting whole days keeps this right
    // across midnight.
    local.offsetSeconds = secondsOf(local.fields) - secondsOf(utcCalendar(whole));
    return local;
}

std::string dateOf(const std::tm& fields) {
    char text[48]; // room for any int, though a year has four digits
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", fields.tm_year + 1900, fields.tm_mon + 1,
                  fields.tm_mday);
    return text;
}

} // namespace

std::string isoTime(system_clock::time_point time) {
    const LocalTime local = localTimeOf(time);
    char clock[64];
    std::snprintf(clock, sizeof clock, "T%02d:%02d:%02d.%03d", local.fields.tm_hour,
                  local.fields.tm_min, local.fields.tm_sec, local.milliseconds);
    std::string text = dateOf(local.fields) + clock;
    if (local.offsetSeconds == 0)
        return text + 'Z';
    // The sign is printed separately, so the magnitude is split: -12600 seconds give 210 minutes,
    // written "-03:30".
    const int minutes = static_cast<int>(std::llabs(local.offsetSeconds) / 60);
    char offset[32];
    std::snprintf(offset, sizeof offset, "%c%02d:%02d", local.offsetSeconds < 0 ? '-' : '+',
                  minutes / 60, minutes % 60);
    return text + offset;
}

std::string isoDate(system_clock::time_point time) {
    return dateOf(localTimeOf(time).fields);
}

} // namespace kelvara
