/*
 * Runs the enemy waves without a game scene, on a clock that the tests move on by 33 ms a frame.
 * Each frame moves the camera, then the carriers, then the saucers they have sent, while the tests
 * read the carriers, shooters and missiles between frames. From this they check the schedule of
 * waves, the life of a saucer, the limits on how many exist and the effect of a cloak. The
 * camera's speed decides whether carriers come into view, so it is a parameter of the runs.
 */
#include "scenes/game/flight.h"
#include "scenes/game/waves.h"
#include "screen_fixture.h"

#include <gtest/gtest.h>

#include <set>

namespace wobbletrek::game {
namespace {

// Stands in for the particles: the layer is an empty group and whatever is emitted is dropped.
struct NoParticles : ParticleSink {
    std::unique_ptr<DisplayObject> makeLayer() override { return std::make_unique<Group>(); }
    void emit(const EmitterSettings&, DisplayObject&, Vec2) override {}
};

struct WavesTest : testing::ScreenTest {
    WavesTest() {
        // Puts the world's origin on the bottom edge, as content coordinates grow downwards.
        world.setPosition(0, testing::CONTENT.height);
        // Level 2 is the first with waves, since the table has none for level 1.
        records.gameVars.current_level = 2;
    }

    /// One frame of play at `now`, the camera flying at `speed` world units a millisecond.
    void frame(Millis now, double speed = 10) {
        const Millis dt = now - last;
        last = now;
        records.gameVars.world_X_offset += speed * static_cast<double>(dt);
        world.moveCamera({records.gameVars.world_X_offset, 0, 0});
        waves.moveCarriers({.time = now}, dt);
        if (waves.hasSpawns())
            waves.enemiesLoop({.time = now});
        runtime.runFrame(now);
    }
    /// Runs frames to `end`, calling `each` after every one.
    template <class Each>
    void runTo(Millis end, double speed, Each each) {
        // Frames are whole steps of 33 ms, so the run may pass its end by up to 32 ms: from 1000
        // to 60000 takes 1788 frames and stops at 60004.
        while (last < end) {
            frame(last + 33, speed);
            each();
        }
    }
    int missiles() const {
        int n = 0;
        for (DisplayObject* child : layer.children())
            n += dynamic_cast<Missile*>(child) != nullptr;
        return n;
    }

