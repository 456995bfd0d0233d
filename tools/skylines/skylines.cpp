/// Draws the skyline and cloud masks as SVG, white where land or cloud shows and black where it
/// hides, and the band of stars of a night sky.
///
/// Every mask is 512 x 128 and tiles from left to right: the ridges are sums of waves that fit a
/// whole number of times into the width, and a shape that crosses an edge is drawn again one width
/// over, so the copy finishes it on the other side. The same seed always gives the same file.
///
/// It stands alone, outside the build; after a change, run it over the sources and commit them:
///
///     c++ -std=c++20 -O2 -o /tmp/skylines tools/skylines/skylines.cpp
///     /tmp/skylines assets/images/universal     (writes stages/mask/..., stages/night/stars
///                                                and weather/mask/...)

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

// The SVG headers in save() and stars() spell out 512 and 128 as text, so a change to W or H has
// to be made there as well.
constexpr double W = 512;
constexpr double H = 128;
constexpr double PI = 3.14159265358979323846;

// A position in pixels of the file. y grows downwards, so whatever rises from a foot point
// subtracts its height from foot.y.
struct Pt {
    double x = 0;
    double y = 0;
};

// Formats a coordinate to a tenth of a pixel. Anything smaller in size than 0.05 is written as
// plain 0.0, because -0.04 would otherwise come out as "-0.0"; 12.34 gives "12.3".
std::string num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", std::abs(v) < 0.05 ? 0.0 : v);
    return text;
}

/// Two decimals, for what is smaller than a pixel.
std::string fine(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

/// A small generator of its own, so that the files never change with the standard library.
class Dice {
public:
    // Multiplying by a large odd number sets the starting states of nearby seeds far apart. The +
    // 1 gives seed 0 a state other than zero, which matters because the shifts in unit() can never
    // leave zero.
    explicit Dice(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ULL + 1) {}
    // One xorshift step, then the result scaled into 0 up to but not including 1. Each call moves
    // the state on, so adding or removing a single draw changes whatever is drawn later from the
    // same Dice.
    double unit() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        // The top 53 bits are kept because a double holds exactly that many, so the conversion
        // does not round and 1.0 cannot come out. Code that truncates unit() * n to pick an index
        // relies on this.
        return static_cast<double>(state_ >> 11) * 0x1.0p-53;
    }
    // Maps unit() linearly onto low to high: a draw of 0.25 turns range(-6, 6) into -3.
    double range(double low, double high) { return low + (high - low) * unit(); }
    bool coin() { return unit() < 0.5; }

private:
    std::uint64_t state_;
};

/// A periodic height profile: y (downwards, as in the file) at any x, equal at 0 and at W.
struct Wave {
    // Being an integer is what makes the mask tile: after a whole number of cycles the sine is
    // back at its starting value when x reaches W.
    int cycles;
    // In pixels, to either side of the base height.
    double amplitude;
    // In radians; it slides the wave sideways without harming the tiling.
    double phase;
};

// Adds the sines onto the base height, so the result stays within base plus or minus the sum of
// the amplitudes. The far ridge of level1, base 74 with 7, 5 and 2, therefore runs between 60 and
// 88.
double waves(double x, double base, const std::vector<Wave>& list) {
    double y = base;
    for (const Wave& w : list) {
        y += w.amplitude * std::sin(2 * PI * w.cycles * x / W + w.phase);
    }
    return y;
}

/// Dunes: a long gentle windward slope, a rounded crest and a steep lee side.
double dune(double x, int count, double phase, double height) {
    // u is the position within one dune, from 0 to 1; with count 4 and phase 0.35, x = 0 gives u =
    // 0.35. The + 8 keeps the argument positive for an x somewhat left of 0, since fmod would
    // return a negative remainder there. count has to be whole for the dunes to tile.
    double u = std::fmod(x * count / W + phase + 8, 1.0);
    // The windward side takes 72 % of the length and the lee side the other 28 %. Both halves
    // equal 1 at u = 0.72 and fall to 0 at the dune's ends, so neighbouring dunes join without a
    // step.
    double g = u < 0.72 ? std::pow(std::sin(PI / 2 * u / 0.72), 1.6)
                        : std::pow(std::cos(PI / 2 * (u - 0.72) / 0.28), 1.3);
    // Negative because up is a smaller y. The result is an offset to add to a base height, which
    // lets callers stack a fine ripple on a large dune.
    return -height * g;
}

// Gathers shapes as SVG text and writes them out in save(). Shapes paint in the order of the
// calls: a hole is a black shape that cuts only what came before it, and a white shape drawn later
// fills it again. settleEdges() acts on later ground() calls and soften() on later shapes, so both
// belong before the drawing.
class Mask {
public:
    // The text is placed inside an XML comment in the file, so it must not contain two hyphens in
    // a row.
    Mask(std::string about) : about_(std::move(about)) {}

    /// Every ground of this kind of strip meets this height at the mask's edges, easing into it
    /// over `reach` pixels, so that where one level's strip ends and the next one's begins the
    /// land carries on without a step.
    void settleEdges(double height, double reach) {
        // Only ground() eases towards this height; shapes keep the y they are given. A reach of 0,
        // the default, turns the easing off.
        edge_ = height;
        reach_ = reach;
    }

    /// The land under a profile, solid down to the bottom edge.
    void ground(const std::function<double(double)>& y, double step = 2) {
        // The outline starts and ends one pixel below the picture, at y = 129, so its lower edge
        // lies outside the visible area. The path goes straight into body_ without a wrapped copy,
        // because the profile spans the whole width; it must itself be periodic.
        std::string d = "M0," + num(H + 1);
        // The extra 0.01 lets the last sample land on W even if a fractional step has gathered
        // rounding error. The default step of 2 gives 257 samples, from 0 to 512.
        for (double x = 0; x <= W + 0.01; x += step) {
            d += " L" + num(x) + "," + num(settled(x, y(x)));
        }
        d += " L" + num(W) + "," + num(H + 1) + "Z";
        body_ += "<path d=\"" + d + "\"/>\n";
    }

    // Draws a closed outline through the points in order. SVG's default fill rule keeps parts that
    // overlap with the same winding solid, so a band curled over itself does not open up where it
    // crosses.
    void polygon(const std::vector<Pt>& points, bool hole = false) {
        wrapped(points, [&](double dx) {
            std::string d;
            for (const Pt& p : points) {
                // An empty string marks the first point, which needs a move; the later ones are
                // lines. dx is the sideways shift that wrapped() asks for, 0 or one width either
                // way.
                d += (d.empty() ? "M" : " L") + num(p.x + dx) + "," + num(p.y);
            }
            element("<path d=\"" + d + "Z\"", hole);
        });
    }

    void circle(Pt c, double r, bool hole = false) {
        // wrapped() looks only at horizontal extent, so the leftmost and rightmost points stand in
        // for the circle. A centre at 505 with radius 12 reaches 517, so a second circle is drawn
        // at -7.
        wrapped({{c.x - r, c.y}, {c.x + r, c.y}}, [&](double dx) {
            element("<circle cx=\"" + num(c.x + dx) + "\" cy=\"" + num(c.y) + "\" r=\"" + num(r) +
                        "\"",
                    hole);
        });
    }

    void ellipse(Pt c, double rx, double ry, double degrees = 0, bool hole = false) {
        // The larger radius covers the ellipse at whatever angle it is turned. For a narrow
        // upright one the copy may be drawn without being needed, which merely lands outside the
        // picture.
        double reach = std::max(rx, ry);
        wrapped({{c.x - reach, c.y}, {c.x + reach, c.y}}, [&](double dx) {
            std::string e = "<ellipse cx=\"" + num(c.x + dx) + "\" cy=\"" + num(c.y) + "\" rx=\"" +
                            num(rx) + "\" ry=\"" + num(ry) + "\"";
            // The rotation is about the shifted centre, so dx has to go into the transform too;
            // with the unshifted centre the copy would swing away to another place. Positive
            // degrees turn clockwise on screen.
            if (degrees != 0) {
                e += " transform=\"rotate(" + num(degrees) + " " + num(c.x + dx) + " " + num(c.y) +
                     ")\"";
            }
            element(e, hole);
        });
    }

    /// An open line of the given width with round ends.
    void line(const std::vector<Pt>& points, double width, bool hole = false) {
        wrapped(points, [&](double dx) {
            std::string d;
            for (const Pt& p : points) {
                d += (d.empty() ? "M" : " L") + num(p.x + dx) + "," + num(p.y);
            }
            std::string colour = hole ? "#000" : "#fff";
            // Written to body_ directly rather than through element(), which would add a fill or,
            // on a soft mask, rims with a stroke of their own. Lines therefore have no soft rim.
            body_ += "<path d=\"" + d + "\" fill=\"none\" stroke=\"" + colour +
                     "\" stroke-width=\"" + num(width) +
                     "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n";
        });
    }

    // A hollow white ellipse: with no fill, whatever was drawn earlier still shows inside it. The
    // stroke straddles the radii, half its width outside, so the extent passed to wrapped() is
    // slightly generous.
    void ring(Pt c, double rx, double ry, double width) {
        wrapped({{c.x - rx - width, c.y}, {c.x + rx + width, c.y}}, [&](double dx) {
            body_ += "<ellipse cx=\"" + num(c.x + dx) + "\" cy=\"" + num(c.y) + "\" rx=\"" +
                     num(rx) + "\" ry=\"" + num(ry) + "\" fill=\"none\" stroke=\"#fff\" " +
                     "stroke-width=\"" + num(width) + "\"/>\n";
        });
    }

    /// Gives every shape from now on a soft rim, two steps of grey outside it, and draws every
    /// shape on both sides as well so that a rim near one edge carries on past the other; for
    /// clouds.
    void soften() { soft_ = true; }

    // Layers the file from back to front: black ground, wide dark rims, narrow lighter rims, then
    // the white bodies. Because all rims lie beneath all bodies, the rim of one cloud puff cannot
    // draw a grey line across its neighbour.
    void save(const std::filesystem::path& file) const {
        std::filesystem::create_directories(file.parent_path());
        // Binary mode keeps line ends as a single newline on each platform, so the files to be
        // committed do not differ with the machine that wrote them.
        std::ofstream out(file, std::ios::binary);
        out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"512\" height=\"128\" "
               "viewBox=\"0 0 512 128\">\n"
            << "<!-- mask: white shows; " << about_ << "; drawn by tools/skylines -->\n"
            << "<rect width=\"512\" height=\"128\" fill=\"#000\"/>\n"
            << rims_[0] << rims_[1] << "<g fill=\"#fff\">\n"
            << body_ << "</g>\n</svg>\n";
    }

private:
    // Blends the profile into edge_ near both sides: the result is exactly edge_ at x = 0 and x =
    // W, and the profile itself from reach_ pixels inwards.
    double settled(double x, double y) const {
        if (reach_ <= 0) {
            return y;
        }
        // The distance to the nearer edge as a share of reach_, held between 0 and 1. With a reach
        // of 40, x = 10 and x = 502 both give 0.25.
        double t = std::clamp(std::min(x, W - x) / reach_, 0.0, 1.0);
        // A smoothstep, flat at both ends, so no kink shows where the easing starts or stops. For
        // t = 0.25 it gives about 0.156, which turns a profile height of 111 into about 113.5 when
        // the edge is at 114.
        double ease = t * t * (3 - 2 * t);
        return edge_ + (y - edge_) * ease;
    }

