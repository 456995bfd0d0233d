/// One screen of the game: built when the director enters it, destroyed when it leaves.
#pragma once

#include "engine/core/callback.h"
#include "engine/display/group.h"
#include "engine/platform/host.h"

namespace wobbletrek {

class Director;

/// A scene builds what it shows into the view that the director gives it, and releases everything
/// else it made in its destructor. The view outlives the scene by a moment: the director removes it
/// once the scene has been destroyed. Callbacks guarded by the scene fall silent as soon as the
/// director is asked to leave it.
class Scene : public Owner {
public:
    explicit Scene(Group& view) : view_(view) {}
    virtual ~Scene() = default;

    Group& view() const { return view_; }

    /// Fills in what the driver's `state` asks of the scene shown; the name is the director's.
    virtual void report(SceneState& state) const { state.ready = false; }
    /// Null where no run can be flown now.
    virtual Autopilot* autopilot() { return nullptr; }

private:
    friend class Director;
    /// From now on nothing that the scene guarded is called.
    void retire() { expire(); }

    Group& view_;
};

} // namespace wobbletrek
