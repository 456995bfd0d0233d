// The game scene entered after a real boot, with touches and the autopilot as the driver makes
// them.
#pragma once

#include "scenes/fixture.h"
#include "scenes/game/game_scene.h"
#include "scenes/names.h"

#include <string>

namespace wobbletrek::testing_scenes {

using game::GamePhase;
using game::GameScene;

/// The game scene entered as the menu's loading page will enter it, after a real boot.
class GameSceneTest : public ScenesTest {
protected:
    /// A player who has seen the tutorial, unless `tutorial`.
    GameScene& enter(bool tutorial = false) {
        Services& s = start();
        runBoot(s);
        if (!tutorial)
            s.gamestate.setSwitchState("tutorial", 0);
        s.director.changeScene(scenes::GAME);
        runFor(FRAME_TIME);
        auto* scene = dynamic_cast<GameScene*>(s.director.current());
        EXPECT_NE(scene, nullptr);
        services_ = &s;
        return *scene;
    }

    /// Entered, escaped and playing.
    GameScene& enterPlay() {
        GameScene& scene = enter();
        runFor(600);
        fly(scene, Skill::idle, 2 * FRAME_TIME);
        runFor(6200);
        EXPECT_EQ(scene.vars().game_phase, GamePhase::playing);
        return scene;
    }

    /// A touch as the platform hands it over, stamped with the clock.
    void touch(TouchEvent::Phase phase, Vec2 at) {
        engine().display().getCurrentStage().dispatchTouch(
            {.phase = phase, .position = at, .time = engine().runtime().now()});
        engine().runtime().settle();
    }

    SceneState state(GameScene& scene) {
        SceneState report;
        scene.report(report);
        return report;
    }

    /// Flies as the driver's autopilot does: its touches go through hit testing.
    void fly(GameScene& scene, Skill skill, Millis span) {
        for (Millis end = span; end > 0 && !scene.over(); end -= FRAME_TIME) {
            for (const auto& made : scene.step(skill))
                touch(made.phase, made.position);
            runFor(FRAME_TIME);
        }
    }

    void shot(const std::string& name) { writeShot("game-" + name); }

    Services* services_ = nullptr;
};

} // namespace wobbletrek::testing_scenes
