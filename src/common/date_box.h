#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cards/idea_card.h"
#include "platform/base/clock.h"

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

// The month number (1-12) of a month name as a card holds it: the names above
// or their usual spellings, in any letter case, blanks around them left out.
std::optional<int> month_number_of(std::string_view name);

// The weekday name of a real date (Gregorian calendar, years 1 to 9999); none
// when the day, the month name and the year do not make one.
std::optional<std::string_view> weekday_name_of(int year, std::string_view month_name, int day);

// The card's weekday takes the weekday of its date when the date is real; a
// date that is not real keeps the weekday as typed.
void follow_weekday(IdeaCard& card);

}  // namespace notionex
