/// Loads sprite sheets at the density that suits the screen and the GPU, and cuts animated clips
/// from them.
#pragma once

#include "engine/display/display.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wobbletrek {

class Folders;

struct SheetOptions {
    /// The dotted name of the base frame table: "app.sprites.items.coin.sprite" is the file
    /// "app/sprites/items/coin/sprite.json", and its "@2x" table "sprite@2x.json".
    std::string data;
    /// The base image in the resources, without its extension.
    std::string image;
    /// Of the base image, in pixels.
    int width = 0;
    int height = 0;
    std::string extension = "png";
    /// Multiplies the screen's pixels per unit before the density is chosen.
    double scale = 1;
};

/// One named run of frames of a clip.
struct ClipSequence {
    std::string name;
    /// Frame numbers of the sheet, from 1, in play order.
    std::vector<int> frames;
    /// Of one run through the frames.
    Millis duration = 0;
    /// How many runs; 0 plays without end.
    int loop = 0;
};

/// A group holding one animated sprite at the centre, drawn at the sheet's resolved scale.
class SpriteClip : public Group {
public:
    SpriteClip(Display& display, const ImageSheet& sheet, double resolvedScale,
               std::string defaultName, bool visible, const std::vector<ClipSequence>& sequences);

    /// Both factors multiply the resolved scale; the group's own scale multiplies with them.
    void setScale(double x, double y);
    /// The one listener of the sprite's animation events; a new one replaces it.
    void setListener(Callback<void(const SpriteEvent&)> listener);
    void clearListener();

    /// Plays that clip, or the default one, from its first frame.
    void playClip(std::optional<std::string_view> name = std::nullopt);
    /// Stands on the first frame of that clip; without a name nothing changes.
    void stopClip(std::optional<std::string_view> name = std::nullopt);
    void setClip(std::optional<std::string_view> name) { stopClip(name); }
    void pauseClip();
    void resumeClip();
    void pause() override { pauseClip(); }
    void resume() override { resumeClip(); }

    /// Tints the sprite's frames.
    void setColor(const Paint& paint) override;
    /// Removes the listener; the owner takes the group off the display.
    void dispose() override { clearListener(); }

    Sprite& sprite() { return sprite_; }
    const Sprite& sprite() const { return sprite_; }
    const std::string& currentClip() const { return sprite_.sequence(); }

private:
    Sprite& sprite_;
    double resolvedScale_;
    std::string defaultName_;
    Listener listener_;
};

/// A sheet loaded at one density: cut frames from `sheet()` and clips with `grabSprite`.
class SpriteSheet {
public:
    SpriteSheet(Display& display, ImageSheet sheet, double resolvedScale, int density)
        : display_(&display), sheet_(std::move(sheet)), resolvedScale_(resolvedScale),
          density_(density) {}

    /// Empty after `dispose`.
    const ImageSheet& sheet() const { return sheet_; }
    /// The sheet's scale divided by the density's divisor.
    double resolvedScale() const { return resolvedScale_; }
    /// 1, 2 or 4: the image that was chosen.
    int density() const { return density_; }
    /// The clip stands on the first frame of the first sequence until it is played.
    SpriteClip& grabSprite(Group& parent, std::string defaultName, bool visible,
                           const std::vector<ClipSequence>& sequences) const;
    /// Lets go of the image; the clips and frames made from it keep theirs.
    void dispose() { sheet_.reset(); }

private:
    Display* display_;
    ImageSheet sheet_;
    double resolvedScale_;
    int density_;
};

/// Holds nothing between calls: every `grabSheet` reads its table afresh and makes its own sheet.
class SpriteManager {
public:
    SpriteManager(Display& display, Folders& folders);

    /// None when a required option is missing, or when no frame table with frames is found.
    std::optional<SpriteSheet> grabSheet(const SheetOptions& options) const;

    /// How many image pixels a unit would take: the floor of the screen's, lowered to fit the
    /// largest texture (then perhaps a fraction). `grabSheet` picks the density from it.
    double resolutionFactor(const SheetOptions& options) const;

    /// The `textureRect` of each frame of a table file, in order; none if the file is missing,
    /// does not parse or lists no frames.
    static std::optional<std::vector<Box>> readFrames(const std::filesystem::path& table);
    /// "app.sprites.items.coin.sprite" and "@2x" give "app/sprites/items/coin/sprite@2x.json".
    static std::string tableFile(std::string_view data, std::string_view suffix);

private:
    Display& display_;
    Folders& folders_;
    /// Both read once, at the start.
    double contentWidth_;
    int maxTextureSize_;
};

} // namespace wobbletrek
