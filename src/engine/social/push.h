/// The phone's registration for push messages: where a push service is set, the installation gets
/// a token of its own, kept in the documents folder, and hears it as a registration event.
#pragma once

#include "engine/core/callback.h"
#include "engine/core/random.h"
#include "engine/system/files.h"
#include "engine/system/settings.h"

#include <optional>
#include <string>
#include <string_view>

namespace wobbletrek {

class Runtime;

inline constexpr std::string_view PUSH_TOKEN_FILE = "push_token";
inline constexpr std::size_t PUSH_TOKEN_LENGTH = 64;

class PushRegistration : private Owner {
public:
    PushRegistration(Runtime& runtime, const Files& files, const Settings& settings, Random& random)
        : runtime_(runtime), files_(files), settings_(settings), random_(random) {}

    /// With a push host and an application code set, sends the token to `Runtime::notification`
    /// after the dispatch under way; without them nothing happens. True when it will.
    bool registerForPush();

    /// The installation's token: the kept one, else a new one, kept from now on.
    std::string token();

private:
    Runtime& runtime_;
    const Files& files_;
    const Settings& settings_;
    Random& random_;
};

/// A token as we make them: lower-case hexadecimal digits, PUSH_TOKEN_LENGTH of them.
bool isPushToken(std::string_view token);

} // namespace wobbletrek
