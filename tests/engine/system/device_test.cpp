/*
 * Checks which language is read from the environment and what each kind of device reports about
 * itself. The environments are built from maps, so the variables of the machine running the tests
 * play no part.
 */
#include "engine/system/device.h"

#include <gtest/gtest.h>

namespace wobbletrek {
namespace {

TEST(Device, LanguageIsTheBareCodeOfTheFirstLocaleSet) {
    // LC_ALL wins over LC_MESSAGES, and that over LANG; an empty value counts as not set. The code
    // is cut before '_', '.' or '@' and put in small letters, so DE_de gives de. What is no
    // language code falls back to en.
    const struct {
        std::map<std::string, std::string, std::less<>> variables;
        const char* language;
    } cases[] = {
        {{{"LANG", "it_IT.UTF-8"}}, "it"},
        {{{"LANG", "fr"}}, "fr"},
        {{{"LANG", "es_ES@euro"}}, "es"},
        {{{"LANG", "DE_de"}}, "de"},
        {{{"LANG", "C"}}, "en"},
        {{{"LANG", "C.UTF-8"}}, "en"},
        {{{"LANG", "POSIX"}}, "en"},
        {{}, "en"},
        {{{"LANG", "it_IT.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, "fr"},
        {{{"LANG", "it_IT.UTF-8"}, {"LC_MESSAGES", "fr_FR"}, {"LC_ALL", "es_ES"}}, "es"},
        {{{"LANG", "it_IT"}, {"LC_ALL", ""}}, "it"},
        {{{"LANG", "../../etc"}}, "en"},
        // As gettext: the list of choices comes first, unless the locale is plain C.
        {{{"LANGUAGE", "fr:en"}, {"LANG", "en_US.UTF-8"}}, "fr"},
        {{{"LANGUAGE", ":it_IT:fr"}, {"LC_ALL", "es_ES"}}, "it"},
        {{{"LANGUAGE", "fr"}, {"LANG", "C.UTF-8"}}, "en"},
        {{{"LANGUAGE", "fr"}}, "en"},
        {{{"LANGUAGE", ""}, {"LANG", "it_IT"}}, "it"},
    };
    for (const auto& [variables, language] : cases)
        EXPECT_EQ(preferredLanguage(Environment(variables)), language);
}

TEST(Device, TheListOfLanguagesGivesTheFirstThatTheGameSpeaks) {
    const auto spoken = [](std::string_view code) { return code == "it" || code == "en"; };
    // LANG is French, which is not spoken, so a result of fr would show that the list had been
    // passed over.
    const auto preferred = [&](std::string languages) {
        return preferredLanguage(
            Environment({{"LANGUAGE", std::move(languages)}, {"LANG", "fr_FR"}}), spoken);
    };
    // Neither de nor pt is spoken, so the third entry is taken although it is not the first
    // choice.
    EXPECT_EQ(preferred("de:pt_BR:it:en"), "it");
    EXPECT_EQ(preferred("de:pt"), "de") << "none is spoken: the texts as written, not the locale's";
}

TEST(Device, KindsChooseWhatThePhoneSays) {
    EXPECT_EQ(parseDeviceKind("ios"), DeviceKind::ios);
    EXPECT_EQ(parseDeviceKind("windows"), std::nullopt);
    // Each kind must survive the way to its name and back, so a name that parseDeviceKind does not
    // know would fail here.
    for (const auto kind :
         {DeviceKind::android, DeviceKind::ios, DeviceKind::desktop, DeviceKind::simulator})
        EXPECT_EQ(parseDeviceKind(deviceKindName(kind)), kind);

    EXPECT_EQ(deviceFacts(DeviceKind::android).platformName, "Android");
    EXPECT_EQ(deviceFacts(DeviceKind::ios).model, "iPhone");
    EXPECT_EQ(deviceFacts(DeviceKind::simulator).environment, "simulator");
    EXPECT_EQ(deviceFacts(DeviceKind::desktop).environment, "device");
    EXPECT_FALSE(deviceFacts(DeviceKind::desktop).architecture.empty());
}

} // namespace
} // namespace wobbletrek
