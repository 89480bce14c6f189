#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"

namespace qzr::engine {

using math::types::Bounds;
using math::types::Vector3;

Bounds TransformBounds(const Bounds& local, const math::types::Matrix4x4& matrix) {
    const Vector3 center = matrix.MultiplyPoint3x4(local.center);
    const Vector3 e = local.extents;
    Vector3 extents;
    for (int row = 0; row < 3; ++row) {
        extents[row] =
            std::abs(matrix(row, 0)) * e.x + std::abs(matrix(row, 1)) * e.y + std::abs(matrix(row, 2)) * e.z;
    }
    return Bounds(center, extents * 2.0F);
}

Bounds MeshRenderer::bounds() const {
    const auto* filter = GetComponent<MeshFilter>();
    if (filter == nullptr || !filter->sharedMesh()) {
        return Bounds(transform().position(), Vector3::zero);
    }
    return TransformBounds(filter->sharedMesh()->bounds(), transform().localToWorldMatrix());
}

void MeshRenderer::CollectItems(const Camera& camera, std::vector<RenderItem>& items) {
    const auto* filter = GetComponent<MeshFilter>();
    if (filter == nullptr || !filter->sharedMesh()) {
        return;
    }
    Mesh& mesh = *filter->sharedMesh();
    const auto matrix = transform().localToWorldMatrix();
    const auto& materials = sharedMaterials();
    const std::int32_t count = std::min(mesh.subMeshCount(), static_cast<std::int32_t>(materials.size()));
    for (std::int32_t i = 0; i < count; ++i) {
        if (materials[static_cast<std::size_t>(i)]) {
            items.push_back(RenderItem{&mesh, i, materials[static_cast<std::size_t>(i)].get(), matrix,
                                       hasPropertyBlock() ? &overrides() : nullptr});
        }
    }
}

}  // namespace qzr::engine
