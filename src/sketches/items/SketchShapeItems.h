#pragma once

// The items drawn as one parametric shape: boxes (cubes, slabs, ground plates), lying or standing
// cylinders (equipment) and spheres.

#include "math/algebra/Vector3D.h"
#include "sketches/items/SketchItem.h"

namespace qzr::sketches::items {

class RenderInformation;

class GenericSketchItem : public SketchItem {
public:
    // The solid that draws the item (on the item's own scene object).
    items::RenderInformation* renderInformation() const;
};

class SketchBox : public GenericSketchItem {
public:
    // The box's three lengths (scene x, y, z).
    math::Vector3D Lengths() const;
    std::shared_ptr<descriptors::BaseDescriptor> Serialize() const override;
};

class SketchCube final : public SketchBox {};

// Inside a platform, deleting a slab only hides it.
class SketchSlab final : public SketchBox {
public:
    bool DeleteItem() override;
};

class SketchEquipment final : public GenericSketchItem {
public:
    double Diameter() const;
    double Length() const;
    std::shared_ptr<descriptors::BaseDescriptor> Serialize() const override;
};

class SketchSphere final : public GenericSketchItem {
public:
    static constexpr float kLift = 1.05F;

    double Diameter() const;
    std::shared_ptr<descriptors::BaseDescriptor> Serialize() const override;
    // Stands the sphere on the point it was placed at.
    void Initialise() override;
};

}  // namespace qzr::sketches::items
