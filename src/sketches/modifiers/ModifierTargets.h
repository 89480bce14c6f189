#pragma once

// The modifier target each kind of sketch item gets: boxes and slabs the generic behaviour on their solid,
// columns and braces the steel one, standing equipment its own, lying equipment the cylinder one, spheres the
// sphere one, imported models their own, platforms theirs, and the other containers (selection groups
// among them) the container one.

#include <memory>

namespace qzr::sketches::items {
class SketchItem;
}

namespace qzr::sketches::modifiers {

class IModifierEnvironment;
class SketchModifierTarget;

// None for an item without a solid of the kind its behaviour works on.
std::shared_ptr<SketchModifierTarget> CreateModifierTarget(items::SketchItem& item,
                                                           IModifierEnvironment* environment);

}  // namespace qzr::sketches::modifiers
