/*
 * Connects sketch items and their solids to picking through components on their scene objects. The
 * target on an item's object finds the item and passes selection on to it, while the target on a
 * solid gives mesh, placement and shape, taken from the solid's RenderInformation and transform.
 * MakePickable adds these components and fits a box collider to the mesh. The solid's target keeps
 * a box mesh and a cache entry between calls, and renews each when what it was made from has
 * changed.
 */
#include "sketches/items/SketchItemPicking.h"

#include "engine/physics/BoxCollider.h"
#include "engine/render/Mesh.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "sketches/items/RenderInformation.h"
#include "sketches/items/SketchItem.h"

namespace qzr::sketches::items {

// Looks on the target's own object, so the target must sit on the same object as the item.
SketchItem* SketchItemPickTarget::Item() const {
    return GetComponent<SketchItem>();
}

// A target without an item answers with a default-constructed identifier.
model::elements::ElementIdentifier SketchItemPickTarget::ElementId() const {
    const SketchItem* item = Item();
    return item != nullptr ? item->ElementId : model::elements::ElementIdentifier();
}

engine::SceneObject* SketchItemPickTarget::SketchSceneObject() const {
    return &const_cast<SketchItemPickTarget*>(this)->sceneObject();
}

// An item marked as deleted may still have its target, so selection is not passed on to it.
void SketchItemPickTarget::OnSelect() {
    if (SketchItem* item = Item(); item != nullptr && !item->Deleted()) {
        item->OnSelect();
    }
}

void SketchItemPickTarget::OnDeselect() {
    if (SketchItem* item = Item(); item != nullptr && !item->Deleted()) {
        item->OnDeselect();
    }
}

bool SketchItemPickTarget::MultiSelectable() const {
    const SketchItem* item = Item();
    return item != nullptr && item->MultiSelectable();
}

RenderInformation* SketchShapePickTarget::Information() const {
    return GetComponent<RenderInformation>();
}

std::shared_ptr<model::streaming::MeshStorage::Mesh> SketchShapePickTarget::MeshStorageMesh() const {
    const RenderInformation* information = Information();
    if (information == nullptr) {
        return nullptr;
    }
    const auto& mesh = information->meshStorageMesh();
    // A solid marked PickedWithinBounds is picked by its bounding box, so a ray through a gap in
    // its shape still meets it.
    return information->PickedWithinBounds ? BoundsMesh(mesh) : mesh;
}

// Gives the mesh itself back when there is none, or when it has no bounds or storage to build a
// box from. The box is kept under the Id of the mesh it was built from, and a mesh with another Id
// gets a new box.
std::shared_ptr<model::streaming::MeshStorage::Mesh> SketchShapePickTarget::BoundsMesh(
    const std::shared_ptr<model::streaming::MeshStorage::Mesh>& mesh) const {
    if (mesh == nullptr || !mesh->Bounds() || mesh->Storage() == nullptr) {
        return mesh;
    }
    if (_boundsMesh != nullptr && _boundsOf == mesh->Id()) {
        return _boundsMesh;
    }
    const math::types::Vector3 min = mesh->Bounds()->min();
    const math::types::Vector3 max = mesh->Bounds()->max();
    std::vector<math::types::Vector3> corners;
    // The bits of i choose max or min for x, y and z: i = 5 (binary 101) is the corner max x, min
    // y, max z. The face table counts on this numbering.
    for (int i = 0; i < 8; ++i) {
        corners.emplace_back((i & 1) != 0 ? max.x : min.x, (i & 2) != 0 ? max.y : min.y,
                             (i & 4) != 0 ? max.z : min.z);
    }
    // Each face as two triangles, in both windings, so that a ray meets it from either side.
    constexpr int kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                  {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    std::vector<std::int32_t> indices;
    for (const auto& face : kFaces) {
        // Face {0, 1, 3, 2} gives the triangles 0 1 3 and 0 3 2, then 0 3 1 and 0 2 3 for the
        // other side. Six faces make 72 indices.
        for (const int k : {face[0], face[1], face[2], face[0], face[2], face[3], face[0], face[2], face[1],
                            face[0], face[3], face[2]}) {
            indices.push_back(k);
        }
    }
    _boundsMesh = model::streaming::MeshStorage::Mesh::Create(*mesh->Storage());
    _boundsMesh->SetVertices(corners);
    _boundsMesh->SetIndices(indices);
    _boundsOf = mesh->Id();
    return _boundsMesh;
}

// The entry stands for mesh and placement together: a moved solid gets a new one although its mesh
// is the same. While neither changes, repeated calls return the same entry.
core::CacheEntry SketchShapePickTarget::CacheEntry() const {
    const RenderInformation* information = Information();
    if (information == nullptr) {
        return core::CacheEntry();
    }
    const std::uint64_t stamp = transform().worldStamp();
    if (_pickEntry.Id() == 0 || information->cacheEntry() != _seenMeshEntry || stamp != _seenStamp) {
        // Both seen values are stored with the new entry; otherwise the next call would find a
        // difference again and generate another.
        _seenMeshEntry = information->cacheEntry();
        _seenStamp = stamp;
        _pickEntry = core::CacheEntry::Generate();
    }
    return _pickEntry;
}

math::types::Vector3 SketchShapePickTarget::ScenePosition() const {
    return transform().position();
}

math::types::Quaternion SketchShapePickTarget::SceneRotation() const {
    return transform().rotation();
}

math::types::Vector3 SketchShapePickTarget::LocalScale() const {
    return transform().localScale();
}

math::types::Matrix4x4 SketchShapePickTarget::LocalToSceneMatrix() const {
    return transform().localToWorldMatrix();
}

// With no render information the cast of the null pointer gives null, so the answer is false.
bool SketchShapePickTarget::IsPly() const {
    return dynamic_cast<const PlyRenderInformation*>(Information()) != nullptr;
}

std::shared_ptr<math::ShapeDefinition> SketchShapePickTarget::GetEngineeringShapeDefinition() const {
    const RenderInformation* information = Information();
    if (information == nullptr) {
        return nullptr;
    }
    return std::shared_ptr<math::ShapeDefinition>(information->GetEngineeringShapeDefinition());
}

// Can be called repeatedly: an item that has a target keeps it.
SketchItemPickTarget& MakePickable(SketchItem& item) {
    if (auto* target = item.GetComponent<SketchItemPickTarget>()) {
        return *target;
    }
    return *item.sceneObject().AddComponent<SketchItemPickTarget>();
}

// Call it again when the solid's mesh changes, so that the collider takes the new bounds.
void MakePickable(RenderInformation& solid) {
    if (solid.GetComponent<SketchShapePickTarget>() == nullptr) {
        solid.sceneObject().AddComponent<SketchShapePickTarget>();
    }
    auto* collider = solid.GetComponent<engine::BoxCollider>();
    const auto& mesh = solid.mesh();
    if (mesh == nullptr) {
        // Without a mesh the collider is switched off but stays on the object, and a later call
        // with a mesh refits it and switches it on.
        if (collider != nullptr) {
            collider->setEnabled(false);
        }
        return;
    }
    if (collider == nullptr) {
        collider = solid.sceneObject().AddComponent<engine::BoxCollider>();
    }
    // The mesh is the shape at unit size; the object's local scale gives its size, the collider's too.
    collider->center = mesh->bounds().center;
    // Bounds of 1 by 1 by 1 under a local scale of (2, 3, 1) give a collider of 2 by 3 by 1 in the
    // scene.
    collider->size = mesh->bounds().size();
    collider->setEnabled(true);
}

// Null for a null element, for an element that is not an item's target, such as a solid's, and for
// a target without an item.
SketchItem* PickedItem(const interaction::ISketchElement* element) {
    const auto* target = dynamic_cast<const SketchItemPickTarget*>(element);
    return target != nullptr ? target->Item() : nullptr;
}

SketchItem* PickedItem(const interaction::ISelectable* selectable) {
    const auto* target = dynamic_cast<const SketchItemPickTarget*>(selectable);
    return target != nullptr ? target->Item() : nullptr;
}

}  // namespace qzr::sketches::items
