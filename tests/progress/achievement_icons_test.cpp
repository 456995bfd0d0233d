#include "engine/display/pictures.h"
#include "engine/net/network.h"
#include "progress/achievement_icons.h"
#include "save_fixture.h"
#include "support/loopback_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace wobbletrek {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

enum class Reply { picture, notFoundPage, textBody, cutShort };

/// A small PNG, as the object host would serve it.
std::string pngBytes() {
    testing::ScratchFolder scratch;
    const Pixels pixels{.width = 2, .height = 2, .rgba = std::vector<std::uint8_t>(16, 255)};
    EXPECT_TRUE(Pictures::encode(pixels, scratch / "icon.png"));
    return readWhole(scratch / "icon.png").value_or("");
}

/// The object host on the loopback interface: every icon is answered as `reply` says.
class IconHost {
public:
    IconHost() {
        loopback.server.Get(std::string(ACHIEVEMENT_ICON_PATH) + ".*",
                            [this](const httplib::Request& req, httplib::Response& res) {
                                const std::lock_guard lock(mutex);
                                asked.push_back(req.path);
                                answer(res);
                            });
        loopback.start();
    }
    IconHost(const IconHost&) = delete;
    IconHost& operator=(const IconHost&) = delete;

    std::string host() const { return loopback.host(); }
    void serve(Reply next) {
        const std::lock_guard lock(mutex);
        reply = next;
    }
    std::vector<std::string> requests() {
        const std::lock_guard lock(mutex);
        return asked;
    }

    const std::string png = pngBytes();

private:
    void answer(httplib::Response& res) const {
        switch (reply) {
        case Reply::picture:
            res.set_content(png, "image/png");
            break;
        case Reply::notFoundPage:
            res.status = 404;
            res.set_content("<html><body><h1>404 Not Found</h1></body></html>", "text/html");
            break;
        case Reply::textBody:
            // The type claims a picture; only the bytes can tell.
            res.set_content("Service temporarily unavailable", "image/png");
            break;
        case Reply::cutShort:
            // The length promises the whole picture, but the connection closes after half of it.
            res.set_content_provider(png.size(), "image/png",
                                     [this](std::size_t, std::size_t, httplib::DataSink& sink) {
                                         sink.write(png.data(), png.size() / 2);
                                         return false;
                                     });
            break;
        }
    }

    std::mutex mutex;
    Reply reply = Reply::picture;
    std::vector<std::string> asked;
    // Last, so that it stops before the handlers lose what they work on.
    testing::LoopbackServer loopback;
};

/// The object host as plain http, and the maker host to watch, both at `host`.
Settings hostsAt(const std::string& host) {
    Settings settings;
    settings.set(setting::objectHost, "http://" + host);
    settings.set(setting::makerHost, host);
    return settings;
}

/// A new player's save with the icon loader over a real network that talks to the host above.
struct IconRig {
    /// Runs frames, as the game would, until `done` or a few seconds have passed.
    template <class Done>
    bool runUntil(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            network.wait(20);
            save.runtime.runFrame(save.runtime.now() + FRAME_TIME);
        }
        return true;
    }

    /// Lets the loader's interval pass with the maker host known to be up: one run, and its
    /// download if it starts one. `meanwhile` runs once the download is under way.
    template <class Meanwhile>
    void runLoader(Meanwhile meanwhile) {
        ASSERT_TRUE(runUntil([&] { return network.reachable(server.host()) == true; }));
        // The loader's first run came with the first frame; from here each run is this one's.
        warmedUp = true;
        save.runtime.runFrame(save.runtime.now() + ACHIEVEMENT_ICON_INTERVAL + 1);
        if (icons.downloading())
            meanwhile();
        ASSERT_TRUE(runUntil([&] { return !icons.downloading(); }));
    }
    void runLoader() {
        runLoader([] {});
    }

    const std::string& first() const { return save.achievements.records().begin()->first; }
    fs::path iconPath(const std::string& identifier) const {
        return save.scratch / "tmp" / achievementIconFile(identifier);
    }
    /// Every file of the temporary folder, partial downloads included.
    std::set<std::string> temporaryFiles() const {
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(save.scratch / "tmp"))
            names.insert(entry.path().filename().string());
        return names;
    }

    IconHost server;
    testing::SaveFixture save;
    Settings settings = hostsAt(server.host());
    Network network{save.runtime, save.folders, save.clock, settings};
    bool inMenu = true;
    bool warmedUp = false;
    std::ostringstream logLines;
    Logger logger{true, logLines};
    AchievementIcons icons{
        {save.achievements, save.runtime, network, settings, save.folders, save.files, logger},
        [this] { return warmedUp && inMenu; }};
};

