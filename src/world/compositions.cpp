/*
 * Builds blocks of collectables, each returned as a width and a list of items placed in world
 * units with y growing downwards. A name is looked up in the pattern table, and the generator
 * found there runs with the grid, the random source and the level. Generators mostly draw a value
 * tier by climbing a ladder of thresholds, draw a movement, ask the shape functions for positions
 * and then stamp type, family and movement on the result. Nothing but constant tables outlives a
 * call. The random source is shared and advances with each draw, so reordering or skipping draws
 * changes everything drawn after them.
 */
#include "world/compositions.h"

#include "shell/utils.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace wobbletrek {
namespace {

using enum ItemSize;
using Items = std::vector<PopulatorItem>;

/// One threshold of a tier ladder; a scaled one is lowered by the level.
struct Rung {
    // The rungs of a ladder are tested in the order they are listed. A fraction equal to the
    // threshold does not pass it.
    double p;
    // On by default, so a bare {0.5} in a ladder is lowered by the level; only an explicit false
    // keeps it fixed.
    bool scaled = true;
};

/// The tier that a fraction reaches: the first rung it does not pass gives `firstTier` plus its
/// place, and passing them all gives the top tier.
int climb(double f, std::initializer_list<Rung> rungs, int firstTier, int level) {
    // With rungs 0.5, 0.8, 0.95 and 0.98, first tier 2 and level 6, the thresholds shrink by a
    // tenth to 0.45, 0.72, 0.855 and 0.882. A fraction of 0.8 passes two of them and gives tier 4;
    // one of 0.9 passes all four and gives tier 6.
    int tier = firstTier;
    for (const Rung& rung : rungs) {
        if (f <= (rung.scaled ? adaptProb(rung.p, level) : rung.p))
            return tier;
        ++tier;
    }
    return tier;
}

// Spends exactly one draw, however many rungs there are.
int climb(Random& random, std::initializer_list<Rung> rungs, int firstTier, int level) {
    return climb(random.random(), rungs, firstTier, level);
}

/// Gives the items their kind and movement and puts them at the end of the block.
void addObjects(Items& list, Items items, ItemType type, std::optional<Behavior> behavior) {
    for (PopulatorItem& item : items) {
        item.type = type;
        item.family = familyOf(type);
        // A placeholder gets no movement, whatever the caller passes.
        item.behavior = type == ItemType::placeholder ? std::nullopt : behavior;
        list.push_back(item);
    }
}

void addCoins(Items& list, Items items, std::optional<Behavior> behavior) {
    addObjects(list, std::move(items), ItemType::coin, behavior);
}

/// A slot that the run fills later, with a power-up, a combo letter or nothing.
void addPlaceholder(Items& list, Vec2 at) {
    addObjects(list, shapes::single(1, big, at), ItemType::placeholder, std::nullopt);
}

/// A flower when a fresh fraction passes `above` and the tier allows one, else a coin.
ItemType coinOrFlower(Random& random, double above, bool allowed = true) {
    // The draw stands before the test of `allowed` so that it is spent even when a flower is ruled
    // out. Swapping the two would short-circuit it and shift all later draws.
    return random.random() > above && allowed ? ItemType::flower : ItemType::coin;
}

/// The variant of the difficulty's class.
template <class T>
const T& byClass(const std::vector<T>& variants, const BlockGrid& grid) {
    // The class wraps around: with four variants, difficulty 6 gives (5 mod 4) + 1 = 2, which is
    // index 1. The list must not be empty.
    const int chosen = grid.difficultyClass(static_cast<int>(variants.size()));
    return variants[static_cast<std::size_t>(chosen - 1)];
}

/// A uniformly random member of the bag of the difficulty's class.
ItemSize fromBag(const std::vector<std::vector<ItemSize>>& bags, const BlockGrid& grid,
                 Random& random) {
    const auto& bag = byClass(bags, grid);
    // The draw counts from 1 to the bag's size, hence the minus 1. Repeated members act as
    // weights: in {small, small, normal, big} a small item comes up half the time.
    return bag[static_cast<std::size_t>(random.random(static_cast<double>(bag.size())) - 1)];
}

/// The tier of a single item of the random patterns, by its size. The double pattern leaves its
/// first threshold for normal items unscaled.
int singleTier(Random& random, ItemSize size, int level, bool plainFirstNormal) {
    switch (size) {
    case small:
        return climb(random, {{0.5}, {0.75}, {0.85}, {0.95}, {0.98}}, 1, level);
    case normal:
        // With `plainFirstNormal` the 0.75 stays fixed at every level while the other rungs still
        // sink.
        return climb(random, {{0.75, !plainFirstNormal}, {0.9}, {0.95}, {0.97}, {0.99}}, 1, level);
    case big:
        // Big items stay at tier 1 and spend no draw here.
        break;
    }
    return 1;
}

/// The coin ladder shared by the logo, the amplifier and the hero's name.
int wordTier(Random& random, int level) {
    // Gives tiers 1 to 6; at level 1 a fraction up to 0.75 stays at tier 1.
    return climb(random, {{0.75}, {0.9}, {0.95}, {0.97}, {0.99}}, 1, level);
}

/// A centre item and four rings around it: the five-rayed and the spiral star.
CollectableBlock starLike(const BlockGrid& grid, Random& random, int level,
                          std::array<double, 4> rotations, bool scaled) {
    // With cells of 500 and five rows the centre is (1000, 1250) and the outer ring's radius 1000,
    // so the star fills the block's width and spans y from 250 to 2250.
    const double c = grid.cell;
    const double width = 4 * c;
    const Vec2 center{2 * c, grid.height() / 2};
    const int t =
        climb(random, {{0.9, scaled}, {0.95, scaled}, {0.97, scaled}, {0.99, scaled}}, 2, level);
    // Drawn once and handed to the centre and all rings, so that the star moves as one.
    const auto behavior = pickBehavior(random, level);
    Items items;
    // The ladder starts at 2, so `t > 1` holds and only the 0.85 decides between flower and coin.
    addObjects(items, shapes::single(t, big, center), coinOrFlower(random, 0.85, t > 1), behavior);
    // The inner rings lie at 0.5, 1 and 1.5 cells and stay at tier 1; the drawn tier goes to the
    // centre and the outer ring.
    for (int ring = 0; ring < 3; ++ring)
        addCoins(items,
                 shapes::circular(1, small,
                                  {.amount = 5,
                                   .center = center,
                                   .radius = 0.5 * c * (ring + 1),
                                   .rotation = rotations[static_cast<std::size_t>(ring)]}),
                 behavior);
    addCoins(
        items,
        shapes::circular(
            t, normal, {.amount = 5, .center = center, .radius = 2 * c, .rotation = rotations[3]}),
        behavior);
    return {.width = width, .objects = std::move(items)};
}

} // namespace

