/*
 * Generates blocks of collectable items and checks their number, places, tiers, types and
 * behaviours against positions worked out by hand. The shapes that lay out lines, arcs and waves
 * are tested first, then the named patterns built on the run's band. Exact places come from single
 * blocks with a fixed seed, while probabilities are measured over many blocks drawn from one
 * random stream. Items are found by their index, so the order in which a generator adds them is
 * part of what is tested.
 */
#include "world/compositions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace wobbletrek {
namespace {

using ::testing::Each;
using ::testing::Field;
using ::testing::Optional;

// The run's band: 2500 units in five rows of 500.
constexpr double C = 500;
// The height of the band, five cells of 500.
constexpr double H = 2500;
// The unit the name's letters are drawn in: 750 on this band.
constexpr double R = 1.5 * C;
// The middle line of the band, at 1250, with y growing downwards.
constexpr double Y0 = H / 2;
constexpr double NEAR = 1e-6;

BlockGrid grid(int difficulty = 1) {
    return {.rows = 5, .cell = C, .difficulty = difficulty};
}

// A fresh random source is made for each call, so equal arguments give equal blocks and a test may
// build the same pattern again to look at another part of it.
CollectableBlock make(std::string_view name, int level = 1, int difficulty = 1,
                      std::uint64_t seed = 7) {
    Random random(seed);
    auto block = Compositions(5, C, difficulty).generate(name, random, level);
    EXPECT_TRUE(block) << name;
    // An unknown name is reported as a failure, and an empty block is given back so that the empty
    // optional is not read.
    return block.value_or(CollectableBlock{});
}

// The places come from sines, cosines and roots, so they are compared with a small tolerance.
void expectAt(const PopulatorItem& item, double x, double y) {
    EXPECT_NEAR(item.x, x, 1e-6);
    EXPECT_NEAR(item.y, y, 1e-6);
}

TEST(Shapes, CountItemsAlongTheirRangeAndPlaceThemByAngle) {
    // The count is the range divided by the step, rounded up, and the end of the range gets no
    // item of its own: 750 / 250 gives 3, at 0, 250 and 500, while 2.2 / 0.35 is about 6.3 and
    // gives 7.
    EXPECT_EQ(shapes::linear(1, ItemSize::normal, {.range = 1.5 * C, .step = 0.5 * C}).size(), 3u);
    EXPECT_EQ(shapes::linear(1, ItemSize::normal, {.range = R, .step = 0.35 * R}).size(), 3u);
    EXPECT_EQ(shapes::linear(1, ItemSize::normal, {.range = 2.2 * R, .step = 0.35 * R}).size(), 7u);
    const auto down = shapes::linear(3, ItemSize::small,
                                     {.start = {10, 20}, .range = 100, .step = 40, .angle = 90});
    ASSERT_EQ(down.size(), 3u);
    // An angle of 90 degrees points down: the third item is two steps of 40 below the start at 20.
    expectAt(down[2], 10, 100);
    EXPECT_EQ(down[2].degree, 3);
    EXPECT_EQ(down[2].size, ItemSize::small);

    // The items divide the angle into as many parts as there are items: 180 / 10 is 18 degrees, so
    // the last stands at 162 and the end stays free. On a full ring this keeps the last item off
    // the first.
    const auto arc = shapes::circular(
        1, ItemSize::normal, {.amount = 10, .center = {0, 0}, .radius = 100, .delta = 180});
    ASSERT_EQ(arc.size(), 10u);
    expectAt(arc[1], 100 * std::cos(math::rad(18)), 100 * std::sin(math::rad(18)));
    expectAt(arc[9], 100 * std::cos(math::rad(162)), 100 * std::sin(math::rad(162)));
    // Without a delta the ring is whole, and fifteen items stand 24 degrees apart.
    const auto ring =
        shapes::circular(1, ItemSize::normal, {.amount = 15, .center = {5, 5}, .radius = 10});
    expectAt(ring[1], 5 + 10 * std::cos(math::rad(24)), 5 + 10 * std::sin(math::rad(24)));

    // Big items take twice the step; the swing is across the line.
    const SineShape wave{.start = {0, 100}, .range = 1200, .step = 100, .amplitude = 50};
    EXPECT_EQ(shapes::sinusoidal(1, ItemSize::normal, wave).size(), 12u);
    const auto big = shapes::sinusoidal(1, ItemSize::big, wave);
    ASSERT_EQ(big.size(), 6u);
    // The range holds one full swing: 200 of 1200 is a sixth of it, or 60 degrees.
    expectAt(big[1], 200, 100 + 50 * std::sin(math::rad(60)));
    const auto upright = shapes::sinusoidal(
        1, ItemSize::small,
        {.start = {0, 0}, .range = 400, .step = 100, .angle = 90, .amplitude = 10});
    // The line runs down, so the swing goes sideways. 100 of 400 is a quarter turn, where the sine
    // is 1, and the full amplitude of 10 points to the left.
    expectAt(upright[1], -10, 100);
}

TEST(Shapes, AShapeWithNothingToSpanIsEmpty) {
    // An empty or negative range, a zero step and a zero amount each give no items; a zero step
    // must be caught before anything is divided by it.
    EXPECT_TRUE(shapes::linear(1, ItemSize::normal, {.range = 0, .step = 10}).empty());
    EXPECT_TRUE(shapes::linear(1, ItemSize::normal, {.range = 10, .step = 0}).empty());
    EXPECT_TRUE(shapes::sinusoidal(1, ItemSize::normal, {.range = -1, .step = 10}).empty());
    EXPECT_TRUE(shapes::circular(1, ItemSize::normal, {.amount = 0, .radius = 10}).empty());
}

TEST(Compositions, TheirTableHoldsEighteenGeneratorsByName) {
    EXPECT_EQ(Compositions::getDescriptors().size(), 18u);
    // The table gives the generator's function itself, so the lookup is compared with its address.
    EXPECT_THAT(findComposition("zibbo"), Optional(&generateZibbo));
    EXPECT_EQ(findComposition("unknown"), std::nullopt);
    Random random(1);
    // An unknown name gives no block at all, which a caller can tell from a block without items.
    EXPECT_EQ(Compositions(5, C).generate("unknown", random, 1), std::nullopt);
}

// What one pattern must give on the run's band, with the width in units and placeholders counted
// among the items.
struct Expected {
    std::string_view name;
    double width;
    std::size_t items;
};

TEST(Compositions, EachHasItsWidthAndItemCountOnTheRunsBand) {
    const Expected table[] = {
        {"random", 40 * C, 40},  {"doublerandom", 30 * C, 40}, {"star", 4 * C, 21},
        {"void", 4 * C, 21},     {"atom", 4 * C, 51},          {"zibbo", 16.5 * C, 73},
        {"logo", 4 * C, 23},     {"amplifier", 5 * C, 55},     {"waves", 6 * H, 128},
        {"tunnel", 20 * C, 115}, {"vblock", 2 * C, 18},        {"hblock", 3 * C, 19},
        {"arrow", 4 * C, 15},    {"stripes", 4 * C, 29},       {"lines", 20 * C, 30},
        {"cross", 8 * C, 18},    {"bigwand", 10 * C, 30},      {"bigwave", 24 * C, 119},
    };
    std::size_t covered = 0;
    for (const Expected& expected : table) {
        // The level may change tiers, types and behaviours but not the width or the number of
        // items, so both ends are held to the same row.
        for (const int level : {1, 15}) {
            const CollectableBlock block = make(expected.name, level);
            EXPECT_DOUBLE_EQ(block.width, expected.width) << expected.name;
            EXPECT_EQ(block.objects.size(), expected.items) << expected.name;
            for (const PopulatorItem& item : block.objects) {
                EXPECT_EQ(item.family, familyOf(item.type)) << expected.name;
                EXPECT_GE(item.degree, 1) << expected.name;
                EXPECT_LE(item.degree, 6) << expected.name;
                // A slot is left for something else to fill: it has no behaviour of its own and
                // takes the room of a big item.
                if (item.type == ItemType::placeholder) {
                    EXPECT_EQ(item.behavior, std::nullopt) << expected.name;
                    EXPECT_EQ(item.size, ItemSize::big) << expected.name;
                }
            }
        }
        ++covered;
    }
    // A generator added to the table without a row here makes the counts differ.
    EXPECT_EQ(covered, Compositions::getDescriptors().size());
}

TEST(Compositions, TheHerosNameIsSpeltInCoinsWithASlotInTheO) {
    const auto items = make("zibbo").objects;
    ASSERT_EQ(items.size(), 73u);
    EXPECT_EQ(std::ranges::count(items, ItemType::coin, &PopulatorItem::type), 72);
    // One tier is drawn for the whole word, so the first coin speaks for the other 71.
    const int tier = items[0].degree;
    for (std::size_t i = 0; i < 72; ++i) {
        EXPECT_EQ(items[i].degree, tier);
        EXPECT_EQ(items[i].size, ItemSize::normal);
    }
    // Z: the top bar, the bottom bar, then down the diagonal from the top bar's right end.
    expectAt(items[0], 0.3 * R, Y0 - 1.05 * R);
    expectAt(items[4], 0.3 * R + 4 * 0.35 * R, Y0 - 1.05 * R);
    expectAt(items[5], 0.3 * R, Y0 + 1.05 * R);
    // The diagonal goes 1.4 R to the left and 2.1 R down, about 2.52 R in length. Dividing by this
    // turns a distance along it into its two parts.
    const double slope = std::hypot(1.4, 2.1);
    // The diagonal's first coin is one step from the corner, because the top bar's last coin
    // already stands there.
    expectAt(items[10], 1.7 * R - 0.35 * R * 1.4 / slope, Y0 - 1.05 * R + 0.35 * R * 2.1 / slope);
    // The sixth step, 2.1 R along the diagonal, stops short of the bottom bar's left end and its
    // coin.
    expectAt(items[15], 1.7 * R - 2.1 * R * 1.4 / slope, Y0 - 1.05 * R + 2.1 * R * 2.1 / slope);
    // I, from top to bottom.
    expectAt(items[16], 2.75 * R, Y0 - 1.05 * R);
    // Seven coins 0.35 R apart cover the full 2.1 R of the letter's height.
    expectAt(items[22], 2.75 * R, Y0 + 1.05 * R);
    // The first B: its stem, its middle arm, the back of its lower belly.
    expectAt(items[23], 3.8 * R, Y0 - 1.05 * R);
    expectAt(items[32], 3.8 * R + 0.35 * R, Y0);
    expectAt(items[38], 3.8 * R + 1.05 * R, Y0 + 0.35 * R);
    // The second B begins where the first ends.
    expectAt(items[40], 5.9 * R, Y0 - 1.05 * R);
    // O: first coin on the right of the ring, the slot in its centre.
    expectAt(items[57], 10 * R, Y0);
    // The slot comes last, after 16 coins for the Z, 7 for the I, 17 for each B and 15 for the O.
    expectAt(items[72], 9 * R, Y0);
    EXPECT_EQ(items[72].type, ItemType::placeholder);
}

TEST(Compositions, RingedPatternsStandWhereTheyAreDrawn) {
    const auto star = make("star").objects;
    expectAt(star[0], 2 * C, Y0);
    EXPECT_EQ(star[0].size, ItemSize::big);
    // Items 1 and 16 lie on the same ray at -17.5 degrees, at half a cell and two cells from the
    // centre.
    expectAt(star[1], 2 * C + 0.5 * C * std::cos(math::rad(-17.5)),
             Y0 + 0.5 * C * std::sin(math::rad(-17.5)));
    expectAt(star[16], 2 * C + 2 * C * std::cos(math::rad(-17.5)),
             Y0 + 2 * C * std::sin(math::rad(-17.5)));
    // The outermost coins share the centre's tier, while the inner ones start from tier 1.
    EXPECT_EQ(star[16].degree, star[0].degree);
    EXPECT_EQ(star[1].degree, 1);

    const auto spiral = make("void").objects;
    // Here the angle turns with the radius, from 25 degrees at one cell to 75 at two, where the
    // star's rays are straight.
    expectAt(spiral[6], 2 * C + C * std::cos(math::rad(25)), Y0 + C * std::sin(math::rad(25)));
    expectAt(spiral[16], 2 * C + 2 * C * std::cos(math::rad(75)),
             Y0 + 2 * C * std::sin(math::rad(75)));

    const auto atom = make("atom").objects;
    expectAt(atom[6], 2 * C + C * std::cos(math::rad(30)), Y0 + C * std::sin(math::rad(30)));
    // The inner ring is worth one tier less than the centre.
    EXPECT_EQ(atom[6].degree, atom[0].degree - 1);
    expectAt(atom[31], 2 * C, Y0 + 2 * C);

    const auto logo = make("logo").objects;
    // A quarter circle of radius 2 C round (4 C, 4 C): it starts straight above the centre, and
    // five steps of 18 degrees bring item 5 to its left.
    expectAt(logo[0], 4 * C, 2 * C);
    expectAt(logo[1], 4 * C - std::sin(math::rad(18)) * 2 * C,
             4 * C - std::cos(math::rad(18)) * 2 * C);
    expectAt(logo[5], 2 * C, 4 * C);
    // Given as shares of the block's width of 2000, which puts this coin at (1400, 420).
    expectAt(logo[20], 0.7 * 4 * C, 0.21 * 4 * C);
    EXPECT_EQ(logo[20].size, ItemSize::small);

    const auto amplifier = make("amplifier").objects;
    // The rings are centred on the block, which is as wide as the band is high. Their radii are
    // shares of that height: 625 for the first and 843.75 for the second.
    expectAt(amplifier[0], H / 2 + 0.25 * H, H / 2);
    expectAt(amplifier[16], H / 2 + 0.3375 * H, H / 2);
    expectAt(amplifier[54], H / 2, H / 2);
    EXPECT_EQ(amplifier[54].type, ItemType::placeholder);

    const auto wand = make("bigwand").objects;
    const double y = wand[0].y;
    // The height is drawn at random, from 1000 to 1500. The star at the wand's end reaches two
    // cells up and down, so it stays inside the band.
    EXPECT_GE(y, 2 * C);
    EXPECT_LE(y, H - 2 * C);
    // The handle's coins stand 0.075 of 7.5 cells apart, or 281.25 units, and item 13 is the last
    // before the star.
    expectAt(wand[13], 13 * 0.075 * 7.5 * C, y);
    expectAt(wand[14], 8 * C, y);
    // The star's outer coins reach x = 10 C, which is the block's full width.
    expectAt(wand[25], 8 * C + 2 * C, y);
    EXPECT_EQ(wand[25].degree, wand[14].degree - 1);
}

TEST(Compositions, CrossesAlternateBetweenTopAndBottom) {
    const auto cross = make("cross").objects;
    // The first cross is centred one cell above the bottom edge and the next one cell below the
    // top. Each takes nine items, so the second begins at index 9.
    expectAt(cross[0], 2 * C, H - C);
    expectAt(cross[1], 2 * C + 0.5 * C, H - C);
    expectAt(cross[3], 2 * C - 0.5 * C, H - C);
    // The outer arm is a whole cell long and ends on the edge of the band.
    expectAt(cross[6], 2 * C, H - C + C);
    EXPECT_EQ(cross[1].degree, cross[0].degree - 1);
    expectAt(cross[9], 6 * C, C);

    // The difficulty picks how many, and wraps after three.
    for (const auto& [difficulty, crosses] : {std::pair{1, 2}, {2, 3}, {3, 4}, {4, 2}}) {
        const CollectableBlock block = make("cross", 1, difficulty);
        EXPECT_DOUBLE_EQ(block.width, 4 * C * crosses);
        EXPECT_EQ(block.objects.size(), 9u * static_cast<std::size_t>(crosses));
    }
}

TEST(Compositions, BarsAndLinesStandWhereTheyAreDrawn) {
    const auto vblock = make("vblock").objects;
    const double first = vblock[0].y;
    // The block is half the band high and stands against its top or its bottom, so its first row
    // is at 0 or 1250.
    EXPECT_TRUE(first == 0 || first == H - 2.5 * C);
    expectAt(vblock[17], C, first + 2.5 * C);

    // The side and the slot's height depend on the draw, so the rule is checked over several
    // seeds.
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        const auto hblock = make("hblock", 1, 1, seed).objects;
        const PopulatorItem& slot = hblock.back();
        EXPECT_EQ(slot.type, ItemType::placeholder);
        EXPECT_DOUBLE_EQ(slot.x, 1.275 * C);
        // The slot is kept clear of the rows.
        if (hblock[0].y == 0) {
            // With rows at the top the slot is at 1500 or lower; with rows at the bottom it is at
            // 1000 or higher up.
            EXPECT_GE(slot.y, H - (H - C) / 2);
        } else {
            EXPECT_LE(slot.y, (H - C) / 2);
        }
        expectAt(hblock[5], 2.5 * C, hblock[0].y);
    }

