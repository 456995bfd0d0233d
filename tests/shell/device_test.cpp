/*
 * Checks the device layer: platform detection, image density, fonts, channel lists, reachability,
 * position, device code and the registering of the sound catalogue. A fixture wires one Device to
 * a runtime whose time moves only when a test runs a frame, and gathers the lines the device logs.
 * Tests call the device, push events or frames through the runtime, then compare its answers and
 * those lines. Fonts and channel lists are kept only after init, so those tests also call the
 * setters too early on purpose.
 */
#include "engine/core/missing.h"
#include "engine/display/display.h"
#include "engine/system/scratch_folder.h"
#include "shell/catalogue.h"
#include "shell/device.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace wobbletrek {
namespace {

/// A socket on the loopback interface that takes connections, so that a host reads as reachable.
class ListeningPort {
public:
    // Binding to port 0 lets the system pick a free port, and getsockname then reads back which
    // one it was. The kernel completes connections to a listening socket by itself, up to its
    // backlog, so no accept call is needed for a probe to succeed.
    ListeningPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{
            .sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}};
        socklen_t length = sizeof address;
        // Without a port of its own the test would probe port 0 and learn nothing.
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("no loopback port to listen on");
        port_ = ntohs(address.sin_port);
    }
    ~ListeningPort() { ::close(fd_); }
    std::string host() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    int fd_ = -1;
    int port_ = 0;
};

// The parts are declared before device_, which refers to them, so the device is destroyed first.
// It must stay the last member, after lines too, because its log callback appends there.
class DeviceTest : public ::testing::Test {
protected:
    // The kind fixes the platform facts before the device exists; a derived fixture passes another
    // kind to run as a different platform.
    explicit DeviceTest(DeviceKind kind = DeviceKind::android) : facts_(deviceFacts(kind)) {}

    void frame() { runtime.runFrame(runtime.now() + FRAME_TIME); }
    // Sockets finish in real time while the runtime's clock moves only by frames. So each round
    // waits up to 20 ms for the network and then runs a frame to deliver what arrived. The
    // condition is tested first, so one that already holds costs no frame; after five real seconds
    // the result is false.
    template <class Done>
    bool runUntil(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            network.wait(20);
            frame();
        }
        return true;
    }
    // The device is built at the first call, which lets a test change the settings beforehand.
    // Later calls return the same object.
    Device& device() {
        if (!device_)
            device_.emplace(
                DeviceParts{.runtime = runtime,
                            .stage = stage,
                            .net = net,
                            .settings = settings,
                            .clock = clock,
                            .random = random,
                            .facts = facts_,
                            .log = [this](std::string_view line) { lines.emplace_back(line); }});
        return *device_;
    }

    testing::ScratchFolder scratch;
    Runtime runtime;
    Folders folders{{scratch.path(), scratch.path(), scratch.path()}};
    VirtualClock clock{1'782'043'200'000.0, runtime};
    Settings settings;
    Network network{runtime, folders, clock, settings};
    Random random{3};
    NetManager net{runtime, network, random};
    Stage stage{runtime};
    DeviceFacts facts_;
    std::vector<std::string> lines;
    std::optional<Device> device_;
};

// Matching ignores case and follows a fixed order, which the names with several matches bring out.
// "iphone on a mac" is ios, so ios comes before macos; "darwin mac win" is windows, so windows
// comes before macos as well. The simulator environment overrides any name.
TEST(DevicePlatform, ComesFromTheNameInOrderAndTheSimulatorWins) {
    struct Case {
        const char* name;
        const char* environment;
        Platform platform;
    };
    for (const Case& c : {
             Case{"iPhone OS", "device", Platform::ios},
             Case{"Android", "device", Platform::android},
             Case{"Win32", "device", Platform::windows},
             Case{"Mac OS X", "device", Platform::macos},
             Case{"Linux", "device", Platform::unknown},
             Case{"iphone on a mac", "device", Platform::ios},
             Case{"darwin mac win", "device", Platform::windows},
             Case{"Android", "simulator", Platform::simulator},
         }) {
        EXPECT_EQ(platformName(platformOf(c.name, c.environment)), platformName(c.platform))
            << c.name << " / " << c.environment;
    }
    // The facts made up for each kind must lead back to the same platform through the ordinary
    // detection.
    for (const auto& [kind, name] :
         {std::pair{DeviceKind::android, "android"}, std::pair{DeviceKind::ios, "ios"},
          std::pair{DeviceKind::simulator, "simulator"}}) {
        const auto facts = deviceFacts(kind);
        EXPECT_EQ(platformName(platformOf(facts.platformName, facts.environment)), name);
    }
}

