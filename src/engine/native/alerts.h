/// Alerts that ask the player something, drawn in the window in the game's own style.
#pragma once

#include "engine/core/callback.h"
#include "engine/core/signal.h"
#include "engine/display/group.h"

#include <optional>
#include <string>
#include <vector>

namespace wobbletrek {

class Display;
class Runtime;

struct AlertEvent {
    enum class Action { clicked, cancelled };
    Action action = Action::clicked;
    /// The button pressed, from 1; 0 when the alert was dismissed or cancelled.
    int index = 0;
};

/// What the open alert shows, for the driver's `state`.
struct AlertView {
    int id = 0;
    std::string title;
    std::string text;
    std::vector<std::string> buttons;
};

/// The newest alert lies on top and takes every touch until it is answered; the back key dismisses
/// it. The panels live on the stage's overlay, above all of the game.
class Alerts : public Owner {
public:
    using Answer = Callback<void(const AlertEvent&)>;

    Alerts(Display& display, Runtime& runtime);
    ~Alerts();
    Alerts(const Alerts&) = delete;
    Alerts& operator=(const Alerts&) = delete;

    /// Returns the alert's id, never 0.
    int show(std::string title, std::string message, std::vector<std::string> buttons,
             Answer answer = {});
    /// Closes that alert; its callback hears "cancelled" once the dispatch under way has unwound.
    void cancel(int id);

    /// The alert on top, if any.
    std::optional<AlertView> open() const;
    /// Presses button `n` of the alert on top, or dismisses it with 0. False if there is no such
    /// button or no alert.
    bool answer(int n);

private:
    struct Open {
        AlertView view;
        Answer answer;
        Weak<Group> panel;
    };
    void build(Open& alert);
    void close(std::size_t place, AlertEvent event);

    Display& display_;
    Runtime& runtime_;
    std::vector<Open> open_;
    int nextId_ = 1;
    bool backHeld_ = false;
};

} // namespace wobbletrek
