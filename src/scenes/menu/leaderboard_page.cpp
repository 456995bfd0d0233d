/*
 * Shows the leaderboard as a panel that slides up over the screen, with a header of tab buttons,
 * two tabs of friend rows and one of achievements. The page and its tabs work on one shared state:
 * the friend list, the account flags, the ranks and the geometry. setTab() refreshes that state
 * before it shows a tab, and a friend tab compares it with what it last built to decide whether
 * its rows still hold. Entering slides first and enables input at the end, while leaving disables
 * input before it slides. One transparent area over the tabs takes the drags and scrolls the
 * active tab.
 */
#include "scenes/menu/leaderboard_page.h"

#include "scenes/menu/blocks.h"
#include "scenes/menu/leaderboard_achievements.h"
#include "scenes/menu/level_page.h"
#include "scenes/services.h"
#include "shell/parameters.h"
#include "shell/plate.h"
#include "shell/utils.h"
#include "widgets/button.h"

#include <algorithm>

namespace wobbletrek::menu {
namespace {

constexpr std::string_view TRANSPARENT_IMAGE = "media/images/universal/transparent.png";
constexpr std::string_view CLOSE_IMAGE = "media/images/universal/buttons/control_cancel-over.png";
constexpr std::string_view CLOSE_PRESSED = "media/images/universal/buttons/control_cancel-down.png";
constexpr std::string_view APP_ICON = "Icon.png";
constexpr std::string_view STAR_IMAGE = "media/images/universal/icons/star.png";
constexpr std::string_view POINTER_IMAGE =
    "media/images/universal/icons/progress_bar_character_pointer.png";
constexpr std::string_view PICTURE_MASK = "media/images/universal/icons/picmask";
// The side of the mask at image scale 1; addPicture() multiplies it by the display's scale.
constexpr double PICTURE_MASK_PIXELS = 64;

constexpr double CLOSE_SIZE = 40;
constexpr double CLOSE_SCALE = 0.75;
constexpr double TAB_FONT = 20;
constexpr double TAB_BOX = 250;
constexpr double UNSELECTED_SCALE = 0.75;
constexpr double PICTURE_SHARE = 0.9;
constexpr PlateLook TAB_PLATE{.alpha = 0.55, .padX = 12, .padY = -2};
constexpr double STAR_SIZE = 64;
constexpr double STAR_SCALE = 0.75;
/// The height of a row that the score may take.
constexpr double SCORE_SHARE = 0.4;
constexpr Size SHARE_SIZE{58, 24};
constexpr double STATS_FONT = 8;
// Below 1, so the three small lines stand closer than their full height.
constexpr double STATS_SPACING = 0.7;

const Colors GOLD{{255, 255, 0}, {255, 200, 0}};
const Colors SELECTED{WHITE, {190, 225, 255}};
/// The header's gold, deeper than the labels' so that the gold labels on it still read.
const Colors HEADER_GOLD{{245, 165, 25}, {210, 115, 5}};
constexpr Color FACEBOOK_BLUE{60, 90, 200};
constexpr Color TWITTER_CYAN{40, 190, 240};

// Titles and button names are read with the same index as LEADERBOARD_TAB_NAMES, so all three
// lists must keep one order.
const std::array<std::string_view, 3> TAB_TITLES{
    "leaderboard_scores_title", "leaderboard_leaderboard_title", "leaderboard_achievements_title"};
const std::array<std::string_view, 3> TAB_BUTTON_NAMES{
    "leaderboardScoresTab", "leaderboardRanksTab", "leaderboardAchievementsTab"};

// Relies on the names standing in the order of the enum's values, since the index itself becomes
// the kind. An unknown name gives nothing, and setTab() then leaves the page as it is.
std::optional<LeaderboardTabKind> tabNamed(std::string_view name) {
    for (std::size_t k = 0; k < LEADERBOARD_TAB_NAMES.size(); ++k)
        if (LEADERBOARD_TAB_NAMES[k] == name)
            return static_cast<LeaderboardTabKind>(k);
    return std::nullopt;
}

Color times(Color colour, double share) {
    return {colour.r * share, colour.g * share, colour.b * share};
}

/// Left edge at `x`, middle at `y`.
void placeLeft(DisplayObject& object, double x, double y) {
    object.setReferencePoint(ReferencePoint::centerLeft);
    object.setPosition(x, y);
}

} // namespace

// The rows.

FriendRow::FriendRow(LeaderboardShared& shared, const FriendStruct& entry, LeaderboardTabKind tab,
                     int position)
    : shared_(shared), player_(entry.isPlayer) {
    // Lays the row out from left to right: picture, rank star, words, and at the right end either
    // statistics or share buttons. The width of the words is what the other parts leave, so those
    // are measured first.
    Services& s = shared.services;
    const LeaderboardGeometry& g = shared.geometry;
    const double w = g.width, r = g.row(), m = g.height / 100;

    Rect& stripe = add<Rect>(Size{w, r});
    stripe.setReferencePoint(ReferencePoint::topLeft);
    stripe.setPosition(0, 0);
    if (player_) {
        stripe.setColor(newGradient({255, 255, 0}, {255, 150, 0}));
        stripe.setTransparency(0.5);
    } else {
        // Positions count from 1, so odd rows are light and even ones dark; the player's own row
        // stands outside this pattern.
        stripe.setColor(position % 2 == 1 ? newGradient({245, 245, 245}, {205, 205, 205})
                                          : newGradient({120, 120, 120}, {70, 70, 70}));
        stripe.setTransparency(0.2);
    }

    addPicture(entry);

    const RankEntry& rank = rankEntry(shared.ranks, entry.rank);
    // One margin, the picture, another margin and half a star: with m = 3.2 and r = 60 that is 6.4
    // + 54 + 24 = 84.4.
    const double starX = 2 * m + PICTURE_SHARE * r + STAR_SIZE * STAR_SCALE / 2;
    Image& star = s.engine.display().newImageRect(*this, STAR_IMAGE, STAR_SIZE, STAR_SIZE);
    star.setColor(rank.color);
    star.scale(STAR_SCALE);
    star.setPosition(starX, r / 2);
    ShadowText& points = shared.text(*this, utils::numberText(entry.rankPoints), 20);
    points.setColor(WHITE);
    points.setShadowColor(BLACK);
    // The figure keeps inside the star's body, on an ink disc that reads on every rank's colour.
    const double inside = STAR_SIZE * STAR_SCALE * 0.42;
    // The star leaves 64 * 0.75 * 0.42 = 20.16 each way, so a figure 40 wide and 18 high is scaled
    // to 0.504. Taking at least 1 for each extent keeps an empty text from dividing by zero.
    points.scale(std::min({1.0, inside / std::max(1.0, points.getWidth()),
                           inside / std::max(1.0, points.getHeight())}));
    points.setPosition(starX, r / 2 + STAR_SIZE * STAR_SCALE * 0.04);
    plateUnder(s.engine.display(), points, {.alpha = 0.7, .padX = 3, .padY = 0});

    // What stands at the right end keeps the words clear of it.
    const bool stats = tab == LeaderboardTabKind::ranks && !player_;
    // Statistics need a friend's row and buttons need the player's, so the two never compete for
    // the right end.
    const bool buttons = player_ && shared.sharing;
    const double right = stats ? 0.165 * w : buttons ? SHARE_SIZE.width : 0;
    const double textX = starX + STAR_SIZE * STAR_SCALE / 2 + 2 * m;
    // With w = 480, m = 3.2, r = 60 and share buttons, the words start at 114.8 and have 480 - 3.2
    // - 58 - 6.4 - 114.8 = 297.6. A very narrow panel gives 0, never a negative width.
    const double room = std::max(0.0, w - m - right - 2 * m - textX);

    name_ = &shared.text(*this, rowName(entry.name), 16);
    name_->setColor(BLACK);
    name_->setShadowColor(WHITE);
    LeaderboardShared::fit(*name_, std::min(0.65 * w, room));
    placeLeft(*name_, textX, r * 0.21);

    if (tab == LeaderboardTabKind::scores) {
        // A score below zero is shown as 0, and addShareButtons() does the same for the shared
        // one.
        ShadowText& score = shared.text(*this, utils::numberText(std::max(entry.score, 0.0)), 26);
        score.setColor(newGradient({255, 150, 0}, {255, 255, 0}));
        // The player's stripe is as warm as the figures: a firmer shadow keeps them legible.
        score.setShadowColor(BLACK);
        score.setShadowAlpha(0.75);
        // Three lines share the row: the score is kept to the room between the name and the level.
        LeaderboardShared::fit(score, std::min(0.575 * w, room));
        score.scale(std::min(score.getXScale(), SCORE_SHARE * r / score.getHeight()));
        placeLeft(score, textX, r * 0.54);
        plateUnder(s.engine.display(), score, {.alpha = 0.7, .padX = 5, .padY = -3});
        // The number becomes part of a translation key, so it is kept to levels that exist: a
        // player who has discovered 0 is shown at level 1.
        const int level = std::clamp(entry.discovered, 1, parameters::TOTAL_LEVELS);
        ShadowText& reached = shared.text(
            *this,
            s.translation.getLocalizedString("level_name_01" + utils::normalizeNumber(level, 2)),
            12, false);
        reached.setColor(BLACK);
        reached.setTransparency(0.75);
        LeaderboardShared::fit(reached, room);
        placeLeft(reached, textX, r * 0.86);
    } else {
        ShadowText& title = shared.text(*this, rank.name, 26);
        title.setColor(newGradient(times(rank.color, 0.65), rank.color));
        LeaderboardShared::fit(title, std::min(0.575 * w, room));
        // The rank's plate keeps to the room under the name, clear of its last line.
        const PlateLook plate = plateFor(times(rank.color, 0.825));
        const double top = name_->contentBounds().bottom() + plate.padY + plate.outline + 1;
        // The plate reaches beyond the words by its padding and outline, so both are taken off the
        // room here as well as at the top.
        const double bottom = r - m / 2 - plate.padY - plate.outline;
        title.scale(std::min(title.getXScale(), (bottom - top) / title.getHeight()));
        const double half = title.contentBounds().height / 2;
        // The middle is wanted at 0.62 of the row but gives way to the limits: on a row of 60,
        // with top = 28 and half = 13, it moves from 37.2 to 41. The scaling above holds the title
        // within bottom - top, so that the lower limit does not pass the upper one, which
        // std::clamp requires.
        placeLeft(title, textX, std::clamp(r * 0.62, top + half, bottom - half));
        plateUnder(s.engine.display(), title, plate);
    }

    if (stats) {
        Group& block = add<Group>();
        const std::array<std::pair<std::string_view, int>, 3> lines{{
            {"leaderboard_player_levels", entry.discovered},
            {"leaderboard_player_powers", entry.powers},
            {"leaderboard_player_achievements", static_cast<int>(entry.achievements.size())},
        }};
        double y = 0;
        for (const auto& [key, amount] : lines) {
            ShadowText& line = shared.text(block,
                                           utils::replace(s.translation.getLocalizedString(key),
                                                          "__AMOUNT__", std::to_string(amount)),
                                           STATS_FONT, false);
            line.setColor(BLACK);
            line.setReferencePoint(ReferencePoint::centerRight);
            // Each line is placed by the middle of its right edge, so the first line reaches above
            // y = 0 and the block's centre is not at its origin.
            line.setPosition(0, y);
            y += line.getHeight() * STATS_SPACING;
        }
        LeaderboardShared::fit(block, 0.165 * w);
        const Box bounds = block.localBounds();
        // Reads the scale that the fit has just set, so it must come after it. A local centre of 6
        // at a scale of 0.8 lifts the block by 4.8 from the middle of the row.
        block.setPosition(w - m, r / 2 - bounds.center().y * block.getYScale());
    }
    if (buttons)
        addShareButtons(entry, tab);
}

// Chooses between three pictures: the one that comes with the entry, the app's icon for the
// player, and a drawn disc with a pointer for a friend without one. A download that yields nothing
// falls through to the last two.
void FriendRow::addPicture(const FriendStruct& entry) {
    Services& s = shared_.services;
    Display& display = s.engine.display();
    const double r = shared_.geometry.row(), m = shared_.geometry.height / 100;
    const double size = PICTURE_SHARE * r;
    const Vec2 place{m + size / 2, r / 2};
    picture_ = entry.picture ? shared_.download(*this, *entry.picture) : nullptr;
    if (picture_) {
        const double w = picture_->getWidth(), h = picture_->getHeight();
        // The smaller ratio keeps the whole picture inside the square without distorting it; a
        // picture that reports no size stays at scale 1.
        picture_->scale(w > 0 && h > 0 ? std::min(size / w, size / h) : 1);
    } else if (entry.isPlayer) {
        picture_ = &display.newImageRect(*this, APP_ICON, size, size);
    } else {
        // Round, as the friends' pictures are cut.
        Rect& disc = display.newCircle(*this, place.x, place.y, size / 2);
        disc.setColor(Color{170, 170, 170});
        disc.setStrokeColor(INK);
        disc.setStrokeWidth(1.5);
        Image& pointer = display.newImageRect(*this, POINTER_IMAGE, 50, 50);
        pointer.scale(std::min(1.0, size / 50));
        pointer.setPosition(place);
        // The disc is round already and needs no mask. picture_ stays null on this path, which
        // dispose() allows for.
        return;
    }
    picture_->setPosition(place);
    const int scale = display.imageScale();
    if (const Mask mask = display.newMask(densityFile(PICTURE_MASK, scale))) {
        picture_->setMask(mask);
        // The mask file is chosen by the display's image scale and its side counted as 64 times
        // that scale, so the ratio cancels the density: a picture 64 wide at scale 2 gets 64 / 128
        // = 0.5. Without a mask the picture stays uncut.
        picture_->setMaskScaleX(picture_->getWidth() / (PICTURE_MASK_PIXELS * scale));
        picture_->setMaskScaleY(picture_->getHeight() / (PICTURE_MASK_PIXELS * scale));
    }
}

// What is shared depends on the tab the row stands in: the score on the scores tab, the rank and
// its name on the other.
void FriendRow::addShareButtons(const FriendStruct& entry, LeaderboardTabKind tab) {
    const LeaderboardGeometry& g = shared_.geometry;
    const double r = g.row(), m = g.height / 100;
    const double x = g.width - m - SHARE_SIZE.width / 2;
    LeaderboardInfo info;
    if (tab == LeaderboardTabKind::scores)
        info = {.type = "score", .score = std::max(entry.score, 0.0)};
    else
        info = {.type = "leaderboard",
                .rank = entry.rank,
                .rankName = rankEntry(shared_.ranks, entry.rank).name};
    Services& s = shared_.services;
    const auto message = [&s, info](std::string_view network) {
        // The network name is copied into a string because the function is kept by the button and
        // may outlive the view. The info is copied too, so the message tells what the row showed
        // when it was built.
        return [&s, info, network = std::string(network)] {
            return s.social.getLeaderboardPayload(network, info);
        };
    };
    facebook_ =
        &shared_.shareButton(*this, "leaderboardFacebookButton", "leaderboard_facebook_button",
                             FACEBOOK_BLUE, SHARE_SIZE, "facebook", message("facebook"));
    // Centres 13 above and below the middle, with a height of 24, leave a gap of 2 between the
    // buttons.
    facebook_->setPosition(x, r / 2 - SHARE_SIZE.height / 2 - 1);
    twitter_ = &shared_.shareButton(*this, "leaderboardTwitterButton", "leaderboard_twitter_button",
                                    TWITTER_CYAN, SHARE_SIZE, "twitter", message("twitter"));
    twitter_->setPosition(x, r / 2 + SHARE_SIZE.height / 2 + 1);
}

const std::string& FriendRow::shownName() const {
    return name_->getText();
}

void FriendRow::activate() {
    // Repeated calls change nothing, so the tab may activate its rows without knowing their state.
    if (activated_)
        return;
    activated_ = true;
    for (Button* button : {facebook_, twitter_})
        if (button)
            button->enable();
}

void FriendRow::deactivate() {
    if (!activated_)
        return;
    activated_ = false;
    for (Button* button : {facebook_, twitter_})
        if (button)
            button->disable();
}

// Takes the mask off the picture as well as disposing of the buttons; rows with a drawn disc or
// without buttons hold null pointers here.
void FriendRow::dispose() {
    for (Button* button : {facebook_, twitter_})
        if (button)
            button->dispose();
    if (picture_)
        picture_->setMask({});
}

// A friend tab.

FriendTab::FriendTab(LeaderboardShared& shared, LeaderboardTabKind kind)
    : LeaderboardTab(shared, kind) {}

void FriendTab::populate() {
    std::vector<FriendStruct>& list = shared_.friends;
    // Two things make the rows stale: a change in which accounts are connected, and a change in
    // the number of friends. Either one tears the rows down and notes the new state for the next
    // comparison; with neither, a tab already built returns below and keeps its rows.
    if (shared_.withFacebook != withFacebook_ || shared_.withGameCenter != withGameCenter_) {
        depopulate();
        withFacebook_ = shared_.withFacebook;
        withGameCenter_ = shared_.withGameCenter;
        friendsAmount_ = list.size();
    } else if (friendsAmount_ != list.size()) {
        depopulate();
        friendsAmount_ = list.size();
    }
    if (populated())
        return;

    const bool scores = kind() == LeaderboardTabKind::scores;
    // Sorts the shared list itself, not a copy, so the order changes for everyone who reads it. It
    // must happen before the list is handed to the level page and before rowsOf() picks indices
    // into it.
    sortEntries(list, scores ? SortKind::scores : SortKind::leaderboard, false);
    shared_.shareWithLevels();
    const double r = shared_.geometry.row();
    Group& group = add<Group>();
    std::optional<int> player;
    int position = 0;
    for (const std::size_t k : rowsOf(list, kind())) {
        ++position;
        FriendRow& row = makeRow(group, list[k], position);
        // Positions count from 1, so the first row stands at 0.
        row.setPosition(0, (position - 1) * r);
        if (list[k].isPlayer)
            player = position;
    }
    // Alone on the board while logged out: the empty panel says how friends come onto it.
    if (!shared_.withFacebook && position <= 1) {
        Services& s = shared_.services;
        ShadowText& hint =
            shared_.text(group, s.translation.getLocalizedString("leaderboard_alone_text"), 14);
        hint.setColor(WHITE);
        LeaderboardShared::fit(hint, 0.85 * shared_.geometry.width);
        hint.setPosition(shared_.geometry.width / 2, 1.6 * r);
        plateUnder(s.engine.display(), hint, {.alpha = 0.65, .padX = 10, .padY = 1});
    }
    const double height = position * r;
    built(group, height, 0);
    // The player's place is given by the middle of the row: the third row of height 60 has its
    // middle at 2.5 * 60 = 150. A list without the player opens at 0. The offset is kept so that
    // setTab() can return to it.
    playerY = player ? playerOffset(height, (*player - 0.5) * r, room()) : 0;
    scrollTo(*playerY);
}

// The display group owns the row; rows_ only remembers it for activating and disposing.
FriendRow& FriendTab::makeRow(Group& list, const FriendStruct& entry, int position) {
    FriendRow& row = list.add<FriendRow>(shared_, entry, kind(), position);
    rows_.push_back(&row);
    return row;
}

void FriendTab::activateRows(bool on) {
    for (FriendRow* row : rows_)
        on ? row->activate() : row->deactivate();
}

// Forgets the rows once they are disposed of, so that a later populate() starts with an empty list
// and activateRows() touches no old row.
void FriendTab::disposeRows() {
    for (FriendRow* row : rows_)
        row->dispose();
    rows_.clear();
}

// The page.

LeaderboardPage::LeaderboardPage(PageHost& host)
    : host_(host), services_(host.services()),
      shared_(std::make_unique<LeaderboardShared>(
          host, host.services(), LeaderboardGeometry{host.width(), host.height()})),
      panel_(host.pagesLayer().add<Group>()), closeScene_(target::TITLE) {
    // Builds the panel from the back to the header and leaves it transparent, one screen height
    // down. Ranks, sharing and friends are filled in before the tabs are created, as all tabs hold
    // a reference to this one shared state.
    LeaderboardShared& shared = *shared_;
    shared.ranks = rankTable(services_.texts);
    shared.sharing = services_.device.platform() == Platform::ios;
    // The level page took the list already; the two pages share it.
    const auto* levels = dynamic_cast<LevelPage*>(host.page(PageId::levels));
    // An empty list on the level page counts as none, and the friends are then asked for here.
    shared.friends = levels && !levels->friends().empty() ? levels->friends()
                                                          : services_.friends.getFriends().friends;

    const LeaderboardGeometry& g = shared.geometry;
    const double w = g.width, h = g.height;
    Rect& backdrop = panel_.add<Rect>(Size{w, h});
    backdrop.setReferencePoint(ReferencePoint::topLeft);
    backdrop.setPosition(0, 0);
    backdrop.setColor(newGradient(BLACK, WHITE));
    backdrop.setTransparency(0.1);
    // The shade begins slightly above the header's lower edge, at 0.935 of its height, so the two
    // overlap and leave no seam.
    const double shadeTop = 0.935 * g.header();
    Rect& shade = panel_.add<Rect>(Size{w, h - shadeTop});
    shade.setReferencePoint(ReferencePoint::topLeft);
    shade.setPosition(0, shadeTop);
    shade.setColor(BLACK);
    shade.setTransparency(0.1);

    Group& container = panel_.add<Group>();
    // Moves the origin to the header's foot, so that the tabs count their rows from 0.
    container.setPosition(0, g.header());
    tabs_[0] = &container.add<FriendTab>(shared, LeaderboardTabKind::scores);
    tabs_[1] = &container.add<FriendTab>(shared, LeaderboardTabKind::ranks);
    tabs_[2] = &container.add<AchievementsTab>(shared);

    // Covers exactly the tab area and shows nothing; the page hangs its drag listener on it in
    // enable().
    scrollArea_ =
        &services_.engine.display().newImageRect(panel_, TRANSPARENT_IMAGE, w, g.tabArea());
    scrollArea_->setReferencePoint(ReferencePoint::topLeft);
    scrollArea_->setPosition(0, g.header());
    scrollArea_->setHitTestable(true);

    buildHeader();
    panel_.setTransparency(0);
    panel_.setPosition(0, h);
}

LeaderboardPage::~LeaderboardPage() {
    // The listener's callback refers to this page, so it is cancelled before the members go.
    areaListener_.cancel();
}

void LeaderboardPage::buildHeader() {
    const LeaderboardGeometry& g = shared_->geometry;
    const double w = g.width, m = g.height / 100;
    Rect& header = panel_.add<Rect>(Size{w, g.header()});
    header.setReferencePoint(ReferencePoint::topLeft);
    header.setPosition(0, 0);
    header.setColor(paintOf(HEADER_GOLD));

    close_ = &panel_.add<Button>(
        services_.widgets, ButtonKind::image, Size{CLOSE_SIZE, CLOSE_SIZE},
        ButtonOptions{.name = "leaderboardCloseButton",
                      .onPress = guarded([this](const TouchEvent&) { host_.onPressButton(); }),
                      .onRelease = guarded([this](const TouchEvent&) { close(); }),
                      .group = &host_.buttons(),
                      .defaultImage = std::string(CLOSE_IMAGE),
                      .over = std::string(CLOSE_PRESSED)});
    close_->setAngle(180);
    close_->scale(CLOSE_SCALE);
    close_->setTransparency(0.75);
    const double closeSide = CLOSE_SIZE * CLOSE_SCALE;
    close_->setPosition(w - m - closeSide / 2, g.header() / 2);

    tabBar_ = &panel_.add<Group>();
    std::vector<double> widths;
    for (std::size_t k = 0; k < tabButtons_.size(); ++k) {
        const std::string title = services_.translation.getLocalizedString(TAB_TITLES[k]);
        // A string of its own for each button, since the release callback copies it and runs long
        // after this loop.
        const std::string name(LEADERBOARD_TAB_NAMES[k]);
        Button& button = tabBar_->add<Button>(
            services_.widgets, ButtonKind::text, Size{TAB_BOX, TAB_BOX},
            ButtonOptions{.name = std::string(TAB_BUTTON_NAMES[k]),
                          .onPress = guarded([this](const TouchEvent&) { host_.onPressButton(); }),
                          .onRelease = guarded([this, name](const TouchEvent&) { setTab(name); }),
                          .group = &host_.buttons(),
                          .fontSize = TAB_FONT,
                          .defaultText = title,
                          .defaultColor = GOLD,
                          .overText = title,
                          .overColor = SELECTED});
        // The labels stand on ink pills, which read on the gold bar.
        if (ShadowText* label = button.restingText())
            plateUnder(services_.engine.display(), *label, TAB_PLATE);
        tabButtons_[k] = &button;
        // Measured at full scale, before the labels are shrunk, so each place is wide enough for
        // the selected size.
        widths.push_back(button.getWidth());
    }
    // Fixed places, so that the labels stay put when the selection changes their size.
    const double gap = 6 * m;
    // Lays the labels side by side from 0, then moves them back by half the total. Widths of 100,
    // 140 and 120 with a gap of 20 give centres 50, 190 and 340 and a bar 400 wide, so they end at
    // -150, -10 and 140.
    double x = 0;
    for (std::size_t k = 0; k < tabButtons_.size(); ++k) {
        tabButtons_[k]->setPosition(x + widths[k] / 2, 0);
        x += widths[k] + gap;
    }
    const double barWidth = x - gap;
    for (Button* button : tabButtons_)
        button->setX(button->getX() - barWidth / 2);
    // The bar keeps clear of the close button on both sides, so that it stays in the middle.
    const double room = w - 2 * (closeSide + 5 * m);
    // The tightest limit wins. With w = 480, m = 3.2 and a close button 30 wide the room is 388,
    // so a bar of 400 is scaled to 0.97; a bar that fits stays at 1.
    tabBar_->scale(std::min({1.0, 0.9 * w / barWidth, room / barWidth}));
    tabBar_->setPosition(w / 2, g.header() / 2);
    markTab(LeaderboardTabKind::scores);
    // No tab is current yet, so all labels start small; the first setTab() enlarges the chosen
    // one.
    for (Button* button : tabButtons_)
        button->scale(UNSELECTED_SCALE);
}

// Changes only how the labels look. Showing and activating the tabs is left to setTab().
void LeaderboardPage::markTab(LeaderboardTabKind selected) {
    for (std::size_t k = 0; k < tabButtons_.size(); ++k) {
        const bool chosen = index(selected) == k;
        tabButtons_[k]->scale(chosen ? 1 : UNSELECTED_SCALE);
        tabButtons_[k]->setDefaultColor(chosen ? SELECTED : GOLD);
    }
}

// Moves the fresh list and the two account flags into the shared state together, because
// FriendTab::populate() compares both with what it built last, and hands the list on to the level
// page.
void LeaderboardPage::refreshFriends() {
    FriendList list = services_.friends.getFriends();
    shared_->friends = std::move(list.friends);
    shared_->withFacebook = list.hasFacebook;
    shared_->withGameCenter = list.hasGameCenter;
    shared_->shareWithLevels();
}

// An unknown name or the tab already shown ends here, without a refresh. Otherwise the friends are
// refreshed first, so that the tabs shown and activated below find the new list.
void LeaderboardPage::setTab(std::string_view name) {
    const std::optional<LeaderboardTabKind> kind = tabNamed(name);
    if (!kind || kind == current_)
        return;
    refreshFriends();
    markTab(*kind);
    // Tabs that know the player's place go back to it, so one that was left scrolled away opens at
    // the player's row again.
    for (LeaderboardTab* tab : tabs_)
        if (tab->playerY && tab->scrollable())
            tab->scrollTo(*tab->playerY);
    for (LeaderboardTab* tab : tabs_) {
        const bool shown = tab->kind() == *kind;
        tab->setVisibility(shown);
        // While the page slides in it is still disabled, so only visibility changes here; enable()
        // activates the current tab afterwards.
        if (enabled_)
            shown ? tab->activate() : tab->deactivate();
    }
    current_ = kind;
}

// Matches the tabs to current_, so setTab() should have run before; with no current tab every tab
// is deactivated.
void LeaderboardPage::enable() {
    if (enabled_)
        return;
    enabled_ = true;
    close_->enable();
    for (Button* button : tabButtons_)
        button->enable();
    for (LeaderboardTab* tab : tabs_)
        tab->kind() == current_ ? tab->activate() : tab->deactivate();
    // A flag of its own keeps the drag listener from being added twice.
    if (!areaEnabled_) {
        areaEnabled_ = true;
        areaListener_ = scrollArea_->touch.add(
            guarded([this](const TouchEvent& event) { return handleSliding(event); }));
    }
}

void LeaderboardPage::disable() {
    if (!enabled_)
        return;
    enabled_ = false;
    close_->disable();
    for (Button* button : tabButtons_)
        button->disable();
    if (areaEnabled_) {
        areaEnabled_ = false;
        areaListener_.cancel();
        // Forgets the finger, so that moves of a drag cut short here no longer match and scroll
        // nothing.
        dragTouch_.reset();
    }
    for (LeaderboardTab* tab : tabs_)
        tab->deactivate();
}

// The tab is chosen before the slide, so the panel comes up with its content in place. Buttons and
// drags wait for the end of the slide, and only then is the host told that the page is ready.
void LeaderboardPage::enterPage() {
    host_.setCurrentPage(PageId::leaderboard);
    panel_.setTransparency(1);
    setTab(tabName(LeaderboardTabKind::scores));
    services_.transition.to(panel_, {.time = ENTER_TIME,
                                     .y = 0,
                                     .transition = easing::outQuad,
                                     .onComplete = guarded([this] {
                                         enable();
                                         host_.ready(PageId::leaderboard);
                                     })});
}

void LeaderboardPage::exitPage(std::string_view target) {
    // Input goes off before the slide starts, so no press can begin a second change while the
    // panel moves.
    disable();
    host_.buttons().disable();
    services_.transition.to(panel_, {.time = EXIT_TIME,
                                     .y = host_.height(),
                                     .transition = easing::inQuad,
                                     .onComplete = guarded([this, next = std::string(target)] {
                                         // The target is copied into a string because the view may
                                         // be gone when the tween ends.
                                         panel_.setTransparency(0);
                                         host_.changePage(next);
                                     })});
}

// Takes the rows of every tab down before the scene changes. The way out is a scene change, not
// the slide of exitPage().
void LeaderboardPage::close() {
    for (LeaderboardTab* tab : tabs_)
        tab->depopulate();
    host_.changeScene(closeScene_);
}

// Follows one finger at a time, by its id. A drag works from the tab's place at the touch, not
// from the last move, so clamping at an end adds up no error. Returns true only when a touch ends
// or is cancelled.
bool LeaderboardPage::handleSliding(const TouchEvent& event) {
    Stage& stage = services_.engine.display().getCurrentStage();
    switch (event.phase) {
    case TouchEvent::Phase::began:
        // Ties the finger to the area, so that its later events keep coming here even when it
        // leaves the tabs; the end of the touch gives the focus back.
        stage.setFocus(scrollArea_, event.id);
        dragTouch_ = event.id;
        dragY_ = event.position.y;
        for (LeaderboardTab* tab : tabs_)
            if (tab->activated() && tab->scrollable())
                tab->startY = tab->scrollable()->getY();
        return false;
    case TouchEvent::Phase::moved:
        if (dragTouch_ != event.id)
            return false;
        // With the tab at 40 when the finger came down at 200, a move to 150 asks for 40 + 150 -
        // 200 = -10, which the tab's range then limits.
        for (LeaderboardTab* tab : tabs_)
            if (tab->activated() && tab->canScroll() && tab->scrollable())
                tab->scrollTo(tab->range().clamp(tab->startY + event.position.y - dragY_));
        return false;
    case TouchEvent::Phase::ended:
    case TouchEvent::Phase::cancelled:
        if (dragTouch_ == event.id) {
            stage.setFocus(nullptr, event.id);
            dragTouch_.reset();
        }
        return true;
    }
    return false;
}

// Lets go of the buttons and tabs, then of the drag listener, and clears its flag so that it
// agrees with the cancelled listener.
void LeaderboardPage::dispose() {
    close_->dispose();
    for (Button* button : tabButtons_)
        button->dispose();
    for (LeaderboardTab* tab : tabs_)
        tab->dispose();
    areaListener_.cancel();
    areaEnabled_ = false;
}

} // namespace wobbletrek::menu
