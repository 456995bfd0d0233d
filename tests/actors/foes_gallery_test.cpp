/*
 * Puts saucers, a mothership and towers on one stage of the real renderer and takes pictures of
 * them at chosen moments. The few pixel checks look at places where a foe is known to stand, and
 * the rest is for the eye. The towers come from a kit, are owned by the stage and act only while
 * the test advances the engine's frames. They are disposed before the kit that made them.
 */
#include "actors/enemy.h"
#include "actors/mothership.h"
#include "actors/towers.h"
#include "density_gallery.h"

#include <gtest/gtest.h>

#include <memory>

namespace wobbletrek {
namespace {

/// Every saucer, the mothership and both towers in all powers, on the real renderer, standing,
/// firing, frozen and burnt. With WOBBLETREK_SHOTS set, each picture is written there for a look.
class FoesGallery : public testing::DensityGallery {
protected:
    FoesGallery() : DensityGallery("foes") {}
    // The base goes first because it provides the engine and the sprites that the particle sink is
    // built from.
    void SetUp() override {
        DensityGallery::SetUp();
        sink_ = std::make_unique<WorldParticles>(engine_->runtime(), engine_->display(), *sprites_,
                                                 engine_->random());
    }

    std::unique_ptr<WorldParticles> sink_;
};

// Takes three pictures in a fixed order: at rest, after the towers have fired for a while, and
// after one tower has burnt and another has been frozen.
TEST_P(FoesGallery, ShowEveryFoe) {
    Display& display = engine_->display();
    Stage& stage = display.getCurrentStage();
    display.newRect(stage, 0, 0, 480, 320).setColor(Color{59, 180, 242});
    Owner game;
    WeaponCallbacks callbacks{.seek =
                                  game.guarded([](std::string_view, Vec2, std::optional<double>) {
                                      // Every question gets the same answer, a hero at (300, 60),
                                      // so the towers have a steady target without any game behind
                                      // them. Check and hit are left unset.
                                      return SeekAnswer{{300, 60}, Struck::hero};
                                  })};

    std::vector<Enemy*> saucers;
    for (int type = 1; type <= SAUCER_TYPES; ++type) {
        Enemy& enemy = stage.add<Enemy>(services(), EnemyOptions{.type = type, .scale = 0.4});
        // The saucers stand in a row 60 units apart: type 1 at x 40, type 3 at x 160. The pixel
        // check below relies on the first place.
        enemy.setPosition(40 + 60 * (type - 1), 40);
        // Odd types face right and even ones left, so that one picture shows both directions.
        enemy.setDirection(type % 2 ? Facing::right : Facing::left);
        enemy.setExpression(Expression::angry);
        enemy.lookAt({240, 300}, 10);
        saucers.push_back(&enemy);
    }
    Mothership& mothership = stage.add<Mothership>(services(), 0.9);
    mothership.setPosition(410, 70);
    mothership.setExpression(Expression::evil);
    mothership.lookAt({0, 300}, 10);

    TowerKit kit(services(), *sink_);
    std::vector<Tower*> towers;
    for (int type = 1; type <= 2; ++type)
        for (int power = 1; power <= TOWER_POWERS; ++power) {
            // The stage takes ownership and `towers` keeps a plain pointer list for the steps
            // below.
            Tower& tower =
                stage.adopt(kit.newTower({.type = type, .power = power, .callbacks = callbacks}));
            // Each type has three places, 70 units apart. Type 1 at power 1 stands at x 40, type 2
            // at power 1 at 40 + 70 * 3 = 250.
            tower.setPosition(40 + 70 * ((type - 1) * 3 + power - 1), 270);
            towers.push_back(&tower);
        }
    auto pixels = engine_->capture();
    ASSERT_TRUE(pixels);
    EXPECT_TRUE(drawnAt(*pixels, {40, 40})) << "a saucer";
    EXPECT_TRUE(drawnAt(*pixels, {410, 70})) << "the mothership";
    EXPECT_TRUE(drawnAt(*pixels, {40, 270})) << "a tower";
    shoot("foes-standing");

    Millis clock = 0;
    // Steps the clock in whole frames until the span is covered, so it can overshoot by part of a
    // frame. The clock is carried over: the second run starts where the first one stopped, and
    // time does not jump back for the engine.
    const auto run = [&](Millis span) {
        for (const Millis end = clock + span; clock < end;) {
            clock += FRAME_TIME;
            engine_->frame(clock);
        }
    };
    for (Tower* tower : towers)
        tower->engage();
    run(1900);
    shoot("foes-firing");
    // The indices follow the order of creation: the first tower made, the fourth tower made, and
    // the saucer of type 3.
    towers[0]->explode();
    towers[3]->freeze();
    saucers[2]->setExpression(Expression::scared);
    run(700);
    shoot("foes-burnt-and-frozen");

    for (Tower* tower : towers)
        tower->dispose();
    for (Enemy* enemy : saucers)
        enemy->dispose();
    mothership.dispose();
    kit.dispose();
}

// The figures are large here and no frames are run: every face is photographed as soon as it is
// set.
TEST_P(FoesGallery, FacesUpClose) {
    Display& display = engine_->display();
    Stage& stage = display.getCurrentStage();
    display.newRect(stage, 0, 0, 480, 320).setColor(Color{59, 180, 242});
    Enemy& enemy = stage.add<Enemy>(services(), EnemyOptions{.type = 5, .scale = 1.3});
    enemy.setPosition(120, 160);
    Mothership& mothership = stage.add<Mothership>(services(), 1.3);
    mothership.setPosition(340, 160);
    // Every face the run gives them, and two more.
    for (const Expression face :
         {Expression::relaxed, Expression::wow, Expression::angry, Expression::happy,
          Expression::intimidating, Expression::evil, Expression::scared}) {
        enemy.setExpression(face);
        mothership.setExpression(face);
        // The gaze is set again after each new face. The saucer looks to the bottom right corner
        // and the mothership to the bottom left.
        enemy.lookAt({480, 320}, 10);
        mothership.lookAt({0, 320}, 10);
        shoot("foes-" + std::string(expressionName(face)));
    }
    enemy.dispose();
    mothership.dispose();
}

// Both tests run once at each density, so there are four runs in all.
INSTANTIATE_TEST_SUITE_P(Densities, FoesGallery, ::testing::Values(1, 2));

} // namespace
} // namespace wobbletrek
