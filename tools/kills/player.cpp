#include "player.h"

#include "way.h"

#include <fmt/format.h>

#include <algorithm>

namespace wobbletrek::kills {
namespace {

using nlohmann::json;

constexpr std::string_view MENU = "app.pages.menu";
constexpr std::string_view GAME = "app.pages.game";
constexpr int TITLE_PAGE = 1;
constexpr int LEVELS_PAGE = 3;
constexpr int LOADING_PAGE = 4;
constexpr int STORE_PAGE = 5;
/// A run is flown in pieces of this many milliseconds at most.
constexpr int LONGEST_FLIGHT = 20000;

bool offers(const json& state, std::string_view name) {
    for (const json& widget : state["widgets"])
        if (widget["name"] == name)
            return true;
    return false;
}

/// The first of the names that the state offers to press, in a random order.
std::optional<std::string> anyOf(const json& state, std::vector<std::string> names,
                                 std::mt19937_64& chance) {
    std::shuffle(names.begin(), names.end(), chance);
    for (const std::string& name : names)
        if (offers(state, name))
            return name;
    return std::nullopt;
}

bool alertOffers(const json& alert, std::string_view button) {
    for (const json& shown : alert["buttons"])
        if (shown == button)
            return true;
    return false;
}

/// The day's reward page covers the title until a touch collects it, at the screen's centre.
constexpr const char* COLLECT_DAILY_REWARD = "wait 600\ntap 284 160\nwait 1500";

class Player {
public:
    Player(Activity activity, const std::string& device, std::mt19937_64& chance)
        : activity_(activity), ios_(device == "ios"), chance_(chance) {}

    /// The next commands for what the game shows; `confirmed` is set when they buy or fly.
    std::string next(const json& state, bool& confirmed) {
        confirmed = false;
        const json& alert = state["alert"];
        if (!alert.is_null())
            return answer(alert, confirmed);
        if (state["scene"] == GAME)
            return fly(state, confirmed);
        if (state["scene"] == MENU && steer::showsDailyReward(state))
            return COLLECT_DAILY_REWARD;
        if (state["scene"] != MENU || !state["ready"].get<bool>())
            return "wait 500";
        const int page = state["page"].is_number() ? state["page"].get<int>() : 0;
        if (activity_ == Activity::flying)
            return toRun(state, page);
        switch (page) {
        case TITLE_PAGE:
            return roll(85) ? "press storeButton\nwait 1500" : "press playButton\nwait 1500";
        case STORE_PAGE:
            return inStore(state);
        case LEVELS_PAGE:
            return onLevels(state);
        default:
            return "key back\nwait 1500";
        }
    }

private:
    bool roll(int percent) { return std::uniform_int_distribution<int>(0, 99)(chance_) < percent; }

    std::string answer(const json& alert, bool& confirmed) {
        if (activity_ == Activity::flying)
            return "answer 0\nwait 300";
        // The game asks "No" or "Yes"; the phone's store asks "Buy" first.
        for (const char* agree : {"Yes", "Buy"}) {
            if (alertOffers(alert, agree)) {
                confirmed = true;
                return fmt::format("press {}\nwait 1500", agree);
            }
        }
        return "answer 1\nwait 500";
    }

    std::string inStore(const json& state) {
        std::vector<std::string> tabs{"powersTab", "pilotsTab", "bonusTab"};
        if (ios_)
            tabs.push_back("coinsTab");
        const int pick = std::uniform_int_distribution<int>(0, 99)(chance_);
        if (pick < 25)
            if (const auto tab = anyOf(state, tabs, chance_))
                return "press " + *tab + "\nwait 400";
        if (pick < 45)
            return roll(60) ? "swipe left\nwait 800" : "swipe right\nwait 800";
        if (pick < 92)
            if (const auto button =
                    anyOf(state, {"unlockButton", "buyButton", "selectButton"}, chance_))
                return "press " + *button + "\nwait 400";
        if (pick >= 92)
            return "press storeBackButton\nwait 1500";
        return "swipe left\nwait 800";
    }

