/// The things on the screen that a player can press, as widgets declare them for the driver.
#pragma once

#include "engine/core/callback.h"
#include "engine/core/math.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wobbletrek {

/// One pressable thing as it stands now.
struct Pressable {
    /// What the code calls it ("playButton"); may be empty.
    std::string name;
    /// What the player reads on it; may be empty.
    std::string caption;
    /// Its centre, in content units.
    Vec2 position;
    /// Shown on the screen, its groups included.
    bool visible = true;
    bool enabled = true;
};

/// A widget adds a description of itself, tied to its own life, so that the list never holds one
/// that has gone.
class Pressables {
public:
    using Describe = Callback<Pressable()>;

    void add(Describe describe);

    /// Every live entry, in the order added.
    std::vector<Pressable> all() const;
    /// The first visible and enabled entry whose name or caption is `label`.
    std::optional<Pressable> find(std::string_view label) const;

private:
    mutable std::vector<Describe> entries_;
};

} // namespace wobbletrek
