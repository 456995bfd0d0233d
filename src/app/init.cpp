#include "app/init.h"

#include "scenes/names.h"

namespace wobbletrek {

void Game::start(Engine& engine) {
    services_ = std::make_unique<Services>(engine);
    engine.display().setStatusBar(StatusBar::hidden);
    // The player's own music may go on under the game's.
    engine.audio().setMixMode(MixMode::mixWithOthers);
    listen(engine.runtime());
    services_->director.changeScene(scenes::BOOT);
}

SceneState Game::sceneState() const {
    SceneState state;
    if (!services_)
        return state;
    state.tweens = services_->transition.count();
    if (const Scene* scene = services_->director.current()) {
        state.scene = services_->director.scene();
        scene->report(state);
    }
    return state;
}

Autopilot* Game::autopilot() {
    Scene* scene = services_ ? services_->director.current() : nullptr;
    return scene ? scene->autopilot() : nullptr;
}

void Game::listen(Runtime& runtime) {
    runtime.system.add(guarded([this](const SystemEvent& event) { onSystem(event); }));
    notificationListener_ = runtime.notification.add(
        guarded([this](const NotificationEvent& event) { onNotification(event); }));
    runtime.unhandledError.add(
        guarded([this](const UnhandledErrorEvent& event) { onUnhandledError(event); }));
}

void Game::onSystem(const SystemEvent& event) {
    // The services that close at the exit do so in their own destructors; what reaches the game
    // after it is not the player's doing.
    if (event.type == SystemEvent::Type::exit)
        notificationListener_.cancel();
}

void Game::onNotification(const NotificationEvent& event) {
    if (event.type == NotificationEvent::Type::remote)
        services_->log("NOTIFICATION RECEIVED FROM LISTENER!");
}

void Game::onUnhandledError(const UnhandledErrorEvent& event) {
    if (!event.errorMessage.empty())
        services_->log("UNHANDLED ERROR -----> " + event.errorMessage);
}

} // namespace wobbletrek
