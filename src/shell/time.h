/// The server's time, asked once and then carried on by the application clock, so that timed
/// rewards do not follow changes of the phone's clock.
#pragma once

#include "engine/core/callback.h"
#include "engine/core/runtime.h"
#include "engine/net/http.h"
#include "engine/system/clock.h"
#include "engine/system/phone.h"
#include "shell/netmanager.h"

#include <optional>
#include <string_view>

namespace wobbletrek {

/// How a time is read back: as UTC, or as the local wall clock counted as if it were UTC.
enum class TimeForm { utc, local };

/// How far the server's time may lie from the device's clock and still be believed. A phone's
/// clock may be set wrong by hand, but not by years; an answer beyond this is no time at all,
/// and believed it would move the daily reward out of reach for good.
inline constexpr UnixSeconds SERVER_TIME_WINDOW = 2 * 366 * 24 * 3600;

/// The largest body taken for a time: the last second of the year 9999.
inline constexpr UnixSeconds LATEST_SERVER_TIME = 253'402'300'799;

/// The Unix seconds of an answer of the time service: only a 2xx answer whose body is a plain
/// decimal above 0 that fits a timestamp, blanks around it aside.
std::optional<UnixSeconds> parseServerTime(const HttpResponse& response);

class ServerTime : public Owner {
public:
    ServerTime(Runtime& runtime, NetManager& net, const Clock& clock, LogSink log = {});

    /// Asks the server once; later calls do nothing.
    void init();
    /// Nothing until a good answer has come; until then each call asks the server again.
    std::optional<UnixSeconds> getTime(TimeForm form = TimeForm::local);

    bool initialised() const { return initialised_; }

private:
    void ask();
    void answered(const HttpResponse& response);
    /// The application clock in whole seconds, halves upwards.
    UnixSeconds seconds() const;
    void log(std::string_view line) const;

    Runtime& runtime_;
    NetManager& net_;
    const Clock& clock_;
    LogSink log_;
    bool initialised_ = false;
    int zoneOffset_ = 0;
    std::optional<UnixSeconds> serverOffset_;
};

} // namespace wobbletrek