TEST(AchievementIcons, AGoodPictureIsKeptUnderTheIconName) {
    IconRig rig;
    rig.runLoader();

    EXPECT_EQ(rig.server.requests(),
              std::vector<std::string>{std::string(ACHIEVEMENT_ICON_PATH) + rig.first() + ".png"});
    EXPECT_EQ(readWhole(rig.iconPath(rig.first())), rig.server.png);
    EXPECT_EQ(rig.temporaryFiles(), std::set<std::string>{achievementIconFile(rig.first())});
    EXPECT_EQ(rig.save.achievements.records().at(rig.first()).image,
              achievementIconFile(rig.first()));
    const std::string file = achievementIconFile(rig.first());
    EXPECT_EQ(rig.logLines.str(),
              "Downloading http://" + rig.server.host() + std::string(ACHIEVEMENT_ICON_PATH) +
                  rig.first() +
                  ".png ...\n"
                  "achievement.downloadAchievementImage: began downloading achievement pic " +
                  file + "\nachievement.downloadAchievementImage: achievement pic " + file +
                  " downloaded!\n");
}

TEST(AchievementIcons, ABadReplyIsNeverKeptAndReplacesNothing) {
    const struct {
        const char* name;
        Reply reply;
    } cases[] = {
        {"a 404 page", Reply::notFoundPage},
        {"a 200 text body", Reply::textBody},
        {"a body cut short", Reply::cutShort},
    };
    for (const auto& bad : cases) {
        for (const bool iconArrivesMeanwhile : {false, true}) {
            SCOPED_TRACE(std::string(bad.name) + (iconArrivesMeanwhile ? ", icon in place" : ""));
            IconRig rig;
            rig.server.serve(bad.reply);
            const std::string good = "a good icon that must stand";
            rig.runLoader([&] {
                if (iconArrivesMeanwhile) {
                    ASSERT_FALSE(writeWhole(rig.iconPath(rig.first()), good));
                }
            });

            ASSERT_EQ(rig.server.requests().size(), 1u) << "the reply did come";
            EXPECT_FALSE(rig.save.achievements.records().at(rig.first()).image);
            if (iconArrivesMeanwhile) {
                EXPECT_EQ(readWhole(rig.iconPath(rig.first())), good);
                EXPECT_EQ(rig.temporaryFiles(),
                          std::set<std::string>{achievementIconFile(rig.first())});
            } else {
                EXPECT_EQ(rig.temporaryFiles(), std::set<std::string>{});
                // A failure is only logged: the icon is tried again on a later run.
                rig.server.serve(Reply::picture);
                rig.runLoader();
                EXPECT_EQ(readWhole(rig.iconPath(rig.first())), rig.server.png);
            }
        }
    }
}

TEST(AchievementIcons, AnIconAlreadyThereIsNotFetchedAgain) {
    IconRig rig;
    const std::string kept = "the icon from an earlier run";
    ASSERT_FALSE(writeWhole(rig.iconPath(rig.first()), kept));
    rig.server.serve(Reply::notFoundPage);
    rig.runLoader();

    const auto second = std::next(rig.save.achievements.records().begin())->first;
    EXPECT_EQ(rig.server.requests(),
              std::vector<std::string>{std::string(ACHIEVEMENT_ICON_PATH) + second + ".png"})
        << "the loader goes on to the next achievement without an icon";
    EXPECT_EQ(readWhole(rig.iconPath(rig.first())), kept);
}

TEST(AchievementIcons, NothingIsFetchedAwayFromTheMenu) {
    IconRig rig;
    rig.inMenu = false;
    rig.runLoader();
    rig.runLoader();
    EXPECT_TRUE(rig.server.requests().empty());
    EXPECT_EQ(rig.temporaryFiles(), std::set<std::string>{});

    rig.inMenu = true;
    rig.runLoader();
    EXPECT_EQ(rig.server.requests().size(), 1u) << "back in the menu, the next run fetches";
}

} // namespace
} // namespace wobbletrek
