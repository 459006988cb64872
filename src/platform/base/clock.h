#pragma once

#include <cstdint>

namespace notionex {

// A moment of local time as the PC clock reports it.
struct DateTime {
    int year = 1990;
    int month = 1;    // 1-12
    int day = 1;      // 1-31
    int weekday = 1;  // 0 = Sunday ... 6 = Saturday
    int hour = 0;     // 0-23
    int minute = 0;
    int second = 0;
    int hundredths = 0;
};

// The system clock and the passing of time. Flows read the date and time and
// pause only through this, so the headless runner can fix the time and let
// pauses pass on a virtual clock.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual DateTime now() = 0;
    // Waits `ms` milliseconds (a virtual clock just advances).
    virtual void sleep_ms(int ms) = 0;
    // Milliseconds since an arbitrary start; only differences are meaningful.
    virtual uint64_t monotonic_ms() = 0;

    static Clock& system();
};

// The BIOS time-of-day count: ticks since midnight at about 18.2 per second.
uint32_t ticks_since_midnight(const DateTime& t);

// Weekday (0 = Sunday) of a calendar date.
int weekday_of(int year, int month, int day);

// The Gregorian calendar's rules: a leap year is divisible by 4, except
// centuries not divisible by 400.
bool is_leap_year(int year);
// Days in `month` (1-12) of `year`; 0 for a month outside 1-12.
int days_in_month(int year, int month);
// Whether year, month and day name a day of the calendar (any year >= 1).
bool is_calendar_date(int year, int month, int day);

// A clock that starts at a given moment and moves only when slept on.
class VirtualClock : public Clock {
  public:
    explicit VirtualClock(const DateTime& start);
    DateTime now() override;
    void sleep_ms(int ms) override;
    uint64_t monotonic_ms() override { return m_elapsed_ms; }

  private:
    DateTime m_start;
    uint64_t m_elapsed_ms = 0;
};

}  // namespace notionex
