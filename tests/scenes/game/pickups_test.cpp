/*
 * Checks what happens when the crew flies into coins, powers, stars, lives, crystals and letters.
 * Items are placed by hand at or near the hero's pick-up point and passed to
 * pickups.collisionDetection, and the effects are read from the game variables and from the
 * recording hero, stage and purse of the Flight fixture. Time moves only when a test changes
 * stage.clock, so chains and durations are exact. Powers do not run out by themselves here:
 * frameStep has to be called to end them.
 */
#include "crew_fixture.h"
#include "scenes/game/flight.h"
#include "shell/parameters.h"

#include <gtest/gtest.h>

namespace wobbletrek::game {
namespace {

using testing::Flight;

/// An item of the feeder, placed by the test.
class Item : public Collectable {
public:
    // A type of nullopt makes the item a letter, with the tier as its index. Kind, power and
    // radius belong to the base class, so they are assigned in the body and not in the initializer
    // list.
    Item(std::optional<ItemType> type, int tier, Vec2 at, double r = 10) : at(at) {
        kind = PickupKind{type};
        power = tier;
        radius = r;
    }
    Vec2 position() const override { return at; }
    void hide() override { hidden = true; }
    void changePower(int tier) override { power = tier; }
    Vec2 at;
    bool hidden = false;
};

/// Takes one item placed at the hero's pick-up point.
struct PickupFlight : Flight {
    // The hero picks up 22 to the left of its centre, so an item put here is at distance zero.
    Vec2 near() const { return hero.at - Vec2{22, 0}; }
    Item& take(std::optional<ItemType> type, int tier) {
        // The item is owned through a pointer, so the reference returned stays good while later
        // calls make the vector grow. Anything to be set on an item before it is taken cannot go
        // through take().
        items.push_back(std::make_unique<Item>(type, tier, near()));
        Collectable* one = items.back().get();
        pickups.collisionDetection(std::span(&one, 1));
        return *items.back();
    }
    std::vector<std::unique_ptr<Item>> items;
};

TEST(Pickups, TheHeroReachesWithItsNoseAndWingmenTakeAllButLetters) {
    PickupFlight flight;
    // 22 left of the hero's centre, radius 10 + 44 away: taken; 0.1 further: not.
    Item edge(ItemType::flower, 1, flight.near() + Vec2{0, 54});
    // The reach is 10 + 44 = 54 and the limit itself counts: 54 is taken, 54.1 is not.
    Item beyond(ItemType::flower, 1, flight.near() + Vec2{0, -54.1});
    std::vector<Collectable*> items{&edge, &beyond};
    flight.pickups.collisionDetection(items);
    EXPECT_TRUE(edge.collected && edge.hidden);
    EXPECT_FALSE(beyond.collected);
    EXPECT_EQ(flight.vars().collected_objects.at(ItemType::flower, 1).amount, 1);

    // A wingman at the far item takes it; a letter there stays for the hero alone.
    flight.addWingman(2, beyond.at + Vec2{22, 0});
    Item letter(std::nullopt, 1, beyond.at);
    items.push_back(&letter);
    flight.pickups.collisionDetection(items);
    EXPECT_TRUE(beyond.collected);
    EXPECT_FALSE(letter.collected);

    // Without a hero figure nothing is taken, not even by wingmen.
    Item late(ItemType::coin, 1, beyond.at);
    // The wingman is still in place over the coin, so only the missing hero figure can be what
    // stops the pick-up.
    flight.crew.hero.figure = nullptr;
    std::vector<Collectable*> again{&late};
    flight.pickups.collisionDetection(again);
    EXPECT_FALSE(late.collected);
}

TEST(Pickups, CoinsClimbTheScaleUntilAGapOrTheBoost) {
    PickupFlight flight;
    const auto pitch = [&] { return flight.stage.lastCue("COIN_SOUND_INDEX").pitch; };
    flight.take(ItemType::coin, 2);
    EXPECT_DOUBLE_EQ(pitch(), 1.01);
    // Gaps of 500 milliseconds continue the climb from 1.01 to 1.1408 and 1.2816, while the gap of
    // 800 further down drops it back to 1.01.
    flight.stage.clock += 500;
    flight.take(ItemType::coin, 2);
    EXPECT_DOUBLE_EQ(pitch(), 1.1408);
    flight.stage.clock += 500;
    flight.take(ItemType::coin, 2);
    EXPECT_DOUBLE_EQ(pitch(), 1.2816);
    flight.stage.clock += 800;
    flight.take(ItemType::coin, 2);
    EXPECT_DOUBLE_EQ(pitch(), 1.01);
    // Each coin of tier 2 fills the star meter by 0.01 while the boost is off.
    EXPECT_DOUBLE_EQ(flight.vars().boostProgress, 0.04);

    // These coins come only 100 milliseconds apart, yet the pitch stays at its lowest and the
    // meter at 0.04. They are still counted: 4 before the boost and 2 in it make 6.
    flight.vars().onBoost = true;
    flight.stage.clock += 100;
    flight.take(ItemType::coin, 2);
    flight.stage.clock += 100;
    flight.take(ItemType::coin, 2);
    EXPECT_DOUBLE_EQ(pitch(), 1.01);
    EXPECT_DOUBLE_EQ(flight.vars().boostProgress, 0.04);
    EXPECT_EQ(flight.vars().collected_objects.at(ItemType::coin, 2).amount, 6);
}

/// Runs the frame step at `now` and switches off what ran out, as the scene does.
void frameStep(Flight& flight, Millis now) {
    flight.stage.clock = now;
    // updateSpeedAndPowers only reports which powers have run out; setCharacterPhase is what ends
    // them on the figures, so both calls are needed. Expiry goes by `now`, so one step with the
    // usual dt may jump seconds ahead.
    const SpeedReport report = updateSpeedAndPowers(
        flight.vars(), {.baseSpeed = flight.records.baseSpeed, .now = now, .dt = 33});
    for (PowerFlag power : report.switchOff)
        flight.powers.setCharacterPhase(power, false);
}

TEST(Pickups, EachPowerRunsItsTiersDurationOnTheFlight) {
    // Pointers to members let one loop check different powers: `flag` is the switch in the game
    // variables and `visual` the duration a figure was given, which is empty while the power is
    // off.
    struct Case {
        ItemType type;
        int tier;
        Millis duration;
        bool GameVars::*flag;
        std::optional<Millis> testing::RecordingFigure::*visual;
        bool onWingmen;
    };
    const Case cases[] = {
        {ItemType::shield, 1, 5000, &GameVars::onShield, &testing::RecordingFigure::shieldFor,
         true},
        {ItemType::shield, 3, 12000, &GameVars::onShield, &testing::RecordingFigure::shieldFor,
         true},
        {ItemType::cloak, 2, 8000, &GameVars::onCloak, &testing::RecordingFigure::cloakFor, true},
        {ItemType::magnet, 3, 8000, &GameVars::onMagnet, &testing::RecordingFigure::magnetFor,
         false},
        {ItemType::magnet, 4, 12000, &GameVars::onMagnet, &testing::RecordingFigure::magnetFor,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type) * 10 + c.tier);
        PickupFlight flight;
        auto& wingman = flight.addWingman(2, {300, 200});
        // Read before the pick-up, as the power's time counts from the clock at that moment.
        const Millis start = flight.stage.clock;
        flight.take(c.type, c.tier);
        EXPECT_TRUE(flight.vars().*c.flag);
        EXPECT_TRUE(flight.vars().onPower);
        EXPECT_EQ(flight.hero.*c.visual, c.duration);
        EXPECT_EQ((wingman.*c.visual).has_value(), c.onWingmen);

        // A shield of 5000 must still be on at 4999 and be gone at 5001; the exact end is left
        // open.
        frameStep(flight, start + c.duration - 1);
        EXPECT_TRUE(flight.vars().*c.flag);
        frameStep(flight, start + c.duration + 1);
        EXPECT_FALSE(flight.vars().*c.flag);
        EXPECT_FALSE(flight.vars().onPower);
        EXPECT_FALSE((flight.hero.*c.visual).has_value());
        EXPECT_FALSE((wingman.*c.visual).has_value());
    }
}

TEST(Pickups, ARefusedPowerIsCountedAndItsTimeStretchesOneOfItsKind) {
    PickupFlight flight;
    const Millis start = flight.stage.clock;
    flight.take(ItemType::shield, 1);
    // A mark on the running shield: it would not be expected to survive if the second one really
    // started anew.
    flight.vars().shieldAbsorbedDamage = 0.5;

    // A cloak under the shield does nothing but count.
    flight.stage.clock = start + 1000;
    flight.take(ItemType::cloak, 1);
    EXPECT_FALSE(flight.vars().onCloak);
    EXPECT_FALSE(flight.hero.cloakFor);
    EXPECT_EQ(flight.vars().collected_objects.at(ItemType::cloak, 1).amount, 1);

    // A second shield of the tier is refused, yet the running one now lasts from it.
    flight.stage.clock = start + 3000;
    flight.take(ItemType::shield, 1);
    EXPECT_DOUBLE_EQ(flight.vars().shieldAbsorbedDamage, 0.5);
    // The first shield alone would end at 5000. The one met at 3000 moves the end to 3000 + 5000 =
    // 8000, so it is on at 5001 and off at 8001.
    frameStep(flight, start + 5001);
    EXPECT_TRUE(flight.vars().onShield);
    frameStep(flight, start + 8001);
    EXPECT_FALSE(flight.vars().onShield);

    // A magnet may join another power, but not the cloak.
    flight.take(ItemType::shield, 2);
    flight.take(ItemType::magnet, 1);
    EXPECT_TRUE(flight.vars().onShield && flight.vars().onMagnet);
    // A separate flight, because the first one still has its shield and magnet running.
    PickupFlight cloaked;
    cloaked.take(ItemType::cloak, 1);
    cloaked.take(ItemType::magnet, 1);
    EXPECT_FALSE(cloaked.vars().onMagnet);
    EXPECT_TRUE(cloaked.stage.lastCue("CLOAKACTIVATED_SOUND_INDEX").loop);
}

TEST(Pickups, AStarFillsTheMeterOnceAndNotDuringTheBoost) {
    PickupFlight flight;
    flight.purse.statistics["boot_game"] = 2;
    flight.take(ItemType::star, 1);
    EXPECT_DOUBLE_EQ(flight.vars().boostProgress, 1);
    ASSERT_EQ(flight.stage.hints.size(), 1U);
    EXPECT_EQ(flight.stage.hints[0], std::pair(std::string("dashRight"), Millis{3000}));
    EXPECT_DOUBLE_EQ(flight.stage.lastCue("NOTIFICATION_SOUND_INDEX").pitch, 1.8);

    flight.vars().onBoost = true;
    // A partly filled meter shows the difference: a star that worked would put it at 1.
    flight.vars().boostProgress = 0.2;
    flight.take(ItemType::star, 1);
    EXPECT_DOUBLE_EQ(flight.vars().boostProgress, 0.2);
    EXPECT_EQ(flight.vars().collected_objects.at(ItemType::star, 1).amount, 1);
}

TEST(Pickups, ALifeFillsEnergyByItsTier) {
    struct Case {
        int tier;
        double before;
        double after;
    };
    // Full energy is 3. A tier 1 life takes 1 to 2.5 but 2.4 only to 3, as it may not overfill,
    // while tier 2 reaches 3 from as low as 0.5.
    for (const Case& c : {Case{1, 0.8 * 3, 3}, Case{1, 1, 2.5}, Case{2, 0.5, 3}, Case{3, 1, 2.5},
                          Case{4, 0.1, 3}, Case{5, 0.1, 3}}) {
        SCOPED_TRACE(c.tier);
        PickupFlight flight;
        flight.vars().pilot_energy = c.before;
        flight.take(ItemType::life, c.tier);
        EXPECT_DOUBLE_EQ(flight.vars().pilot_energy, c.after);
        // The stage is given the energy as a share of the full 3, so 2.5 arrives as about 0.83.
        EXPECT_DOUBLE_EQ(*flight.stage.energy, c.after / 3);
        EXPECT_EQ(flight.hero.lives, 1);
    }
}

TEST(Pickups, ALifeBringsBackOnlyPilotsWhoNeitherLeadNorFly) {
    // Pilot 2 flies; pilots 3 and 4 do not. A rule that counts places in the team would send 2
    // a second time.
    PickupFlight flight;
    flight.addWingman(2, {300, 200});
    flight.vars().flightTeam = {1, 2, 3, 4};
    flight.take(ItemType::life, 3);
    ASSERT_EQ(flight.stage.created.size(), 1U);
    EXPECT_EQ(flight.stage.created[0].first, 3);
    // The new wingman starts far behind, at 100 × 2.5³ = 1562.5 board widths to the left.
    EXPECT_DOUBLE_EQ(flight.stage.created[0].second,
                     -parameters::GAMEBOARD_WIDTH * 100 * 2.5 * 2.5 * 2.5);

    // After a take-over pilot 3 leads: a tier 5 brings back 1 (the fallen leader) and 4, not 3
    // nor the still spinning 2.
    PickupFlight later;
    later.vars().flightTeam = {1, 2, 3, 4};
    later.crew.hero.record.pilot = 3;
    later.addWingman(2, {300, 200}).destroyed();
    // Pilot 2 is no longer alive but still has a place in the crew, so a rule that looked only at
    // isAlive would wrongly send for him.
    later.wingman(2).record.isAlive = false;
    later.take(ItemType::life, 5);
    ASSERT_EQ(later.stage.created.size(), 2U);
    EXPECT_EQ(later.stage.created[0].first, 1);
    EXPECT_EQ(later.stage.created[1].first, 4);
}

TEST(Pickups, ACrystalWaitsToBeSpentAndAllThreeMakeTheAchievement) {
    PickupFlight flight;
    flight.vars().current_level = 17;
    flight.vars().spawnedCrystals = 1;
    flight.purse.statistics["boot_game"] = 1;
    // Marks the power of crystal 2 as used already, which keeps its hint away; crystal 1 has no
    // such entry and brings its hint.
    flight.purse.statistics["crystal_power_used_02"] = 1;
    flight.take(ItemType::crystal, 2);
    // Level 17 shows the crystals of level 2.
    EXPECT_TRUE(flight.vars().crystals_status.at(2, 2).collected);
    EXPECT_TRUE(flight.vars().onCrystal);
    // Slots count from zero, so crystal 2 fills slot 1.
    EXPECT_EQ(flight.stage.slots[1], 2);
    EXPECT_TRUE(flight.stage.breathing[1]);
    EXPECT_EQ(flight.hero.crystal, parameters::crystalColor(2));
    // The blue power was spent before: no hint.
    EXPECT_TRUE(flight.stage.suggestions.empty());

    flight.take(ItemType::crystal, 1);
    EXPECT_EQ(flight.stage.suggestions, std::vector<std::string>{"tutorial_green_crystal_text"});
    // Two of the three crystals are held so far. Asking with contains() does not create the entry,
    // as indexing would.
    EXPECT_FALSE(flight.purse.achievements.contains("myprecious"));
    flight.items.push_back(std::make_unique<Item>(ItemType::crystal, 3, flight.near()));
    // This has to be set before the item is taken, so the crystal is built here and not by take().
    flight.items.back()->targetLevel = 2;
    Collectable* red = flight.items.back().get();
    flight.pickups.collisionDetection(std::span(&red, 1));
    EXPECT_EQ(flight.purse.achievements["myprecious"], 100);
    // The hero shows the colour of the crystal taken last, 3 now where it was 2 at first.
    EXPECT_EQ(flight.hero.crystal, parameters::crystalColor(3));
}

TEST(Pickups, FiveRisingLettersStartTheComboAndTurnTheCoins) {
    PickupFlight flight;
    // Far out of reach, so it is never collected; it is in the list only to show how letters
    // change the coins still ahead.
    Item coin(ItemType::coin, 1, {5000, 0});
    flight.vars().onBoost = true;
    flight.take(ItemType::shield, 1);
    // The letters need to rise but not to be consecutive: 3 is left out and the chain still counts
    // 4. The coin's tier is one above the count, so 4 letters make it 5 and the fifth makes it 6.
    for (int index : {1, 2, 4, 5}) {
        flight.stage.clock += 1000;
        flight.items.push_back(std::make_unique<Item>(std::nullopt, index, flight.near()));
        std::vector<Collectable*> world{flight.items.back().get(), &coin};
        flight.pickups.collisionDetection(world);
    }
    EXPECT_EQ(flight.vars().collectedCombo, 4);
    EXPECT_EQ(coin.power, 5);
    // The first letter sounds at 1 and the fourth at 1.45, which is 0.15 higher for each letter
    // between them.
    EXPECT_DOUBLE_EQ(flight.stage.lastCue("COMBO_SOUND_INDEX").pitch, 1.45);
    EXPECT_FALSE(flight.vars().onCombo);
    // Letters are never counted.
    EXPECT_EQ(flight.vars().collected_objects.amount(ItemType::coin), 0);

    flight.stage.clock += 1000;
    flight.items.push_back(std::make_unique<Item>(std::nullopt, 6, flight.near()));
    std::vector<Collectable*> world{flight.items.back().get(), &coin};
    flight.pickups.collisionDetection(world);
    EXPECT_TRUE(flight.vars().onCombo);
    EXPECT_EQ(flight.vars().completedCombo, 1);
    EXPECT_EQ(flight.vars().comboStartTimestamp, flight.stage.clock);
    EXPECT_EQ(flight.hero.comboFor, parameters::COMBO_DURATION);
    EXPECT_EQ(flight.hero.voices, std::vector<std::string>{"voiceB"});
    EXPECT_EQ(coin.power, 6);
    // The boost's visual gives way but its speed runs out as usual; the shield ends.
    EXPECT_EQ(flight.hero.boostStops, 1);
    EXPECT_TRUE(flight.vars().onBoost);
    // No frameStep runs in this test, so the shield cannot have expired; the finished combo is
    // what ended it.
    EXPECT_FALSE(flight.vars().onShield);
    EXPECT_FALSE(flight.hero.shieldFor);

    // An earlier letter starts the chain again.
    flight.stage.clock += 1000;
    // 3 is lower than the 6 before it, so it counts as the first letter of a new chain and the
    // pitch is back at 1.
    flight.take(std::nullopt, 3);
    EXPECT_EQ(flight.vars().collectedCombo, 1);
    EXPECT_DOUBLE_EQ(flight.stage.lastCue("COMBO_SOUND_INDEX").pitch, 1);
}

} // namespace
} // namespace wobbletrek::game
