#include "common/date_box.h"

#include <array>

namespace notionex {
namespace {

constexpr std::array<const char*, 12> kMonthNames = {"Janurary",  "Feburary", "March",    "April",
                                                     "May",       "June",     "July",     "August",
                                                     "September", "October",  "November", "December"};
constexpr std::array<const char*, 7> kWeekdayNames = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                      "Friday", "Saturday", "Sunday"};

}  // namespace

CapturedDate convert_date(const DateTime& d, const DateTime& t) {
    CapturedDate out;
    out.year = static_cast<uint16_t>(d.year);
    out.month = static_cast<uint16_t>(d.month);
    out.day = static_cast<uint16_t>(d.day);
    // The system counts 0 = Sunday; the screens count Sunday as day 7.
    out.weekday = static_cast<uint16_t>(d.weekday == 0 ? 7 : d.weekday);
    if (out.month >= 1 && out.month <= 12)
        out.month_name = kMonthNames[out.month - 1];
    if (out.weekday >= 1 && out.weekday <= 7)
        out.weekday_name = kWeekdayNames[out.weekday - 1];

    int hour = t.hour;
    if (hour >= 13) {
        hour -= 12;
        out.am_pm = "PM";
    } else {
        out.am_pm = "AM";
    }
    if (hour == 0)
        hour = 12;
    out.hour = static_cast<uint16_t>(hour);
    out.minute = static_cast<uint16_t>(t.minute);
    out.second = static_cast<uint16_t>(t.second);
    return out;
}

CapturedDate capture_date(Clock& clock) {
    const DateTime date = clock.now();
    const DateTime time = clock.now();
    return convert_date(date, time);
}

}  // namespace notionex
