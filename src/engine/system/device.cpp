/*
 * Maps device kinds to words and back, describes the phone that a kind stands for, and picks the
 * player's language from the locale variables. The facts start from what uname says of the host
 * and are then overridden by kind. For the language, languageCode reduces each locale string to a
 * bare code or nothing, and preferredLanguage weighs those codes.
 */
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

/// The language of language[_territory][.codeset][@modifier]; none for "C", "POSIX" and anything
/// that is no language's code.
std::optional<std::string> languageCode(std::string_view locale) {
    // Without a separator the whole string is kept. "pt_BR.UTF-8" gives "pt", while "C.UTF-8"
    // gives "c", which the length check drops.
    std::string code = lower(locale.substr(0, locale.find_first_of("_.@-")));
    const bool letters =
        std::ranges::all_of(code, [](unsigned char c) { return std::islower(c) != 0; });
    if (code.size() < 2 || code.size() > 3 || !letters || code == "c" || code == "posix")
        return std::nullopt;
    return code;
}

// Both lookups below walk this table, so a new kind needs an entry here to be parsed and named.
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
    // These values stand if uname fails.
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
    // Android and iOS replace only the names and keep the host's architecture; the other two kinds
    // keep the host's system name as well.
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

std::string preferredLanguage(const Environment& environment,
                              const std::function<bool(std::string_view)>& spoken) {
    std::optional<std::string> locale;
    for (const std::string_view name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        // An empty variable reads as unset, so an empty LC_ALL lets LC_MESSAGES decide.
        if ((locale = environment.get(name)))
            break;
    }
    const std::optional<std::string> fromLocale = locale ? languageCode(*locale) : std::nullopt;
    // The first variable set decides alone: LC_ALL=C gives "en" even when LANG is it_IT or
    // LANGUAGE lists choices.
    if (!fromLocale)
        return std::string(FALLBACK_LANGUAGE);
    std::optional<std::string> first;
    const std::string choices = environment.get("LANGUAGE").value_or("");
    for (std::string_view rest = choices; !rest.empty();) {
        // Both minimums handle the last entry, which has no colon after it: find gives npos, the
        // entry runs to the end, and rest becomes empty, which ends the loop.
        const std::size_t colon = std::min(rest.find(':'), rest.size());
        const auto code = languageCode(rest.substr(0, colon));
        rest.remove_prefix(std::min(colon + 1, rest.size()));
        if (code && (!spoken || spoken(*code)))
            return *code;
        // Entries that give no code leave this empty. For "C:fr:en" with only English spoken, "fr"
        // is remembered and "en" returned.
        if (!first)
            first = code;
    }
    // None of them is spoken: as gettext, the texts stay in the language they were written in.
    return first.value_or(*fromLocale);
}

} // namespace wobbletrek
