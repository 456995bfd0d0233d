/*
 * Checks the texts of the four languages against what the game asks for and what its screens can
 * show. The key lists and familyKeys() together spell out the keys wanted; the fixture Locales
 * reads the source files once through readLocale(), and its tests mostly work on those shared
 * tables. Two tests without the fixture pin down the parsing helpers on small strings, since the
 * other checks rest on them. The rest go from single lines to keys, placeholders, line counts,
 * message lengths and the font's glyphs, and last compare the source files with those of the
 * resource folder.
 */
#include "locale_file.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <regex>

namespace wobbletrek::locale {
namespace {

// This path and the next come in as macros from the build: the files as written, and the folder
// that holds the copies the last test compares with them.
const std::filesystem::path SOURCES = LOCALE_SOURCE_DIR;
const std::filesystem::path BAKED = LOCALE_BAKED_DIR;
const std::filesystem::path FONT = "/usr/share/fonts/opentype/dosis/Dosis-ExtraBold.otf";

// Every key the game asks for by its full name.
const std::vector<std::string> FIXED_KEYS{"alerts_confirm_unlock_header",
                                          "alerts_confirm_unlock_text",
                                          "alerts_confirm_unlock_btn1",
                                          "alerts_confirm_unlock_btn2",
                                          "alerts_network_unreachable_header",
                                          "alerts_network_unreachable_text",
                                          "alerts_network_unreachable_btn1",
                                          "alerts_no_offers_available_header",
                                          "alerts_no_offers_available_text",
                                          "alerts_no_offers_available_btn1",
                                          "alerts_rating_question_header",
                                          "alerts_rating_question_text",
                                          "alerts_rating_question_btn1",
                                          "alerts_rating_question_btn2",
                                          "alerts_rating_question_btn3",
                                          "alerts_sponsored_social_header",
                                          "alerts_sponsored_social_text",
                                          "app_name",
                                          "credits_header",
                                          "credits_made",
                                          "credits_font",
                                          "credits_soundfont",
                                          "number_thousands_separator",
                                          "leaderboard_alone_text",
                                          "button_text_buy",
                                          "button_text_circular_help",
                                          "button_text_circular_options",
                                          "button_text_circular_scores",
                                          "button_text_circular_store",
                                          "button_text_connect",
                                          "button_text_connecttofacebook",
                                          "button_text_deal",
                                          "button_text_free",
                                          "button_text_morecoins",
                                          "button_text_musicoff",
                                          "button_text_musicon",
                                          "button_text_play",
                                          "button_text_select",
                                          "button_text_soundsoff",
                                          "button_text_soundson",
                                          "button_text_store",
                                          "button_text_unavailable",
                                          "button_text_unlock",
                                          "game_touch_to_escape_banner",
                                          "start_bonus_header",
                                          "paused_suggestion_text",
                                          "consumable_fastrepair_banner_text",
                                          "consumable_savingboost_banner_text",
                                          "consumable_banner_call_text",
                                          "gameover_best_text",
                                          "gameover_coins_header",
                                          "gameover_distance_header",
                                          "gameover_level_header",
                                          "gameover_score_text",
                                          "tutorial_blue_crystal_text",
                                          "tutorial_green_crystal_text",
                                          "tutorial_red_crystal_text",
                                          "level_coinsneeded_text",
                                          "level_unlocked_banner_text",
                                          "menu_loading_text",
                                          "menu_version_text",
                                          "new_item_banner",
                                          "facebook_connection_required_text",
                                          "help_mail_subject",
                                          "help_mail_text",
                                          "options_header_daynight",
                                          "options_header_music",
                                          "options_header_reminders",
                                          "options_header_reset",
                                          "options_header_sounds",
                                          "options_header_tutorial",
                                          "options_header_weather",
                                          "reset_banner_text",
                                          "reset_banner_subtext",
                                          "store_menu_bonus",
                                          "store_menu_coins",
                                          "store_menu_pilots",
                                          "store_menu_powers",
                                          "store_coin_price",
                                          "store_saving_text",
                                          "leaderboard_achievements_points",
                                          "leaderboard_achievements_summary",
                                          "leaderboard_achievements_title",
                                          "leaderboard_facebook_button",
                                          "leaderboard_leaderboard_title",
                                          "leaderboard_player_achievements",
                                          "leaderboard_player_levels",
                                          "leaderboard_player_name",
                                          "leaderboard_player_powers",
                                          "leaderboard_points_summary",
                                          "leaderboard_scores_title",
                                          "leaderboard_twitter_button",
                                          "notification_achievement_unlocked_banner",
                                          "notification_bonus_bluecrystal_banner",
                                          "notification_bonus_daynight_banner",
                                          "notification_bonus_firstflightteam_banner",
                                          "notification_bonus_maxicloak_banner",
                                          "notification_bonus_maxilife_banner",
                                          "notification_bonus_maximagnet_banner",
                                          "notification_bonus_maxishield_banner",
                                          "notification_bonus_redcrystal_banner",
                                          "notification_bonus_secondflightteam_banner",
                                          "notification_bonus_weather_banner",
                                          "notification_coin_bonus_banner",
                                          "notification_free_deals_banner",
                                          "notification_levels_revealed_banner",
                                          "notification_local001",
                                          "notification_local002",
                                          "reward_block_header_text",
                                          "reward_bonus_header_text",
                                          "reward_collect_button_text",
                                          "reward_page_header_text",
                                          "reward_suggestion_text",
                                          "social_dock_description",
                                          "suggestion_header"};

// Each number gives two keys, padded to three digits: 1 makes store_item001 and
// store_description001. The 39 numbers so ask for 78 keys, and a number added here needs both
// texts in each language.
const std::vector<int> STORE_IDS{1,  11, 12,  21,  22,  23,  24,  31,  32,  33,  34,  41,  42,
                                 43, 44, 51,  52,  53,  54,  61,  62,  63,  64,  91,  92,  93,
                                 94, 95, 101, 102, 103, 104, 105, 106, 107, 201, 202, 203, 204};

// 37 names, each with a name and a description key; the microblog test fills in the same 37 as the
// number of achievements, so the two change together.
const std::vector<std::string> ACHIEVEMENTS{
    "untouchable",    "adarkescape",  "rainbreak",
    "myprecious",     "niceandslow",  "fastandzibbus",
    "mirage",         "goldrush",     "thesurvivor",
    "starpower",      "nowbeatthis",  "aroundtheworld",
    "therealzibbo",   "almost",       "welcometothejungle",
    "blinddate",      "crystallator", "farfaraway",
    "unstoppable",    "rocketman",    "nocturnalcreature",
    "slightlymad",    "mistic",       "unappreciatedchampion",
    "starmaster",     "juggernaut",   "theunseen",
    "shopping",       "empowered",    "thebigbang",
    "medic",          "iceman",       "pyromaniac",
    "twolittlebirds", "theclan",      "magnetic",
    "lifekeeper"};

// Every deal the social page can offer from the shipped table.
const std::vector<std::string> DEALS{"zazozirur",    "likeonfacebook",  "followontwitter",
                                     "tweetaboutus", "shareonfacebook", "stayintouch",
                                     "watchvideo",   "downloadapp"};

// Writes a number with zeros in front up to the width: digits(7, 3) gives 007. A number already as
// wide stays whole, as digits(1000, 3) gives 1000; without the max the difference of -1 would turn
// into a huge count of zeros when cast to size_t.
std::string digits(int number, int width) {
    std::string text = std::to_string(number);
    return std::string(static_cast<std::size_t>(std::max(0, width - int(text.size()))), '0') + text;
}

// The keys that come in families, 256 in all, to go with FIXED_KEYS. Most are put together from a
// stem and a number or name. The spelling differs from family to family, in the width of the
// numbers and in the underscores, so each has its own loop and a change to one leaves the others
// alone.
std::vector<std::string> familyKeys() {
    std::vector<std::string> keys;
    for (const char* bonus : {"magnetic", "hidden", "protected"})
        keys.push_back(std::string("bonus_text_") + bonus);
    for (int crystal = 1; crystal <= 3; ++crystal)
        keys.push_back("power_text_crystal" + digits(crystal, 2));
    // The tutorial's script shows these screens, in the order 1, 2, 5, 4, 3, 6, 8, 9.
    for (int screen : {1, 2, 3, 4, 5, 6, 8, 9})
        keys.push_back("tutorial_screen_" + digits(screen, 3) + "_text");
    // The two stems part differently: level 3 gives level_name_0103, with no underscore before the
    // level, but level_description_01_03.
    for (int level = 1; level <= 15; ++level) {
        keys.push_back("level_name_01" + digits(level, 2));
        keys.push_back("level_description_01_" + digits(level, 2));
    }
    keys.push_back("level_description_unavailable01");
    keys.push_back("level_description_unavailable02");
    for (int id : STORE_IDS) {
        keys.push_back("store_item" + digits(id, 3));
        keys.push_back("store_description" + digits(id, 3));
    }
    for (const char* stat : {"speed", "agility", "energy", "shield"})
        keys.push_back(std::string("store_pilot_stat_") + stat);
    for (int rank = 1; rank <= 20; ++rank)
        keys.push_back("leaderboard_rank_" + digits(rank, 3));
    for (const auto& achievement : ACHIEVEMENTS) {
        keys.push_back("achievement_name_" + achievement);
        keys.push_back("achievement_description_" + achievement);
    }
    for (const auto& deal : DEALS) {
        keys.push_back("social_item_" + deal);
        keys.push_back("social_item_" + deal + "_description");
    }
    for (const char* network : {"facebook", "twitter"})
        for (const char* kind : {"score", "leaderboard", "achievements"})
            keys.push_back(std::string("social_") + network + "_leaderboard_" + kind +
                           "_message001");
    for (const char* key :
         {"social_facebook_score_description001", "social_facebook_score_message001",
          "social_facebook_score_object001", "social_facebook_share_message001",
          "social_facebook_share_message002", "social_facebook_share_message003",
          "social_mail_score_message001", "social_mail_score_subject001",
          "social_mail_subscribe_message001", "social_mail_subscribe_subject001",
          "social_twitter_score_message001", "social_twitter_share_message001"})
        keys.emplace_back(key);
    return keys;
}

// Tells a tip by the letter or digit straight after the word suggestion: suggestion001 is one,
// suggestion_header is not. The search may match inside a key, so paused_suggestion_text is turned
// down by its underscore and not by its beginning. The pattern is static, hence compiled once for
// the many calls.
bool isTip(const std::string& key) {
    static const std::regex tip("suggestion[A-Za-z0-9]");
    return std::regex_search(key, tip);
}

// Holds the parsed files for the whole suite, so that the tests share them without reading four
// files each time. The tests must leave the tables as they are; file() and texts() hand them out
// as const.
class Locales : public ::testing::Test {
protected:
    // GoogleTest calls this once, before the suite's first test. A file that cannot be read ends
    // up here as an empty table without a failure; the test of the wanted keys then reports them
    // as missing.
    static void SetUpTestSuite() {
        files = new std::map<std::string, LocaleFile>;
        for (const auto& language : LANGUAGES)
            (*files)[language] = readLocale(SOURCES / fileName(language));
    }
    static void TearDownTestSuite() {
        delete files;
        files = nullptr;
    }
    static const LocaleFile& file(const std::string& language) { return files->at(language); }
    static const std::map<std::string, std::string>& texts(const std::string& language) {
        return file(language).texts;
    }

