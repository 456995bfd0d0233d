/// A plain full-screen advert card with a close button, shown above the game until it is closed.
#pragma once

#include "engine/core/callback.h"
#include "engine/core/math.h"
#include "engine/display/display.h"

#include <string>

namespace wobbletrek {

/// How the player ended a card: by its close button, or by a tap on the advert itself.
enum class CardEnd { closed, clicked };

class AdvertCard : private Owner {
public:
    /// Shows the card at once on the overlay of the stage. `ended` hears how it ended, once, after
    /// the touch that ended it has been dispatched.
    AdvertCard(Display& display, std::string title, Callback<void(CardEnd)> ended);
    ~AdvertCard();
    AdvertCard(const AdvertCard&) = delete;
    AdvertCard& operator=(const AdvertCard&) = delete;

    /// Takes the card away, telling `ended`.
    void end(CardEnd how);
    bool shown() const { return static_cast<bool>(group_); }

    /// Where to tap, in content units, to close it or to follow the advert.
    Vec2 closeButton() const { return closeAt_; }
    Vec2 body() const { return bodyAt_; }

private:
    Display& display_;
    Callback<void(CardEnd)> ended_;
    Weak<Group> group_;
    Vec2 closeAt_;
    Vec2 bodyAt_;
};

} // namespace wobbletrek
