#include "online/interstitials.h"

#include "engine/system/url.h"

namespace wobbletrek {

namespace {

// The sponsored content's close button on Android: the game's own cancel button.
constexpr std::string_view SPONSOR_CLOSE_OVER =
    "media/images/universal/buttons/control_cancel-over.png";
constexpr std::string_view SPONSOR_CLOSE_DOWN =
    "media/images/universal/buttons/control_cancel-down.png";

constexpr std::string_view CLICK_URL_FIELD = "click_url";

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
    if (settings.has(setting::secondIosId) || settings.has(setting::secondAndroidId)) {
        const auto placements = [](std::string id) {
            return AdvertConfig::Placements{.id = std::move(id),
                                            .linkPlacement = std::string(LINK_PLACEMENT),
                                            .interstitialPlacement =
                                                std::string(FULLSCREEN_PLACEMENT)};
        };
        AdvertConfig::SecondNetwork second{.ios = placements(text(setting::secondIosId)),
                                           .android = placements(text(setting::secondAndroidId))};
        for (const auto& [name, value] : settings.values())
            if (name.starts_with(setting::secondInterestsPrefix) && !value.empty())
                second.interests[name.substr(setting::secondInterestsPrefix.size())] = value;
        config.secondaryNetwork = std::move(second);
    }
    if (settings.has(setting::sponsorIosToken) || settings.has(setting::sponsorAndroidToken)) {
        config.sponsorNetwork = AdvertConfig::Sponsor{
            .ios = {.token = text(setting::sponsorIosToken),
                    .secret = text(setting::sponsorIosSecret)},
            .android = {.token = text(setting::sponsorAndroidToken),
                        .secret = text(setting::sponsorAndroidSecret)},
            .buttonOverPath = std::string(SPONSOR_CLOSE_OVER),
            .buttonDownPath = std::string(SPONSOR_CLOSE_DOWN),
        };
    }
    if (settings.has(setting::serviceIosId) || settings.has(setting::serviceAndroidId)) {
        config.serviceNetwork = AdvertConfig::Ids{.ios = text(setting::serviceIosId),
                                                  .android = text(setting::serviceAndroidId)};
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
        if (primary_) {
            primary_->setPartnerListener(
                guarded([this](const std::string& url) { putPartnerURL(url, PRIMARY_PROVIDER); }));
            primary_->startSession();
        }
    }
    if (config.sponsorNetwork)
        startSponsor(*config.sponsorNetwork);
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
    if (config.secondaryNetwork)
        startSecond(*config.secondaryNetwork);
}

void Interstitials::startSponsor(const AdvertConfig::Sponsor& config) {
    sponsor_ = std::make_unique<SponsorPlugin>(display_);
    const Platform platform = device_.platform();
    if (!isPhone(platform))
        return;
    SponsorOptions options;
    if (platform == Platform::android)
        options = {.token = config.android.token,
                   .secret = config.android.secret,
                   .closeButtonOver = config.buttonOverPath,
                   .closeButtonDown = config.buttonDownPath,
                   .optOut = false};
    else
        options = {.token = config.ios.token, .secret = config.ios.secret};
    sponsor_->init(guarded([this](ContentDismissal how) { heardSponsor(how); }), options);
}

void Interstitials::startSecond(const AdvertConfig::SecondNetwork& config) {
    second_ = std::make_unique<SecondNetworkClient>(display_);
    second_->startSession({.android = config.android.id, .ios = config.ios.id});
    second_->setUserInterests(config.interests);
    linkPlacements_ = {.android = config.android.linkPlacement, .ios = config.ios.linkPlacement};
    fullscreenPlacements_ = {.android = config.android.interstitialPlacement,
                             .ios = config.ios.interstitialPlacement};
    adLink_ = newAdLink();
    fullscreen_ = newFullscreen();
}

std::unique_ptr<AdLink> Interstitials::newAdLink() {
    return second_->createAdLink(
        linkPlacements_, guarded([this](const NetworkAdEvent& event) { heardSecond(event); }));
}

std::unique_ptr<FullscreenAdvert> Interstitials::newFullscreen() {
    fullscreenShowing_ = false;
    return second_->createFullscreen(
        fullscreenPlacements_,
        guarded([this](const NetworkAdEvent& event) { heardSecond(event); }));
}

void Interstitials::cacheInterstitial() {
    if (gated())
        return;
    if (primary_ && !primary_->hasCachedInterstitial())
        primary_->cacheInterstitial();
    if (second_ && !fullscreen_)
        fullscreen_ = newFullscreen();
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
    case AdvertNetwork::secondary:
        if (!second_)
            return false;
        if (fullscreen_)
            return true;
        fullscreen_ = newFullscreen();
        return false;
    case AdvertNetwork::sponsor:
        return sponsor_ != nullptr;
    case AdvertNetwork::service:
        return serviceReady_;
    case AdvertNetwork::video:
        return false;
    }
    return false;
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
        } else if (fullscreen_) {
            fullscreenShowing_ = true;
            fullscreen_->show();
        } else if (sponsor_) {
            sponsor_->requestContent(SPONSOR_INTERSTITIAL_PLACEMENT);
            // The simulator has no plug-in to answer: the content counts as gone at once.
            if (device_.platform() == Platform::simulator)
                heardSponsor(ContentDismissal::none);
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

void Interstitials::showMoreApps() {
    if (gated() || !sponsor_)
        return;
    sponsor_->requestContent(MORE_GAMES_PLACEMENT);
}

std::unique_ptr<AdLink> Interstitials::getPartnerURL() {
    if (gated() || !second_ || !adLink_)
        return nullptr;
    const auto address = parseUrl(adLink_->clickUrl());
    if (!address)
        return nullptr;
    const auto fields = parseQuery(address->query);
    const auto clickUrl = fields.find(std::string(CLICK_URL_FIELD));
    if (clickUrl == fields.end() || clickUrl->second.empty() ||
        handedOut_.contains(clickUrl->second))
        return nullptr;
    handedOut_.insert(clickUrl->second);
    auto link = std::move(adLink_);
    adLink_ = newAdLink();
    return link;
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

void Interstitials::heardSecond(const NetworkAdEvent& event) {
    log("second network: " + event.name + " (" + event.advert + ")");
    const bool fullscreen = event.advert == FULLSCREEN_ADVERT;
    if (event.name == "adNotReceived") {
        if (!fullscreen) {
            adLink_.reset();
            return;
        }
        const bool waited = fullscreenShowing_;
        fullscreen_.reset();
        fullscreenShowing_ = false;
        // An advert asked to show that never came would leave the caller waiting for good.
        if (waited)
            failNow();
    } else if (fullscreen && (event.name == "adClosed" || event.name == "adClicked")) {
        fullscreen_ = newFullscreen();
        finish({.name = event.name == "adClicked" ? "didClickInterstitial" : "didCloseInterstitial",
                .data = "interstitial"});
    }
}

void Interstitials::heardSponsor(ContentDismissal how) {
    switch (how) {
    case ContentDismissal::closed:
        log("sponsored content: closed");
        finish({.name = "didCloseInterstitial", .data = "interstitial"});
        break;
    case ContentDismissal::clicked:
        log("sponsored content: clicked");
        finish({.name = "didClickInterstitial", .data = "interstitial"});
        break;
    case ContentDismissal::noContent:
        log("sponsored content: none to show");
        finish({.name = "didDismissInterstitial", .data = "interstitial", .isError = true});
        break;
    case ContentDismissal::none:
        log("sponsored content: dismissed");
        finish({});
        break;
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
