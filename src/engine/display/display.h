/// The screen as the game sees it: its measures, its stage, and the makers of what stands on it.
#pragma once

#include "engine/core/folder.h"
#include "engine/display/canvas.h"
#include "engine/display/group.h"
#include "engine/display/shapes.h"
#include "engine/display/sprite.h"
#include "engine/display/text.h"

#include <string>
#include <string_view>
#include <vector>

namespace wobbletrek {

/// The root of the display tree.
class Stage : public Group {
public:
    /// Sends the rest of that touch to `object` alone; null gives the focus back.
    void setFocus(DisplayObject* object, int touchId);
    /// Gives back the focus of every touch.
    void releaseFocus();

    /// Draws everything shown, lowest first. Drawing changes nothing in the tree.
    void draw(Canvas& canvas) const;
};

enum class StatusBar { hidden, standard, translucent, dark };

/// Every maker puts the new object on top of `parent`, which owns it.
class Display {
public:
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
    void setStatusBar(StatusBar mode);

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
    /// `frames` are in the file's pixels. Empty if the file is missing or no picture.
    ImageSheet newImageSheet(std::string_view file, std::vector<Box> frames);

    /// Whether a file, such as a download, decodes as a picture.
    bool isPicture(std::string_view file, Folder folder);
    /// Writes the object's picture as PNG or JPEG, by the file's ending.
    bool save(const DisplayObject& object, std::string_view file, Folder folder);
};

} // namespace wobbletrek
