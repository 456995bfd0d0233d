/// The deployment's hosts, account ids and secrets, read from the optional settings.toml.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace wobbletrek {

/// A settings file that cannot be read as TOML. `what()` is one line naming the file and line.
class SettingsError : public std::runtime_error {
public:
    SettingsError(const std::string& message, int line)
        : std::runtime_error(message), line_(line) {}
    /// Counted from 1; 0 when no line is to blame.
    int line() const { return line_; }

private:
    int line_;
};

/// The names under which the game reads its settings, "table.key" in the file.
namespace setting {
// Hosts, each a name with an optional port ("example.org:8080") or an address with a scheme.
inline constexpr std::string_view objectHost = "hosts.object";
inline constexpr std::string_view legacyObjectHost = "hosts.legacy_object";
inline constexpr std::string_view makerHost = "hosts.maker";
inline constexpr std::string_view timeHost = "hosts.time";
inline constexpr std::string_view pushHost = "hosts.push";
inline constexpr std::string_view reachabilityHost = "hosts.reachability";
inline constexpr std::string_view socialGraphHost = "hosts.social_graph";
inline constexpr std::string_view socialWebHost = "hosts.social_web";
inline constexpr std::string_view microblogApiHost = "hosts.microblog_api";
inline constexpr std::string_view microblogUploadHost = "hosts.microblog_upload";
inline constexpr std::string_view videoHost = "hosts.video";
inline constexpr std::string_view videoImageHost = "hosts.video_image";
inline constexpr std::string_view analyticsHost = "hosts.analytics";
inline constexpr std::string_view newsletterAddress = "pages.newsletter";
inline constexpr std::string_view scorePictureAddress = "pages.score_picture";

inline constexpr std::string_view socialAppId = "social.app_id";
inline constexpr std::string_view socialAppSecret = "social.app_secret";
inline constexpr std::string_view socialPageId = "social.page_id";

inline constexpr std::string_view microblogConsumerKey = "microblog.consumer_key";
inline constexpr std::string_view microblogConsumerSecret = "microblog.consumer_secret";
inline constexpr std::string_view microblogCallback = "microblog.callback_url";
inline constexpr std::string_view microblogUser = "microblog.user";

inline constexpr std::string_view pushAppCode = "push.app_code";
inline constexpr std::string_view pushSenderId = "push.sender_id";

inline constexpr std::string_view interstitialIosId = "adverts.interstitial_ios_id";
inline constexpr std::string_view interstitialIosSignature = "adverts.interstitial_ios_signature";
inline constexpr std::string_view interstitialIosBundle = "adverts.interstitial_ios_bundle";
inline constexpr std::string_view interstitialAndroidId = "adverts.interstitial_android_id";
inline constexpr std::string_view interstitialAndroidSignature =
    "adverts.interstitial_android_signature";
inline constexpr std::string_view interstitialAndroidBundle = "adverts.interstitial_android_bundle";
inline constexpr std::string_view videoAdsIosId = "adverts.video_ios_id";
inline constexpr std::string_view videoAdsAndroidId = "adverts.video_android_id";
inline constexpr std::string_view secondIosId = "adverts.second_ios_id";
inline constexpr std::string_view secondAndroidId = "adverts.second_android_id";
/// The player's interests told to the second network: each "adverts.second_interests.<name>".
inline constexpr std::string_view secondInterestsPrefix = "adverts.second_interests.";
inline constexpr std::string_view sponsorIosToken = "adverts.sponsor_ios_token";
inline constexpr std::string_view sponsorIosSecret = "adverts.sponsor_ios_secret";
inline constexpr std::string_view sponsorAndroidToken = "adverts.sponsor_android_token";
inline constexpr std::string_view sponsorAndroidSecret = "adverts.sponsor_android_secret";
inline constexpr std::string_view serviceIosId = "adverts.service_ios_id";
inline constexpr std::string_view serviceAndroidId = "adverts.service_android_id";
inline constexpr std::string_view interstitialSteps = "adverts.interstitial_steps";
inline constexpr std::string_view interstitialTimeout = "adverts.interstitial_timeout";

inline constexpr std::string_view analyticsGameKey = "analytics.game_key";
inline constexpr std::string_view analyticsSecretKey = "analytics.secret_key";
inline constexpr std::string_view trackerAccount = "analytics.tracker_account";
inline constexpr std::string_view trackerHostName = "analytics.tracker_host_name";

inline constexpr std::string_view iosRatePage = "pages.ios_rate";
inline constexpr std::string_view iosSocialPage = "pages.ios_social";
inline constexpr std::string_view androidRatePage = "pages.android_rate";
inline constexpr std::string_view androidSocialPage = "pages.android_social";
inline constexpr std::string_view supportEmail = "pages.support_email";
inline constexpr std::string_view videoCode = "pages.video_code";

inline constexpr std::string_view gameNetworkLeaderboard = "game_network.leaderboard_classic";
/// Google Play game services: the game's id; each achievement's id is "googleplay.<identifier>".
inline constexpr std::string_view googlePlayGameId = "googleplay.game_id";

/// Every name above, for checks of a settings file.
inline constexpr std::string_view NAMES[] = {
    objectHost,
    legacyObjectHost,
    makerHost,
    timeHost,
    pushHost,
    reachabilityHost,
    socialGraphHost,
    socialWebHost,
    microblogApiHost,
    microblogUploadHost,
    videoHost,
    videoImageHost,
    analyticsHost,
    newsletterAddress,
    scorePictureAddress,
    socialAppId,
    socialAppSecret,
    socialPageId,
    microblogConsumerKey,
    microblogConsumerSecret,
    microblogCallback,
    microblogUser,
    pushAppCode,
    pushSenderId,
    interstitialIosId,
    interstitialIosSignature,
    interstitialIosBundle,
    interstitialAndroidId,
    interstitialAndroidSignature,
    interstitialAndroidBundle,
    videoAdsIosId,
    videoAdsAndroidId,
    secondIosId,
    secondAndroidId,
    sponsorIosToken,
    sponsorIosSecret,
    sponsorAndroidToken,
    sponsorAndroidSecret,
    serviceIosId,
    serviceAndroidId,
    interstitialSteps,
    interstitialTimeout,
    analyticsGameKey,
    analyticsSecretKey,
    trackerAccount,
    trackerHostName,
    iosRatePage,
    iosSocialPage,
    androidRatePage,
    androidSocialPage,
    supportEmail,
    videoCode,
    gameNetworkLeaderboard,
    googlePlayGameId,
};
} // namespace setting

/// All settings as text under "table.key" (nested tables give "a.b.key"). Numbers and flags in
/// the file are kept as their text; typed getters read them back.
class Settings {
public:
    Settings() = default;

    /// Reads `path`; a missing file gives no settings. Throws SettingsError on a malformed file.
    static Settings load(const std::filesystem::path& path);
    /// Reads TOML text; `source` names it in errors.
    static Settings parse(std::string_view text, std::string_view source = "settings");

    /// The value, or nothing when the setting is absent or empty.
    std::optional<std::string> text(std::string_view name) const;
    std::string text(std::string_view name, std::string_view fallback) const;
    std::optional<std::int64_t> integer(std::string_view name) const;
    std::optional<double> number(std::string_view name) const;
    std::optional<bool> flag(std::string_view name) const;
    bool has(std::string_view name) const { return text(name).has_value(); }
    bool empty() const { return values_.empty(); }

    void set(std::string_view name, std::string_view value) { values_[std::string(name)] = value; }
    const std::map<std::string, std::string, std::less<>>& values() const { return values_; }

private:
    std::map<std::string, std::string, std::less<>> values_;
};

} // namespace wobbletrek
