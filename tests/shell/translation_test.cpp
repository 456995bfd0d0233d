/*
 * Checks how a language is chosen, how a locale file is parsed, and how Translation turns the
 * result into strings, tips and display texts. The fixture writes small English and French tables
 * to a scratch folder and wires up the engine objects that a Translation needs. Its tests call
 * device.init() first, then make a Translation and call init with the locale folder before asking
 * it for anything. Log lines and missing names are collected on the side, so fallbacks can be
 * checked as well as results.
 */
#include "engine/core/math.h"
#include "engine/display/display.h"
#include "engine/system/scratch_folder.h"
#include "shell/translation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace wobbletrek {
namespace {

constexpr const char* GAME_FACE = "/usr/share/fonts/opentype/dosis/Dosis-ExtraBold.otf";

TEST(LanguageChoice, ABareCodeOrALanguagesNameInEnglishOrInItself) {
    struct Case {
        const char* preferred;
        const char* language;
    };
    // Case does not matter, but the whole word must match: "it_IT" is neither a bare code nor a
    // name, so it ends up as English, as do unknown languages and an empty string.
    for (const Case& c :
         {Case{"it", "it"}, Case{"Italiano", "it"}, Case{"ITALIAN", "it"}, Case{"es", "es"},
          Case{"Español", "es"}, Case{"Spanish", "es"}, Case{"fr", "fr"}, Case{"Français", "fr"},
          Case{"french", "fr"}, Case{"FR", "fr"}, Case{"en", "en"}, Case{"German", "en"},
          Case{"it_IT", "en"}, Case{"de", "en"}, Case{"", "en"}}) {
        EXPECT_EQ(chooseLanguage(c.preferred), c.language) << c.preferred;
    }
}

TEST(LocaleLines, KeyAndTextRunToTheLastPairs) {
    using Entry = std::optional<std::pair<std::string, std::string>>;
    struct Case {
        const char* line;
        Entry entry;
    };
    // The key runs to the last =" and the text to the last "; on the line. So closing="a";b";
    // yields the text a";b, while moved="a="b"; puts moved="a in the key. Spaces and a carriage
    // return after the end are ignored, but a space before the equals sign, an empty key or an
    // empty text makes the line no entry.
    for (const Case& c : {
             Case{R"(app_name="Wobbletrek";)", Entry{{"app_name", "Wobbletrek"}}},
             Case{"app_name=\"Wobbletrek\";  \r", Entry{{"app_name", "Wobbletrek"}}},
             Case{R"(quote="say "hi" now";)", Entry{{"quote", R"(say "hi" now)"}}},
             Case{R"(closing="a";b";)", Entry{{"closing", R"(a";b)"}}},
             Case{R"(moved="a="b";)", Entry{{R"(moved="a)", "b"}}},
             Case{R"(one="x";)", Entry{{"one", "x"}}},
             Case{R"(empty="";)", std::nullopt},
             Case{R"(spaced = "text";)", std::nullopt},
             Case{R"(="no key";)", std::nullopt},
             Case{R"(open="never closed)", std::nullopt},
             Case{"-- a comment", std::nullopt},
             Case{"", std::nullopt},
         }) {
        EXPECT_EQ(parseLocaleLine(c.line), c.entry) << c.line;
    }
}

class TranslationTest : public ::testing::Test {
protected:
    TranslationTest() {
        // The folder must exist before write is called, since an ofstream creates no directories
        // and would fail without a word.
        std::filesystem::create_directories(scratch / "media/locale");
        // The suggestion_header and suggestion_ keys are decoys: both have an underscore where a
        // tip needs a letter or digit.
        write("en", "app_name=\"Wobbletrek\";\nonly_english=\"here\";\nsuggestion_header=\"Tip\";\n"
                    "suggestion01=\"Fly\";\nsuggestionAbc=\"Swipe\";\nsuggestion_=\"no\";\n");
        // French has Windows line ends, a repeated app_name and no only_english, which the first
        // test relies on.
        write("fr", "app_name=\"Wobbletrek FR\";\r\nsuggestion2=\"Vole\";\r\n"
                    "app_name=\"Wobbletrek bis\";\r\n");
        fonts.registerFamily(std::string(GAME_FONT_FAMILY), GAME_FACE);
    }
    void write(const char* language, const std::string& contents) {
        std::ofstream(scratch / ("media/locale/MainLocale_" + std::string(language) + ".txt"))
            << contents;
    }
    // The callback captures the fixture, so log lines from each Translation made in a test gather
    // in the same vector.
    Translation make(std::string preferred) {
        return Translation(files, fonts, device, missing, std::move(preferred),
                           [this](std::string_view line) { lines.emplace_back(line); });
    }

