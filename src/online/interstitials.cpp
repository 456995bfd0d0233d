#include "online/interstitials.h"

namespace wobbletrek {

namespace {

bool isPhone(Platform platform) {
    return platform == Platform::ios || platform == Platform::android;
}

} // namespace

AdvertConfig advertConfig(const Settings& settings) {
    const auto text = [&](std::string_view name) { return settings.text(name, ""); };
    AdvertConfig config;
    if (settings.has(setting::interstitialIosId) || settings.has(setting::interstitialAndroidId)) {
        config.primaryNetwork = AdvertConfig::Accounts{
            .ios = {.id = text(setting::interstitialIosId),
                    .signature = text(setting::interstitialIosSignature),
                    .bundle = text(setting::interstitialIosBundle)},
            .android = {.id = text(setting::interstitialAndroidId),
                        .signature = text(setting::interstitialAndroidSignature),
                        .bundle = text(setting::interstitialAndroidBundle)},
        };
    }
    if (settings.has(setting::videoAdsIosId) || settings.has(setting::videoAdsAndroidId)) {
        config.videoNetwork = AdvertConfig::Ids{.ios = text(setting::videoAdsIosId),
                                                .android = text(setting::videoAdsAndroidId)};
    }
    config.steps = settings.number(setting::interstitialSteps);
    config.timeout = settings.number(setting::interstitialTimeout);
    return config;
}

Interstitials::Interstitials(Runtime& runtime, Display& display, Device& device, AdvertService& ads,
                             LogSink log)
    : runtime_(runtime), display_(display), device_(device), ads_(ads), log_(std::move(log)) {}

void Interstitials::init(const AdvertConfig& config) {
    if (initialised_)
        return;
    initialised_ = true;
    if (!enabled_)
        enabled_ = true;
    lastAttempt_.reset();
    const Platform platform = device_.platform();
    const bool android = platform == Platform::android;

    if (config.primaryNetwork) {
        const auto& account = android ? config.primaryNetwork->android : config.primaryNetwork->ios;
        primary_ = InterstitialClient::create(
            display_, account,
            guarded([this](const InterstitialNotice& notice) { heard(notice); }));
        if (primary_)
            primary_->startSession();
    }
    if (config.serviceNetwork && isPhone(platform)) {
        const auto& id = android ? config.serviceNetwork->android : config.serviceNetwork->ios;
        serviceReady_ =
            ads_.init(SERVICE_PROVIDER, id,
                      guarded([this](const AdvertEvent& event) { heardService(event); }));
    }
    videoConfigured_ = config.videoNetwork.has_value();
    if (config.videoNetwork && isPhone(platform)) {
        const auto& id = android ? config.videoNetwork->android : config.videoNetwork->ios;
        videoReady_ = ads_.init(VIDEO_PROVIDER, id,
                                guarded([this](const AdvertEvent& event) { heardVideo(event); }));
    }
}

void Interstitials::cacheInterstitial() {
    if (gated())
        return;
    if (primary_ && !primary_->hasCachedInterstitial())
        primary_->cacheInterstitial();
}

bool Interstitials::hasCachedInterstitial(AdvertNetwork network) {
    if (enabled_ != true || !device_.isNetworkReachable().reachable)
        return false;
    switch (network) {
    case AdvertNetwork::primary:
        if (!primary_)
            return false;
        if (primary_->hasCachedInterstitial())
            return true;
        primary_->cacheInterstitial();
        return false;
    case AdvertNetwork::service:
        return serviceReady_;
    default:
        // The second network and the sponsored content have no client on this phone.
        return false;
    }
}

void Interstitials::showInterstitial(InterstitialCallback callback) {
    if (gated())
        return;
    pending_ = std::move(callback);
    if (primary_) {
        const auto& orientation = device_.getScreenOrientation();
        primary_->setOrientation(orientation && *orientation == "flipped"
                                     ? AdvertOrientation::landscapeReversed
                                     : AdvertOrientation::landscape);
    }
    if (!device_.isNetworkReachable().reachable) {
        failNow();
        return;
    }
    const Millis now = runtime_.now();
    if (!lastAttempt_ || *lastAttempt_ + INTERSTITIAL_SPACING < now) {
        if (primary_ && primary_->hasCachedInterstitial()) {
            // A client that fails to show after all ends the wait through its notice.
            primary_->showInterstitial();
        } else if (serviceReady_) {
            ads_.setCurrentProvider(SERVICE_PROVIDER);
            if (!ads_.show("interstitial"))
                failNow();
        } else {
            failNow();
        }
        lastAttempt_ = now;
    } else {
        failNow();
    }
    cacheInterstitial();
}

void Interstitials::showVideo(AdvertListener listener) {
    if (gated() || !videoConfigured_ || !videoReady_)
        return;
    videoListener_ = std::move(listener);
    ads_.setCurrentProvider(VIDEO_PROVIDER);
    ads_.show("interstitial", {.isBackButtonEnabled = true});
}

void Interstitials::putPartnerURL(std::string_view url, std::string_view partner) {
    if (gated() || url.empty() || partner.empty())
        return;
    const int count = ++partnerCounts_[std::string(partner)];
    partnerLinks_.push_back(
        {.used = false, .partner = std::string(partner), .count = count, .url = std::string(url)});
}

void Interstitials::heard(const InterstitialNotice& notice) {
    log("interstitial network: " + notice.name);
    if (notice.name == "didCloseInterstitial" || notice.name == "didClickInterstitial" ||
        notice.name == "didDismissInterstitial") {
        finish({.name = notice.name, .data = notice.location});
    } else if (notice.name == "didFailToDisplayInterstitial") {
        // An advert that was cached but did not show would leave the caller waiting for good.
        failNow();
    }
}

void Interstitials::heardService(const AdvertEvent& event) {
    log("service network: " + event.type);
    if (event.isError) {
        serviceReady_ = false;
        return;
    }
    serviceReady_ = true;
    finish({.name = event.type, .data = "interstitial"});
}

void Interstitials::heardVideo(const AdvertEvent& event) {
    log("video network: " + event.type);
    videoListener_(event);
}

void Interstitials::finish(InterstitialEvent event) {
    if (!pending_)
        return;
    const auto callback = std::move(pending_);
    pending_ = {};
    callback(event);
}

void Interstitials::log(std::string_view line) const {
    if (log_)
        log_(line);
}

} // namespace wobbletrek