    const auto arrow = make("arrow").objects;
    const double yc = arrow[0].y;
    // The middle line is drawn between 1000 and 1250, so the y of the other coins is measured from
    // it.
    EXPECT_GE(yc, 2 * C);
    EXPECT_LE(yc, 2.5 * C);
    expectAt(arrow[0], 1.2 * C, yc);
    // The small chevron's sides go back and away by the same 112.5 units, which makes them slope
    // at 45 degrees.
    expectAt(arrow[1], 1.2 * C - 1.5 * 0.15 * C, yc + 1.5 * 0.15 * C);
    expectAt(arrow[2], 1.2 * C - 1.5 * 0.15 * C, yc - 1.5 * 0.15 * C);
    // The last chevron: its tip, then three coins down and three up.
    expectAt(arrow[8], 3.6 * C, yc);
    // The outermost coin is 0.45 C from the tip on each axis, then two steps of 0.65 C along the
    // slope. That makes 225 + 459.6, about 685 units back and down.
    expectAt(arrow[11], 3.6 * C - 0.45 * C - 2 * 0.65 * C * std::sqrt(0.5),
             yc + 0.45 * C + 2 * 0.65 * C * std::sqrt(0.5));
    expectAt(arrow[14], 3.6 * C - 0.45 * C - 2 * 0.65 * C * std::sqrt(0.5),
             yc - 0.45 * C - 2 * 0.65 * C * std::sqrt(0.5));
    EXPECT_EQ(arrow[8].size, ItemSize::big);
    EXPECT_EQ(arrow[3].size, ItemSize::normal);
    // The small and the big chevrons share one draw of the type.
    EXPECT_EQ(arrow[0].type, arrow[8].type);