    // Completes a tag that the caller leaves open, without fill or closing slash. A white shape
    // takes its colour from the surrounding group, while a hole states black itself. Holes get no
    // rim, since a grey rim would brighten the area around the cut.
    void element(const std::string& open, bool hole) {
        body_ += open + (hole ? " fill=\"#000\"/>\n" : "/>\n");
        if (soft_ && !hole) {
            // Half of a stroke lies outside its shape, so the dark step ends 3 pixels out and the
            // lighter one below it 1.5 pixels out.
            rims_[0] += open + " fill=\"#3a3a3a\" stroke=\"#3a3a3a\" stroke-width=\"6\"/>\n";
            rims_[1] += open + " fill=\"#8c8c8c\" stroke=\"#8c8c8c\" stroke-width=\"3\"/>\n";
        }
    }

    /// Draws a shape, and again one width to the side where it crosses an edge.
    void wrapped(const std::vector<Pt>& points, const std::function<void(double)>& draw) {
        // Starting from the opposite edges means that an empty list asks for no copies; draw(0)
        // still runs once.
        double low = W;
        double high = 0;
        for (const Pt& p : points) {
            low = std::min(low, p.x);
            high = std::max(high, p.x);
        }
        draw(0);
        // A shape from -5 to 20 is drawn again from 507 to 532, and the picture's edge clips both
        // to matching halves. Soft masks make both copies regardless, because a rim can cross an
        // edge that the shape itself only comes near. One width is the furthest a shape is moved,
        // so callers should place it within about a width of the picture.
        if (low < 0 || soft_) {
            draw(W);
        }
        if (high > W || soft_) {
            draw(-W);
        }
    }

    std::string about_;
    // Has no effect while reach_ is 0.
    double edge_ = 0;
    double reach_ = 0;
    // Index 0 holds the wide dark rims and index 1 the narrow lighter ones; save() depends on that
    // order.
    std::string rims_[2];
    std::string body_;
    bool soft_ = false;
};

// ---- Shapes that many levels share ------------------------------------------------------------

/// A band that grows from a base along a turning path: trunks, claws, horns, blades, arms. The
/// heading starts at `degrees` (-90 is straight up) and turns by `turn` degrees over the length,
/// the turn gathering towards the tip as `bend` grows.
std::vector<Pt> sweep(Pt base, double degrees, double length, double turn, double bend,
                      double baseWidth, double tipWidth, std::vector<Pt>* spine = nullptr) {
    // Sixty steps give 61 points along the spine. Callers pick trunk rings, leaves and branches by
    // index from the returned spine, so changing this number shifts those details.
    constexpr int steps = 60;
    std::vector<Pt> left;
    std::vector<Pt> right;
    Pt p = base;
    double ds = length / steps;
    for (int i = 0; i <= steps; ++i) {
        double t = static_cast<double>(i) / steps;
        // Raising t to bend delays the turn. With a turn of 120 and a bend of 2.4, only about 23
        // degrees have been turned halfway along, and the rest gathers in the upper half. A
        // positive turn is clockwise on screen.
        double heading = (degrees + turn * std::pow(t, bend)) * PI / 180;
        // Half the width at this point. The exponent below 1 makes the band narrow a little faster
        // near its base: halfway along it has made about 57 % of the change to tipWidth.
        double w = (baseWidth + (tipWidth - baseWidth) * std::pow(t, 0.8)) / 2;
        // The unit vector at right angles to the heading, along which the two sides are set off;
        // for a heading of -90 it is (1, 0).
        Pt n{-std::sin(heading), std::cos(heading)};
        left.push_back({p.x + n.x * w, p.y + n.y * w});
        right.push_back({p.x - n.x * w, p.y - n.y * w});
        // Recorded before p moves on, so the first entry is the base and the last one the tip
        // after the full length. Points are appended, so the caller should hand in an empty
        // vector.
        if (spine) {
            spine->push_back(p);
        }
        p.x += std::cos(heading) * ds;
        p.y += std::sin(heading) * ds;
    }
    // The second side is added backwards, so the outline runs up one side and down the other; in
    // forward order the polygon would cross itself.
    left.insert(left.end(), right.rbegin(), right.rend());
    return left;
}

// Finds where a band will end by running sweep() just for its spine. Widths do not affect the
// spine, so the result matches a drawn band with the same base, angle, length, turn and bend.
Pt tipOf(Pt base, double degrees, double length, double turn, double bend) {
    std::vector<Pt> spine;
    sweep(base, degrees, length, turn, bend, 1, 1, &spine);
    return spine.back();
}

/// An outline traced around a centre: r(angle) gives the distance, angles in degrees, 0 to the
/// right and -90 up.
std::vector<Pt> around(Pt c, double from, double to, const std::function<double(double)>& r,
                       int steps = 72) {
    std::vector<Pt> points;
    for (int i = 0; i <= steps; ++i) {
        // Both ends are included, which makes steps + 1 points. Angles run clockwise on screen, so
        // 180 to 360 goes from the left over the top to the right, and the polygon's closing line
        // then becomes the flat underside.
        double a = from + (to - from) * i / steps;
        double rad = a * PI / 180;
        double d = r(a);
        points.push_back({c.x + std::cos(rad) * d, c.y + std::sin(rad) * d});
    }
    return points;
}

/// A half ellipse standing on y, flat side down.
void dome(Mask& m, Pt foot, double rx, double ry) {
    m.polygon(around(
        foot, 180, 360,
        [&](double a) {
            double rad = a * PI / 180;
            // The distance from the centre of an ellipse to its rim in direction a: rx at 180 and
            // 360 degrees, ry at 270.
            return 1 / std::sqrt(std::pow(std::cos(rad) / rx, 2) + std::pow(std::sin(rad) / ry, 2));
        },
        48));
}

/// Places `count` things evenly round the width, each nudged by up to `jitter` of its share.
void spread(int count, double phase, double jitter, Dice& dice,
            const std::function<void(double, int)>& put) {
    for (int i = 0; i < count; ++i) {
        // Phase and jitter are measured in shares of W / count. With a count of 7 a share is about
        // 73 pixels, so a phase of 0.3 puts the first thing near x = 22 and a jitter of 0.15 moves
        // it by up to 11 pixels.
        double x = (i + phase + dice.range(-jitter, jitter)) * W / count;
        // Brings x back into 0 to W: a first thing nudged to -21 lands at 491. One number is drawn
        // before each put(), and put() often draws from the same dice, so a change to one thing
        // also moves the ones after it.
        put(std::fmod(x + W, W), i);
    }
}

/// A grass tuft of a few blades.
void tuft(Mask& m, Pt foot, double height, Dice& dice) {
    // Gives 3, 4 or 5 blades, since unit() stays below 1.
    int blades = 3 + static_cast<int>(dice.unit() * 3);
    for (int b = 0; b < blades; ++b) {
        // Fans the blades 22 degrees apart around straight up: three of them start at -112, -90
        // and -68, each nudged by up to 6.
        double lean = -90 + (b - (blades - 1) / 2.0) * 22 + dice.range(-6, 6);
        // Blades bend further to the side they already lean to, so the tuft opens outwards.
        double turn = lean < -90 ? -25 : 25;
        // The blades start 2 pixels below the foot, so their blunt ends are hidden in the ground.
        m.polygon(sweep({foot.x + (b - blades / 2.0) * 1.5, foot.y + 2}, lean,
                        height * dice.range(0.6, 1.1), turn, 1.5, 2.6, 0.3));
    }
}

// ---- Level 1: round hills, lollipop trees ------------------------------------------------------

void lollipop(Mask& m, Pt foot, double height, double r, bool swirl) {
    // The lower limit keeps the stick of a small tree visible.
    double stick = std::max(1.6, r * 0.2);
    m.line({{foot.x, foot.y + 3}, {foot.x, foot.y - height}}, stick);
    // The centre sits only 0.85 radii above the stick's end, so the disc overlaps the stick and no
    // gap opens between them.
    Pt c{foot.x, foot.y - height - r * 0.85};
    m.circle(c, r);
    if (swirl) {
        std::vector<Pt> spiral;
        // Sixty steps of 0.21 radians make almost exactly two turns, winding out to 78 % of the
        // radius so that a white border remains. The line is cut as a hole and so has to follow
        // the disc.
        for (int i = 0; i <= 60; ++i) {
            double a = i * 0.21;
            double d = r * 0.78 * i / 60;
            spiral.push_back({c.x + std::cos(a) * d, c.y + std::sin(a) * d});
        }
        m.line(spiral, std::max(1.0, r * 0.09), true);
    }
}

// The level functions share one pattern: each fills a far ridge, a strip of distant landmarks and
// a strip of near plants, laying the ground of a strip before its shapes so that the land cannot
// paint over holes. Shapes take their foot height from the same profile lambda as the ground.
void level1(Mask& near, Mask& distant, Mask& far) {
    far.ground([](double x) { return waves(x, 74, {{2, 7, 0.4}, {3, 5, 2.1}, {5, 2, 1.0}}); });

    Dice dice(101);
    auto hillsY = [](double x) { return waves(x, 104, {{1, 3, 0.5}, {4, 2, 1.3}}); };
    distant.ground(hillsY);
    // x of each hill and roughly the y of its top; the dome's height is measured from 104, the
    // mean height of this strip's ground, so a top at 62 gives a dome 42 high.
    const Pt hills[] = {{40, 62}, {128, 50}, {214, 70}, {300, 44}, {390, 66}, {470, 54}};
    for (const Pt& h : hills) {
        // The remainder varies the widths without drawing from the dice: x = 40 gives 52.
        double rx = 46 + std::fmod(h.x, 17);
        dome(distant, {h.x, hillsY(h.x) + 6}, rx, 104 - h.y);
    }
    // Lollipops crowning some hills.
    for (int i : {0, 1, 3, 5}) {
        const Pt& h = hills[i];
        double top = h.y + 2;
        // 3 * i is multiplied first, so the sticks for hills 0, 1, 3 and 5 are 16, 19, 18 and 17
        // high. The sideways offset puts each tree beside the summit instead of right on it.
        lollipop(distant, {h.x + (i % 2 ? 14 : -10), top + 4}, 16 + 3 * i % 7, 8 + i % 3, false);
    }
    lollipop(distant, {258, 86}, 20, 9, false);
    lollipop(distant, {346, 72}, 14, 7, false);

    auto groundY = [](double x) { return waves(x, 111, {{2, 3, 1.9}, {5, 1.5, 0.2}}); };
    near.ground(groundY);
    spread(7, 0.3, 0.15, dice, [&](double x, int i) {
        // The first, fourth and seventh trees get 6 pixels more radius, which breaks up the even
        // row.
        double r = 13 + 6 * dice.unit() + (i % 3 == 0 ? 6 : 0);
        double h = 26 + 26 * dice.unit();
        lollipop(near, {x, groundY(x)}, h, r, true);
    });
    spread(9, 0.8, 0.2, dice, [&](double x, int) {
        double r = 5 + 4 * dice.unit();
        dome(near, {x, groundY(x) + 2}, r * 1.6, r * 1.3);
        // x + r * 2 may pass W. The profile is periodic, so the height is still right, and
        // wrapped() brings the blades back in on the left.
        tuft(near, {x + r * 2, groundY(x)}, 7, dice);
    });
}

