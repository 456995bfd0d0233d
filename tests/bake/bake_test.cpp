// The bake as a build step: the same bytes every time, only what changed, and failures by name.
#include "bake.h"
#include "image.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

namespace wobbletrek::bake {
namespace {
namespace fs = std::filesystem;

// Reads in binary so that the bytes compare exactly. A file that cannot be opened gives an empty
// string.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Creates missing folders and replaces an existing file. The temporary stream closes at the end of
// its statement, so the text is on disk before a bake reads it.
void put(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A radius of 0 means nearly the full size, one unit short of the edge: size 40 gives radius 19,
// which leaves room for the stroke.
std::string disc(int size, double radius = 0) {
    const std::string s = std::to_string(size);
    const std::string r = std::to_string(radius > 0 ? radius : size / 2.0 - 1);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + s + "\" height=\"" + s +
           "\"><circle cx=\"" + std::to_string(size / 2.0) + "\" cy=\"" +
           std::to_string(size / 2.0) + "\" r=\"" + r +
           "\" fill=\"#ffffff\" stroke=\"#1d1733\"/></svg>";
}

/// A scratch folder with an assets tree, a resource folder and a state folder.
struct Scratch : testing::Test {
    fs::path root;
    void SetUp() override {
        // The random suffix keeps test processes that run side by side out of each other's
        // folders.
        root = fs::temp_directory_path() / ("bake-test-" + std::to_string(std::random_device{}()));
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    // The state folder is named after the output folder. Two calls with the same name share their
    // memory of earlier bakes, while another name starts from nothing.
    BakeOptions options(const std::string& out = "out") {
        return {.assets = root / "assets",
                .resources = root / out,
                .state = root / (out + "-state"),
                .jobs = 4,
                .force = false,
                .keepSvg = false};
    }
    // Maps each path, relative to its output folder, to the file's bytes, so that two outputs
    // compare by name. The generic form uses forward slashes on every platform.
    std::map<std::string, std::string> files(const std::string& out) {
        std::map<std::string, std::string> all;
        for (const auto& entry : fs::recursive_directory_iterator(root / out))
            if (entry.is_regular_file())
                all[fs::relative(entry.path(), root / out).generic_string()] = slurp(entry.path());
        return all;
    }
    void smallSheet() {
        put(root / "assets/sprites/tiny/sheet.json",
            R"({"size": [64, 32], "source": [16, 16], "trim": "centred"})");
        // Written as b before a, so that name order cannot be mistaken for the order of writing.
        // The smaller disc in a leaves a margin to trim.
        put(root / "assets/sprites/tiny/b.svg", disc(16));
        put(root / "assets/sprites/tiny/a.svg", disc(16, 4));
    }
};

TEST_F(Scratch, SingleImagesFollowTheSourceConvention) {
    put(root / "assets/images/universal/buttons/play.svg", disc(40));
    put(root / "assets/images/universal/simple_mask.svg", disc(24));
    put(root / "assets/images/universal/icons/glow-plain.svg", disc(20));
    put(root / "assets/images/Icon.svg", disc(64));
    const BakeReport report = bakeAll(options());
    ASSERT_TRUE(report.errors.empty()) << report.errors.front();

    const fs::path out = root / "out/media/images/universal";
    // Widths are the source size times the density: the 40 wide button gives 40, 80 and 160. An
    // icon directly under images lands in the root of the output.
    const std::pair<fs::path, int> expected[] = {
        {out / "buttons/play.png", 40},     {out / "buttons/play@2x.png", 80},
        {out / "buttons/play@4x.png", 160}, {out / "simple_mask.png", 24},
        {out / "icons/glow.png", 20},       {root / "out/Icon.png", 64}};
    for (const auto& [path, size] : expected) {
        ASSERT_TRUE(fs::exists(path)) << path;
        EXPECT_EQ(readPng(path).width, size) << path;
    }
    // The mask and the plain icon are baked at base density alone, and the -plain suffix is
    // dropped from the output name.
    for (const char* only : {"simple_mask@2x.png", "icons/glow@2x.png", "icons/glow-plain.png"})
        EXPECT_FALSE(fs::exists(out / only)) << only;
}

TEST_F(Scratch, SheetsPackEveryFrameInNameOrder) {
    smallSheet();
    ASSERT_TRUE(bakeAll(options()).errors.empty());
    std::ifstream in(root / "out/app/sprites/tiny/sprite@2x.json");
    const auto table = nlohmann::json::parse(in);
    ASSERT_EQ(table["frames"].size(), 2u);
    EXPECT_EQ(table["frames"][0]["name"], "a.png");
    // The source frame of 16 doubled for this density; trimming does not change the recorded
    // source size.
    EXPECT_EQ(table["frames"][0]["spriteSourceSize"]["width"], 32);
    const auto& small = table["frames"][0]["spriteColorRect"];
    // Radius 4 with its stroke spans about 9 units, so about 18 pixels here, far below the
    // untrimmed 32.
    EXPECT_LT(small["width"].get<int>(), 20);
    // Equal margins on both sides: a width of 18 needs x = 7, as 14 + 18 = 32.
    EXPECT_EQ(2 * small["x"].get<int>() + small["width"].get<int>(), 32)
        << "trimmed about the centre";
    EXPECT_TRUE(fs::exists(root / "out/media/images/universal/sprites/tiny/sprite@4x.png"));
}

TEST_F(Scratch, BakingAgainSkipsWhatDidNotChange) {
    smallSheet();
    put(root / "assets/images/universal/icons/dot.svg", disc(8));
    // A sheet counts as one piece of work whatever its number of frames, so the sheet and the icon
    // make two.
    EXPECT_EQ(bakeAll(options()).baked, 2);
    const BakeReport again = bakeAll(options());
    EXPECT_EQ(again.baked, 0);
    EXPECT_EQ(again.skipped, 2);

    // One changed frame bakes its whole sheet again, and the icon is left alone.
    put(root / "assets/sprites/tiny/a.svg", disc(16, 6));
    EXPECT_EQ(bakeAll(options()).baked, 1);
    // The source is unchanged here, so a bake that compared sources alone would wrongly skip this
    // one.
    fs::remove(root / "out/media/images/universal/icons/dot@2x.png");
    EXPECT_EQ(bakeAll(options()).baked, 1) << "a missing output is baked again";
}

// One faulty source: its path below assets, its content, and a piece of the message that the
// report must contain.
struct Broken {
    std::string file;
    std::string text;
    std::string why;
};

class BrokenSource : public Scratch, public testing::WithParamInterface<Broken> {};

TEST_P(BrokenSource, FailsNamingTheFileAndBakesTheRest) {
    // A sound image beside the broken one, to show that one failure does not stop the rest.
    put(root / "assets/images/universal/icons/fine.svg", disc(8));
    put(root / "assets" / GetParam().file, GetParam().text);
    const BakeReport report = bakeAll(options());
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_NE(report.errors[0].find(GetParam().file), std::string::npos) << report.errors[0];
    EXPECT_NE(report.errors[0].find(GetParam().why), std::string::npos) << report.errors[0];
    EXPECT_TRUE(fs::exists(root / "out/media/images/universal/icons/fine@4x.png"));
    // The second bake must report the error again. Had the failure been recorded as done, the file
    // would be skipped and the list would be empty.
    EXPECT_EQ(bakeAll(options()).errors.size(), 1u) << "a failure is not remembered as baked";
}

// Well-formed but draws nothing, so it passes the parser and fails only once it is rendered.
const std::string empty = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"/>";

// The big sheet is no larger than a single source frame, so its generated frames cannot be packed.
// The odd sheet has more room, which leaves the unknown shape as its fault. Generated frames have
// no file of their own, so the sheet's is named.
INSTANTIATE_TEST_SUITE_P(
    Bake, BrokenSource,
    testing::Values(Broken{"images/universal/icons/bad.svg", "<svg><circle", "does not parse"},
                    Broken{"images/universal/icons/blank.svg", empty, "renders empty"},
                    Broken{"sprites/big/sheet.json",
                           R"({"size": [16, 16], "source": [16, 16],
                               "frames": {"generator": "turn", "name": "x", "shape": "disc"}})",
                           "do not fit"},
                    Broken{"sprites/odd/sheet.json",
                           R"({"size": [64, 64], "source": [16, 16],
                               "frames": {"generator": "turn", "name": "x", "shape": "blob"}})",
                           "unknown shape"}));

