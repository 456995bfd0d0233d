/*
 * Loads one language's table of texts from a locale file and answers lookups by key, and builds
 * text objects in a family and size that go through the device's font table. The constructor only
 * stores its arguments; `init` has to run first, because it fixes the directory that later loads
 * read from and the default family that `font` falls back on. Both `init` and `setLocale` end in
 * `load`, which replaces the whole table.
 */
#include "shell/translation.h"

#include "engine/core/text.h"
#include "shell/parameters.h"

#include <algorithm>
#include <cctype>

namespace wobbletrek {
namespace {

constexpr std::string_view OPENING = "=\"";
constexpr std::string_view CLOSING = "\";";

} // namespace

// A code counts only when it is the entire string, while a name may sit anywhere in it: "IT" gives
// "it", "Italiano" matches by "ital" and "Français" by "fran". Whatever matches nothing, "en"
// included, ends at the fallback.
std::string chooseLanguage(std::string_view preferred) {
    // Byte-wise lower case is enough: the parts looked for are plain letters.
    const std::string language = lower(preferred);
    const auto has = [&](std::string_view part) {
        return language.find(part) != std::string::npos;
    };
    if (language == "it" || has("ital"))
        return "it";
    if (language == "es" || has("espa") || has("spanish"))
        return "es";
    if (language == "fr" || has("fran") || has("french"))
        return "fr";
    return std::string(FALLBACK_LANGUAGE_CODE);
}

std::optional<std::pair<std::string, std::string>> parseLocaleLine(std::string_view line) {
    // The search runs from the right, so whatever follows the last closing pair, such as a
    // carriage return, is ignored.
    const std::size_t close = line.rfind(CLOSING);
    // The shortest entry is `a="b";`, whose closing pair stands at 4. This check also keeps the
    // unsigned subtraction below from wrapping.
    if (close == std::string_view::npos || close < OPENING.size() + 2)
        return std::nullopt;
    // The last opening pair that leaves a character before the closing pair, after a key.
    const std::size_t open = line.rfind(OPENING, close - OPENING.size() - 1);
    // An empty key is refused here, and so is an empty text: in `key="";` the only opening pair
    // lies too far right for the search above.
    if (open == std::string_view::npos || open == 0)
        return std::nullopt;
    const std::size_t text = open + OPENING.size();
    return std::pair{std::string(line.substr(0, open)),
                     std::string(line.substr(text, close - text))};
}

std::string localeFile(std::string_view directory, std::string_view language) {
    return std::string(directory) + "MainLocale_" + std::string(language) + ".txt";
}

Translation::Translation(Files& files, Fonts& fonts, Device& device, Missing& missing,
                         std::string preferredLanguage, LogSink log)
    : files_(files), fonts_(fonts), device_(device), missing_(missing),
      preferred_(std::move(preferredLanguage)), log_(std::move(log)) {}

void Translation::init(std::string_view directory) {
    directory_ = directory;
    // `localeFile` joins its parts without a separator, so the slash must be in place before the
    // first load.
    if (!directory_.empty() && !directory_.ends_with('/'))
        directory_ += '/';

    defaultFont_ = parameters::defaultFontName(device_.platformName());
    device_.setFont(defaultFont_, DEFAULT_FONT_RATIO);
    // The default family is the game's face under the name the texts ask for.
    if (const auto face = fonts_.file(GAME_FONT_FAMILY))
        fonts_.registerFamily(defaultFont_, *face);

    load(chooseLanguage(preferred_));
    log("Translator init(): locale: " + locale_);
}

void Translation::setLocale(std::string_view language) {
    if (!language.empty())
        load(language);
}

// The table and the locale change together. If English cannot be read either, the locale is still
// "en" over an empty table, and each lookup then gives an empty text and is recorded as missing.
void Translation::load(std::string_view language) {
    std::string file = localeFile(directory_, language);
    std::optional<std::string> contents = files_.read(file, Folder::resources);
    locale_ = language;
    if (!contents) {
        missing_.add(file);
        locale_ = FALLBACK_LANGUAGE_CODE;
        // When English itself was asked for, a second read would only repeat the failure and
        // record the same file twice.
        if (language != FALLBACK_LANGUAGE_CODE) {
            file = localeFile(directory_, FALLBACK_LANGUAGE_CODE);
            contents = files_.read(file, Folder::resources);
            if (!contents)
                missing_.add(file);
        }
    }
    // Without this, keys that the new language lacks would go on answering in the old one.
    table_.clear();
    if (!contents)
        return;
    std::string_view rest = *contents;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        // A key that occurs twice keeps its later text.
        if (auto entry = parseLocaleLine(line))
            table_.insert_or_assign(std::move(entry->first), std::move(entry->second));
        // A last line without a newline ends the loop here instead of stepping past the text.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
}

std::string Translation::getLocalizedString(std::string_view key) const {
    if (const auto found = table_.find(key); found != table_.end())
        return found->second;
    missing_.add(key);
    return {};
}

std::vector<std::string> Translation::getIDSByPattern(const std::regex& pattern) const {
    std::vector<std::string> keys;
    for (const auto& [key, text] : table_) {
        if (std::regex_search(key, pattern))
            keys.push_back(key);
    }
    return keys;
}

std::vector<std::string> Translation::suggestionKeys() const {
    // The pattern is not anchored: "suggestion1" matches, "suggestion_1" does not.
    const std::regex tip("suggestion[A-Za-z0-9]");
    return getIDSByPattern(tip);
}

std::pair<std::string, double> Translation::font(const TextStyle& style, double size) const {
    const FontChoice choice = device_.getFont(style.font.empty() ? defaultFont_ : style.font);
    return {choice.name, size * choice.ratio};
}

ShadowText& Translation::newText(Group& parent, std::string text, double size, TextStyle style) {
    auto [family, fontSize] = font(style, size);
    return parent.add<ShadowText>(fonts_, std::move(text), std::move(family), fontSize,
                                  style.shadow);
}

CircularText* Translation::newCircularText(Group& parent, std::string_view text,
                                           CircularTextOptions options, TextStyle style) {
    if (text.empty())
        return nullptr;
    // The scaled size travels separately; `options` still carries the size that was asked for.
    auto [family, fontSize] = font(style, options.size);
    return &parent.add<CircularText>(fonts_, text, std::move(family), fontSize, style.shadow,
                                     options);
}

void Translation::log(std::string_view line) const {
    if (log_)
        log_(line);
}

} // namespace wobbletrek
