/*
 * Flies the real heroes on a real engine and judges the captured pictures by counting pixels.
 * `backdrop()` starts a page by clearing the old heroes and the stage, `hero()` adds figures to
 * it, `frames()` lets effects develop, and `shoot()` captures the result. The page's heroes and
 * its particle layer are shared through fields, so `backdrop()` has to come before the first
 * `hero()`. Teardown follows a fixed order, because the figures, particles and mixer all work on
 * the engine.
 */
#include "actors/character.h"
#include "engine/display/pictures.h"
#include "engine/engine.h"
#include "shell/catalogue.h"
#include "world/particle.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wobbletrek {
namespace {

// Turns the 640 by 320 unit stage into a picture of 1280 by 640 pixels. The sampling helpers below
// use the same factor, so both must change together.
constexpr int PIXELS_PER_UNIT = 2;
constexpr Color SKY{59, 180, 242};
// Its three channels are equal, so the backdrop adds nothing when strong colour is counted. The
// sky would: 242 - 59 = 183 is above the limit used there.
constexpr Color GREY{128, 128, 128};

/// The four heroes on the real renderer, with the real sheets, particles and sounds: every face,
/// every power and every reaction, at the size they fly at and the size the store shows. With
/// WOBBLETREK_SHOTS set, each sheet is written to that folder for a look.
class HeroGallery : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number keeps test processes that run side by side out of each other's
        // folders.
        root_ = std::filesystem::temp_directory_path() /
                ("wobbletrek-heroes-" + std::to_string(getpid()));
        // A process number can come round again, so a folder left by an earlier run is removed
        // before the engine starts in it.
        std::filesystem::remove_all(root_);
        // The engine is made first, as the sprites, mixer and particles are all built from its
        // parts.
        engine_ = std::make_unique<Engine>(
            EngineConfig{.roots = {.resources = WOBBLETREK_RESOURCES,
                                   .documents = root_ / "documents",
                                   .temporary = root_ / "tmp"},
                         .size = {640 * PIXELS_PER_UNIT, 320 * PIXELS_PER_UNIT}});
        sprites_ = std::make_unique<SpriteManager>(engine_->display(), engine_->folders());
        mixer_ = std::make_unique<Mixer>(engine_->runtime(), engine_->audio(), Size{640, 320});
        mixer_->init({.background = true});
        for (const auto& channel : CHANNELS)
            mixer_->reserveChannel(channel.name);
        for (const auto& entry : SOUND_CATALOGUE)
            mixer_->addSound(entry.id,
                             {.path = std::string(entry.stem) + "ogg", .gain = entry.gain});
        particles_ = std::make_unique<WorldParticles>(engine_->runtime(), engine_->display(),
                                                      *sprites_, engine_->random());
    }
    void TearDown() override {
        // The heroes are disposed while the particles, sprites and mixer they were given still
        // exist.
        for (Character* hero : heroes_)
            hero->dispose();
        heroes_.clear();
        particles_.reset();
        stage().removeAll();
        // The runtime settles after the stage is emptied and before the engine goes, so work left
        // over from the removal has a live runtime to finish in.
        engine_->runtime().settle();
        // The mixer plays on the engine's device, which goes with the engine.
        mixer_.reset();
        sprites_.reset();
        engine_.reset();
        // Comes last, since the engine's documents and temporary folders lie inside.
        std::filesystem::remove_all(root_);
    }

    // Every power is reported at level 3, so the pictures show each effect at the same level.
    FigureServices services() {
        return {.runtime = engine_->runtime(),
                .display = engine_->display(),
                .sprites = *sprites_,
                .random = engine_->random(),
                .mixer = *mixer_,
                .density = imageDensity(PIXELS_PER_UNIT),
                .powerLevel = [](std::string_view) { return 3; }};
    }

    Stage& stage() { return engine_->display().getCurrentStage(); }

    // Starts a new page. All references from `hero()` are invalid afterwards, since the stage is
    // emptied. The rectangle is added first, then the layer for trails, then whatever the test
    // adds, so the heroes appear in front.
    void backdrop(Color color) {
        for (Character* hero : heroes_)
            hero->dispose();
        heroes_.clear();
        stage().removeAll();
        engine_->display().newRect(stage(), 0, 0, 640, 320).setColor(color);
        trails_ = &stage().add<ParticleLayer>(engine_->runtime());
    }

    /// A hero whose ship is `width` units wide, centred at `at`.
    Character& hero(int pilot, double width, Vec2 at, CharacterOptions options = {}) {
        // The pilot and the particle layer are always set here, so values for these two in
        // `options` are ignored. The rest of the options is kept.
        options.identifier = pilot;
        options.particleLayer = trails_;
        Character& made =
            stage().add<Character>(services(), standardFigures(), *particles_, options);
        // Scales by the ship and not by the whole figure, whose extent may include more than the
        // hull. A ship 110 units wide that should be 44 gets a scale of 0.4.
        made.setScale(width / made.ship().getWidth());
        made.setPosition(at);
        heroes_.push_back(&made);
        return made;
    }

    // The clock runs on from page to page within a test and is not reset by `backdrop()`.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            clock_ += FRAME_TIME;
            engine_->frame(clock_);
        }
    }

    Pixels shoot(const std::string& name) {
        auto pixels = engine_->capture();
        // An expectation and not an assertion, because the asserting macros return without a value
        // and this function has one to return.
        EXPECT_TRUE(pixels);
        if (!pixels)
            return {};
        // Without the variable nothing is written, and the picture still goes back to the caller
        // for its checks.
        if (const char* folder = std::getenv("WOBBLETREK_SHOTS"))
            Pictures::encode(*pixels, std::filesystem::path(folder) / ("hero-" + name + ".png"));
        return *pixels;
    }

    // Takes a point in content units and returns its colour without the alpha. In a picture 1280
    // wide, (10, 5) is pixel (20, 10), which starts at byte (10 * 1280 + 20) * 4 = 51280. There is
    // no range check, so the point has to lie within the picture.
    static Color at(const Pixels& pixels, Vec2 point) {
        const auto x = static_cast<int>(point.x * PIXELS_PER_UNIT);
        const auto y = static_cast<int>(point.y * PIXELS_PER_UNIT);
        const auto* p = &pixels.rgba[static_cast<std::size_t>((y * pixels.width + x) * 4)];
        return {static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2])};
    }
    /// How many pixels of a box around a point differ from the backdrop.
    static int drawnAround(const Pixels& pixels, Vec2 centre, double half, Color backdrop) {
        // A step of half a unit is one device pixel at two pixels per unit. A `half` of 10
        // therefore looks at 40 by 40 = 1600 pixels, and one of 12 at 2304.
        int drawn = 0;
        for (double y = centre.y - half; y < centre.y + half; y += 0.5)
            for (double x = centre.x - half; x < centre.x + half; x += 0.5)
                drawn += at(pixels, {x, y}) != backdrop;
        return drawn;
    }

    std::filesystem::path root_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<SpriteManager> sprites_;
    std::unique_ptr<Mixer> mixer_;
    std::unique_ptr<WorldParticles> particles_;
    // Belongs to the stage and is replaced by each `backdrop()`.
    ParticleLayer* trails_ = nullptr;
    std::vector<Character*> heroes_;
    Millis clock_ = 0;
};

