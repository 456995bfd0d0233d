/*
 * Keeps the scheduled reminders, the push registration and the banners shown inside the game.
 * Reminders live in the notifications table, in held_ and with the local scheduler, and the
 * methods that add or remove them keep these in step. init loads the saved state once and settles
 * a push token that came before it; later tokens go straight to registerToken, whose reply ends in
 * registered. Banners wait in a queue and are shown one at a time, each starting the next as it
 * leaves.
 */
#include "rewards/notifications.h"

#include "engine/display/group.h"
#include "engine/display/sprite.h"
#include "engine/system/json.h"
#include "progress/configuration.h"
#include "progress/values.h"
#include "shell/shadow_text.h"
#include "shell/utils.h"

#include <algorithm>

namespace wobbletrek {

namespace {

constexpr double BANNER_TEXT_SIZE = 12;
constexpr double BANNER_TEXT_SHARE = 0.75;
constexpr double ICON_LOAD_SIZE = 32;
constexpr double ICON_SIZE = 24;
constexpr double ICON_MARGIN = 6;
constexpr std::string_view DEFAULT_DESCRIPTION = "scheduled";

// Both tests are needed, as a reply can arrive without a transport error and still be a refusal:
// 204 passes, 304 and 500 do not.
bool is2xx(const HttpResponse& response) {
    return !response.isError && response.status >= 200 && response.status < 300;
}

} // namespace

// tweens_ reads the runtime from p_, since `parts` has been moved from by then. p_ must therefore
// be declared before tweens_.
NotificationCenter::NotificationCenter(NotificationParts parts)
    : p_(std::move(parts)), tweens_(p_.runtime) {}

void NotificationCenter::init() {
    if (initialised_)
        return;
    // init leaves scheduling switched off; schedule answers -1 until it is enabled.
    enabled_ = false;
    held_.clear();
    bannerOnScreen_ = false;

    // A row that holds no number counts as 0, a registration long past, so the next token is
    // registered again.
    lastRegistration_ = wholeNumber(std::string_view(readOrCreate(PUSH_TIMESTAMP_ROW))).value_or(0);
    const std::string stored = readOrCreate(PUSH_TOKEN_ROW);
    // setPushToken may have left a token here before init. It is set aside, because heldToken_ is
    // about to take the stored one.
    const auto received = heldToken_;
    const UnixSeconds now = p_.clock.unixSeconds();
    if (received && (*received != stored || lastRegistration_ + PUSH_RENEWAL < now)) {
        // heldToken_ keeps the last token the service accepted until registered replaces it. If
        // the request fails, the new token still differs from it and can be tried again.
        heldToken_ = stored;
        registerToken(*received);
    } else {
        heldToken_ = stored;
    }

    for (const auto& row :
         p_.database.query("SELECT id, name, value, timestamp FROM notifications")) {
        // An unreadable timestamp becomes 0, which makes the reminder due at once.
        ScheduledNotification record{
            .id = rowText(row, "id"),
            .name = rowText(row, "name"),
            .description = rowText(row, "value"),
            .timestamp = wholeNumber(std::string_view(rowText(row, "timestamp"))).value_or(0)};
        if (!record.id.empty()) {
            // The id is copied first because the record, its id included, is moved into the map on
            // the next line.
            const std::string id = record.id;
            held_[id] = {.record = std::move(record)};
        }
    }
    badge_ = getBadgeCount();
    initialised_ = true;
}

// The row must exist afterwards: registered saves with UPDATE, which changes nothing where there
// is no row.
std::string NotificationCenter::readOrCreate(std::string_view row) {
    if (auto value = readRow(p_.database, row))
        return *value;
    writeRow(p_.database, row, "0");
    return "0";
}

// Returns the new id, or -1 when scheduling is off or the delay is negative. A delay of 0 is
// accepted.
int NotificationCenter::schedule(const Reminder& reminder, long delaySeconds) {
    if (!enabled_ || delaySeconds < 0)
        return -1;
    const UnixSeconds timestamp = p_.clock.unixSeconds() + delaySeconds;

    // The next id stands above every held one, so that one cancelled in the middle never lets a
    // new row replace a live one.
    std::int64_t highest = 0;
    // The ids are text, so they are compared as numbers: as text "9" would stand above "10". With
    // 1, 3 and 10 held, the next id is 11; an id that is no number counts as 0.
    for (const auto& [id, held] : held_)
        highest = std::max(highest, wholeNumber(std::string_view(id)).value_or(0));
    const std::string id = std::to_string(highest + 1);
    const std::string name = reminder.name.empty() ? "notification_" + id : reminder.name;
    const std::string description =
        reminder.description.empty() ? std::string(DEFAULT_DESCRIPTION) : reminder.description;

    const auto handle = p_.local.scheduleIn(
        delaySeconds, {.alert = reminder.alert,
                       .badge = reminder.badge,
                       .sound = reminder.sound,
                       .custom = {{"name", name}, {"description", description}}});
    p_.database.exec("REPLACE INTO notifications (id, name, value, timestamp) VALUES (?, ?, ?, ?)",
                     {id, name, description, std::int64_t{timestamp}});
    held_[id] = {
        .record = {.id = id, .name = name, .description = description, .timestamp = timestamp},
        .handle = handle};
    return static_cast<int>(highest + 1);
}

// An unknown id changes nothing. The entry is erased last, because its handle is still needed to
// cancel the local notification.
void NotificationCenter::cancel(std::string_view id) {
    const auto found = held_.find(id);
    if (found == held_.end())
        return;
    p_.database.exec("DELETE FROM notifications WHERE id = ?", {std::string(id)});
    // Reminders loaded by init carry no handle, so this step applies to those scheduled since
    // then.
    if (found->second.handle)
        p_.local.cancel(*found->second.handle);
    held_.erase(found);
    badge_ = getBadgeCount();
}

void NotificationCenter::cancelAll() {
    p_.database.exec("DELETE FROM notifications");
    held_.clear();
    p_.local.cancelAll();
    badge_ = 0;
}

// Asks `reward` once for each due reminder and pays the sum in one go: answers of 50, 0 and 20 add
// 70 and return two records. On success all reminders are dropped, those not yet due as well, so
// the caller must schedule anew whatever should still come.
std::vector<ScheduledNotification> NotificationCenter::collectDue(
    GameState& purse, const std::function<std::int64_t(const ScheduledNotification&)>& reward) {
    std::vector<ScheduledNotification> paid;
    std::int64_t coins = 0;
    for (ScheduledNotification& due : getNotified()) {
        if (const std::int64_t amount = reward(due); amount > 0) {
            coins += amount;
            paid.push_back(std::move(due));
        }
    }
    const std::int64_t credit = purse.getCredit();
    {
        // The credit and the deletion share one commit. Saved apart, a stop between them could pay
        // the same reminders twice or lose the coins.
        Database::Transaction transaction(p_.database);
        if (coins > 0)
            purse.setCredit(credit + coins);
        p_.database.exec("DELETE FROM notifications");
        if (!transaction.commit()) {
            // The purse is put back by hand to the credit read before. held_ is untouched, so a
            // later call can pay the same reminders.
            if (coins > 0)
                purse.setCredit(credit);
            return {};
        }
    }
    // Memory and the local scheduler are cleared only after the commit, as neither could be rolled
    // back.
    held_.clear();
    p_.local.cancelAll();
    badge_ = 0;
    return paid;
}

std::vector<ScheduledNotification> NotificationCenter::getNotified() const {
    const UnixSeconds now = p_.clock.unixSeconds();
    std::vector<ScheduledNotification> due;
    for (const auto& [id, held] : held_) {
        // Strictly earlier: a reminder for second 1000 is due from 1001 on.
        if (held.record.timestamp < now)
            due.push_back(held.record);
    }
    return due;
}

std::vector<ScheduledNotification> NotificationCenter::getAll() const {
    std::vector<ScheduledNotification> all;
    for (const auto& [id, held] : held_)
        all.push_back(held.record);
    return all;
}

void NotificationCenter::setPushToken(std::string_view token) {
    if (token.empty())
        return;
    // Before init the stored token is unknown, so the new one is only held and init compares the
    // two. Afterwards a token that differs is sent at once.
    if (initialised_ && token != heldToken_)
        registerToken(std::string(token));
    else
        heldToken_ = token;
}

void NotificationCenter::registerToken(const std::string& token) {
    const auto url = p_.network.address(setting::pushHost, PUSH_REGISTER_PATH);
    const auto application = p_.settings.text(setting::pushAppCode);
    if (!url || !application) {
        log("push registration skipped: no push service is set");
        return;
    }
    // Captured for the reply, so the renewal period counts from the sending of the request and not
    // from its answer.
    const UnixSeconds now = p_.clock.unixSeconds();
    Json request = {
        {"application", *application},
        {"push_token", token},
        {"hwid", p_.device.getDeviceCode()},
        {"timezone", p_.clock.zoneOffset(now)},
        {"device_type", p_.device.platform() == Platform::android ? 3 : 1},
    };
    if (const std::string& language = p_.translation.getLocale(); !language.empty())
        request["language"] = language;
    p_.net.request({.method = "POST",
                    .url = *url,
                    .headers = {{"Content-Type", "application/json"}, {"Accept-Language", "en-US"}},
                    .body = writeJson(Json{{"request", request}})},
                   guarded([this, token, now](const HttpResponse& response) {
                       registered(token, now, response);
                   }));
}

void NotificationCenter::registered(const std::string& token, UnixSeconds time,
                                    const HttpResponse& response) {
    // An error page is no registration: only a 2xx reply counts, so that the next token tries
    // again.
    if (!is2xx(response)) {
        log("push registration failed: " +
            (response.isError ? response.error : "status " + utils::numberText(response.status)));
        return;
    }
    p_.database.exec("UPDATE configuration SET value = ? WHERE name = ?",
                     {token, std::string(PUSH_TOKEN_ROW)});
    p_.database.exec("UPDATE configuration SET value = ? WHERE name = ?",
                     {std::to_string(time), std::string(PUSH_TIMESTAMP_ROW)});
    // Memory follows the rows, and from here on the same token is no longer sent by setPushToken.
    heldToken_ = token;
    lastRegistration_ = time;
    log("push registration done");
}

void NotificationCenter::notify(std::string_view text, const BannerLook& look) {
    if (text.empty())
        return;
    banners_.push_back({.text = std::string(text), .look = look});
    showNext();
}

// Called both when a banner is queued and when one has gone, so the queue empties by itself. The
// flag turns away calls made while a banner is showing.
void NotificationCenter::showNext() {
    if (banners_.empty() || bannerOnScreen_ != false)
        return;
    bannerOnScreen_ = true;
    const Banner next = std::move(banners_.front());
    banners_.pop_front();

    Display& display = p_.display;
    Stage& stage = display.getCurrentStage();
    auto& group = display.newGroup(stage);
    shown_ = Weak<Group>(group);
    auto& image = display.newImageRect(group, BANNER_IMAGE, BANNER_WIDTH, BANNER_HEIGHT);
    image.setColor(next.look.color);
    // The plate hangs above the group's origin, so at y 0 it is just off the top of the screen.
    image.setY(-BANNER_HEIGHT / 2);

    const bool hasIcon = !next.look.icon.empty();
    auto& label = p_.translation.newText(group, next.text, BANNER_TEXT_SIZE);
    label.setColor(BLACK);
    // The text keeps off the plate's round ends and, beside an icon, starts right of it.
    const double right = BANNER_TEXT_SHARE * BANNER_WIDTH / 2;
    // The icon takes 6 + 24 + 6 = 36 from the left edge. On a plate 320 wide the text would run
    // from -124 to 120 beside an icon, and from -120 to 120 without one.
    const double left = hasIcon ? -BANNER_WIDTH / 2 + 2 * ICON_MARGIN + ICON_SIZE : -right;
    const double width = label.getWidth();
    const double most = right - left;
    // Shrinks but never enlarges: a text of 480 in a space of 240 is halved.
    label.scale(width > most ? most / width : 1.0);
    label.setPosition((left + right) / 2, -BANNER_HEIGHT / 2);
    if (hasIcon) {
        auto& icon = display.newImageRect(group, next.look.icon, ICON_LOAD_SIZE, ICON_LOAD_SIZE);
        icon.scale(ICON_SIZE / ICON_LOAD_SIZE);
        icon.setColor(next.look.iconColor);
        icon.setPosition(-BANNER_WIDTH / 2 + ICON_MARGIN + ICON_SIZE / 2, -BANNER_HEIGHT / 2);
    }
    group.setPosition(display.contentCenterX(), 0);

    // Slide in, hold and slide out follow one another, each started by the end of the one before.
    // The hold moves nothing and only lets its time pass.
    phase({.time = BANNER_SLIDE,
           .y = BANNER_HEIGHT + next.look.top,
           .transition = easing::inOutQuad,
           .onComplete = guarded([this] {
               phase({.time = BANNER_HOLD, .onComplete = guarded([this] {
                                               phase({.time = BANNER_SLIDE,
                                                      .y = 0.0,
                                                      .transition = easing::inOutQuad,
                                                      .onComplete = guarded([this] {
                                                          // Must be cleared before showNext, which would
                                                          // otherwise return at once and leave the queue
                                                          // waiting.
                                                          bannerOnScreen_ = false;
                                                          if (auto* done = shown_.get())
                                                              done->removeSelf();
                                                          shown_.reset();
                                                          showNext();
                                                      })});
                                           })});
           })});
}

// Starts the next step of the banner, or nothing if its group is gone. Bringing it to the front
// each time keeps it above whatever joined the stage since the last step.
void NotificationCenter::phase(TweenOptions options) {
    auto* group = shown_.get();
    if (!group)
        return;
    if (tween_)
        tweens_.cancel(*tween_);
    group->toFront();
    tween_ = tweens_.to(*group, std::move(options));
}

void NotificationCenter::log(std::string_view line) const {
    if (p_.log)
        p_.log(line);
}

} // namespace wobbletrek
