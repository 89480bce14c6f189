#pragma once

// How the 3D view's picking and selection see sketch items. Every item registered with a view's items
// controller gets a pick target on its scene object: the item as a pickable sketch element and as a
// selectable object of the program's selection. Every drawn solid gets a shape target and a box collider
// around its mesh: the box only lets the sketch item raycaster find the solid along a ray; the pick itself
// meets the triangles of the solid's own mesh, placed as the solid is now (of a box over the mesh for a
// solid picked within its bounds).

#include <cstdint>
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
    // For a solid picked within its bounds: a box over its mesh's bounds, made again when the mesh changes.
    std::shared_ptr<model::streaming::MeshStorage::Mesh> BoundsMesh(
        const std::shared_ptr<model::streaming::MeshStorage::Mesh>& mesh) const;

    // The key of the solid's pick colliders: a new one whenever the solid's mesh or its placement in the
    // scene (position, turn, size) has changed since the last pick, so that a pick never meets the
    // colliders of where the solid was, not even in the frame of the change.
    mutable core::CacheEntry _pickEntry;
    mutable core::CacheEntry _seenMeshEntry;
    mutable std::uint64_t _seenStamp = 0;
    mutable std::shared_ptr<model::streaming::MeshStorage::Mesh> _boundsMesh;
    mutable core::CacheEntry _boundsOf;
};

// The item's pick target, made when missing.
SketchItemPickTarget& MakePickable(SketchItem& item);
// The solid's shape target and a box collider around its current mesh (none while it has no mesh).
void MakePickable(RenderInformation& solid);
// The item a picked sketch element or selected object stands for; null for anything else.
SketchItem* PickedItem(const interaction::ISketchElement* element);
SketchItem* PickedItem(const interaction::ISelectable* selectable);

}  // namespace qzr::sketches::items
