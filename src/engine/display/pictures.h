/// Picture files: decoded once however many objects show them, and written back as PNG or JPEG.
#pragma once

#include "engine/core/background.h"
#include "engine/core/folder.h"
#include "engine/display/texture.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace wobbletrek {

class Folders;
class Missing;

class Pictures {
public:
    /// Masks decoded ahead and not yet asked for that are kept: the strips of a level or two.
    static constexpr std::size_t PREFETCHED_MASKS = 8;

    /// `imageScale` is 1, 2 or 4: the densest files worth looking for.
    Pictures(Folders& folders, Missing& missing, int imageScale);

    /// The file's picture, shared with every other user of it; null, and reported, if it is
    /// missing or no picture.
    std::shared_ptr<const Texture> load(std::string_view file, Folder folder);
    /// The "@4x" or "@2x" file where the screen is dense enough and it exists, else the file
    /// itself; the size of the plain file in `scale`, the divisor.
    struct Chosen {
        std::shared_ptr<const Texture> texture;
        int scale = 1;
    };
    Chosen loadDense(std::string_view file, Folder folder);
    /// White where the file is white, clear where it is black.
    std::shared_ptr<const MaskImage> loadMask(std::string_view file, Folder folder);
    /// Decodes a mask on a thread beside the game's, for a `loadMask` soon after that should cost
    /// the frame nothing. A mask already shown, or a missing file, is left alone.
    void prefetchMask(std::string_view file, Folder folder);
    bool isPicture(std::string_view file, Folder folder);

    /// Premultiplied pixels of a PNG or JPEG file.
    static std::optional<Pixels> decode(const std::filesystem::path& path);
    /// Writes PNG, or JPEG for ".jpg" and ".jpeg", whole: a half-written file never shows.
    static bool encode(const Pixels& pixels, const std::filesystem::path& path);
    /// "a/b.png" with "@2x" gives "a/b@2x.png".
    static std::string withSuffix(std::string_view file, std::string_view suffix);

private:
    std::shared_ptr<const Texture> find(const std::filesystem::path& path);
    /// A mask's pixels: the file's grey as the coverage.
    static std::optional<Pixels> decodeMask(const std::filesystem::path& path);

    Folders& folders_;
    Missing& missing_;
    int imageScale_;
    std::map<std::string, std::weak_ptr<const Texture>, std::less<>> textures_;
    std::map<std::string, std::weak_ptr<const MaskImage>, std::less<>> masks_;
    /// When the cache next drops the entries of pictures that nobody shows any more.
    std::size_t sweepAt_ = 64;
    /// Last, so that its thread stops before the rest goes.
    /// Empty pixels for a file that does not decode.
    Background<Pixels> masking_;
};

} // namespace wobbletrek
