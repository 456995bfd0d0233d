/*
 * Builds display objects inside the parent group that will own them, and answers for the measures
 * of the screen. The shape makers turn edges, radii or end points into a size and a position; the
 * picture makers get a texture from pictures_ and hand it to the new object. A texture that fails
 * to load ends as a blank image, a null pointer or an empty sheet, depending on the maker. Saving
 * runs the other way, from an object to pixels to a file.
 */
#include "engine/display/display.h"

#include "engine/core/missing.h"
#include "engine/core/runtime.h"
#include "engine/system/folders.h"

namespace wobbletrek {
namespace {

/// The device pixels per unit from which pictures asked for at a size come from the "@2x" and the
/// "@4x" files: a picture a little too sharp looks better than one blown up.
constexpr double DOUBLE_FILES_FROM = 1.5;
constexpr double QUADRUPLE_FILES_FROM = 3;

// The larger threshold is tested first, and both are inclusive: 1.4 gives 1, 1.5 gives 2 and 3
// gives 4.
int imageScaleOf(double pixelsPerUnit) {
    return pixelsPerUnit >= QUADRUPLE_FILES_FROM ? 4 : pixelsPerUnit >= DOUBLE_FILES_FROM ? 2 : 1;
}

Box wholeOf(const Texture& texture) {
    return {0, 0, static_cast<double>(texture.width()), static_cast<double>(texture.height())};
}

} // namespace

// The four services are kept by reference and must outlive the display. The header declares stage_
// after pictures_, so the tree is destroyed before the pictures it was built from.
Display::Display(Runtime& runtime, Folders& folders, Fonts& fonts, Missing& missing,
                 ScreenMetrics screen)
    : runtime_(runtime), folders_(folders), fonts_(fonts), screen_(screen),
      pictures_(folders, missing, imageScaleOf(screen.pixelsPerUnit)), stage_(runtime) {}

Display::~Display() = default;

int Display::imageScale() const {
    return imageScaleOf(screen_.pixelsPerUnit);
}

double Display::contentWidth() const {
    return screen_.content.width;
}
double Display::contentHeight() const {
    return screen_.content.height;
}
Vec2 Display::contentCenter() const {
    return {contentCenterX(), contentCenterY()};
}
double Display::contentCenterX() const {
    return screen_.content.width / 2;
}
double Display::contentCenterY() const {
    return screen_.content.height / 2;
}
// The inverse of the density, the same on both axes: 2 device pixels a unit give 0.5.
double Display::contentScaleX() const {
    return 1 / screen_.pixelsPerUnit;
}
double Display::contentScaleY() const {
    return 1 / screen_.pixelsPerUnit;
}
int Display::maxTextureSize() const {
    return screen_.maxTextureSize;
}

Stage& Display::getCurrentStage() {
    return stage_;
}

Group& Display::newGroup(Group& parent) {
    return parent.add<Group>();
}

Rect& Display::newRect(Group& parent, double left, double top, double width, double height) {
    return newRoundedRect(parent, left, top, width, height, 0);
}

Rect& Display::newRoundedRect(Group& parent, double left, double top, double width, double height,
                              double cornerRadius) {
    Rect& rect = parent.add<Rect>(Size{width, height}, cornerRadius);
    // Position means the centre: a left edge of 10 and a width of 100 give x = 60.
    rect.setPosition(left + width / 2, top + height / 2);
    return rect;
}

Rect& Display::newCircle(Group& parent, double x, double y, double radius) {
    // A square whose corner radius is half its side is a circle, so no type of its own is needed.
    Rect& circle = parent.add<Rect>(Size{radius * 2, radius * 2}, radius);
    circle.setPosition(x, y);
    return circle;
}

Line& Display::newLine(Group& parent, Vec2 from, Vec2 to) {
    // The line keeps its end relative to its start, which becomes its position: from (10, 10) to
    // (30, 50) is stored as (20, 40).
    Line& line = parent.add<Line>(to - from);
    line.setPosition(from);
    return line;
}

Text& Display::newText(Group& parent, TextOptions options) {
    // Read before the options are moved into the text object.
    const Vec2 at{options.x, options.y};
    Text& text = parent.add<Text>(fonts_, std::move(options));
    text.setPosition(at);
    return text;
}

Image& Display::newImageRect(Group& parent, std::string_view file, double width, double height,
                             Folder folder) {
    auto chosen = pictures_.loadDense(file, folder);
    // The source covers the whole file in its own pixels, so a denser file changes the sharpness
    // and not the size in units. It is measured before the texture is moved away; without a
    // texture it is an empty box.
    const Box source = chosen.texture ? wholeOf(*chosen.texture) : Box{};
    return parent.add<Image>(std::move(chosen.texture), source, Size{width, height});
}

Image& Display::newImageRect(Group& parent, const ImageSheet& sheet, int frame, double width,
                             double height) {
    return parent.add<Image>(sheet ? sheet->texture() : nullptr,
                             sheet ? sheet->frame(frame) : Box{}, Size{width, height});
}

Image* Display::newImage(Group& parent, std::string_view file, Folder folder) {
    auto texture = pictures_.load(file, folder);
    // Nothing has been added to the parent at this point, so a failed load leaves the tree as it
    // was.
    if (!texture)
        return nullptr;
    const Box source = wholeOf(*texture);
    return &parent.add<Image>(std::move(texture), source, Size{source.width, source.height});
}

Image& Display::newImage(Group& parent, const ImageSheet& sheet, int frame) {
    // The frame's pixel size also serves as the size in units. An empty sheet gives an image of no
    // size rather than a failure.
    const Box source = sheet ? sheet->frame(frame) : Box{};
    return parent.add<Image>(sheet ? sheet->texture() : nullptr, source,
                             Size{source.width, source.height});
}

Sprite& Display::newSprite(Group& parent, const ImageSheet& sheet,
                           std::vector<SpriteSequence> sequences) {
    return parent.add<Sprite>(runtime_, sheet, std::move(sequences));
}

Mask Display::newMask(std::string_view file, Folder folder) {
    return pictures_.loadMask(file, folder);
}

void Display::prefetchMask(std::string_view file, Folder folder) {
    pictures_.prefetchMask(file, folder);
}

ImageSheet Display::newImageSheet(std::string_view file, std::vector<Box> frames) {
    auto texture = pictures_.load(file, Folder::resources);
    if (!texture)
        return nullptr;
    // The sheet is shared and constant, so one texture and one list of frames can serve many
    // images.
    return std::make_shared<const SheetData>(std::move(texture), std::move(frames));
}

bool Display::isPicture(std::string_view file, Folder folder) {
    return pictures_.isPicture(file, folder);
}

bool Display::save(const DisplayObject& object, std::string_view file, Folder folder) {
    const auto path = folders_.path(file, folder);
    // Checked before the capture, so no picture is taken that has nowhere to go. A failed capture
    // or encoding also ends in false.
    if (!path || !snapshots_)
        return false;
    const auto pixels = snapshots_->capture(object);
    return pixels && Pictures::encode(*pixels, *path);
}

} // namespace wobbletrek
