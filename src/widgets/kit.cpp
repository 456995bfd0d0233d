/*
 * Tells whether an object is shown by walking up its parents; one whose topmost ancestor is not a
 * `Stage` counts as hidden.
 */
#include "widgets/kit.h"

namespace wobbletrek {

bool shownOnStage(const DisplayObject& object) {
    const DisplayObject* walk = &object;
    for (; walk->parent(); walk = walk->parent())
        if (!walk->getVisibility())
            return false;
    return dynamic_cast<const Stage*>(walk) != nullptr;
}

} // namespace wobbletrek