double adaptProb(double p, int level) {
    // Level 1 leaves p alone and level 11 takes a fifth off, so 0.75 becomes 0.6. There is no
    // clamp: the result reaches 0 at level 51 and is negative beyond it.
    return p * (1 - 0.02 * (level - 1));
}

std::optional<Behavior> pickBehavior(Random& random, int level) {
    // Drawn before the level is looked at, so levels below 5 spend it too.
    const double f = random.random();
    const auto move = [&] {
        // Two kinds of move below level 7, four from there on. The cast below needs the move
        // values to follow `move1` without a gap. This second draw is spent only when a move is
        // chosen.
        const int kind = random.random(1, level >= 7 ? 4 : 2);
        return static_cast<Behavior>(static_cast<int>(Behavior::move1) + kind - 1);
    };
    // Low levels get the explicit normal behaviour, which is a different result from the empty one
    // that levels 5 to 8 can return.
    if (level < 5)
        return Behavior::normal;
    switch (level) {
    case 5:
        return f < 0.9 ? std::optional(move()) : std::nullopt;
    case 6:
        return f < 0.5 ? std::optional(move()) : std::nullopt;
    case 7:
        // The tests are cumulative: below 0.35 avoids, from there to 0.9 moves, and the last tenth
        // has no behaviour.
        return f < 0.35 ? Behavior::avoid : f < 0.9 ? std::optional(move()) : std::nullopt;
    case 8:
        return f < 0.5 ? Behavior::avoid : f < 0.9 ? std::optional(move()) : std::nullopt;
    case 9:
        // From level 9 on the last branch is a move, so the result is no longer ever empty.
        return f < 0.25 ? Behavior::levitate : f < 0.75 ? Behavior::avoid : move();
    default:
        // Reached from level 10 up, since lower levels have returned already: three tenths
        // levitate, four tenths avoid and three tenths move.
        return f < 0.3 ? Behavior::levitate : f < 0.7 ? Behavior::avoid : move();
    }
}

