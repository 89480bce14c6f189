/*
 * Supplies the base raycaster with its candidates among sketch items and with the mesh, shape and
 * bounds of each. A physics query gives collider hits, each hit leads up to its sketch item and
 * down again to the item's shapes, and Distinct drops the repeats. GetMeshData and GetBounds then
 * look at a candidate later, so they ask its lifetime token again before touching the shape. A
 * shape that has gone or has no mesh yields no data rather than an error.
 */
#include "interaction/picking/SketchItemRaycaster.h"

#include <unordered_set>

#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "interaction/picking/SceneColliderRaycaster.h"
#include "model/streaming/MeshGroup.h"

namespace qzr::interaction {

using Identifier = SketchRenderinformationIdentifier;

SketchItemRaycaster::SketchItemRaycaster(std::shared_ptr<MeshColliderRepository> colliderRepository,
                                         ClippingSource clipping)
    : BaseRaycaster(std::move(colliderRepository), std::move(clipping)) {}

// On failure both outputs are reset, so a caller that reuses them does not carry over the previous
// candidate's data.
bool SketchItemRaycaster::GetMeshData(const Identifier& identifier, ObjectInfo& objectInfo,
                                      RaycastMeshData& meshData) const {
    ISketchShape* shape = identifier.LiveRenderInformation();
    std::shared_ptr<model::streaming::MeshStorage::Mesh> mesh =
        shape != nullptr ? shape->MeshStorageMesh() : nullptr;
    if (mesh == nullptr) {
        objectInfo = ObjectInfo();
        meshData = RaycastMeshData();
        return false;
    }
    objectInfo = ObjectInfo(identifier.SketchElement);
    // Keyed by the shape's cache id, so its colliders are kept under it.
    auto group = std::make_shared<model::streaming::MeshGroup>(
        std::vector<std::shared_ptr<model::streaming::MeshStorage::Mesh>>{std::move(mesh)},
        shape->CacheEntry());
    std::shared_ptr<math::ShapeDefinition> definition;
    // An imported mesh leaves the definition null, and the null is passed on beside the placement;
    // the mesh alone then describes the shape.
    if (!shape->IsPly()) {
        definition = shape->GetEngineeringShapeDefinition();
    }
    if (definition != nullptr) {
        // The repository turns the shape's points from engineering axes to scene axes without the model's
        // translation, so the shape is moved to its scene place, in engineering axes.
        const math::types::Vector3 scene =
            math::Extensions::ToSmallSceneCoordinates(definition->Translation());
        definition->SetTranslation(math::Extensions::ToEngineeringCoordinates(scene));
    }
    const model::streaming::MeshTransform placement(shape->ScenePosition(), shape->SceneRotation(),
                                                    shape->LocalScale());
    meshData =
        RaycastMeshData(std::move(group), std::vector<model::streaming::ShapeWithTransform>{
                                              model::streaming::ShapeWithTransform(definition, placement)});
    return true;
}

base::Generator<Identifier> SketchItemRaycaster::ObjectInfoObjectSource(ObjectInfo objectInfo) const {
    if (objectInfo.ObjectType != ObjectType::SketchObject) {
        co_return;
    }
    ISketchElement* sketch = objectInfo.LiveSketchObject();
    engine::SceneObject* object = sketch != nullptr ? sketch->SketchSceneObject() : nullptr;
    if (object == nullptr) {
        co_return;
    }
    // Shapes without a stored mesh are passed over here, since GetMeshData would refuse them
    // anyway.
    for (ISketchShape* shape : object->GetComponentsInChildren<ISketchShape>()) {
        if (shape->MeshStorageMesh() != nullptr) {
            co_yield Identifier(sketch, shape);
        }
    }
}

// Uses the same GetObjectInfo by which SceneColliderRaycaster drops sketch hits, so the two
// raycasters agree on who owns a hit. A hit on something else gives an ObjectInfo of another type,
// and the source ends at once.
base::Generator<Identifier> SketchItemRaycaster::GetSketchRenderinformationIdentifiers(
    engine::RaycastHit hit) const {
    for (Identifier identifier : ObjectInfoObjectSource(SceneColliderRaycaster::GetObjectInfo(hit))) {
        co_yield identifier;
    }
}

// Each hit names all the shapes of its item, so repeats are the normal case: a ray through two
// colliders of a two-shape item names four shapes, of which the first hit's two are yielded. The
// hits are taken by value because the coroutine outlives the call that starts it.
base::Generator<Identifier> SketchItemRaycaster::Distinct(std::vector<engine::RaycastHit> hits) const {
    std::unordered_set<ISketchShape*> seen;
    for (const engine::RaycastHit& hit : hits) {
        for (Identifier identifier : GetSketchRenderinformationIdentifiers(hit)) {
            if (seen.insert(identifier.RenderInformation).second) {
                co_yield identifier;
            }
        }
    }
}

// This is no coroutine itself: the physics query runs at the call, and only the walk from hits to
// shapes is lazy.
base::Generator<Identifier> SketchItemRaycaster::RaycastObjectSource(math::types::Ray ray) const {
    return Distinct(engine::Physics::RaycastAll(ray));
}

// The sweep runs at the call as well, over 500 + 1 = 501 units with a radius of 0.5.
base::Generator<Identifier> SketchItemRaycaster::SpherecastObjectSource(math::types::Ray ray,
                                                                        RadiusFunction) const {
    // The radius function takes effect in the collider tests; candidates come from a fixed sweep.
    return Distinct(engine::Physics::SphereCastAll(ray, SweepRadius, SweepLength + 1.0F));
}

// Carries the mesh's own box into the scene by the shape's matrix. Without a live shape, a mesh or
// mesh bounds the result is a default box.
math::types::Bounds SketchItemRaycaster::GetBounds(const Identifier& identifier) const {
    ISketchShape* shape = identifier.LiveRenderInformation();
    const auto mesh = shape != nullptr ? shape->MeshStorageMesh() : nullptr;
    if (mesh == nullptr || !mesh->Bounds()) {
        return {};
    }
    return engine::TransformBounds(*mesh->Bounds(), shape->LocalToSceneMatrix());
}

}  // namespace qzr::interaction
