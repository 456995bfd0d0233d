/*
 * Turns image files into textures and masks, and writes pixels back to files. Names are resolved
 * through the folders, and the resulting path is the key of the caches, which hold weak
 * references: a picture lives as long as someone uses it and is decoded again after that. Colours
 * are multiplied by their alpha on decoding and divided by it again on encoding. Masks can be
 * requested ahead with prefetchMask, whose result loadMask picks up under the same key. The load
 * functions report to the missing list what they cannot deliver.
 */
#include "engine/display/pictures.h"

#include "engine/core/missing.h"
#include "engine/system/folders.h"

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace wobbletrek {
namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

template <class Map>
void sweep(Map& map, std::size_t& sweepAt) {
    // Expired entries are cleared only once the map has grown to the threshold, so most insertions
    // cost no scan. If 100 entries survive, the next sweep comes at 200; if 10 survive, at 64.
    if (map.size() < sweepAt)
        return;
    std::erase_if(map, [](const auto& entry) { return entry.second.expired(); });
    sweepAt = std::max<std::size_t>(64, map.size() * 2);
}

bool endsWith(std::string_view text, std::string_view ending) {
    if (text.size() < ending.size())
        return false;
    return std::equal(ending.rbegin(), ending.rend(), text.rbegin(), [](char a, char b) {
        // Only the text is lowered, so the ending must be given in lower case.
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

} // namespace

Pictures::Pictures(Folders& folders, Missing& missing, int imageScale)
    : folders_(folders), missing_(missing), imageScale_(imageScale),
      // SDL keeps each thread's last error until the thread lets it go.
      masking_(PREFETCHED_MASKS, [] { SDL_TLSCleanup(); }) {
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
}

std::optional<Pixels> Pictures::decode(const std::filesystem::path& path) {
    const Surface loaded(IMG_Load(path.c_str()));
    if (!loaded)
        return std::nullopt;
    // RGBA32 means the bytes lie in the order red, green, blue, alpha on every machine, which the
    // loops here count on.
    const Surface surface(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!surface || surface->w <= 0 || surface->h <= 0)
        return std::nullopt;
    Pixels pixels{.width = surface->w, .height = surface->h};
    const auto rowBytes = static_cast<std::size_t>(surface->w) * 4;
    pixels.rgba.resize(rowBytes * static_cast<std::size_t>(surface->h));
    SDL_LockSurface(surface.get());
    for (int y = 0; y < surface->h; ++y) {
        // A surface's rows may be padded, so the source steps by pitch while the target is packed
        // tightly.
        const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
        std::copy_n(row, rowBytes, pixels.rgba.data() + rowBytes * static_cast<std::size_t>(y));
    }
    SDL_UnlockSurface(surface.get());
    for (std::size_t i = 0; i < pixels.rgba.size(); i += 4) {
        const unsigned alpha = pixels.rgba[i + 3];
        for (std::size_t c = 0; c < 3; ++c)
            pixels.rgba[i + c] =
                static_cast<std::uint8_t>((pixels.rgba[i + c] * alpha + 127) / 255);
    }
    return pixels;
}

bool Pictures::encode(const Pixels& pixels, const std::filesystem::path& path) {
    if (pixels.empty() ||
        pixels.rgba.size() < static_cast<std::size_t>(pixels.width) * pixels.height * 4)
        return false;
    // The division works on a copy, as the caller's pixels are constant. The surface below borrows
    // this memory, so the copy must outlive it.
    std::vector<std::uint8_t> plain(pixels.rgba.begin(), pixels.rgba.end());
    for (std::size_t i = 0; i < plain.size(); i += 4) {
        const unsigned alpha = plain[i + 3];
        // Fully clear pixels are left as they are, since there is nothing to divide by. 100 at
        // alpha 128 becomes 25564 / 128, so 199; the limit of 255 catches colours brighter than
        // their alpha.
        for (std::size_t c = 0; c < 3 && alpha > 0; ++c)
            plain[i + c] =
                static_cast<std::uint8_t>(std::min(255u, (plain[i + c] * 255 + alpha / 2) / alpha));
    }
    const Surface surface(SDL_CreateRGBSurfaceWithFormatFrom(
        plain.data(), pixels.width, pixels.height, 32, pixels.width * 4, SDL_PIXELFORMAT_RGBA32));
    if (!surface)
        return false;
    const std::string name = path.string();
    // The image is written beside its target and renamed at the end, so a failed save leaves an
    // earlier file as it was. The format follows the final name, because the temporary one ends in
    // .part.
    const std::string temporary = name + ".part";
    const bool jpeg = endsWith(name, ".jpg") || endsWith(name, ".jpeg");
    constexpr int JPEG_QUALITY = 90;
    if ((jpeg ? IMG_SaveJPG(surface.get(), temporary.c_str(), JPEG_QUALITY)
              : IMG_SavePNG(surface.get(), temporary.c_str())) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    // The data is flushed to disk before the rename, so that the final name does not come to stand
    // for contents still waiting to be written.
    if (std::FILE* file = std::fopen(temporary.c_str(), "rb")) {
        ::fsync(fileno(file));
        std::fclose(file);
    }
    if (std::rename(temporary.c_str(), name.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

std::string Pictures::withSuffix(std::string_view file, std::string_view suffix) {
    const auto slash = file.find_last_of('/');
    const auto dot = file.find_last_of('.');
    const bool hasEnding =
        dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
    const auto cut = hasEnding ? dot : file.size();
    std::string name(file.substr(0, cut));
    name += suffix;
    name += file.substr(cut);
    return name;
}

std::shared_ptr<const Texture> Pictures::find(const std::filesystem::path& path) {
    const std::string key = path.string();
    // An entry whose texture has gone fails to lock and falls through to decoding, and the new
    // texture then replaces it. Failed decodes are not remembered.
    if (const auto found = textures_.find(key); found != textures_.end())
        if (auto texture = found->second.lock())
            return texture;
    auto pixels = decode(path);
    if (!pixels)
        return nullptr;
    sweep(textures_, sweepAt_);
    auto texture = std::make_shared<const Texture>(std::move(*pixels));
    textures_[key] = texture;
    return texture;
}

std::shared_ptr<const Texture> Pictures::load(std::string_view file, Folder folder) {
    const auto path = folders_.existing(file, folder);
    auto texture = path ? find(*path) : nullptr;
    if (!texture)
        missing_.add(file);
    return texture;
}

Pictures::Chosen Pictures::loadDense(std::string_view file, Folder folder) {
    // Densest first, but no denser than the image scale: at scale 2 only @2x is tried. An absent
    // or undecodable variant falls through quietly, and the plain file, at scale 1, is the one
    // that may be reported missing.
    for (const int scale : {4, 2}) {
        if (imageScale_ < scale)
            continue;
        const std::string dense = withSuffix(file, scale == 4 ? "@4x" : "@2x");
        if (const auto path = folders_.existing(dense, folder))
            if (auto texture = find(*path))
                return {std::move(texture), scale};
    }
    return {load(file, folder), 1};
}

std::shared_ptr<const MaskImage> Pictures::loadMask(std::string_view file, Folder folder) {
    const auto path = folders_.existing(file, folder);
    if (!path) {
        missing_.add(file);
        return nullptr;
    }
    const std::string key = path->string();
    if (const auto found = masks_.find(key); found != masks_.end())
        if (auto mask = found->second.lock())
            return mask;
    std::optional<Pixels> pixels = masking_.take(key);
    // No value means that no prefetched result was there, so the file is decoded now. An empty
    // picture means the prefetch failed, and the file counts as missing without a second try.
    if (!pixels)
        pixels = decodeMask(*path);
    else if (pixels->empty())
        pixels.reset();
    if (!pixels) {
        missing_.add(file);
        return nullptr;
    }
    sweep(masks_, sweepAt_);
    auto mask = std::make_shared<const MaskImage>(std::move(*pixels));
    masks_[key] = mask;
    return mask;
}

void Pictures::prefetchMask(std::string_view file, Folder folder) {
    const auto path = folders_.existing(file, folder);
    if (!path)
        return;
    std::string key = path->string();
    if (const auto found = masks_.find(key); found != masks_.end() && !found->second.expired())
        return;
    // The job carries its own copy of the path and uses no member of this object. A failure is
    // handed over as empty pixels, which loadMask tells apart from no result.
    masking_.ask(std::move(key), [path = *path] { return decodeMask(path).value_or(Pixels{}); });
}

std::optional<Pixels> Pictures::decodeMask(const std::filesystem::path& path) {
    auto pixels = decode(path);
    if (!pixels)
        return std::nullopt;
    // The grey becomes the coverage; the file's own alpha has already darkened it.
    for (std::size_t i = 0; i < pixels->rgba.size(); i += 4) {
        const auto& p = pixels->rgba;
        // Weighted brightness, rounded by the added half: pure red gives 76.745, so 76, and white
        // gives 255.5, which the clamp holds at 255. The value is taken before the fill overwrites
        // the bytes it came from.
        const auto grey = static_cast<std::uint8_t>(
            std::clamp(0.299 * p[i] + 0.587 * p[i + 1] + 0.114 * p[i + 2] + 0.5, 0.0, 255.0));
        std::fill_n(pixels->rgba.begin() + static_cast<std::ptrdiff_t>(i), 4, grey);
    }
    return pixels;
}

bool Pictures::isPicture(std::string_view file, Folder folder) {
    const auto path = folders_.existing(file, folder);
    // The file must really decode, not merely exist. The texture is let go at once unless someone
    // else holds it, and a failure is not reported as missing.
    return path && find(*path) != nullptr;
}

} // namespace wobbletrek
