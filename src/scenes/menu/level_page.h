/// The level carousel of the menu: one block per level, to fly an unlocked level or buy a locked
/// one with coins.
#pragma once

#include "online/friends.h"
#include "scenes/menu/pages.h"

#include <optional>
#include <string>
#include <vector>

namespace wobbletrek {

class Button;
class Database;
class GameState;
class Store;
class Slider;

namespace menu {

class DescriptionText;
class LevelBlock;

/// What buying a level gives besides the level: a bigger flight team and a sky mode.
struct LevelGifts {
    /// The new number of pilots flying together, when it grows.
    std::optional<int> maxInFlight;
    /// The store item of the sky mode given free.
    std::optional<int> skyItem;
};
LevelGifts levelGifts(int level, int maxInFlight, int simulationLevel);

/// What buying a level writes through.
struct LevelPurchase {
    Database& database;
    GameState& gamestate;
    Store& store;
};
/// Buys every level up to `level` together with its gifts, in one commit. False when it could
/// not be bought or saved: then nothing of it is kept, in the save or in what is held in memory.
bool buyLevel(int level, const LevelGifts& gifts, LevelPurchase progress);

/// At most this many friends' pictures stand on one block.
inline constexpr std::size_t PICTURES_PER_BLOCK = 8;
/// The picture files of the friends who have reached `level`, in the list's order.
std::vector<std::string> picturesOnLevel(const std::vector<FriendStruct>& friends, int level);

/// A level's name as its block shows it: upper case, a word a line; none for three words or more.
std::vector<std::string> nameLines(std::string_view name);

class LevelPage final : public Page {
public:
    explicit LevelPage(PageHost& host);

    PageId id() const override { return PageId::levels; }
    void enterPage() override;
    void exitPage(std::string_view target) override;
    BackKey back() override;
    void load() override;
    void coinsChanged() override;
    CoinDisplay* coinDisplay() override { return coins_; }
    void dispose() override;

    /// Makes a level the current block, as the scene does for the level last played.
    void showLevel(int level);

    Slider& slider() { return *slider_; }
    DescriptionText& description() { return *description_; }
    Button& backButton() { return *backButton_; }
    Group& crystals() { return *crystals_; }
    const std::vector<FriendStruct>& friends() const { return friends_; }
    /// The friends whose pictures the blocks built from now on show.
    void useFriends(std::vector<FriendStruct> friends) { friends_ = std::move(friends); }

    // The block handlers; each acts for the current block's level only.
    void touchLevel(int level);
    void unlockLevel(int level);
    void freeCoins(int level);
    void buyCoins(int level);

private:
    friend class LevelBlock;

    void describe(int level, int status);
    void buy(int level);
    void showGifts(const LevelGifts& gifts);

    PageHost& host_;
    Services& services_;
    Group& group_;
    Slider* slider_ = nullptr;
    DescriptionText* description_ = nullptr;
    Button* backButton_ = nullptr;
    CoinDisplay* coins_ = nullptr;
    Group* crystals_ = nullptr;
    std::vector<FriendStruct> friends_;
};

} // namespace menu
} // namespace wobbletrek