std::optional<Generator> findComposition(std::string_view name) {
    // The match is exact, including letter case.
    const auto found = std::ranges::find(COMPOSITIONS, name, &CompositionDescriptor::name);
    if (found == COMPOSITIONS.end())
        return std::nullopt;
    return found->generator;
}

std::optional<CollectableBlock> Compositions::generate(std::string_view name, Random& random,
                                                       int level) const {
    const auto generator = findComposition(name);
    // An unknown name returns before any draw, leaving the random source untouched.
    if (!generator)
        return std::nullopt;
    return (*generator)(grid_, random, level);
}

CollectableBlock generateRandom(const BlockGrid& grid, Random& random, int level) {
    static const std::vector<std::vector<ItemSize>> bags{
        {small, normal, big},
        {small, small, normal, normal, big},
        {small, small, normal, big},
        {small, small, small, small, normal, normal, big}};
    constexpr int slots = 40;
    const double width = 40 * grid.cell;
    Items items;
    for (int i = 1; i <= slots; ++i) {
        // Dividing by 41 rather than 40 keeps the slots inside the block: the first stands about
        // 0.49 cells in and the last about 38.5 cells in, of 40.
        const Vec2 at{(i - 0.5) * width / (slots + 1), double(random.random(0, grid.height()))};
        const ItemSize size = fromBag(bags, grid, random);
        // Comparing two fresh fractions fills about half of the slots; a tie leaves the slot open.
        // The size has been drawn by now, even though a placeholder ignores it.
        const bool used = random.random() < random.random();
        if (!used) {
            addPlaceholder(items, at);
            continue;
        }
        // The tier comes before the type because a tier 1 item may not be a flower. Big items are
        // tier 1, so in this pattern they are coins.
        const int tier = singleTier(random, size, level, false);
        const ItemType type = coinOrFlower(random, 0.85, tier > 1);
        // The movement is drawn for each item here, while most other patterns share one across the
        // block.
        addObjects(items, shapes::single(tier, size, at), type, pickBehavior(random, level));
    }
    return {.width = width, .objects = std::move(items)};
}

CollectableBlock generateDoubleRandom(const BlockGrid& grid, Random& random, int level) {
    static const std::vector<std::vector<ItemSize>> bags{
        {small, small, normal},
        {small, small, small, normal, normal},
        {small, small, small, normal},
        {small, small, small, small, small, normal, normal}};
    constexpr int columns = 20;
    const double width = 30 * grid.cell;
    const double d = width / (columns + 1);
    const double h = grid.height();
    // The share of filled slots falls with difficulty: 0.685 at difficulty 1, 0.425 at 5, and 0.4
    // from 6 on, where the cap of 0.35 takes hold.
    const double usedBelow = 0.75 - std::min(0.35, 0.065 * grid.difficulty);
    Items items;
    const auto place = [&](Vec2 at) {
        const ItemSize size = fromBag(bags, grid, random);
        if (!(random.random() < usedBelow)) {
            addPlaceholder(items, at);
            return;
        }
        const int tier = singleTier(random, size, level, true);
        const ItemType type = coinOrFlower(random, 0.9, tier > 1);
        addObjects(items, shapes::single(tier, size, at), type, pickBehavior(random, level));
    };
    for (int i = 1; i <= columns; ++i) {
        // The upper item stops one cell short of the middle, which keeps a gap to the lower one:
        // with cells of 500 and five rows the two ranges are 0 to 750 and 1250 to 2500.
        place({(i - 1) * d, double(random.random(0, h / 2 - grid.cell))});
        // Half a column further on than the upper item, so the two rows are staggered.
        place({(i - 0.5) * d, double(random.random(h / 2, h))});
    }
    return {.width = width, .objects = std::move(items)};
}

