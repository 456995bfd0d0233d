#include "engine/social/sponsor.h"

#include "engine/core/runtime.h"

namespace wobbletrek {

bool SponsorPlugin::init(ContentDismissedListener listener, const SponsorOptions& options) {
    if (options.token.empty() || options.secret.empty())
        return false;
    listener_ = std::move(listener);
    return true;
}

void SponsorPlugin::requestContent(std::string_view placement) {
    if (!initialised() || card_) {
        display_.runtime().defer(guarded([this] { dismissed(ContentDismissal::noContent); }));
        return;
    }
    card_ = std::make_unique<AdvertCard>(
        display_, placement == MORE_GAMES_PLACEMENT ? "More games" : "Advert",
        guarded([this](CardEnd how) {
            // Released once the touch has been dispatched.
            display_.runtime().defer(guarded([this] { card_.reset(); }));
            dismissed(how == CardEnd::clicked ? ContentDismissal::clicked
                                              : ContentDismissal::closed);
        }));
}

void SponsorPlugin::dismissed(ContentDismissal how) {
    listener_(how);
}

} // namespace wobbletrek
