/*
 * Shows a row of three start bonuses during the escape and lets the player take one. The
 * constructor builds the row unseen; update() then prepares it for each attempt, filling the
 * columns from the powers and leaving it hidden and disabled. After that enable() opens the
 * available buttons and escapeFrame() sets the row's opacity, fading it once used() is true.
 * Groups and buttons are fetched through their handles at each use and checked for null.
 */
#include "scenes/game/start_bonus_panel.h"

#include "scenes/game/legible.h"
#include "scenes/game/tuning.h"
#include "scenes/services.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace wobbletrek::game {

namespace {

constexpr double BUTTON = 70;
constexpr double BUTTON_SCALE = 0.5;
constexpr double COLUMN_SPACING = 0.175;
/// Once a bonus is taken the row fades out by this much each frame.
constexpr double FADE_STEP = 0.175;
constexpr double UNAVAILABLE_OPACITY = 0.25;

struct ColumnLook {
    std::string_view key;
    std::string_view sheet;
    std::string_view button;
};
// The order is fixed: update() fills the columns by index with the magnetic, hidden and protection
// bonuses. The key also completes the label's translation name, and the sheet names the sprite
// files.
constexpr std::array<ColumnLook, 3> COLUMNS{{
    {"magnetic", "magnet", "magneticBonusButton"},
    {"hidden", "cloak", "hiddenBonusButton"},
    {"protected", "shield", "protectedBonusButton"},
}};

} // namespace

StartBonusPanel::StartBonusPanel(Services& services, Group& parent, ButtonGroup& buttons,
                                 Powers& powers)
    : services_(services), powers_(powers) {
    Display& display = services.engine.display();
    const double width = display.contentWidth();
    const double height = display.contentHeight();
    Group& group = display.newGroup(parent);
    group_ = group;
    ShadowText& header = services.translation.newText(
        group, services.translation.getLocalizedString("start_bonus_header"), 16);
    header.setColor(WHITE);
    makeLegible(header);
    header.setPosition(0, -0.5 * BUTTON);
    for (std::size_t i = 0; i < COLUMNS.size(); ++i) {
        const ColumnLook& look = COLUMNS[i];
        Column& column = columns_[i];
        column.key = look.key;
        Group& holder = display.newGroup(group);
        // Subtracting 1 centres the row: the columns stand at -0.175, 0 and 0.175 of the content
        // width.
        holder.setPosition((static_cast<double>(i) - 1) * COLUMN_SPACING * width, 0);
        column.group = holder;
        column.label = &services.translation.newText(
            holder, services.translation.getLocalizedString("bonus_text_" + std::string(look.key)),
            9);
        column.label->setShadowColor(BLACK);
        column.label->setPosition(0, -0.25 * BUTTON);
        const std::string item(look.sheet);
        column.sheet = services.sprites.grabSheet(
            {.data = "app.sprites.items." + item + ".sprite",
             .image = "media/images/universal/sprites/items/" + item + "/sprite",
             .width = 256,
             .height = 512});
        // Without its sheet a column keeps its label but gets no button, which is why later code
        // checks the button.
        if (!column.sheet)
            continue;
        Button& button = holder.add<Button>(
            services.widgets, ButtonKind::sprite, Size{BUTTON, BUTTON},
            ButtonOptions{.name = std::string(look.button),
                          .onPress = holder.guarded([&mixer = services.mixer](const TouchEvent&) {
                              mixer.play("BUTTON_SOUND_INDEX", {.channel = "sounds"});
                          }),
                          .group = &buttons,
                          .spritesheet = &*column.sheet,
                          .frames = rockingItemFrames()});
        button.scale(BUTTON_SCALE);
        button.setPosition(0, 0.15 * BUTTON);
        column.button = button;
    }
    group.setPosition(width / 2, height / 2 - BUTTON);
    group.setTransparency(0);
}

StartBonusPanel::~StartBonusPanel() {
    for (Column& column : columns_)
        if (Button* button = column.button.get())
            button->dispose();
}

void StartBonusPanel::updateColumn(Column& column, const StartBonus& bonus) {
    // Stored in the column because the release handler reads it from there when the button is let
    // go.
    column.bonus = bonus;
    column.available = bonus.active;
    Group* holder = column.group.get();
    Button* button = column.button.get();
    if (holder)
        holder->setTransparency(column.available ? 1 : UNAVAILABLE_OPACITY);
    if (column.label) {
        column.label->setColor(column.available ? bonus.color : WHITE);
        column.label->setShadowAlpha(column.available ? 1 : 0);
    }
    if (!button || !holder)
        return;
    button->setColor(column.available ? bonus.color : WHITE);
    // The handler holds this panel and a reference to the column, so both must stay in place while
    // it can run. An unavailable column gets an empty handler, which drops the one left from an
    // earlier attempt.
    if (column.available)
        button->setOnRelease(holder->guarded([this, &column](const TouchEvent&) {
            powers_.takeStartBonus(column.bonus);
            // Asked after the bonus is taken, so that one choice closes all three buttons.
            if (used())
                disable();
        }));
    else
        button->setOnRelease({});
}

void StartBonusPanel::update(bool tutorial) {
    // Comes before the bonuses are read, so that they are those of the new attempt.
    powers_.newAttempt();
    const StartBonuses bonuses = powers_.getStartBonuses();
    updateColumn(columns_[0], bonuses.magnetic);
    updateColumn(columns_[1], bonuses.hidden);
    updateColumn(columns_[2], bonuses.protection);
    // In the tutorial, or with no bonus available, the row stays inactive, and enable() and
    // escapeFrame() then do nothing.
    active_ = !tutorial && std::any_of(columns_.begin(), columns_.end(),
                                       [](const Column& column) { return column.available; });
    // Each attempt starts closed, even if the last one left the row open or half faded; enable()
    // must be called after this.
    disable();
    hide();
}

void StartBonusPanel::enable() {
    if (!active_ || used())
        return;
    enabled_ = true;
    for (Column& column : columns_)
        if (Button* button = column.button.get(); button && column.available)
            button->enable();
}

void StartBonusPanel::disable() {
    enabled_ = false;
    for (Column& column : columns_)
        if (Button* button = column.button.get())
            button->disable();
}

void StartBonusPanel::escapeFrame(double p) {
    Group* group = group_.get();
    if (!group || !active_)
        return;
    // The fade goes by calls, not by time or p: from full opacity it reaches 0 on the sixth call.
    if (used()) {
        group->setTransparency(std::max(0.0, group->getTransparency() - FADE_STEP));
        return;
    }
    // A plateau: it comes in quickly after the start and goes before the end.
    group->setTransparency(std::exp(-1e8 * std::pow(std::clamp(p, 0.0, 1.0) - 0.5, 20)));
}

void StartBonusPanel::hide() {
    if (Group* group = group_.get())
        group->setTransparency(0);
}

double StartBonusPanel::opacity() const {
    const Group* group = group_.get();
    return group ? group->getTransparency() : 0;
}

Button* StartBonusPanel::button(int column) const {
    // A column outside 0 to 2 throws, a negative one included, since the cast makes it huge. The
    // result is null for a column without a button.
    return columns_.at(static_cast<std::size_t>(column)).button.get();
}

} // namespace wobbletrek::game