CollectableBlock generateStar(const BlockGrid& grid, Random& random, int level) {
    // Equal rotations line the rings up into straight rays, and the thresholds sink with the
    // level.
    return starLike(grid, random, level, {-17.5, -17.5, -17.5, -17.5}, true);
}

CollectableBlock generateVoid(const BlockGrid& grid, Random& random, int level) {
    // Each ring turns 25 degrees further than the one inside it, which bends the rays into a
    // spiral. The false keeps the tier odds the same at every level.
    return starLike(grid, random, level, {0, 25, 50, 75}, false);
}

CollectableBlock generateAtom(const BlockGrid& grid, Random& random, int level) {
    const double c = grid.cell;
    const Vec2 center{2 * c, grid.height() / 2};
    // Starts at 2 because the second orbit uses `t - 1`, which must not fall below tier 1.
    const int t = climb(random, {{0.5}, {0.8}, {0.95}, {0.98}}, 2, level);
    const auto behavior = pickBehavior(random, level);
    Items items;
    addObjects(items, shapes::single(t, big, center), coinOrFlower(random, 0.5), behavior);
    struct Orbit {
        int amount;
        int tier;
        ItemSize size;
        double radius;
        double rotation;
    };
    for (const Orbit& orbit : {Orbit{5, 1, small, 0.5 * c, 0}, Orbit{10, t - 1, small, c, 30},
                               Orbit{15, 1, small, 1.5 * c, 60}, Orbit{20, t, normal, 2 * c, 90}})
        addCoins(items,
                 shapes::circular(orbit.tier, orbit.size,
                                  {.amount = orbit.amount,
                                   .center = center,
                                   .radius = orbit.radius,
                                   .rotation = orbit.rotation}),
                 behavior);
    return {.width = 4 * c, .objects = std::move(items)};
}

CollectableBlock generateZibbo(const BlockGrid& grid, Random& random, int level) {
    // Letters are measured in r, which is 1.5 cells, and stand 2.1 r tall around the band's
    // middle.
    const double r = 1.5 * grid.cell;
    const double y0 = grid.height() / 2;
    const double step = 0.35 * r;
    const double top = y0 - 1.05 * r;
    const double bottom = y0 + 1.05 * r;
    constexpr double right = 0;
    constexpr double down = 90;
    const int t = wordTier(random, level);
    const auto behavior = pickBehavior(random, level);
    Items items;
    const auto bar = [&](Vec2 start, double range, double angle) {
        addCoins(items,
                 shapes::linear(t, normal,
                                {.start = start, .range = range, .step = step, .angle = angle}),
                 behavior);
    };

    // Z: two bars, and six coins down the diagonal from the top bar's right end.
    bar({0.3 * r, top}, 1.5 * r, right);
    bar({0.3 * r, bottom}, 1.5 * r, right);
    const Vec2 diagonalStart{1.7 * r, top};
    const Vec2 diagonalEnd{0.3 * r, bottom};
    const Vec2 slope = diagonalEnd - diagonalStart;
    // From (1.7 r, top) to (0.3 r, bottom) the slope is (-1.4 r, 2.1 r), an angle of about 123.7
    // degrees: down and to the left.
    const double diagonal = math::deg(std::atan2(slope.y, slope.x));
    // Starts one step in, because the top bar already has a coin at 0.3 r + 4 * 0.35 r = 1.7 r,
    // where the diagonal begins.
    bar(diagonalStart + math::direction(diagonal) * step, 6 * step, diagonal);

    // I
    bar({2.75 * r, top}, 2.2 * r, down);

    // Two Bs: a stem, three short arms and the two bellies' backs.
    for (const double stem : {3.8 * r, 5.9 * r}) {
        // The range is a little more than the letter's 2.1 r, leaving slack for the coin six steps
        // down, which lands on the bottom line.
        bar({stem, top}, 2.2 * r, down);
        // The arms start one step to the right, since the stem has coins at these three heights
        // itself: three steps of 0.35 r make the 1.05 r from top to middle.
        for (const double y : {top, y0, bottom})
            bar({stem + step, y}, 0.5 * r, right);
        // The backs stand three steps from the stem, one beyond the arms, and start at 0.7 r above
        // and 0.35 r below the middle so that the two bellies mirror each other.
        bar({stem + 1.05 * r, y0 - 0.7 * r}, 0.5 * r, down);
        bar({stem + 1.05 * r, y0 + 0.35 * r}, 0.5 * r, down);
    }

    // O, with a slot in its middle.
    const Vec2 ring{9 * r, y0};
    addCoins(items, shapes::circular(t, normal, {.amount = 15, .center = ring, .radius = r}),
             behavior);
    addPlaceholder(items, ring);
    return {.width = 11 * r, .objects = std::move(items)};
}