    const auto stripes = make("stripes").objects;
    // The coins of a stripe are 0.75 C apart along a slope of 45 degrees, about 265 units on each
    // axis.
    expectAt(stripes[1], 0.75 * C * std::sqrt(0.5), 0.75 * C * std::sqrt(0.5));
    EXPECT_EQ(stripes[0].size, ItemSize::normal);
    // The first stripe has four coins, so item 4 opens the second, which starts 375 units further
    // along the top edge.
    expectAt(stripes[4], 0.75 * C, 0);
    EXPECT_EQ(stripes[4].size, ItemSize::small);
    // The second class makes them bigger.
    EXPECT_EQ(make("stripes", 1, 2).objects[0].size, ItemSize::big);

    const auto lines = make("lines").objects;
    for (int bar = 0; bar < 10; ++bar) {
        const PopulatorItem& top = lines[static_cast<std::size_t>(bar * 3)];
        EXPECT_DOUBLE_EQ(top.x, (bar + 0.5) * 2 * C);
        // The top coin is at most at 1500 and the bar is 750 long, so it ends at 2250 or higher
        // and stays in the band.
        EXPECT_LE(top.y, 0.6 * H);
        expectAt(lines[static_cast<std::size_t>(bar * 3 + 2)], top.x, top.y + 1.5 * C);
        // The size alternates from bar to bar, beginning with small.
        EXPECT_EQ(top.size, bar % 2 == 0 ? ItemSize::small : ItemSize::normal);
    }
}