// ---- Level 2: comb teeth on a plain ------------------------------------------------------------

/// A comb lying on its back: a rounded spine and a row of blunt teeth, maybe one broken.
void comb(Mask& m, Pt foot, double width, double spine, int teeth, double tooth, double lean,
          int broken) {
    double left = foot.x - width / 2;
    double gap = width / teeth;
    // A tooth fills 56 % of its share and the rest is sky: a width of 92 with 11 teeth gives
    // shares of about 8.4 and teeth of about 4.7 pixels.
    double tw = gap * 0.56;
    // The spine, a slab with rounded shoulders.
    std::vector<Pt> slab;
    slab.push_back({left - 3, foot.y + 4});
    slab.push_back({left - 3, foot.y - spine + 4});
    // A quarter arc from the slab's left side up to its top. Its first point is at left + 4 - 7,
    // exactly the left - 3 of the side below it, so the outline has no notch; the next loop
    // mirrors this on the right.
    for (int i = 0; i <= 8; ++i) {
        double a = PI + PI / 2 * i / 8;
        slab.push_back({left + 4 + std::cos(a) * 7, foot.y - spine + 4 + std::sin(a) * 4});
    }
    for (int i = 0; i <= 8; ++i) {
        double a = 1.5 * PI + PI / 2 * i / 8;
        slab.push_back({left + width - 4 + std::cos(a) * 7, foot.y - spine + 4 + std::sin(a) * 4});
    }
    slab.push_back({left + width + 3, foot.y + 4});
    m.polygon(slab);
    for (int t = 0; t < teeth; ++t) {
        // The broken tooth keeps 35 % of its height; the others lose at most 3 % towards the ends
        // of the row. Passing -1 as broken matches no tooth.
        double h =
            t == broken ? tooth * 0.35 : tooth * (1 - 0.06 * std::abs(t - teeth / 2.0) / teeth);
        double x = left + gap * (t + 0.5);
        double top = foot.y - spine - h;
        // lean is sideways pixels per pixel of height, so short teeth shift less than long ones
        // and the row stays parallel.
        double shift = lean * h;
        // The foot of the tooth reaches 2 pixels into the spine so that no seam shows between
        // them. The circle below then blunts the pointed tip.
        m.polygon({{x - tw / 2, foot.y - spine + 2},
                   {x - tw / 2 + shift, top + tw / 2},
                   {x + shift, top},
                   {x + tw / 2 + shift, top + tw / 2},
                   {x + tw / 2, foot.y - spine + 2}});
        m.circle({x + shift, top + tw / 2}, tw / 2);
    }
}

void level2(Mask& near, Mask& distant, Mask& far) {
    far.ground([](double x) {
        double y = waves(x, 92, {{1, 2, 0.2}, {3, 1.5, 1.1}});
        // Two flat mesas on the plain.
        for (double c : {150.0, 400.0}) {
            // remainder() gives the shortest way round the tile, between -256 and 256, so a bump
            // near one edge carries on at the other. For x = 500 and c = 150 the distance is 162,
            // not 350.
            double d = std::abs(std::remainder(x - c, W));
            // A logistic step makes the flat top and steep sides: nearly the full 18 pixels in the
            // middle, 9 at a distance of 46, and about 0.3 at 66.
            y -= 18 / (1 + std::exp((d - 46) / 5));
        }
        return y;
    });

    auto plain = [](double x) { return waves(x, 108, {{2, 1.5, 0.5}, {7, 0.6, 2.0}}); };
    distant.ground(plain);
    comb(distant, {70, plain(70)}, 92, 16, 11, 48, 0, 7);
    comb(distant, {214, plain(214)}, 70, 12, 8, 30, 0.05, -1);
    comb(distant, {338, plain(338)}, 120, 22, 14, 62, 0, 3);
    comb(distant, {462, plain(462)}, 56, 10, 7, 24, -0.05, -1);

    Dice dice(202);
    auto ground = [](double x) { return waves(x, 116, {{3, 1.2, 0.1}}); };
    near.ground(ground);
    // Each row holds x, width, number of teeth and tooth height.
    const double combs[][4] = {
        {40, 60, 7, 34}, {175, 78, 9, 46}, {300, 48, 6, 26}, {420, 90, 10, 56}};
    int k = 0;
    for (const auto& c : combs) {
        comb(near, {c[0], ground(c[0])}, c[1], 12, static_cast<int>(c[2]), c[3],
             k % 2 ? 0.06 : -0.04, k == 1 ? 4 : -1);
        ++k;
    }
    spread(12, 0.55, 0.2, dice, [&](double x, int) {
        tuft(near, {x, ground(x)}, 8 + 6 * dice.unit(), dice);
    });
}

// ---- Level 3: dunes and gem shards -------------------------------------------------------------

/// A cut crystal standing in the sand: a six-sided prism with a pointed top, tilted.
void shard(Mask& m, Pt foot, double width, double height, double degrees) {
    double a = degrees * PI / 180;
    // Turns the crystal's own axes into picture coordinates, tilting about the foot. Positive
    // degrees lean right: at 30 degrees, v = 20 lands 10 to the right and about 17 up.
    auto at = [&](double u, double v) {
        // u across, v up from the foot.
        return Pt{foot.x + u * std::cos(a) + v * std::sin(a),
                  foot.y + u * std::sin(a) - v * std::cos(a)};
    };
    double w = width / 2;
    // The outline begins at v = -6, below the foot, so that the base is sunk in the sand.
    m.polygon({at(-w, -6), at(-w, height * 0.72), at(-w * 0.25, height), at(w * 0.4, height * 0.94),
               at(w, height * 0.7), at(w, -6)});
    // One facet line so that it reads as cut, not as a stone.
    m.line({at(-w * 0.25, height * 0.96), at(-w * 0.1, height * 0.7), at(-w * 0.1, height * 0.1)},
           std::max(1.0, width * 0.1), true);
}

void cluster(Mask& m, Pt foot, double size, Dice& dice) {
    // Two or three crystals.
    int count = 2 + static_cast<int>(dice.unit() * 2);
    for (int i = 0; i < count; ++i) {
        // Positions are centred on the foot: -0.5 and 0.5 for two crystals, or -1, 0 and 1 for
        // three. The same value drives both the spacing and the outward tilt of 22 degrees a step.
        double side = i - (count - 1) / 2.0;
        // The crystal at index count / 2 has the full height: the middle one of three, or the
        // right one of two. The others reach 45 to 75 % of it.
        shard(m, {foot.x + side * size * 0.4, foot.y + 2}, size * dice.range(0.36, 0.48),
              size * (i == count / 2 ? 1.0 : dice.range(0.45, 0.75)),
              side * 22 + dice.range(-6, 6));
    }
}

void level3(Mask& near, Mask& distant, Mask& far) {
    // dune() returns zero or less, so 90 is the lowest land of this ridge and the crests rise from
    // there by at most 31 pixels.
    far.ground([](double x) { return 90 + dune(x, 3, 0.2, 26) + dune(x, 7, 0.6, 5); });

    // One Dice serves both the distant and the near strip, so an extra draw in the distant
    // clusters also rearranges the near ones.
    Dice dice(303);
    auto dunes = [](double x) { return 104 + dune(x, 4, 0.35, 34) + dune(x, 9, 0.1, 4); };
    distant.ground(dunes);
    for (double x : {70.0, 250.0, 410.0}) {
        cluster(distant, {x, dunes(x)}, 56 + dice.range(0, 26), dice);
    }

    auto ripples = [](double x) { return 114 + dune(x, 3, 0.7, 16) + dune(x, 11, 0.0, 2.5); };
    near.ground(ripples);
    spread(3, 0.5, 0.1, dice, [&](double x, int i) {
        cluster(near, {x, ripples(x)}, 56 + 24 * dice.unit() + (i == 1 ? 14 : 0), dice);
    });
    spread(5, 0.05, 0.15, dice, [&](double x, int) {
        shard(near, {x, ripples(x) + 1}, 9, 14 + 10 * dice.unit(), dice.range(-30, 30));
    });
}

// ---- Level 4: giant mushrooms ------------------------------------------------------------------

void mushroom(Mask& m, Pt foot, double height, double capWidth, double lean, int spots,
              Dice& dice) {
    double stem = capWidth * 0.2;
    // Finds the stem's end first, so that the cap can be centred on it however far the stem leans.
    // The bend of 1.4 must match the one in the sweep below, or the cap would come off the stem.
    Pt top = tipOf(foot, -90, height, lean, 1.4);
    m.polygon(sweep({foot.x, foot.y + 3}, -90, height + 3, lean, 1.4, stem * 1.5, stem));
    // A stout foot.
    m.ellipse({foot.x, foot.y}, stem * 1.05, stem * 0.5);
    // The cap: a dome with a curled rim, underside slightly hollow.
    double rx = capWidth / 2;
    double ry = capWidth * dice.range(0.34, 0.5);
    std::vector<Pt> cap = around(
        {top.x, top.y + ry * 0.15}, 180, 360,
        [&](double a) {
            double rad = a * PI / 180;
            return 1 / std::sqrt(std::pow(std::cos(rad) / rx, 2) + std::pow(std::sin(rad) / ry, 2));
        },
        48);
    // Carries the outline on from the cap's right end back to the left. The underside hangs 3
    // pixels below the rim line at both ends and is drawn up by a tenth of ry in the middle, which
    // makes the hollow.
    for (int i = 0; i <= 16; ++i) {
        double u = 1 - 2.0 * i / 16;
        cap.push_back({top.x + u * rx, top.y + ry * 0.15 + 3 - (1 - u * u) * ry * 0.1});
    }
    m.polygon(cap);
    for (int s = 0; s < spots; ++s) {
        double u = dice.range(-0.6, 0.6);
        double v = dice.range(0.25, 0.7);
        // The square root is the height of the dome above this u, so a spot at share v of it stays
        // inside the cap. Spots are holes and so have to come after the cap.
        double y = top.y + ry * 0.15 - ry * v * std::sqrt(std::max(0.0, 1 - u * u));
        m.ellipse({top.x + u * rx * 0.9, y}, capWidth * 0.06, capWidth * 0.045, 0, true);
    }
}

