#include "online/adverts.h"

#include "online/interstitials.h"

namespace wobbletrek {

void AdvertManager::init(std::string_view provider, std::optional<std::string> appId,
                         AdvertListener listener) {
    if (initialised_ || provider.empty())
        return;
    listener_ = std::move(listener);
    provider_ = provider;
    if (provider != VIDEO_PROVIDER || !appId)
        return;
    initialised_ =
        ads_.init(provider, *appId, guarded([this](const AdvertEvent& event) { heard(event); }));
}

bool AdvertManager::show(std::string_view type, AdvertShowOptions options) {
    if (initialised_ && !type.empty()) {
        ads_.setCurrentProvider(provider_);
        if (ads_.show(type, options))
            return true;
    }
    heard({.provider = provider_, .isError = true});
    return false;
}

void AdvertManager::heard(const AdvertEvent& event) {
    if (log_)
        log_("advert event: provider " + event.provider + ", type " + event.type +
             (event.isError ? ", error" : "") + (event.clicked ? ", clicked" : ""));
    listener_(event);
}

} // namespace wobbletrek
