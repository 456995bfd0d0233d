/// Shows one scene at a time and switches between them by name.
#pragma once

#include "scenes/scene.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace wobbletrek {

class Runtime;
class Display;

class Director : public Owner {
public:
    /// Builds a scene into its view.
    using Maker = std::function<std::unique_ptr<Scene>(Group& view)>;

    /// What `scene` names before the first switch: no scene at all.
    static constexpr std::string_view NONE = "main";

    Director(Runtime& runtime, Display& display) : runtime_(runtime), display_(display) {}
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;
    ~Director();

    /// Destroys the scene shown and removes its view, as the end of the game does while the
    /// services the scene uses still stand.
    void leave();

    /// Makes a scene known under `name`; a name added again takes the new maker.
    void add(std::string_view name, Maker maker);
    bool knows(std::string_view name) const;

    /// Leaves the scene shown for the scene `name`. The name of the scene shown, or of the one
    /// already on its way, changes nothing; an empty name neither. The old scene falls silent at
    /// once, and the switch runs once the dispatch under way has unwound: the old scene is
    /// destroyed, its view removed, the new scene built, and only then recorded as shown, so a
    /// switch asked for while a scene is being built follows after it. Throws
    /// std::invalid_argument for a name that no scene was added under.
    void changeScene(std::string_view name);

    /// The name of the scene shown, or NONE; the scene left keeps it until its successor stands.
    const std::string& scene() const { return name_; }
    /// Null before the first scene, and while one is being built.
    Scene* current() const { return current_.get(); }
    /// True between a call of changeScene and the end of the switch.
    bool switching() const { return pending_ || building_; }
    /// Runs between the old scene's removal and the new one's making: the screen may take a new
    /// shape there, which a scene laid out once could not follow.
    void setBetweenScenes(std::function<void()> work) { betweenScenes_ = std::move(work); }

private:
    void run();

    Runtime& runtime_;
    Display& display_;
    std::map<std::string, Maker, std::less<>> makers_;
    std::string name_{NONE};
    std::unique_ptr<Scene> current_;
    /// The scene asked for and not yet begun, and the one under construction.
    std::optional<std::string> pending_;
    std::optional<std::string> building_;
    std::function<void()> betweenScenes_;
};

} // namespace wobbletrek
