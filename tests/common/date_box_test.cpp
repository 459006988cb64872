/*
 * Checks how clock readings become the names and numbers of a captured date, and how a typed date
 * gets its weekday. Most of the tests are tables of readings or dates with the expected result,
 * passed straight to the conversion functions. The last one runs the whole capture on a clock that
 * moves on after each reading, which shows which of the two readings gives the date and which the
 * time.
 */
#include "common/date_box.h"

#include <gtest/gtest.h>

namespace notionex {
namespace {

TEST(DateBox, ConvertsTheClockReadings) {
    struct Case {
        DateTime reading;
        const char* weekday_name;
        uint16_t weekday;
        const char* month_name;
        uint16_t hour;
        const char* am_pm;
    };
    // Readings: year, month, day, weekday (0 = Sunday), hour, minute, second.
    const Case cases[] = {
        {{2026, 12, 20, 0, 9, 0, 0, 0}, "Sunday", 7, "December", 9, "AM"},
        {{2026, 1, 5, 1, 0, 15, 0, 0}, "Monday", 1, "Janurary", 12, "AM"},
        {{2026, 2, 7, 6, 12, 15, 0, 0}, "Saturday", 6, "Feburary", 12, "PM"},  // noon
        {{2026, 2, 7, 6, 11, 59, 0, 0}, "Saturday", 6, "Feburary", 11, "AM"},
        {{2026, 9, 16, 3, 13, 0, 0, 0}, "Wednesday", 3, "September", 1, "PM"},
        {{2026, 3, 31, 2, 23, 59, 59, 0}, "Tuesday", 2, "March", 11, "PM"},
        {{2026, 10, 1, 4, 13, 5, 0, 0}, "Thursday", 4, "October", 1, "PM"},
    };
    for (const auto& c : cases) {
        // One reading serves as both the date and the time, so no case here depends on which
        // argument gives which part.
        const CapturedDate d = convert_date(c.reading, c.reading);
        SCOPED_TRACE(std::to_string(c.reading.month) + "/" + std::to_string(c.reading.day) + " " +
                     std::to_string(c.reading.hour) + ":" + std::to_string(c.reading.minute));
        EXPECT_EQ(d.weekday_name, c.weekday_name);
        // Sunday is 0 in the reading but 7 in the result; the other weekdays keep their number.
        EXPECT_EQ(d.weekday, c.weekday);
        EXPECT_EQ(d.month_name, c.month_name);
        // Hours go to the twelve-hour clock: 0 becomes 12 AM, 12 stays 12 PM, 13 becomes 1 PM and
        // 23 becomes 11 PM.
        EXPECT_EQ(d.hour, c.hour);
        EXPECT_EQ(d.am_pm, c.am_pm);
        EXPECT_EQ(d.minute, c.reading.minute);
        EXPECT_EQ(d.second, c.reading.second);
        EXPECT_EQ(d.year, c.reading.year);
        EXPECT_EQ(d.day, c.reading.day);
        EXPECT_EQ(d.month, c.reading.month);
    }
}

TEST(DateBox, TheWeekdayOfARealDate) {
    struct Case {
        int year;
        const char* month;
        int day;
        const char* weekday;  // null: not a real date
    };
    // Case and surrounding blanks in the month do not matter, and both spellings of January and
    // February are accepted. 2000 is a leap year because it divides by 400, while 1900 is not, so
    // 29 February exists in one and not in the other. Day 0, year 0 and an unknown month give no
    // weekday.
    const Case cases[] = {
        {2026, "November", 14, "Saturday"}, {2026, "  november ", 14, "Saturday"},
        {2026, "Janurary", 4, "Sunday"},    {2026, "January", 5, "Monday"},
        {2024, "Feburary", 29, "Thursday"}, {2026, "February", 29, nullptr},
        {2000, "Feburary", 29, "Tuesday"},  {1900, "Feburary", 29, nullptr},
        {2026, "April", 31, nullptr},       {2026, "Smarch", 1, nullptr},
        {2026, "December", 0, nullptr},     {0, "December", 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.month) + " " + std::to_string(c.day) + ", " + std::to_string(c.year));
        const auto got = weekday_name_of(c.year, c.month, c.day);
        if (c.weekday) {
            ASSERT_TRUE(got.has_value());
            EXPECT_EQ(*got, c.weekday);
        } else {
            EXPECT_FALSE(got.has_value());
        }
    }
}

TEST(DateBox, LongestNamesFitTheCardFields) {
    // 16 September 2026 is a Wednesday, which pairs the longest weekday name with the longest
    // month name, nine letters each.
    const CapturedDate d = convert_date({2026, 9, 16, 3, 8, 0, 0, 0}, {2026, 9, 16, 3, 8, 0, 0, 0});
    EXPECT_LE(d.weekday_name.size(), 9u);
    EXPECT_LE(d.month_name.size(), 10u);
}

// The date is read before the time, in two readings: a reading across midnight
// takes the date from the first one.
TEST(DateBox, ReadsTheDateBeforeTheTime) {
    // The clock starts one hundredth of a second before midnight, so a step of 20 ms is enough to
    // reach 23 December.
    VirtualClock clock({2026, 12, 22, 2, 23, 59, 59, 99});
    // Returns the current time and then moves the inner clock on, so two calls of now() in a row
    // give different moments.
    struct SteppingClock : Clock {
        explicit SteppingClock(VirtualClock& c) : inner(c) {}
        DateTime now() override {
            const DateTime t = inner.now();
            inner.sleep_ms(20);
            return t;
        }
        void sleep_ms(int ms) override { inner.sleep_ms(ms); }
        uint64_t monotonic_ms() override { return inner.monotonic_ms(); }
        VirtualClock& inner;
    } stepping(clock);
    const CapturedDate d = capture_date(stepping);
    // Reading the time first would give 11 PM together with day 23, a moment almost a day away
    // from the real one.
    EXPECT_EQ(d.day, 22);
    EXPECT_EQ(d.weekday_name, "Tuesday");
    EXPECT_EQ(d.hour, 12);  // the second reading is just past midnight
    EXPECT_EQ(d.minute, 0);
    EXPECT_EQ(d.am_pm, "AM");
}

}  // namespace
}  // namespace notionex
