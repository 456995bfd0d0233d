/// One tab of the leaderboard: a background that stays, and the rows or cells that it builds when
/// it is first shown and drops again when the page is closed.
#pragma once

#include "engine/core/callback.h"
#include "engine/display/group.h"
#include "scenes/menu/leaderboard_rules.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wobbletrek {

class Button;
class Image;
class Rect;
class Services;
class ShadowText;
struct TextStyle;

namespace menu {

class PageHost;

/// What the tabs share with the panel that holds them; the share buttons' callbacks end with it.
struct LeaderboardShared : Owner {
    LeaderboardShared(PageHost& page, Services& all, LeaderboardGeometry measures)
        : host(page), services(all), geometry(measures) {}

    PageHost& host;
    Services& services;
    LeaderboardGeometry geometry;
    std::vector<RankEntry> ranks;
    /// The friends and the player, as the last refresh gave them and the last sort left them.
    std::vector<FriendStruct> friends;
    bool withFacebook = false;
    bool withGameCenter = false;
    /// Only there do the rows and the summary carry share buttons.
    bool sharing = false;

    /// The level page shows the same list, in the order the last sort left.
    void shareWithLevels();
    /// Saves the screen and opens the share sheet of "facebook" or "twitter" with the message.
    void share(std::string_view service, const std::string& message);
    /// A share button on the small plate: "leaderboard_facebook_button" or the microblog's.
    Button& shareButton(Group& parent, std::string name, std::string_view key, Color tint,
                        Size size, std::string_view service, std::function<std::string()> message);
    /// A picture from the temporary folder, or null when it is missing or does not decode.
    Image* download(Group& parent, const std::string& file);
    /// A shadowed text in the game's font, or in the system's when the game's lacks a character.
    ShadowText& text(Group& parent, const std::string& words, double size, bool shadow = true);
    /// Refitted so that its width stays within `limit`, never enlarged.
    static void fit(DisplayObject& object, double limit);
};

class LeaderboardTab : public Group {
public:
    LeaderboardTab(LeaderboardShared& shared, LeaderboardTabKind kind);

    LeaderboardTabKind kind() const { return kind_; }
    std::string_view tabName() const { return menu::tabName(kind_); }

    /// Builds the rows or cells when there are none.
    virtual void populate() = 0;
    /// Drops what `populate` built; the background stays.
    void depopulate();
    /// Once until `deactivate`: built, and its share buttons enabled.
    void activate();
    void deactivate();
    /// Disposes the rows' buttons and masks; the tab forgets its scrollable.
    void dispose() override;

    /// The group a drag moves, while the tab is built.
    Group* scrollable() const { return scrollable_; }
    double scrollDistance() const { return scrollDistance_; }
    bool canScroll() const { return canScroll_; }
    bool populated() const { return populated_; }
    bool activated() const { return activated_; }
    /// Where a drag found the scrollable when it began.
    double startY = 0;
    /// The offset that centres the player's row; friend tabs only.
    std::optional<double> playerY;

    /// The room a scrollable has below the tab's top.
    double room() const;
    /// Where a drag may take the scrollable.
    ScrollRange range() const;
    /// Moves the scrollable to `offset`; rows and cells wholly out of the room are not drawn, so
    /// that a long list costs no more a frame than a short one.
    void scrollTo(double offset);

protected:
    virtual void activateRows(bool on) = 0;
    virtual void disposeRows() = 0;
    /// Takes the new scrollable and whether it is taller than its room; a shorter rebuild can no
    /// longer be dragged.
    void built(Group& scrollable, double height, double distance);

    LeaderboardShared& shared_;

private:
    LeaderboardTabKind kind_;
    Rect& background_;
    Group* scrollable_ = nullptr;
    double scrollHeight_ = 0;
    double scrollDistance_ = 0;
    bool canScroll_ = false;
    bool populated_ = false;
    bool activated_ = false;
};

} // namespace menu
} // namespace wobbletrek
