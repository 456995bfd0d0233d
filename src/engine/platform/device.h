/// Which phone the engine plays: it decides what the engine reports and which keys exist.
#pragma once

#include <optional>
#include <string_view>

namespace wobbletrek {

enum class Device { android, ios, desktop, simulator };

constexpr std::string_view deviceName(Device device) {
    switch (device) {
    case Device::ios:
        return "ios";
    case Device::desktop:
        return "desktop";
    case Device::simulator:
        return "simulator";
    case Device::android:
        break;
    }
    return "android";
}

constexpr std::optional<Device> parseDevice(std::string_view word) {
    for (const Device device : {Device::android, Device::ios, Device::desktop, Device::simulator})
        if (deviceName(device) == word)
            return device;
    return std::nullopt;
}

} // namespace wobbletrek
