#include "generate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <sstream>

namespace wobbletrek::bake {
namespace fs = std::filesystem;
namespace {

constexpr double pi = std::numbers::pi;
constexpr const char* ink = "#1d1733";

struct Vec {
    double x = 0, y = 0;
};
struct Vec3 {
    double x = 0, y = 0, z = 0;
};
using Polygon = std::vector<Vec>;

double dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 normalised(Vec3 v) {
    double n = std::sqrt(dot(v, v));
    return {v.x / n, v.y / n, v.z / n};
}
Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3 minus(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

/// The light comes from the upper left, in front; it never changes sides.
const Vec3 light = normalised({-0.55, -0.6, 0.75});
const Vec3 halfway = normalised({light.x, light.y, light.z + 1});

std::string num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", std::abs(v) < 5e-4 ? 0.0 : v);
    return text;
}

struct Rgb {
    double r, g, b;
};
Rgb parseColour(const std::string& hex) {
    unsigned v = std::stoul(hex.substr(1), nullptr, 16);
    return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}
std::string colour(Rgb c) {
    char text[8];
    auto b = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    std::snprintf(text, sizeof text, "#%02x%02x%02x", b(c.r), b(c.g), b(c.b));
    return text;
}
Rgb mix(Rgb a, Rgb b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

std::string pathOf(const Polygon& p) {
    std::string d;
    for (std::size_t i = 0; i < p.size(); ++i)
        d += (i ? " L" : "M") + num(p[i].x) + " " + num(p[i].y);
    return d + " Z";
}

double signedArea(const Polygon& p) {
    double a = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Vec &u = p[i], &v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return a / 2;
}

Polygon positive(Polygon p) {
    if (signedArea(p) < 0)
        std::ranges::reverse(p);
    return p;
}

/// Cuts every corner, twice per pass: the plump, rounded outline of a toy.
Polygon rounded(Polygon p, int passes) {
    for (int n = 0; n < passes; ++n) {
        Polygon out;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const Vec &a = p[i], &b = p[(i + 1) % p.size()];
            out.push_back({0.75 * a.x + 0.25 * b.x, 0.75 * a.y + 0.25 * b.y});
            out.push_back({0.25 * a.x + 0.75 * b.x, 0.25 * a.y + 0.75 * b.y});
        }
        p = std::move(out);
    }
    return p;
}

Polygon circle(double r, int n = 96, Vec c = {}) {
    Polygon p;
    for (int i = 0; i < n; ++i)
        p.push_back({c.x + r * std::cos(2 * pi * i / n), c.y + r * std::sin(2 * pi * i / n)});
    return p;
}

std::string ellipsePath(double cx, double cy, double rx, double ry) {
    return "M" + num(cx - rx) + " " + num(cy) + " A" + num(rx) + " " + num(ry) + " 0 1 0 " +
           num(cx + rx) + " " + num(cy) + " A" + num(rx) + " " + num(ry) + " 0 1 0 " +
           num(cx - rx) + " " + num(cy) + " Z";
}

/// Markings on a face, drawn in the face's plane.
struct Decal {
    enum class Kind { emboss, ink, shade, light };
    Kind kind;
    std::string d;
    double width = 0; ///< a stroke's width; 0 fills
};

/// The solid: an outline extruded to a depth, with holes and markings on both faces.
struct Extrusion {
    Polygon outer;
    std::vector<Polygon> holes;
    std::vector<Decal> decals;
};

void fit(Extrusion& e) {
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (auto v : e.outer) {
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
    }
    const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    const double s = 2 / std::max(maxX - minX, maxY - minY);
    auto place = [&](Polygon& p) {
        for (auto& v : p)
            v = {(v.x - cx) * s, (v.y - cy) * s};
    };
    place(e.outer);
    for (auto& h : e.holes)
        place(h);
}

Extrusion shapeOf(const std::string& shape, const nlohmann::json& params,
                  const std::string& origin) {
    Extrusion e;
    using K = Decal::Kind;
    if (shape == "disc") {
        e.outer = circle(1);
        e.decals.push_back({K::emboss, pathOf(circle(0.74)), 0.07});
        e.decals.push_back(
            {K::emboss, "M-0.42 -0.26 L-0.22 0.3 L0 -0.06 L0.22 0.3 L0.42 -0.26", 0.13});
    } else if (shape == "flower") {
        Polygon p;
        for (int i = 0; i < 150; ++i) {
            double a = 2 * pi * i / 150 - pi / 2;
            double r = 0.64 + 0.36 * std::pow(std::abs(std::cos(2.5 * (a + pi / 2))), 0.6);
            p.push_back({r * std::cos(a), r * std::sin(a)});
        }
        e.outer = rounded(p, 1);
        e.decals.push_back({K::shade, pathOf(circle(0.36)), 0});
        e.decals.push_back({K::ink, pathOf(circle(0.36)), 0.06});
        e.decals.push_back({K::light, ellipsePath(-0.12, -0.14, 0.11, 0.08), 0});
    } else if (shape == "star") {
        Polygon p;
        for (int i = 0; i < 10; ++i) {
            double a = -pi / 2 + pi * i / 5, r = i % 2 ? 0.56 : 1.12;
            p.push_back({r * std::cos(a), r * std::sin(a)});
        }
        e.outer = rounded(p, 4);
    } else if (shape == "heart") {
        Polygon p;
        for (int i = 0; i < 120; ++i) {
            double t = 2 * pi * i / 120, s = std::sin(t);
            p.push_back({16 * s * s * s, -(13 * std::cos(t) - 5 * std::cos(2 * t) -
                                           2 * std::cos(3 * t) - std::cos(4 * t))});
        }
        e.outer = rounded(p, 1);
    } else if (shape == "shield") {
        Polygon p{{-0.9, -0.8}, {-0.45, -0.88}, {0, -1.0},    {0.45, -0.88},
                  {0.9, -0.8},  {0.92, -0.1},   {0.8, 0.35},  {0.45, 0.75},
                  {0, 1.0},     {-0.45, 0.75},  {-0.8, 0.35}, {-0.92, -0.1}};
        e.outer = rounded(p, 3);
        Polygon inner = e.outer;
        for (auto& v : inner)
            v = {v.x * 0.66, v.y * 0.66 - 0.03};
        e.decals.push_back({K::emboss, pathOf(inner), 0.09});
        e.decals.push_back({K::emboss, "M0 -0.42 L0 0.38 M-0.36 -0.06 L0.36 -0.06", 0.12});
    } else if (shape == "ghost") {
        Polygon p;
        for (int i = 0; i <= 24; ++i) {
            double a = pi + pi * i / 24;
            p.push_back({0.85 * std::cos(a), -0.15 + 0.85 * std::sin(a)});
        }
        for (Vec v :
             {Vec{0.88, 0.55}, Vec{0.85, 0.95}, Vec{0.57, 0.72}, Vec{0.28, 0.95}, Vec{0, 0.72},
              Vec{-0.28, 0.95}, Vec{-0.57, 0.72}, Vec{-0.85, 0.95}, Vec{-0.88, 0.55}})
            p.push_back(v);
        e.outer = rounded(p, 2);
        for (double x : {-0.3, 0.3}) {
            e.decals.push_back({K::ink, ellipsePath(x, -0.17, 0.13, 0.19), 0});
            e.decals.push_back({K::light, ellipsePath(x - 0.04, -0.24, 0.05, 0.06), 0});
        }
        e.decals.push_back({K::ink, ellipsePath(0, 0.25, 0.1, 0.08), 0});
    } else if (shape == "horseshoe") {
        const double cy = -0.15, R = 0.95, r = 0.42, leg = 0.95;
        Polygon p;
        for (int i = 0; i <= 32; ++i) {
            double a = pi + pi * i / 32;
            p.push_back({R * std::cos(a), cy + R * std::sin(a)});
        }
        p.push_back({R, leg});
        p.push_back({r, leg});
        for (int i = 0; i <= 32; ++i) {
            double a = 2 * pi - pi * i / 32;
            p.push_back({r * std::cos(a), cy + r * std::sin(a)});
        }
        p.push_back({-r, leg});
        p.push_back({-R, leg});
        e.outer = rounded(p, 2);
        for (double s : {-1.0, 1.0}) {
            const double a = s * r, b = s * R;
            std::string tip =
                "M" + num(a) + " 0.5 L" + num(b) + " 0.5 L" + num(b) + " 1.1 L" + num(a) + " 1.1 Z";
            e.decals.push_back({K::shade, tip, 0});
            e.decals.push_back({K::ink, "M" + num(a) + " 0.5 L" + num(b) + " 0.5", 0.07});
        }
    } else if (shape == "ring" || shape == "buoy") {
        const double hole = params.value("hole", 0.55);
        e.outer = circle(1);
        e.holes.push_back(circle(hole));
        if (shape == "buoy")
            for (int k = 0; k < 4; ++k) {
                const double a = pi / 4 + k * pi / 2, w = 0.3;
                Polygon band;
                for (int i = 0; i <= 8; ++i) {
                    double t = a - w + 2 * w * i / 8;
                    band.push_back({1.1 * std::cos(t), 1.1 * std::sin(t)});
                }
                for (int i = 8; i >= 0; --i) {
                    double t = a - w * 1.3 + 2.6 * w * i / 8;
                    band.push_back({hole * 0.9 * std::cos(t), hole * 0.9 * std::sin(t)});
                }
                e.decals.push_back({K::shade, pathOf(band), 0});
                e.decals.push_back({K::ink, pathOf(band), 0.05});
            }
    } else if (shape == "wrench") {
        const double cx = 0, cy = -0.42, R = 0.5, w = 0.17, h = 0.15, end = 0.88;
        Polygon p;
        const double ar = -std::acos(w / R), ahr = std::acos(h / R);
        const double ahl = pi - ahr, al = 2 * pi - (pi - std::acos(w / R));
        for (int i = 0; i <= 20; ++i) {
            double a = ar + (ahr - ar) * i / 20;
            p.push_back({cx + R * std::cos(a), cy + R * std::sin(a)});
        }
        for (int i = 0; i <= 12; ++i) {
            double a = pi * i / 12;
            p.push_back({h * std::cos(a), end + h * std::sin(a)});
        }
        for (int i = 0; i <= 20; ++i) {
            double a = ahl + (al - ahl) * i / 20;
            p.push_back({cx + R * std::cos(a), cy + R * std::sin(a)});
        }
        p.push_back({-w, cy - 0.02});
        p.push_back({w, cy - 0.02});
        Polygon turned;
        const double q = -pi / 5;
        for (Vec v : rounded(p, 2))
            turned.push_back(
                {v.x * std::cos(q) - v.y * std::sin(q), v.x * std::sin(q) + v.y * std::cos(q)});
        e.outer = turned;
        e.decals.push_back({K::shade, ellipsePath(0.28, 0.36, 0.07, 0.07), 0});
    } else {
        throw BakeError(origin + ": unknown shape \"" + shape + "\"");
    }
    e.outer = positive(e.outer);
    for (auto& h : e.holes)
        h = positive(h);
    fit(e);
    return e;
}

struct Palette {
    Rgb body, shade, deep, white{1, 1, 1};
    double outline;
};

std::string open(const SheetSpec& spec, double scale) {
    const double cx = spec.sourceWidth / 2.0, cy = spec.sourceHeight / 2.0;
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(spec.sourceWidth) +
           "\" height=\"" + std::to_string(spec.sourceHeight) + "\" viewBox=\"0 0 " +
           std::to_string(spec.sourceWidth) + " " + std::to_string(spec.sourceHeight) +
           "\">\n<g transform=\"translate(" + num(cx) + " " + num(cy) + ") scale(" + num(scale) +
           ")\">\n";
}

/// One frame of an extruded outline turned by `angle` about the upright axis.
std::string extrusionFrame(const Extrusion& e, double angle, double depth, double glint,
                           const Palette& pal, const std::string& open) {
    const double c = std::cos(angle), s = std::sin(angle);
    const double zCap = c >= 0 ? depth / 2 : -depth / 2;
    auto project = [&](Vec p, double z) { return Vec{p.x * c + z * s, p.y}; };

    struct Wall {
        double z;
        Polygon quad;
        Rgb fill;
    };
    std::vector<Wall> walls;
    auto addWalls = [&](const Polygon& p, bool hole) {
        for (std::size_t i = 0; i < p.size(); ++i) {
            Vec a = p[i], b = p[(i + 1) % p.size()];
            Vec n{b.y - a.y, -(b.x - a.x)};
            double len = std::hypot(n.x, n.y);
            if (len == 0)
                continue;
            n = {n.x / len, n.y / len};
            if (hole)
                n = {-n.x, -n.y};
            Vec3 n3{n.x * c, n.y, -n.x * s};
            if (n3.z <= 1e-6)
                continue;
            double diffuse = std::max(0.0, dot(n3, light));
            double spec = std::pow(std::max(0.0, dot(n3, halfway)), 24);
            Rgb fill = mix(pal.deep, pal.body, 0.15 + 0.75 * diffuse + 0.6 * spec);
            double mz = -(a.x + b.x) / 2 * s;
            walls.push_back({mz,
                             {project(a, depth / 2), project(b, depth / 2), project(b, -depth / 2),
                              project(a, -depth / 2)},
                             fill});
        }
    };
    addWalls(e.outer, false);
    for (const auto& h : e.holes)
        addWalls(h, true);
    std::ranges::stable_sort(walls, {}, &Wall::z);

    auto capOf = [&](const Polygon& p) {
        Polygon q;
        for (Vec v : p)
            q.push_back(project(v, zCap));
        return q;
    };
    std::string cap = pathOf(capOf(e.outer));
    for (const auto& h : e.holes)
        cap += " " + pathOf(capOf(h));

    const Vec3 capNormal{c >= 0 ? s : -s, 0, std::abs(c)};
    const double capLight = std::max(0.0, dot(capNormal, light));
    const Rgb face = mix(pal.shade, pal.body, 0.1 + 0.8 * capLight);
    const double ac = std::abs(c);
    const std::string decalTransform = "matrix(" + num(ac) + " 0 0 1 " + num(zCap * s) + " 0)";

    std::string svg = open;
    // One ink outline round the whole silhouette.
    svg += "<g fill=\"" + std::string(ink) + "\" stroke=\"" + ink + "\" stroke-width=\"" +
           num(2 * pal.outline) + "\" stroke-linejoin=\"round\">\n";
    for (const auto& w : walls)
        svg += "<path d=\"" + pathOf(w.quad) + "\"/>\n";
    svg += "<path d=\"" + cap + "\" fill-rule=\"evenodd\"/>\n</g>\n";
    for (const auto& w : walls)
        svg += "<path d=\"" + pathOf(w.quad) + "\" fill=\"" + colour(w.fill) + "\" stroke=\"" +
               colour(w.fill) + "\" stroke-width=\"0.015\" stroke-linejoin=\"round\"/>\n";

    svg += "<defs><clipPath id=\"face\"><path d=\"" + cap +
           "\" clip-rule=\"evenodd\"/></clipPath></defs>\n";
    svg += "<g clip-path=\"url(#face)\">\n";
    svg += "<path d=\"" + cap + "\" fill-rule=\"evenodd\" fill=\"" +
           colour(mix(pal.deep, face, 0.55)) + "\"/>\n";
    svg += "<path d=\"" + cap + "\" fill-rule=\"evenodd\" fill=\"" + colour(face) +
           "\" transform=\"translate(" + num(-0.13 * ac) + " -0.13)\"/>\n";
    svg += "<g transform=\"" + decalTransform + "\">\n";
    for (const auto& d : e.decals) {
        using K = Decal::Kind;
        auto draw = [&](const std::string& paint, const std::string& extra) {
            if (d.width > 0)
                svg += "<path d=\"" + d.d + "\" fill=\"none\" stroke=\"" + paint +
                       "\" stroke-width=\"" + num(d.width) +
                       "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"" + extra + "/>\n";
            else
                svg += "<path d=\"" + d.d + "\" fill=\"" + paint + "\"" + extra + "/>\n";
        };
        switch (d.kind) {
        case K::emboss:
            draw(colour(mix(pal.deep, face, 0.35)), " transform=\"translate(0.025 0.03)\"");
            draw(colour(pal.white), " transform=\"translate(-0.02 -0.025)\"");
            draw(colour(mix(pal.shade, face, 0.45)), "");
            break;
        case K::ink:
            draw(ink, "");
            break;
        case K::shade:
            draw(colour(mix(pal.shade, face, 0.3)), "");
            break;
        case K::light:
            draw(colour(pal.white), "");
            break;
        }
    }
    // The glossy highlight at the upper left, and the glint that sweeps across as it turns.
    svg += "<path d=\"" + ellipsePath(0, 0, 0.26, 0.13) +
           "\" fill=\"#ffffff\" opacity=\"0.9\" transform=\"translate(-0.45 -0.5) "
           "rotate(-38)\"/>\n";
    svg += "<path d=\"" + ellipsePath(0, 0, 0.06, 0.06) +
           "\" fill=\"#ffffff\" opacity=\"0.9\" transform=\"translate(-0.72 -0.16)\"/>\n";
    if (glint > -2) {
        svg += "<path d=\"M" + num(glint - 0.12) + " -1.3 L" + num(glint + 0.14) + " -1.3 L" +
               num(glint - 0.46) + " 1.3 L" + num(glint - 0.72) + " 1.3 Z\" fill=\"#ffffff\" " +
               "opacity=\"0.9\"/>\n";
        svg += "<path d=\"M" + num(glint + 0.24) + " -1.3 L" + num(glint + 0.3) + " -1.3 L" +
               num(glint - 0.3) + " 1.3 L" + num(glint - 0.36) + " 1.3 Z\" fill=\"#ffffff\" " +
               "opacity=\"0.75\"/>\n";
    }
    svg += "</g>\n</g>\n";
    svg += "<path d=\"" + cap + "\" fill=\"none\" stroke=\"" + ink + "\" stroke-width=\"" +
           num(0.55 * pal.outline) + "\" stroke-linejoin=\"round\"/>\n";
    svg += "</g>\n</svg>\n";
    return svg;
}

/// One frame of a cut crystal: a six-sided shard with pointed ends, seen a little from above.
std::string crystalFrame(double angle, double tilt, const Palette& pal, const std::string& open) {
    const int sides = 6;
    std::vector<Vec3> v{{0, -1, 0}};
    for (int ring = 0; ring < 2; ++ring)
        for (int i = 0; i < sides; ++i) {
            double a = 2 * pi * i / sides, r = ring ? 0.58 : 0.66;
            v.push_back({r * std::cos(a), ring ? 0.3 : -0.42, r * std::sin(a)});
        }
    v.push_back({0, 1, 0});
    std::vector<std::vector<int>> faces;
    for (int i = 0; i < sides; ++i) {
        int j = (i + 1) % sides;
        faces.push_back({0, 1 + i, 1 + j});
        faces.push_back({1 + i, 1 + sides + i, 1 + sides + j, 1 + j});
        faces.push_back({1 + sides + i, 1 + 2 * sides, 1 + sides + j});
    }
    const double c = std::cos(angle), s = std::sin(angle), ct = std::cos(tilt), st = std::sin(tilt);
    for (auto& p : v) {
        Vec3 r{p.x * c + p.z * s, p.y, -p.x * s + p.z * c};
        p = {r.x * 0.92, r.y * ct - r.z * st, r.y * st + r.z * ct};
    }
    struct Face {
        Polygon points;
        Rgb fill;
    };
    std::vector<Face> shown;
    for (const auto& f : faces) {
        Vec3 n = normalised(cross(minus(v[f[1]], v[f[0]]), minus(v[f[2]], v[f[0]])));
        Vec3 centre{};
        for (int k : f)
            centre = {centre.x + v[k].x, centre.y + v[k].y, centre.z + v[k].z};
        if (dot(n, centre) < 0)
            n = {-n.x, -n.y, -n.z};
        if (n.z <= 1e-6)
            continue;
        double diffuse = std::max(0.0, dot(n, light));
        double spec = std::pow(std::max(0.0, dot(n, halfway)), 40);
        Polygon points;
        for (int k : f)
            points.push_back({v[k].x, v[k].y});
        shown.push_back({points, mix(pal.deep, pal.body, 0.05 + 1.05 * diffuse + 0.9 * spec)});
    }
    std::string svg = open;
    svg += "<g fill=\"" + std::string(ink) + "\" stroke=\"" + ink + "\" stroke-width=\"" +
           num(2 * pal.outline) + "\" stroke-linejoin=\"round\">\n";
    for (const auto& f : shown)
        svg += "<path d=\"" + pathOf(f.points) + "\"/>\n";
    svg += "</g>\n";
    for (const auto& f : shown)
        svg += "<path d=\"" + pathOf(f.points) + "\" fill=\"" + colour(f.fill) + "\" stroke=\"" +
               ink + "\" stroke-opacity=\"0.55\" stroke-width=\"" + num(0.4 * pal.outline) +
               "\" stroke-linejoin=\"round\"/>\n";
    // A fixed gleam at the upper left that swells as a facet swings into the light.
    const double gleam = 0.55 + 0.45 * std::cos(angle * 3);
    svg += "<path d=\"M0 -0.22 Q0.03 -0.03 0.2 0 Q0.03 0.03 0 0.22 Q-0.03 0.03 -0.2 0 Q-0.03 -0.03 "
           "0 -0.22 Z\" fill=\"#ffffff\" opacity=\"" +
           num(gleam) + "\" transform=\"translate(-0.2 -0.42)\"/>\n";
    svg += "</g>\n</svg>\n";
    return svg;
}

std::string frameName(const std::string& stem, int number) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", number);
    return stem + digits + ".png";
}

/// A small generator of its own, so that the same description always gives the same rain.
struct Lcg {
    std::uint64_t state;
    double next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return double(state >> 11) / double(1ull << 53);
    }
    double between(double a, double b) { return a + (b - a) * next(); }
};

} // namespace

