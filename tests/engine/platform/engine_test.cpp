/*
 * Runs whole engines against a scratch folder and checks what their listeners hear, what a failing
 * listener leaves behind, and which inputs stop the start. A test builds a config, constructs an
 * engine from it and attaches listeners to its runtime before driving it with suspend, resume,
 * open, frame and close. Engines given different names share one resources folder but write to
 * separate documents and temporary folders.
 */
#include "engine/engine.h"
#include "engine/system/scratch_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace wobbletrek {
namespace {

class EngineTest : public ::testing::Test {
protected:
    EngineConfig config(const std::string& name = "a") const {
        return {.roots = {.resources = root_ / "resources",
                          .documents = root_ / name / "documents",
                          .temporary = root_ / name / "tmp"}};
    }

    testing::ScratchFolder scratch_;
    // Declared after `scratch_` because members are initialised in order and this one reads its
    // path.
    const std::filesystem::path root_ = scratch_.path();
};

/// Writes down every system event that the engine sends.
struct Recorder : Owner {
    explicit Recorder(Runtime& runtime) {
        runtime.system.add(guarded([this](const SystemEvent& event) {
            // Indexed by the number of `event.type`, so the order of these names has to follow
            // that enum.
            static constexpr const char* NAMES[] = {"suspend", "resume", "open", "exit"};
            heard += std::string(NAMES[int(event.type)]) + event.url + " ";
        }));
    }
    std::string heard;
};

TEST_F(EngineTest, SuspendsOnceAndClosesWithASuspendThenAnExit) {
    Engine engine(config());
    Recorder first(engine.runtime()), second(engine.runtime());
    engine.suspend();
    engine.suspend();
    engine.resume();
    engine.resume();
    engine.open("x://y");
    engine.close();
    engine.close();
    // The repeated suspend, resume and close add nothing. The engine was awake when closed, so
    // close sends a suspend before the exit.
    EXPECT_EQ(first.heard, "suspend resume openx://y suspend exit ");
    EXPECT_EQ(second.heard, first.heard);
    EXPECT_TRUE(engine.closed());

    Engine sleeping(config("b"));
    Recorder third(sleeping.runtime());
    sleeping.suspend();
    // Already asleep, so close adds the exit alone.
    sleeping.close();
    EXPECT_EQ(third.heard, "suspend exit ");
}

TEST_F(EngineTest, AFailingListenerBecomesAnUnhandledErrorAndTheRestStillHearTheExit) {
    Engine engine(config());
    Owner owner;
    std::string reported;
    engine.runtime().enterFrame.add(
        owner.guarded([](const FrameEvent&) { throw std::runtime_error("boom"); }));
    engine.runtime().unhandledError.add(
        owner.guarded([&](const UnhandledErrorEvent& event) { reported = event.errorMessage; }));
    Recorder recorder(engine.runtime());

    // The exception does not escape `frame`: its text reaches the unhandled error listener and
    // stays readable through `failure()`.
    engine.frame(FRAME_TIME);
    EXPECT_EQ(reported, "boom");
    ASSERT_TRUE(engine.failure());
    EXPECT_EQ(*engine.failure(), "boom");
    engine.close();
    EXPECT_EQ(recorder.heard, "suspend exit ");
}

TEST_F(EngineTest, TwoEnginesKeepTheirOwnClocksAndFolders) {
    Engine one(config("a")), two(config("b"));
    one.frame(100);
    EXPECT_EQ(one.runtime().now(), 100);
    EXPECT_EQ(two.runtime().now(), 0);
    EXPECT_NE(one.folders().root(Folder::documents), two.folders().root(Folder::documents));
    EXPECT_TRUE(std::filesystem::is_directory(root_ / "b" / "tmp"));
    const auto mode = std::filesystem::status(root_ / "a" / "documents").permissions();
    // The mask drops the bits beyond the ordinary permissions, leaving 0700 to compare.
    EXPECT_EQ(mode & std::filesystem::perms::all, std::filesystem::perms::owner_all);
}

TEST_F(EngineTest, RefusesToStartOnBadInputWithOneClearLine) {
    std::filesystem::create_directories(root_);
    std::ofstream(root_ / "plain-file") << "not a folder";
    EngineConfig blocked = config();
    // A path below a plain file cannot become a folder, whatever rights the test runs with.
    blocked.roots.documents = root_ / "plain-file" / "documents";
    try {
        Engine engine(blocked);
        FAIL() << "started on a folder that cannot be made";
    } catch (const EngineError& error) {
        EXPECT_NE(std::string(error.what()).find("data folder"), std::string::npos) << error.what();
    }

    // The third line holds the broken entry, hence ":3:" in the message. The temporary stream
    // closes at the end of this statement, so the text is on disk before the engine reads it.
    std::ofstream(root_ / "settings.toml") << "[hosts]\ntime = \"a\"\nbroken = = 1\n";
    EngineConfig malformed = config();
    malformed.settings = root_ / "settings.toml";
    try {
        Engine engine(malformed);
        FAIL() << "started on malformed settings";
    } catch (const EngineError& error) {
        EXPECT_NE(std::string(error.what()).find("settings.toml:3:"), std::string::npos)
            << error.what();
    }

    EngineConfig absent = config();
    absent.settings = root_ / "none.toml";
    EXPECT_NO_THROW(Engine{absent});
}

} // namespace
} // namespace wobbletrek