// The density is rounded down before the choice: 1.5 counts as 1 and 2.9 as 2. From 3 upwards the
// @4x images are taken, and the scale stays 4 even at 7.5. Zero and NaN fall back to the plain
// images at scale 1.
TEST(DeviceDensity, FlooredDensityChoosesSuffixAndScale) {
    struct Case {
        double density;
        ImageDensity expected;
    };
    for (const Case& c :
         {Case{0, {"", 1}}, Case{1, {"", 1}}, Case{1.5, {"", 1}}, Case{2, {"@2x", 2}},
          Case{2.9, {"@2x", 2}}, Case{3, {"@4x", 4}}, Case{4, {"@4x", 4}}, Case{7.5, {"@4x", 4}},
          Case{std::nan(""), {"", 1}}}) {
        EXPECT_EQ(imageDensity(c.density), c.expected) << c.density;
    }
}

// The first valid ratio of a font wins, so 3 does not replace 1.5. Fonts that are unknown, or were
// given only unusable ratios, read as Helvetica at ratio 1.
TEST_F(DeviceTest, TheModelIsLowerCaseAndFontsKeepTheirFirstPositiveRatio) {
    EXPECT_EQ(device().platform(), Platform::android);
    EXPECT_EQ(device().model(), "android");

    // This call comes before init and must leave no trace; otherwise the fallback expected next
    // would not appear.
    device().setFont("foo", 1.5);
    EXPECT_EQ(device().getFont("foo"), (FontChoice{"Helvetica", 1})) << "nothing before init";
    device().init();
    device().setFont("foo", 1.5);
    device().setFont("foo", 3);
    // NaN is in the list because every ordered comparison with it is false: a test written as
    // "reject if ratio <= 0" would let it through.
    for (const double wrong : {0.0, -1.0, std::nan("")})
        device().setFont("bar", wrong);
    EXPECT_EQ(device().getFont("foo"), (FontChoice{"foo", 1.5}));
    EXPECT_EQ(device().getFont("bar"), (FontChoice{"Helvetica", 1}));
}

// Changing the returned list must not change the device's own, so music02 shows up only in the
// copy. A name added before init and an empty name are both dropped.
TEST_F(DeviceTest, ChannelListsAreHandedOutAsCopies) {
    device().addMusicChannel("music01");
    EXPECT_TRUE(device().getMusicChannels().empty()) << "nothing before init";
    device().init();
    device().addMusicChannel("music01");
    device().addSoundChannel("sounds");
    device().addSoundChannel("");
    auto copy = device().getMusicChannels();
    copy.push_back("music02");
    EXPECT_EQ(device().getMusicChannels(), std::vector<std::string>{"music01"});
    EXPECT_EQ(device().getSoundChannels(), std::vector<std::string>{"sounds"});
}

// With no host in the settings the device still reports, through a frame, that there is no
// connection. The test waits for that line, not for a fixed number of frames.
TEST_F(DeviceTest, WithoutAReachabilityHostTheNetworkIsUnreachable) {
    device().init();
    ASSERT_TRUE(runUntil([&] { return !lines.empty(); }));
    EXPECT_EQ(lines.back(), "CONNECTION UNAVAILABLE! :-(");
    EXPECT_FALSE(device().isNetworkReachable().reachable);
    EXPECT_EQ(connectionName(device().isNetworkReachable().connection), "no connection");
}

// Until a report comes in, a monitored host reads as unreachable, just like one that was never
// monitored.
TEST_F(DeviceTest, HostsReadAsReachableOnlyOnceAReportSaysSo) {
    const ListeningPort listening;
    // The host is set before the first call of device(), so that the device and its init find it
    // in the settings.
    settings.set(setting::reachabilityHost, listening.host());
    device().init();
    device().monitorHost(listening.host());
    device().monitorHost("");
    EXPECT_FALSE(device().isHostReachable(listening.host())) << "no report yet";
    EXPECT_FALSE(device().isHostReachable("never.monitored"));
    // The host and the network as a whole are answered by separate queries, so each is awaited on
    // its own; one being ready does not promise the other.
    ASSERT_TRUE(runUntil([&] { return device().isHostReachable(listening.host()); }));
    ASSERT_TRUE(runUntil([&] { return device().isNetworkReachable().reachable; }));
    EXPECT_EQ(device().isNetworkReachable().connection, Connection::wifi);
    EXPECT_NE(std::ranges::find(lines, "CONNECTION AVAILABLE! :-)"), lines.end());
}

