#pragma once

// Markers the sketch's bookkeeping looks for on scene objects.

#include "engine/scene/Component.h"

namespace qzr::sketches::items {

class SketchItem;

// On an object of a sketch item or on any of its parents: the item is never recorded in the undo history,
// and a multiple selection's recording leaves it out. The drag preview of a create toggle carries it.
class ChildSerialisationExcluder final : public engine::Component {};

// Whether the item's object or one of its parents carries a ChildSerialisationExcluder.
bool IsExcludedFromSerialisation(const SketchItem& item);

// Components whose objects, and what lies below them, are left out of an item's total bounds: the handles
// carry it.
class INonBoundingBoxedObject {
public:
    virtual ~INonBoundingBoxedObject() = default;
};

// A component that may keep the solid of its own object out of an item's total bounds: with IgnoreBounds
// true, that solid is not counted.
class IIgnoreBounds {
public:
    virtual ~IIgnoreBounds() = default;
    virtual bool IgnoreBounds() const = 0;
};

}  // namespace qzr::sketches::items
