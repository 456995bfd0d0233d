/*
 * Drives the boot scene frame by frame on a headless engine and checks when its start-up steps
 * run, how the loading bar moves and how the intro video delays them. The tests pass in steps that
 * record the bar's scale and the clock in seen_, then compare that record after the director has
 * moved on to the scene after. The last test leaves the real steps in place. Calls to scene() are
 * valid only while the boot scene is shown.
 */
#include "engine/display/shapes.h"
#include "fixture.h"
#include "scenes/boot/boot_scene.h"
#include "scenes/empty/empty_scene.h"
#include "scenes/names.h"

#include <fstream>
#include <string>
#include <vector>

namespace wobbletrek::testing_scenes {
namespace {

constexpr int ENTRIES = 16;
// Two of the 16 entries are not start-up steps, so the tests hand in 14.
constexpr int STARTUP_STEPS = ENTRIES - 2;
// The bar's scale before any entry is done, added to each later position as well.
constexpr double HEAD_START = 0.001;

class BootSceneTest : public ScenesTest {
protected:
    /// What the bar and the clock stood at when a start-up step ran.
    struct Seen {
        int step;
        double barScale;
        Millis time;
    };

    /// Shows the boot scene with start-up steps that write down what they saw.
    void boot(DeviceKind device = DeviceKind::android, bool resources = true) {
        // Kept as a pointer because start destroys the previous services and builds new ones, and
        // one test boots several times.
        services_ = &start(device, resources);
        services_->director.add(scenes::BOOT, [this](Group& view) {
            return std::make_unique<BootScene>(
                view, *services_,
                [this](Services&, const BootFacts& facts) { return steps(facts); });
        });
        // A quiet scene after the boot, so that what is seen is the boot's alone.
        services_->director.add(scenes::AFTER_BOOT,
                                [](Group& view) { return std::make_unique<EmptyScene>(view); });
        // changeScene only records the request; settle carries it out, so scene() can be used once
        // boot returns.
        services_->director.changeScene(scenes::BOOT);
        engine().runtime().settle();
    }

    std::vector<BootStep> steps(const BootFacts& facts) {
        std::vector<BootStep> list;
        for (int step = 1; step <= STARTUP_STEPS; ++step)
            list.push_back(
                {"step", [this, &facts, step] {
                     // step is captured by value, since the loop variable is gone when this runs.
                     // facts is captured by reference, so the object handed in must outlive the
                     // list.
                     seen_.push_back({step, scene().bar().getXScale(), engine().runtime().now()});
                     firstInstall_ = facts.firstInstall;
                 }});
        return list;
    }

    // The cast to a reference throws std::bad_cast when another scene is shown, so a test cannot
    // read a wrong scene by mistake.
    BootScene& scene() { return dynamic_cast<BootScene&>(*services_->director.current()); }
    bool booted() const { return services_->director.scene() == scenes::AFTER_BOOT; }
    /// The video stands in the background layer, between the backdrop and the picture.
    int backgroundObjects() { return dynamic_cast<Group&>(scene().view().child(1)).numChildren(); }
    void touch(TouchEvent::Phase phase) {
        engine().touch(phase, engine().display().contentCenter());
    }
    /// Frame by frame, so that the first frame of the scene after can be looked at.
    void runToTheEnd() {
        // The limit of 300 frames turns a boot that hangs into a failed assertion instead of an
        // endless loop.
        for (int frame = 0; frame < 300 && !booted(); ++frame)
            runFor(FRAME_TIME);
        ASSERT_TRUE(booted());
        ASSERT_FALSE(engine().failure()) << *engine().failure();
    }
    void expectEveryStepOnceInOrder() {
        ASSERT_EQ(seen_.size(), std::size_t(STARTUP_STEPS));
        // Steps are numbered from 1, so index 0 must hold step 1. With the size check this rules
        // out a step that is skipped, repeated or out of order.
        for (int i = 0; i < STARTUP_STEPS; ++i)
            EXPECT_EQ(seen_[std::size_t(i)].step, i + 1);
    }

