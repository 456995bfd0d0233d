/// One on/off gate for all the buttons and switches of a scene.
#pragma once

#include "engine/core/callback.h"

namespace wobbletrek {

/// Built disabled. Its widgets lock it with the group itself as the owner, so a lock holds
/// whenever the group is enabled: a handler disables the group first, and no other widget of the
/// scene reacts until the scene enables it again.
class ButtonGroup : public Owner {
public:
    bool isEnabled() const { return enabled_; }

    /// False while disabled or locked by another owner.
    bool lock(const void* owner);
    /// Frees the lock only for the owner that holds it.
    void unlock(const void* owner);
    /// Both free the lock and always answer true.
    bool enable();
    bool disable();
    void dispose() { owner_ = nullptr; }

private:
    bool enabled_ = false;
    const void* owner_ = nullptr;
};

} // namespace wobbletrek
