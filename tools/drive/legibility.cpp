#include "legibility.h"

#include "engine/engine.h"
#include "shell/shadow_text.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace wobbletrek::drive {
namespace {

/// Below this opacity a text is dimmed on purpose, as the words of a control that cannot be used.
constexpr double DIMMED = 0.5;
/// A rectangle drawn over a text at this opacity or more hides it: the page under a veil is not
/// meant to be read.
constexpr double VEILING = 0.7;
/// A pixel that moves by less than this, in any channel, when the texts are drawn is not ink.
constexpr int INK_THRESHOLD = 24;

/// One text as the player reads it: the words drawn, and what to hide to draw the screen without
/// them (a shadowed text with its shadow).
struct Entry {
    Text* text = nullptr;
    DisplayObject* whole = nullptr;
    /// Letters of one word set round a circle belong together and may touch.
    const DisplayObject* owner = nullptr;
    double alpha = 1;
    /// Its place in the order of drawing.
    int order = 0;
    /// Drawn with the multiply blend: what shows is the fill times what lies behind.
    bool multiply = false;
    /// In device pixels, clipped to the screen.
    int left = 0, top = 0, right = 0, bottom = 0;
    std::optional<std::array<int, 4>> ink;
};

double channel(double value) {
    const double c = value / 255;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(Color color) {
    return 0.2126 * channel(color.r) + 0.7152 * channel(color.g) + 0.0722 * channel(color.b);
}

/// A rectangle that hides what was drawn before it.
struct Veil {
    Box box;
    int order = 0;
};

struct Found {
    std::vector<Entry> entries;
    std::vector<Veil> veils;
    int order = 0;
};

void gather(DisplayObject& object, double alpha, const DisplayObject* circle, Found& found,
            bool multiply = false) {
    if (!object.getVisibility())
        return;
    alpha *= object.getTransparency();
    multiply = multiply || object.getBlendMode() == BlendMode::multiply;
    const int order = ++found.order;
    if (auto* shadowed = dynamic_cast<ShadowText*>(&object)) {
        found.entries.push_back({.text = &shadowed->mainText(),
                                 .whole = shadowed,
                                 .owner = circle ? circle : shadowed,
                                 .alpha = alpha * shadowed->mainText().getTransparency(),
                                 .order = order,
                                 .multiply = multiply});
        return;
    }
    if (auto* text = dynamic_cast<Text*>(&object)) {
        found.entries.push_back({.text = text,
                                 .whole = text,
                                 .owner = text,
                                 .alpha = alpha,
                                 .order = order,
                                 .multiply = multiply});
        return;
    }
    if (dynamic_cast<Rect*>(&object) && alpha >= VEILING)
        found.veils.push_back({.box = object.contentBounds(), .order = order});
    if (auto* group = dynamic_cast<Group*>(&object)) {
        const DisplayObject* inside = dynamic_cast<CircularText*>(group) ? group : circle;
        for (DisplayObject* child : group->children())
            gather(*child, alpha, inside, found, multiply);
    }
}

bool covers(Box outer, Box inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right() >= inner.right() &&
           outer.bottom() >= inner.bottom();
}

std::array<int, 3> pixel(const Pixels& picture, int x, int y) {
    const auto at = static_cast<std::size_t>((y * picture.width + x) * 4);
    return {picture.rgba[at], picture.rgba[at + 1], picture.rgba[at + 2]};
}

/// The bounding box of the pixels inside the entry's box that differ between the two pictures.
std::optional<std::array<int, 4>> inkBox(const Entry& entry, const Pixels& with,
                                         const Pixels& without) {
    std::optional<std::array<int, 4>> box;
    for (int y = entry.top; y < entry.bottom; ++y)
        for (int x = entry.left; x < entry.right; ++x) {
            const auto a = pixel(with, x, y), b = pixel(without, x, y);
            const bool ink = std::abs(a[0] - b[0]) > INK_THRESHOLD ||
                             std::abs(a[1] - b[1]) > INK_THRESHOLD ||
                             std::abs(a[2] - b[2]) > INK_THRESHOLD;
            if (!ink)
                continue;
            if (!box)
                box = std::array<int, 4>{x, y, x + 1, y + 1};
            else
                *box = {std::min((*box)[0], x), std::min((*box)[1], y), std::max((*box)[2], x + 1),
                        std::max((*box)[3], y + 1)};
        }
    return box;
}

bool meet(const std::array<int, 4>& a, const std::array<int, 4>& b) {
    // Boxes one pixel apart touch.
    return a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3];
}

bool meet(const Entry& a, const Entry& b) {
    return meet(std::array<int, 4>{a.left, a.top, a.right, a.bottom},
                std::array<int, 4>{b.left, b.top, b.right, b.bottom});
}

void showAll(std::vector<Entry>& entries, bool shown) {
    for (Entry& entry : entries)
        entry.whole->setVisibility(shown);
}

} // namespace

