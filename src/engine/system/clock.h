/// Wall-clock time and the calendar, injected so that a run can be set on any day and repeated.
#pragma once

#include "engine/core/math.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace wobbletrek {

class Runtime;

/// Whole Unix seconds.
using UnixSeconds = std::int64_t;

/// A broken-down date as the C library gives it, but with the month from 1 and the year whole.
struct DateRecord {
    int year = 1970;
    int month = 1; ///< 1 to 12
    int day = 1;   ///< 1 to 31
    int hour = 0;
    int min = 0;
    int sec = 0;
    int yday = 1; ///< 1 to 366
    int wday = 1; ///< 1 is Sunday
    bool isdst = false;

    friend bool operator==(const DateRecord&, const DateRecord&) = default;
};

/// The time now. The calendar follows the process's time zone (`TZ`).
class Clock {
public:
    virtual ~Clock() = default;

    /// Milliseconds since the Unix epoch.
    virtual double unixMillis() const = 0;
    UnixSeconds unixSeconds() const;

    DateRecord local(UnixSeconds time) const;
    static DateRecord utc(UnixSeconds time);
    DateRecord localNow() const { return local(unixSeconds()); }
    DateRecord utcNow() const { return utc(unixSeconds()); }

    /// How far local time is ahead of UTC at `time`, in seconds (19800 in India, -12600 in
    /// Newfoundland in winter).
    int zoneOffset(UnixSeconds time) const;
    int zoneOffset() const { return zoneOffset(unixSeconds()); }

    /// The moment that a local date names; its `isdst` is only a hint and `yday`, `wday` are
    /// ignored. Out-of-range fields carry over, as in the C library.
    std::optional<UnixSeconds> fromLocal(const DateRecord& date) const;
    /// The moment that a UTC date names.
    static UnixSeconds fromUtc(const DateRecord& date);
};

/// The machine's clock.
class RealClock : public Clock {
public:
    double unixMillis() const override;
};

/// A clock that starts at a given moment and then runs with the application clock, for the
/// driver and for tests.
class VirtualClock : public Clock {
public:
    VirtualClock(double startMillis, const Runtime& runtime);
    double unixMillis() const override;
    /// Moves the starting point, keeping the pace.
    void set(double unixMillis);

private:
    double offset_;
    const Runtime& runtime_;
};

/// Reads "2026-06-21T12:00:00Z", or with "+05:30" in place of "Z", as Unix milliseconds.
std::optional<double> parseDate(std::string_view text);

} // namespace wobbletrek
