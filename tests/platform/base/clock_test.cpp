/*
 * Checks the calendar arithmetic, the count of ticks in a day and two clocks: one whose time moves
 * by the sleeps it is given, and the host's own. Expected times are built by one helper that takes
 * the weekday from weekday_of, so that function is held to fixed numbers in a test of its own.
 */
#include "platform/base/clock.h"

#include <gtest/gtest.h>

namespace notionex {
namespace {

DateTime at(int y, int mo, int d, int h, int mi, int s, int cs) {
    DateTime t;
    t.year = y;
    t.month = mo;
    t.day = d;
    t.weekday = weekday_of(y, mo, d);
    t.hour = h;
    t.minute = mi;
    t.second = s;
    t.hundredths = cs;
    return t;
}

TEST(ClockTest, Weekdays) {
    struct Case {
        int y, m, d, weekday;
    };
    // Sunday counts as 0, so 1 January 1970, a Thursday, gives 4.
    const Case cases[] = {{1970, 1, 1, 4},  {1980, 1, 1, 2}, {1990, 1, 1, 1},  {2000, 1, 1, 6},
                          {2000, 2, 29, 2}, {1900, 3, 1, 4}, {2024, 2, 29, 4}, {2026, 12, 22, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(weekday_of(c.y, c.m, c.d), c.weekday) << c.y << "-" << c.m << "-" << c.d;
    }
}

TEST(ClockTest, CalendarDates) {
    struct Case {
        int y, m, d;
        bool real;
    };
    // A century is a leap year only when 400 divides it: 2000 has its 29 February, 1900 does not.
    const Case cases[] = {
        {2024, 2, 29, true}, {2023, 2, 29, false}, {2000, 2, 29, true},  {1900, 2, 29, false},
        {2023, 2, 28, true}, {2026, 4, 30, true},  {2026, 4, 31, false}, {2026, 12, 31, true},
        {2026, 1, 0, false}, {2026, 0, 1, false},  {2026, 13, 1, false}, {0, 1, 1, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_calendar_date(c.y, c.m, c.d), c.real) << c.y << "-" << c.m << "-" << c.d;
    }
    // A month outside 1 to 12 has zero days, so no day number can fall within it.
    EXPECT_EQ(days_in_month(2026, 13), 0);
}

TEST(ClockTest, TicksSinceMidnight) {
    EXPECT_EQ(ticks_since_midnight(at(1990, 1, 1, 0, 0, 0, 0)), 0u);
    // Twice the noon count is 1573040 ticks a day, about 18.2065 a second. Fractions are dropped:
    // one second gives 18, and the last hundredth of the day 1573039.
    EXPECT_EQ(ticks_since_midnight(at(1990, 1, 1, 0, 0, 1, 0)), 18u);
    EXPECT_EQ(ticks_since_midnight(at(1990, 1, 1, 12, 0, 0, 0)), 786520u);
    EXPECT_EQ(ticks_since_midnight(at(1990, 1, 1, 23, 59, 59, 99)), 1573039u);
}

TEST(ClockTest, VirtualClockRollsOverDatesAndKeepsWeekdays) {
    struct Case {
        DateTime start;
        int sleep_ms;
        DateTime expected;
    };
    const Case cases[] = {
        {at(1999, 12, 31, 23, 59, 59, 99), 20, at(2000, 1, 1, 0, 0, 0, 1)},
        {at(1992, 2, 28, 23, 0, 0, 0), 3'600'000, at(1992, 2, 29, 0, 0, 0, 0)},
        {at(1993, 2, 28, 23, 0, 0, 0), 3'600'000, at(1993, 3, 1, 0, 0, 0, 0)},
        {at(1990, 5, 31, 10, 30, 0, 0), 0, at(1990, 5, 31, 10, 30, 0, 0)},
        {at(1990, 5, 31, 10, 59, 59, 50), 750, at(1990, 5, 31, 11, 0, 0, 25)},
    };
    for (const auto& c : cases) {
        VirtualClock clock(c.start);
        // Sleeping in two parts shows that milliseconds are carried over: 750 is slept as 375 and
        // 375, and dropping each half's odd 5 ms would end at 24 hundredths, not 25.
        clock.sleep_ms(c.sleep_ms / 2);
        clock.sleep_ms(c.sleep_ms - c.sleep_ms / 2);
        DateTime t = clock.now();
        const DateTime& e = c.expected;
        EXPECT_EQ(std::tie(t.year, t.month, t.day, t.weekday, t.hour, t.minute, t.second, t.hundredths),
                  std::tie(e.year, e.month, e.day, e.weekday, e.hour, e.minute, e.second, e.hundredths))
            << c.start.year << "-" << c.start.month << "-" << c.start.day << " + " << c.sleep_ms;
        EXPECT_EQ(clock.monotonic_ms(), static_cast<uint64_t>(c.sleep_ms));
    }
    VirtualClock clock(at(1990, 1, 1, 0, 0, 0, 0));
    clock.sleep_ms(-5);
    EXPECT_EQ(clock.monotonic_ms(), 0u) << "negative pauses do nothing";
}

TEST(ClockTest, SystemClockIsPlausible) {
    Clock& c = Clock::system();
    DateTime t = c.now();
    EXPECT_GE(t.year, 2020);
    EXPECT_EQ(t.weekday, weekday_of(t.year, t.month, t.day));
    EXPECT_LT(t.hundredths, 100);
    uint64_t before = c.monotonic_ms();
    c.sleep_ms(20);
    EXPECT_GE(c.monotonic_ms() - before, 20u);
}

}  // namespace
}  // namespace notionex
