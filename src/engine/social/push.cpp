/*
 * Gives the installation its push token: registerForPush queues an event, and the token is read or
 * made only when that event is sent.
 */
#include "engine/social/push.h"

#include "engine/core/runtime.h"

#include <algorithm>

namespace wobbletrek {

bool isPushToken(std::string_view token) {
    return token.size() == PUSH_TOKEN_LENGTH && std::ranges::all_of(token, [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

bool PushRegistration::registerForPush() {
    if (!settings_.has(setting::pushHost) || !settings_.has(setting::pushAppCode))
        return false;
    runtime_.defer(guarded([this] {
        runtime_.notification.emit(NotificationEvent{
            .type = NotificationEvent::Type::remoteRegistration, .token = token()});
    }));
    return true;
}

std::string PushRegistration::token() {
    // The kept text must match exactly: with a trailing newline it has 65 characters, fails
    // isPushToken, and a new token is written over it.
    if (const auto kept = files_.read(PUSH_TOKEN_FILE, Folder::documents)) {
        if (isPushToken(*kept))
            return *kept;
    }
    static constexpr std::string_view DIGITS = "0123456789abcdef";
    std::string made;
    for (std::size_t i = 0; i < PUSH_TOKEN_LENGTH; ++i)
        made += DIGITS[static_cast<std::size_t>(random_.random(0, 15))];
    files_.write(PUSH_TOKEN_FILE, Folder::documents, made);
    return made;
}

} // namespace wobbletrek
