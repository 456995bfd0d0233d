/// Video adverts of one provider, shown through the phone's advert service by whoever loads it.
#pragma once

#include "engine/social/adverts.h"
#include "engine/system/phone.h"

#include <optional>
#include <string>
#include <string_view>

namespace wobbletrek {

class AdvertManager : private Owner {
public:
    explicit AdvertManager(AdvertService& ads, LogSink log = {})
        : ads_(ads), log_(std::move(log)) {}

    /// Once it has worked: only the video network with an application id initialises.
    void init(std::string_view provider, std::optional<std::string> appId, AdvertListener listener);
    bool initialised() const { return initialised_; }
    void setListener(AdvertListener listener) { listener_ = std::move(listener); }
    /// False, and an error event to the listener, before a working `init` or without a type.
    bool show(std::string_view type, AdvertShowOptions options = {});
    void hide() { ads_.hide(); }

private:
    void heard(const AdvertEvent& event);

    AdvertService& ads_;
    LogSink log_;
    bool initialised_ = false;
    std::string provider_;
    AdvertListener listener_;
};

} // namespace wobbletrek
