#pragma once

// What a multi-search query reads, handed in by whoever runs it: the attribute keys of every source,
// the loaded model's elements and the selections its "QZRSelected" attribute stands for.

namespace qzr::model::elements {
class MasterElementStorage;
}

namespace qzr::attributes {

class AttributeKeyManager;
class IDrawingSelections;
class ISelectedObjects;

struct QueryServices {
    // None: no attribute of a condition is known, and no set is read ahead.
    AttributeKeyManager* Keys = nullptr;
    // None before the octree is read: a query then finds nothing.
    model::elements::MasterElementStorage* Elements = nullptr;
    // The 3D view's selection and the open drawings' selections (none: nothing is selected).
    const ISelectedObjects* Selection = nullptr;
    const IDrawingSelections* Drawings = nullptr;
};

}  // namespace qzr::attributes