TEST_F(HeroGallery, EveryPilotMakesEveryFaceAtFlyingSize) {
    backdrop(SKY);
    const Expression faces[] = {
        Expression::calm,    Expression::happy,   Expression::worried, Expression::wow,
        Expression::sad,     Expression::angry,   Expression::evil,    Expression::disappointed,
        Expression::scared,  Expression::serious, Expression::shy,     Expression::intimidating,
        Expression::relaxed, Expression::blink,   Expression::clear};
    std::vector<Vec2> places;
    for (int pilot = 1; pilot <= 4; ++pilot)
        for (std::size_t i = 0; i < std::size(faces); ++i) {
            // Fifteen faces across and four pilots down. The last column stands at 21 + 42 * 14 =
            // 609, so a ship 40 wide ends at 629, inside the 640 of the stage.
            const Vec2 place{21 + 42.0 * static_cast<double>(i), 40 + 80.0 * (pilot - 1)};
            Character& made = hero(pilot, 40, place);
            made.stop();
            made.setExpression(faces[i]);
            made.lookAt({place.x + 100, place.y - 40}, 100);
            places.push_back(place);
        }
    const Pixels sheet = shoot("faces");
    // The box reaches 10 units each way from the middle of a ship 40 wide, so it stays clear of
    // the neighbours. A hero that was not drawn leaves only sky and counts 0.
    for (const Vec2 place : places)
        EXPECT_GT(drawnAround(sheet, place, 10, SKY), 40) << place.x << ", " << place.y;

    // And each pilot's faces at the size of a portrait, to judge them.
    for (int pilot = 1; pilot <= 4; ++pilot) {
        // Clears the page of the pilot before, so each picture shows one pilot.
        backdrop(SKY);
        for (std::size_t i = 0; i < std::size(faces); ++i) {
            // Five faces to a row and three rows. The eighth face, with index 7, falls in column 2
            // of row 1, at (320, 160).
            const Vec2 place{64 + 128.0 * static_cast<double>(i % 5),
                             55 + 105.0 * static_cast<double>(i / 5)};
            Character& made = hero(pilot, 105, place);
            made.stop();
            made.setExpression(faces[i]);
            made.lookAt({place.x + 100, place.y + 40}, 100);
        }
        shoot("faces-" + std::to_string(pilot));
    }
}

