/*
 * Finds font files, lays out text and turns single lines into pixels, by way of fontconfig and
 * SDL_ttf. Family names lead to files in files_, and opened faces are cached in faces_ by resolved
 * name and pixel size; layout, rasterise and covers all reach them through face. Layout measures
 * at one fixed pixel size and scales the result, while rasterise opens the face at the size the
 * screen needs. Without a usable face, layout still estimates, rasterise returns empty pixels and
 * covers answers false.
 */
#include "engine/display/fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace wobbletrek {
namespace {

/// Text is measured at this size and scaled, so that its measure does not depend on the screen.
constexpr int MEASURE_PIXELS = 64;
/// Without any font file, text still takes room: half its size a character, a line of 1.2 sizes.
constexpr double BARE_ADVANCE = 0.5;
constexpr double BARE_LINE = 1.2;

/// The system's face, and where Debian puts the fonts that stand in for it where the machine's font
/// configuration does not answer.
constexpr const char* SYSTEM_FAMILY = "DejaVu Sans";
constexpr const char* SYSTEM_FILES[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/opentype/dosis/Dosis-ExtraBold.otf",
};

/// The length of the UTF-8 character at the start of `text`; a broken one counts as one byte.
std::size_t characterLength(std::string_view text) {
    // Reads the first byte unchecked, so the text must not be empty; the loops that call this make
    // sure of it.
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xF0 && lead < 0xF8 ? 4
                               : lead >= 0xE0                ? 3
                               : lead >= 0xC0                ? 2
                                                             : 1;
    // A character cut off by the end of the text is broken too.
    if (length > text.size())
        return 1;
    // Every following byte must have the form 10xxxxxx. In C3 41 the second does not, so C3 counts
    // alone and 41 is read next as a character of its own.
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return 1;
    return length;
}

// Takes exactly one character as cut by characterLength. The masks strip the length bits and the
// rest is joined six bits at a time: E2 82 AC gives 0x2000 + 0x80 + 0x2C = 0x20AC. A broken single
// byte comes back as its own value.
char32_t decode(std::string_view character) {
    const auto byte = [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(character[i]));
    };
    switch (character.size()) {
    case 2:
        return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3:
        return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    case 4:
        return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 |
               (byte(3) & 0x3F);
    default:
        return byte(0);
    }
}

std::size_t countCharacters(std::string_view text) {
    std::size_t count = 0;
    // characterLength returns at least 1, so the loop ends on broken text as well.
    for (std::size_t at = 0; at < text.size(); at += characterLength(text.substr(at)))
        ++count;
    return count;
}

} // namespace

// Owns one opened font and closes it when the cache entry goes.
struct Fonts::Face {
    TTF_Font* font = nullptr;
    ~Face() {
        if (font)
            TTF_CloseFont(font);
    }
};