TEST(Compositions, SineLinesSwingAcrossTheBand) {
    const auto bigwave = make("bigwave").objects;
    expectAt(bigwave[0], 0, 0.25 * H);
    // Big coins a doubled step apart: a twelfth of the width, thirty degrees of the swing.
    expectAt(bigwave[1], 2 * C, 0.25 * H + 625 * std::sin(math::rad(30)));
    // Twelve big coins fill the width, so item 12 begins the next line at x = 0.
    expectAt(bigwave[12], 0, 0.4 * H);
    EXPECT_EQ(bigwave[12].degree, bigwave[41].degree - 1);
    // The last two items stand at a quarter and three quarters of the width, one on the top edge
    // and one on the bottom.
    expectAt(bigwave[117], 6 * C, 0);
    expectAt(bigwave[118], 18 * C, H);

    const auto waves = make("waves").objects;
    const double x1 = 0.15 * 6 * H;
    // This wave runs down the band and swings sideways by 200. After 225 units it has turned 32.4
    // degrees, so the coin lies about 107 to the left of x1.
    expectAt(waves[1], x1 - 200 * std::sin(math::rad(360 * 0.45 * C / H)), 0.45 * C);
    expectAt(waves[36], x1 + 1.75 * C, 0);
    EXPECT_EQ(waves[36].size, ItemSize::big);
    // Each wave takes 42 items, so the same coin of the next one is 42 further on, and one tier
    // higher.
    EXPECT_EQ(waves[42 + 36].degree, waves[36].degree + 1);
    EXPECT_EQ(waves[84].type, ItemType::placeholder);
    // The two parts of 0.15 cancel, which leaves 0.33 of the width, or x = 4950.
    EXPECT_DOUBLE_EQ(waves[84].x, x1 + 0.33 * 6 * H - 0.15 * 6 * H);

    const auto tunnel = make("tunnel").objects;
    expectAt(tunnel.front(), 0, 0.9 * C);
    // Again the last two items are on the top and bottom edges, at a quarter and three quarters of
    // the width.
    expectAt(tunnel[tunnel.size() - 2], 5 * C, 0);
    expectAt(tunnel.back(), 15 * C, H);
}