void level4(Mask& near, Mask& distant, Mask& far) {
    far.ground([](double x) { return waves(x, 84, {{2, 6, 1.4}, {3, 4, 0.3}, {6, 1.5, 2.2}}); });

    Dice dice(404);
    auto floor = [](double x) { return waves(x, 108, {{2, 3, 0.9}, {5, 1.5, 0.4}}); };
    distant.ground(floor);
    // Each row holds x, stem height, cap width and lean.
    const double giants[][4] = {{44, 68, 70, 12},
                                {150, 50, 48, -8},
                                {250, 60, 86, 6},
                                {352, 58, 56, -14},
                                {446, 64, 62, 10}};
    for (const auto& g : giants) {
        mushroom(distant, {g[0], floor(g[0])}, g[1], g[2], g[3], 0, dice);
    }
    mushroom(distant, {200, floor(200)}, 26, 24, -10, 0, dice);
    mushroom(distant, {404, floor(404)}, 22, 22, 8, 0, dice);

    auto ground = [](double x) { return waves(x, 114, {{3, 2, 0.6}, {7, 1, 1.8}}); };
    near.ground(ground);
    spread(5, 0.4, 0.12, dice, [&](double x, int i) {
        double h = 30 + 34 * dice.unit();
        mushroom(near, {x, ground(x)}, h, 40 + 22 * dice.unit(), dice.range(-14, 14), i % 2 ? 5 : 0,
                 dice);
        // A small companion 26 pixels to the right. Its foot asks the profile for its own x,
        // because the ground there may be higher or lower.
        mushroom(near, {x + 26, ground(x + 26)}, h * 0.35, 16, dice.range(-10, 10), 0, dice);
    });
    spread(9, 0.9, 0.2, dice, [&](double x, int) {
        tuft(near, {x, ground(x)}, 8 + 5 * dice.unit(), dice);
    });
}

// ---- Level 5: palms and bubbles ----------------------------------------------------------------

void palm(Mask& m, Pt foot, double height, double lean, double size) {
    std::vector<Pt> spine;
    // The trunk sets off with 0.4 of the lean and then turns by the whole of it: a lean of 18
    // starts at -82.8 degrees and ends at -64.8.
    m.polygon(sweep({foot.x, foot.y + 3}, -90 + lean * 0.4, height, lean, 1.3, size * 0.16,
                    size * 0.08, &spine));
    Pt top = spine.back();
    // Rings on the trunk.
    for (std::size_t i = 8; i + 6 < spine.size(); i += 7) {
        m.circle(spine[i], size * 0.1);
    }
    const double fronds[] = {-170, -140, -105, -70, -35, -5};
    for (double f : fronds) {
        // Fronds on the left turn anticlockwise and those on the right clockwise, so both sides
        // droop: -170 ends at -230, which points down to the left.
        double turn = f < -90 ? -60 : 60;
        m.polygon(sweep(top, f, size * (0.9 + 0.1 * std::cos(f)), turn, 1.2, size * 0.13, 0.6));
    }
    m.circle({top.x - size * 0.06, top.y + size * 0.08}, size * 0.07);
    m.circle({top.x + size * 0.07, top.y + size * 0.1}, size * 0.07);
}

void bubble(Mask& m, Pt c, double r) {
    // The wall is 16 % of the radius but not under 1.2 pixels, so the smallest bubbles keep a
    // visible ring.
    m.ring(c, r, r, std::max(1.2, r * 0.16));
    m.ellipse({c.x - r * 0.38, c.y - r * 0.38}, r * 0.18, r * 0.1, -45);
}

void level5(Mask& near, Mask& distant, Mask& far) {
    // A calm sea line with two low islands.
    far.ground([](double x) {
        double y = waves(x, 94, {{4, 0.8, 0.3}});
        for (double c : {110.0, 350.0}) {
            // The distance in units of 70 pixels feeds a bell curve: 20 pixels high at the
            // island's centre and about 7 at 70 pixels away.
            double d = std::remainder(x - c, W) / 70;
            y -= 20 * std::exp(-d * d);
        }
        return y;
    });

    Dice dice(505);
    auto islands = [](double x) {
        double y = 110;
        for (double c : {80.0, 260.0, 420.0}) {
            double d = std::remainder(x - c, W) / 56;
            y -= 22 * std::exp(-d * d);
        }
        // A base of 0 makes waves() return just the ripple, which is added to the finished
        // islands.
        return y + waves(x, 0, {{6, 1, 0.4}});
    };
    distant.ground(islands);
    palm(distant, {70, islands(70)}, 60, 18, 38);
    palm(distant, {96, islands(96)}, 44, -22, 30);
    palm(distant, {262, islands(262)}, 70, -14, 42);
    palm(distant, {410, islands(410)}, 52, 24, 34);
    palm(distant, {440, islands(440)}, 36, -6, 26);
    spread(8, 0.4, 0.3, dice, [&](double x, int) {
        bubble(distant, {x, dice.range(16, 70)}, dice.range(5, 12));
    });

    auto beach = [](double x) { return waves(x, 114, {{2, 3, 2.4}, {5, 1.2, 0.8}}); };
    near.ground(beach);
    spread(4, 0.35, 0.1, dice, [&](double x, int i) {
        double lean = (i % 2 ? 1 : -1) * dice.range(14, 30);
        palm(near, {x, beach(x)}, 52 + 30 * dice.unit(), lean, 46 + 10 * dice.unit());
    });
    spread(6, 0.0, 0.25, dice, [&](double x, int) {
        bubble(near, {x, dice.range(24, 84)}, dice.range(7, 15));
    });
    spread(6, 0.85, 0.2, dice, [&](double x, int) {
        dome(near, {x, beach(x) + 2}, 10 + 6 * dice.unit(), 6 + 4 * dice.unit());
    });
}

// ---- Level 6: wobbling jelly domes -------------------------------------------------------------

/// A jelly dome caught mid-wobble: a plump gumdrop whose top swings to one side, set on a
/// plate, with a streak and a dot of shine; the tiers stand one on another, each leaning further.
void jelly(Mask& m, Pt foot, double width, double height, double wobble, int tiers, bool cherry) {
    // base, lean and top carry the stacking from one tier to the next: the floor of the current
    // tier, its sideways offset and the summit reached so far.
    double base = foot.y;
    double lean = 0;
    Pt top{};
    for (int t = 0; t < tiers; ++t) {
        double rx = width / 2 * (1 - 0.3 * t);
        // A single tier takes the full height. Otherwise the first takes 55 % and the others share
        // 45 %, stretched by 1.2 because tiers overlap: three tiers at height 86 are about 47, 23
        // and 23 high.
        double h = height * (tiers == 1 ? 1.0 : t == 0 ? 0.55 : 0.45 / (tiers - 1) * 1.2);
        std::vector<Pt> outline;
        for (int i = 0; i <= 48; ++i) {
            double u = -1 + 2.0 * i / 48;
            // A half circle over u: 0 at both feet and 1 in the middle. The max() guards the root
            // against a tiny negative value from rounding.
            double rise = std::pow(std::max(0.0, 1 - u * u), 0.5);
            // Pinched in a little at the foot, swung sideways towards the top.
            double pinch = 1 - 0.08 * std::exp(-rise * 12);
            // The swing grows with the square of rise, so the feet stay put and only the top moves
            // by the full wobble. The outline starts 3 pixels below the floor, or 1 for upper
            // tiers, and still peaks exactly at base - h.
            outline.push_back({foot.x + lean + u * rx * pinch + wobble * rise * rise,
                               base + (t == 0 ? 3 : 1) - (h + (t == 0 ? 3 : 1)) * rise});
        }
        m.polygon(outline);
        double streak = std::max(1.2, rx * 0.12);
        std::vector<Pt> shine;
        for (int i = 0; i <= 8; ++i) {
            double u = -0.72 + 0.34 * i / 8;
            double rise = std::sqrt(1 - u * u) * 0.78;
            shine.push_back({foot.x + lean + u * rx * 0.8 + wobble * rise * rise, base - h * rise});
        }
        // Tiers with a half width of 8 or less get no shine, which at its minimum width would eat
        // up too much of them.
        if (rx > 8) {
            m.line(shine, streak, true);
            m.circle({foot.x + lean - rx * 0.12 + wobble * 0.8, base - h * 0.84}, streak * 0.6,
                     true);
        }
        top = {foot.x + lean + wobble, base - h};
        // The next tier starts at 86 % of this one's height, sinking into its rounded top so that
        // no sky shows between them.
        base -= h * 0.86;
        lean += wobble * 0.9;
    }
    m.ellipse({foot.x, foot.y + 1}, width * 0.62, std::max(2.0, width * 0.05));
    if (cherry) {
        // The cherry's centre is 0.05 widths above the summit and its radius is 0.07, so it
        // overlaps the jelly and does not float.
        Pt c{top.x, top.y - width * 0.05};
        m.circle(c, width * 0.07);
        m.line({c, {c.x + width * 0.07, c.y - width * 0.14}}, std::max(1.2, width * 0.02));
    }
}

void level6(Mask& near, Mask& distant, Mask& far) {
    far.ground([](double x) {
        double y = 96;
        for (double c : {30.0, 120.0, 200.0, 300.0, 390.0, 460.0}) {
            // Half widths and heights vary by remainder instead of dice: c = 120 gives a dome 37
            // pixels to each side and 29 high.
            double d = std::remainder(x - c, W) / (34 + std::fmod(c, 13));
            // The minimum keeps the highest dome where two overlap, instead of piling one on the
            // other. Outside a dome the root is 0, which leaves the flat 96.
            y = std::min(y, 96 - (26 + std::fmod(c, 9)) * std::sqrt(std::max(0.0, 1 - d * d)));
        }
        return y;
    });

    auto floor = [](double x) { return waves(x, 110, {{2, 2, 0.2}, {5, 1, 1.1}}); };
    distant.ground(floor);
    // Each row holds x, width, height, wobble and tiers; those with more than one tier get a
    // cherry.
    const double domes[][5] = {{52, 92, 70, 8, 2},
                               {160, 62, 46, -6, 1},
                               {262, 108, 86, 10, 3},
                               {370, 72, 56, -8, 2},
                               {458, 76, 50, 6, 1}};
    for (const auto& d : domes) {
        jelly(distant, {d[0], floor(d[0])}, d[1], d[2], d[3], static_cast<int>(d[4]), d[4] > 1);
    }

    Dice dice(606);
    auto ground = [](double x) { return waves(x, 116, {{3, 1.5, 0.7}}); };
    near.ground(ground);
    spread(6, 0.3, 0.12, dice, [&](double x, int i) {
        // Kept in a variable because the height is a share of the same width.
        double w = 40 + 26 * dice.unit();
        jelly(near, {x, ground(x)}, w, w * dice.range(0.75, 1.0), (i % 2 ? 7 : -7),
              i % 3 == 1 ? 2 : 1, i % 3 == 1);
    });
    spread(8, 0.8, 0.2, dice, [&](double x, int) {
        double w = 12 + 8 * dice.unit();
        jelly(near, {x, ground(x)}, w, w * 0.8, dice.range(-3, 3), 1, false);
    });
}

