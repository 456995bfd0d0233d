/// What the hero and the wingmen pick up: coins, flowers, stars, the three power-ups, lives,
/// crystals and combo letters, each counted and applied as it is touched.
#pragma once

#include "engine/core/math.h"
#include "scenes/game/powers.h"
#include "scenes/game/run_records.h"
#include "scenes/game/wingmen.h"

#include <optional>
#include <span>

namespace wobbletrek::game {

/// A combo letter, or an item of one of the counted types.
struct PickupKind {
    std::optional<ItemType> type;
    bool comboLetter() const { return !type; }
};

/// A collectable as the pickups see it; the feeder's figures answer it.
class Collectable {
public:
    virtual ~Collectable() = default;
    /// In content units.
    virtual Vec2 position() const = 0;
    virtual void hide() = 0;
    /// A coin turns to another tier.
    virtual void changePower(int /*tier*/) {}

    /// None for a figure that is not an item.
    std::optional<PickupKind> kind;
    /// Its tier, the letter's index or the crystal's type.
    int power = 1;
    /// Never taken without one.
    std::optional<double> radius;
    bool collected = false;
    /// The level a crystal belongs to.
    std::optional<int> targetLevel;
};

class Pickups {
public:
    Pickups(RunRecords& records, Crew& crew, Stage& stage, Powers& powers, Wingmen& wingmen,
            Purse& purse);

    /// Takes every item the hero, or else a wingman, touches and applies its effect. Nothing is
    /// taken while the hero has no figure.
    void collisionDetection(std::span<Collectable* const> items);

private:
    bool reaches(const Figure& figure, const Collectable& item) const;
    void apply(Collectable& item, std::span<Collectable* const> items,
               std::optional<Millis> previous);
    void takeCoin(int tier, std::optional<Millis> previous);
    void takeLife(int tier);
    void takeCrystal(const Collectable& item);
    void takeLetter(int index, std::span<Collectable* const> items);
    void takeStar();
    /// Whether the player is in the first runs and has never done `used`.
    bool firstRunsWithout(std::string_view used) const;

    RunRecords& records_;
    Crew& crew_;
    Stage& stage_;
    Powers& powers_;
    Wingmen& wingmen_;
    Purse& purse_;
};

} // namespace wobbletrek::game