TEST(Compositions, RandomSlotsSpreadEvenlyAtWholeHeights) {
    const auto single = make("random").objects;
    for (int i = 1; i <= 40; ++i) {
        const PopulatorItem& item = single[static_cast<std::size_t>(i - 1)];
        // The width is divided by 41 for 40 slots, so they stand about 488 apart. The first is at
        // about 244 and the last at about 19268, inside the block's 20000.
        EXPECT_DOUBLE_EQ(item.x, (i - 0.5) * 40 * C / 41);
        EXPECT_EQ(item.y, std::floor(item.y));
        EXPECT_GE(item.y, 0);
        EXPECT_LE(item.y, H);
    }
    const auto doubled = make("doublerandom").objects;
    const double d = 30 * C / 21;
    for (int i = 1; i <= 20; ++i) {
        // The pairs are stored one after the other: pair 1 at indexes 0 and 1, pair 2 at 2 and 3.
        const PopulatorItem& upper = doubled[static_cast<std::size_t>(2 * i - 2)];
        const PopulatorItem& lower = doubled[static_cast<std::size_t>(2 * i - 1)];
        EXPECT_DOUBLE_EQ(upper.x, (i - 1) * d);
        // The lower slot stands half a step, about 357 units, behind its upper one, so the two
        // rows interlock.
        EXPECT_DOUBLE_EQ(lower.x, (i - 0.5) * d);
        // The upper row ends at 750 and the lower begins at 1250, which keeps a cell free between
        // them.
        EXPECT_LE(upper.y, H / 2 - C);
        EXPECT_GE(lower.y, H / 2);
        EXPECT_LE(lower.y, H);
    }
}