std::vector<FrameSource> sheetFrames(const SheetSpec& spec, const fs::path& folder,
                                     const std::string& origin) {
    if (spec.frames.is_string() && spec.frames == "files") {
        std::vector<FrameSource> frames;
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".svg")
                files.push_back(entry.path());
        std::ranges::sort(files);
        for (const auto& file : files) {
            std::ifstream in(file, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            const std::string where = fs::path(origin).parent_path().generic_string() + "/" +
                                      file.filename().generic_string();
            frames.push_back({file.stem().string() + ".png", text.str(), where});
        }
        return frames;
    }
    const std::string generator = spec.frames.value("generator", "");
    if (generator == "turn")
        return turnFrames(spec.frames, spec, origin);
    if (generator == "rain")
        return rainFrames(spec.frames, spec, origin);
    throw BakeError(origin + ": \"frames\" must be \"files\" or name a generator");
}

std::vector<FrameSource> turnFrames(const nlohmann::json& params, const SheetSpec& spec,
                                    const std::string& origin) {
    try {
        const int count = params.value("count", 30);
        const std::string stem = params.at("name").get<std::string>();
        const std::string shape = params.at("shape").get<std::string>();
        const double turn = params.value("turn", 360.0) * pi / 180;
        const double size = params.value("size", 0.86);
        const double depth = params.value("depth", 0.22);
        const bool glint = params.value("glint", true);
        Palette pal{.body = parseColour(params.value("body", "#f8f7fc")),
                    .shade = parseColour(params.value("shade", "#c9c4da")),
                    .deep = parseColour(params.value("deep", "#7d7698")),
                    .outline = params.value("outline", 0.085)};
        const double scale = spec.sourceWidth / 2.0 * size / (1 + pal.outline);
        const std::string head = open(spec, scale);
        std::vector<FrameSource> frames;
        if (shape == "crystal") {
            const double tilt = params.value("tilt", -18.0) * pi / 180;
            for (int i = 0; i < count; ++i)
                frames.push_back({frameName(stem, i + 1),
                                  crystalFrame(turn * i / count, tilt, pal, head),
                                  origin + " (" + frameName(stem, i + 1) + ")"});
            return frames;
        }
        const Extrusion e = shapeOf(shape, params, origin);
        for (int i = 0; i < count; ++i) {
            const double angle = turn * i / count;
            // The glint crosses each face once per half turn, entering and leaving off the edge.
            double phase = std::fmod(angle / pi, 1.0);
            const double sweep = glint ? -1.4 + 3.2 * phase : -9;
            frames.push_back({frameName(stem, i + 1),
                              extrusionFrame(e, angle, depth, sweep, pal, head),
                              origin + " (" + frameName(stem, i + 1) + ")"});
        }
        return frames;
    } catch (const nlohmann::json::exception& e) {
        throw BakeError(origin + ": " + e.what());
    }
}

