/// A plain shadowed text for widgets: a black copy under the text, offset down and to the left.
#pragma once

#include "widgets/kit.h"

namespace wobbletrek {

class ShadowCaption : public Caption {
public:
    ShadowCaption(Fonts& fonts, std::string text, std::string font, double fontSize);

    void setText(std::string text) override;
    const std::string& getText() const override { return text_.getText(); }
    void setColor(const Paint& paint) override { text_.setColor(paint); }
    void setShadowColor(Color color) override { shadow_.setColor(color); }
    void setShadowAlpha(double alpha) override { shadow_.setTransparency(alpha); }
    void setShadowDistance(double factor) override;

private:
    void placeShadow();

    Text& shadow_;
    Text& text_;
    double distance_ = 1;
};

/// Makes `ShadowCaption`s in one font family.
class ShadowCaptions : public Captions {
public:
    ShadowCaptions(Fonts& fonts, std::string font) : fonts_(fonts), font_(std::move(font)) {}
    Caption& make(Group& parent, std::string text, double fontSize) override {
        return parent.add<ShadowCaption>(fonts_, std::move(text), font_, fontSize);
    }

private:
    Fonts& fonts_;
    std::string font_;
};

} // namespace wobbletrek