/// How often a condition holds over many blocks of a pattern.
template <class Test>
double share(std::string_view name, int level, int difficulty, Test test, int blocks = 2000) {
    // One stream runs through all the blocks, so they differ from each other but the measured
    // share is the same in every run.
    Random random(11);
    const Compositions compositions(5, C, difficulty);
    int hits = 0;
    int total = 0;
    for (int n = 0; n < blocks; ++n) {
        const auto block = compositions.generate(name, random, level);
        for (const PopulatorItem& item : block->objects) {
            // The test answers true or false for items it is about and nothing for the rest, which
            // are left out of the total too.
            const auto counted = test(item);
            if (counted) {
                ++total;
                hits += *counted ? 1 : 0;
            }
        }
    }
    // With nothing counted the share is 0, so the division by zero is avoided.
    return total ? double(hits) / total : 0;
}

TEST(Compositions, HigherLevelsBringHigherTiers) {
    EXPECT_DOUBLE_EQ(adaptProb(0.75, 1), 0.75);
    // At level 15 the threshold is scaled by 0.72: 0.75 * 0.72 = 0.54. A smaller threshold leaves
    // more room for the higher tiers.
    EXPECT_NEAR(adaptProb(0.75, 15), 0.54, NEAR);

    // The star's centre: tier 2 when the first threshold holds, 0.9 of its level-1 value.
    const auto centreIsTwo = [](const PopulatorItem& item) -> std::optional<bool> {
        // In the star and in the spiral the size picks out the centre, as the coins round it are
        // not big.
        if (item.size != ItemSize::big)
            return std::nullopt;
        return item.degree == 2;
    };
    EXPECT_NEAR(share("star", 1, 1, centreIsTwo), 0.9, 0.02);
    // 0.9 * 0.72 is 0.648, so more than a third of the centres are no longer of tier 2.
    EXPECT_NEAR(share("star", 15, 1, centreIsTwo), 0.9 * 0.72, 0.03);
    // The spiral's ladder is not scaled.
    EXPECT_NEAR(share("void", 15, 1, centreIsTwo), 0.9, 0.02);

    // A third of the random pattern's normal coins stay at tier 1 at level 15 where three
    // quarters do at level 1.
    const auto normalIsOne = [](const PopulatorItem& item) -> std::optional<bool> {
        if (item.type == ItemType::placeholder || item.size != ItemSize::normal)
            return std::nullopt;
        return item.degree == 1;
    };
    EXPECT_NEAR(share("random", 1, 1, normalIsOne, 400), 0.75, 0.03);
    // The share of tier 1 falls from 0.75 to 0.54, again by the factor 0.72.
    EXPECT_NEAR(share("random", 15, 1, normalIsOne, 400), 0.54, 0.03);
    // The double pattern keeps that first threshold as it is.
    EXPECT_NEAR(share("doublerandom", 15, 1, normalIsOne, 400), 0.75, 0.03);
}