TEST_F(HeroGallery, EveryPilotShowsEveryPowerAndReaction) {
    struct Column {
        const char* name;
        // Starts the effect on a hero that is already placed. One column is shown by all four
        // pilots.
        std::function<void(Character&)> start;
    };
    // Each inner list is one sheet. The long durations of 20000 outlast the few frames run before
    // the picture, so a timed power is still on when it is taken.
    const std::vector<Column> sheets[] = {
        {
            {"boost", [](Character& h) { h.startBoost(); }},
            {"combo", [](Character& h) { h.startCombo(); }},
            {"shield", [](Character& h) { h.startShield(20000); }},
            {"cloak", [](Character& h) { h.startCloak(20000); }},
            {"magnet", [](Character& h) { h.startMagnet(20000); }},
            {"crystal", [](Character& h) { h.startCrystal({.r = 120, .g = 200}); }},
        },
        {
            {"regeneration", [](Character& h) { h.startRegeneration(); }},
            {"life", [](Character& h) { h.lifeCollected(); }},
            {"protected", [](Character& h) { h.onProtectedHit(); }},
            {"hit", [](Character& h) { h.onHit(); }},
            {"captured", [](Character& h) { h.captured(); }},
            {"saved",
             [](Character& h) {
                 // The rescue shown is the one from destruction, so the hero has to be destroyed
                 // before it can be saved.
                 h.destroyed();
                 h.saved(Character::Rescue::destroyed);
             }},
        },
        {
            {"yuppie", [](Character& h) { h.speak(Voice::voiceA); }},
            {"yahaha", [](Character& h) { h.speak(Voice::voiceB); }},
            {"angry", [](Character& h) { h.speak(Voice::voiceC); }},
            {"nooooo", [](Character& h) { h.speak(Voice::voiceD); }},
            {"hi",
             [](Character& h) {
                 h.speak(Voice::voiceE);
                 h.lookAt({0, 0}, 50);
             }},
            {"boost and shield",
             [](Character& h) {
                 h.startBoost();
                 h.startShield(20000);
             }},
        },
    };
    // Taken before the first `backdrop()`, so it includes neither heroes nor a particle layer. The
    // count at the end is made with the stage just as empty.
    const int listeners = engine_->runtime().listenerCount();
    int page = 0;
    for (const auto& columns : sheets) {
        backdrop(SKY);
        std::vector<Vec2> places;
        for (int pilot = 1; pilot <= 4; ++pilot)
            for (std::size_t i = 0; i < columns.size(); ++i) {
                const Vec2 place{55 + 106.0 * static_cast<double>(i), 40 + 80.0 * (pilot - 1)};
                Character& made = hero(pilot, 44, place);
                // Speed and energy are set before the effect starts, so that each effect begins
                // from the same state.
                made.speed = 7;
                made.energy = 0.6;
                columns[i].start(made);
                places.push_back(place);
            }
        // Long enough for the pops to build up; the life burst and the ring go at once.
        frames(page == 1 ? 4 : 12);
        // `page` is raised here and not earlier, so the shorter run of 4 frames above belongs to
        // the second sheet, saved as powers-2.
        const Pixels sheet = shoot("powers-" + std::to_string(++page));
        for (const Vec2 place : places)
            EXPECT_GT(drawnAround(sheet, place, 12, SKY), 60) << place.x << ", " << place.y;
    }

    // Taken away in mid-effect, the heroes leave no listener or sound behind.
    backdrop(SKY);
    Character& first = hero(1, 44, {100, 100});
    Character& second = hero(2, 44, {300, 100});
    // The effects are spread over two heroes and overlap, so that disposing has listeners and
    // sounds of several kinds to end at once.
    first.startShield(20000);
    first.onHit();
    first.startBoost();
    second.startCloak(20000);
    second.startMagnet(20000);
    second.speak(Voice::voiceC);
    frames(3);
    auto sounding = [&](std::string_view channel) {
        // The index is used without a test, so this may be asked only for channels reserved in
        // `SetUp()`.
        return engine_->audio().isActive(*mixer_->channelIndex(channel));
    };
    // Both channels must be playing now, or the silence checked below would prove nothing.
    ASSERT_TRUE(sounding("effects"));
    ASSERT_TRUE(sounding("character"));
    // Done by hand and not with `backdrop()`, which would put a new particle layer on the stage
    // before the listeners are counted.
    for (Character* each : heroes_)
        each->dispose();
    heroes_.clear();
    stage().removeAll();
    // Gives anything that still wanted to run a chance to do so before the listeners and channels
    // are checked.
    frames(2);
    EXPECT_EQ(engine_->runtime().listenerCount(), listeners);
    // The named channels, and the alarm's channel of its own.
    for (int channel = 1; channel <= Audio::CHANNELS; ++channel)
        EXPECT_FALSE(engine_->audio().isActive(channel)) << channel;
}