CollectableBlock generateLogo(const BlockGrid& grid, Random& random, int level) {
    // Both axes use this size rather than the band's height, so the figure occupies the first four
    // cells from the top whatever the number of rows.
    const double w = 4 * grid.cell;
    const int t = wordTier(random, level);
    const auto behavior = pickBehavior(random, level);
    Items items;
    for (int k = 0; k < 20; ++k) {
        // Twenty points, 18 degrees apart. Those at 18 to 72 degrees lie on an arc around the
        // corner (w, w) instead: 18 degrees gives about (0.85 w, 0.52 w). That arc shares its
        // ends, (w, w / 2) and (w / 2, w), with the circle, so the outline stays closed.
        const double a = 18.0 * k;
        const double ra = math::rad(a);
        // The quarter toward larger x and y is bent inward.
        const Vec2 at = a == 0 || a >= 90
                            ? Vec2{w / 2 + std::cos(ra) * w / 2, w / 2 + std::sin(ra) * w / 2}
                            : Vec2{w - std::sin(ra) * w / 2, w - std::cos(ra) * w / 2};
        addCoins(items, shapes::single(t, normal, at), behavior);
    }
    for (const double y : {0.21 * w, 0.275 * w, 0.34 * w})
        addCoins(items, shapes::single(t, small, {0.7 * w, y}), behavior);
    return {.width = w, .objects = std::move(items)};
}

CollectableBlock generateAmplifier(const BlockGrid& grid, Random& random, int level) {
    const double h = grid.height();
    const Vec2 center{h / 2, h / 2};
    const int t = wordTier(random, level);
    const auto behavior = pickBehavior(random, level);
    Items items;
    // The first element spells out the pair type, from which the type of the whole list is
    // deduced.
    for (const auto& [amount, radius] : {std::pair{16, 0.25}, {18, 0.3375}, {20, 0.425}})
        addCoins(
            items,
            shapes::circular(t, normal, {.amount = amount, .center = center, .radius = radius * h}),
            behavior);
    addPlaceholder(items, center);
    // Five cells equal the height on a grid of five rows, which puts the centre at h / 2 in the
    // middle of the block.
    return {.width = 5 * grid.cell, .objects = std::move(items)};
}

CollectableBlock generateWaves(const BlockGrid& grid, Random& random, int level) {
    const double c = grid.cell;
    const double h = grid.height();
    const double width = 6 * h;
    // The fixed first rung keeps t at 1 for fractions up to 0.8 at every level. The top is 4, so
    // the third group's `t + g - 1` reaches at most 6.
    const int t = climb(random, {{0.8, false}, {0.9}, {0.97}}, 1, level);
    const auto behavior = pickBehavior(random, level);
    Items items;
    for (int g = 1; g <= 3; ++g) {
        // The groups start at 0.15, 0.48 and 0.81 of the width. Their waves run down the full
        // height, which is why the start's y is 0 and the angle 90.
        const double x = 0.15 * width + (g - 1) * 0.33 * width;
        const auto wave = [&](double at, int tier, ItemSize size) {
            addCoins(items,
                     shapes::sinusoidal(tier, size,
                                        {.start = {at, 0},
                                         .range = h,
                                         .step = 0.45 * c,
                                         .angle = 90,
                                         .amplitude = std::trunc(0.4 * c)}),
                     behavior);
        };
        wave(x, 1, small);
        wave(x + 0.5 * c, 1, small);
        wave(x + c, 1, normal);
        wave(x + 1.75 * c, t + g - 1, big);
        // The slots fall between groups, at 0.33 and 0.66 of the width, so the first group has
        // none before it.
        if (g > 1)
            addPlaceholder(items, {x - 0.15 * width, double(random.random(0, h))});
    }
    return {.width = width, .objects = std::move(items)};
}

