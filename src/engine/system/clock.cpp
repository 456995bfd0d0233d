/*
 * Converts between Unix seconds and calendar fields through the C library's tm, and reads date
 * strings. The Clock methods that need the present moment go through the virtual unixMillis, which
 * RealClock takes from the system clock and VirtualClock from the runtime's time plus an offset.
 * The helpers record and broken shift the fields in opposite directions, and parseDate relies on
 * the UTC pair, fromUtc and utc, so the process's time zone has no influence on it.
 */
#include "engine/system/clock.h"

#include "engine/core/runtime.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>

namespace wobbletrek {
namespace {

// tm counts years from 1900, and months, weekdays and days of the year from 0. A negative
// tm_isdst, meaning unknown, becomes false.
DateRecord record(const std::tm& tm) {
    return {.year = tm.tm_year + 1900,
            .month = tm.tm_mon + 1,
            .day = tm.tm_mday,
            .hour = tm.tm_hour,
            .min = tm.tm_min,
            .sec = tm.tm_sec,
            .yday = tm.tm_yday + 1,
            .wday = tm.tm_wday + 1,
            .isdst = tm.tm_isdst > 0};
}

std::tm broken(const DateRecord& date) {
    std::tm tm{};
    tm.tm_year = date.year - 1900;
    tm.tm_mon = date.month - 1;
    tm.tm_mday = date.day;
    tm.tm_hour = date.hour;
    tm.tm_min = date.min;
    tm.tm_sec = date.sec;
    // Minus one leaves it to mktime to work out whether daylight saving applies; fromUtc overrides
    // it with 0.
    tm.tm_isdst = -1;
    return tm;
}

/// Reads `count` digits at `at` as a whole number.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count) {
    if (at + count > text.size())
        return std::nullopt;
    int value = 0;
    const char* begin = text.data() + at;
    const auto [end, error] = std::from_chars(begin, begin + count, value);
    // from_chars stops at the first non-digit without an error, so "1x" would pass as 1 if the end
    // were not compared too.
    if (error != std::errc() || end != begin + count)
        return std::nullopt;
    return value;
}

} // namespace

UnixSeconds Clock::unixSeconds() const {
    // Floor rather than a plain cast, which rounds towards zero: -1 ms belongs to second -1, not
    // to second 0.
    return static_cast<UnixSeconds>(std::floor(unixMillis() / 1000));
}

DateRecord Clock::local(UnixSeconds time) const {
    const std::time_t t = time;
    // localtime_r need not read TZ by itself, so tzset has to come first.
    std::tm tm{};
    ::tzset();
    ::localtime_r(&t, &tm);
    return record(tm);
}

DateRecord Clock::utc(UnixSeconds time) {
    const std::time_t t = time;
    std::tm tm{};
    ::gmtime_r(&t, &tm);
    return record(tm);
}

int Clock::zoneOffset(UnixSeconds time) const {
    const std::time_t t = time;
    std::tm tm{};
    ::tzset();
    ::localtime_r(&t, &tm);
    return static_cast<int>(tm.tm_gmtoff);
}

std::optional<UnixSeconds> Clock::fromLocal(const DateRecord& date) const {
    std::tm tm = broken(date);
    ::tzset();
    // Minus one is also a real moment, one second before the epoch, so only errno, cleared
    // beforehand, tells it from a failure.
    errno = 0;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1) && errno != 0)
        return std::nullopt;
    return static_cast<UnixSeconds>(t);
}

UnixSeconds Clock::fromUtc(const DateRecord& date) {
    std::tm tm = broken(date);
    tm.tm_isdst = 0;
    return static_cast<UnixSeconds>(::timegm(&tm));
}

double RealClock::unixMillis() const {
    using namespace std::chrono;
    return static_cast<double>(
        duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

// The offset makes the clock show startMillis at this instant: a start of 1000000 at runtime 250
// gives 999750, and at runtime 1250 the clock shows 1001000. The runtime is held by reference and
// must outlive the clock.
VirtualClock::VirtualClock(double startMillis, const Runtime& runtime)
    : offset_(startMillis - runtime.now()), runtime_(runtime) {}

double VirtualClock::unixMillis() const {
    return offset_ + runtime_.now();
}

void VirtualClock::set(double unixMillis) {
    offset_ = unixMillis - runtime_.now();
}

std::optional<double> parseDate(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SS then Z or +HH:MM / -HH:MM
    if (text.size() < 20 || text[4] != '-' || text[7] != '-' ||
        (text[10] != 'T' && text[10] != ' ') || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    const auto year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    const auto hour = digits(text, 11, 2), min = digits(text, 14, 2), sec = digits(text, 17, 2);
    // Second 60 admits a leap second, which timegm carries into the next minute.
    if (!year || !month || !day || !hour || !min || !sec || *month < 1 || *month > 12 || *day < 1 ||
        *day > 31 || *hour > 23 || *min > 59 || *sec > 60)
        return std::nullopt;
    int offset = 0;
    const std::string_view zone = text.substr(19);
    if (zone == "Z") {
        offset = 0;
    } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
        const auto zoneHours = digits(zone, 1, 2), zoneMinutes = digits(zone, 4, 2);
        if (!zoneHours || !zoneMinutes || *zoneHours > 14 || *zoneMinutes > 59)
            return std::nullopt;
        // "+05:30" gives 19800. Being ahead of UTC, it is subtracted at the end, so 12:00 there
        // becomes 06:30 UTC.
        offset = (*zoneHours * 3600 + *zoneMinutes * 60) * (zone[0] == '-' ? -1 : 1);
    } else {
        return std::nullopt;
    }
    const DateRecord date{
        .year = *year, .month = *month, .day = *day, .hour = *hour, .min = *min, .sec = *sec};
    // A day past the month's end would silently become the next month.
    if (Clock::utc(Clock::fromUtc(date)).day != *day && *sec < 60)
        return std::nullopt;
    return static_cast<double>(Clock::fromUtc(date) - offset) * 1000;
}

} // namespace wobbletrek
