/*
 * Two ways to make a text under a given parent: through the translation service, or directly from
 * registered fonts and one family.
 */
#include "widgets/captions.h"

#include "shell/translation.h"

namespace wobbletrek {

ShadowText& TranslatedCaptions::make(Group& parent, std::string text, double fontSize) {
    return translation_.newText(parent, std::move(text), fontSize);
}

ShadowText& FamilyCaptions::make(Group& parent, std::string text, double fontSize) {
    return parent.add<ShadowText>(fonts_, std::move(text), family_, fontSize, true);
}

} // namespace wobbletrek