CollectableBlock generateTunnel(const BlockGrid& grid, Random& random, int level) {
    const double c = grid.cell;
    const double h = grid.height();
    const double width = 20 * c;
    const double a = std::trunc(c);
    std::vector<ItemSize> sizes{big, small, normal};
    // Shuffles a local copy, so any of the three lines can get the big items.
    utils::shuffle(sizes, random);
    const int t = climb(random, {{0.8}, {0.9}, {0.95}, {0.98}}, 1, level);
    const auto behavior = pickBehavior(random, level);
    Items items;
    const auto line = [&](double y, ItemSize size, int tier, double amplitude) {
        addCoins(items,
                 shapes::sinusoidal(
                     tier, size,
                     {.start = {0, y}, .range = width, .step = 0.45 * c, .amplitude = amplitude}),
                 behavior);
    };
    line(0.9 * c, sizes[0], 1, a / 2);
    line(h / 2, sizes[1], t, a);
    // One tier above the middle line, so this line runs from tier 2 to 6.
    line(h - 0.9 * c, sizes[2], t + 1, a / 2);
    // The slots sit on the band's upper and lower edges, outside the centre lines of the outer
    // waves.
    addPlaceholder(items, {0.25 * width, 0});
    addPlaceholder(items, {0.75 * width, h});
    return {.width = width, .objects = std::move(items)};
}

CollectableBlock generateVBlock(const BlockGrid& grid, Random& random, int level) {
    const double c = grid.cell;
    // Six rows half a cell apart span 2.5 cells, so this start puts the last row exactly on the
    // band's lower edge.
    const double first = random.random(1, 2) == 2 ? grid.height() - 2.5 * c : 0;
    const auto behavior = pickBehavior(random, level);
    Items items;
    for (int row = 0; row < 6; ++row)
        addCoins(items,
                 shapes::linear(
                     1, normal,
                     {.start = {0, first + row * 0.5 * c}, .range = 1.5 * c, .step = 0.5 * c}),
                 behavior);
    return {.width = 2 * c, .objects = std::move(items)};
}

CollectableBlock generateHBlock(const BlockGrid& grid, Random& random, int level) {
    const double c = grid.cell;
    const double h = grid.height();
    const double spare = (h - c) / 2;
    const bool low = random.random(1, 2) == 2;
    const double first = low ? h - c : 0;
    // The slot lies in the part of the band away from the coins. With cells of 500 and five rows,
    // coins at 2000 to 2500 put it between 0 and 1000, and coins at 0 to 500 put it between 1500
    // and 2500. Its x is half of the rows' range.
    const Vec2 slot{1.275 * c, double(low ? random.random(0, spare) : random.random(h - spare, h))};
    const auto behavior = pickBehavior(random, level);
    Items items;
    for (int row = 0; row < 3; ++row)
        addCoins(items,
                 shapes::linear(
                     1, normal,
                     {.start = {0, first + row * 0.5 * c}, .range = 2.55 * c, .step = 0.5 * c}),
                 behavior);
    addPlaceholder(items, slot);
    return {.width = 3 * c, .objects = std::move(items)};
}

