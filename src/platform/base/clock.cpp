/*
 * Reads the time from the system, or computes it for a virtual clock from a start and the
 * milliseconds slept. The virtual clock turns its start date into a day number, adds the elapsed
 * time and turns the result back into a date, so days_from_civil and civil_from_days must stay
 * exact inverses.
 */
#include "platform/base/clock.h"

#include <time.h>

#include <cerrno>

namespace notionex {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t days_from_civil(int64_t y, int64_t m, int64_t d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last.
    y -= m <= 2 ? 1 : 0;
    // Division rounds toward zero, so a negative year is shifted first to land in the era below:
    // -1 gives era -1, not 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civil_from_days(int64_t z, int* year, int* month, int* day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March here: 0 is March and 10 is January, which falls in the next calendar
    // year.
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    *year = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
    *month = static_cast<int>(m);
    *day = static_cast<int>(d);
}

constexpr int64_t kMsPerDay = 86'400'000;

class SystemClock : public Clock {
  public:
    DateTime now() override {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        tm local{};
        localtime_r(&ts.tv_sec, &local);
        DateTime t;
        t.year = local.tm_year + 1900;
        t.month = local.tm_mon + 1;
        t.day = local.tm_mday;
        t.weekday = local.tm_wday;
        t.hour = local.tm_hour;
        t.minute = local.tm_min;
        // A leap second shows as the last second of the minute.
        t.second = local.tm_sec > 59 ? 59 : local.tm_sec;
        t.hundredths = static_cast<int>(ts.tv_nsec / 10'000'000);
        return t;
    }

    void sleep_ms(int ms) override {
        if (ms <= 0) {
            return;
        }
        timespec left{ms / 1000, static_cast<long>(ms % 1000) * 1'000'000};
        // A signal ends nanosleep early and leaves the remaining time in left, so the loop sleeps
        // only the rest.
        while (nanosleep(&left, &left) != 0 && errno == EINTR) {
        }
    }

    uint64_t monotonic_ms() override {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec / 1'000'000);
    }
};

}  // namespace

Clock& Clock::system() {
    static SystemClock clock;
    return clock;
}

uint32_t ticks_since_midnight(const DateTime& t) {
    // The timer runs at 1193180 / 65536 ticks a second, 1573040 a day.
    uint64_t centiseconds = ((static_cast<uint64_t>(t.hour) * 60 + static_cast<uint64_t>(t.minute)) * 60 +
                             static_cast<uint64_t>(t.second)) *
                                100 +
                            static_cast<uint64_t>(t.hundredths);
    // Multiplied before dividing to keep the fraction, in 64 bits because the product outgrows 32.
    // At 23:59:59.99 this gives 1573039.
    return static_cast<uint32_t>(centiseconds * 1'193'180 / (65'536ULL * 100));
}

int weekday_of(int year, int month, int day) {
    // 1970-01-01 was a Thursday.
    int64_t w = (days_from_civil(year, month, day) + 4) % 7;
    // The remainder can be negative before 1970: 1969-12-27 is day -5, giving -1, then 6,
    // Saturday.
    return static_cast<int>(w < 0 ? w + 7 : w);
}

bool is_leap_year(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

bool is_calendar_date(int year, int month, int day) {
    // A month outside 1-12 has 0 days, so no day passes.
    return year >= 1 && day >= 1 && day <= days_in_month(year, month);
}

VirtualClock::VirtualClock(const DateTime& start) : m_start(start) {}

DateTime VirtualClock::now() {
    int64_t days = days_from_civil(m_start.year, m_start.month, m_start.day);
    int64_t ms = ((static_cast<int64_t>(m_start.hour) * 60 + m_start.minute) * 60 + m_start.second) * 1000 +
                 static_cast<int64_t>(m_start.hundredths) * 10 + static_cast<int64_t>(m_elapsed_ms);
    // Started at 23:59:59.00 and slept 2500 ms, ms is 86401500: one day is carried and 1500 stay,
    // so 00:00:01.50.
    days += ms / kMsPerDay;
    ms %= kMsPerDay;
    DateTime t;
    civil_from_days(days, &t.year, &t.month, &t.day);
    t.weekday = weekday_of(t.year, t.month, t.day);
    t.hour = static_cast<int>(ms / 3'600'000);
    t.minute = static_cast<int>(ms / 60'000 % 60);
    t.second = static_cast<int>(ms / 1000 % 60);
    t.hundredths = static_cast<int>(ms / 10 % 100);
    return t;
}

void VirtualClock::sleep_ms(int ms) {
    // A negative value cast to unsigned would become a huge leap.
    if (ms > 0) {
        m_elapsed_ms += static_cast<uint64_t>(ms);
    }
}

}  // namespace notionex
