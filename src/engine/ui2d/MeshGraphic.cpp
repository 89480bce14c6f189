#include "engine/ui2d/MeshGraphic.h"

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui2d/RectTransform.h"

namespace qzr::engine {

namespace {
// Versions of all drawables from one counter, so that a drawable made where another one was never
// shows that one's version.
std::uint64_t gLastVersion = 0;
}  // namespace

MeshGraphic::MeshGraphic() {
    // 2D drawables are placed by a RectTransform; adding one keeps the object where it is.
    if (sceneObject().GetComponent<RectTransform>() == nullptr) {
        sceneObject().AddComponent<RectTransform>();
    }
    setSharedMaterial(std::make_shared<Material>("Unlit/Color"));
}

void MeshGraphic::setColor(const math::types::Color& value) {
    if (value == _color) {
        return;
    }
    _color = value;
    _dirty = true;
}

Mesh& MeshGraphic::GetMesh() {
    if (_dirty) {
        _helper.Clear();
        OnPopulateMesh(_helper);
        _mesh->Clear();
        _mesh->setIndexFormat(IndexFormat::UInt32);
        _mesh->SetVertices(_helper.Positions);
        _mesh->SetColors32(_helper.Colors);
        if (!_helper.UVs.empty()) {
            _mesh->SetUVs(0, _helper.UVs);
        }
        _mesh->SetTriangles(_helper.Triangles);
        _dirty = false;
        _version = ++gLastVersion;
    }
    return *_mesh;
}

math::types::Bounds MeshGraphic::bounds() const {
    // Culling asks for the bounds before anything draws: a mesh that was never built would sit at the
    // origin with no size, be culled wherever the view does not show the origin, and so never be built.
    return TransformBounds(const_cast<MeshGraphic*>(this)->GetMesh().bounds(),
                           transform().localToWorldMatrix());
}

bool MeshGraphic::GetCombinablePart(CombinablePart& part) {
    if (hasPropertyBlock() || sharedMaterials().size() != 1 || !sharedMaterial()) {
        return false;
    }
    const Mesh& mesh = GetMesh();
    if (mesh.bounds().extents.z != 0.0F || _helper.Colors.size() != _helper.Positions.size() ||
        (!_helper.UVs.empty() && _helper.UVs.size() != _helper.Positions.size())) {
        return false;
    }
    part.geometry = &_helper;
    part.material = sharedMaterial().get();
    part.version = _version;
    return true;
}

void MeshGraphic::CollectItems(const Camera&, std::vector<RenderItem>& items) {
    Mesh& mesh = GetMesh();
    if (mesh.vertexCount() == 0 || !sharedMaterial()) {
        return;
    }
    items.push_back(RenderItem{&mesh, 0, sharedMaterial().get(), transform().localToWorldMatrix(),
                               hasPropertyBlock() ? &overrides() : nullptr});
}

}  // namespace qzr::engine
