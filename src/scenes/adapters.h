/// Small seams between the services of different layers: the microblog's pop-up over the engine's
/// web pop-up, the rewards as progress sees them, and reset listeners made of a single action.
#pragma once

#include "engine/social/webpopup.h"
#include "online/friends.h"
#include "online/twitter.h"
#include "progress/gamestate.h"
#include "progress/neighbours.h"
#include "rewards/daily.h"
#include "rewards/social.h"

#include <functional>

namespace wobbletrek {

/// The microblog's authorisation page in the engine's web pop-up; the frame is the pop-up's
/// business on a desktop.
class WebAuthorisationPopup final : public AuthorisationPopup, public Owner {
public:
    explicit WebAuthorisationPopup(WebPopup& popup) : popup_(popup) {}
    void show(std::string_view address, Box frame, WillLoad willLoad) override;
    void close() override { popup_.close(); }

private:
    WebPopup& popup_;
};

/// The social deals, the daily reward and the friends, as a reset and the listeners reach them.
class ServiceRewards final : public Rewards {
public:
    ServiceRewards(SocialDeals& deals, DailyReward& daily, Friends& friends)
        : deals_(deals), daily_(daily), friends_(friends) {}
    void updateDeals() override { deals_.updateStatus(); }
    void reloadDeals() override { deals_.reload(); }
    void resetDaily() override { daily_.reset(); }
    void destroyFriends() override { friends_.destroy(); }

private:
    SocialDeals& deals_;
    DailyReward& daily_;
    Friends& friends_;
};

/// A reset listener whose whole work, once the reset is kept, is one action.
class ResetAction final : public ResetListener {
public:
    explicit ResetAction(std::function<void()> action) : action_(std::move(action)) {}
    void resetDone() override { action_(); }

private:
    std::function<void()> action_;
};

} // namespace wobbletrek
