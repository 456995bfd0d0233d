/// Font files, and the setting of UTF-8 text in lines: measured in content units, rasterised in
/// device pixels at the size at which it appears.
#pragma once

#include "engine/core/math.h"
#include "engine/display/texture.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wobbletrek {

enum class TextAlign { left, center, right };

/// One line of set text: its words as they stand, and where its left end lies.
struct TextLine {
    std::string text;
    /// From the top left of the layout's box, in content units.
    Vec2 origin;
    double width = 0;
};

/// Text set for a family and size: what the canvas draws and the display tree measures.
struct TextLayout {
    std::string family;
    double fontSize = 0;
    std::vector<TextLine> lines;
    /// The box of all lines, centred on (0, 0) of the text object.
    Box box;
    double lineHeight = 0;
};

class Fonts {
public:
    /// The file of the installed font that `family` and `style` name ("ExtraBold"; empty for
    /// the regular face), as the machine's font configuration finds it; none when the closest
    /// it has is another family or style.
    static std::optional<std::filesystem::path> installed(std::string_view family,
                                                          std::string_view style = {});

    /// The family that empty or unknown names get.
    static constexpr std::string_view SYSTEM = "Helvetica";

    /// The system family is DejaVu Sans, found as the machine's font configuration says, or else
    /// the first of the usual files that is there.
    Fonts();
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    /// Makes a font file known under a family name. False if it does not open. The system family
    /// starts as the first of the usual system files that is there, and may be registered anew.
    bool registerFamily(std::string family, const std::filesystem::path& file);
    bool knows(std::string_view family) const;
    /// The file a family was registered with, so that it can be known under another name too.
    std::optional<std::filesystem::path> file(std::string_view family) const;
    /// The family that text of `family` is set in: itself, else the system family, else any.
    std::string_view resolve(std::string_view family) const;

    /// Breaks at spaces and at "\n" within `width` (no wrapping when 0), and cuts lines that do not
    /// fit `height` (when above 0). Whole UTF-8 characters are never split.
    TextLayout layout(std::string_view text, std::string_view family, double fontSize,
                      double width = 0, double height = 0, TextAlign align = TextAlign::left) const;

    /// One line in white, with its alpha as coverage, at `fontSize * pixelsPerUnit` pixels.
    Pixels rasterise(std::string_view line, std::string_view family, double fontSize,
                     double pixelsPerUnit) const;

    /// Whether the family has a glyph for every character of the text.
    bool covers(std::string_view family, std::string_view text) const;

private:
    struct Face;
    Face* face(std::string_view family, int pixels) const;
    double measure(Face* face, std::string_view text, double unitsPerPixel) const;

    std::map<std::string, std::filesystem::path, std::less<>> files_;
    mutable std::map<std::pair<std::string, int>, std::unique_ptr<Face>> faces_;
};

} // namespace wobbletrek