std::vector<FrameSource> rainFrames(const nlohmann::json& params, const SheetSpec& spec,
                                    const std::string& origin) {
    try {
        const int count = params.value("count", 8);
        const std::string stem = params.at("name").get<std::string>();
        const int drops = params.value("drops", 150);
        const double W = spec.sourceWidth, H = spec.sourceHeight;
        // Over one loop each drop crosses whole frames, so the last frame leads into the first.
        const double vx = W * params.value("across", 1) / count;
        const double vy = H * params.value("down", 4) / count;
        const double len = std::hypot(vx, vy), ux = vx / len, uy = vy / len;
        Lcg random{params.value("seed", 7u)};
        struct Drop {
            double x, y, length, width, opacity;
        };
        std::vector<Drop> all;
        for (int i = 0; i < drops; ++i)
            all.push_back({random.between(0, W), random.between(0, H), random.between(22, 58),
                           random.between(1.6, 3.4), random.between(0.45, 1.0)});
        std::vector<FrameSource> frames;
        for (int f = 0; f < count; ++f) {
            std::string svg =
                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(W) + "\" height=\"" +
                num(H) + "\" viewBox=\"0 0 " + num(W) + " " + num(H) + "\">\n<g stroke=\"" +
                params.value("colour", std::string("#eef8ff")) + "\" stroke-linecap=\"round\">\n";
            for (const auto& d : all) {
                double x = std::fmod(d.x + f * vx, W), y = std::fmod(d.y + f * vy, H);
                for (double ox : {-W, 0.0, W})
                    for (double oy : {-H, 0.0, H}) {
                        double x1 = x + ox, y1 = y + oy;
                        double x0 = x1 - ux * d.length, y0 = y1 - uy * d.length;
                        if (std::max(x0, x1) < -4 || std::min(x0, x1) > W + 4 ||
                            std::max(y0, y1) < -4 || std::min(y0, y1) > H + 4)
                            continue;
                        svg += "<path d=\"M" + num(x0) + " " + num(y0) + " L" + num(x1) + " " +
                               num(y1) + "\" stroke-width=\"" + num(d.width) + "\" opacity=\"" +
                               num(d.opacity) + "\"/>\n";
                    }
            }
            svg += "</g>\n</svg>\n";
            frames.push_back(
                {frameName(stem, f + 1), svg, origin + " (" + frameName(stem, f + 1) + ")"});
        }
        return frames;
    } catch (const nlohmann::json::exception& e) {
        throw BakeError(origin + ": " + e.what());
    }
}

} // namespace wobbletrek::bake