    Services* services_ = nullptr;
    // boot does not empty this, so a test that boots more than once must clear it before checking
    // the steps.
    std::vector<Seen> seen_;
    bool firstInstall_ = false;
};

TEST_F(BootSceneTest, EachEntryRunsOnceTheBarHasMovedAndTheBarStaysPutAfterTheExit) {
    boot();
    EXPECT_FALSE(scene().introPlaying());
    EXPECT_EQ(scene().image().getTransparency(), 1);
    EXPECT_EQ(scene().bar().getTransparency(), 1);
    EXPECT_EQ(backgroundObjects(), 2) << "no video away from an iPhone";
    EXPECT_EQ(scene().stepCount(), ENTRIES);

    runToTheEnd();
    // The exit dropped every tween, and the bar of the scene left is not moved again.
    EXPECT_EQ(services_->transition.count(), 0);
    expectEveryStepOnceInOrder();
    for (std::size_t i = 0; i < seen_.size(); ++i) {
        // A step sees the bar at the share of entries before it plus the head start: index 4 gives
        // 4 / 16 + 0.001 = 0.251, and the last, index 13, gives 0.8135.
        EXPECT_DOUBLE_EQ(seen_[i].barScale, double(i) / ENTRIES + HEAD_START) << i;
        if (i > 0) {
            EXPECT_GE(seen_[i].time - seen_[i - 1].time, BootScene::BAR_TIME);
        }
    }
    // Runs on past the exit, so that anything still trying to move the old bar would come to
    // light.
    runFor(500);
    EXPECT_TRUE(booted());
}

TEST_F(BootSceneTest, OnlyAnIPhonePlaysTheIntroAndATouchSkipsIt) {
    struct Case {
        DeviceKind device;
        bool video;
    };
    for (const Case c : {Case{DeviceKind::android, false}, Case{DeviceKind::desktop, false},
                         Case{DeviceKind::simulator, false}, Case{DeviceKind::ios, true}}) {
        SCOPED_TRACE(std::string(deviceKindName(c.device)));
        seen_.clear();
        boot(c.device);
        EXPECT_EQ(scene().introPlaying(), c.video);
        EXPECT_EQ(backgroundObjects(), c.video ? 3 : 2);
        runFor(1000);
        if (c.video) {
            EXPECT_EQ(scene().stepsDone(), 0) << "no step runs while the video plays";
            EXPECT_EQ(scene().image().getTransparency(), 0);
            EXPECT_EQ(scene().bar().getTransparency(), 0);
        }
        // Read after the 1000 ms and before any touch. No frame runs between here and the
        // comparison below, so the count can change only if a touch runs a step.
        const int done = scene().stepsDone();
        touch(TouchEvent::Phase::moved);
        EXPECT_EQ(scene().introPlaying(), c.video) << "only a touch's beginning skips";
        touch(TouchEvent::Phase::began);
        touch(TouchEvent::Phase::ended);
        EXPECT_FALSE(scene().introPlaying());
        EXPECT_EQ(backgroundObjects(), 2);
        EXPECT_EQ(scene().image().getTransparency(), 1);
        EXPECT_EQ(scene().bar().getTransparency(), 1);
        EXPECT_EQ(scene().stepsDone(), done) << "a touch runs no step by itself";
        runToTheEnd();
        expectEveryStepOnceInOrder();
    }
}

TEST_F(BootSceneTest, TheStepsStartWhenTheVideoEnds) {
    boot(DeviceKind::ios);
    runFor(2500);
    EXPECT_TRUE(scene().introPlaying());
    EXPECT_EQ(scene().stepsDone(), 0);
    runToTheEnd();
    expectEveryStepOnceInOrder();
    // The video was still playing at 2500 ms, so the first step must carry a later time.
    EXPECT_GT(seen_.front().time, 2500);
}

TEST_F(BootSceneTest, AVideoThatFailsStartsTheStepsAndATouchThenOnlyTakesItAway) {
    // Without resources the engine looks in a folder that does not hold the intro's files, which
    // makes the video fail.
    boot(DeviceKind::ios, false);
    runFor(FRAME_TIME * 2);
    EXPECT_EQ(scene().image().getTransparency(), 1);
    EXPECT_EQ(scene().bar().getTransparency(), 1);
    // The steps go on without a touch, although the failed video still stands in the background
    // layer.
    runFor(200);
    EXPECT_GT(scene().stepsDone(), 0);
    EXPECT_EQ(backgroundObjects(), 3) << "the failed video stays until a touch";
    touch(TouchEvent::Phase::began);
    EXPECT_EQ(backgroundObjects(), 2);
    runToTheEnd();
    expectEveryStepOnceInOrder();
}

TEST_F(BootSceneTest, AFirstInstallIsAGameWithNoSaveToRead) {
    // The order matters: the file written in the second pass stays in the test's folder, so the
    // pass without a save must come first.
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "a save stands" : "no save");
        if (saved) {
            std::filesystem::create_directories(root() / "documents");
            // One byte is enough here, since only the presence of the file is meant to count.
            std::ofstream(root() / "documents" / "db.sqlite") << "x";
        }
        boot();
        EXPECT_EQ(scene().facts().firstInstall, !saved);
        runToTheEnd();
        EXPECT_EQ(firstInstall_, !saved) << "the steps see the same";
    }
}

TEST_F(BootSceneTest, TheServicesBootThroughTheRealStepsToTheSceneAfterIt) {
    Services& services = start();
    services.director.changeScene(scenes::BOOT);
    engine().runtime().settle();
    ASSERT_EQ(services.director.scene(), scenes::BOOT);
    EXPECT_EQ(dynamic_cast<BootScene&>(*services.director.current()).stepCount(), ENTRIES);
    // Allows 16 × 100 = 1600 ms for the whole boot.
    runFor(ENTRIES * 100);
    EXPECT_EQ(services.director.scene(), scenes::AFTER_BOOT);
    // One child left on the stage means that the boot scene's view has been removed.
    EXPECT_EQ(engine().display().getCurrentStage().numChildren(), 1);
}

} // namespace
} // namespace wobbletrek::testing_scenes
