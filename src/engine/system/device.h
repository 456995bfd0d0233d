/// What the engine reports about the phone it stands in for: its kind, model and language.
#pragma once

#include "engine/system/environment.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace wobbletrek {

/// The kind of phone that `--device` chooses.
enum class DeviceKind { android, ios, desktop, simulator };

std::optional<DeviceKind> parseDeviceKind(std::string_view word);
std::string_view deviceKindName(DeviceKind kind);

struct DeviceFacts {
    DeviceKind kind = DeviceKind::android;
    /// The platform's own name: "Android", "iPhone OS", or the machine's system name.
    std::string platformName;
    /// "iPhone", "Android", or the machine's system name on a desktop.
    std::string model;
    /// The processor, as the kernel names it ("x86_64").
    std::string architecture;
    /// "device", or "simulator" for the simulator.
    std::string environment;
};

/// The facts of a phone of `kind` running on this machine.
DeviceFacts deviceFacts(DeviceKind kind);

/// The player's language as a bare lower-case code from `LC_ALL`, `LC_MESSAGES` or `LANG`, the
/// first that is set: "it_IT.UTF-8" gives "it". "C", "POSIX" and nothing give "en". As with
/// gettext, where the locale names a language, the list of choices in `LANGUAGE` ("fr:en") comes
/// first: its first entry that the game speaks, when `spoken` says which it does, else its first.
std::string preferredLanguage(const Environment& environment,
                              const std::function<bool(std::string_view)>& spoken = {});

} // namespace wobbletrek
