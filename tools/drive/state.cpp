#include "state.h"

#include "engine/engine.h"

namespace wobbletrek::drive {
namespace {

template <class T>
nlohmann::json orNull(const std::optional<T>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

nlohmann::json point(const std::optional<Vec2>& at) {
    return at ? nlohmann::json::array({at->x, at->y}) : nlohmann::json(nullptr);
}

nlohmann::json widgets(const Pressables& pressables) {
    auto list = nlohmann::json::array();
    for (const Pressable& entry : pressables.all())
        if (entry.visible && entry.enabled)
            list.push_back({{"name", entry.name},
                            {"caption", entry.caption},
                            {"x", entry.position.x},
                            {"y", entry.position.y}});
    return list;
}

} // namespace

nlohmann::json state(Engine& engine) {
    const SceneState scene = engine.host() ? engine.host()->sceneState() : SceneState{};
    auto missing = nlohmann::json::array();
    for (const std::string& name : engine.missing().names())
        missing.push_back(name);
    return {
        {"time", engine.runtime().now()},
        {"scene", scene.scene.empty() ? nlohmann::json(nullptr) : nlohmann::json(scene.scene)},
        {"page", orNull(scene.page)},
        {"ready", scene.ready},
        {"phase", orNull(scene.phase)},
        {"level", orNull(scene.level)},
        {"distance", scene.distance},
        {"score", scene.score},
        {"coins", scene.coins},
        {"credit", scene.credit},
        {"hero", point(scene.hero)},
        {"widgets", widgets(engine.pressables())},
        {"texts", nlohmann::json::array()},
        {"alert", nullptr},
        {"objects", 0},
        {"listeners", engine.runtime().listenerCount()},
        {"tweens", scene.tweens},
        {"timers", engine.runtime().timers.count()},
        {"missing", missing},
    };
}

} // namespace wobbletrek::drive