// ---- Level 7: puffball trees -------------------------------------------------------------------

void puffball(Mask& m, Pt foot, double height, double size, Dice& dice) {
    std::vector<Pt> spine;
    double lean = dice.range(-12, 12);
    m.polygon(
        sweep({foot.x, foot.y + 3}, -90, height, lean, 1.5, size * 0.22, size * 0.12, &spine));
    Pt top = spine.back();
    // Two short branches into the crown.
    m.polygon(sweep(spine[spine.size() * 2 / 3], -130, size * 0.5, 20, 1, size * 0.1, size * 0.05));
    // Branches leave the trunk at two thirds and three quarters of its spine, points 40 and 45 of
    // 61, and bend back towards upright as they reach into the crown.
    m.polygon(sweep(spine[spine.size() * 3 / 4], -50, size * 0.5, -20, 1, size * 0.1, size * 0.05));
    Pt c{top.x, top.y - size * 0.25};
    int puffs = 7;
    for (int i = 0; i < puffs; ++i) {
        // Puffs start at the top and go round in steps of about 51 degrees, each nudged by up to
        // 0.2 radians so that the ring looks uneven.
        double a = -PI / 2 + 2 * PI * i / puffs + dice.range(-0.2, 0.2);
        double d = size * 0.42;
        m.circle({c.x + std::cos(a) * d, c.y + std::sin(a) * d * 0.85},
                 size * dice.range(0.26, 0.34));
    }
    // Closes the middle: the puffs sit 0.42 sizes out sideways with a radius of as little as 0.26,
    // so without this disc sky could show through the centre.
    m.circle(c, size * 0.45);
}

void level7(Mask& near, Mask& distant, Mask& far) {
    far.ground([](double x) { return waves(x, 82, {{1, 5, 2.2}, {3, 6, 0.8}, {4, 2, 0.1}}); });

    Dice dice(707);
    auto floor = [](double x) { return waves(x, 106, {{2, 3, 1.6}, {3, 2, 0.3}}); };
    distant.ground(floor);
    spread(6, 0.2, 0.15, dice, [&](double x, int i) {
        double size = 36 + 16 * dice.unit() + (i % 3 == 0 ? 14 : 0);
        puffball(distant, {x, floor(x)}, 30 + 26 * dice.unit(), size, dice);
    });
    spread(5, 0.7, 0.2, dice, [&](double x, int) {
        puffball(distant, {x, floor(x)}, 12 + 8 * dice.unit(), 18 + 6 * dice.unit(), dice);
    });

    auto ground = [](double x) { return waves(x, 114, {{2, 2, 0.4}, {5, 1.5, 2.1}}); };
    near.ground(ground);
    spread(4, 0.5, 0.1, dice, [&](double x, int) {
        puffball(near, {x, ground(x)}, 36 + 20 * dice.unit(), 44 + 14 * dice.unit(), dice);
    });
    spread(8, 0.1, 0.2, dice, [&](double x, int) {
        Pt c{x, ground(x) - 5};
        for (int i = 0; i < 4; ++i) {
            // Four overlapping discs in a row, at -9, -3, 3 and 9 pixels, with every second one 4
            // pixels higher, merge into a low bush.
            near.circle({c.x + (i - 1.5) * 6, c.y - (i % 2) * 4}, 6 + 2 * dice.unit());
        }
    });
}

// ---- Level 8: hooked talons of rock ------------------------------------------------------------

void talon(Mask& m, Pt foot, double height, double width, double hook) {
    // The band first leans 8 degrees away from the side it will hook to, then turns back over it.
    // With a hook of 120 it goes from -98 to 22 degrees, so the tip ends up pointing slightly
    // down.
    double side = hook < 0 ? -1 : 1;
    m.polygon(sweep({foot.x - side * width * 0.1, foot.y + 4}, -90 - side * 8, height, hook, 2.4,
                    width, 0.8));
}

void level8(Mask& near, Mask& distant, Mask& far) {
    far.ground([](double x) {
        double y = waves(x, 80, {{3, 5, 0.4}, {5, 3, 1.9}, {9, 2, 0.7}});
        // Small broken crags, softened by the distance.
        y -= 6 * std::pow(std::abs(std::sin(x * 7 * PI / W + 0.3)), 6);
        return y;
    });

    Dice dice(808);
    auto rock = [](double x) { return waves(x, 104, {{2, 4, 2.0}, {7, 2, 0.5}}); };
    distant.ground(rock);
    // Each row holds x, height, width and hook; the sign of the hook picks the side.
    const double talons[][4] = {{36, 96, 40, 120},  {104, 60, 26, -110}, {190, 104, 44, -130},
                                {260, 48, 22, 100}, {330, 88, 36, 120},  {420, 110, 46, -125},
                                {488, 56, 24, 110}};
    for (const auto& t : talons) {
        talon(distant, {t[0], rock(t[0])}, t[1], t[2], t[3]);
    }

    auto ground = [](double x) { return waves(x, 114, {{3, 2, 1.1}, {8, 1.5, 0.2}}); };
    near.ground(ground);
    spread(6, 0.3, 0.15, dice, [&](double x, int i) {
        double h = 46 + 44 * dice.unit();
        talon(near, {x, ground(x)}, h, h * 0.45, (i % 2 ? 1 : -1) * dice.range(100, 140));
        // A smaller talon beside the first hooks the opposite way, so that the pair does not look
        // like a copy.
        talon(near, {x + 14, ground(x + 14)}, h * 0.4, h * 0.2,
              (i % 2 ? -1 : 1) * dice.range(80, 120));
    });
    spread(9, 0.8, 0.2, dice, [&](double x, int) {
        double r = 4 + 5 * dice.unit();
        near.polygon({{x - r * 1.4, ground(x) + 3},
                      {x - r, ground(x) - r * 0.8},
                      {x + r * 0.3, ground(x) - r * 1.2},
                      {x + r * 1.5, ground(x) + 3}});
    });
}

// ---- Level 9: curling horn peaks ---------------------------------------------------------------

void horn(Mask& m, Pt foot, double height, double width, double curl) {
    // A wide mountain foot that rises into a horn and rolls up at the tip.
    m.polygon(
        sweep({foot.x, foot.y + 4}, -90 - (curl > 0 ? 6 : -6), height, curl, 3.2, width, 1.4));
    // The dome is 2.6 widths across and hides the band's blunt base, so that the horn seems to
    // grow out of a mountain.
    dome(m, {foot.x, foot.y + 4}, width * 1.3, height * 0.3 + 4);
}

void level9(Mask& near, Mask& distant, Mask& far) {
    far.ground([](double x) {
        double y = 96;
        for (double c : {50.0, 170.0, 290.0, 420.0}) {
            double d = std::abs(std::remainder(x - c, W)) / (48 + std::fmod(c, 11));
            y -= (30 + std::fmod(c, 14)) * std::max(0.0, 1 - std::pow(d, 1.3));
        }
        return y + waves(x, 0, {{5, 1.5, 0.9}});
    });

    auto floor = [](double x) { return waves(x, 106, {{2, 3, 0.7}, {6, 1.5, 1.7}}); };
    distant.ground(floor);
    // Each row holds x, height, width and curl. A curl beyond 360 rolls the tip past a full
    // circle; with the bend of 3.2, a curl of 400 has turned only about 44 degrees halfway up, so
    // the lower half stays fairly straight.
    const double horns[][4] = {{40, 100, 34, 400}, {130, 70, 24, -360}, {236, 112, 40, -430},
                               {330, 64, 22, 380}, {420, 96, 32, -400}, {492, 52, 18, 340}};
    for (const auto& h : horns) {
        horn(distant, {h[0], floor(h[0])}, h[1], h[2], h[3]);
    }

    Dice dice(909);
    auto ground = [](double x) { return waves(x, 114, {{2, 2, 2.6}, {7, 1, 0.9}}); };
    near.ground(ground);
    spread(7, 0.4, 0.12, dice, [&](double x, int i) {
        double h = 44 + 40 * dice.unit();
        near.polygon(sweep({x, ground(x) + 4}, -90, h, (i % 2 ? 1 : -1) * dice.range(330, 420), 3,
                           h * 0.3, 1.4));
        // Fiddlehead sprouts at its foot.
        near.polygon(
            sweep({x + 16, ground(x + 16) + 3}, -90, h * 0.45, (i % 2 ? -1 : 1) * 380, 3, 3, 0.8));
    });
    spread(6, 0.9, 0.2, dice, [&](double x, int) {
        dome(near, {x, ground(x) + 2}, 12 + 6 * dice.unit(), 5 + 3 * dice.unit());
    });
}

// ---- Level 10: slender trees with haloes -------------------------------------------------------

void slender(Mask& m, Pt foot, double height, double crown, Dice& dice, bool halo) {
    double trunk = std::max(1.6, crown * 0.12);
    m.line({{foot.x, foot.y + 3}, {foot.x, foot.y - height * 0.4}}, trunk);
    // The crown fills the upper 60 % of the height: for a height of 60 the trunk ends at 24, and
    // the ellipse, centred at 42, runs from 24 to 60.
    double cy = foot.y - height * 0.4 - (height * 0.6) / 2;
    m.ellipse({foot.x, cy}, crown / 2, height * 0.3);
    // A triangle lifts the rounded crown into a point, a quarter of the crown's width above the
    // nominal height.
    m.polygon({{foot.x - crown * 0.22, cy - height * 0.22},
               {foot.x, foot.y - height - crown * 0.25},
               {foot.x + crown * 0.22, cy - height * 0.22}});
    if (halo) {
        // Starts from the pointed tip, not from height, so the halo floats clear of it: its centre
        // is 0.55 crown widths up and its lower radius only 0.26.
        double top = foot.y - height - crown * 0.25;
        m.ring({foot.x, top - crown * 0.55}, crown * 0.78, crown * 0.26,
               std::max(1.8, crown * 0.15));
    }
    (void)dice;
}