// Follows one fix from the first request to the end of listening. Until a latitude and a longitude
// have both arrived, reads give the default position.
TEST_F(DeviceTest, APositionFixIsTakenOnceWholeAndRounded) {
    EXPECT_EQ(device().getGPSPosition(), DEFAULT_POSITION);
    EXPECT_TRUE(device().isListeningForLocation());
    // An error is logged and does not end the listening, so a later event can still bring the fix.
    runtime.location.emit({.errorCode = 1, .errorMessage = "no fix"});
    EXPECT_EQ(lines.back(), "device.locationHandler: ERROR - no fix");
    runtime.location.emit({.latitude = 45.123456});
    EXPECT_TRUE(device().isListeningForLocation());
    EXPECT_EQ(device().getGPSPosition(), DEFAULT_POSITION) << "half a fix is no fix";
    // This event carries only a longitude, yet it completes the fix, so the latitude of the event
    // before was kept. Both are rounded to four decimals: 45.123456 becomes 45.1235 and 9.987654
    // becomes 9.9877.
    runtime.location.emit({.longitude = 9.987654});
    EXPECT_FALSE(device().isListeningForLocation());
    EXPECT_EQ(device().getGPSPosition(), (GeoPosition{45.1235, 9.9877}));
    // Listening has ended, so a further event no longer moves the position.
    runtime.location.emit({.latitude = 1, .longitude = 2});
    EXPECT_EQ(device().getGPSPosition(), (GeoPosition{45.1235, 9.9877}));

    device().setGPSPosition(std::nullopt);
    EXPECT_EQ(device().getGPSPosition(), DEFAULT_POSITION);
    EXPECT_TRUE(device().isListeningForLocation()) << "cleared, it listens again";
    // A position set by hand is stored as given: 1.23456 keeps its fifth decimal, unlike a fix
    // that comes from an event.
    device().setGPSPosition(GeoPosition{1.23456, 2});
    EXPECT_EQ(device().getGPSPosition(), (GeoPosition{1.23456, 2}));
}

class SimulatorTest : public DeviceTest {
protected:
    SimulatorTest() : DeviceTest(DeviceKind::simulator) {}
};

// Asking for the position starts no listening on this platform, and the default is all it gives.
TEST_F(SimulatorTest, TheSimulatorNeverListensForAPosition) {
    EXPECT_EQ(device().platformName(), "simulator");
    EXPECT_EQ(device().getGPSPosition(), DEFAULT_POSITION);
    EXPECT_FALSE(device().isListeningForLocation());
}

// The code is made and logged at the first request, and later requests return the same one. A code
// set from outside replaces it.
TEST_F(DeviceTest, TheDeviceCodeIsMadeOnceOfLowerCaseLettersAndDigits) {
    const std::string code = device().getDeviceCode();
    EXPECT_EQ(code.size(), DEVICE_CODE_LENGTH);
    // The parameter is an unsigned char because islower and isdigit are undefined for negative
    // values, which a plain char can hold.
    EXPECT_TRUE(std::ranges::all_of(code, [](unsigned char c) {
        return std::islower(c) || std::isdigit(c);
    })) << code;
    EXPECT_EQ(device().getDeviceCode(), code);
    EXPECT_EQ(lines.back(), "SUBSCRIPTION CODE: " + code);

    device().setDeviceCode("kept0as0it0was0given0to0the0dev0");
    EXPECT_EQ(device().getDeviceCode(), "kept0as0it0was0given0to0the0dev0");
}

