/// The web pop-up of a login: it reports each address it is about to load, so that its caller can
/// catch the return address, and the login dialog built on it.
#pragma once

#include "engine/core/callback.h"
#include "engine/core/runtime.h"
#include "engine/net/network.h"
#include "engine/system/phone.h"

#include <optional>
#include <string>
#include <string_view>

namespace wobbletrek {

/// Opens an address outside the game's screens: another application or a web page.
class AddressOpener {
public:
    virtual ~AddressOpener() = default;
    /// False when nothing can open it.
    virtual bool openAddress(std::string_view address) = 0;
};

/// The most redirects a pop-up follows before it gives up on a page.
inline constexpr int WEB_POPUP_MAX_HOPS = 10;

/// A desktop has no web view of its own. A page on the loopback interface (the sandbox) is fetched
/// by the engine itself, following its redirects; any other page opens in the player's browser,
/// whence the return address comes back by a second launch of the game.
class WebPopup : public Owner {
public:
    /// Hears each address before it is loaded, the first one included; true stops the pop-up.
    using AddressListener = Callback<bool(const std::string&)>;

    WebPopup(Network& network, PhoneServices& phone, LogSink log = {});

    /// False for an address that is not http or https, or that holds spaces or control
    /// characters. A pop-up already showing is closed first.
    bool show(std::string_view address, AddressListener listener);
    /// Stops loading; the listener hears nothing more.
    void close();
    bool showing() const { return loading_.has_value(); }

private:
    /// Reports the address, then loads it; false when the listener stopped.
    void visit(std::string address, int hops);
    void loaded(const std::string& address, int hops, const HttpResponse& response);
    void log(std::string_view line) const;

    Network& network_;
    PhoneServices& phone_;
    LogSink log_;
    AddressListener listener_;
    std::optional<Network::Id> loading_;
    /// Each show gets its own life, so a closed pop-up's replies are dropped.
    Owner attempt_;
};

/// The social network's login on a desktop: no app can take an app address, the web dialog shows
/// in a pop-up, and the return address, which no browser can load, reopens the game as an `open`
/// system event, as a phone would.
class LoginDialog : public AddressOpener, public Owner {
public:
    LoginDialog(Runtime& runtime, WebPopup& popup) : runtime_(runtime), popup_(popup) {}
    bool openAddress(std::string_view address) override;

private:
    Runtime& runtime_;
    WebPopup& popup_;
};

/// `location` of a redirect read against the address it came from.
std::string resolveAddress(std::string_view base, std::string_view location);

} // namespace wobbletrek
