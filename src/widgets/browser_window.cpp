/*
 * Lays out a background, a header and a white frame once, then hands the frame's rectangle to
 * whatever shows the web content. Enabling and disabling switch the touches, while loading and
 * cancelling track whether a page is open. The close button ties these together: it cancels the
 * page, disables itself and tells the owner, so the window must be enabled again before the button
 * can be used once more.
 */
#include "widgets/browser_window.h"

namespace wobbletrek {
namespace {

/// The margin unit is this share of the content's height.
constexpr double MARGIN_SHARE = 0.01;
constexpr double TITLE_SIZE = 22;
constexpr Color TOP_GREY{100, 100, 100};
constexpr Color BOTTOM_GREY{50, 50, 50};
constexpr Color FRAME_GREY{140, 140, 140};

} // namespace

// The initialisers depend on the order of the members: the content size feeds the margin, and the
// background needs the size too.
BrowserWindow::BrowserWindow(WidgetKit& kit, WebFrames& frames, BrowserWindowOptions options)
    : kit_(kit), frames_(frames), content_{kit.display.contentWidth(), kit.display.contentHeight()},
      margin_(content_.height * MARGIN_SHARE),
      background_(kit.display.newRect(*this, 0, 0, content_.width, content_.height)),
      header_(kit.display.newGroup(*this)), closeButton_(options.closeButton) {
    background_.setColor(newGradient(TOP_GREY, BOTTOM_GREY, GradientDirection::down));

    if (Button* close = closeButton_.get()) {
        header_.insert(*close);
        close->setReferencePoint(ReferencePoint::topRight);
        close->setPosition(content_.width - margin_, margin_);
        // `this->` is needed because `close` names the button in this block.
        close->setOnRelease(guarded([this](const TouchEvent& event) { this->close(event); }));
    }
    if (options.title) {
        ShadowText& title = kit_.captions.make(header_, std::move(*options.title), TITLE_SIZE);
        title.setColor(WHITE);
        title.setReferencePoint(ReferencePoint::topCenter);
        title.setPosition(content_.width / 2, margin_);
        title_ = title;
    }

    // Measured only now that the button and title are in place; an empty header takes no height.
    const double headerHeight = header_.numChildren() > 0 ? header_.getHeight() : 0;
    const double width = content_.width - 2 * margin_;
    // With a height of 1000 the margin is 10; a header of 50 puts the frame's top at 80 and its
    // height at 910, so it ends at 990, one margin above the bottom.
    const double height = content_.height - 4 * margin_ - headerHeight;
    const double top = 3 * margin_ + headerHeight;
    frame_ = {.left = content_.width / 2 - width / 2, .top = top, .width = width, .height = height};
    Rect& frameRect = kit_.display.newRect(*this, frame_.left, frame_.top, width, height);
    frameRect.setColor(WHITE);
    frameRect.setStrokeColor(FRAME_GREY);
    frameRect.setStrokeWidth(margin_);

    frames_.setMicroblogWindow(frame_);
}

void BrowserWindow::enable() {
    if (!getVisibility()) {
        setVisibility(true);
        setTransparency(1);
    }
    if (Button* close = closeButton_.get())
        close->enable();
    // Cancelling first keeps a single listener when the window is enabled twice.
    listener_.cancel();
    listener_ = background_.touch.add(guarded([] { return true; }));
}

// Touches stop, but an open page stays open and the window stays visible; `cancelPage` and the
// owner see to those.
void BrowserWindow::disable() {
    pageCallback_ = {};
    if (Button* close = closeButton_.get())
        close->disable();
    listener_.cancel();
}

void BrowserWindow::dispose() {
    pageCallback_ = {};
    if (Button* close = closeButton_.get())
        close->dispose();
    listener_.cancel();
}

void BrowserWindow::setTitle(std::string text) {
    ShadowText* title = title_.get();
    if (!title)
        return;
    title->setText(std::move(text));
    // The new text may have another width, so the title is anchored and centred again.
    title->setReferencePoint(ReferencePoint::topCenter);
    title->setPosition(content_.width / 2, margin_);
}

void BrowserWindow::loadPage(PageKind kind, std::string address, Action pageCallback) {
    // A wrong kind or an empty address leaves everything as it was, an open page included.
    if (kind != PageKind::browser || address.empty())
        return;
    pageCallback_ = std::move(pageCallback);
    frames_.openWebPopup(frame_, std::move(address));
    pageOpen_ = true;
}

void BrowserWindow::loadPage(PageKind kind, const Action& start, Action pageCallback) {
    if (kind != PageKind::microblog || !start)
        return;
    pageCallback_ = std::move(pageCallback);
    frames_.setMicroblogWindow(frame_);
    // Set before `start` runs, so that a cancel from within it finds the page open and the flag is
    // not raised again afterwards.
    pageOpen_ = true;
    start();
}

void BrowserWindow::cancelPage() {
    if (!pageOpen_)
        return;
    frames_.closeWebPopup();
    pageCallback_ = {};
    pageOpen_ = false;
}

void BrowserWindow::close(const TouchEvent& event) {
    // The page goes first, so the owner's callback already finds `pageOpen` false.
    cancelPage();
    if (Button* close = closeButton_.get())
        close->disable();
    closeCallback_(event);
}

} // namespace wobbletrek
