#pragma once

// The raycaster of the items of 3D sketches, picked and snapped with the same exact geometry as the
// model: each drawn shape of an item is one candidate, whose mesh colliders come from its stored mesh
// placed by its scene transform and whose corner points, edges and circles come from its shape (a bare
// imported mesh has only mesh colliders). Sketch items have no octree: candidates are found through the
// scene colliders every item carries, by all hits along a plain ray, and for a sphere cast by what a
// sweep of half a unit round the ray meets up to 500 units ahead. An item is a candidate once, however
// many of its colliders a ray crosses.

#include <vector>

#include "engine/physics/RaycastHit.h"
#include "interaction/picking/BaseRaycaster.h"
#include "interaction/picking/ISketchShape.h"

namespace qzr::interaction {

struct SketchRenderinformationIdentifier {
    ISketchElement* SketchElement = nullptr;
    ISketchShape* RenderInformation = nullptr;
    core::OwnerToken Lifetime;

    SketchRenderinformationIdentifier() = default;
    SketchRenderinformationIdentifier(ISketchElement* sketchElement, ISketchShape* renderInformation)
        : SketchElement(sketchElement),
          RenderInformation(renderInformation),
          Lifetime(renderInformation != nullptr ? renderInformation->ShapeLifetime() : core::OwnerToken()) {}
    // The shape while its component lives, else null.
    ISketchShape* LiveRenderInformation() const { return Lifetime.expired() ? nullptr : RenderInformation; }
};

class SketchItemRaycaster final : public BaseRaycaster<SketchRenderinformationIdentifier> {
public:
    static constexpr std::uint32_t Priority = 4;
    // How far ahead, and how wide round the ray, a sphere cast looks for items.
    static constexpr float SweepLength = 500.0F;
    static constexpr float SweepRadius = 0.5F;

    // Hits that `clipping` hides are left out.
    SketchItemRaycaster(std::shared_ptr<MeshColliderRepository> colliderRepository, ClippingSource clipping);

    // The shapes of the item a physics hit belongs to.
    base::Generator<SketchRenderinformationIdentifier> GetSketchRenderinformationIdentifiers(
        engine::RaycastHit hit) const;

protected:
    std::uint32_t GetPriority() const override { return Priority; }
    bool GetMeshData(const SketchRenderinformationIdentifier& identifier, ObjectInfo& objectInfo,
                     RaycastMeshData& meshData) const override;
    base::Generator<SketchRenderinformationIdentifier> ObjectInfoObjectSource(
        ObjectInfo objectInfo) const override;
    base::Generator<SketchRenderinformationIdentifier> SpherecastObjectSource(
        math::types::Ray ray, RadiusFunction radiusFunction) const override;
    base::Generator<SketchRenderinformationIdentifier> RaycastObjectSource(
        math::types::Ray ray) const override;
    math::types::Bounds GetBounds(const SketchRenderinformationIdentifier& identifier) const override;

private:
    // Each shape once, in the order the hits first name it.
    base::Generator<SketchRenderinformationIdentifier> Distinct(std::vector<engine::RaycastHit> hits) const;
};

}  // namespace qzr::interaction
