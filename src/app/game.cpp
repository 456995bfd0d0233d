/*
 * Draws a plain backdrop over the whole content area with a centred title, and reports itself
 * ready once it has been started.
 */
#include "app/game.h"

namespace wobbletrek {
namespace {

constexpr Color SKY{110, 190, 235};
constexpr double TITLE_SIZE = 48;

} // namespace

void Game::start(Engine& engine) {
    engine_ = &engine;
    Display& display = engine.display();
    Stage& stage = display.getCurrentStage();
    // Drawn before the title, which would otherwise be covered.
    display.newRect(stage, 0, 0, display.contentWidth(), display.contentHeight()).setColor(SKY);
    display.newText(stage, {.text = "Wobbletrek",
                            .x = display.contentCenterX(),
                            .y = display.contentCenterY(),
                            .font = "Dosis",
                            .fontSize = TITLE_SIZE,
                            .align = TextAlign::center});
}

SceneState Game::sceneState() const {
    // The engine pointer doubles as the started flag.
    return {.ready = engine_ != nullptr};
}

} // namespace wobbletrek