CollectableBlock generateArrow(const BlockGrid& grid, Random& random, int level) {
    static const std::vector<std::array<ItemSize, 3>> variants{
        {small, normal, big}, {small, small, big}, {small, small, normal}};
    const double c = grid.cell;
    const double length = 3.6 * c;
    const double step = 0.65 * c;
    const double m = 0.15 * c;
    // The tip's height lies between two cells and the band's middle. On four rows or fewer the
    // maximum makes the span 0, so it stays at two cells.
    const double yc = 2 * c + random.random(0, std::max(0.0, grid.height() / 2 - 2 * c));
    const auto& sizes = byClass(variants, grid);
    const int t = climb(random, {{0.5}, {0.85}, {0.95}}, 2, level);
    // One draw for all three tips, so they are of the same kind.
    const ItemType tipType = coinOrFlower(random, 0.95);
    const auto behavior = pickBehavior(random, level);
    struct Chevron {
        double tipX;
        double k;
        double armRange;
    };
    // The tips stand at 1.2, 2.4 and 3.6 cells. The arms start further behind their tip and grow
    // longer from one chevron to the next, with ranges of 0.45, 1.2 and 1.8 cells.
    const std::array<Chevron, 3> chevrons{
        {{length / 3, 1.5, length / 8}, {2 * length / 3, 2, length / 3}, {length, 3, length / 2}}};
    Items items;
    for (std::size_t j = 0; j < chevrons.size(); ++j) {
        const auto& [x, k, range] = chevrons[j];
        const ItemSize size = sizes[j];
        addObjects(items, shapes::single(t, size, {x, yc}), tipType, behavior);
        addCoins(
            items,
            shapes::linear(
                1, size,
                {.start = {x - k * m, yc + k * m}, .range = range, .step = step, .angle = 135}),
            behavior);
        addCoins(
            items,
            shapes::linear(
                1, size,
                {.start = {x - k * m, yc - k * m}, .range = range, .step = step, .angle = -135}),
            behavior);
    }
    return {.width = 4 * c, .objects = std::move(items)};
}

CollectableBlock generateStripes(const BlockGrid& grid, Random& random, int level) {
    const double c = grid.cell;
    const double h = grid.height();
    const double width = 4 * c;
    const double s = 0.75 * c;
    const double length = 3 * c;
    // True for even difficulties.
    const bool bigClass = grid.difficultyClass(2) == 2;
    const int t = climb(random, {{0.75}, {0.9}, {0.95}, {0.975}, {0.99}}, 1, level);
    const auto behavior = pickBehavior(random, level);
    Items items;
    const auto stripe = [&](int i, Vec2 start, double range) {
        // The callers' lengths shrink below zero along the edge, and those stripes are dropped
        // here.
        if (!(range > 0))
            return;
        const bool odd = i % 2 == 1;
        const ItemSize size = odd ? (bigClass ? big : normal) : (bigClass ? normal : small);
        addCoins(items,
                 shapes::linear(odd ? 1 : t, size,
                                {.start = start, .range = range, .step = s, .angle = 45}),
                 behavior);
    };
    // Stripes starting on the upper edge lose 1.25 cells each: 3, 1.75 and 0.5 cells, after which
    // the range is negative and nothing is added.
    for (int i = 1; i <= static_cast<int>(std::floor(width / s)) + 1; ++i)
        stripe(i, {(i - 1) * s, 0}, length - (i - 1) * s / 0.6);
    // Starts at 2 because the stripe from the corner (0, 0) was made by the loop above.
    for (int i = 2; i <= static_cast<int>(std::floor(h / s)) + 1; ++i) {
        // Those that would run out of the bottom of the band are cut short.
        const double excess = (i - 1) * s + 0.707 * length - h;
        // On five rows the fifth stripe is the first to be shortened: it starts at 3 cells and
        // would drop 2.12, an excess of about 0.12.
        stripe(i, {0, (i - 1) * s}, length - std::max(0.0, excess));
    }
    return {.width = width, .objects = std::move(items)};
}

CollectableBlock generateLines(const BlockGrid& grid, Random& random, int level) {
    static const std::vector<std::array<ItemSize, 2>> pairs{
        {small, normal}, {small, small}, {small, big}};
    const double c = grid.cell;
    const double h = grid.height();
    const auto& sizes = byClass(pairs, grid);
    const auto behavior = pickBehavior(random, level);
    Items items;
    for (int i = 1; i <= 10; ++i) {
        // The lines are 0.4 of the height long, so a start within the first 0.6 keeps them inside
        // the band.
        const double top = random.random(0, 0.6 * h);
        // Drawn for each line, while the movement above is shared by all ten.
        const int tier = climb(random, {{0.75}, {0.9}, {0.95}, {0.975}, {0.99}}, 1, level);
        addCoins(items,
                 shapes::linear(tier, sizes[i % 2 == 1 ? 0 : 1],
                                {.start = {(i - 0.5) * 2 * c, top},
                                 .range = 0.4 * h,
                                 .step = 0.75 * c,
                                 .angle = 90}),
                 behavior);
    }
    return {.width = 20 * c, .objects = std::move(items)};
}

