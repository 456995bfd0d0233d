/*
 * Keeps one owner pointer as the lock: the same owner may lock repeatedly, while another is
 * refused until the holder unlocks or the group is switched.
 */
#include "widgets/button_group.h"

namespace wobbletrek {

bool ButtonGroup::lock(const void* owner) {
    if (!enabled_ || (owner_ && owner_ != owner))
        return false;
    owner_ = owner;
    return true;
}

void ButtonGroup::unlock(const void* owner) {
    if (owner_ == owner)
        owner_ = nullptr;
}

bool ButtonGroup::enable() {
    // Only a real change frees the lock: enabling a group that is already enabled leaves the owner
    // in place.
    if (!enabled_) {
        enabled_ = true;
        owner_ = nullptr;
    }
    return true;
}

bool ButtonGroup::disable() {
    if (enabled_) {
        enabled_ = false;
        owner_ = nullptr;
    }
    return true;
}

} // namespace wobbletrek
