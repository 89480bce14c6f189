#pragma once

// How the 3D view's picking and selection see sketch items. Every item registered with a view's items
// controller gets a pick target on its scene object: the item as a pickable sketch element and as a
// selectable object of the program's selection. Every drawn solid gets a shape target and a box collider
// around its mesh, so that the sketch item raycaster finds the item along a ray and picks it exactly.

#include <memory>

#include "engine/scene/Component.h"
#include "interaction/picking/ISketchShape.h"
#include "interaction/picking/ObjectInfo.h"
#include "interaction/selection/ISelectable.h"

namespace qzr::sketches::items {

class RenderInformation;
class SketchItem;

// The item of the same scene object, as picking and the selection see it.
class SketchItemPickTarget final : public engine::Component,
                                   public interaction::ISketchElement,
                                   public interaction::ISelectable {
public:
    // The item on the same object; null once it is gone.
    SketchItem* Item() const;

    // ISketchElement
    model::elements::ElementIdentifier ElementId() const override;
    engine::SceneObject* SketchSceneObject() const override;
    core::OwnerToken LifetimeToken() const override { return lifetimeToken(); }

    // ISelectable
    void OnSelect() override;
    void OnDeselect() override;
    bool MultiSelectable() const override;
    model::elements::ElementIdentifier Id() const override { return ElementId(); }
    std::optional<core::OwnerToken> SelectableLifetime() const override { return lifetimeToken(); }
};

// The solid of the same scene object, as the sketch item raycaster reads it.
class SketchShapePickTarget final : public engine::Component, public interaction::ISketchShape {
public:
    core::OwnerToken ShapeLifetime() const override { return lifetimeToken(); }
    std::shared_ptr<model::streaming::MeshStorage::Mesh> MeshStorageMesh() const override;
    core::CacheEntry CacheEntry() const override;
    math::types::Vector3 ScenePosition() const override;
    math::types::Quaternion SceneRotation() const override;
    math::types::Vector3 LocalScale() const override;
    math::types::Matrix4x4 LocalToSceneMatrix() const override;
    bool IsPly() const override;
    std::shared_ptr<math::ShapeDefinition> GetEngineeringShapeDefinition() const override;

private:
    RenderInformation* Information() const;
};

// The item's pick target, made when missing.
SketchItemPickTarget& MakePickable(SketchItem& item);
// The solid's shape target and a box collider around its current mesh (none while it has no mesh).
void MakePickable(RenderInformation& solid);
// The item a picked sketch element or selected object stands for; null for anything else.
SketchItem* PickedItem(const interaction::ISketchElement* element);
SketchItem* PickedItem(const interaction::ISelectable* selectable);

}  // namespace qzr::sketches::items