std::optional<std::filesystem::path> Fonts::installed(std::string_view family,
                                                      std::string_view style) {
    // The configuration is loaded once for the process and shared, as every program's is.
    if (FcInit() == FcFalse)
        return std::nullopt;
    // Null makes fontconfig use its current configuration.
    FcConfig* config = nullptr;
    std::string wanted(family);
    if (!style.empty())
        wanted += ":style=" + std::string(style);
    std::optional<std::filesystem::path> found;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(wanted.c_str()));
    if (pattern) {
        // Both substitutions must be done before FcFontMatch, which expects a completed pattern.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
            FcChar8 *file = nullptr, *matchedFamily = nullptr, *matchedStyle = nullptr;
            // The closest match is whatever the machine has: only the face asked for will do.
            const bool same =
                FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch &&
                family == reinterpret_cast<const char*>(matchedFamily) &&
                (style.empty() ||
                 (FcPatternGetString(match, FC_STYLE, 0, &matchedStyle) == FcResultMatch &&
                  style == reinterpret_cast<const char*>(matchedStyle)));
            // The strings belong to the match, so the path is copied out before the match is
            // destroyed.
            if (same && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
                found = std::filesystem::path(reinterpret_cast<const char*>(file));
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    return found;
}

Fonts::Fonts() {
    TTF_Init();
    if (const auto file = installed(SYSTEM_FAMILY);
        file && registerFamily(std::string(SYSTEM), *file))
        return;
    // Reached when fontconfig has no exact match or its file does not open. The first file that
    // opens wins; if none does, no family is registered and text is laid out by the bare measures.
    for (const char* file : SYSTEM_FILES)
        if (registerFamily(std::string(SYSTEM), file))
            break;
}

Fonts::~Fonts() {
    // Members are destroyed after this body has run, so without this line the fonts would be
    // closed after SDL_ttf had shut down.
    faces_.clear();
    TTF_Quit();
}

bool Fonts::registerFamily(std::string family, const std::filesystem::path& file) {
    // Opened just to see that it loads. On failure the function returns before touching anything,
    // so a family keeps the file it had.
    TTF_Font* probe = TTF_OpenFont(file.c_str(), MEASURE_PIXELS);
    if (!probe)
        return false;
    TTF_CloseFont(probe);
    // Faces opened from the former file would otherwise stay in use. This has to come before the
    // name is moved into files_, as the comparison still reads it.
    std::erase_if(faces_, [&](const auto& entry) { return entry.first.first == family; });
    files_[std::move(family)] = file;
    return true;
}

// Looks up the registered name alone, without the fallbacks of resolve.
std::optional<std::filesystem::path> Fonts::file(std::string_view family) const {
    const auto found = files_.find(family);
    return found == files_.end() ? std::nullopt : std::optional(found->second);
}

bool Fonts::knows(std::string_view family) const {
    return files_.contains(family);
}

// Falls back from the family asked for to the system's, then to the first one registered in the
// map's order, then to an empty name. The view points at a key in files_ and not at the argument,
// so it holds for as long as that entry stays.
std::string_view Fonts::resolve(std::string_view family) const {
    if (const auto found = files_.find(family); found != files_.end())
        return found->first;
    if (const auto system = files_.find(SYSTEM); system != files_.end())
        return system->first;
    return files_.empty() ? std::string_view() : std::string_view(files_.begin()->first);
}

Fonts::Face* Fonts::face(std::string_view family, int pixels) const {
    const std::string_view name = resolve(family);
    if (name.empty())
        return nullptr;
    // The key uses the resolved name, so unknown families share the fallback's face. Sizes below 1
    // are raised to 1.
    const auto key = std::make_pair(std::string(name), std::max(1, pixels));
    if (const auto found = faces_.find(key); found != faces_.end())
        return found->second.get();
    auto opened = std::make_unique<Face>();
    opened->font = TTF_OpenFont(files_.find(name)->second.c_str(), key.second);
    // A failure is not cached, so the next call tries the file again.
    if (!opened->font)
        return nullptr;
    // The cache keeps ownership; the pointer is good until the family is registered again or the
    // fonts end.
    return faces_.emplace(key, std::move(opened)).first->second.get();
}

double Fonts::measure(Face* font, std::string_view text, double unitsPerPixel) const {
    if (text.empty())
        return 0;
    // At size 16 a pixel is 16 / 64 = 0.25 units, so four characters take 4 * 0.5 * 0.25 * 64 = 32
    // units.
    if (!font)
        return static_cast<double>(countCharacters(text)) * BARE_ADVANCE * unitsPerPixel *
               MEASURE_PIXELS;
    int width = 0, height = 0;
    // SDL_ttf needs a terminating zero, which a view does not promise.
    const std::string line(text);
    if (TTF_SizeUTF8(font->font, line.c_str(), &width, &height) != 0)
        return 0;
    return width * unitsPerPixel;
}

// Splits the text at newlines, wraps each paragraph, drops the lines that do not fit the height,
// and then measures and aligns the rest. A width or height of zero or less means no limit in that
// direction, and the box takes its size from the text.
TextLayout Fonts::layout(std::string_view text, std::string_view family, double fontSize,
                         double width, double height, TextAlign align) const {
    TextLayout set{.family = std::string(resolve(family)), .fontSize = fontSize};
    Face* font = face(family, MEASURE_PIXELS);
    const double unitsPerPixel = fontSize / MEASURE_PIXELS;
    set.lineHeight = font ? TTF_FontLineSkip(font->font) * unitsPerPixel : fontSize * BARE_LINE;
    const auto fits = [&](std::string_view line) {
        return measure(font, line, unitsPerPixel) <= width;
    };

    std::vector<std::string> lines;
    // Fills each line with as many words as fit. Runs of spaces shrink to one when wrapping, but
    // stay when there is no width limit. With no font, size 10 and width 20, four characters fit:
    // "ab cd" needs 25 and becomes two lines.
    const auto wrap = [&](std::string_view paragraph) {
        if (width <= 0) {
            lines.emplace_back(paragraph);
            return;
        }
        std::string line;
        std::size_t at = 0;
        while (at <= paragraph.size()) {
            const auto space = std::min(paragraph.find(' ', at), paragraph.size());
            std::string_view word = paragraph.substr(at, space - at);
            at = space + 1;
            if (word.empty())
                continue;
            std::string candidate =
                line.empty() ? std::string(word) : line + ' ' + std::string(word);
            if (fits(candidate)) {
                line = std::move(candidate);
                continue;
            }
            if (!line.empty())
                lines.push_back(std::exchange(line, {}));
            // A word wider than the box breaks between whole characters.
            while (!word.empty() && !fits(word)) {
                // The first character is taken even if it is too wide by itself, so each round
                // shortens the word. In the same box of 20, "abcdefghij" gives "abcd" and "efgh",
                // and "ij" starts the next line.
                std::size_t cut = characterLength(word);
                for (std::size_t next = cut; next < word.size();) {
                    const std::size_t longer = next + characterLength(word.substr(next));
                    if (!fits(word.substr(0, longer)))
                        break;
                    cut = next = longer;
                }
                lines.emplace_back(word.substr(0, cut));
                word.remove_prefix(cut);
            }
            line = std::string(word);
        }
        // Also runs for an empty paragraph, which keeps a blank line in its place.
        lines.push_back(std::move(line));
    };
    // The end itself is included, so a text that ends in a newline gets an empty last line.
    for (std::size_t at = 0; at <= text.size();) {
        const auto end = std::min(text.find('\n', at), text.size());
        std::string_view paragraph = text.substr(at, end - at);
        if (!paragraph.empty() && paragraph.back() == '\r')
            paragraph.remove_suffix(1);
        wrap(paragraph);
        at = end + 1;
    }
    // The loop above makes one blank line even of an empty text. The box still gets the height of
    // one line below.
    if (text.empty())
        lines.clear();
    if (height > 0) {
        // Whole lines only: a height of 30 with lines of 12 has room for 2. The tiny addition
        // keeps a rounding error from losing a line that fits exactly.
        const auto room = static_cast<std::size_t>(std::floor(height / set.lineHeight + 1e-9));
        if (lines.size() > room)
            lines.resize(room);
    }

    double widest = 0;
    std::vector<double> widths;
    widths.reserve(lines.size());
    for (const auto& line : lines) {
        widths.push_back(measure(font, line, unitsPerPixel));
        widest = std::max(widest, widths.back());
    }
    const double boxWidth = width > 0 ? width : widest;
    const double boxHeight =
        height > 0 ? height
                   : set.lineHeight * static_cast<double>(std::max<std::size_t>(1, lines.size()));
    // The box is centred on (0, 0), while the line origins below count from its top left corner.
    set.box = {-boxWidth / 2, -boxHeight / 2, boxWidth, boxHeight};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // A line of 60 in a box of 100 leaves 40: it starts at 0, 20 or 40 for left, centre or
        // right.
        const double free = boxWidth - widths[i];
        const double left = align == TextAlign::left     ? 0
                            : align == TextAlign::center ? free / 2
                                                         : free;
        set.lines.push_back({.text = std::move(lines[i]),
                             .origin = {left, set.lineHeight * static_cast<double>(i)},
                             .width = widths[i]});
    }
    return set;
}