TEST(Compositions, FlowersComeOnlyWhereThePatternAllowsThem) {
    const auto flower = [](const PopulatorItem& item) -> std::optional<bool> {
        // Slots are neither coins nor flowers, so they must not thin out the share.
        if (item.type == ItemType::placeholder)
            return std::nullopt;
        return item.type == ItemType::flower;
    };
    for (const std::string_view name : {"zibbo", "logo", "amplifier", "waves", "tunnel", "vblock",
                                        "hblock", "stripes", "lines", "bigwave"})
        EXPECT_EQ(share(name, 15, 1, flower, 50), 0) << name;
    // Only the centre of a star may be one, in about one block in seven.
    const auto centre = [](const PopulatorItem& item) -> std::optional<bool> {
        if (item.size != ItemSize::big)
            return std::nullopt;
        return item.type == ItemType::flower;
    };
    EXPECT_NEAR(share("star", 1, 1, centre), 0.15, 0.02);
    EXPECT_NEAR(share("bigwand", 1, 1, centre), 0.5, 0.03);
    EXPECT_NEAR(share("cross", 1, 1, centre), 0.25, 0.03);
    // The same pattern without its centre: the coins on the rays must never be flowers.
    EXPECT_EQ(share("star", 1, 1,
                    [](const PopulatorItem& item) -> std::optional<bool> {
                        if (item.size == ItemSize::big)
                            return std::nullopt;
                        return item.type == ItemType::flower;
                    }),
              0);
    // A tier-1 single item is always a coin.
    EXPECT_EQ(share("random", 15, 1,
                    [](const PopulatorItem& item) -> std::optional<bool> {
                        // Leaves just the items of tier 1 to be counted, at the level where higher
                        // tiers are most frequent among those tested.
                        if (item.type == ItemType::placeholder || item.degree > 1)
                            return std::nullopt;
                        return item.type == ItemType::flower;
                    }),
              0);
}

TEST(Compositions, TheDoublePatternThinsOutWithTheDifficulty) {
    // Counts every item, so the share tells how many slots were filled and not left as
    // placeholders.
    const auto used = [](const PopulatorItem& item) -> std::optional<bool> {
        return item.type != ItemType::placeholder;
    };
    EXPECT_NEAR(share("doublerandom", 1, 1, used, 500), 0.685, 0.02);
    // The share has reached 0.4 at difficulty 6 and is no lower at 9, so the thinning ends there.
    EXPECT_NEAR(share("doublerandom", 1, 6, used, 500), 0.4, 0.02);
    EXPECT_NEAR(share("doublerandom", 1, 9, used, 500), 0.4, 0.02);
    // For comparison, the single pattern fills half of its slots.
    EXPECT_NEAR(share("random", 1, 1, used, 500), 0.5, 0.02);
}