void level10(Mask& near, Mask& distant, Mask& far) {
    far.ground([](double x) { return waves(x, 88, {{1, 4, 0.6}, {2, 5, 2.0}, {4, 2, 1.3}}); });

    Dice dice(1010);
    auto floor = [](double x) { return waves(x, 106, {{1, 3, 1.2}, {3, 3, 0.4}}); };
    distant.ground(floor);
    spread(9, 0.3, 0.2, dice, [&](double x, int i) {
        double h = 54 + 36 * dice.unit();
        // Two trees out of three wear a halo.
        slender(distant, {x, floor(x)}, h, 10 + 5 * dice.unit(), dice, i % 3 != 2);
    });
    spread(7, 0.8, 0.3, dice, [&](double x, int) {
        slender(distant, {x, floor(x)}, 24 + 12 * dice.unit(), 7, dice, false);
    });

    auto ground = [](double x) { return waves(x, 115, {{2, 2, 0.2}, {5, 1.2, 1.5}}); };
    near.ground(ground);
    spread(6, 0.5, 0.15, dice, [&](double x, int i) {
        double h = 58 + 30 * dice.unit();
        slender(near, {x, ground(x)}, h, 15 + 6 * dice.unit(), dice, i != 4);
        slender(near, {x + 18, ground(x + 18)}, h * 0.5, 9, dice, false);
    });
    spread(10, 0.1, 0.2, dice, [&](double x, int) {
        tuft(near, {x, ground(x)}, 9 + 5 * dice.unit(), dice);
    });
}

// ---- Level 11: pines and snail shells ----------------------------------------------------------

void pine(Mask& m, Pt foot, double height, double width) {
    m.line({{foot.x, foot.y + 3}, {foot.x, foot.y - height * 0.25}}, std::max(1.6, width * 0.12));
    int tiers = 4;
    for (int t = 0; t < tiers; ++t) {
        // Each tier starts 20 % of the height above the last but is 36 % tall, so they overlap
        // like branches. The topmost one therefore ends at 108 % of height.
        double base = foot.y - height * (0.12 + 0.2 * t);
        double top = base - height * 0.36;
        double w = width / 2 * (1 - 0.2 * t);
        m.polygon({{foot.x - w, base}, {foot.x, top}, {foot.x + w, base}});
    }
}

/// A snail, head to the `facing` side, with its shell rolled up in a spiral groove.
void snail(Mask& m, Pt foot, double size, double facing) {
    // Mirrors the snail: offsets and turns along the ground are multiplied by f, while headings
    // are picked by hand for each side.
    double f = facing < 0 ? -1 : 1;
    // A slug of a foot along the ground, a neck rising at the front, two feelers.
    m.ellipse({foot.x - f * size * 0.05, foot.y - size * 0.05}, size * 0.8, size * 0.14);
    double neck = f > 0 ? -62 : -118;
    Pt from{foot.x + f * size * 0.5, foot.y - size * 0.08};
    m.polygon(sweep(from, neck, size * 0.36, f * 22, 1, size * 0.24, size * 0.2));
    // Must take the same values as the neck above, so that the head sits on its end.
    Pt head = tipOf(from, neck, size * 0.36, f * 22, 1);
    m.circle(head, size * 0.11);
    for (double spread : {-16.0, 14.0}) {
        double a = (f > 0 ? -70 : -110) + spread;
        Pt tip{head.x + std::cos(a * PI / 180) * size * 0.28,
               head.y + std::sin(a * PI / 180) * size * 0.28};
        m.line({head, tip}, std::max(1.0, size * 0.04));
        m.circle(tip, std::max(1.2, size * 0.05));
    }
    Pt c{foot.x - f * size * 0.1, foot.y - size * 0.52};
    double r = size * 0.46;
    m.circle(c, r);
    std::vector<Pt> spiral;
    // Eighty steps of 0.2 radians make about two and a half turns, wound the other way when f is
    // -1. The groove is a hole, so it comes after the shell.
    for (int i = 0; i <= 80; ++i) {
        double a = f * i * 0.2 + PI / 2;
        double d = r * 0.85 * i / 80;
        spiral.push_back({c.x + std::cos(a) * d, c.y + std::sin(a) * d});
    }
    m.line(spiral, std::max(1.0, size * 0.05), true);
}

void level11(Mask& near, Mask& distant, Mask& far) {
    far.ground([](double x) {
        double y = waves(x, 86, {{2, 6, 0.9}, {4, 3, 0.2}});
        // A far fringe of forest: tiny pointed tips.
        return y - 5 * std::pow(1 - std::abs(std::sin(x * 26 * PI / W)), 3);
    });

    Dice dice(1111);
    auto floor = [](double x) { return waves(x, 108, {{1, 2, 0.3}, {4, 2, 1.6}}); };
    distant.ground(floor);
    // Each row holds x, size and facing. The pines below are drawn later, so one that overlaps a
    // shell paints over its groove.
    const double shells[][3] = {{90, 84, 1}, {290, 104, -1}, {450, 64, 1}};
    for (const auto& s : shells) {
        snail(distant, {s[0], floor(s[0])}, s[1], s[2]);
    }
    spread(12, 0.1, 0.25, dice, [&](double x, int) {
        pine(distant, {x, floor(x)}, 28 + 26 * dice.unit(), 16 + 8 * dice.unit());
    });

    auto ground = [](double x) { return waves(x, 114, {{2, 2, 1.0}, {6, 1, 0.5}}); };
    near.ground(ground);
    spread(7, 0.4, 0.12, dice, [&](double x, int) {
        double h = 50 + 44 * dice.unit();
        pine(near, {x, ground(x)}, h, h * 0.5);
    });
    spread(4, 0.95, 0.1, dice, [&](double x, int i) {
        snail(near, {x, ground(x)}, 18 + 10 * dice.unit(), i % 2 ? 1 : -1);
    });
}

// ---- Level 12: reeds, arched caterpillars ------------------------------------------------------

void reed(Mask& m, Pt foot, double height, double lean, bool cattail) {
    std::vector<Pt> spine;
    m.polygon(sweep({foot.x, foot.y + 3}, -90 + lean * 0.3, height, lean, 1.4, 2.6, 1.2, &spine));
    if (cattail) {
        // The thick head runs from spine point 45 to 55 of the 61, so a bit of bare stalk sticks
        // out above it.
        Pt a = spine[spine.size() * 3 / 4];
        Pt b = spine[spine.size() - 6];
        m.line({a, b}, 5);
    }
}

/// A caterpillar humped into an arch, segment by segment, its head raised at one end.
void caterpillar(Mask& m, Pt foot, double span, double rise, double segment, double facing) {
    // Takes more segments than the arch strictly needs so that they overlap into one body: a span
    // of 92 with segments of 12 gives a count of 18, and the loop draws 19 discs.
    int count = static_cast<int>(span * 1.9 / segment) + 4;
    double f = facing < 0 ? -1 : 1;
    Pt head{};
    for (int i = 0; i <= count; ++i) {
        double t = static_cast<double>(i) / count;
        double a = PI * t;
        // Walks half an ellipse from the tail to the head, reaching the full rise in the middle; f
        // decides at which end the head comes.
        Pt p{foot.x - f * span / 2 * std::cos(a), foot.y - segment * 0.4 - rise * std::sin(a)};
        double r = segment * (0.5 + 0.08 * std::sin(i * 1.7));
        m.circle(p, r);
        // Little legs on the ground parts.
        if (t < 0.18 || t > 0.82) {
            m.line({p, {p.x, foot.y + 2}}, std::max(1.0, segment * 0.2));
        }
        // After the loop this holds the last segment, to which the face is attached.
        head = p;
    }
    Pt face{head.x + f * segment * 0.7, head.y - segment * 0.6};
    m.circle(face, segment * 0.68);
    for (double d : {-0.3, 0.4}) {
        Pt tip{face.x + f * segment * (0.4 + d), face.y - segment * 1.3};
        m.line({{face.x + f * segment * d * 0.5, face.y}, tip}, std::max(1.0, segment * 0.14));
        m.circle(tip, std::max(1.0, segment * 0.2));
    }
}

void level12(Mask& near, Mask& distant, Mask& far) {
    far.ground([](double x) { return waves(x, 94, {{1, 3, 0.1}, {2, 4, 1.7}, {5, 1.5, 0.6}}); });

    Dice dice(1212);
    auto marsh = [](double x) { return waves(x, 108, {{2, 2, 2.2}, {5, 1, 0.3}}); };
    distant.ground(marsh);
    // Each row holds x, span, rise, segment size and facing.
    const double arches[][5] = {{80, 92, 58, 12, 1}, {250, 70, 46, 10, -1}, {410, 104, 66, 13, 1}};
    for (const auto& a : arches) {
        caterpillar(distant, {a[0], marsh(a[0])}, a[1], a[2], a[3], a[4]);
    }
    spread(16, 0.3, 0.3, dice, [&](double x, int i) {
        reed(distant, {x, marsh(x)}, 22 + 26 * dice.unit(), dice.range(-12, 12), i % 3 == 0);
    });

    auto bank = [](double x) { return waves(x, 116, {{3, 1.5, 1.3}}); };
    near.ground(bank);
    spread(11, 0.2, 0.3, dice, [&](double x, int i) {
        for (int r = 0; r < 3; ++r) {
            double h = 50 + 40 * dice.unit();
            // Three stalks to a clump, 5 pixels apart; adding r to i gives exactly one of them a
            // cattail, and a different one from clump to clump.
            reed(near, {x + (r - 1) * 5, bank(x)}, h, dice.range(-16, 16), (i + r) % 3 == 0);
        }
    });
    spread(3, 0.75, 0.1, dice, [&](double x, int i) {
        caterpillar(near, {x, bank(x)}, 40 + 14 * dice.unit(), 28 + 8 * dice.unit(), 8.5,
                    i % 2 ? 1 : -1);
    });
}

// ---- Level 13: a crooked snow village ----------------------------------------------------------

/// A leaning cottage with a steep roof, a snow cap, a bent chimney and lit windows.
void cottage(Mask& m, Pt foot, double width, double height, double lean, bool tower) {
    double a = lean * PI / 180;
    // The cottage's own axes, u across and v up, tilted about the foot as one piece, so walls,
    // roof and windows keep together.
    auto at = [&](double u, double v) {
        return Pt{foot.x + u * std::cos(a) + v * std::sin(a),
                  foot.y + u * std::sin(a) - v * std::cos(a)};
    };
    double w = width / 2;
    double roof = tower ? height * 1.1 : height * 0.8;
    m.polygon({at(-w, -6), at(-w, height), at(w, height), at(w, -6)});
    // Roof, overhanging, its ridge pushed to one side.
    m.polygon({at(-w * 1.3, height - 2), at(w * 0.15, height + roof), at(w * 1.3, height - 2)});
    // Snow heaped on the roof and sliding over the eaves.
    m.polygon(around(
        at(w * 0.1, height + roof * 0.55), 180, 360,
        [&](double d) { return (w * 0.55) * (1 + 0.12 * std::sin(d * 0.15)); }, 24));
    m.circle(at(-w * 1.25, height - 3), std::max(1.4, width * 0.09));
    m.circle(at(w * 1.25, height - 1), std::max(1.4, width * 0.07));
    if (!tower) {
        Pt c0 = at(w * 0.6, height + roof * 0.35);
        Pt c1 = at(w * 0.75, height + roof * 0.75);
        // The last bend of the chimney is given in picture pixels, not in the cottage's tilted
        // axes.
        Pt c2 = {c1.x + width * 0.1, c1.y - width * 0.08};
        m.line({c0, c1, c2}, std::max(1.6, width * 0.16));
        m.circle(c2, std::max(1.2, width * 0.11));
    } else {
        m.line({at(w * 0.15, height + roof - 1), at(w * 0.15 + 3, height + roof + width * 0.5)},
               std::max(1.0, width * 0.06));
    }
    // Windows and a door: holes the sky shows through.
    double win = std::max(1.5, width * 0.13);
    if (tower) {
        m.polygon({at(-win * 0.6, height * 0.55), at(-win * 0.6, height * 0.75),
                   at(0, height * 0.82), at(win * 0.6, height * 0.75),
                   at(win * 0.6, height * 0.55)},
                  true);
    } else {
        m.polygon({at(-w * 0.6, height * 0.5), at(-w * 0.6, height * 0.5 + win * 1.2),
                   at(-w * 0.6 + win, height * 0.5 + win * 1.2), at(-w * 0.6 + win, height * 0.5)},
                  true);
        m.polygon({at(w * 0.15, 0), at(w * 0.15, height * 0.55),
                   at(w * 0.15 + win * 1.1, height * 0.55), at(w * 0.15 + win * 1.1, 0)},
                  true);
    }
}