    NoParticles sink;
    // World and layer belong to the stage and are only referred to here. They, the records and the
    // hero must be declared above the waves, which are built from them.
    ParallaxWorld& world = stage().add<ParallaxWorld>(
        testing::CONTENT,
        ParallaxOptions{.width = 1e6, .height = 1e6, .depth = 1e6, .camera = {0, 0, 0}});
    FireLayer& layer = stage().add<FireLayer>(sink);
    RunRecords records;
    std::optional<Vec2> hero{Vec2{100, 160}};
    Waves waves{{.records = records,
                 .world = world,
                 .layer = layer,
                 .figures = figures(),
                 .callbacks = {},
                 .random = random,
                 .hero = [this] { return hero; }}};
    // The clock starts above zero, which lets a time of zero mean "not yet" in the tests.
    Millis last = 1000;
};

TEST_F(WavesTest, FollowTheLevelsScheduleFromTheWaveTable) {
    // Level 1 has none; the first frame on level 2 brings one, then one every 10 to 20 s.
    EXPECT_FALSE(waveDescriptor(1).hasWaves());
    const WaveDescriptor& two = waveDescriptor(2);
    EXPECT_EQ(two.min_delay, 10000);
    EXPECT_EQ(two.max_delay, 20000);
    EXPECT_FALSE(nextWaveAfter(1, 0, 1000, random));

    // A next time of zero is already past, so the first check, at 1000 ms, brings a wave at once.
    Millis next = 0;
    std::vector<Millis> waveTimes;
    for (Millis now = 1000; now < 120000; now += 33) {
        if (const auto after = nextWaveAfter(2, next, now, random)) {
            waveTimes.push_back(now);
            const std::size_t before = waves.carriers().size();
            waves.createEnemiesWave();
            const std::size_t made = waves.carriers().size() - before;
            EXPECT_GE(made, static_cast<std::size_t>(two.min_enemies));
            EXPECT_LE(made, static_cast<std::size_t>(two.max_enemies));
            next = *after;
        }
    }
    // Even the longest gaps, 20033 ms each, put the sixth wave at 101165 ms, inside the 120000 ms
    // of the loop.
    ASSERT_GE(waveTimes.size(), 6U);
    EXPECT_EQ(waveTimes.front(), 1000);
    for (std::size_t n = 1; n < waveTimes.size(); ++n) {
        EXPECT_GE(waveTimes[n] - waveTimes[n - 1], two.min_delay);
        // The schedule is looked at only every 33 ms, so a wave can be noticed up to a frame after
        // it is due.
        EXPECT_LE(waveTimes[n] - waveTimes[n - 1], two.max_delay + 33);
    }
    for (const Carrier& carrier : waves.carriers()) {
        EXPECT_GE(carrier.power, two.min_power);
        // No frame is run in this test, so the camera has not moved and the carriers are still
        // where they were created.
        EXPECT_LE(carrier.power, two.max_power);
        // Behind the camera, in the far plane.
        EXPECT_LT(carrier.x, records.gameVars.world_X_offset);
        ASSERT_NE(carrier.object.get(), nullptr);
        EXPECT_DOUBLE_EQ(carrier.object->z, enemiesArea.depth);
    }
    // Above the table, the last level's waves.
    EXPECT_EQ(&waveDescriptor(40), &waveDescriptor(parameters::TOTAL_LEVELS));
}

TEST_F(WavesTest, ACarrierEntersLeavesAndSendsOneSaucerThatFiresOnceAndGoes) {
    waves.createEnemiesWave();
    const std::size_t carriers = waves.carriers().size();
    ASSERT_GT(carriers, 0U);
    std::set<CarrierPhase> phases;
    std::vector<ShooterStatus> statuses;
    std::optional<Millis> firstSent;
    bool seen = false;
    int mostMissiles = 0;
    runTo(60000, 10, [&] {
        for (const Carrier& carrier : waves.carriers()) {
            phases.insert(carrier.phase);
            seen = seen || (carrier.object.get() && carrier.object->created());
        }
        // The states of the first saucer sent.
        if (!firstSent && !waves.shooters().empty())
            firstSent = waves.shooters().front().startT;
        for (const Shooter& shooter : waves.shooters())
            if (shooter.startT == firstSent &&
                (statuses.empty() || statuses.back() != shooter.status))
                statuses.push_back(shooter.status);
        mostMissiles = std::max(mostMissiles, missiles());
    });
    EXPECT_TRUE(seen) << "the carriers overtake the camera and come into view";
    EXPECT_TRUE(phases.contains(CarrierPhase::waiting));
    // Each carrier has sent its saucer and is gone from the list; so is every saucer.
    EXPECT_TRUE(waves.carriers().empty());
    EXPECT_TRUE(waves.shooters().empty());
    EXPECT_FALSE(waves.hasSpawns());
    EXPECT_EQ(records.enemiesVars.aliveEnemies, 0);
    EXPECT_GE(mostMissiles, 1);
    // This must stop the test if it fails, since the four entries are then read by index.
    ASSERT_GE(statuses.size(), 4U);
    EXPECT_EQ(statuses[0], ShooterStatus::approaching);
    EXPECT_EQ(statuses[1], ShooterStatus::waiting);
    EXPECT_EQ(statuses[2], ShooterStatus::shooting);
    EXPECT_EQ(statuses[3], ShooterStatus::quitting);
    // Only the saucers' figures ever stood in the layer, and none is left.
    for (DisplayObject* child : layer.children())
        EXPECT_EQ(dynamic_cast<Enemy*>(child), nullptr);
}

TEST_F(WavesTest, ASaucerFliesInToItsRowHoversFiresAndLeavesOnTime) {
    waves.createEnemiesWave();
    // The first wave is flown out to its end, so the saucer followed below is not one of its own.
    runTo(60000, 10, [] {});
    // Follow the saucers as the wave sends them, on a fresh clock.
    records = RunRecords{};
    records.gameVars.current_level = 2;
    waves.createEnemiesWave();
    // A time of zero means that the phase has not been seen yet, which works because the clock is
    // far past zero by now.
    struct Seen {
        Millis made = 0, waiting = 0, shooting = 0, quitting = 0;
        std::optional<Millis> gone;
        Millis wait = 0;
        double rowY = 0;
        bool stayedInRow = true;
    };
    std::optional<Seen> first;
    const double W = testing::CONTENT.width;
    runTo(last + 60000, 10, [&] {
        if (!first && !waves.shooters().empty()) {
            const Shooter& s = waves.shooters().front();
            first = Seen{.made = s.startT, .wait = s.waitPeriod, .rowY = s.startY};
            EXPECT_DOUBLE_EQ(s.startX, 0.85 * W);
        }
        if (!first || first->gone)
            return;
        const auto it = std::find_if(waves.shooters().begin(), waves.shooters().end(),
                                     [&](const Shooter& s) { return s.startT == first->made; });
        // A saucer no longer in the list has left, and the time of this frame is taken as its end.
        if (it == waves.shooters().end()) {
            first->gone = last;
            return;
        }
        // The hover may carry it 0.025 of the screen's height from its row, which is 8 units on
        // 320.
        first->stayedInRow = first->stayedInRow && std::abs(it->y - first->rowY) <= 0.025 * 320;
        if (it->status == ShooterStatus::waiting && !first->waiting)
            first->waiting = it->startWait;
        if (it->status == ShooterStatus::shooting && !first->shooting)
            first->shooting = it->startShoot;
        if (it->status == ShooterStatus::quitting && !first->quitting)
            first->quitting = last;
    });
    ASSERT_TRUE(first && first->gone);
    constexpr Millis FRAME = 33;
    // In from 1.35 W to 0.85 W at 0.25 units a millisecond: 960 ms on a 480-unit-wide screen.
    EXPECT_NEAR(first->waiting - first->made, 960, 2 * FRAME);
    EXPECT_NEAR(first->shooting - first->waiting, first->wait, FRAME + 1);
    EXPECT_NEAR(first->quitting - first->shooting, 500, FRAME + 1);
    // Out a full width at 0.2 units a millisecond, then taken out of the layer.
    EXPECT_NEAR(*first->gone - first->quitting, W / 0.2, 3 * FRAME);
    EXPECT_TRUE(first->stayedInRow);
}

TEST_F(WavesTest, CountsStayBoundedOverALongFeedWhateverTheCameraDoes) {
    // A slow camera lets the carriers pass and send; a fast one outruns them, unseen for ever.
    for (double speed : {10.0, 60.0}) {
        Millis next = 0;
        std::size_t mostCarriers = 0;
        int mostRecords = 0;
        // Ten minutes of play, counted from wherever the previous speed left the clock.
        const Millis end = last + 10 * 60 * 1000;
        runTo(end, speed, [&] {
            if (const auto after = nextWaveAfter(2, next, last, random)) {
                waves.createEnemiesWave();
                next = *after;
            }
            mostCarriers = std::max(mostCarriers, waves.carriers().size());
            mostRecords = std::max(mostRecords, world.recordCount());
            EXPECT_LE(records.enemiesVars.aliveEnemies, enemiesArea.max);
            EXPECT_LE(waves.shooters().size(), static_cast<std::size_t>(enemiesArea.max));
        });
        // About forty waves of up to four carriers have come; only the last few are held.
        EXPECT_LE(mostCarriers, 40U) << speed;
        EXPECT_LE(mostRecords, ParallaxWorld::AIR_LAYERS + 40) << speed;
        // Resets the waves between speeds, so that carriers left over from one do not weigh on the
        // counts of the next.
        waves.reset();
    }
}

TEST_F(WavesTest, SixSaucersHoldEveryRowAndTwoSentTogetherTakeDifferentRows) {
    // Four waves at once send many saucers close together, which is when two could be given the
    // same row.
    for (int n = 0; n < 4; ++n)
        waves.createEnemiesWave();
    std::size_t most = 0;
    runTo(60000, 10, [&] {
        std::set<int> rows;
        for (const Shooter& shooter : waves.shooters())
            if (shooter.status != ShooterStatus::removed) {
                // The insertion reports false if the row is already in the set, that is, if two
                // saucers hold it in the same frame. Removed ones are passed over, as they no
                // longer hold a row.
                EXPECT_TRUE(rows.insert(shooter.position).second) << "row " << shooter.position;
            }
        most = std::max(most, rows.size());
    });
    EXPECT_LE(most, 6U);
    // At least two saucers must have been out together, or the check on rows would have had
    // nothing to compare.
    EXPECT_GE(most, 2U);
}

TEST_F(WavesTest, AStrongCloakKeepsTheSaucersFromFiring) {
    records.gameVars.onCloak = true;
    records.gameVars.power_levels = PowerLevels{.cloak = 2};
    waves.createEnemiesWave();
    int mostMissiles = 0;
    bool shot = false;
    runTo(60000, 10, [&] {
        mostMissiles = std::max(mostMissiles, missiles());
        // A saucer seen quitting has been through its shooting phase, so having no missiles is not
        // just a lack of saucers.
        for (const Shooter& shooter : waves.shooters())
            shot = shot || shooter.status == ShooterStatus::quitting;
    });
    EXPECT_TRUE(shot) << "the saucers still go through the motions";
    EXPECT_EQ(mostMissiles, 0);
}

TEST(WaveRows, CutTheBandIntoSixAndDrawTheWaits) {
    // On a height of 320 the band starts at 24 and is 264 high, so each row takes 44. The first
    // centre is at 24 + 22 = 46 and the sixth at 24 + 242 = 266.
    EXPECT_DOUBLE_EQ(rowCentre(1, 320), 0.075 * 320 + 0.5 * 0.825 * 320 / 6);
    EXPECT_DOUBLE_EQ(rowCentre(6, 320), 0.075 * 320 + 5.5 * 0.825 * 320 / 6);
    // Pairs of a draw and the wait it gives. Draws 15 and 16 lie on either side of a border, where
    // the wait falls from 1000 to 750 ms.
    const std::pair<int, Millis> waits[] = {{1, 1000}, {15, 1000}, {16, 750}, {23, 750},
                                            {27, 500}, {34, 300},  {38, 200}, {40, 100}};
    for (const auto& [draw, wait] : waits)
        EXPECT_EQ(waitPeriodFor(draw), wait) << draw;
}

} // namespace
} // namespace wobbletrek::game
