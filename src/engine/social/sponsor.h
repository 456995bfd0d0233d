/// The sponsored-content plug-in: content asked for a placement shows at once as a plain card,
/// and its listener hears how the content was dismissed.
#pragma once

#include "engine/core/callback.h"
#include "engine/display/display.h"
#include "engine/social/advert_card.h"

#include <memory>
#include <string>
#include <string_view>

namespace wobbletrek {

/// Why content went: by its close button, by a tap on it, or because there was none to show.
enum class ContentDismissal { none, closed, clicked, noContent };

using ContentDismissedListener = Callback<void(ContentDismissal)>;

/// The game's keys with the plug-in, and on Android the two images of its close button.
struct SponsorOptions {
    std::string token;
    std::string secret;
    std::string closeButtonOver;
    std::string closeButtonDown;
    bool optOut = false;
};

inline constexpr std::string_view MORE_GAMES_PLACEMENT = "more_games";

class SponsorPlugin : private Owner {
public:
    explicit SponsorPlugin(Display& display) : display_(display) {}

    /// False, and nothing kept, without a token and a secret.
    bool init(ContentDismissedListener listener, const SponsorOptions& options);
    bool initialised() const { return static_cast<bool>(listener_); }

    /// Shows the placement's content at once. Before `init`, or while content is up, there is
    /// none: the listener hears `noContent` after the dispatch under way.
    void requestContent(std::string_view placement);

    AdvertCard* card() { return card_.get(); }

private:
    void dismissed(ContentDismissal how);

    Display& display_;
    ContentDismissedListener listener_;
    std::unique_ptr<AdvertCard> card_;
};

} // namespace wobbletrek