void level13(Mask& near, Mask& distant, Mask& far) {
    far.ground([](double x) {
        double y = 96;
        for (double c : {70.0, 190.0, 330.0, 440.0}) {
            double d = std::abs(std::remainder(x - c, W)) / (52 + std::fmod(c, 15));
            // The second factor flattens the slope towards the summit, which reaches 75 % of the
            // nominal height: for c = 70 that is 21 of 28 pixels.
            y -= (26 + std::fmod(c, 17)) * std::max(0.0, 1 - d) * (1 - 0.25 * std::max(0.0, 1 - d));
        }
        return y + waves(x, 0, {{4, 1.5, 0.6}});
    });

    auto hill = [](double x) { return waves(x, 104, {{1, 8, 0.9}, {3, 3, 2.4}}); };
    distant.ground(hill);
    // Each row holds x, width, height, lean and a flag that is 1 for a tower.
    const double houses[][5] = {{24, 24, 20, -6, 0},  {62, 18, 16, 5, 0},   {104, 14, 44, -4, 1},
                                {150, 26, 22, 7, 0},  {196, 20, 18, -8, 0}, {248, 28, 26, 4, 0},
                                {298, 16, 14, -5, 0}, {336, 22, 20, 9, 0},  {384, 12, 52, 6, 1},
                                {428, 26, 24, -7, 0}, {476, 20, 18, 5, 0}};
    for (const auto& h : houses) {
        cottage(distant, {h[0], hill(h[0]) + 2}, h[1], h[2], h[3], h[4] > 0);
    }

    Dice dice(1313);
    auto drifts = [](double x) { return waves(x, 114, {{2, 3, 0.4}, {5, 2, 1.9}, {9, 0.8, 0.2}}); };
    near.ground(drifts);
    spread(4, 0.3, 0.1, dice, [&](double x, int i) {
        cottage(near, {x, drifts(x) + 2}, 40 + 10 * dice.unit(), 28 + 10 * dice.unit(),
                (i % 2 ? 1 : -1) * dice.range(5, 10), false);
    });
    // Crooked fence posts wearing snow caps, and a leaning lamp.
    spread(4, 0.8, 0.1, dice, [&](double x, int) {
        for (int p = 0; p < 4; ++p) {
            // The posts stand 9 pixels apart, centred on x. Each asks for the ground at its own
            // px, which may lie beyond an edge, as the profile is periodic.
            double px = x + (p - 1.5) * 9;
            double tilt = dice.range(-3, 3);
            Pt top{px + tilt, drifts(px) - 14 - 4 * dice.unit()};
            near.line({{px, drifts(px) + 2}, top}, 3);
            near.circle({top.x, top.y - 1}, 2.6);
        }
        // The rail is drawn 8 to 10 pixels above the snow and the posts are at least 14 high, so
        // it crosses them below their caps.
        near.line({{x - 20, drifts(x - 20) - 8}, {x + 20, drifts(x + 20) - 10}}, 2);
    });
}

// ---- Level 14: mountains with their arms round each other --------------------------------------

/// A rounded mountain whose top leans towards its neighbour.
void peak(Mask& m, Pt foot, double width, double height, double lean) {
    std::vector<Pt> outline;
    for (int i = 0; i <= 40; ++i) {
        double u = -1 + 2.0 * i / 40;
        // A raised cosine, 0 at both feet and 1 at the summit; the power below 1 makes the
        // shoulders fuller, about 0.62 halfway out instead of 0.5.
        double rise = std::pow(0.5 + 0.5 * std::cos(PI * u), 0.7);
        // The lean grows with the height, so the feet stay in place while the summit moves by all
        // of it. The feet are sunk 4 pixels and the summit is still exactly height above foot.y.
        outline.push_back({foot.x + u * width / 2 + lean * rise, foot.y + 4 - (height + 4) * rise});
    }
    m.polygon(outline);
}

/// Two mountains leaning together with a gap between them, their arms crossing over it and each
/// hand hooked over the other's far shoulder.
void hug(Mask& m, Pt foot, double size, double gap) {
    // For a size of 100 and a gap of 18 the centres are 45 left and 41 right of the foot. The two
    // bases, 92 and 80 wide, then just meet, and the gap opens above them.
    Pt a{foot.x - gap / 2 - size * 0.36, foot.y};
    Pt b{foot.x + gap / 2 + size * 0.32, foot.y};
    peak(m, a, size * 0.92, size, size * 0.1);
    peak(m, b, size * 0.8, size * 0.86, -size * 0.09);
    double arm = size * 0.12;
    auto reach = [&](Pt from, Pt to, double sag) {
        std::vector<Pt> band;
        for (int i = 0; i <= 24; ++i) {
            double t = i / 24.0;
            // A straight run from shoulder to shoulder, lifted by a parabola that is 0 at both
            // ends and equals sag in the middle. Arms are as white as the mountains, so they show
            // only where they cross the sky.
            band.push_back({from.x + (to.x - from.x) * t,
                            from.y + (to.y - from.y) * t - sag * 4 * t * (1 - t)});
        }
        m.line(band, arm);
        m.circle(to, arm * 0.95);
    };
    // The left one's arm rises across the gap to the right one's far shoulder, and back.
    reach({a.x + size * 0.1, foot.y - size * 0.62}, {b.x + size * 0.3, foot.y - size * 0.48},
          size * 0.12);
    reach({b.x - size * 0.1, foot.y - size * 0.56}, {a.x - size * 0.34, foot.y - size * 0.42},
          size * 0.1);
}

void level14(Mask& near, Mask& distant, Mask& far) {
    far.ground([](double x) {
        // Pairs of peaks leaning their heads together.
        double rise = 0;
        for (double c : {60.0, 230.0, 390.0}) {
            for (double side : {-1.0, 1.0}) {
                double d = std::remainder(x - c - side * 22, W) / 46;
                // A steepness for this side of the peak: below 1 towards the partner and above 1
                // away from it, so each peak seems to lean inwards. The floor of 0.6 limits how
                // gentle the inner slope can get.
                double lean = std::max(0.6, 1 + 0.35 * side * d);
                // Only the highest peak counts at each x, so the overlapping slopes of a pair do
                // not add up.
                rise = std::max(rise, 34 * std::pow(std::max(0.0, 1 - std::abs(d) * lean), 1.2));
            }
        }
        return 94 - rise + waves(x, 0, {{6, 1, 0.2}});
    });

    auto floor = [](double x) { return waves(x, 108, {{2, 2, 0.5}, {5, 1.5, 1.2}}); };
    distant.ground(floor);
    hug(distant, {90, floor(90)}, 100, 18);
    hug(distant, {262, floor(262)}, 68, 12);
    hug(distant, {420, floor(420)}, 88, 16);

    Dice dice(1414);
    auto ground = [](double x) { return waves(x, 115, {{3, 2, 0.2}, {7, 1, 2.0}}); };
    near.ground(ground);
    spread(4, 0.35, 0.1, dice, [&](double x, int) {
        double size = 50 + 20 * dice.unit();
        hug(near, {x, ground(x)}, size, size * 0.16);
    });
    spread(7, 0.85, 0.2, dice, [&](double x, int) {
        double r = 5 + 5 * dice.unit();
        dome(near, {x - r * 0.6, ground(x) + 2}, r, r * 1.1);
        dome(near, {x + r * 0.7, ground(x) + 2}, r * 0.8, r * 0.85);
    });
}

// ---- Level 15: tall flowers and butterflies ----------------------------------------------------

void flower(Mask& m, Pt foot, double height, double size, double lean, int kind) {
    std::vector<Pt> spine;
    m.polygon(sweep({foot.x, foot.y + 3}, -90 + lean * 0.4, height, lean, 1.2,
                    std::max(2.0, size * 0.14), std::max(1.4, size * 0.1), &spine));
    Pt head = spine.back();
    // Two leaves on the stem.
    Pt l1 = spine[spine.size() / 3];
    Pt l2 = spine[spine.size() / 2];
    // The leaves start at spine points 20 and 30 of the 61, one to each side; their opposite turns
    // make both curl upwards.
    m.polygon(sweep(l1, -30, size * 0.9, -40, 1, size * 0.3, 0.5));
    m.polygon(sweep(l2, -150, size * 0.8, 40, 1, size * 0.26, 0.5));
    if (kind == 0) {
        // A daisy: petals round a hollow eye.
        for (int p = 0; p < 9; ++p) {
            double a = 360.0 * p / 9;
            double rad = a * PI / 180;
            // Each petal is turned by the same angle at which it is placed, so its long axis
            // points away from the centre.
            m.ellipse({head.x + std::cos(rad) * size * 0.42, head.y + std::sin(rad) * size * 0.42},
                      size * 0.3, size * 0.14, a);
        }
        m.circle(head, size * 0.3);
        // Cuts the eye out of the white disc from the line before, so the two must stay in this
        // order.
        m.circle(head, size * 0.14, true);
    } else if (kind == 1) {
        // A tulip: a cup with three points.
        double r = size * 0.45;
        m.polygon({{head.x - r, head.y - r * 1.4},
                   {head.x - r * 0.45, head.y - r * 0.7},
                   {head.x, head.y - r * 1.55},
                   {head.x + r * 0.45, head.y - r * 0.7},
                   {head.x + r, head.y - r * 1.4},
                   {head.x + r * 0.9, head.y - r * 0.2}});
        m.circle({head.x, head.y - r * 0.45}, r * 0.9);
    } else {
        // A bell hanging from a curled top.
        m.polygon(around(
            head, 0, 180, [&](double) { return size * 0.42; }, 24));
        for (int k = -1; k <= 1; ++k) {
            m.circle({head.x + k * size * 0.28, head.y + size * 0.05}, size * 0.14);
        }
    }
}

