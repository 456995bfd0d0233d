#include "engine/social/webpopup.h"

#include "engine/system/url.h"

#include <fmt/format.h>

#include <utility>

namespace wobbletrek {
namespace {

bool isWebAddress(std::string_view address) {
    const auto url = parseUrl(address);
    return url && (url->scheme == "http" || url->scheme == "https") && !url->host.empty();
}

bool redirected(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

/// The address without its query and fragment, which may carry tokens, for the log.
std::string_view withoutQuery(std::string_view address) {
    return address.substr(0, address.find_first_of("?#"));
}

} // namespace

std::string resolveAddress(std::string_view base, std::string_view location) {
    if (location.find("://") != std::string_view::npos || parseUrl(location))
        return std::string(location);
    const auto url = parseUrl(base);
    if (!url)
        return std::string(location);
    std::string origin = url->scheme + "://" + url->host;
    if (url->port)
        origin += ":" + std::to_string(*url->port);
    if (location.starts_with("/"))
        return origin + std::string(location);
    const std::string_view path = url->path.empty() ? std::string_view("/") : url->path;
    return origin + std::string(path.substr(0, path.rfind('/') + 1)) + std::string(location);
}

WebPopup::WebPopup(Network& network, PhoneServices& phone, LogSink log)
    : network_(network), phone_(phone), log_(std::move(log)) {}

bool WebPopup::show(std::string_view address, AddressListener listener) {
    close();
    if (!isOpenableAddress(address) || !isWebAddress(address)) {
        log("WEB POPUP REFUSED");
        return false;
    }
    listener_ = std::move(listener);
    visit(std::string(address), 0);
    return true;
}

void WebPopup::close() {
    attempt_.revoke();
    if (loading_)
        network_.cancel(*loading_);
    loading_.reset();
    listener_ = {};
}

void WebPopup::visit(std::string address, int hops) {
    loading_.reset();
    if (listener_(address)) {
        close();
        return;
    }
    if (!isWebAddress(address) || !isOpenableAddress(address)) {
        log("WEB POPUP CANNOT LOAD THE ADDRESS");
        close();
        return;
    }
    const auto url = parseUrl(address);
    if (!isLoopback(*url)) {
        // Only the player's browser may talk to a real host for them.
        log(fmt::format("WEB POPUP OPENS IN THE BROWSER: {}", withoutQuery(address)));
        phone_.openURL(address);
        close();
        return;
    }
    loading_ =
        network_.request({.url = address, .maxRedirects = 0},
                         attempt_.guarded([this, address, hops](const HttpResponse& response) {
                             loaded(address, hops, response);
                         }));
}

void WebPopup::loaded(const std::string& address, int hops, const HttpResponse& response) {
    loading_.reset();
    const std::string* location = response.header("location");
    if (redirected(response.status) && location && !location->empty()) {
        if (hops + 1 > WEB_POPUP_MAX_HOPS) {
            log("WEB POPUP: TOO MANY REDIRECTS");
            close();
            return;
        }
        visit(resolveAddress(address, *location), hops + 1);
        return;
    }
    // A page that leads nowhere: on a phone the player would read it and close the pop-up.
    log(fmt::format("WEB POPUP SHOWS A PAGE: {} {}", response.status, withoutQuery(address)));
}

void WebPopup::log(std::string_view line) const {
    if (log_)
        log_(line);
}

bool LoginDialog::openAddress(std::string_view address) {
    return popup_.show(address, guarded([this](const std::string& next) {
                           if (isWebAddress(next))
                               return false;
                           runtime_.system.emit({.type = SystemEvent::Type::open, .url = next});
                           return true;
                       }));
}

} // namespace wobbletrek
