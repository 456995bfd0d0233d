/// The screen as the game sees it: its measures, its stage, and the makers of what stands on it.
#pragma once

#include "engine/core/folder.h"
#include "engine/display/canvas.h"
#include "engine/display/group.h"
#include "engine/display/painter.h"
#include "engine/display/pictures.h"
#include "engine/display/shapes.h"
#include "engine/display/sprite.h"
#include "engine/display/text.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wobbletrek {

class Folders;
class Fonts;
class Missing;
class Runtime;

/// The root of the display tree.
class Stage : public Group {
public:
    /// What is removed during a dispatch lives on until `runtime` settles.
    explicit Stage(Runtime& runtime);
    ~Stage() override;

    /// Sends the rest of that touch to `object` alone; null gives the focus back. The focus ends
    /// by itself with the touch's end or cancel.
    void setFocus(DisplayObject* object, int touchId);
    /// Gives back the focus of every touch.
    void releaseFocus();
    DisplayObject* focus(int touchId) const;

    /// Draws everything shown, lowest first, then the overlay. Drawing changes nothing in the tree.
    void draw(Canvas& canvas) const;
    /// Pieces drawn and left out as off the canvas in the last `draw`.
    int drawnCount() const { return painter_.drawnCount(); }
    int skippedCount() const { return painter_.skippedCount(); }

    /// The platform's entry for one touch in content units. It goes to the focused object, or
    /// front to back through what it hits (the overlay first), each hit object and then its groups,
    /// the stage last, until a listener answers true. True when one did. Outside a frame the caller
    /// settles the runtime afterwards.
    bool dispatchTouch(const TouchEvent& event);

    /// Above everything of the game, and not among the stage's children: native alerts live here.
    Group& overlay() { return overlay_; }

private:
    friend class Group;

    void bury(std::unique_ptr<DisplayObject> object);
    void collect(const DisplayObject& object, const Transform& parent, Vec2 point);
    bool deliver(DisplayObject& object, TouchEvent event) const;

    Runtime& runtime_;
    Group overlay_;
    std::vector<std::pair<int, Weak<DisplayObject>>> focus_;
    mutable Painter painter_;
    /// Hit objects, front first, and then the order in which they hear a touch.
    std::vector<DisplayObject*> hits_;
    std::vector<std::pair<DisplayObject*, Life>> heard_;
};

/// What the screen is, fixed for the run.
struct ScreenMetrics {
    /// In content units: 320 high, and as wide as the screen's shape makes it.
    Size content{480, 320};
    /// Device pixels per content unit.
    double pixelsPerUnit = 1;
    /// The longest side of a texture that the GPU takes, in pixels.
    int maxTextureSize = 4096;
};

/// The picture of an object as the screen would show it. The renderer provides it.
class Snapshots {
public:
    virtual ~Snapshots() = default;
    /// Premultiplied pixels of the object's content bounds, or nothing if it cannot be drawn.
    virtual std::optional<Pixels> capture(const DisplayObject& object) = 0;
};

enum class StatusBar { hidden, standard, translucent, dark };

/// Every maker puts the new object on top of `parent`, which owns it.
class Display {
public:
    Display(Runtime& runtime, Folders& folders, Fonts& fonts, Missing& missing,
            ScreenMetrics screen);
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;
    ~Display();

    const ScreenMetrics& screen() const { return screen_; }
    /// The screen took a new shape; what is built from now on is laid out for it.
    void setScreen(const ScreenMetrics& screen) { screen_ = screen; }
    /// 1, 2 or 4: which files `newImageRect` looks for first.
    int imageScale() const;
    Fonts& fonts() { return fonts_; }
    Runtime& runtime() { return runtime_; }
    /// Without snapshots `save` fails.
    void setSnapshots(Snapshots* snapshots) { snapshots_ = snapshots; }

    /// The content area: 320 units high and as wide as the screen's shape makes it.
    double contentWidth() const;
    double contentHeight() const;
    Vec2 contentCenter() const;
    double contentCenterX() const;
    double contentCenterY() const;
    /// Content units per device pixel, as they stood at the start.
    double contentScaleX() const;
    double contentScaleY() const;
    int maxTextureSize() const;

    Stage& getCurrentStage();
    void setStatusBar(StatusBar mode) { statusBar_ = mode; }
    StatusBar statusBar() const { return statusBar_; }

    Group& newGroup(Group& parent);
    /// The rectangle covers the box; like every shape it is then anchored at its centre.
    Rect& newRect(Group& parent, double left, double top, double width, double height);
    Rect& newRoundedRect(Group& parent, double left, double top, double width, double height,
                         double cornerRadius);
    Rect& newCircle(Group& parent, double x, double y, double radius);
    Line& newLine(Group& parent, Vec2 from, Vec2 to);
    Text& newText(Group& parent, TextOptions options);

    /// A picture at the given size, centred on (0, 0), from the "@2x" or "@4x" file where the
    /// screen is dense enough. A missing file is reported and leaves the image blank.
    Image& newImageRect(Group& parent, std::string_view file, double width, double height,
                        Folder folder = Folder::resources);
    Image& newImageRect(Group& parent, const ImageSheet& sheet, int frame, double width,
                        double height);
    /// That very file at one unit a pixel, centred on (0, 0); null if it is missing or no picture.
    Image* newImage(Group& parent, std::string_view file, Folder folder = Folder::resources);
    /// A frame at one unit a pixel, centred on (0, 0).
    Image& newImage(Group& parent, const ImageSheet& sheet, int frame);
    Sprite& newSprite(Group& parent, const ImageSheet& sheet,
                      std::vector<SpriteSequence> sequences);

    /// Empty if the file is missing or no picture.
    Mask newMask(std::string_view file, Folder folder = Folder::resources);
    /// Decodes a mask ahead, off the game's thread, for a `newMask` soon after.
    void prefetchMask(std::string_view file, Folder folder = Folder::resources);
    /// `frames` are in the file's pixels. Empty if the file is missing or no picture.
    ImageSheet newImageSheet(std::string_view file, std::vector<Box> frames);

    /// Whether a file, such as a download, decodes as a picture.
    bool isPicture(std::string_view file, Folder folder);
    /// Writes the object's picture as PNG or JPEG, by the file's ending.
    bool save(const DisplayObject& object, std::string_view file, Folder folder);

private:
    Runtime& runtime_;
    Folders& folders_;
    Fonts& fonts_;
    ScreenMetrics screen_;
    Pictures pictures_;
    Stage stage_;
    StatusBar statusBar_ = StatusBar::standard;
    Snapshots* snapshots_ = nullptr;
};

} // namespace wobbletrek
