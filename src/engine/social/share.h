/// The phone's mail and share pop-ups: a mail opens in the player's own mail program through a
/// mailto address, and sharing to a service, which a desktop cannot do, says so in an alert.
#pragma once

#include "engine/core/callback.h"
#include "engine/core/folder.h"

#include <string>
#include <string_view>
#include <vector>

namespace wobbletrek {

class Alerts;
class PhoneServices;

struct MailAttachment {
    Folder baseDir = Folder::temporary;
    std::string filename;
    std::string type = "image";
};

struct MailMessage {
    std::vector<std::string> to;
    std::vector<std::string> cc;
    std::string subject;
    bool isBodyHtml = true;
    std::string body;
    /// A mailto address cannot carry files: the mail program opens without them.
    std::vector<MailAttachment> attachment;
};

/// "mailto:a@x,b@y?cc=...&subject=...&body=...", every part encoded. An address holding anything
/// but the characters of a plain mail address is left out, so that no field can be smuggled in.
std::string mailtoAddress(const MailMessage& message);

/// What a share asks for.
struct ShareRequest {
    /// "twitter" or "facebook".
    std::string service;
    std::string message;
    std::string url;
};

class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    /// Opens the mail pop-up; false when nothing could open it.
    virtual bool mail(const MailMessage& message) = 0;
    /// Shares through the platform; `shared` hears whether it was. Where the platform cannot
    /// share, an alert says so and `shared` is never called.
    virtual void share(const ShareRequest& request, Callback<void(bool)> shared) = 0;
};

/// The desktop's pop-ups.
class SharePopups : public ShareSheet {
public:
    SharePopups(PhoneServices& phone, Alerts& alerts) : phone_(phone), alerts_(alerts) {}

    bool mail(const MailMessage& message) override;
    void share(const ShareRequest& request, Callback<void(bool)> shared) override;

private:
    PhoneServices& phone_;
    Alerts& alerts_;
};

} // namespace wobbletrek