Pixels Fonts::rasterise(std::string_view line, std::string_view family, double fontSize,
                        double pixelsPerUnit) const {
    // Opened at device size, so the glyphs are not stretched: size 16 at 2 pixels a unit uses a 32
    // pixel face.
    Face* font = face(family, static_cast<int>(std::lround(fontSize * pixelsPerUnit)));
    if (!font || line.empty())
        return {};
    const std::string text(line);
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font->font, text.c_str(), {255, 255, 255, 255});
    if (!rendered)
        return {};
    // This format has the bytes in the order R, G, B, A on every machine, which puts the alpha at
    // offset 3 below.
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!surface)
        return {};
    Pixels pixels{.width = surface->w, .height = surface->h};
    pixels.rgba.resize(static_cast<std::size_t>(surface->w) * surface->h * 4);
    SDL_LockSurface(surface);
    for (int y = 0; y < surface->h; ++y) {
        // Rows may be padded, so the source advances by its pitch while the result is packed
        // tightly.
        const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < surface->w; ++x) {
            // White, premultiplied: every channel is the coverage.
            const std::uint8_t alpha = row[x * 4 + 3];
            std::fill_n(pixels.rgba.begin() + (static_cast<std::ptrdiff_t>(y) * surface->w + x) * 4,
                        4, alpha);
        }
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    return pixels;
}

// Answers for the face that would really be used, so an unknown family is judged by its fallback.
bool Fonts::covers(std::string_view family, std::string_view text) const {
    Face* font = face(family, MEASURE_PIXELS);
    if (!font)
        return false;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = characterLength(text.substr(at));
        const char32_t character = decode(text.substr(at, length));
        at += length;
        // Line breaks are consumed by the layout and need no glyph.
        if (character == '\n' || character == '\r')
            continue;
        if (!TTF_GlyphIsProvided32(font->font, static_cast<Uint32>(character)))
            return false;
    }
    return true;
}

} // namespace wobbletrek
