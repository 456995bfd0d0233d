#include "app/init.h"

#include "progress/reminders.h"
#include "scenes/names.h"

namespace wobbletrek {

void Game::start(Engine& engine) {
    services_ = std::make_unique<Services>(engine);
    engine.display().setStatusBar(StatusBar::hidden);
    // The player's own music may go on under the game's.
    engine.audio().setMixMode(MixMode::mixWithOthers);
    listen(engine.runtime());
    // Where a push service is set, the token comes back as a registration event.
    if (services_->push.registerForPush())
        services_->log("PUSH REGISTRATION REQUESTED");
    services_->director.changeScene(scenes::BOOT);
}

SceneState Game::sceneState() const {
    SceneState state;
    if (!services_)
        return state;
    state.tweens = services_->transition.count();
    state.credit = services_->gamestate.getCredit();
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

void Game::manageNotification(const NotificationEvent& event) {
    services_->log("NOTIFICATION RECEIVED FROM CLOSED APP!");
    services_->neighbours.notifications().processPush(event.custom);
}

void Game::listen(Runtime& runtime) {
    runtime.system.add(guarded([this](const SystemEvent& event) { onSystem(event); }));
    notificationListener_ = runtime.notification.add(
        guarded([this](const NotificationEvent& event) { onNotification(event); }));
    runtime.unhandledError.add(
        guarded([this](const UnhandledErrorEvent& event) { onUnhandledError(event); }));
}

void Game::onSystem(const SystemEvent& event) {
    Services& s = *services_;
    switch (event.type) {
    case SystemEvent::Type::suspend:
        scheduleReminders(s.gamestate, s.neighbours.notifications(), s.texts);
        break;
    case SystemEvent::Type::resume:
        s.neighbours.rewards().updateDeals();
        break;
    case SystemEvent::Type::exit:
        // Every other listener hears of the exit first and may still save its files; the
        // save and the sound close once the exit's dispatch is over.
        s.engine.runtime().defer(guarded([this] { exitSequence(); }));
        break;
    case SystemEvent::Type::open:
        break;
    }
}

void Game::exitSequence() {
    Services& s = *services_;
    s.log("EXIT SEQUENCE: quit_game");
    s.events.notify("quit_game");
    s.log("EXIT SEQUENCE: closeDB");
    s.database.closeDB();
    s.log("EXIT SEQUENCE: mixer");
    s.mixer.destroy();
    s.log("EXIT SEQUENCE: gameNetwork");
    s.neighbours.gameNetwork().destroy();
    s.log("EXIT SEQUENCE: friends");
    s.neighbours.rewards().destroyFriends();
    s.log("EXIT SEQUENCE: notification listener");
    notificationListener_.cancel();
    // On a device the process ends with the engine's loop, which stops once the exit is over;
    // a simulator stays.
    ended_ = s.gamestate.getDeviceState();
    s.log(ended_ ? "EXIT SEQUENCE: end" : "EXIT SEQUENCE: simulator stays");
}

void Game::onNotification(const NotificationEvent& event) {
    Notifications& notifications = services_->neighbours.notifications();
    switch (event.type) {
    case NotificationEvent::Type::remoteRegistration:
        notifications.setPushToken(event.token);
        break;
    case NotificationEvent::Type::remote:
        services_->log("NOTIFICATION RECEIVED FROM LISTENER!");
        notifications.processPush(event.custom);
        break;
    case NotificationEvent::Type::local:
        break;
    }
}

void Game::onUnhandledError(const UnhandledErrorEvent& event) {
    if (!event.errorMessage.empty())
        services_->log("UNHANDLED ERROR -----> " + event.errorMessage);
}

} // namespace wobbletrek
