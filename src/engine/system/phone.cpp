/*
 * Checks web and mail addresses before handing them to xdg-open, and stands in for vibration with
 * a log line.
 */
#include "engine/system/phone.h"

#include "engine/system/url.h"

#include <algorithm>

namespace wobbletrek {

bool isOpenableAddress(std::string_view address) {
    // Spaces and control characters are refused, while bytes above 0x7f pass, so UTF-8 is accepted
    // here.
    const bool printable =
        std::ranges::all_of(address, [](unsigned char c) { return c > 0x20 && c != 0x7f; });
    // A leading dash would read as an option to the opener.
    if (!printable || address.empty() || address.front() == '-')
        return false;
    const auto url = parseUrl(address);
    if (!url)
        return false;
    // A mail address has no host, so its path must be filled instead.
    if (url->scheme == "mailto")
        return !url->path.empty();
    return (url->scheme == "http" || url->scheme == "https") && !url->host.empty();
}

bool PhoneServices::openURL(std::string_view address) {
    if (!isOpenableAddress(address)) {
        if (log_)
            log_("OPEN URL REFUSED");
        return false;
    }
    return spawner_.spawn({"xdg-open", std::string(address)});
}

void PhoneServices::vibrate() {
    if (log_)
        log_("VIBRATE");
}

} // namespace wobbletrek
