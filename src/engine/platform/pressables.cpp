/*
 * Keeps callbacks rather than descriptions and runs them at each query, so that names, positions
 * and visibility are current.
 */
#include "engine/platform/pressables.h"

namespace wobbletrek {

void Pressables::add(Describe describe) {
    std::erase_if(entries_, [](const Describe& entry) { return !entry; });
    entries_.push_back(std::move(describe));
}

std::vector<Pressable> Pressables::all() const {
    std::erase_if(entries_, [](const Describe& entry) { return !entry; });
    std::vector<Pressable> found;
    // A description may add another; walk a copy.
    for (const Describe& entry : std::vector(entries_))
        if (entry)
            found.push_back(entry());
    return found;
}

// An empty label matches the first visible, enabled entry that lacks a name or a caption.
std::optional<Pressable> Pressables::find(std::string_view label) const {
    for (Pressable& entry : all())
        if (entry.visible && entry.enabled && (entry.name == label || entry.caption == label))
            return std::move(entry);
    return std::nullopt;
}

} // namespace wobbletrek