CollectableBlock generateCross(const BlockGrid& grid, Random& random, int level) {
    const double c = grid.cell;
    const double h = grid.height();
    // Two to four crosses, repeating with every third difficulty.
    const int crosses = grid.difficultyClass(3) + 1;
    Items items;
    for (int i = 1; i <= crosses; ++i) {
        // Odd crosses stand one cell from the lower edge and even ones one cell from the upper, so
        // the outer ring of radius one cell just touches the edge.
        const Vec2 center{2 * c + (i - 1) * 4 * c, i % 2 == 0 ? c : h - c};
        const int t = climb(random, {{0.75}, {0.9}, {0.95}, {0.98}}, 2, level);
        const ItemType type = coinOrFlower(random, 0.75);
        const auto behavior = pickBehavior(random, level);
        addObjects(items, shapes::single(t, big, center), type, behavior);
        addCoins(
            items,
            shapes::circular(t - 1, normal, {.amount = 4, .center = center, .radius = 0.5 * c}),
            behavior);
        addCoins(items, shapes::circular(1, small, {.amount = 4, .center = center, .radius = c}),
                 behavior);
    }
    return {.width = 4 * c * crosses, .objects = std::move(items)};
}

CollectableBlock generateBigWand(const BlockGrid& grid, Random& random, int level) {
    const double c = grid.cell;
    const double radius = 2 * c;
    const double shaft = 7.5 * c;
    // Keeps the head's outer ring inside the band. The bounds are in order only with four rows or
    // more; five rows of 500 give 1000 to 1500.
    const double y = random.random(radius, grid.height() - radius);
    const int t = climb(random, {{0.75}, {0.9}, {0.95}, {0.98}}, 2, level);
    const ItemType headType = coinOrFlower(random, 0.5);
    const auto behavior = pickBehavior(random, level);
    // The outer ring reaches from 6 to 10 cells, the block's end, so the shaft of 7.5 cells runs
    // on into the head.
    const Vec2 head{8 * c, y};
    Items items;
    addCoins(items,
             shapes::linear(1, small, {.start = {0, y}, .range = shaft, .step = 0.075 * shaft}),
             behavior);
    addObjects(items, shapes::single(t, big, head), headType, behavior);
    addCoins(items,
             shapes::circular(1, small, {.amount = 5, .center = head, .radius = 0.33 * radius}),
             behavior);
    addCoins(items,
             shapes::circular(1, small, {.amount = 5, .center = head, .radius = 0.66 * radius}),
             behavior);
    addCoins(items,
             shapes::circular(t - 1, normal, {.amount = 5, .center = head, .radius = radius}),
             behavior);
    return {.width = 10 * c, .objects = std::move(items)};
}

CollectableBlock generateBigWave(const BlockGrid& grid, Random& random, int level) {
    const double c = grid.cell;
    const double h = grid.height();
    const double width = 24 * c;
    const int t = climb(random, {{0.85}, {0.9}, {0.95}, {0.98}}, 2, level);
    const auto behavior = pickBehavior(random, level);
    Items items;
    struct Line {
        double y;
        ItemSize size;
        int tier;
        double step;
    };
    // The lines mirror each other around the middle. On five rows the outer ones lie 1.25 cells
    // from the edges, which equals the amplitude, so their swing just reaches the edge. More rows
    // leave room, fewer overshoot.
    for (const Line& line : {Line{0.25 * h, big, 1, c}, Line{0.4 * h, normal, t - 1, 0.85 * c},
                             Line{0.5 * h, small, t, 0.7 * c},
                             Line{0.6 * h, normal, t - 1, 0.85 * c}, Line{0.75 * h, big, 1, c}})
        addCoins(items,
                 shapes::sinusoidal(line.tier, line.size,
                                    {.start = {0, line.y},
                                     .range = width,
                                     .step = line.step,
                                     .amplitude = std::trunc(1.25 * c)}),
                 behavior);
    addPlaceholder(items, {0.25 * width, 0});
    addPlaceholder(items, {0.75 * width, h});
    return {.width = width, .objects = std::move(items)};
}

} // namespace wobbletrek
