/// The game as the engine runs it: binds the services, listens for the life of the process and
/// shows the first scene.
#pragma once

#include "engine/engine.h"
#include "scenes/services.h"

#include <memory>

namespace wobbletrek {

class Game : public Host, public Owner {
public:
    void start(Engine& engine) override;
    SceneState sceneState() const override;
    Autopilot* autopilot() override;

    /// Null before the start.
    Services* services() const { return services_.get(); }

    /// The notification that the game was launched with, after the start.
    void manageNotification(const NotificationEvent& event);

    /// The exit sequence has run; on a device the process ends once the exit is over.
    bool ended() const { return ended_; }

private:
    void listen(Runtime& runtime);
    void onSystem(const SystemEvent& event);
    void onNotification(const NotificationEvent& event);
    void onUnhandledError(const UnhandledErrorEvent& event);
    void exitSequence();

    std::unique_ptr<Services> services_;
    Listener notificationListener_;
    bool ended_ = false;
};

} // namespace wobbletrek
