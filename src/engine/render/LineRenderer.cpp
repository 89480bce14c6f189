#include "engine/render/LineRenderer.h"

#include <algorithm>

#include "base/Errors.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "math/types/Color32.h"

namespace qzr::engine {

using math::types::Bounds;
using math::types::Color;
using math::types::Vector3;

LineRenderer::LineRenderer() : _mesh(std::make_shared<Mesh>("Line")) {
    static const std::shared_ptr<Material> unlit = std::make_shared<Material>("Unlit/Color");
    setSharedMaterial(unlit);
}

LineRenderer::~LineRenderer() = default;

void LineRenderer::setPositionCount(std::int32_t count) {
    if (count < 0) {
        throw base::ArgumentOutOfRangeError("positionCount");
    }
    _positions.resize(static_cast<std::size_t>(count));
}

void LineRenderer::SetPosition(std::int32_t index, const Vector3& position) {
    if (index < 0 || index >= positionCount()) {
        throw base::ArgumentOutOfRangeError("index");
    }
    _positions[static_cast<std::size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(std::int32_t index) const {
    if (index < 0 || index >= positionCount()) {
        throw base::ArgumentOutOfRangeError("index");
    }
    return _positions[static_cast<std::size_t>(index)];
}

std::vector<Vector3> LineRenderer::worldPositions() const {
    if (_useWorldSpace) {
        return _positions;
    }
    std::vector<Vector3> world;
    world.reserve(_positions.size());
    for (const Vector3& p : _positions) {
        world.push_back(transform().TransformPoint(p));
    }
    return world;
}

Bounds LineRenderer::bounds() const {
    const auto world = worldPositions();
    if (world.empty()) {
        return Bounds(transform().position(), Vector3::zero);
    }
    Vector3 min = world.front();
    Vector3 max = world.front();
    for (const Vector3& p : world) {
        min = Vector3::Min(min, p);
        max = Vector3::Max(max, p);
    }
    Bounds box;
    box.SetMinMax(min, max);
    box.Expand(std::max(_startWidth, _endWidth));
    return box;
}

void LineRenderer::CollectItems(const Camera& camera, std::vector<RenderItem>& items) {
    std::vector<Vector3> points = worldPositions();
    if (_loop && points.size() > 2) {
        points.push_back(points.front());
    }
    if (points.size() < 2 || !sharedMaterial()) {
        return;
    }
    // Each segment is a quad across the view direction, rebuilt for every camera that draws it.
    const Vector3 eye = camera.transform().position();
    const Vector3 forward = camera.transform().forward();
    std::vector<Vector3> vertices;
    std::vector<math::types::Color32> colors;
    std::vector<std::int32_t> indices;
    const float last = static_cast<float>(points.size() - 1);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const Vector3& a = points[i];
        const Vector3& b = points[i + 1];
        const Vector3 toEye = camera.orthographic() ? -forward : (eye - (a + b) * 0.5F);
        Vector3 side = Vector3::Cross(b - a, toEye);
        if (side.sqrMagnitude() < 1e-20F) {
            continue;
        }
        side.Normalize();
        const float ta = static_cast<float>(i) / last;
        const float tb = static_cast<float>(i + 1) / last;
        const float wa = (_startWidth + (_endWidth - _startWidth) * ta) * 0.5F;
        const float wb = (_startWidth + (_endWidth - _startWidth) * tb) * 0.5F;
        const auto base = static_cast<std::int32_t>(vertices.size());
        vertices.insert(vertices.end(), {a - side * wa, a + side * wa, b - side * wb, b + side * wb});
        const math::types::Color32 ca = Color::Lerp(_startColor, _endColor, ta);
        const math::types::Color32 cb = Color::Lerp(_startColor, _endColor, tb);
        colors.insert(colors.end(), {ca, ca, cb, cb});
        indices.insert(indices.end(), {base, base + 1, base + 2, base + 2, base + 1, base + 3});
    }
    if (indices.empty()) {
        return;
    }
    _mesh->SetVertices(std::move(vertices));
    _mesh->SetColors32(std::move(colors));
    _mesh->setIndexFormat(indices.size() > 65535 ? IndexFormat::UInt32 : _mesh->indexFormat());
    _mesh->SetTriangles(indices);
    items.push_back(RenderItem{_mesh.get(), 0, sharedMaterial().get(), math::types::Matrix4x4::identity,
                               hasPropertyBlock() ? &overrides() : nullptr});
}

}  // namespace qzr::engine
