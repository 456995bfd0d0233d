/*
 * Builds a whole engine, puts one of each widget on its stage and captures the screen, once per
 * screen size. A first picture is taken with a finger held on a button, a second with the browser
 * window open over the same stage. A few pixels are checked by colour, after a point in content
 * units is turned into a place in the captured bytes. The widgets share one kit, which borrows the
 * engine's display and pressables, so the engine has to outlive them.
 */
#include "engine/display/pictures.h"
#include "engine/engine.h"
#include "engine/system/scratch_folder.h"
#include "shell/shadow_text.h"
#include "shell/sprites.h"
#include "widgets/browser_window.h"
#include "widgets/button.h"
#include "widgets/captions.h"
#include "widgets/counter.h"
#include "widgets/slider.h"
#include "widgets/switch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <tuple>

namespace wobbletrek {
namespace {

constexpr const char* BUTTONS = "media/images/universal/buttons/";

/// Stands in for the web pop-up; the window only draws its frame.
struct NoWeb : WebFrames {
    void setMicroblogWindow(Box) override {}
    void openWebPopup(Box, std::string) override {}
    void closeWebPopup() override {}
};

struct Block : SlideContent {
    // Drawn from -60 to 60 both ways, so the block is centred on its own origin.
    Block(Display& display, Color color) {
        display.newRoundedRect(*this, -60, -60, 120, 120, 12).setColor(color);
    }
};

/// One of each widget on the real renderer, at the screen sizes the game meets. With
/// WOBBLETREK_SHOTS set, the pictures are written to that folder for a look.
class Gallery : public ::testing::TestWithParam<PixelSize> {
protected:
    // The engine is made here and not in a constructor's list, with a new one for each size, since
    // GetParam gives the size of the running case.
    void SetUp() override {
        engine_ = std::make_unique<Engine>(EngineConfig{.roots = {.resources = WOBBLETREK_RESOURCES,
                                                                  .documents = root_ / "documents",
                                                                  .temporary = root_ / "tmp"},
                                                        .size = GetParam()});
    }

    /// Writes the screen when asked to, and gives its pixels.
    Pixels shoot(const std::string& name) {
        auto pixels = engine_->capture();
        EXPECT_TRUE(pixels);
        // A failed capture gives empty pixels, and the caller's ASSERT_FALSE on empty() then ends
        // the test before at() can index into nothing.
        if (!pixels)
            return {};
        // The size is part of the file name, as in widgets-1280x720.png, so the cases don't
        // overwrite each other's pictures.
        if (const char* folder = std::getenv("WOBBLETREK_SHOTS"))
            Pictures::encode(*pixels, std::filesystem::path(folder) /
                                          (name + "-" + std::to_string(GetParam().width) + "x" +
                                           std::to_string(GetParam().height) + ".png"));
        // The pixels sit inside an optional, so they are moved out by hand; a plain return would
        // copy the whole screen.
        return std::move(*pixels);
    }
    /// The pixel under a point in content units.
    static std::array<int, 3> at(const Pixels& pixels, const Engine& engine, Vec2 point) {
        // The height sets the scale for both axes. With content 320 high on a screen of 720 it is
        // 2.25, and the point (40, 40) falls on pixel (90, 90).
        const double scale = pixels.height / engine.contentSize().height;
        const int x = static_cast<int>(point.x * scale);
        const int y = static_cast<int>(point.y * scale);
        // Rows follow each other with four bytes a pixel: (90, 90) at a width of 1280 starts at
        // byte (90 * 1280 + 90) * 4 = 461160. The point must lie on the screen, as the index is
        // not checked.
        const auto* pixel = &pixels.rgba[static_cast<std::size_t>((y * pixels.width + x) * 4)];
        return {pixel[0], pixel[1], pixel[2]};
    }

