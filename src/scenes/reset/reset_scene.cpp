#include "scenes/reset/reset_scene.h"

#include "scenes/names.h"
#include "scenes/services.h"

namespace wobbletrek {

ResetScene::ResetScene(Group& view, Services& services) : Scene(view), services_(services) {
    GameState& gamestate = services.gamestate;
    gamestate.setCurrentPage(scenes::RESET);
    wiped_ = gamestate.resetGame();
    // A reset that was undone is not one: the statistics do not count it.
    if (wiped_)
        services.events.notify("reset_progress");
    else
        services.log("RESET FAILED: THE SAVE WAS LEFT AS IT WAS");
    // The director records this scene only once it stands, so it leaves from a timer.
    back_ = services.engine.runtime().timers.performWithDelay(RETURN_DELAY, guarded([this] {
                                                                  back_.cancel();
                                                                  services_.director.changeScene(
                                                                      scenes::AFTER_RESET);
                                                              }));
}

ResetScene::~ResetScene() {
    back_.cancel();
}

} // namespace wobbletrek
