/*
 * Checks the conversion between Unix time, calendar records and date texts under several time
 * zones, and a virtual clock driven by frames. ZoneScope changes TZ for the whole process, so each
 * use is kept to a block and undone at its end. FixedClock holds the time still, which leaves the
 * zone as the only thing that varies.
 */
#include "engine/core/runtime.h"
#include "engine/system/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace wobbletrek {
namespace {

/// Sets TZ for one test and puts the old value back.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone) {
        // Copied into a string, because setenv may invalidate the pointer. If TZ was not set,
        // saved_ stays empty and the destructor removes the variable instead of setting it to an
        // empty text.
        if (const char* old = std::getenv("TZ"))
            saved_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ZoneScope() {
        if (saved_)
            ::setenv("TZ", saved_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> saved_;
};

class FixedClock : public Clock {
public:
    explicit FixedClock(double millis) : millis_(millis) {}
    double unixMillis() const override { return millis_; }

private:
    double millis_;
};

// 2026-06-21T12:00:00Z, a Sunday, day 172 of the year.
constexpr UnixSeconds MIDSUMMER = 1782043200;

TEST(Clock, HalfHourZonesKeepTheirHalfHour) {
    const FixedClock clock(MIDSUMMER * 1000.0);
    {
        // Written as POSIX rules, so the test needs no zone database.
        const ZoneScope india("IST-5:30");
        // POSIX counts zones westward, so -5:30 lies east of Greenwich: 5.5 * 3600 = 19800.
        EXPECT_EQ(clock.zoneOffset(), 19800);
        const auto local = clock.localNow();
        EXPECT_EQ(local.hour, 17);
        EXPECT_EQ(local.min, 30);
    }
    {
        const ZoneScope newfoundland("NST3:30NDT,M3.2.0,M11.1.0");
        // Standard time is -12600 here and summer time adds an hour.
        EXPECT_EQ(clock.zoneOffset(), -9000);
        EXPECT_TRUE(clock.localNow().isdst);
        EXPECT_EQ(clock.zoneOffset(MIDSUMMER - 180 * 86400), -12600) << "winter";
    }
}

TEST(Clock, CalendarRecordsRoundTrip) {
    // The 999 milliseconds must be cut off, not rounded up to the next second.
    const FixedClock clock(MIDSUMMER * 1000.0 + 999);
    EXPECT_EQ(clock.unixSeconds(), MIDSUMMER);
    const auto utc = clock.utcNow();
    // Months, days of the year and weekdays all count from 1, with Sunday as 1.
    EXPECT_EQ(utc, (DateRecord{.year = 2026,
                               .month = 6,
                               .day = 21,
                               .hour = 12,
                               .min = 0,
                               .sec = 0,
                               .yday = 172,
                               .wday = 1,
                               .isdst = false}));
    EXPECT_EQ(Clock::fromUtc(utc), MIDSUMMER);
    for (const char* zone : {"IST-5:30", "NST3:30NDT,M3.2.0,M11.1.0", "UTC0"}) {
        const ZoneScope scope(zone);
        // Zero is tried as well: in the Newfoundland zone it falls on the evening before, in 1969.
        for (const UnixSeconds time : {MIDSUMMER, MIDSUMMER - 180 * 86400, UnixSeconds{0}}) {
            const auto local = clock.local(time);
            EXPECT_EQ(clock.fromLocal(local), time) << zone << " " << time;
        }
    }
}

TEST(Clock, DatesOfTheDriverAreRead) {
    EXPECT_EQ(parseDate("2026-06-21T12:00:00Z"), MIDSUMMER * 1000.0);
    EXPECT_EQ(parseDate("2026-06-21T17:30:00+05:30"), MIDSUMMER * 1000.0);
    EXPECT_EQ(parseDate("2026-06-21T08:30:00-03:30"), MIDSUMMER * 1000.0);
    // In turn: no time, a day and a month that do not exist, no zone, an offset with a single hour
    // digit, and no date at all.
    for (const char* bad : {"2026-06-21", "2026-02-30T00:00:00Z", "2026-13-01T00:00:00Z",
                            "2026-06-21T12:00:00", "2026-06-21T12:00:00+5:30", "tomorrow"})
        EXPECT_EQ(parseDate(bad), std::nullopt) << bad;
}

TEST(Clock, TheVirtualClockRunsWithTheFrames) {
    Runtime runtime;
    // The runtime is already at 5000 when the clock is made, so the clock must count from there
    // and not from zero.
    runtime.runFrame(5000);
    VirtualClock clock(MIDSUMMER * 1000.0, runtime);
    EXPECT_EQ(clock.unixSeconds(), MIDSUMMER);
    runtime.runFrame(5000 + 61'000);
    EXPECT_EQ(clock.unixSeconds(), MIDSUMMER + 61);
    clock.set(0);
    // One second after set(0), so set must count from the current frame.
    runtime.runFrame(5000 + 62'000);
    EXPECT_EQ(clock.unixMillis(), 1000);
}

} // namespace
} // namespace wobbletrek
