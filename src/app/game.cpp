#include "app/game.h"

namespace wobbletrek {

void Game::start(Engine& engine) {
    engine_ = &engine;
}

SceneState Game::sceneState() const {
    return {.ready = engine_ != nullptr};
}

} // namespace wobbletrek