// Three rows show the same pilots in colour, with a custom hull colour, and in grey. Only the
// first and last are compared: with 2000 strong samples in colour, the grey figure must stay below
// 200. A coloured figure with fewer than 10 fails too, as the whole-number division then gives 0.
TEST_F(HeroGallery, TheStoreShowsEachPilotLargeInColourAndInGrey) {
    backdrop(GREY);
    std::vector<Character*> coloured;
    std::vector<Character*> greyed;
    for (int pilot = 1; pilot <= 4; ++pilot) {
        const double x = 80 + 160.0 * (pilot - 1);
        // The pointers serve the comparison below. `heroes_` holds the same figures and remains
        // the list that teardown disposes.
        coloured.push_back(&hero(pilot, 100, {x, 55}));
        // A rank colour on the hull, as the friends' figures show.
        hero(pilot, 100, {x, 160}, {.customColor = Color{120, 60, 200}});
        greyed.push_back(&hero(pilot, 100, {x, 265}));
        greyed.back()->setBW(true);
    }
    for (Character* each : heroes_)
        each->stop();
    const Pixels sheet = shoot("store");
    // Counts samples with strong colour inside a figure's bounds, one per content unit. Strength
    // is the gap between the largest and smallest channel: the custom colour (120, 60, 200) has
    // 140 and counts, while a pure grey has 0.
    auto colourful = [&](const Character& figure) {
        const Box box = figure.contentBounds();
        int strong = 0;
        for (double y = box.top; y < box.bottom(); y += 1)
            for (double x = box.left; x < box.right(); x += 1) {
                const Color c = at(sheet, {x, y});
                // The ink and the glass are a little blue: count only strong colour.
                strong += std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 90;
            }
        return strong;
    };
    // What the art draws in colour stays so; every tint turns grey.
    for (std::size_t i = 0; i < greyed.size(); ++i)
        EXPECT_LT(colourful(*greyed[i]), colourful(*coloured[i]) / 10) << "pilot " << i + 1;
}

} // namespace
} // namespace wobbletrek
