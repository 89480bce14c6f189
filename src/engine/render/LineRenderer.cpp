/*
 * Holds a polyline's points and rebuilds a camera-facing ribbon mesh from them whenever items are
 * collected for a camera. CollectItems and bounds() both start from worldPositions() and both let
 * a width curve replace the start and end widths, so a change to either rule must be made in both.
 */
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
    // One material serves the line renderers that are not given another, so setting a value on it
    // changes all of them.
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

void LineRenderer::setWidthCurve(std::vector<WidthKey> keys) {
    // EvaluateWidth relies on ascending times. Keys with equal times keep the caller's order,
    // which makes a step: with (0, 1), (0.5, 3), (0.5, 5) the width is 3 at 0.5 and 5 just after
    // it.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const WidthKey& a, const WidthKey& b) { return a.time < b.time; });
    _widthCurve = std::move(keys);
}

float LineRenderer::EvaluateWidth(float time) const {
    if (_widthCurve.empty()) {
        return _startWidth;
    }
    if (time <= _widthCurve.front().time) {
        return _widthCurve.front().value;
    }
    for (std::size_t i = 1; i < _widthCurve.size(); ++i) {
        const WidthKey& a = _widthCurve[i - 1];
        const WidthKey& b = _widthCurve[i];
        if (time <= b.time) {
            const float span = b.time - a.time;
            // Keys (0, 1) and (0.5, 3) at time 0.25 give 1 + 2 × 0.25 / 0.5 = 2.
            return span <= 0 ? b.value : a.value + (b.value - a.value) * (time - a.time) / span;
        }
    }
    return _widthCurve.back().value;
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
    float widest = std::max(_startWidth, _endWidth);
    if (!_widthCurve.empty()) {
        widest = 0;
        for (const WidthKey& key : _widthCurve) {
            widest = std::max(widest, key.value);
        }
    }
    box.Expand(widest);
    return box;
}

void LineRenderer::CollectItems(const Camera& camera, std::vector<RenderItem>& items) {
    std::vector<Vector3> points = worldPositions();
    // Closing a line of two points would only lay a second ribbon over the first.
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
    // The width curve's time of each point: its distance along the line over the line's length.
    std::vector<float> along(points.size(), 0.0F);
    if (!_widthCurve.empty()) {
        for (std::size_t i = 1; i < points.size(); ++i) {
            along[i] = along[i - 1] + Vector3::Distance(points[i - 1], points[i]);
        }
        const float length = along.back();
        for (float& t : along) {
            // When all points coincide the length is 0, and every time becomes 0 instead of the
            // result of a division by zero.
            t = length > 0 ? t / length : 0.0F;
        }
    }
    // Without a curve the width goes by point number, as the colours do, not by distance: of 5
    // points the third is at 2 / 4 = 0.5 wherever it lies. The result is halved because the quad
    // extends to both sides of the line.
    const auto widthAt = [&](std::size_t i, float t) {
        return (_widthCurve.empty() ? _startWidth + (_endWidth - _startWidth) * t : EvaluateWidth(along[i])) *
               0.5F;
    };
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const Vector3& a = points[i];
        const Vector3& b = points[i + 1];
        const Vector3 toEye = camera.orthographic() ? -forward : (eye - (a + b) * 0.5F);
        Vector3 side = Vector3::Cross(b - a, toEye);
        // The cross product vanishes when the segment has no length or runs along the view
        // direction; with no side to widen towards, only this segment is left out.
        if (side.sqrMagnitude() < 1e-20F) {
            continue;
        }
        side.Normalize();
        const float ta = static_cast<float>(i) / last;
        const float tb = static_cast<float>(i + 1) / last;
        const float wa = widthAt(i, ta);
        const float wb = widthAt(i + 1, tb);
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
    // Six indices go with four vertices, so the switch comes before vertex numbers outgrow 16
    // bits: at 10923 segments there are 65538 indices but only 43692 vertices. A shorter line
    // later keeps the format the mesh has.
    _mesh->setIndexFormat(indices.size() > 65535 ? IndexFormat::UInt32 : _mesh->indexFormat());
    _mesh->SetTriangles(indices);
    // The vertices are already in world space, hence the identity matrix. The item points at this
    // renderer's one mesh, which the next call overwrites.
    items.push_back(RenderItem{_mesh.get(), 0, sharedMaterial().get(), math::types::Matrix4x4::identity,
                               hasPropertyBlock() ? &overrides() : nullptr});
}

}  // namespace qzr::engine