void butterfly(Mask& m, Pt c, double size, double tilt) {
    // tilt turns each wing about its own centre, while the body and feelers stay upright.
    m.ellipse({c.x - size * 0.5, c.y - size * 0.35}, size * 0.5, size * 0.38, -30 + tilt);
    m.ellipse({c.x + size * 0.5, c.y - size * 0.35}, size * 0.5, size * 0.38, 30 + tilt);
    m.ellipse({c.x - size * 0.36, c.y + size * 0.3}, size * 0.32, size * 0.26, 30 + tilt);
    m.ellipse({c.x + size * 0.36, c.y + size * 0.3}, size * 0.32, size * 0.26, -30 + tilt);
    m.line({{c.x, c.y - size * 0.5}, {c.x, c.y + size * 0.55}}, std::max(1.0, size * 0.16));
    m.line({{c.x, c.y - size * 0.5}, {c.x - size * 0.3, c.y - size * 1.0}},
           std::max(0.8, size * 0.07));
    m.line({{c.x, c.y - size * 0.5}, {c.x + size * 0.3, c.y - size * 1.0}},
           std::max(0.8, size * 0.07));
    // Eye spots in the upper wings.
    m.circle({c.x - size * 0.55, c.y - size * 0.4}, size * 0.12, true);
    m.circle({c.x + size * 0.55, c.y - size * 0.4}, size * 0.12, true);
}

void level15(Mask& near, Mask& distant, Mask& far) {
    far.ground([](double x) { return waves(x, 92, {{1, 4, 2.6}, {2, 5, 0.4}, {7, 1.2, 1.0}}); });

    Dice dice(1515);
    auto meadow = [](double x) { return waves(x, 108, {{2, 2.5, 1.4}, {4, 1.5, 0.2}}); };
    distant.ground(meadow);
    spread(9, 0.3, 0.2, dice, [&](double x, int i) {
        flower(distant, {x, meadow(x)}, 44 + 36 * dice.unit(), 20 + 8 * dice.unit(),
               dice.range(-14, 14), i % 3);
    });
    spread(5, 0.8, 0.2, dice, [&](double x, int) {
        butterfly(distant, {x, dice.range(14, 36)}, 9 + 4 * dice.unit(), dice.range(-20, 20));
    });

    auto ground = [](double x) { return waves(x, 116, {{3, 1.5, 0.9}}); };
    near.ground(ground);
    spread(6, 0.4, 0.12, dice, [&](double x, int i) {
        flower(near, {x, ground(x)}, 58 + 30 * dice.unit(), 30 + 10 * dice.unit(),
               dice.range(-16, 16), (i + 1) % 3);
    });
    spread(4, 0.9, 0.15, dice, [&](double x, int) {
        butterfly(near, {x, dice.range(20, 50)}, 13 + 5 * dice.unit(), dice.range(-25, 25));
    });
    spread(12, 0.05, 0.2, dice, [&](double x, int) {
        tuft(near, {x, ground(x)}, 8 + 6 * dice.unit(), dice);
    });
}

// ---- Clouds ------------------------------------------------------------------------------------

/// A cloud: a soft flat belly and a row of round puffs on top, the tallest off the middle.
void cloud(Mask& m, Pt base, double length, double height, Dice& dice) {
    // Spaces the puffs by about 0.55 heights so that they overlap, with three at the least: a
    // length of 96 and a height of 28 give 6.
    int puffs = std::max(3, static_cast<int>(length / (height * 0.55)));
    double peak = dice.range(0.3, 0.7);
    for (int i = 0; i < puffs; ++i) {
        double t = (i + 0.5) / puffs;
        double d = (t - peak) / 0.5;
        // Before the random factor the radius falls from 0.88 of the height at the peak towards
        // 0.38 far from it.
        double r = height * (0.38 + 0.5 * std::exp(-d * d * 2.5)) * dice.range(0.85, 1.1);
        double x = base.x - length / 2 + length * t;
        m.circle({x, base.y - height * 0.3 - r * 0.55}, r);
    }
    // The belly is wider than the row of puffs, 0.56 lengths to each side against 0.5, and joins
    // them along the bottom.
    m.ellipse({base.x, base.y - height * 0.28}, length * 0.56, height * 0.3);
}

/// One kind of cloud mask: `count` clouds round the width, or a whole deck when `rows` > 1.
void clouds(Mask& m, int count, int rows, double length, double height, std::uint64_t seed) {
    Dice dice(seed);
    // Has to come before the first cloud, since shapes drawn earlier would get no rim.
    m.soften();
    for (int row = 0; row < rows; ++row) {
        // A single row stays at the middle height; three rows are moved by -20, -2 and 16 pixels.
        double y = rows == 1 ? 0 : row * 18 - 20;
        // Each row is shifted by 0.37 of a share against the last, so the gaps of one do not line
        // up with those of the next.
        spread(count, 0.5 + row * 0.37, 0.12, dice, [&](double x, int) {
            cloud(m, {x, 96 + y + dice.range(-8, 6)}, length * dice.range(0.75, 1.2),
                  height * dice.range(0.8, 1.15), dice);
        });
    }
}

// ---- The night sky ------------------------------------------------------------------------------

/// A band of stars on a clear ground, seamless from left to right: many faint ones, a few bright
/// ones with four rays, thinning out and dimming towards the bottom, where the ridges rise.
void stars(const std::filesystem::path& file) {
    Dice dice(4242);
    std::string body;
    // Repeats a star within 8 pixels of an edge on the other side. That margin has to stay above
    // the largest reach of a star, here a ray of 4.2.
    auto at = [&](double x, const std::function<void(double)>& draw) {
        draw(x);
        if (x < 8) {
            draw(x + W);
        }
        if (x > W - 8) {
            draw(x - W);
        }
    };
    const char* tints[] = {"#ffffff", "#fff8e7", "#e4eeff"};
    // The faint stars draw first from the shared dice, so a change to their number also moves the
    // bright ones.
    for (int i = 0; i < 170; ++i) {
        double x = dice.range(0, W);
        // 0 at the top and 1 at the bottom. The power crowds stars upwards: a draw of 0.5 becomes
        // about 0.35, which is y = 44 instead of the middle of the band.
        double depth = std::pow(dice.unit(), 1.5);
        double y = 2 + depth * (H - 10);
        double glow = (1 - depth) * dice.range(0.45, 1.0);
        double r = 0.45 + 0.75 * dice.unit() * (1 - 0.5 * depth);
        const char* tint = tints[static_cast<int>(dice.unit() * 3) % 3];
        at(x, [&](double cx) {
            body += "<circle cx=\"" + num(cx) + "\" cy=\"" + num(y) + "\" r=\"" + fine(r) +
                    "\" fill=\"" + tint + "\" opacity=\"" + fine(glow) + "\"/>\n";
        });
    }
    for (int i = 0; i < 12; ++i) {
        // One bright star falls in each twelfth of the width, about 43 pixels, so they cannot
        // bunch together.
        double x = (i + dice.range(0.1, 0.9)) * W / 12;
        double y = 6 + std::pow(dice.unit(), 1.8) * 60;
        double ray = dice.range(2.6, 4.2);
        // The control points lie this close to the centre, which pulls the four curves inwards and
        // leaves thin rays.
        double waist = ray * 0.22;
        at(x, [&](double cx) {
            std::string d = "M" + num(cx) + "," + num(y - ray);
            d += " Q" + num(cx + waist) + "," + num(y - waist) + " " + num(cx + ray) + "," + num(y);
            d += " Q" + num(cx + waist) + "," + num(y + waist) + " " + num(cx) + "," + num(y + ray);
            d += " Q" + num(cx - waist) + "," + num(y + waist) + " " + num(cx - ray) + "," + num(y);
            d += " Q" + num(cx - waist) + "," + num(y - waist) + " " + num(cx) + "," + num(y - ray);
            // A faint glow, added before the star so that it lies behind the rays.
            body += "<circle cx=\"" + num(cx) + "\" cy=\"" + num(y) + "\" r=\"" + num(ray * 0.9) +
                    "\" fill=\"#e4eeff\" opacity=\"0.18\"/>\n";
            body += "<path d=\"" + d + "Z\" fill=\"#fff8e7\"/>\n";
        });
    }
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"512\" height=\"128\" "
           "viewBox=\"0 0 512 128\">\n"
        << "<!-- the stars along the top of a night sky; drawn by tools/skylines -->\n"
        << body << "</svg>\n";
}

} // namespace

int main(int argc, char** argv) {
    // Exactly one argument is expected, the output folder; anything else prints the usage and
    // returns 2.
    if (argc != 2) {
        std::cerr << "usage: skylines OUT_DIR\n";
        return 2;
    }
    const std::filesystem::path out = argv[1];
    using Level = void (*)(Mask&, Mask&, Mask&);
    // The position gives the level number, so the entry at index 0 is level 1; the loop below
    // expects 15 entries.
    const Level levels[] = {level1, level2,  level3,  level4,  level5,  level6,  level7, level8,
                            level9, level10, level11, level12, level13, level14, level15};
    // Level 11 shows the distant landmarks drawn as 12, and level 12 those drawn as 11.
    auto distantFile = [](int level) { return level == 11 ? 12 : level == 12 ? 11 : level; };
    for (int i = 0; i < 15; ++i) {
        int level = i + 1;
        // Fresh masks for each level, because a Mask only gathers shapes and has no way to clear
        // them.
        Mask near("near plants and props of level " + std::to_string(level));
        Mask distant("distant landmarks of level " + std::to_string(level));
        Mask far("far ridge of level " + std::to_string(level));
        // The heights at which every level's strips meet the next level's.
        near.settleEdges(114, 40);
        distant.settleEdges(107, 48);
        far.settleEdges(86, 72);
        // Goes between settleEdges(), which must be set before the ground is drawn, and the saves,
        // which write what has been gathered so far.
        levels[i](near, distant, far);
        const std::filesystem::path stages = out / "stages" / "mask";
        auto name = [](int n) { return std::to_string(n) + ".svg"; };
        near.save(stages / "near" / name(level));
        // Only the distant strip changes its number. The note inside the file still names the
        // level whose function drew it.
        distant.save(stages / "distant" / name(distantFile(level)));
        far.save(stages / "far" / name(level));
    }

    const std::filesystem::path weather = out / "weather" / "mask";
    Mask partly("a few fair-weather clouds");
    // The values are clouds per row, rows, cloud length, cloud height and seed; the deck below
    // uses three rows of five.
    clouds(partly, 3, 1, 96, 28, 31);
    partly.save(weather / "partly_cloudy.svg");
    Mask cloudy("a sky half full of clouds");
    clouds(cloudy, 4, 1, 150, 40, 32);
    cloudy.save(weather / "cloudy.svg");
    Mask mostly("a deck of clouds with only glimpses between");
    clouds(mostly, 5, 3, 170, 32, 33);
    mostly.save(weather / "mostly_cloudy.svg");

    stars(out / "stages" / "night" / "stars.svg");
    return 0;
}
