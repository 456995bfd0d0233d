#include "engine/social/share.h"

#include "engine/native/alerts.h"
#include "engine/system/phone.h"
#include "engine/system/url.h"

#include <algorithm>
#include <cctype>

namespace wobbletrek {
namespace {

/// Letters, digits and the few marks of an everyday mail address, with one "@" inside.
bool isPlainMailAddress(std::string_view address) {
    const auto at = address.find('@');
    if (at == std::string_view::npos || at == 0 || at + 1 == address.size() ||
        address.find('@', at + 1) != std::string_view::npos)
        return false;
    return std::all_of(address.begin(), address.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '@' || c == '.' || c == '-' || c == '_' || c == '+';
    });
}

std::string joinAddresses(const std::vector<std::string>& addresses) {
    std::string out;
    for (const auto& address : addresses) {
        if (!isPlainMailAddress(address))
            continue;
        if (!out.empty())
            out += ',';
        // Plain already; only "+" would read as a space in the query of some mail programs.
        for (const char c : address)
            out += c == '+' ? std::string("%2B") : std::string(1, c);
    }
    return out;
}

std::string_view serviceTitle(std::string_view service) {
    return service == "twitter" ? "Twitter" : service == "facebook" ? "Facebook" : "Share";
}

} // namespace

std::string mailtoAddress(const MailMessage& message) {
    std::string address = "mailto:" + joinAddresses(message.to);
    char joint = '?';
    const auto add = [&](std::string_view name, const std::string& value) {
        if (value.empty())
            return;
        address += joint;
        address += std::string(name) + "=" + value;
        joint = '&';
    };
    add("cc", joinAddresses(message.cc));
    add("subject", urlEncode(message.subject));
    add("body", urlEncode(message.body));
    return address;
}

bool SharePopups::mail(const MailMessage& message) {
    return phone_.openURL(mailtoAddress(message));
}

void SharePopups::share(const ShareRequest& request, Callback<void(bool)> /*shared*/) {
    // A desktop has no share pop-up of its own.
    const std::string title(serviceTitle(request.service));
    alerts_.show(title,
                 request.service == "twitter" ? "Cannot tweet! Sorry!" : "Cannot share! Sorry!",
                 {"Ok"});
}

} // namespace wobbletrek
