#pragma once

// Draws the mesh of the object's MeshFilter, sub-mesh i with material i, placed by the object's transform.

#include "engine/render/Renderer.h"

namespace qzr::engine {

// The world box around a local box placed by the matrix.
math::types::Bounds TransformBounds(const math::types::Bounds& local, const math::types::Matrix4x4& matrix);

class MeshRenderer : public Renderer {
public:
    math::types::Bounds bounds() const override;
    void CollectItems(const Camera& camera, std::vector<RenderItem>& items) override;
};

}  // namespace qzr::engine
