/// Every text the player reads, by key, in one of the game's four languages, and the makers of the
/// shadowed and the circular text objects set in the game's font.
#pragma once

#include "engine/core/missing.h"
#include "engine/display/fonts.h"
#include "engine/display/group.h"
#include "engine/system/files.h"
#include "engine/system/phone.h"
#include "shell/device.h"
#include "shell/shadow_text.h"

#include <map>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wobbletrek {

inline constexpr std::string_view FALLBACK_LANGUAGE_CODE = "en";
/// Texts in the default family are drawn this much larger than asked.
inline constexpr double DEFAULT_FONT_RATIO = 1.5;
/// The family under which the engine knows the game's face.
inline constexpr std::string_view GAME_FONT_FAMILY = "Dosis";

/// "it", "es", "fr" or "en" for the phone's preferred language, a bare code or a language's
/// name in English or in itself.
std::string chooseLanguage(std::string_view preferred);

/// One line of a locale file, `key="text";`: the key and the text, or nothing for a line that is
/// no entry.
std::optional<std::pair<std::string, std::string>> parseLocaleLine(std::string_view line);

/// The file of a language in a directory ending in "/" or empty.
std::string localeFile(std::string_view directory, std::string_view language);

struct TextStyle {
    /// The default family when empty.
    std::string font;
    bool shadow = true;
};

class Translation {
public:
    /// `preferredLanguage` is the phone's, as it reports it.
    Translation(Files& files, Fonts& fonts, Device& device, Missing& missing,
                std::string preferredLanguage, LogSink log = {});

    /// Registers the default family, chooses the language and reads its table from `directory`
    /// in the resources.
    void init(std::string_view directory = {});
    /// Empty until a table has been read.
    const std::string& getLocale() const { return locale_; }
    /// Reads that language's table, falling back to English.
    void setLocale(std::string_view language);

    /// Empty for a key the table lacks; such a key is recorded as missing.
    std::string getLocalizedString(std::string_view key) const;
    /// The keys that hold a match of the pattern, in key order.
    std::vector<std::string> getIDSByPattern(const std::regex& pattern) const;
    /// The keys of the tips: "suggestion" followed directly by a letter or digit.
    std::vector<std::string> suggestionKeys() const;

    /// The family that texts naming none are set in.
    const std::string& defaultFont() const { return defaultFont_; }

    /// A shadowed text centred on (0, 0) of its group, which the caller places.
    ShadowText& newText(Group& parent, std::string text, double size, TextStyle style = {});
    /// A word along an arc; none for an empty text.
    CircularText* newCircularText(Group& parent, std::string_view text, CircularTextOptions options,
                                  TextStyle style = {});

private:
    void load(std::string_view language);
    /// The family to draw in and the size to draw at.
    std::pair<std::string, double> font(const TextStyle& style, double size) const;
    void log(std::string_view line) const;

    Files& files_;
    Fonts& fonts_;
    Device& device_;
    Missing& missing_;
    std::string preferred_;
    LogSink log_;
    std::string directory_;
    std::string locale_;
    std::string defaultFont_;
    std::map<std::string, std::string, std::less<>> table_;
};

} // namespace wobbletrek