    testing::ScratchFolder scratch_;
    // Initialised from scratch_, so it has to be declared after it.
    const std::filesystem::path root_ = scratch_.path();
    // Declared last and so destroyed first, while the scratch folder that holds its documents and
    // temporary paths still exists.
    std::unique_ptr<Engine> engine_;
};

TEST_P(Gallery, EveryWidgetDrawsFromTheBakedPictures) {
    Engine& engine = *engine_;
    Display& display = engine.display();
    FamilyCaptions captions(engine.fonts(), "Dosis");
    WidgetKit kit{.display = display, .pressables = engine.pressables(), .captions = captions};
    Stage& stage = display.getCurrentStage();
    const double width = display.contentWidth();

    // The sky is added before the widgets so that it lies behind them.
    Rect& sky = display.newRect(stage, 0, 0, width, 320);
    sky.setColor(newGradient({90, 170, 230}, {20, 60, 120}));

    Button& play =
        stage.add<Button>(kit, ButtonKind::image, Size{91, 38},
                          ButtonOptions{.name = "playButton",
                                        .defaultImage = std::string(BUTTONS) + "big_button.png",
                                        .defaultText = "Play",
                                        .defaultColor = {{255, 200, 0}},
                                        .defaultTextColor = WHITE});
    play.setPosition(70, 40);
    Button& held = stage.add<Button>(
        kit, ButtonKind::image, Size{56, 56},
        ButtonOptions{.defaultImage = std::string(BUTTONS) + "action_play-down.png",
                      .over = std::string(BUTTONS) + "action_play-over.png"});
    held.setPosition(170, 40);
    Button& text = stage.add<Button>(
        kit, ButtonKind::text, Size{120, 30},
        ButtonOptions{.defaultText = "Options", .defaultColor = {WHITE, {255, 220, 80}}});
    text.setPosition(280, 40);

    SpriteManager sprites(display, engine.folders());
    const auto coins =
        sprites.grabSheet({.data = "app.sprites.items.coin.sprite",
                           .image = "media/images/universal/sprites/items/coin/sprite",
                           .width = 128,
                           .height = 256});
    // The coin button below takes the address of this sheet, so the sheet must exist, and must
    // stay in scope while the button is used.
    ASSERT_TRUE(coins);
    Button& coin = stage.add<Button>(kit, ButtonKind::sprite, Size{40, 40},
                                     ButtonOptions{.defaultColor = {{255, 220, 0}},
                                                   .spritesheet = &*coins,
                                                   .frames = {1, 2, 3, 4, 5, 6}});
    coin.setPosition(370, 40);

    Switch& off = stage.add<Switch>(
        kit, SwitchOptions{.width = 64,
                           .height = 32,
                           .background = std::string(BUTTONS) + "switch_background.png",
                           .slider = std::string(BUTTONS) + "switch_lever.png",
                           .sliderWidth = 32});
    off.setPosition(60, 110);
    Switch& on = stage.add<Switch>(
        kit, SwitchOptions{.width = 64,
                           .height = 32,
                           .background = std::string(BUTTONS) + "switch_background.png",
                           .slider = std::string(BUTTONS) + "switch_lever.png",
                           .sliderWidth = 32});
    on.setPosition(140, 110);
    // One switch is left in its first state and one set to 1, so that the picture shows the lever
    // at both ends.
    on.setState(1);

    Counter& counter = stage.add<Counter>(
        display, CounterOptions{.imgPath = "media/images/universal/counter/white",
                                .color = Color{255, 255, 0}});
    counter.setPosition(200, 100);
    counter.updateCounter(427);

    Slider& slider = stage.add<Slider>(kit, SliderOptions{.distance = 320 / 1.475, .lazy = false});
    const Color colors[] = {{230, 90, 90}, {90, 200, 120}, {120, 120, 240}};
    Owner owner;
    for (const Color color : colors)
        slider.addSlide({.status = BlockStatus::available,
                         .getContent = owner.guarded([&display, color](BlockStatus) {
                             // Wrapped in the base type's pointer because the lambda would
                             // otherwise return a pointer to Block.
                             return std::unique_ptr<SlideContent>(
                                 std::make_unique<Block>(display, color));
                         })});
    // The middle block of three, so that it has a neighbour on either side.
    slider.setCurrentBlock(2);
    slider.setY(60);
    slider.scale(0.6);
    slider.setX(width * 0.2);

    // A big shadowed title, and a word round a round button, both ways round.
    ShadowText& title = captions.make(stage, "Wobbletrek", 36);
    title.setPosition(width * 0.25, 260);
    Button& round = stage.add<Button>(
        kit, ButtonKind::image, Size{56, 56},
        ButtonOptions{.defaultImage = std::string(BUTTONS) + "action_play-down.png"});
    round.setPosition(width * 0.7, 255);
    // Both words run round the same button at radius 38: one clockwise from angle 0, the other
    // counter-clockwise from 180.
    for (const auto& [word, direction, angle] :
         {std::tuple{"Über Pläne", ArcDirection::clockwise, 0.0},
          std::tuple{"GO", ArcDirection::counterClockwise, 180.0}}) {
        auto& arc = stage.add<CircularText>(
            engine.fonts(), word, "", 14, true,
            CircularTextOptions{
                .size = 14, .radius = 38, .spacing = 16, .angle = angle, .direction = direction});
        arc.setColor(Color{255, 240, 120});
        arc.setPosition(round.getX(), round.getY());
    }

    // Enabling comes before the touch below, which needs the held button to be listening.
    for (Button* button : {&play, &held, &text, &coin})
        button->enable();
    off.enable();
    on.enable();
    slider.enable();
    engine.frame(100);
    // The touch lands on the middle of the held button and is not ended until the picture is
    // taken, so the button is captured while pressed.
    engine.touch(TouchEvent::Phase::began, {170, 40});

    const Pixels widgets = shoot("widgets");
    ASSERT_FALSE(widgets.empty());
    EXPECT_EQ(widgets.width, GetParam().width);
    // The tinted image is yellow, not the sky behind it.
    const auto button = at(widgets, engine, {40, 40});
    EXPECT_GT(button[0], 200);
    EXPECT_LT(button[2], 120);
    engine.touch(TouchEvent::Phase::ended, {170, 40});

    NoWeb web;
    // The window gets a pointer to this button, so the button is made first and stays on the stage
    // as long as the window.
    Button& close = stage.add<Button>(
        kit, ButtonKind::image, Size{40, 40},
        ButtonOptions{.defaultImage = std::string(BUTTONS) + "control_cancel-down.png"});
    BrowserWindow& window = stage.add<BrowserWindow>(
        kit, web, BrowserWindowOptions{.closeButton = &close, .title = "Browser"});
    window.enable();
    const Pixels browser = shoot("browser");
    ASSERT_FALSE(browser.empty());
    // NoWeb draws nothing, so the white in the middle has to come from the window's own frame.
    const auto page = at(browser, engine, window.frame().center());
    EXPECT_EQ(page, (std::array{255, 255, 255}));
}

INSTANTIATE_TEST_SUITE_P(Screens, Gallery,
                         ::testing::Values(PixelSize{1280, 720}, PixelSize{1920, 1080}));

} // namespace
} // namespace wobbletrek
