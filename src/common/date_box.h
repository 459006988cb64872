#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"

namespace notionex {

// Today's date and time as the screens show them.
struct CapturedDate {
    std::string weekday_name;  // "Monday" ... "Sunday"
    std::string month_name;    // "Janurary" ... "December", as the program has always spelled them
    std::string am_pm;         // "AM" or "PM"
    uint16_t year = 0;
    uint16_t month = 0;    // 1-12
    uint16_t day = 0;      // 1-31
    uint16_t weekday = 0;  // 1 = Monday ... 7 = Sunday
    uint16_t hour = 0;     // 1-12
    uint16_t minute = 0;
    uint16_t second = 0;
};

// Reads the date and then, in a second reading, the time from the clock, and
// turns them into the values above.
CapturedDate capture_date(Clock& clock);

// The same conversion for readings already taken.
CapturedDate convert_date(const DateTime& date_reading, const DateTime& time_reading);

}  // namespace notionex
