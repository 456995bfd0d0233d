/*
 * Turns the server's Unix time into an offset from the application clock, and answers later
 * questions from that offset without the network. Both init and getTime can send the request;
 * answered stores an offset only if parseServerTime accepts the body and the time lies near the
 * device's clock.
 */
#include "shell/time.h"

#include "engine/core/math.h"

#include <fmt/format.h>

#include <charconv>

namespace wobbletrek {
namespace {

std::string_view trimBlanks(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

} // namespace

std::optional<UnixSeconds> parseServerTime(const HttpResponse& response) {
    if (response.isError || response.status < 200 || response.status > 299)
        return std::nullopt;
    const std::string_view body = trimBlanks(response.body);
    // Digits only, so a sign, a fraction or a page of text is turned away before the conversion.
    if (body.empty() || body.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    UnixSeconds value = 0;
    // A row of digits too long for the type ends in an error here, not in a wrapped number.
    const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value);
    if (error != std::errc() || end != body.data() + body.size())
        return std::nullopt;
    if (value <= 0 || value > LATEST_SERVER_TIME)
        return std::nullopt;
    return value;
}

ServerTime::ServerTime(Runtime& runtime, NetManager& net, const Clock& clock, LogSink log)
    : runtime_(runtime), net_(net), clock_(clock), log_(std::move(log)) {}

void ServerTime::init() {
    if (initialised_)
        return;
    initialised_ = true;
    ask();
    // Read only here: before init the local form equals UTC, and a later change of zone does not
    // show.
    zoneOffset_ = clock_.zoneOffset();
}

std::optional<UnixSeconds> ServerTime::getTime(TimeForm form) {
    if (!serverOffset_) {
        ask();
        return std::nullopt;
    }
    const UnixSeconds utc = *serverOffset_ + seconds();
    return form == TimeForm::utc ? utc : utc + zoneOffset_;
}

void ServerTime::ask() {
    net_.request({.url = std::string(SERVER_TIME_PATH)},
                 guarded([this](const HttpResponse& response) { answered(response); }));
}

void ServerTime::answered(const HttpResponse& response) {
    if (response.isError) {
        log("time --> Network error!");
        return;
    }
    log("time --> RESPONSE TIME: " + response.body);
    if (const auto time = parseServerTime(response)) {
        const UnixSeconds device = clock_.unixSeconds();
        // A time exactly at either edge is still taken. A refused one leaves the offset as it was,
        // so while there is none, getTime keeps asking.
        if (*time < device - SERVER_TIME_WINDOW || *time > device + SERVER_TIME_WINDOW) {
            log(fmt::format("time --> Refused: {} lies more than {} days from the device's "
                            "clock ({})",
                            *time, SERVER_TIME_WINDOW / (24 * 3600), device));
            return;
        }
        // This is the server's time at the moment the application clock stood at 0. An answer of
        // 1,700,000,500 at second 500 stores 1,700,000,000, and at second 560 getTime gives
        // 1,700,000,560 as UTC.
        serverOffset_ = *time - seconds();
        log(fmt::format("time --> Init Time = {}", *serverOffset_));
    }
}

UnixSeconds ServerTime::seconds() const {
    return static_cast<UnixSeconds>(math::round(runtime_.now() / 1000));
}

void ServerTime::log(std::string_view line) const {
    if (log_)
        log_(line);
}

} // namespace wobbletrek