    // Members are built from top to bottom and destroyed in reverse, so each one stands below
    // those it is built from. Moving one above something it uses would hand it an object not yet
    // constructed.
    testing::ScratchFolder scratch;
    Runtime runtime;
    Folders folders{{scratch.path(), scratch.path(), scratch.path()}};
    Files files{folders};
    Missing missing;
    Fonts fonts;
    VirtualClock clock{0, runtime};
    Settings settings;
    Network network{runtime, folders, clock, settings};
    Random random{1};
    NetManager net{runtime, network, random};
    Stage stage{runtime};
    Device device{{.runtime = runtime,
                   .stage = stage,
                   .net = net,
                   .settings = settings,
                   .clock = clock,
                   .random = random,
                   .facts = deviceFacts(DeviceKind::android)}};
    std::vector<std::string> lines;
};

TEST_F(TranslationTest, TheChosenTableAnswersAndAMissingOneFallsBackToEnglish) {
    device.init();
    Translation french = make("Français");
    french.init("media/locale");
    EXPECT_EQ(french.getLocale(), "fr");
    // When a key is repeated, the later line wins.
    EXPECT_EQ(french.getLocalizedString("app_name"), "Wobbletrek bis");
    // A key absent from the chosen table gives an empty string and is noted in missing; English is
    // not consulted.
    EXPECT_EQ(french.getLocalizedString("only_english"), "") << "no fallback per key";
    EXPECT_TRUE(missing.names().contains("only_english"));
    EXPECT_EQ(lines.back(), "Translator init(): locale: fr");

    Translation italian = make("Italiano");
    // With no Italian file the whole English table is loaded instead, and the path that was not
    // found is noted. The trailing slash makes no difference to the folder.
    italian.init("media/locale/");
    EXPECT_EQ(italian.getLocale(), "en");
    EXPECT_EQ(lines.back(), "Translator init(): locale: en");
    EXPECT_EQ(italian.getLocalizedString("app_name"), "Wobbletrek");
    EXPECT_TRUE(missing.names().contains("media/locale/MainLocale_it.txt"));

    Translation nowhere = make("en");
    // Even with no table at all the locale reads "en", and lookups give empty strings.
    nowhere.init("elsewhere");
    EXPECT_EQ(nowhere.getLocale(), "en");
    EXPECT_EQ(nowhere.getLocalizedString("app_name"), "");
    EXPECT_TRUE(nowhere.suggestionKeys().empty());
}

TEST_F(TranslationTest, TipsAreKeysWithALetterOrDigitRightAfterSuggestion) {
    device.init();
    Translation english = make("en");
    english.init("media/locale");
    EXPECT_EQ(english.suggestionKeys(),
              (std::vector<std::string>{"suggestion01", "suggestionAbc"}));
}

TEST_F(TranslationTest, TheDefaultFamilyIsTheGamesFaceAtOneAndAHalfTimesTheSize) {
    device.init();
    Translation english = make("en");
    english.init("media/locale");
    ASSERT_EQ(english.defaultFont(), "foo") << "the name on Android";
    EXPECT_EQ(fonts.file("foo"), std::filesystem::path(GAME_FACE));

    ShadowText& title = english.newText(stage, "Wobbletrek", 20);
    EXPECT_EQ(title.mainText().options().font, "foo");
    // 20 times 1.5. The factor belongs to the default face only: the unregistered font below
    // becomes Helvetica and stays at 20.
    EXPECT_EQ(title.mainText().getFontSize(), 30);
    ShadowText& plain = english.newText(stage, "Wobbletrek", 20, {.font = "NeverRegistered"});
    EXPECT_EQ(plain.mainText().options().font, "Helvetica");
    EXPECT_EQ(plain.mainText().getFontSize(), 20);
}

