/// A scene that shows nothing and waits: where the game rests when there is nowhere else to go.
#pragma once

#include "scenes/scene.h"

namespace wobbletrek {

class EmptyScene : public Scene {
public:
    using Scene::Scene;
    /// Nothing is coming, so it is as ready as it will ever be.
    void report(SceneState& state) const override { state.ready = true; }
};

} // namespace wobbletrek
