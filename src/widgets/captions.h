/// Where widgets get their shadowed texts: from the translation service in the game, or set in one
/// family where a test has no texts.
#pragma once

#include "widgets/kit.h"

namespace wobbletrek {

class Translation;

/// The game's texts, in its font at its size ratio.
class TranslatedCaptions final : public Captions {
public:
    explicit TranslatedCaptions(Translation& translation) : translation_(translation) {}
    ShadowText& make(Group& parent, std::string text, double fontSize) override;

private:
    Translation& translation_;
};

/// Texts in one registered family, at the size asked for.
class FamilyCaptions final : public Captions {
public:
    FamilyCaptions(Fonts& fonts, std::string family) : fonts_(fonts), family_(std::move(family)) {}
    ShadowText& make(Group& parent, std::string text, double fontSize) override;

private:
    Fonts& fonts_;
    std::string family_;
};

} // namespace wobbletrek
