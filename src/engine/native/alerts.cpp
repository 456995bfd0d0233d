/*
 * Shows alerts as groups on the stage's overlay and keeps them in `open_`, the newest last.
 * Showing one adds an entry and builds its shade, panel and buttons at once. Touches on the
 * buttons and the confirm and back keys end in `answer`, which concerns the newest alert only,
 * while `cancel` finds one anywhere by its id. Both close the alert through one method, which
 * removes the entry and its panel before it calls back. In an answer 0 means cancelled, and the
 * buttons count from 1.
 */
#include "engine/native/alerts.h"

#include "engine/core/runtime.h"
#include "engine/display/display.h"

#include <algorithm>

namespace wobbletrek {
namespace {

constexpr Color INK{0x1d, 0x17, 0x33};
constexpr Color CREAM{0xff, 0xf8, 0xe7};
constexpr Color SUNNY{0xff, 0xd2, 0x3f};
constexpr Color TANGERINE{0xff, 0x8c, 0x42};
/// The game's face; the fonts fall back to the system's where it is not registered.
constexpr const char* FACE = "Dosis";

constexpr double SHADE_ALPHA = 0.45;
constexpr double PANEL_SHARE = 0.6; // of the content width
constexpr double PANEL_MOST = 320;
constexpr double PADDING = 14;
constexpr double CORNER = 16;
constexpr double OUTLINE = 3;
constexpr double TITLE_SIZE = 20;
constexpr double MESSAGE_SIZE = 15;
constexpr double BUTTON_HEIGHT = 34;
constexpr double BUTTON_GAP = 10;
constexpr double BUTTON_SIZE = 16;
constexpr double GLOSS_ALPHA = 0.35;
constexpr double PRESSED_SCALE = 0.94;
/// Up to this many buttons stand in a row; more stand one above the other.
constexpr std::size_t BUTTONS_IN_A_ROW = 2;

} // namespace

// The key listener takes a key by returning true and leaves it to the game by returning false.
Alerts::Alerts(Display& display, Runtime& runtime) : display_(display), runtime_(runtime) {
    runtime_.key.add(guarded([this](const KeyEvent& event) {
        using Key = KeyEvent::Key;
        const bool down = event.phase == KeyEvent::Phase::down;
        // Acts on the press, and only while an alert is open. An alert without buttons has no
        // default, so it is answered with 0, as cancelled.
        if (event.key == Key::confirm) {
            if (!down || open_.empty())
                return false;
            // The first button is the default: the one that declines where there is a choice.
            answer(open_.back().view.buttons.empty() ? 0 : 1);
            return true;
        }
        // While an alert is open, a key that flies presses nothing beneath it, as a touch on the
        // shade does not; a release still reaches the game, as a finger lifted would.
        if (event.key == Key::climb || event.key == Key::swipeLeft || event.key == Key::swipeRight)
            return down && !open_.empty();
        if (event.key != Key::back)
            return false;
        // Dismiss on the key's release, and keep both halves of the press from the game.
        if (event.phase == KeyEvent::Phase::down) {
            // Remembers whether the press belonged to an alert. If an alert opens between press
            // and release, the release still goes to the game and does not dismiss it.
            backHeld_ = !open_.empty();
            return backHeld_;
        }
        // Cleared before answering, since the answer runs a callback. If the alert has gone in the
        // meantime, the release is still kept from the game, which never saw the press.
        const bool held = std::exchange(backHeld_, false);
        if (held && !open_.empty())
            answer(0);
        return held;
    }));
}

// Takes the panels off the stage without calling anyone back.
Alerts::~Alerts() {
    for (const auto& alert : open_)
        if (Group* panel = alert.panel.get())
            panel->removeSelf();
}

int Alerts::show(std::string title, std::string message, std::vector<std::string> buttons,
                 Answer answer) {
    // The reference points into `open_`, so no alert may be added or removed until the id has been
    // returned.
    Open& alert = open_.emplace_back(Open{.view = {.id = nextId_++,
                                                   .title = std::move(title),
                                                   .text = std::move(message),
                                                   .buttons = std::move(buttons)},
                                          .answer = std::move(answer)});
    build(alert);
    return alert.view.id;
}

// Lays the panel out from the top down: x counts from its middle, and `y` is the height used so
// far. The background comes last, because only then is the height known.
void Alerts::build(Open& alert) {
    const double width = display_.contentWidth(), height = display_.contentHeight();
    Group& layer = display_.newGroup(display_.getCurrentStage().overlay());
    alert.panel = layer;
    // Copied for the button listeners, which run later, when the entry may have moved within
    // `open_` or left it.
    const int id = alert.view.id;

    // The shade over the game swallows every touch beneath.
    Rect& shade = display_.newRect(layer, 0, 0, width, height);
    shade.setColor(INK);
    shade.setTransparency(SHADE_ALPHA);
    shade.touch.add(guarded([] { return true; }));

    // A content width of 480 gives a panel of 288 with 260 inside the padding; a width of 640
    // would give 384 and is held to 320, with 292 inside.
    const double panelWidth = std::min(width * PANEL_SHARE, PANEL_MOST);
    const double inner = panelWidth - 2 * PADDING;
    Group& panel = display_.newGroup(layer);
    std::vector<Text*> texts;
    double y = PADDING;
    for (const auto& [words, size] :
         {std::pair{&alert.view.title, TITLE_SIZE}, std::pair{&alert.view.text, MESSAGE_SIZE}}) {
        // An empty title or message takes up no height.
        if (words->empty())
            continue;
        Text& text = display_.newText(panel, {.text = *words,
                                              .width = inner,
                                              .font = FACE,
                                              .fontSize = size,
                                              .align = TextAlign::center});
        text.setColor(INK);
        text.setReferencePoint(ReferencePoint::topCenter);
        text.setPosition(0, y);
        y += text.getHeight() + PADDING / 2;
    }
    // Together with the half padding after the last text this leaves a full one, 14 units, above
    // the buttons.
    y += PADDING / 2;

    const std::size_t count = alert.view.buttons.size();
    const bool row = count <= BUTTONS_IN_A_ROW;
    // Two buttons in 292 units get (292 - 10) / 2 = 141 each; stacked ones take the full width.
    // Testing for zero buttons avoids the division, and a count of 0 - 1, which would wrap round.
    const double buttonWidth =
        row && count > 0
            ? (inner - BUTTON_GAP * static_cast<double>(count - 1)) / static_cast<double>(count)
            : inner;
    for (std::size_t i = 0; i < count; ++i) {
        Group& button = display_.newGroup(panel);
        Rect& body = display_.newRoundedRect(button, -buttonWidth / 2, -BUTTON_HEIGHT / 2,
                                             buttonWidth, BUTTON_HEIGHT, BUTTON_HEIGHT / 2);
        body.setColor(newGradient(SUNNY, TANGERINE, GradientDirection::down));
        body.setStrokeColor(INK);
        body.setStrokeWidth(OUTLINE);
        // A lighter strip over the upper half: 6 units in from each side, 4 from the top, and
        // ending at the button's middle.
        Rect& gloss =
            display_.newRoundedRect(button, -buttonWidth / 2 + 6, -BUTTON_HEIGHT / 2 + 4,
                                    buttonWidth - 12, BUTTON_HEIGHT / 2 - 4, BUTTON_HEIGHT / 4);
        gloss.setTransparency(GLOSS_ALPHA);
        Text& label = display_.newText(
            button, {.text = alert.view.buttons[i], .font = FACE, .fontSize = BUTTON_SIZE});
        label.setColor(INK);
        // With buttons 141 wide in 292 units the centres fall at -75.5 and 75.5, even about the
        // middle.
        const double x =
            row ? -inner / 2 + buttonWidth / 2 + static_cast<double>(i) * (buttonWidth + BUTTON_GAP)
                : 0;
        button.setPosition(x, y + BUTTON_HEIGHT / 2);
        // A row adds its height once, with its last button. Stacked buttons add 44 each, and the
        // gap after the last is taken off below: three come to 132 - 10 = 122.
        if (!row || i + 1 == count)
            y += BUTTON_HEIGHT + (row ? 0 : BUTTON_GAP);

        const int n = static_cast<int>(i) + 1;
        button.touch.add(guarded([this, id, n, &button](const TouchEvent& event) {
            Stage& stage = display_.getCurrentStage();
            switch (event.phase) {
            case TouchEvent::Phase::began:
                // Ties this finger to the button until it lifts, so that the focus and the pressed
                // size can be undone wherever it ends.
                stage.setFocus(&button, event.id);
                button.scale(PRESSED_SCALE);
                break;
            case TouchEvent::Phase::moved:
                break;
            case TouchEvent::Phase::ended:
            case TouchEvent::Phase::cancelled: {
                // Undone before answering, because the answer removes the panel, and the button
                // with it.
                stage.setFocus(nullptr, event.id);
                button.scale(1);
                const bool inside = button.contentBounds().contains(event.position);
                // Counts only when the finger lifts on the button and this alert is the newest.
                // The id is compared so that a late release on an alert already closed does not
                // answer another.
                if (event.phase == TouchEvent::Phase::ended && inside && !open_.empty() &&
                    open_.back().view.id == id)
                    answer(n);
                break;
            }
            }
            return true;
        }));
    }
    if (!row && count > 0)
        y -= BUTTON_GAP;
    y += PADDING;

    // Now `y` is the full height. Made last, the background would cover the texts and buttons, so
    // it is sent behind them.
    Rect& back = display_.newRoundedRect(panel, -panelWidth / 2, 0, panelWidth, y, CORNER);
    back.setColor(CREAM);
    back.setStrokeColor(INK);
    back.setStrokeWidth(OUTLINE);
    back.toBack();
    // A touch on the panel itself stays there.
    back.touch.add(guarded([] { return true; }));
    // The panel's origin is the middle of its top edge: 150 high in 320 units, it starts at 85.
    panel.setPosition(width / 2, (height - y) / 2);
}

// Hands out a copy, which stays valid after the alert has closed.
std::optional<AlertView> Alerts::open() const {
    if (open_.empty())
        return std::nullopt;
    return open_.back().view;
}

// `place` must be a valid index, which both callers ensure. The entry is moved out first, so that
// its panel and callback outlive the erase.
void Alerts::close(std::size_t place, AlertEvent event) {
    Open alert = std::move(open_[place]);
    open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(place));
    if (Group* panel = alert.panel.get())
        panel->removeSelf();
    // Last: the callback may show the next alert.
    alert.answer(event);
}

// For two buttons 0, 1 and 2 are accepted; -1 or 3 returns false and leaves the alert open.
bool Alerts::answer(int n) {
    if (open_.empty() || n < 0 || n > static_cast<int>(open_.back().view.buttons.size()))
        return false;
    close(open_.size() - 1, n == 0 ? AlertEvent{.action = AlertEvent::Action::cancelled, .index = 0}
                                   : AlertEvent{.action = AlertEvent::Action::clicked, .index = n});
    return true;
}

// An id that is no longer open, because its alert was already answered, is ignored.
void Alerts::cancel(int id) {
    const auto found =
        std::ranges::find(open_, id, [](const Open& alert) { return alert.view.id; });
    if (found == open_.end())
        return;
    Answer answer = std::move(found->answer);
    close(static_cast<std::size_t>(found - open_.begin()), {});
    // Whoever cancels may be on its way out: it hears of it once it has finished.
    runtime_.defer(
        guarded([answer] { answer({.action = AlertEvent::Action::cancelled, .index = 0}); }));
}

} // namespace wobbletrek
