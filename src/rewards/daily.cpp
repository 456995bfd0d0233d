#include "rewards/daily.h"

#include "progress/gamestate.h"
#include "shell/database.h"

#include <fmt/format.h>

#include <charconv>
#include <string>

namespace wobbletrek {
namespace {

constexpr std::string_view TIME_ROW = "daily_reward_time";
constexpr std::string_view COUNT_ROW = "daily_reward_count";

/// The row's whole number; nothing when the row is missing. Text that is no number reads as the
/// default, so that a damaged row cannot stop the reward for good.
std::optional<std::int64_t> readRow(Database& database, std::string_view name,
                                    std::int64_t fallback) {
    const auto rows =
        database.query("SELECT value FROM configuration WHERE name = ?", {std::string(name)});
    if (rows.empty())
        return std::nullopt;
    const auto found = rows.front().find("value");
    if (found == rows.front().end())
        return fallback;
    if (const auto* number = std::get_if<std::int64_t>(&found->second))
        return *number;
    if (const auto* real = std::get_if<double>(&found->second))
        return static_cast<std::int64_t>(*real);
    if (const auto* text = std::get_if<std::string>(&found->second)) {
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
        if (error == std::errc() && end == text->data() + text->size())
            return value;
    }
    return fallback;
}

} // namespace

DailyReward::DailyReward(Database& database, ServerClock clock, RewardEvents events)
    : database_(database), clock_(std::move(clock)), events_(std::move(events)) {}

void DailyReward::init() {
    const auto time = readRow(database_, TIME_ROW, 0);
    if (!time)
        database_.exec("INSERT INTO configuration (name, value) VALUES (?, '0')",
                       {std::string(TIME_ROW)});
    const auto count = readRow(database_, COUNT_ROW, 1);
    if (!count)
        database_.exec("INSERT INTO configuration (name, value) VALUES (?, '1')",
                       {std::string(COUNT_ROW)});
    time_ = time.value_or(0) < 0 ? 0 : time.value_or(0);
    const auto day = count.value_or(1);
    count_ = day >= 1 && day <= DAILY_STREAK ? static_cast<int>(day) : 1;
}

void DailyReward::write() {
    database_.exec("UPDATE configuration SET value = ? WHERE name = ?",
                   {std::to_string(time_), std::string(TIME_ROW)});
    database_.exec("UPDATE configuration SET value = ? WHERE name = ?",
                   {std::to_string(count_), std::string(COUNT_ROW)});
}

void DailyReward::reset() {
    time_ = 0;
    count_ = 1;
    write();
}

bool DailyReward::isDailyReward() {
    const auto now = clock_ ? clock_(TimeForm::utc) : std::nullopt;
    if (!now)
        return false;
    if (time_ == 0)
        return true;
    if (time_ - DAILY_LAPSE > *now) {
        // The server's clock only moves on: a reward collected this far ahead of it was stamped
        // by a time that was wrong, and waiting for that time would keep the reward away for
        // years. The streak starts again, as after a lapse.
        database_.damaged(fmt::format("held a daily reward collected at {}, later than the "
                                      "server's time {}; a new streak begins",
                                      time_, *now));
        reset();
        return false;
    }
    if (time_ + DAILY_DAY < *now) {
        if (time_ + DAILY_LAPSE < *now) {
            reset();
            return false;
        }
        return true;
    }
    return false;
}

std::optional<std::int64_t> DailyReward::collect(GameState& purse) {
    if (!isDailyReward())
        return std::nullopt;
    const auto now = clock_(TimeForm::utc);
    if (!now)
        return std::nullopt;
    const std::int64_t paid = amount();
    const UnixSeconds time = time_;
    const int day = count_;
    const std::int64_t credit = purse.getCredit();
    // Rows written without the coins would lose the day's reward; coins without the rows would
    // pay it again at the next start.
    Database::Transaction transaction(database_);
    time_ = *now;
    count_ = count_ % DAILY_STREAK + 1;
    write();
    purse.setCredit(credit + paid);
    if (!transaction.commit()) {
        time_ = time;
        count_ = day;
        purse.setCredit(credit);
        return std::nullopt;
    }
    if (events_)
        events_("daily_reward", static_cast<double>(day));
    return paid;
}

} // namespace wobbletrek
