/// The mothership: a heavy red saucer that chases the hero and rolls its one big eye.
#pragma once

#include "actors/character.h"
#include "actors/eye.h"
#include "shell/sprites.h"

#include <array>
#include <optional>

namespace wobbletrek {

/// It never moves by itself: its owner places it, gives it faces, turns its eye and disposes of it.
class Mothership : public Group {
public:
    explicit Mothership(FigureServices services, double scale = 1);

    void lookAt(Vec2 point, double focus);
    /// Passed to the eye only when it differs from the last one.
    void setExpression(Expression expression);
    /// Lets go of its sheet, then its eye; the owner removes it.
    void dispose() override;

    Group& body() { return *body_; }
    Image* layer(int frame) const { return layers_[static_cast<std::size_t>(frame - 1)]; }
    Eye& eye() { return *eye_; }

private:
    FigureServices services_;
    std::optional<SpriteSheet> sheet_;
    Group* body_ = nullptr;
    std::array<Image*, 4> layers_{};
    Eye* eye_ = nullptr;
    std::optional<Expression> expression_;
};

} // namespace wobbletrek