TEST_F(Scratch, FrameOfAnotherSizeIsNamedByItsFile) {
    smallSheet();
    // 20 wide where the sheet declares a source of 16. The error must point at the frame, not at
    // sheet.json.
    put(root / "assets/sprites/tiny/c.svg", disc(20));
    const BakeReport report = bakeAll(options());
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_NE(report.errors[0].find("sprites/tiny/c.svg"), std::string::npos) << report.errors[0];
}

TEST_F(Scratch, BrokenFrameIsNamedByItsFile) {
    smallSheet();
    put(root / "assets/sprites/tiny/c.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\"/>");
    // The frames a and b are valid, so the single error can come from c alone.
    const BakeReport report = bakeAll(options());
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_NE(report.errors[0].find("sprites/tiny/c.svg: renders empty"), std::string::npos)
        << report.errors[0];
}

// The whole art of the project, baked twice from nothing, gives the same bytes.
TEST_F(Scratch, TheArtBakesToTheSameBytesEveryTime) {
    // Each bake has its own state folder, so the second cannot skip work done by the first. It
    // also sets its own number of jobs, as the bytes must not depend on how the work is shared
    // out.
    BakeOptions first{.assets = ASSETS_DIR, .resources = root / "one", .state = root / "one-state"};
    BakeOptions second{
        .assets = ASSETS_DIR, .resources = root / "two", .state = root / "two-state", .jobs = 3};
    ASSERT_TRUE(bakeAll(first).errors.empty());
    ASSERT_TRUE(bakeAll(second).errors.empty());
    const auto one = files("one"), two = files("two");
    // Guards against a pass on an empty or nearly empty output.
    EXPECT_GT(one.size(), 70u);
    // With equal counts, and at() throwing for an unknown name, the loop below proves that both
    // outputs hold the same set of files.
    ASSERT_EQ(one.size(), two.size());
    for (const auto& [name, bytes] : one)
        EXPECT_TRUE(two.at(name) == bytes) << name << " differs";
}

} // namespace
} // namespace wobbletrek::bake
