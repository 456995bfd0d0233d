/// The short wait between choosing a level and the start of its run: a spinner, a caption and a
/// tip, with an advert now and then.
#pragma once

#include "engine/core/timers.h"
#include "scenes/menu/pages.h"

#include <optional>
#include <string>
#include <vector>

namespace wobbletrek {

struct InterstitialEvent;
class ShadowText;

namespace menu {

/// The plain wait, the longest wait with an advert up, and the pause after an advert closed.
inline constexpr Millis LOAD_WAIT = 2750;
inline constexpr Millis ADVERT_WAIT = 20000;
inline constexpr Millis AFTER_ADVERT = 1000;

/// The place, from 1, of the tip that follows tip `last` in a list of `count`; none for no tips.
std::optional<int> nextTip(int last, int count);
/// Whether the wait shows an advert: only with the tutorial off and one cached.
bool showsAdvert(int tutorialSwitch, bool advertCached);

class LoadingPage final : public Page {
public:
    explicit LoadingPage(PageHost& host);

    PageId id() const override { return PageId::load; }
    void enterPage() override;
    /// Builds the flight team for the run, then leaves.
    void exitPage(std::string_view target) override;
    /// No way back once a run is on its way.
    BackKey back() override { return {}; }
    void dispose() override;

    Group& group() { return group_; }
    bool gone() const { return gone_; }
    /// Hidden and ready to be entered again, when the run could not start after all.
    void rewind();

private:
    void onAdvert(const InterstitialEvent& event);
    void wait(Millis delay);
    void go();
    /// The tip stands under the caption, whatever height the caption's language gives it.
    void placeTips();

    PageHost& host_;
    Services& services_;
    Group& group_;
    DisplayObject* spinner_ = nullptr;
    ShadowText* caption_ = nullptr;
    std::vector<ShadowText*> tips_;
    Timer timer_;
    std::optional<int> spin_;
    bool gone_ = false;
    bool entered_ = false;
};

} // namespace menu
} // namespace wobbletrek