TEST_F(TranslationTest, AShadowLiesBelowLeftAndFollowsItsDistanceAndAngle) {
    device.init();
    Translation english = make("en");
    english.init("media/locale");
    ShadowText& text = english.newText(stage, "Coins", 20);
    ASSERT_TRUE(text.hasShadow());
    ASSERT_EQ(text.numChildren(), 2);
    // Children count from 1, starting at the bottom.
    EXPECT_EQ(&text.child(1), text.shadowText()) << "the shadow lies below";
    EXPECT_EQ(text.mainText().getPosition(), (Vec2{0, 0}));

    // The shadow's distance follows the height of the text, so the expected value is derived from
    // the measured height and not fixed in pixels.
    const double d = 0.03 * text.mainText().getHeight();
    const auto near = [](Vec2 a, Vec2 b) {
        return std::abs(a.x - b.x) + std::abs(a.y - b.y) < 1e-9;
    };
    EXPECT_TRUE(near(text.shadowText()->getPosition(), math::direction(135) * d));
    EXPECT_LT(text.shadowText()->getX(), 0);
    EXPECT_GT(text.shadowText()->getY(), 0);
    EXPECT_EQ(text.shadowText()->getTransparency(), 0.4);
    EXPECT_EQ(text.shadowText()->getColor(), Paint(BLACK));

    text.setShadowDistance(2);
    // The distance is a factor on the current one, not a new value: two calls with 2 give 4 * d.
    text.setShadowDistance(2);
    EXPECT_TRUE(near(text.shadowText()->getPosition(), math::direction(135) * (4 * d)));
    // Angles are brought into the range of a full turn, so -45 reads back as 315; the distance of
    // 4 * d is kept.
    text.setShadowAngle(-45);
    EXPECT_EQ(text.shadowAngle(), 315);
    EXPECT_TRUE(near(text.shadowText()->getPosition(), math::direction(315) * (4 * d)));

    text.setText(1250.0);
    EXPECT_EQ(text.getText(), "1250");
    EXPECT_EQ(text.shadowText()->getText(), "1250");

    ShadowText& flat = english.newText(stage, "Coins", 20, {.shadow = false});
    EXPECT_EQ(flat.numChildren(), 1);
    // Without a shadow both setters do nothing, and the angle stays at its default of 135.
    flat.setShadowAngle(10);
    flat.setShadowDistance(2);
    EXPECT_EQ(flat.shadowAngle(), 135);
}

TEST_F(TranslationTest, ACircularTextSetsWholeCharactersAlongTheArc) {
    device.init();
    Translation english = make("en");
    english.init("media/locale");
    // Five characters in seven bytes.
    CircularText* word = english.newCircularText(
        stage, "Ñandú", {.size = 12, .radius = 40, .spacing = 15, .angle = 200});
    ASSERT_TRUE(word);
    ASSERT_EQ(word->letters().size(), 5u);
    EXPECT_EQ(word->numChildren(), 7) << "two clear circles, then the letters";
    EXPECT_EQ(word->letters()[0]->getText(), "Ñ");
    EXPECT_EQ(word->letters()[4]->getText(), "ú");
    for (std::size_t i = 0; i < 5; ++i) {
        // The first letter sits one spacing along the arc, not at 0, so the five lie at 15, 30,
        // 45, 60 and 75 degrees. Each is turned 90 degrees further than its place.
        const double phi = 15.0 * static_cast<double>(i + 1);
        const ShadowText& letter = *word->letters()[i];
        EXPECT_DOUBLE_EQ(letter.getAngle(), 90 + phi) << i;
        EXPECT_NEAR(letter.getX(), 40 * std::cos(math::rad(phi)), 1e-9) << i;
        EXPECT_NEAR(letter.getY(), 40 * std::sin(math::rad(phi)), 1e-9) << i;
    }
    // The whole word is turned back by half of its five spacings: 5 * 15 / 2 = 37.5.
    EXPECT_DOUBLE_EQ(word->getAngle(), 200 - 37.5);
    EXPECT_EQ(word->getPosition(), (Vec2{0, 0}));
    EXPECT_EQ(word->child(1).getTransparency(), 0);
    // The second circle reaches one text size beyond the radius, so it is 104 wide.
    EXPECT_EQ(word->child(2).getWidth(), 2 * (40 + 12));

    CircularText* back = english.newCircularText(stage, "abc",
                                                 {.size = 12,
                                                  .radius = 40,
                                                  .spacing = 10,
                                                  .angle = 90,
                                                  .direction = ArcDirection::counterClockwise});
    ASSERT_TRUE(back);
    // Counter-clockwise places run negative, the first at -10, and the letters face the other way:
    // -10 - 90 is -100, which reads as 260. The word is then turned forward by half of its three
    // spacings, 15.
    EXPECT_DOUBLE_EQ(back->letters()[0]->getAngle(), 260);
    EXPECT_NEAR(back->letters()[0]->getY(), 40 * std::sin(math::rad(-10)), 1e-9);
    EXPECT_DOUBLE_EQ(back->getAngle(), 90 + 15);

    // An empty text makes no object, so callers must check the pointer.
    EXPECT_EQ(english.newCircularText(stage, "", {}), nullptr);
}

} // namespace
} // namespace wobbletrek
