/// A full-screen framed window with a title and a close button, inside which web content shows.
#pragma once

#include "widgets/button.h"
#include "widgets/kit.h"

#include <functional>
#include <optional>
#include <string>

namespace wobbletrek {

/// What shows the web content inside the frame: the platform's web pop-up, and the microblog
/// client, which opens its own authorisation pop-up in the rectangle it was given.
class WebFrames {
public:
    virtual ~WebFrames() = default;
    virtual void setMicroblogWindow(Box frame) = 0;
    virtual void openWebPopup(Box frame, std::string address) = 0;
    virtual void closeWebPopup() = 0;
};

struct BrowserWindowOptions {
    /// Moved into the window's header; the window enables, disables and disposes it.
    Button* closeButton = nullptr;
    /// Without one the window has no title.
    std::optional<std::string> title;
};

enum class PageKind { browser, microblog };

/// Built disabled; its owner shows and hides it. While enabled it takes every touch on its area,
/// so nothing below it reacts. The close button closes an open page, disables itself and then
/// calls the close callback.
class BrowserWindow : public Group {
public:
    BrowserWindow(WidgetKit& kit, WebFrames& frames, BrowserWindowOptions options);

    void enable();
    void disable();
    void dispose() override;
    void setTitle(std::string text);
    /// A browser page opens `address` in the frame; a microblog page sizes the microblog client's
    /// window to the frame and runs `start`, which opens its pop-up there.
    void loadPage(PageKind kind, std::string address, Action pageCallback = {});
    void loadPage(PageKind kind, const Action& start, Action pageCallback = {});
    void setCloseCallback(TouchCallback callback) { closeCallback_ = std::move(callback); }
    /// Closes an open pop-up and forgets the page callback; nothing when no page is open.
    void cancelPage();

    /// Where the web content shows, in the window's coordinates.
    Box frame() const { return frame_; }
    bool pageOpen() const { return pageOpen_; }
    ShadowText* title() const { return title_.get(); }

private:
    void close(const TouchEvent& event);

    WidgetKit& kit_;
    WebFrames& frames_;
    Size content_;
    double margin_;
    Rect& background_;
    Group& header_;
    Weak<Button> closeButton_;
    Weak<ShadowText> title_;
    Box frame_;
    Action pageCallback_;
    TouchCallback closeCallback_;
    Listener listener_;
    bool pageOpen_ = false;
};

} // namespace wobbletrek
