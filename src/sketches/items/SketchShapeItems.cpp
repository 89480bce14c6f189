/*
 * Gives boxes, cylinders and spheres their sizes and their saved records. The sizes are not stored
 * in the items: each getter finds the item's solid, casts its shape to the kind it expects and
 * reads the dimensions there, and each Serialize writes what the getters return. A resized solid
 * must therefore have its shape updated before the item is measured or saved.
 */
#include "sketches/items/SketchShapeItems.h"

#include "engine/scene/Transform.h"
#include "math/shapes/BoxShapeDefinition.h"
#include "math/shapes/CylinderShapeDefinition.h"
#include "math/shapes/SphereShapeDefinition.h"
#include "sketches/items/ISketchItemHost.h"
#include "sketches/items/RenderInformation.h"
#include "sketches/items/SketchItemContainer.h"

namespace qzr::sketches::items {

RenderInformation* GenericSketchItem::renderInformation() const {
    return GetComponentInChildren<items::RenderInformation>(true);
}

math::Vector3D SketchBox::Lengths() const {
    const auto* information = renderInformation();
    const auto* box =
        information != nullptr
            ? dynamic_cast<const math::BoxShapeDefinition*>(information->shapeDefinition().get())
            : nullptr;
    // An item without a solid, or with one of another shape, measures 0 in all three directions
    // and is saved that way.
    return box != nullptr ? math::Vector3D(box->Length1, box->Length2, box->Length3) : math::Vector3D();
}

// A platform lays its slabs out by their position in its list, so removing one would move the
// later slabs to other cells; hiding it keeps the order. Returning true reports the deletion as
// done.
bool SketchSlab::DeleteItem() {
    if (Container() != nullptr && Container()->Type == SketchItemType::Platform) {
        SetState(false);
        if (auto* host = Host()) {
            host->ClearSelection();
        }
        return true;
    }
    return SketchBox::DeleteItem();
}

namespace {

// Null for no solid and for a solid that is no cylinder; both getters below turn that into 0.
const math::CylinderShapeDefinition* CylinderOf(const GenericSketchItem& item) {
    const auto* information = item.renderInformation();
    return information != nullptr
               ? dynamic_cast<const math::CylinderShapeDefinition*>(information->shapeDefinition().get())
               : nullptr;
}

}  // namespace

double SketchEquipment::Diameter() const {
    const auto* cylinder = CylinderOf(*this);
    return cylinder != nullptr ? cylinder->Diameter : 0.0;
}

double SketchEquipment::Length() const {
    const auto* cylinder = CylinderOf(*this);
    return cylinder != nullptr ? cylinder->Length : 0.0;
}

double SketchSphere::Diameter() const {
    const auto* information = renderInformation();
    const auto* sphere =
        information != nullptr
            ? dynamic_cast<const math::SphereShapeDefinition*>(information->shapeDefinition().get())
            : nullptr;
    return sphere != nullptr ? sphere->Diameter : 0.0;
}

// Adds a fixed 1.05 upwards to the present position, whatever the diameter, so a second call would
// bring the lift to 2.10.
void SketchSphere::Initialise() {
    transform().setLocalPosition(transform().localPosition() + math::types::Vector3::up * kLift);
}

}  // namespace qzr::sketches::items

namespace qzr::sketches::items {

std::shared_ptr<descriptors::BaseDescriptor> SketchBox::Serialize() const {
    auto descriptor = CreateDescriptor<descriptors::BoxDescriptor>();
    const math::Vector3D lengths = Lengths();
    descriptor->LengthX = lengths.X;
    descriptor->LengthY = lengths.Y;
    descriptor->LengthZ = lengths.Z;
    return descriptor;
}

std::shared_ptr<descriptors::BaseDescriptor> SketchEquipment::Serialize() const {
    auto descriptor = CreateDescriptor<descriptors::CylinderDescriptor>();
    descriptor->Diameter = Diameter();
    descriptor->Length = Length();
    return descriptor;
}

std::shared_ptr<descriptors::BaseDescriptor> SketchSphere::Serialize() const {
    auto descriptor = CreateDescriptor<descriptors::SphereDescriptor>();
    descriptor->Diameter = Diameter();
    return descriptor;
}

}  // namespace qzr::sketches::items