// The point is scaled by its parent and then moved: 100 + 2 * 10 = 120 and 50 + 2 * 5 = 60.
// Without an object the result is the origin, whatever point was passed.
TEST_F(DeviceTest, PositionsOrientationAndSwitches) {
    Group& layer = stage.add<Group>();
    layer.setPosition(100, 50);
    layer.scale(2);
    EXPECT_EQ(Device::getObjectAbsPos(&layer, {10, 5}), (Vec2{120, 60}));
    EXPECT_EQ(Device::getObjectAbsPos(nullptr, {10, 5}), (Vec2{0, 0}));

    device().setScreenOrientation("flipped");
    EXPECT_EQ(stage.getAngle(), 180);
    // An unknown orientation name is remembered but does not turn the stage, so the angle stays at
    // the 180 set before.
    device().setScreenOrientation("sideways");
    EXPECT_EQ(stage.getAngle(), 180);
    EXPECT_EQ(device().getScreenOrientation(), "sideways");
    device().setScreenOrientation("normal");
    EXPECT_EQ(stage.getAngle(), 0);

    EXPECT_FALSE(device().vibrate());
    device().enableVibration(true);
    EXPECT_TRUE(device().vibrate());
}

// loadSounds needs an initialised device, since it records the channel names there as well as
// reserving them in the mixer.
TEST_F(DeviceTest, TheSoundStepReservesTheChannelsAndRegistersTheCatalogueUnloaded) {
    Missing missing;
    Audio audio{runtime, folders, missing, AudioOutput::none};
    Mixer mixer{runtime, audio, {480, 320}};
    device().init();
    loadSounds(mixer, device());

    EXPECT_EQ(device().getMusicChannels(), (std::vector<std::string>{"music01", "music02"}));
    EXPECT_EQ(device().getSoundChannels(),
              (std::vector<std::string>{"ambient", "sounds", "coins", "character", "mothership",
                                        "effects"}));
    // Numbers follow the order of reservation, music first: music01 and music02 take 1 and 2, and
    // the six sound channels take 3 to 8, which makes effects the last.
    EXPECT_EQ(mixer.channelIndex("music01"), 1);
    EXPECT_EQ(mixer.channelIndex("effects"), 8);
    EXPECT_TRUE(mixer.isBackgroundMix());
    // The count follows the catalogue, so adding or removing an entry means changing it here.
    EXPECT_EQ(mixer.soundCount(), 52);
    for (const CatalogueEntry& entry : SOUND_CATALOGUE) {
        EXPECT_FALSE(mixer.isLoaded(entry.id)) << entry.id;
        EXPECT_TRUE(mixer.soundFile(entry.id)->path.ends_with(".ogg")) << entry.id;
    }
    // The scratch folder holds no sounds, so any attempt to open one would have left its name
    // among the missing.
    EXPECT_TRUE(missing.names().empty()) << "no file is opened at start-up";
    EXPECT_EQ(mixer.soundFile("GAMELOOP_INDEX")->gain, 1.85);
    EXPECT_EQ(mixer.soundFile("MOTHERSHIP_LAUGHING_SOUND_INDEX")->gain, 2);
    EXPECT_TRUE(mixer.hasSound("PLAY_SOUND_INDEX"));
    EXPECT_FALSE(mixer.play("ZIBBO_SELECT_SOUND_INDEX")) << "not in the catalogue";
}

// Sorting puts equal ids side by side, so adjacent_find reaching the end proves that none is
// repeated.
TEST(SoundCatalogue, EveryIdIsOnceThereAndEveryFileIsInTheResources) {
    std::vector<std::string_view> ids;
    for (const CatalogueEntry& entry : SOUND_CATALOGUE)
        ids.push_back(entry.id);
    std::ranges::sort(ids);
    EXPECT_EQ(std::ranges::adjacent_find(ids), ids.end());
    EXPECT_EQ(soundExtension(Platform::android), "ogg");
    EXPECT_EQ(soundExtension(Platform::windows), "ogg");
    for (const Platform platform :
         {Platform::ios, Platform::macos, Platform::simulator, Platform::unknown})
        EXPECT_EQ(soundExtension(platform), "mp4");
#ifdef WOBBLETREK_RESOURCES
    // Runs only in builds that define the resource folder. The extension is appended directly to
    // the stem, so each stem has to end with its dot, and both formats must exist because the
    // platform decides which one is used.
    for (const CatalogueEntry& entry : SOUND_CATALOGUE) {
        for (const char* extension : {"ogg", "mp4"}) {
            const std::filesystem::path file =
                std::filesystem::path(WOBBLETREK_RESOURCES) / (std::string(entry.stem) + extension);
            EXPECT_TRUE(std::filesystem::exists(file)) << file;
        }
    }
#endif
}

} // namespace
} // namespace wobbletrek
