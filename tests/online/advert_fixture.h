/// A phone with a reachable network, its advert service and the game's advert module, on a
/// virtual clock.
#pragma once

#include "engine/core/missing.h"
#include "engine/display/fonts.h"
#include "engine/system/scratch_folder.h"
#include "online/interstitials.h"
#include "support/loopback_server.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace wobbletrek {

class AdvertsTest : public ::testing::Test {
protected:
    // Runs up to 300 rounds of wait and frame, and stops at the first that finds the network
    // reachable. Running out of rounds raises no failure here, so a test would then start with an
    // unreachable device.
    explicit AdvertsTest(DeviceKind kind = DeviceKind::ios) : kind(kind) {
        host.start();
        settings.set(setting::reachabilityHost, host.host());
        device.init();
        for (int i = 0; i < 300 && !device.isNetworkReachable().reachable; ++i) {
            network.wait(5);
            frame();
        }
    }
    void frame() { runtime.runFrame(runtime.now() + FRAME_TIME); }
    // Sends began and ended at the same point, then settles, so what the tap set going has run by
    // the time the caller checks.
    void tap(Vec2 where) {
        for (const auto phase : {TouchEvent::Phase::began, TouchEvent::Phase::ended})
            display.getCurrentStage().dispatchTouch({.phase = phase, .position = where});
        runtime.settle();
    }
    // Appends to the one events list, so a second call in the same test adds to what the first
    // recorded unless the test clears it.
    InterstitialCallback record() {
        return owner.guarded([this](const InterstitialEvent& event) { events.push_back(event); });
    }

    // Declared ahead of device, whose initialiser reads it through deviceFacts(kind); members are
    // built in declaration order.
    DeviceKind kind;
    /// A listening port on loopback stands for a reachable network.
    testing::LoopbackServer host;
    testing::ScratchFolder scratch;
    Folders folders{
        {.resources = scratch.path(), .documents = scratch.path(), .temporary = scratch.path()}};
    Runtime runtime;
    VirtualClock clock{1'780'000'000'000.0, runtime};
    Settings settings;
    Network network{runtime, folders, clock, settings};
    Random random{5};
    NetManager net{runtime, network, random};
    Fonts fonts;
    Missing missing;
    Display display{runtime, folders, fonts, missing, {}};
    Device device{{.runtime = runtime,
                   .stage = display.getCurrentStage(),
                   .net = net,
                   .settings = settings,
                   .clock = clock,
                   .random = random,
                   .facts = deviceFacts(kind)}};
    AdvertService ads{display};
    // Declared before interstitials, whose log callback writes here, so the list is built first
    // and destroyed later.
    std::vector<std::string> logged;
    Interstitials interstitials{runtime, display, device, ads,
                                [this](std::string_view line) { logged.emplace_back(line); }};
    Owner owner;
    std::vector<InterstitialEvent> events;
};

} // namespace wobbletrek
