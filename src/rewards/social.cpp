/*
 * Keeps an in-memory copy of the rows of table `social`, pays coins for them, and builds the texts
 * and records the player shares. init() empties the list and calls reload(), which reads the rows
 * and ends in updateStatus(), where share deals taken long enough ago are opened again.
 * rewardItem() commits the coins and the row's new state before it touches the copy, and
 * getSocialAvailable() reads only that copy. The payload methods leave the deals alone: they look
 * up a text by a built key and replace its placeholders.
 */
#include "rewards/social.h"

#include "engine/system/settings.h"
#include "progress/values.h"
#include "shell/database.h"
#include "shell/utils.h"

#include <fmt/format.h>

namespace wobbletrek {
namespace {

// Matched against the `name` column; only these deals reopen in updateStatus(), while other
// one-off deals stay taken.
constexpr std::string_view SHARE_DEALS[] = {"shareonfacebook", "tweetaboutus"};
constexpr std::string_view IOS_ONLY_DEAL = "stayintouch";
constexpr int FACEBOOK_SHARE_MESSAGES = 3;
constexpr std::string_view IMAGE_FOLDER = "media/images/universal/slides/social/";
constexpr std::string_view COIN_ICON = "media/images/universal/notifications/icons/coin_icon.png";
constexpr Color YELLOW{255, 255, 0};

// Reads a column as a whole number whatever type the row holds. A missing column, a null or
// unreadable text gives 0, a real loses its fraction (2.9 gives 2), and text is read up to its
// first non-digit, so "12abc" gives 12.
std::int64_t number(const SqlRow& row, std::string_view column) {
    const auto found = row.find(column);
    if (found == row.end())
        return 0;
    if (const auto* whole = std::get_if<std::int64_t>(&found->second))
        return *whole;
    if (const auto* real = std::get_if<double>(&found->second))
        return static_cast<std::int64_t>(*real);
    if (const auto* text = std::get_if<std::string>(&found->second)) {
        try {
            return std::stoll(*text);
        } catch (const std::exception&) {
            // std::stoll throws both for text without a leading number and for one too large for
            // 64 bits.
            return 0;
        }
    }
    return 0;
}

std::string withoutScheme(std::string address) {
    return utils::replace(address, "http://", "");
}

// Prints without decimals or exponent, rounding to the nearest whole number: 1234.6 becomes
// "1235".
std::string wholeNumber(double value) {
    return fmt::format("{:.0f}", value);
}

} // namespace

SocialDeals::SocialDeals(SocialServices services) : s_(std::move(services)) {}

void SocialDeals::init() {
    // reload() keeps the old list when the query gives no rows, so clearing first makes init() end
    // with an empty list in that case.
    deals_.clear();
    reload();
}

// The order by price carries through to getSocialAvailable(), so the best paid offers come first.
void SocialDeals::reload() {
    const auto rows = s_.database.query("SELECT * FROM social ORDER BY price DESC");
    if (rows.empty())
        return;
    deals_.clear();
    for (const auto& row : rows) {
        SocialDeal deal{.id = number(row, "id"),
                        .name = rowText(row, "name"),
                        .type = number(row, "type"),
                        .status = number(row, "status"),
                        .price = number(row, "price"),
                        .last_deal = number(row, "last_deal")};
        // Dropped from the list altogether, so on other platforms this deal can be neither offered
        // nor rewarded.
        if (deal.name == IOS_ONLY_DEAL && s_.platform != Platform::ios)
            continue;
        deals_.push_back(std::move(deal));
    }
    updateStatus();
}

void SocialDeals::updateStatus() {
    if (deals_.size() <= 1)
        return;
    // However many deals reopen in one pass, the player gets a single banner.
    bool reoffered = false;
    for (auto& deal : deals_) {
        if (std::find(std::begin(SHARE_DEALS), std::end(SHARE_DEALS), deal.name) ==
                std::end(SHARE_DEALS) ||
            deal.status == 0)
            continue;
        // The clock may be absent or have no time to give; the deal then stays taken until a later
        // call.
        const auto now = s_.clock ? s_.clock(TimeForm::local) : std::nullopt;
        // Strictly more than the delay must have passed: a deal taken at 1000000 is still closed
        // at 1086400 and reopens at 1086401.
        if (!now || *now - SOCIAL_DELAY <= deal.last_deal)
            continue;
        s_.database.exec("UPDATE social SET status = 0 WHERE id = ?", {deal.id});
        deal.status = 0;
        reoffered = true;
    }
    if (reoffered)
        s_.banners.notify(s_.texts.text("notification_free_deals_banner"),
                          {.color = YELLOW, .icon = std::string(COIN_ICON), .iconColor = YELLOW});
}

// An unknown name, a one-off deal already taken or a clock without a time pays nothing and changes
// nothing.
void SocialDeals::rewardItem(std::string_view name) {
    const auto deal = std::find_if(deals_.begin(), deals_.end(),
                                   [name](const SocialDeal& d) { return d.name == name; });
    if (name.empty() || deal == deals_.end())
        return;
    // A repeatable deal's row is never marked as taken here, so it pays on every call.
    const bool repeatable = deal->type == 1;
    if (deal->status == 1 && !repeatable)
        return;
    // Uses the same time form as updateStatus(), which subtracts the delay from its own reading
    // and compares it with the time stored here.
    const auto now = s_.clock ? s_.clock(TimeForm::local) : std::nullopt;
    if (!now)
        return;
    // The coins and the deal's state go in one commit: a deal paid but still open would be
    // paid again after a restart, and one closed but unpaid would be lost.
    const auto credit = s_.gamestate.getCredit();
    {
        Database::Transaction transaction(s_.database);
        s_.gamestate.setCredit(credit + deal->price);
        if (!repeatable)
            s_.database.exec("UPDATE social SET status = 1, last_deal = ? WHERE id = ?",
                             {std::int64_t{*now}, deal->id});
        if (!transaction.commit()) {
            // The failed commit does not undo the credit held in memory, so the old amount is put
            // back by hand.
            s_.gamestate.setCredit(credit);
            return;
        }
    }
    // The copy follows only after the commit, so it never shows as taken a deal whose row is still
    // open.
    if (!repeatable) {
        deal->status = 1;
        deal->last_deal = *now;
    }
    // Sent for repeatable deals too, but only once the coins are kept; the deal with id 7 sends
    // "social_7".
    if (s_.events)
        s_.events("social_" + std::to_string(deal->id), EventDatum{});
}

std::string SocialDeals::targetUrl() const {
    switch (s_.platform) {
    case Platform::ios:
        return s_.settings.text(setting::iosSocialPage, "");
    case Platform::android:
        return s_.settings.text(setting::androidSocialPage, "");
    default:
        // Elsewhere the Android page stands in: it opens in any browser.
        return s_.settings.text(setting::androidSocialPage, "");
    }
}

std::string SocialDeals::microblogName() const {
    // Without an account set, the words name the game rather than leave a gap.
    const std::string user = s_.settings.text(setting::microblogUser, "");
    return user.empty() ? s_.texts.text("app_name") : user;
}

// Replacements run in sequence on the same text, so a placeholder inside an inserted value is
// filled too if its turn comes later.
std::string SocialDeals::fill(std::string_view key, bool plainAddress) const {
    std::string out = s_.texts.text(key);
    out = utils::replace(out, "__TWITTER_USER__", microblogName());
    out = utils::replace(out, "__DEVICE_MODEL__", s_.deviceModel);
    out = utils::replace(out, "__APP_NAME__", s_.texts.text("app_name"));
    const std::string address = plainAddress ? withoutScheme(targetUrl()) : targetUrl();
    return utils::replace(out, "__TARGET_URL__", address);
}

std::vector<SocialOffer> SocialDeals::getSocialAvailable() const {
    std::vector<SocialOffer> out;
    for (const auto& deal : deals_) {
        if (deal.status != 0)
            continue;
        // The deal's name picks its texts and picture: "tweetaboutus" needs
        // "social_item_tweetaboutus", the same key with "_description", and "tweetaboutus.png" in
        // the image folder.
        const std::string key = "social_item_" + deal.name;
        out.push_back({.img_path = std::string(IMAGE_FOLDER) + deal.name + ".png",
                       .name = deal.name,
                       .reward = deal.price,
                       .title = fill(key, false),
                       .description = fill(key + "_description", false)});
    }
    return out;
}

std::optional<SharePayload> SocialDeals::getSharePayload(std::string_view network) {
    if (network == "twitter")
        return fill("social_twitter_share_message001", true);
    if (network == "facebook") {
        const int n = s_.random.random(1, FACEBOOK_SHARE_MESSAGES);
        const std::string code = s_.settings.text(setting::videoCode, "");
        const auto host = [this](std::string_view name) {
            std::string value = s_.settings.text(name, "");
            return value.empty() || value.find("://") != std::string::npos ? value
                                                                           : "https://" + value;
        };
        return FeedPayload{
            .message = fill("social_facebook_share_message" + utils::normalizeNumber(n, 3), false),
            .link = host(setting::videoHost) + "/watch?v=" + code,
            .source = host(setting::videoHost) + "/v/" + code,
            .picture = host(setting::videoImageHost) + "/vi/" + code + "/0.jpg"};
    }
    if (network == "mail") {
        MailMessage mail{.subject = fill("social_mail_subscribe_subject001", false),
                         .body = utils::replace(fill("social_mail_subscribe_message001", false),
                                                "__SUBSCRIPTION_CODE__",
                                                s_.deviceCode ? s_.deviceCode() : "")};
        // Without this setting the mail is still returned, with no recipient filled in.
        if (const auto address = s_.settings.text(setting::newsletterAddress))
            mail.to.push_back(*address);
        return mail;
    }
    return std::nullopt;
}

std::optional<SharePayload> SocialDeals::getScorePayload(std::string_view network, double score) {
    // The score goes in after the shared placeholders, so any score text may mix both kinds.
    const auto filled = [&](std::string_view key, bool plain) {
        return utils::replace(fill(key, plain), "__SCORE__", wholeNumber(score));
    };
    if (network == "twitter")
        return filled("social_twitter_score_message001", true);
    // Empty members are not sent, so the single space in the caption makes it count as set.
    if (network == "facebook")
        return FeedPayload{.message = filled("social_facebook_score_message001", false),
                           .name = filled("social_facebook_score_object001", false),
                           .link = targetUrl(),
                           .caption = " ",
                           .description = filled("social_facebook_score_description001", false),
                           .picture = s_.settings.text(setting::scorePictureAddress, "")};
    if (network == "mail") {
        MailMessage mail{.subject = filled("social_mail_score_subject001", false),
                         .body = filled("social_mail_score_message001", false)};
        // The picture is attached only when it was really written; otherwise the mail goes without
        // it.
        if (s_.saveScreenshot && s_.saveScreenshot(SCORE_SCREENSHOT_FILE))
            mail.attachment.push_back({.baseDir = Folder::temporary,
                                       .filename = std::string(SCORE_SCREENSHOT_FILE),
                                       .type = "image"});
        return mail;
    }
    return std::nullopt;
}

std::string SocialDeals::getLeaderboardPayload(std::string_view network,
                                               const LeaderboardInfo& info) const {
    if (network != "facebook" && network != "twitter")
        return {};
    // A score post on twitter reads "social_twitter_leaderboard_score_message001"; a new type
    // needs such a text for both networks.
    const std::string key =
        "social_" + std::string(network) + "_leaderboard_" + info.type + "_message001";
    // Does not go through fill(), so `__TARGET_URL__` is not replaced in these texts.
    std::string out = s_.texts.text(key);
    out = utils::replace(out, "__TWITTER_USER__", microblogName());
    out = utils::replace(out, "__DEVICE_MODEL__", s_.deviceModel);
    out = utils::replace(out, "__APP_NAME__", s_.texts.text("app_name"));
    // Each type fills only its own figures; with any other type just the shared names are
    // replaced.
    if (info.type == "score")
        out = utils::replace(out, "__USER_SCORE__", wholeNumber(info.score));
    else if (info.type == "leaderboard")
        out = utils::replace(out, "__USER_RANK__",
                             info.rankName.empty() ? std::to_string(info.rank) : info.rankName);
    else if (info.type == "achievements") {
        out = utils::replace(out, "__USER_ACHIEVEMENTS__", std::to_string(info.achievements));
        out =
            utils::replace(out, "__TOTAL_ACHIEVEMENTS__", std::to_string(info.total_achievements));
        out = utils::replace(out, "__USER_POINTS__", std::to_string(info.points));
        out = utils::replace(out, "__TOTAL_POINTS__", std::to_string(info.total));
    }
    return out;
}

} // namespace wobbletrek
