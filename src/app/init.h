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

private:
    void listen(Runtime& runtime);
    void onSystem(const SystemEvent& event);
    void onNotification(const NotificationEvent& event);
    void onUnhandledError(const UnhandledErrorEvent& event);

    std::unique_ptr<Services> services_;
    Listener notificationListener_;
};

} // namespace wobbletrek
