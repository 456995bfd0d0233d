/*
 * Checks how settings text turns into dotted names with typed values, how bad text is reported and
 * what loading does with unusual paths. Syntax is tested on literal text, while the loading tests
 * mostly write real files into a scratch folder. Failures arrive as a `SettingsError` whose
 * message must be one line that starts with the file's name or path. The last test keeps the
 * example file and the list of known names in step.
 */
#include "engine/system/scratch_folder.h"
#include "engine/system/settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace wobbletrek {
namespace {

TEST(Settings, TablesBecomeDottedNamesWithTypedReaders) {
    const auto settings = Settings::parse(R"(
[hosts]
time = "time.example.org:8080"
object = ""

[adverts]
interstitial_steps = 3
interstitial_timeout = 2.5

[pages.ios]
rate = "https://example.org/rate"

[flags]
on = true
)");
    EXPECT_EQ(settings.text(setting::timeHost), "time.example.org:8080");
    EXPECT_EQ(settings.text(setting::objectHost), std::nullopt) << "empty counts as unset";
    EXPECT_FALSE(settings.has(setting::makerHost));
    EXPECT_EQ(settings.integer(setting::interstitialSteps), 3);
    EXPECT_EQ(settings.number(setting::interstitialTimeout), 2.5);
    // The integer reader gives nothing for 2.5 rather than cutting it to 2.
    EXPECT_EQ(settings.integer(setting::interstitialTimeout), std::nullopt);
    // The table header and the key are joined by dots: `[pages.ios]` with `rate` gives
    // `pages.ios.rate`.
    EXPECT_EQ(settings.text("pages.ios.rate"), "https://example.org/rate");
    EXPECT_EQ(settings.flag("flags.on"), true);
    EXPECT_EQ(settings.text(setting::pushHost, "fallback"), "fallback");
}

TEST(Settings, AMalformedFileNamesItsLine) {
    const struct {
        const char* text;
        int line;
    } cases[] = {
        {"[hosts]\ntime = \"a\"\nobject = unquoted\n", 3},
        {"[hosts]\n\n\nlist = [\"a\", \"b\"]\n", 4},
        {"[hosts\n", 1},
        {"a = 1\na = 2\n", 2},
    };
    for (const auto& [text, line] : cases) {
        try {
            Settings::parse(text, "settings.toml");
            ADD_FAILURE() << "accepted: " << text;
        } catch (const SettingsError& error) {
            EXPECT_EQ(error.line(), line) << text;
            const std::string message = error.what();
            EXPECT_EQ(message.find("settings.toml:" + std::to_string(line) + ":"), 0u) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << "one line: " << message;
        }
    }
}

TEST(Settings, WhatIsNoSettingsFileIsRefusedInOneLine) {
    testing::ScratchFolder scratch;
    // Builds a key of 20,001 parts in a file of only about 40 kB, so it is the nesting that gets
    // it refused, not the size.
    std::string deep = "a";
    for (int i = 0; i < 20000; ++i)
        deep += ".a";
    std::ofstream(scratch / "deep.toml") << deep << " = 1\n";
    // 2 << 20 is 2,097,152 characters, all in a comment, so the size is the only thing to object
    // to.
    std::ofstream(scratch / "large.toml") << "# " << std::string(2 << 20, 'x') << "\n";
    std::filesystem::create_directories(scratch / "folder.toml");
    // `/dev/zero` has no end, so a loader that read to the end before checking the size would
    // never return.
    const struct {
        std::filesystem::path path;
        std::string_view says;
    } cases[] = {
        {scratch / "deep.toml", "nested"},
        {scratch / "large.toml", "too large"},
        {"/dev/zero", "too large"},
        {scratch / "folder.toml", "is a folder"},
    };
    for (const auto& [path, says] : cases) {
        try {
            Settings::load(path);
            ADD_FAILURE() << "accepted: " << path;
        } catch (const SettingsError& error) {
            const std::string message = error.what();
            EXPECT_EQ(message.find(path.string()), 0u) << message;
            EXPECT_NE(message.find(says), std::string::npos) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << "one line: " << message;
        }
    }
}

TEST(Settings, AMissingFileIsNoSettingsAndAFileIsRead) {
    testing::ScratchFolder scratch;
    EXPECT_TRUE(Settings::load(scratch / "settings.toml").empty());
    std::ofstream(scratch / "settings.toml") << "[social]\napp_id = \"1234\"\n";
    EXPECT_EQ(Settings::load(scratch / "settings.toml").text(setting::socialAppId), "1234");
}

TEST(Settings, TheShippedExampleNamesEverySettingAndNoOther) {
    const auto example = Settings::load(SETTINGS_EXAMPLE);
    std::set<std::string> known(std::begin(setting::NAMES), std::end(setting::NAMES));
    std::set<std::string> named;
    for (const auto& [name, value] : example.values()) {
        // Other names that start with `googleplay.` may stand in the example without being known
        // settings; the game id is still compared.
        if (!name.starts_with("googleplay.") || name == setting::googlePlayGameId)
            named.insert(name);
        EXPECT_EQ(value, "") << name << ": the example holds no values";
    }
    // Comparing the sets fails both ways: on a known name that the example lacks and on an example
    // name that is not known.
    EXPECT_EQ(named, known);
}

} // namespace
} // namespace wobbletrek