TEST(Compositions, BehavioursFollowTheLevel) {
    Random random(3);
    const auto draws = [&random](int level) {
        // The key is optional because a draw may give no behaviour, and that outcome is counted
        // under its own key.
        std::map<std::optional<Behavior>, int> seen;
        // The calls share one random source, so adding or moving a call of draws changes the exact
        // counts of those after it; the tolerances allow for that.
        for (int n = 0; n < 4000; ++n)
            ++seen[pickBehavior(random, level)];
        return seen;
    };
    // At level 1 nothing but the normal behaviour comes up, and level 4 still has a single
    // outcome.
    EXPECT_EQ(draws(1), (std::map<std::optional<Behavior>, int>{{Behavior::normal, 4000}}));
    EXPECT_EQ(draws(4).size(), 1u);

    const auto five = draws(5);
    // From level 5 behaviours are mixed, and about a tenth of the draws give none. Here at() would
    // throw if an outcome were missing altogether.
    EXPECT_NEAR(five.at(std::nullopt) / 4000.0, 0.1, 0.015);
    EXPECT_FALSE(five.contains(Behavior::move3));
    EXPECT_FALSE(five.contains(Behavior::avoid));
    EXPECT_GT(five.at(Behavior::move2), 1500);

    const auto seven = draws(7);
    // Level 7 brings in avoiding, with about 35 in 100 draws, while levitating is still to come.
    EXPECT_NEAR(seven.at(Behavior::avoid) / 4000.0, 0.35, 0.02);
    EXPECT_TRUE(seven.contains(Behavior::move4));
    EXPECT_FALSE(seven.contains(Behavior::levitate));

    const auto nine = draws(9);
    // By level 9 each draw gives a behaviour, and a quarter of them levitate.
    EXPECT_FALSE(nine.contains(std::nullopt));
    EXPECT_NEAR(nine.at(Behavior::levitate) / 4000.0, 0.25, 0.02);

    const auto fifteen = draws(15);
    EXPECT_NEAR(fifteen.at(Behavior::levitate) / 4000.0, 0.3, 0.02);
    EXPECT_NEAR(fifteen.at(Behavior::avoid) / 4000.0, 0.4, 0.02);

    // A block shares one behaviour among its coins; the random slots draw their own.
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        const auto zibbo = make("zibbo", 12, 1, seed).objects;
        // The last item is left out because it is the slot in the O, which has no behaviour.
        EXPECT_THAT(std::vector(zibbo.begin(), zibbo.end() - 1),
                    Each(Field(&PopulatorItem::behavior, zibbo[0].behavior)));
    }
    const auto slots = make("random", 15).objects;
    // Looks for two neighbours that differ; reaching the end would mean that the whole block
    // shares one behaviour.
    EXPECT_TRUE(std::ranges::adjacent_find(slots, std::ranges::not_equal_to{},
                                           &PopulatorItem::behavior) != slots.end());
}

TEST(Compositions, AGridOfItsOwnSetsTheScale) {
    // Four rows of 300: the name stands in the middle of a band of 1200.
    Random random(1);
    const auto block = Compositions(4, 300).generate("zibbo", random, 1);
    ASSERT_TRUE(block);
    // R is 1.5 * 300 = 450 here, so the same 11 R come to 4950 and the slot in the O, at 9 R, to
    // 4050.
    EXPECT_DOUBLE_EQ(block->width, 11 * 450);
    expectAt(block->objects.back(), 9 * 450, 600);

    // No difficulty at all counts as 1, and neither zero nor an empty value changes what is set.
    Compositions compositions(5, C, std::nullopt);
    EXPECT_EQ(compositions.grid().difficulty, 1);
    compositions.setDifficulty(0);
    compositions.setDifficulty(std::nullopt);
    EXPECT_EQ(compositions.grid().difficulty, 1);
    compositions.setDifficulty(3);
    EXPECT_EQ(compositions.grid().difficulty, 3);
    // Classes start at 1 and wrap round: with four of them difficulty 5 is class 1 again and 6 is
    // class 2.
    EXPECT_EQ(grid(6).difficultyClass(4), 2);
}

TEST(Compositions, TheSameSeedBuildsTheSameBlock) {
    // Walks the table itself, so a new generator is covered as soon as it is entered there.
    for (const CompositionDescriptor& descriptor : Compositions::getDescriptors()) {
        EXPECT_EQ(make(descriptor.name, 12, 2, 99), make(descriptor.name, 12, 2, 99))
            << descriptor.name;
    }
    // Another seed has to change the block; otherwise the equality above would also hold for a
    // generator that ignores its random source.
    EXPECT_NE(make("random", 12, 2, 99), make("random", 12, 2, 98));
}

} // namespace
} // namespace wobbletrek