    // Null outside the suite's run: set before its first test and cleared after its last, so the
    // accessors above work only inside the fixture's tests.
    static std::map<std::string, LocaleFile>* files;
};

std::map<std::string, LocaleFile>* Locales::files = nullptr;

TEST(LocaleLines, FollowTheLoadersSplitRules) {
    struct Case {
        std::string line;
        std::optional<std::pair<std::string, std::string>> entry;
    };
    // The accepted cases show where parseLine cuts. Whatever follows the last closing pair is
    // dropped, such as blanks and a carriage return; quotes and even an earlier closing pair stay
    // in the text. With two opening pairs the later one wins, so the key becomes moved="a and the
    // text b. Of the refused ones, some lack just one part: a blank parts the equals sign from the
    // quote, the text is empty, or the key is, as the search for the opening pair begins at the
    // second character.
    const std::vector<Case> cases{
        {"app_name=\"Wobbletrek\";", std::pair{"app_name", "Wobbletrek"}},
        {"app_name=\"Wobbletrek\";  \r", std::pair{"app_name", "Wobbletrek"}},
        {"quote=\"say \"hi\"\";", std::pair{"quote", "say \"hi\""}},
        {"closing=\"a\";b\";", std::pair{"closing", "a\";b"}},
        {"moved=\"a=\"b\";", std::pair{"moved=\"a", "b"}},
        {"blank = \"text\";", std::nullopt},
        {"empty=\"\";", std::nullopt},
        {"=\"no key\";", std::nullopt},
        {"# a comment", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto entry = parseLine(c.line);
        // An assertion and not an expectation: the comparisons below look into c.entry, which
        // would be empty if parseLine found an entry where none was due.
        ASSERT_EQ(entry.has_value(), c.entry.has_value());
        if (entry) {
            EXPECT_EQ(entry->key, c.entry->first);
            EXPECT_EQ(entry->text, c.entry->second);
        }
    }
}

TEST(LocaleLines, PlaceholdersAndScreenLines) {
    // The single underscore inside a name belongs to it, while a pair standing alone and one
    // around a lower-case letter give no placeholder.
    EXPECT_EQ(placeholders("Get __ITEM_NAME__ for __ITEM_PRICE__ coins, __ or __x__"),
              (std::vector<std::string>{"__ITEM_NAME__", "__ITEM_PRICE__"}));
    EXPECT_EQ(screenLines("one\\ntwo"), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(screenLines("one"), (std::vector<std::string>{"one"}));
    // The byte c3 opens a sequence of two, but 28 does not begin with the bits 10 that a following
    // byte needs. In the next check c3 a8 gives 3 * 64 + 0x28 = 0xe8, and the three bytes e2 80 99
    // give 0x2019.
    EXPECT_FALSE(codePoints("\xc3\x28").has_value());
    EXPECT_EQ(codePoints("\xc3\xa8\xe2\x80\x99"), (std::vector<char32_t>{0xe8, 0x2019}));
}

TEST_F(Locales, EveryLineIsAWellFormedEntryOrPlainlyNone) {
    // Stricter than parseLine: a key of small letters, digits and underscores from the line's
    // first character, and nothing after the closing pair. A line that fits this shape must be an
    // entry and one that does not must not be, so an indented entry is caught too.
    static const std::regex keyed("^([a-z0-9_]+)=\"(.*)\";$");
    for (const auto& language : LANGUAGES) {
        SCOPED_TRACE(fileName(language));
        const auto& locale = file(language);
        EXPECT_TRUE(codePoints(readBytes(SOURCES / fileName(language))).has_value()) << "not UTF-8";
        std::set<std::string> seen;
        for (const auto& line : locale.lines) {
            SCOPED_TRACE(line);
            // Lines are cut at the line feed alone, so a file with carriage returns would keep one
            // at each line's end.
            EXPECT_EQ(line.find_first_of("\r\t"), std::string::npos);
            std::smatch match;
            const auto entry = parseLine(line);
            if (std::regex_match(line, match, keyed)) {
                // What the game reads must be exactly what the line shows.
                ASSERT_TRUE(entry.has_value());
                // parseLine cuts at the last opening pair, the pattern at the first: moved="a="b";
                // reads as key moved="a there and as key moved here, and this comparison tells of
                // it.
                EXPECT_EQ(entry->key, match[1].str());
                EXPECT_EQ(entry->text, match[2].str());
                EXPECT_FALSE(entry->text.empty());
                EXPECT_EQ(entry->text.find("=\""), std::string::npos);
                // readLocale keeps the later of two texts under one key, so a repeat would
                // silently replace the first; the set sees it because the test goes through the
                // lines and not the table.
                EXPECT_TRUE(seen.insert(entry->key).second) << "repeated key";
                EXPECT_EQ(entry->text, entry->text.substr(entry->text.find_first_not_of(' ')))
                    << "leading blank";
                EXPECT_NE(entry->text.back(), ' ') << "trailing blank";
            } else {
                // Notes and blank lines must not turn into entries by accident.
                EXPECT_FALSE(entry.has_value()) << "read as key " << entry->key;
            }
        }
    }
}

// English is the measure. The first loop goes through its keys and finds what a language lacks,
// the second goes through the language's own keys and finds what English lacks; either alone would
// let the other kind pass.
TEST_F(Locales, EveryLanguageHasTheSameKeysAndPlaceholders) {
    const auto& english = texts("en");
    for (const auto& language : LANGUAGES) {
        SCOPED_TRACE(fileName(language));
        for (const auto& [key, text] : english) {
            const auto found = texts(language).find(key);
            if (found == texts(language).end()) {
                ADD_FAILURE() << "missing " << key;
                continue;
            }
            // Word order differs between languages, so the order of placeholders may too. Sorting
            // keeps repeats: a placeholder used twice in English must stand twice in the other
            // text.
            auto expected = placeholders(text);
            auto actual = placeholders(found->second);
            std::sort(expected.begin(), expected.end());
            std::sort(actual.begin(), actual.end());
            EXPECT_EQ(actual, expected) << key;
        }
        for (const auto& [key, text] : texts(language))
            EXPECT_TRUE(english.contains(key)) << "extra " << key;
    }
}

TEST_F(Locales, EveryKeyTheGameAsksForIsThere) {
    ASSERT_EQ(FIXED_KEYS.size(), 115u);
    auto wanted = FIXED_KEYS;
    const auto families = familyKeys();
    wanted.insert(wanted.end(), families.begin(), families.end());
    for (const auto& language : LANGUAGES) {
        SCOPED_TRACE(fileName(language));
        for (const auto& key : wanted)
            EXPECT_TRUE(texts(language).contains(key)) << "missing " << key;
        // A tip key that the menu finds by its pattern but no tip was meant to be would show.
        const auto tips = std::count_if(texts(language).begin(), texts(language).end(),
                                        [](const auto& entry) { return isTip(entry.first); });
        // A lower bound for each language, not the exact number: tips may be added freely, and the
        // test of equal keys keeps the languages level.
        EXPECT_GE(tips, 12);
        EXPECT_FALSE(isTip("suggestion_header"));
        for (const auto& [key, text] : texts(language)) {
            // Catches the opposite slip: a key such as suggestion_12 begins like a tip but lacks
            // the letter or digit the pattern needs, so it would not be found as one.
            if (key.starts_with("suggestion") && key != "suggestion_header") {
                EXPECT_TRUE(isTip(key)) << key;
            }
        }
    }
}

TEST_F(Locales, PlaceholdersAreTheOnesTheScreensFill) {
    // The placeholders each screen replaces; a text may leave out one it does not need, but one
    // outside its list would reach the player unreplaced.
    const std::vector<std::pair<std::string, std::set<std::string>>> required{
        {"level_coinsneeded_text", {"__AMOUNT__"}},
        {"store_saving_text", {"__AMOUNT__"}},
        {"leaderboard_player_levels", {"__AMOUNT__"}},
        {"leaderboard_player_powers", {"__AMOUNT__"}},
        {"leaderboard_player_achievements", {"__AMOUNT__"}},
        {"leaderboard_achievements_points", {"__AMOUNT__"}},
        {"leaderboard_achievements_summary", {"__AMOUNT__", "__TOTAL__"}},
        {"leaderboard_points_summary", {"__AMOUNT__", "__TOTAL__"}},
        {"notification_coin_bonus_banner", {"__COINS_AMOUNT__"}},
        {"store_coin_price", {"__COINS_AMOUNT__"}},
        {"alerts_confirm_unlock_text", {"__ITEM_NAME__", "__ITEM_PRICE__"}},
        {"level_unlocked_banner_text", {"__LEVEL_NAME__"}},
        {"gameover_level_header", {"__LEVEL_NUMBER__"}},
        {"notification_achievement_unlocked_banner", {"__ACHIEVEMENT_NAME__"}},
        {"reward_block_header_text", {"__DAY_NUMBER__"}},
        {"notification_local001", {"__SHORT_NOTIFICATION_REWARD__"}},
        {"notification_local002", {"__LONG_NOTIFICATION_REWARD__"}},
        {"menu_version_text", {"__VERSION__"}},
        {"reset_banner_subtext", {"__CONFIRM_ICON__"}},
        {"social_mail_subscribe_message001", {"__SUBSCRIPTION_CODE__"}},
        {"social_twitter_score_message001", {"__SCORE__"}},
        {"social_facebook_leaderboard_score_message001", {"__USER_SCORE__"}},
        {"social_twitter_leaderboard_score_message001", {"__USER_SCORE__"}},
        {"social_facebook_leaderboard_leaderboard_message001", {"__USER_RANK__"}},
        {"social_twitter_leaderboard_leaderboard_message001", {"__USER_RANK__"}},
        {"social_facebook_leaderboard_achievements_message001",
         {"__USER_ACHIEVEMENTS__", "__TOTAL_ACHIEVEMENTS__", "__USER_POINTS__",
          "__TOTAL_POINTS__"}},
        {"social_twitter_leaderboard_achievements_message001",
         {"__USER_ACHIEVEMENTS__", "__TOTAL_ACHIEVEMENTS__", "__USER_POINTS__",
          "__TOTAL_POINTS__"}},
    };
    const std::set<std::string> social{"__TWITTER_USER__", "__DEVICE_MODEL__", "__APP_NAME__",
                                       "__TARGET_URL__"};
    // Answers which placeholders a key's text may hold; the order of the cases matters. A key such
    // as social_twitter_leaderboard_score_message001 also contains _score_, so the leaderboard
    // case must come before the general social one, or it would be granted __SCORE__ and
    // __TARGET_URL__ and denied its own __USER_SCORE__. The return type is spelled out because
    // some returns are braced lists, which have no type of their own to deduce from.
    auto allowed = [&](const std::string& key) -> std::set<std::string> {
        if (key == "alerts_rating_question_header" || key == "alerts_rating_question_text" ||
            key == "help_mail_subject")
            return {"__APP_NAME__"};
        if (key == "help_mail_text")
            return {"__APP_NAME__", "__DEVICE_MODEL__", "__PLATFORM__"};
        if (key.starts_with("social_item_"))
            return social; // NOLINT(performance-no-automatic-move): every call copies it
        if (key.starts_with("social_") && key.find("_leaderboard_") != std::string::npos) {
            std::set<std::string> set{"__TWITTER_USER__", "__DEVICE_MODEL__", "__APP_NAME__"};
            for (const auto& [k, names] : required)
                if (k == key)
                    set.insert(names.begin(), names.end());
            return set;
        }
        if (key.starts_with("social_")) {
            auto set = social;
            if (key.find("_score_") != std::string::npos)
                set.insert("__SCORE__");
            // This case does not look into the table above, so the name this message needs beyond
            // the shared ones is added by hand.
            if (key == "social_mail_subscribe_message001")
                set.insert("__SUBSCRIPTION_CODE__");
            return set;
        }
        for (const auto& [k, names] : required)
            if (k == key)
                return names;
        return {};
    };
    for (const auto& language : LANGUAGES) {
        SCOPED_TRACE(fileName(language));
        for (const auto& [key, names] : required) {
            // at() throws when the key is absent, which ends this test as failed; the test of the
            // wanted keys is the one that names each missing key.
            const auto found = placeholders(texts(language).at(key));
            for (const auto& name : names)
                EXPECT_EQ(std::count(found.begin(), found.end(), name), 1) << key << " " << name;
        }
        for (const auto& [key, text] : texts(language)) {
            const auto found = placeholders(text);
            const auto permitted = allowed(key);
            for (const auto& name : found)
                EXPECT_TRUE(permitted.contains(name)) << key << " cannot fill " << name;
            // Every pair of underscores belongs to a placeholder: a typo such as
            // "__AMOUNT_" would otherwise show as it stands.
            std::size_t pairs = 0;
            // Each placeholder has two pairs, one at either end, so three placeholders must come
            // with six pairs. The typo __AMOUNT_ has one pair and yields no placeholder: 1 against
            // 0. Stepping on by two keeps a pair from being counted twice.
            for (std::size_t at = text.find("__"); at != std::string::npos;
                 at = text.find("__", at + 2))
                ++pairs;
            EXPECT_EQ(pairs, 2 * found.size()) << key;
        }
    }
}

TEST_F(Locales, TextsFitTheirScreensLines) {
    for (const auto& language : LANGUAGES) {
        SCOPED_TRACE(fileName(language));
        for (const auto& [key, text] : texts(language)) {
            // screenLines gives at least one line, so an empty text counts as a single empty line;
            // a line mark at the very start or end of a text also leaves an empty line, which
            // fails below.
            const auto lines = screenLines(text);
            // Descriptions, tips, hints, banners and titles show one or two lines; a third
            // line makes those screens show nothing at all.
            EXPECT_LE(lines.size(), 2u) << key;
            for (const auto& line : lines)
                EXPECT_FALSE(line.empty()) << key << " has an empty line";
        }
        EXPECT_EQ(screenLines(texts(language).at("level_unlocked_banner_text")).size(), 2u);
        for (int level = 1; level <= 15; ++level) {
            const std::string key = "level_name_01" + digits(level, 2);
            const std::string& name = texts(language).at(key);
            // The level page sets a name word by word and shows nothing for three words.
            const auto words = std::count(name.begin(), name.end(), ' ') + 1;
            // Blanks plus one give the words: a name with one blank has two. Two blanks in a row
            // would count as a further word, so the next check tells that cause apart.
            EXPECT_LE(words, 2) << key << " " << name;
            EXPECT_EQ(name.find("  "), std::string::npos) << key;
            EXPECT_EQ(name.find("\\n"), std::string::npos) << key;
        }
    }
}

TEST_F(Locales, MicroblogTextsFitOnceFilled) {
    // Compared with size(), which counts bytes: an accented letter takes two in UTF-8, so a text
    // that passes has at most 140 characters and may have fewer.
    constexpr std::size_t MAX_TWEET_SIZE = 140;
    for (const auto& language : LANGUAGES) {
        SCOPED_TRACE(fileName(language));
        std::string longestRank;
        for (int rank = 1; rank <= 20; ++rank) {
            const auto& name = texts(language).at("leaderboard_rank_" + digits(rank, 3));
            if (name.size() > longestRank.size())
                longestRank = name;
        }
        // Generous values: a full-length account name, a share address without its scheme
        // as long as a store link shortened by the deployment, a six-digit score.
        const std::vector<std::pair<std::string, std::string>> values{
            {"__APP_NAME__", texts(language).at("app_name")},
            {"__TWITTER_USER__", "@WobbletrekGame"},
            {"__TARGET_URL__", "wobbletrek.example/get/android"},
            {"__DEVICE_MODEL__", "Galaxy Tab S9 Ultra"},
            {"__SCORE__", "987654"},
            {"__USER_SCORE__", "987654"},
            {"__USER_RANK__", longestRank},
            {"__USER_ACHIEVEMENTS__", "37"},
            {"__TOTAL_ACHIEVEMENTS__", "37"},
            {"__USER_POINTS__", "400"},
            {"__TOTAL_POINTS__", "400"},
        };
        // Counted so that the test cannot pass by finding nothing: the score, the share and the
        // three leaderboard messages make five.
        int tweets = 0;
        for (const auto& [key, text] : texts(language)) {
            if (!key.starts_with("social_twitter_"))
                continue;
            ++tweets;
            std::string filled = text;
            // Each name is sought with its double underscores, so __SCORE__ does not match inside
            // __USER_SCORE__, where a single one stands before SCORE.
            for (const auto& [name, value] : values)
                filled = replaceAll(filled, name, value);
            EXPECT_LE(filled.size(), MAX_TWEET_SIZE) << key << ": " << filled;
        }
        EXPECT_EQ(tweets, 5);
    }
}

TEST_F(Locales, TheGamesFontHasEveryCharacter) {
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    // The size of 20 has no bearing on the check, which asks whether a glyph exists and not how it
    // looks. A null pointer is not passed to the deleter, so a failed opening just reaches the
    // assertion below.
    std::unique_ptr<TTF_Font, void (*)(TTF_Font*)> font(TTF_OpenFont(FONT.c_str(), 20),
                                                        TTF_CloseFont);
    ASSERT_TRUE(font) << "the game's font is missing: " << TTF_GetError();
    for (const auto& language : LANGUAGES) {
        SCOPED_TRACE(fileName(language));
        std::set<char32_t> missing;
        for (const auto& [key, text] : texts(language)) {
            const auto points = codePoints(text);
            ASSERT_TRUE(points.has_value()) << key;
            for (char32_t point : *points)
                if (!TTF_GlyphIsProvided32(font.get(), point))
                    missing.insert(point);
        }
        for (char32_t point : missing) {
            char hex[16];
            // At least four digits, filled with zeros: 0xe8 prints as U+00E8. The largest code
            // point, U+10FFFF, takes nine bytes with its terminator and fits the sixteen.
            std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(point));
            ADD_FAILURE() << "the font lacks " << hex;
        }
    }
    // The font has to be closed before TTF_Quit shuts the library down; left to the end of the
    // scope, the pointer would close it afterwards.
    font.reset();
    TTF_Quit();
}

TEST_F(Locales, TheResourceFolderHoldsTheFilesAsWritten) {
    for (const auto& language : LANGUAGES) {
        SCOPED_TRACE(fileName(language));
        // readBytes gives an empty string for a file it cannot open, so without this check a file
        // absent from both folders would compare as equal.
        ASSERT_TRUE(std::filesystem::exists(BAKED / fileName(language)));
        EXPECT_EQ(readBytes(BAKED / fileName(language)), readBytes(SOURCES / fileName(language)));
    }
}

} // namespace
} // namespace wobbletrek::locale
