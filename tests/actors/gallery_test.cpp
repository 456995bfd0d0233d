#include "actors/pilots.h"
#include "actors/ships.h"
#include "engine/display/pictures.h"
#include "engine/engine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace wobbletrek {
namespace {

/// Every pilot in every hull on the real renderer, at the three densities, in every expression.
/// With WOBBLETREK_SHOTS set, each picture is written to that folder for a look.
class Gallery : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        root_ =
            std::filesystem::temp_directory_path() /
            ("wobbletrek-figures-" + std::to_string(getpid()) + "-" + std::to_string(GetParam()));
        std::filesystem::remove_all(root_);
        engine_ =
            std::make_unique<Engine>(EngineConfig{.roots = {.resources = WOBBLETREK_RESOURCES,
                                                            .documents = root_ / "documents",
                                                            .temporary = root_ / "tmp"},
                                                  .size = {480 * GetParam(), 320 * GetParam()}});
        sprites_ = std::make_unique<SpriteManager>(engine_->display(), engine_->folders());
        audio_ = std::make_unique<Mixer>(engine_->runtime(), engine_->audio(), Size{480, 320});
    }
    void TearDown() override {
        engine_.reset();
        std::filesystem::remove_all(root_);
    }

    FigureServices services() {
        return {.runtime = engine_->runtime(),
                .display = engine_->display(),
                .sprites = *sprites_,
                .random = engine_->random(),
                .mixer = *audio_,
                .density = imageDensity(GetParam()),
                .powerLevel = {}};
    }

    std::filesystem::path root_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<SpriteManager> sprites_;
    std::unique_ptr<Mixer> audio_;
};

TEST_P(Gallery, SeatEveryPilotInEveryHull) {
    Display& display = engine_->display();
    Stage& stage = display.getCurrentStage();
    display.newRect(stage, 0, 0, 480, 320).setColor(Color{59, 180, 242});
    std::vector<std::unique_ptr<CharacterContext>> pilots;
    std::vector<std::unique_ptr<ShipContext>> hulls;
    std::vector<Hull*> figures;
    std::vector<Pilot*> faces;
    for (int hull = 1; hull <= SHIP_COUNT; ++hull)
        for (int pilot = 1; pilot <= PILOT_COUNT; ++pilot) {
            pilots.push_back(std::make_unique<CharacterContext>(
                CharacterContext{.services = services(), .identifier = pilot}));
            auto face = std::make_unique<Pilot>(*pilots.back());
            faces.push_back(face.get());
            const ShipColors colors = *face->shipColors;
            hulls.push_back(std::make_unique<ShipContext>(
                ShipContext{.services = services(), .identifier = hull, .colorScheme = colors}));
            Hull& figure = stage.add<Hull>(*hulls.back());
            // As the hero figure does: the pilot is centred before it is seated.
            face->setReferencePoint(ReferencePoint::center);
            face->setPosition(0, 0);
            figure.setPilot(std::move(face));
            figure.setReferencePoint(ReferencePoint::center);
            figure.scale(0.45);
            figure.setPosition(60 + 120 * (pilot - 1), 40 + 80 * (hull - 1));
            figures.push_back(&figure);
        }

    const Expression expressions[] = {
        Expression::calm,    Expression::happy,   Expression::worried, Expression::wow,
        Expression::sad,     Expression::angry,   Expression::evil,    Expression::disappointed,
        Expression::scared,  Expression::serious, Expression::shy,     Expression::intimidating,
        Expression::relaxed, Expression::blink,   Expression::clear};
    const char* folder = std::getenv("WOBBLETREK_SHOTS");
    for (const Expression expression : expressions) {
        for (Pilot* face : faces)
            face->setExpression(expression);
        for (Hull* figure : figures)
            figure->standing({});
        auto pixels = engine_->capture();
        ASSERT_TRUE(pixels);
        // The middle of the first figure is not the sky behind it.
        const int scale = GetParam();
        const auto* middle =
            &pixels->rgba[static_cast<std::size_t>((40 * scale * pixels->width + 60 * scale) * 4)];
        EXPECT_FALSE(middle[0] == 59 && middle[1] == 180 && middle[2] == 242);
        if (folder)
            Pictures::encode(*pixels, std::filesystem::path(folder) /
                                          ("figures-" + std::string(expressionName(expression)) +
                                           "@" + std::to_string(scale) + "x.png"));
    }
    for (Hull* figure : figures)
        figure->dispose();
}

INSTANTIATE_TEST_SUITE_P(Densities, Gallery, ::testing::Values(1, 2, 4));

} // namespace
} // namespace wobbletrek
