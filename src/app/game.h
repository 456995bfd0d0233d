/// The game as the engine runs it: what it shows first and how it answers the driver.
#pragma once

#include "engine/engine.h"

namespace wobbletrek {

/// For now a title on a sky-blue backdrop; the boot scene takes its place.
class Game : public Host {
public:
    void start(Engine& engine) override;
    SceneState sceneState() const override;

private:
    Engine* engine_ = nullptr;
};

} // namespace wobbletrek