    std::string onLevels(const json& state) {
        const int pick = std::uniform_int_distribution<int>(0, 99)(chance_);
        if (pick < 40 && offers(state, "unlockButton"))
            return "press unlockButton\nwait 400";
        if (pick < 85)
            return "swipe left\nwait 800";
        return "press levelsBackButton\nwait 1500";
    }

    std::string toRun(const json& state, int page) {
        if (page == TITLE_PAGE || (page == LEVELS_PAGE && offers(state, "playButton")))
            return "press playButton\nwait 500";
        if (page == LEVELS_PAGE)
            return "swipe right\nwait 800";
        if (page == LOADING_PAGE)
            return "wait 1000";
        return "key back\nwait 1500";
    }

    std::string fly(const json& state, bool& confirmed) {
        if (offers(state, "levelsButton"))
            return "press levelsButton\nwait 1500";
        if (flown_ > 0 && roll(50) && offers(state, "pauseButton")) {
            flown_ = 0;
            return "press pauseButton\nwait 500";
        }
        confirmed = true;
        const int time = std::uniform_int_distribution<int>(1000, LONGEST_FLIGHT)(chance_);
        flown_ += time;
        return fmt::format("fly {} casual\nwait 500", time);
    }

    Activity activity_;
    bool ios_;
    std::mt19937_64& chance_;
    int flown_ = 0;
};

std::optional<std::int64_t> creditOf(const json& state) {
    if (!state.contains("credit") || !state["credit"].is_number_integer())
        return std::nullopt;
    return state["credit"].get<std::int64_t>();
}

/// A command of the player's that found nothing to press: the game went on as it should.
bool missedPress(const std::string& errors) {
    return errors.find("no visible, enabled") != std::string::npos ||
           errors.find("no alert is open") != std::string::npos;
}

} // namespace

Session play(const GameOptions& options, Activity activity, StopAt stop, int actions,
             const Snapshot& before, std::mt19937_64& chance) {
    Session session;
    Game game(options, stop);
    Player player(activity, options.device, chance);
    // The title may open on the day's reward, which keeps the page busy until it is collected.
    auto state = game.ask("until scene app.pages.menu 30000\nwait 2500");
    if (state) {
        session.started = true;
        session.shown = creditOf(*state);
        // A coin pack paid for before the stop but not yet credited is delivered again by the
        // phone's store at the start; its receipt is weighed with the rest afterwards. The
        // sandbox store keeps what it has not finished in the data folder, so a pack bought as
        // an iPhone is delivered to the next start whatever the device it plays.
        const bool packDelivered =
            session.shown && before.credit && *session.shown > *before.credit;
        if (before.credit && session.shown != before.credit && !packDelivered)
            session.problems.push_back(
                fmt::format("the start shows a credit of {}, the save has {}",
                            session.shown ? *session.shown : -1, *before.credit));
    }
    while (state && (stop.moment || stop.change || stop.commit || session.actions < actions)) {
        bool confirmed = false;
        const std::string commands = player.next(*state, confirmed);
        if (confirmed && stop.purchase && session.actions + 1 == *stop.purchase)
            game.arm();
        state = game.ask(commands);
        if (state) {
            session.actions += confirmed ? 1 : 0;
            if (const auto credit = creditOf(*state))
                session.shown = credit;
        }
    }
    if (!game.stopped())
        game.close();
    session.killed = game.stopped();
    session.changes = game.changes();
    session.commits = game.commits();
    const std::string errors = game.errors();
    if (game.signal() != 0)
        session.problems.push_back(fmt::format("the game died of signal {}", game.signal()));
    else if (!session.killed && game.status() != 0 && !missedPress(errors))
        session.problems.push_back(
            fmt::format("the game ended with {}: {}", game.status(), errors.substr(0, 400)));
    if (errors.find("was damaged") != std::string::npos)
        session.problems.push_back("the game set the save aside as damaged");
    if (!session.killed && !session.started)
        session.problems.push_back("the game did not reach the menu: " + errors.substr(0, 400));
    return session;
}

} // namespace wobbletrek::kills
