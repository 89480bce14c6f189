/*
 * Turns one collider into overlay wrappers and keeps them for recolouring and return. The
 * constructor picks the shape by the collider's dynamic type and fills the wrapper lists through
 * AddLine and AddPoint, which set no colour. Recolor then paints both lists from the active and
 * centreline flags, and runs again on each SetDrawAsActiveHit. Dispose empties the lists, and the
 * destructor calls it too.
 */
#include "tools/measuring/RaycastColliderVisualizer.h"

#include <cmath>
#include <numbers>

#include "interaction/picking/RaycastColliders.h"
#include "math/types/Color32.h"
#include "shell/overlays/LineOverlays.h"
#include "shell/overlays/PointOverlays.h"

namespace qzr::tools {

using math::types::Color32;
using math::types::Vector3;

namespace {

constexpr Color32 ActivePointColor(255, 0, 0, 255);
constexpr Color32 PointColor(230, 217, 173, 255);
constexpr Color32 ActiveLineColor(0, 0, 255, 255);
constexpr Color32 LineColor(0, 191, 255, 255);

}  // namespace

RaycastColliderVisualizer::RaycastColliderVisualizer(const interaction::IRaycastCollider& collider,
                                                     shell::LineRendererHelper& lines,
                                                     shell::PointRendererHelper& points, bool drawAsActiveHit)
    : _drawAsActiveHit(drawAsActiveHit), _lineRendererHelper(&lines), _pointRendererHelper(&points) {
    if (const auto* circle = dynamic_cast<const interaction::CircleRaycastCollider*>(&collider)) {
        // 64 points around the centre, 5.625 degrees apart about the circle's normal.
        const Vector3 normal = circle->Normal.normalized();
        // u and v span the circle's plane. Both are unit length because u is perpendicular to the
        // unit normal, so v needs no normalising.
        const Vector3 u = Perpendicular(normal);
        const Vector3 v = Vector3::Cross(normal, u);
        std::vector<Vector3> rim;
        rim.reserve(64);
        for (int i = 0; i < 64; ++i) {
            // i = 16 gives 90 degrees, a point exactly along v; the last, i = 63, lies at 354.375
            // degrees, and the closed line spans the remaining gap to the first.
            const double angle = i * 5.625 * std::numbers::pi / 180.0;
            rim.push_back(circle->Center + circle->Radius * (static_cast<float>(std::cos(angle)) * u +
                                                             static_cast<float>(std::sin(angle)) * v));
        }
        AddLine(rim, true);
        AddPoint(circle->Center);
    } else if (const auto* edge = dynamic_cast<const interaction::EdgeRaycastCollider*>(&collider)) {
        // Must be set before Recolor below, which reads it to choose the line colour.
        _isCenterline = edge->EdgeType == math::DetectionEdgeType::CenterLine;
        AddLine(edge->Points, false);
    } else if (const auto* point = dynamic_cast<const interaction::PointRaycastCollider*>(&collider)) {
        AddPoint(point->Position);
    }
    // A collider of another type reaches this with both lists empty, and nothing is drawn.
    Recolor();
}

RaycastColliderVisualizer::~RaycastColliderVisualizer() {
    RaycastColliderVisualizer::Dispose();
}

Vector3 RaycastColliderVisualizer::Perpendicular(const Vector3& normal) {
    // Expects a unit normal. Turning its horizontal part by 90 degrees gives the result: (0.6, 0,
    // 0.8) becomes (0, 0.6, 0), then (0, 1, 0). Near z = 1 or -1 that part almost vanishes and
    // can't be normalised reliably, so the X axis stands in.
    return std::abs(std::abs(normal.z) - 1.0F) <= 1e-4F ? Vector3(1, 0, 0)
                                                        : Vector3(-normal.y, normal.x, 0).normalized();
}

void RaycastColliderVisualizer::AddLine(const std::vector<Vector3>& positions, bool closed) {
    if (!_lineRendererHelper) {
        return;
    }
    auto line = _lineRendererHelper->CreateLineRenderer();
    line->SetRenderMode(shell::LineRenderMode::ConstantScreenSizeOverlay);
    line->SetPositions(positions);
    line->SetConnectStartWithEnd(closed);
    line->SetLineWidth(LineWidth);
    _lineRendererWrappers.push_back(std::move(line));
}

void RaycastColliderVisualizer::AddPoint(const Vector3& position) {
    if (!_pointRendererHelper) {
        return;
    }
    auto point = _pointRendererHelper->CreatePointRenderer();
    point->SetRenderMode(shell::LineRenderMode::ConstantScreenSizeOverlay);
    point->SetPosition(position);
    point->SetWidth(PointWidth);
    _pointRendererWrappers.push_back(std::move(point));
}

void RaycastColliderVisualizer::SetDrawAsActiveHit(bool value) {
    _drawAsActiveHit = value;
    Recolor();
}

void RaycastColliderVisualizer::Recolor() {
    const Color32 points = _drawAsActiveHit ? ActivePointColor : PointColor;
    // A centreline takes the point colour, so when active it turns red rather than blue.
    const Color32 lines = _isCenterline ? points : (_drawAsActiveHit ? ActiveLineColor : LineColor);
    for (const auto& line : _lineRendererWrappers) {
        line->SetColor(lines);
    }
    for (const auto& point : _pointRendererWrappers) {
        point->SetColor(points);
    }
}

void RaycastColliderVisualizer::Dispose() {
    for (const auto& line : _lineRendererWrappers) {
        // Without its helper a wrapper has no pool to return to and is disposed directly.
        if (_lineRendererHelper) {
            _lineRendererHelper->DestroyLineRenderer(line);
        } else {
            line->Dispose();
        }
    }
    for (const auto& point : _pointRendererWrappers) {
        if (_pointRendererHelper) {
            _pointRendererHelper->DestroyPointRenderer(point);
        } else {
            point->Dispose();
        }
    }
    // With the lists empty, the destructor's call after an explicit Dispose finds nothing to
    // return twice.
    _lineRendererWrappers.clear();
    _pointRendererWrappers.clear();
}

}  // namespace qzr::tools
