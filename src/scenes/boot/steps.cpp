#include "scenes/boot/steps.h"

#include "scenes/services.h"

namespace wobbletrek {
namespace {

// Each step starts the services that it names once they are built; until then it has nothing
// to do, and keeps its place so that the order of the others stands.
void loadTime(Services&) {}
void loadDevice(Services&) {}
void loadDatabase(Services&, const BootFacts&) {}
void loadGamestate(Services&) {}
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
