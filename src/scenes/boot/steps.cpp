#include "scenes/boot/steps.h"

#include "scenes/services.h"

#include <algorithm>
#include <cctype>

namespace wobbletrek {
namespace {

void loadTime(Services& s) {
    s.time.init();
}

void loadDevice(Services& s) {
    s.gamestate.setDeviceState(s.engine.config().device != DeviceKind::simulator);
    std::string model = s.device.model();
    std::ranges::transform(model, model.begin(), [](unsigned char c) { return std::tolower(c); });
    s.device.setModelSubdir(model.find("ipad") != std::string::npos ? "ipad" : "iphone");
    s.device.init();
}

// Opens the save once its loader is built; the facts say whether to place a fresh copy.
void loadDatabase(Services&, const BootFacts&) {}

void loadGamestate(Services& s) {
    s.gamestate.init();
}
// The steps below start services that are not built yet; until then each keeps its place, so
// that the order of the others stands.
void loadSounds(Services&) {}
void loadConfiguration(Services&) {}
void loadLocales(Services&) {}
void loadLevels(Services&) {}
void loadStore(Services&) {}
void loadSocial(Services&) {}
void loadItems(Services&) {}
void loadWeather(Services&) {}
void loadDaily(Services&) {}
void loadInterstitials(Services&) {}

} // namespace

std::vector<BootStep> startupSteps(Services& services, const BootFacts& facts) {
    Services* s = &services;
    const BootFacts* known = &facts;
    const auto step = [s](std::string name, void (*work)(Services&)) {
        return BootStep{std::move(name), [s, work] { work(*s); }};
    };
    return {
        step("loadTime", loadTime),
        step("loadDevice", loadDevice),
        {"loadDatabase", [s, known] { loadDatabase(*s, *known); }},
        step("loadGamestate", loadGamestate),
        step("loadSounds", loadSounds),
        step("loadConfiguration", loadConfiguration),
        step("loadLocales", loadLocales),
        step("loadLevels", loadLevels),
        step("loadStore", loadStore),
        step("loadSocial", loadSocial),
        step("loadItems", loadItems),
        step("loadWeather", loadWeather),
        step("loadDaily", loadDaily),
        step("loadInterstitials", loadInterstitials),
    };
}

void startMusic(Services&) {}

} // namespace wobbletrek
