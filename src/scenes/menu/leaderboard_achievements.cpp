/*
 * Turns the player's achievement records into a tab: they are sorted, summed into totals, and laid
 * out as two columns of cells under a summary bar. Each cell first works out the scale at which
 * its own description fits; the tab then gives all cells the smallest of these. Cells and summary
 * belong to their display groups, while the tab keeps plain pointers to them, which disposeRows()
 * drops so that populate() can build afresh.
 */
#include "scenes/menu/leaderboard_achievements.h"

#include "scenes/services.h"
#include "shell/plate.h"
#include "shell/utils.h"
#include "widgets/button.h"

#include <algorithm>
#include <cmath>

namespace wobbletrek::menu {
namespace {

constexpr std::string_view PROGRESS_MASK = "media/images/universal/simple_mask.png";
// Must agree with the pixel size of the mask image, since the cell divides by it to stretch the
// mask over an icon.
constexpr Size PROGRESS_MASK_PIXELS{768, 1024};
constexpr Size SHARE_SIZE{58, 22};
constexpr Color FACEBOOK_BLUE{60, 90, 200};
constexpr Color TWITTER_CYAN{40, 190, 240};
constexpr Color BAR_GREEN{90, 210, 60};
constexpr double ICON_SHARE = 0.9;
constexpr double DESCRIPTION_SPACING = 0.92;

Paint tierPaint(const AchievementTier& tier) {
    const Color c = tier.color;
    return newGradient({c.r * 0.75, c.g * 0.75, c.b * 0.75}, c);
}

// Puts both numbers into a translated text; a text that carries only one of the two marks simply
// keeps the other number out.
std::string filled(const std::string& text, int amount, int total) {
    return utils::replace(utils::replace(text, "__AMOUNT__", std::to_string(amount)), "__TOTAL__",
                          std::to_string(total));
}

} // namespace

AchievementSummary::AchievementSummary(LeaderboardShared& shared, const AchievementTotals& totals) {
    Services& s = shared.services;
    const LeaderboardGeometry& g = shared.geometry;
    const double w = g.width, h = g.header(), m = g.height / 100;

    Rect& back = add<Rect>(Size{w, h});
    back.setReferencePoint(ReferencePoint::topLeft);
    back.setPosition(0, 0);
    back.setColor(WHITE);
    back.setTransparency(0.5);
    // Hangs by its top left corner, so the share of points grows it to the right: a fill of 0.25
    // on a width of 480 makes a bar 120 wide.
    bar_ = &add<Rect>(Size{w * totals.fill(), h});
    bar_->setReferencePoint(ReferencePoint::topLeft);
    bar_->setPosition(0, 0);
    bar_->setColor(BAR_GREEN);

    const auto line = [&](std::string_view key, int amount, int total, double y) {
        ShadowText& text =
            shared.text(*this, filled(s.translation.getLocalizedString(key), amount, total), 12);
        text.setColor(BLACK);
        text.setShadowColor(WHITE);
        // The line is centred, so the room for the buttons at the right is left free at both ends.
        // With a width of 480 and m = 3.2 that leaves 480 - 2 * (58 + 6.4) = 351.2.
        LeaderboardShared::fit(text, w - 2 * (SHARE_SIZE.width + 2 * m));
        text.setPosition(w / 2, y);
    };
    line("leaderboard_achievements_summary", totals.completed, totals.total, h * 0.3);
    line("leaderboard_points_summary", totals.earnedPoints, totals.totalPoints, h * 0.7);

    // Both button pointers then stay null, which is why activate(), deactivate() and dispose()
    // test them.
    if (!shared.sharing)
        return;
    const LeaderboardInfo info{.type = "achievements",
                               .achievements = totals.completed,
                               .total_achievements = totals.total,
                               .points = totals.earnedPoints,
                               .total = totals.totalPoints};
    // The inner function builds the payload when it is called, from its own copies of the totals
    // and the network name. The services are held by reference and must outlive the buttons.
    const auto message = [&s, info](std::string network) {
        return [&s, info, network] { return s.social.getLeaderboardPayload(network, info); };
    };
    const double x = w - m - SHARE_SIZE.width / 2;
    facebook_ =
        &shared.shareButton(*this, "leaderboardFacebookButton", "leaderboard_facebook_button",
                            FACEBOOK_BLUE, SHARE_SIZE, "facebook", message("facebook"));
    // The two buttons stand one above the other: centres 11.5 above and below the middle, with a
    // height of 22, leave a gap of 1.
    facebook_->setPosition(x, h / 2 - SHARE_SIZE.height / 2 - 0.5);
    twitter_ = &shared.shareButton(*this, "leaderboardTwitterButton", "leaderboard_twitter_button",
                                   TWITTER_CYAN, SHARE_SIZE, "twitter", message("twitter"));
    twitter_->setPosition(x, h / 2 + SHARE_SIZE.height / 2 + 0.5);
}

void AchievementSummary::activate() {
    for (Button* button : {facebook_, twitter_})
        if (button)
            button->enable();
}

void AchievementSummary::deactivate() {
    for (Button* button : {facebook_, twitter_})
        if (button)
            button->disable();
}

void AchievementSummary::dispose() {
    for (Button* button : {facebook_, twitter_})
        if (button)
            button->dispose();
}

AchievementCell::AchievementCell(LeaderboardShared& shared, const AchievementRecord& record, int k)
    : identifier_(record.identifier) {
    Services& s = shared.services;
    Display& display = s.engine.display();
    const LeaderboardGeometry& g = shared.geometry;
    const double w = g.width, r = g.row(), m = g.height / 100;
    const double cell = 0.5 * w;
    const AchievementTier tier = tierOf(record.points);
    // The words stay right of the icon.
    const double words = std::max(0.0, cell - r - m);

    Rect& stripe = add<Rect>(Size{cell, r});
    stripe.setReferencePoint(ReferencePoint::topLeft);
    stripe.setPosition(0, 0);
    // k counts from 1 with two cells to a row, so this gives a chequered pattern: 1 light, 2 dark,
    // 3 dark, 4 light, and 5 light again.
    const bool dark = k % 4 == 2 || k % 4 == 3;
    stripe.setColor(dark ? newGradient({120, 120, 120}, {70, 70, 70})
                         : newGradient({245, 245, 245}, {205, 205, 205}));
    stripe.setTransparency(0.2);

    const double size = ICON_SHARE * r;
    Rect& circle = display.newCircle(*this, r / 2, r / 2, size / 2);
    circle.setColor(WHITE);
    circle.setTransparency(0.2);

    icon_ = record.image ? shared.download(*this, *record.image) : nullptr;
    if (icon_) {
        const double iw = icon_->getWidth(), ih = icon_->getHeight();
        // The smaller ratio keeps the picture's proportions inside the square: 200 by 100 into a
        // size of 50 gives 0.25. A picture without a size keeps scale 1, which avoids a division
        // by zero.
        icon_->scale(iw > 0 && ih > 0 ? std::min(size / iw, size / ih) : 1);
    } else {
        icon_ = &display.newImageRect(*this, tierIcon(tier), size, size);
    }
    icon_->setPosition(r / 2, r / 2);

    if (isCompleted(record)) {
        ShadowText& points = shared.text(
            *this,
            utils::replace(s.translation.getLocalizedString("leaderboard_achievements_points"),
                           "__AMOUNT__", std::to_string(record.points)),
            22);
        points.setColor(tierPaint(tier));
        LeaderboardShared::fit(points, std::min(0.4 * w, words));
        points.setReferencePoint(ReferencePoint::bottomRight);
        points.setPosition(cell - m, r - m / 2);
        plateUnder(display, points, plateFor(mix(BLACK, tier.color, 0.875)));
    } else {
        progress_ = &shared.text(*this, progressText(record.percentComplete), 16);
        progress_->setColor(WHITE);
        progress_->setShadowColor(BLACK);
        progress_->setPosition(r / 2, r / 2);
        plateUnder(display, *progress_, {.alpha = 0.6, .padX = 3, .padY = -2});

        // The mask is stretched to the icon's size and then moved left by a shift worked out from
        // the percentage. If it cannot be had, the icon shows whole under its percentage.
        if (const Mask mask = display.newMask(PROGRESS_MASK)) {
            const double iw = icon_->getWidth(), ih = icon_->getHeight();
            icon_->setMask(mask);
            icon_->setMaskScaleX(iw / PROGRESS_MASK_PIXELS.width);
            icon_->setMaskScaleY(ih / PROGRESS_MASK_PIXELS.height);
            icon_->setMaskX(-revealShift(iw, record.percentComplete));
        }

        Group& block = add<Group>();
        double y = 0;
        const std::string description =
            s.translation.getLocalizedString("achievement_description_" + record.identifier);
        // Lines hang by their right edge and run downwards from 0, so the block's origin is the
        // foot of its first line, not of its last.
        for (const std::string& piece : utils::split(description, "\\n")) {
            ShadowText& line = shared.text(block, piece, 12, false);
            line.setColor(BLACK);
            line.setReferencePoint(ReferencePoint::bottomRight);
            line.setPosition(0, y);
            y += line.getHeight() * DESCRIPTION_SPACING;
        }
        const Box bounds = block.localBounds();
        // The fit starts at 1 and only shrinks: a block 200 wide with room for 150 gives 0.75, and
        // a height that needs 0.6 lowers it to 0.6. An empty extent is passed over, as it would
        // divide by zero.
        if (bounds.width > 0)
            descriptionFit_ = std::min(descriptionFit_, std::min(0.475 * w, words) / bounds.width);
        if (bounds.height > 0)
            descriptionFit_ = std::min(descriptionFit_, 0.55 * r / bounds.height);
        description_ = &block;
        descriptionFoot_ = {cell - m, r - m / 2};
        scaleDescription(descriptionFit_);
    }

    ShadowText& name = shared.text(
        *this, s.translation.getLocalizedString("achievement_name_" + record.identifier), 16);
    name.setColor(tierPaint(tier));
    LeaderboardShared::fit(name, std::min(0.45 * w, words));
    name.setReferencePoint(ReferencePoint::topRight);
    name.setPosition(cell - m, m / 2);
    plateUnder(display, name, plateFor(mix(BLACK, tier.color, 0.875)));
}

// Runs once in the constructor with the cell's own fit and again with the grid's common one, so
// the place is worked out anew from the foot each time. With the foot at 60, a local bottom of 30
// and a scale of 0.5, the block goes to y = 45.
void AchievementCell::scaleDescription(double scale) {
    if (!description_)
        return;
    description_->scale(scale);
    // Its lowest line's foot stands at the cell's bottom.
    description_->setPosition(descriptionFoot_.x,
                              descriptionFoot_.y - description_->localBounds().bottom() * scale);
}

void AchievementCell::dispose() {
    icon_->setMask({});
}

AchievementsTab::AchievementsTab(LeaderboardShared& shared)
    : LeaderboardTab(shared, LeaderboardTabKind::achievements) {}

void AchievementsTab::populate() {
    if (populated())
        return;
    std::vector<AchievementRecord> records;
    for (const auto& [identifier, record] : shared_.services.achievements.getAllAchievements())
        records.push_back(record);
    sortEntries(records, true);
    // Totals are taken over all records, including those that get no cell below.
    const AchievementTotals totals = totalsOf(records);

    const LeaderboardGeometry& g = shared_.geometry;
    Group& grid = add<Group>();
    int k = 0;
    for (const AchievementRecord& record : records) {
        if (!hasCell(record))
            continue;
        // Counts shown cells only, so that a record passed over leaves no hole in the grid.
        ++k;
        AchievementCell& cell = grid.add<AchievementCell>(shared_, record, k);
        cell.setPosition(cellPlace(k, g.width, g.row()));
        cells_.push_back(&cell);
    }
    // A second pass is needed because the smallest fit is known only once every cell exists: fits
    // of 1, 0.8 and 0.9 set all three to 0.8.
    double fit = 1;
    for (const AchievementCell* cell : cells_)
        fit = std::min(fit, cell->descriptionFit());
    for (AchievementCell* cell : cells_)
        cell->scaleDescription(fit);
    summary_ = &add<AchievementSummary>(shared_, totals);
    const double summaryHeight = g.header();
    // An odd last cell still takes a full row: 7 cells make 4 rows.
    built(grid, std::ceil(k / 2.0) * g.row(), summaryHeight);
    scrollTo(summaryHeight);
}

// Of what this tab builds, only the summary has buttons; before populate() there is none, and
// nothing happens.
void AchievementsTab::activateRows(bool on) {
    if (summary_)
        on ? summary_->activate() : summary_->deactivate();
}

void AchievementsTab::disposeRows() {
    for (AchievementCell* cell : cells_)
        cell->dispose();
    cells_.clear();
    if (summary_)
        summary_->dispose();
    summary_ = nullptr;
}

} // namespace wobbletrek::menu
