/*
 * Checks how the director swaps scenes: a change is first requested and then carried out when the
 * runtime settles, which destroys the old scene before the new one is built. Probe scenes write
 * their birth and death into a shared log, so the order of events can be compared as a list of
 * strings. The tests cover repeated and unknown names, a scene that leaves from its own timer, a
 * switch requested during a build and a build that throws.
 */
#include "fixture.h"
#include "scenes/director.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace wobbletrek::testing_scenes {
namespace {

/// Writes down its construction and destruction, what the director showed meanwhile, and how
/// often its timer fired.
class Probe : public Scene {
public:
    Probe(Group& view, std::string name, Director& director, std::vector<std::string>& log)
        : Scene(view), name_(std::move(name)), log_(log) {
        // Reads the director's scene name during construction, which shows whether the name
        // changes before or after the new scene is built.
        log_.push_back("+" + name_ + " after " + director.scene());
    }
    ~Probe() override { log_.push_back("-" + name_ + " fired " + std::to_string(fired)); }

    int fired = 0;

private:
    std::string name_;
    // A reference to the fixture's log, which must outlive the probe because the destructor writes
    // to it.
    std::vector<std::string>& log_;
};

class DirectorTest : public ScenesTest {
protected:
    void SetUp() override {
        ScenesTest::SetUp();
        start();
        // A director of the test's own, built on the engine that start() has just created.
        director_ = std::make_unique<Director>(engine().runtime(), engine().display());
        for (const char* name : {"a", "b"})
            director_->add(name, [this, name](Group& view) {
                // The name is captured by value because the builder runs later, at each switch to
                // that scene.
                auto scene = std::make_unique<Probe>(view, name, *director_, log_);
                view.add<Group>();
                return scene;
            });
    }
    void TearDown() override {
        // The director goes first, while the engine it was built on and the log its last probe
        // writes to still exist.
        director_.reset();
        ScenesTest::TearDown();
    }

    /// As the engine does after every event it delivers.
    void change(std::string_view name) {
        director_->changeScene(name);
        engine().runtime().settle();
    }
    Probe& shown() { return dynamic_cast<Probe&>(*director_->current()); }
    int onStage() { return engine().display().getCurrentStage().numChildren(); }

    std::unique_ptr<Director> director_;
    std::vector<std::string> log_;
};

TEST_F(DirectorTest, DestroysTheOldSceneBeforeBuildingTheNewAndRecordsItAfter) {
    // Before the first change the director reports "main" although no scene object exists.
    EXPECT_EQ(director_->scene(), "main");
    EXPECT_EQ(director_->current(), nullptr);
    change("a");
    change("b");
    change("a");
    // "-a" stands before "+b after a": the old scene is gone by then, yet its name is still the
    // one reported while the new scene is built.
    EXPECT_EQ(log_, (std::vector<std::string>{"+a after main", "-a fired 0", "+b after a",
                                              "-b fired 0", "+a after b"}));
    EXPECT_EQ(director_->scene(), "a");
    EXPECT_EQ(onStage(), 1) << "the views left are removed";
}

TEST_F(DirectorTest, TheSceneShownTheSceneComingAndNoNameChangeNothing) {
    change("a");
    Probe* first = &shown();
    for (const char* name : {"a", ""})
        change(name);
    EXPECT_EQ(&shown(), first);
    // The second request names the scene already on its way, so b is built only once.
    director_->changeScene("b");
    director_->changeScene("b");
    engine().runtime().settle();
    EXPECT_EQ(log_, (std::vector<std::string>{"+a after main", "-a fired 0", "+b after a"}));
    // An unknown name throws at the call itself, before any settling, and leaves b shown.
    EXPECT_THROW(director_->changeScene("c"), std::invalid_argument);
    EXPECT_EQ(director_->scene(), "b");
}

TEST_F(DirectorTest, ASceneLeavingFromItsOwnCallbackLivesUntilTheDispatchHasUnwound) {
    change("a");
    Probe& a = shown();
    // Two timers of the scene come due in one frame: the first leaves, the second must not run.
    for (int i = 0; i < 2; ++i)
        engine().runtime().timers.performWithDelay(10, a.guarded([&a, this] {
            ++a.fired;
            director_->changeScene("b");
            // Still safe to touch: the scene is destroyed only after this returns.
            a.view().add<Group>();
        }));
    // One frame brings both 10 ms timers due. The log's "fired 1" then shows that the second
    // guarded callback was skipped after the first had asked to leave.
    runFor(FRAME_TIME);
    EXPECT_EQ(log_, (std::vector<std::string>{"+a after main", "-a fired 1", "+b after a"}));
    EXPECT_EQ(director_->scene(), "b");
    EXPECT_EQ(onStage(), 1);
}

TEST_F(DirectorTest, ASwitchAskedForWhileASceneIsBuiltFollowsOnceItStands) {
    director_->add("now", [this](Group& view) {
        auto scene = std::make_unique<Probe>(view, "now", *director_, log_);
        // The request comes while "now" is still being built, so it has to wait until the builder
        // has returned its scene.
        director_->changeScene("a");
        return scene;
    });
    change("now");
    // A single call to change covers both switches, and "now" is fully built and destroyed before
    // a begins.
    EXPECT_EQ(log_, (std::vector<std::string>{"+now after main", "-now fired 0", "+a after now"}));
    EXPECT_EQ(director_->scene(), "a");
    EXPECT_FALSE(director_->switching());
}

TEST_F(DirectorTest, ASceneThatFailsToBuildLeavesNothingShown) {
    change("a");
    director_->add("broken",
                   [](Group&) -> std::unique_ptr<Scene> { throw std::runtime_error("no"); });
    director_->changeScene("broken");
    // The builder runs while settling, so its exception comes out here and not from changeScene.
    EXPECT_THROW(engine().runtime().settle(), std::runtime_error);
    // The old scene was already destroyed, so the director falls back to the state it started in.
    // The change to b below shows that it can still be used.
    EXPECT_EQ(director_->scene(), "main");
    EXPECT_EQ(director_->current(), nullptr);
    EXPECT_EQ(onStage(), 0);
    change("b");
    EXPECT_EQ(director_->scene(), "b");
}

} // namespace
} // namespace wobbletrek::testing_scenes