double contrast(double first, double second) {
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

nlohmann::json legibility(Engine& engine) {
    Stage& stage = engine.display().getCurrentStage();
    Found found;
    gather(stage, 1, nullptr, found);
    gather(stage.overlay(), 1, nullptr, found);
    std::vector<Entry>& entries = found.entries;
    std::erase_if(entries, [&](const Entry& entry) {
        if (entry.text->getText().find_first_not_of(" \t\n") == std::string::npos)
            return true;
        const Box box = entry.text->contentBounds();
        return std::ranges::any_of(found.veils, [&](const Veil& veil) {
            return veil.order > entry.order && covers(veil.box, box);
        });
    });

    const Viewport view = engine.viewport();
    const auto with = engine.capture();
    showAll(entries, false);
    const auto without = engine.capture();
    showAll(entries, true);
    if (!with || !without)
        return nullptr;

    for (Entry& entry : entries) {
        const Box box = entry.text->contentBounds();
        const Vec2 from = view.toPixels({box.left, box.top});
        const Vec2 to = view.toPixels({box.right(), box.bottom()});
        entry.left = std::clamp(static_cast<int>(std::floor(from.x)), 0, with->width);
        entry.top = std::clamp(static_cast<int>(std::floor(from.y)), 0, with->height);
        entry.right = std::clamp(static_cast<int>(std::ceil(to.x)), 0, with->width);
        entry.bottom = std::clamp(static_cast<int>(std::ceil(to.y)), 0, with->height);
    }
    std::erase_if(entries, [](const Entry& entry) {
        return entry.left >= entry.right || entry.top >= entry.bottom;
    });

    // Where the boxes of two texts meet, each is drawn alone to find where its letters lie.
    for (std::size_t i = 0; i < entries.size(); ++i)
        for (std::size_t j = i + 1; j < entries.size(); ++j)
            if (entries[i].owner != entries[j].owner && meet(entries[i], entries[j]))
                for (Entry* entry : {&entries[i], &entries[j]})
                    if (!entry->ink) {
                        showAll(entries, false);
                        entry->whole->setVisibility(true);
                        const auto alone = engine.capture();
                        showAll(entries, true);
                        if (alone)
                            entry->ink = inkBox(*entry, *alone, *without);
                        if (!entry->ink)
                            entry->ink = std::array<int, 4>{0, 0, 0, 0};
                    }
    auto overlaps = nlohmann::json::array();
    for (std::size_t i = 0; i < entries.size(); ++i)
        for (std::size_t j = i + 1; j < entries.size(); ++j) {
            const Entry& a = entries[i];
            const Entry& b = entries[j];
            if (a.owner == b.owner || !a.ink || !b.ink || (*a.ink)[2] == 0 || (*b.ink)[2] == 0)
                continue;
            if (meet(*a.ink, *b.ink))
                overlaps.push_back({a.text->getText(), b.text->getText()});
        }

    auto texts = nlohmann::json::array();
    std::optional<double> worst;
    for (const Entry& entry : entries) {
        // The median by luminance of the pixels behind the box, and that pixel's colour.
        std::vector<std::pair<double, Color>> behind;
        behind.reserve(
            static_cast<std::size_t>((entry.right - entry.left) * (entry.bottom - entry.top)));
        for (int y = entry.top; y < entry.bottom; ++y)
            for (int x = entry.left; x < entry.right; ++x) {
                const auto rgb = pixel(*without, x, y);
                const Color colour{double(rgb[0]), double(rgb[1]), double(rgb[2])};
                behind.emplace_back(luminance(colour), colour);
            }
        auto middle = behind.begin() + static_cast<std::ptrdiff_t>(behind.size() / 2);
        std::nth_element(behind.begin(), middle, behind.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        const auto [back, backColour] = *middle;
        // A gradient is read by the colour at its middle; a text drawn partly transparent shows
        // its fill mixed with what lies behind it.
        const Paint& paint = entry.text->getColor();
        Color fill = mix(paint.first, paint.second, 0.5);
        if (entry.multiply)
            fill = {fill.r * backColour.r / 255, fill.g * backColour.g / 255,
                    fill.b * backColour.b / 255};
        const double least =
            contrast(luminance(mix(backColour, fill, std::min(1.0, entry.alpha))), back);
        const bool dimmed = entry.alpha < DIMMED;
        if (!dimmed)
            worst = std::min(worst.value_or(least), least);
        const Box box = entry.text->contentBounds();
        texts.push_back({{"text", entry.text->getText()},
                         {"box", {box.left, box.top, box.width, box.height}},
                         {"contrast", std::round(least * 100) / 100},
                         {"dimmed", dimmed}});
    }
    return {{"texts", texts},
            {"overlaps", overlaps},
            {"worst", worst ? nlohmann::json(*worst) : nlohmann::json(nullptr)}};
}

} // namespace wobbletrek::drive
