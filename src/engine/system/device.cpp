#include "engine/system/device.h"

#include "engine/core/text.h"

#include <sys/utsname.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace wobbletrek {
namespace {

inline constexpr std::string_view FALLBACK_LANGUAGE = "en";

constexpr std::array<std::pair<DeviceKind, std::string_view>, 4> KIND_NAMES{{
    {DeviceKind::android, "android"},
    {DeviceKind::ios, "ios"},
    {DeviceKind::desktop, "desktop"},
    {DeviceKind::simulator, "simulator"},
}};

} // namespace

std::optional<DeviceKind> parseDeviceKind(std::string_view word) {
    for (const auto& [kind, name] : KIND_NAMES) {
        if (name == word)
            return kind;
    }
    return std::nullopt;
}

std::string_view deviceKindName(DeviceKind kind) {
    for (const auto& [known, name] : KIND_NAMES) {
        if (known == kind)
            return name;
    }
    return "android";
}

DeviceFacts deviceFacts(DeviceKind kind) {
    utsname machine{};
    std::string system = "Linux", architecture = "unknown";
    if (::uname(&machine) == 0) {
        system = machine.sysname;
        architecture = machine.machine;
    }
    DeviceFacts facts{.kind = kind,
                      .platformName = system,
                      .model = system,
                      .architecture = architecture,
                      .environment = "device"};
    switch (kind) {
    case DeviceKind::android:
        facts.platformName = "Android";
        facts.model = "Android";
        break;
    case DeviceKind::ios:
        facts.platformName = "iPhone OS";
        facts.model = "iPhone";
        break;
    case DeviceKind::simulator:
        facts.environment = "simulator";
        break;
    case DeviceKind::desktop:
        break;
    }
    return facts;
}

std::string preferredLanguage(const Environment& environment) {
    std::optional<std::string> locale;
    for (const std::string_view name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if ((locale = environment.get(name)))
            break;
    }
    if (!locale)
        return std::string(FALLBACK_LANGUAGE);
    // language[_territory][.codeset][@modifier]
    std::string code = lower(locale->substr(0, locale->find_first_of("_.@-")));
    const bool letters =
        std::ranges::all_of(code, [](unsigned char c) { return std::islower(c) != 0; });
    if (code.size() < 2 || code.size() > 3 || !letters || code == "c" || code == "posix")
        return std::string(FALLBACK_LANGUAGE);
    return code;
}

} // namespace wobbletrek
