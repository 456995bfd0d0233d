/*
 * Gathers one JSON object from the scene's own report, the engine's registries and a walk over the
 * display tree. The scene, if there is a host, supplies progress and score; the walk supplies the
 * object count and the visible texts in one pass. Small helpers turn absent values into JSON null,
 * so the keys stay the same whatever the game is doing.
 */
#include "state.h"

#include "engine/engine.h"
#include "shell/shadow_text.h"

namespace wobbletrek::drive {
namespace {

template <class T>
nlohmann::json orNull(const std::optional<T>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

nlohmann::json point(const std::optional<Vec2>& at) {
    return at ? nlohmann::json::array({at->x, at->y}) : nlohmann::json(nullptr);
}

// Lists what can be pressed now: hidden or disabled entries are left out, and with none left the
// result is an empty array, not null.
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

/// Counts what stands on the stage, and gathers the texts that show. A text with a shadow is one
/// text to the player, though it draws its words twice.
void walk(const DisplayObject& object, bool shown, int& objects, nlohmann::json* texts) {
    // Hidden objects count as well; visibility matters to the texts alone.
    ++objects;
    // Handed down to the children, so a hidden group hides the texts beneath it whatever their own
    // visibility says.
    shown = shown && object.getVisibility();
    if (const auto* text = dynamic_cast<const Text*>(&object); text && shown && texts)
        texts->push_back(text->getText());
    if (const auto* shadowed = dynamic_cast<const ShadowText*>(&object);
        shadowed && shown && texts) {
        texts->push_back(shadowed->getText());
        // Clears this call's copy of the pointer: children below are still counted but add no
        // text, while siblings go on gathering.
        texts = nullptr;
    }
    if (const auto* group = dynamic_cast<const Group*>(&object))
        for (const DisplayObject* child : group->children())
            walk(*child, shown, objects, texts);
}

nlohmann::json alert(const std::optional<AlertView>& open) {
    if (!open)
        return nullptr;
    return {{"title", open->title}, {"text", open->text}, {"buttons", open->buttons}};
}

} // namespace

nlohmann::json state(Engine& engine) {
    // With no host a default report stands in; an empty scene name becomes null below.
    const SceneState scene = engine.host() ? engine.host()->sceneState() : SceneState{};
    auto missing = nlohmann::json::array();
    for (const std::string& name : engine.missing().names())
        missing.push_back(name);
    int objects = 0;
    auto texts = nlohmann::json::array();
    Stage& stage = engine.display().getCurrentStage();
    walk(stage, true, objects, &texts);
    // Walked second, so the overlay's texts follow the stage's in the list.
    walk(stage.overlay(), true, objects, &texts);
    // The stage and its overlay are the screen, not objects on it.
    objects -= 2;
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
        {"energy", orNull(scene.energy)},
        {"powers", scene.powers},
        {"wingmen", orNull(scene.wingmen)},
        {"widgets", widgets(engine.pressables())},
        {"texts", texts},
        {"alert", alert(engine.alerts().open())},
        {"objects", objects},
        {"listeners", engine.runtime().listenerCount()},
        {"tweens", scene.tweens},
        {"timers", engine.runtime().timers.count()},
        {"missing", missing},
    };
}

} // namespace wobbletrek::drive
