/*
 * Turns line and area paths into meshes and colliders. ValidateAndTrim lays a centre line out as
 * four edge points per segment, InitStroke and InitFill store such points or plain rings as sub
 * meshes, and OnPopulateMesh draws the fill first and the stroke after it. Move flags are indexed
 * by centre point, so segment s runs from point s to s + 1 and is a gap when flag s + 1 is set; a
 * sub mesh without flags is a fill ring on a filled path. Scale and width changes mark the mesh
 * for rebuilding. Colliders are made in routines that wait for the end of the frame and then check
 * that the path still exists.
 */
#include "pid/view/SorviPidLinePath.h"

#include "pid/view/SorviPidElementContainer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/logging/IDebugLogger.h"
#include "core/messages/Lifetime.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/render/Material.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui2d/RectTransform.h"
#include "math/polygons/FillTessellator.h"
#include "pid/view/SheetStrokeShader.h"

namespace qzr::pid {

using math::types::Color32;

namespace {
// Tests each axis on its own, so the tolerance is a square around the point; a difference of
// exactly CoincidenceDistance counts as apart.
bool Coincide(const Vector2& a, const Vector2& b) {
    return std::fabs(a.x - b.x) < SorviPidLinePath::CoincidenceDistance &&
           std::fabs(a.y - b.y) < SorviPidLinePath::CoincidenceDistance;
}
}  // namespace

SorviPidLinePath::SorviPidLinePath() {
    // Strokes stay at least a pixel wide whatever the zoom: the shader widens them from their centres.
    setSharedMaterial(std::make_shared<engine::Material>(SheetStrokeShader()));
}

Vector2 SorviPidLinePath::Rotate(const Vector2& v, float degrees) {
    const float r = degrees * 0.017453292F;
    return {v.x * std::cos(r) - v.y * std::sin(r), v.x * std::sin(r) + v.y * std::cos(r)};
}

// Gives half the thickness, pointing to the right of the direction of travel: from (0, 0) to (10,
// 0) with thickness 2 it is (0, -1). Subtracting it therefore gives the left edge and adding it
// the right edge.
Vector2 SorviPidLinePath::CalculateOffset(const Vector2& start, const Vector2& end, float thickness) {
    return Rotate((end - start).normalized(), -90.0F) * thickness * 0.5F;
}

// Returns the edge points and rewrites flags and omitFrom so that both are indexed by the points
// that were kept. For the points (0, 0), (10, 0), (10, 10) and thickness 2 the result is (0, 1),
// (0, -1), (10, 1), (10, -1) for the first segment and (9, 0), (11, 0), (9, 10), (11, 10) for the
// second.
std::vector<Vector2> SorviPidLinePath::ValidateAndTrim(const std::string& pathId,
                                                       const std::vector<Vector2>& points,
                                                       std::vector<bool>& flags, float thickness,
                                                       std::vector<float>* omitFrom) {
    // Too short a line comes back with fewer than two points and its flags untouched; InitStroke
    // then deactivates the object.
    if (points.size() < 2) {
        if (points.empty()) {
            core::Logger().LogWarning("Line must contain at least 1 point. Id: " + pathId +
                                      ". Consider close path operations and sub paths as well...");
            return {};
        }
        return {points[0]};
    }
    thickness = std::max(thickness, 0.2F);
    // The first direction comes from the first point that is not on top of the start: two equal first
    // points would give no direction at all.
    std::size_t towards = 1;
    while (towards + 1 < points.size() && (points[towards] - points[0]).magnitude() < 0.01F) {
        ++towards;
    }
    Vector2 last = points[0];
    Vector2 o = CalculateOffset(points[0], points[towards], thickness);
    // One bad coordinate would otherwise spread into the first edge points.
    if (!std::isfinite(o.x) || !std::isfinite(o.y)) {
        o = Vector2(0, 0);
    }
    std::vector<Vector2> layout{points[0] - o, points[0] + o};
    // The first point is where the path starts, so it counts as a move whatever flag was passed
    // for it.
    std::vector<bool> kept{true};
    // Omit values are used just when there is one for each point. With any other count the list
    // comes back empty, and no point is ever left out.
    const bool omits = omitFrom != nullptr && omitFrom->size() == points.size();
    std::vector<float> keptOmitFrom;
    if (omits) {
        keptOmitFrom.push_back((*omitFrom)[0]);
    }
    for (std::size_t n = 1; n < points.size(); ++n) {
        // The distance is taken from the last kept point, not the previous one, so a run of tiny
        // steps is not lost as a whole: a point is kept once the steps add up to 0.01. A dropped
        // point takes its flag with it.
        if ((points[n] - last).magnitude() < 0.01F) {
            continue;
        }
        if (omits) {
            keptOmitFrom.push_back((*omitFrom)[n]);
        }
        o = CalculateOffset(last, points[n], thickness);
        // From the second segment on, the start point is laid out again with the new direction,
        // which gives each segment a quad of its own. The first segment's start pair is already in
        // the layout.
        if (kept.size() >= 2) {
            layout.push_back(points[n - 1] - o);
            layout.push_back(points[n - 1] + o);
        }
        layout.push_back(points[n] - o);
        layout.push_back(points[n] + o);
        kept.push_back(n < flags.size() ? flags[n] : false);
        last = points[n];
    }
    flags = std::move(kept);
    if (omitFrom != nullptr) {
        *omitFrom = std::move(keptOmitFrom);
    }
    return layout;
}

void SorviPidLinePath::Deactivate() {
    core::Logger().LogError("Line must contain at least 2 points...");
    sceneObject().SetActive(false);
}

void SorviPidLinePath::InitStroke(const std::vector<Vector2>& points, const std::vector<bool>& flags,
                                  std::vector<float> omitFrom) {
    if (points.size() < 2) {
        Deactivate();
        return;
    }
    AddSubMesh(points, flags, std::move(omitFrom));
}

// The ring points are stored without flags, which marks them as fill. The fill rule belongs to the
// whole path, so the last call decides it for all rings.
void SorviPidLinePath::InitFill(const std::vector<Vector2>& vertices, bool nonZero) {
    if (vertices.size() < 2) {
        Deactivate();
        return;
    }
    _nonZero = nonZero;
    AddSubMesh(vertices, std::nullopt);
}

void SorviPidLinePath::AddSubMesh(std::vector<Vector2> points, std::optional<std::vector<bool>> flags,
                                  std::vector<float> omitFrom) {
    _subMeshes.push_back(LinePathSubMesh{std::move(points), std::move(flags), std::move(omitFrom)});
    SetVerticesDirty();
}

void SorviPidLinePath::SetUnitsPerPixel(float value) {
    // Written as a negated comparison so that NaN is refused along with negative values.
    if (!(value >= 0.0F) || value == _unitsPerPixel) {
        return;
    }
    // A point is left out while the scale is at least its value: the stroke changes only when a value
    // lies between the old scale and the new one.
    // No scale at all leaves nothing out.
    const float lo = std::min(value, _unitsPerPixel) > 0.0F ? std::min(value, _unitsPerPixel) : -1.0F;
    const float hi = std::max(value, _unitsPerPixel);
    _unitsPerPixel = value;
    for (const auto& sub : _subMeshes) {
        // With omit values 2 and 5, going from scale 3 to 4 changes nothing, while going from 3 to
        // 5 leaves out one more point and needs a new mesh. The upper bound is included because a
        // point is already left out when the scale equals its value.
        for (const float from : sub.OmitFrom) {
            if (from > lo && from <= hi) {
                SetVerticesDirty();
                return;
            }
        }
    }
}

void SorviPidLinePath::SetSubMeshes(std::vector<LinePathSubMesh> subMeshes) {
    _subMeshes = std::move(subMeshes);
    SetVerticesDirty();
}

void SorviPidLinePath::SetLineWidthFactor(float value) {
    if (value == _lineWidthFactor) {
        return;
    }
    // Zero, negative and NaN factors fall back to the normal width.
    _lineWidthFactor = value > 0.0F ? value : 1.0F;
    if (_subMeshes.empty()) {
        return;
    }
    // The unscaled points are saved once and later factors start from them, so factors do not
    // multiply: 2 followed by 3 gives three times the width, not six.
    if (!_savedMeshPoints) {
        _savedMeshPoints = _subMeshes.front().MeshPoints;
    }
    if (_lineWidthFactor != 1.0F) {
        std::vector<Vector2> scaled;
        scaled.reserve(_savedMeshPoints->size());
        // Each edge pair is spread about its centre, which keeps the line where it is: (0, 1) and
        // (0, -1) with factor 3 become (0, 3) and (0, -3).
        for (std::size_t k = 0; k + 1 < _savedMeshPoints->size(); k += 2) {
            const Vector2 a = (*_savedMeshPoints)[k];
            const Vector2 b = (*_savedMeshPoints)[k + 1];
            const Vector2 centre = (a + b) * 0.5F;
            const Vector2 half = (b - a) * 0.5F * _lineWidthFactor;
            scaled.push_back(centre - half);
            scaled.push_back(centre + half);
        }
        _subMeshes.front().MeshPoints = std::move(scaled);
    } else {
        _subMeshes.front().MeshPoints = *_savedMeshPoints;
    }
    SetVerticesDirty();
}

void SorviPidLinePath::OnPopulateMesh(engine::VertexHelper& vh) {
    const Color32 vertexColor = Color32(color());
    if (!FillColor) {
        PopulateStroke(vh, vertexColor);
        return;
    }
    // A filled path draws its area first and its outline over it. The outline keeps its own colour while
    // the path shows its fill colour, and takes the path's colour when it is highlighted.
    PopulateFill(vh, vertexColor);
    if (StrokeColor) {
        PopulateStroke(vh, Color32(color() == *FillColor ? *StrokeColor : color()));
    }
}

void SorviPidLinePath::PopulateFill(engine::VertexHelper& vh, const Color32& color) {
    std::vector<std::vector<Vector2>> rings;
    for (const auto& sub : _subMeshes) {
        // Fill rings carry no move flags; the outline's sub meshes do.
        if (!sub.IsMoveOp && sub.MeshPoints.size() >= 2) {
            rings.push_back(sub.MeshPoints);
        }
    }
    // The area each ring's fan would cover under the path's fill rule, cut into triangles once here rather
    // than resolved per pixel.
    std::vector<Vector2> points;
    const std::vector<std::int32_t> triangles = math::TessellateFill(rings, _nonZero, points);
    for (const Vector2& p : points) {
        vh.AddVert(p, color, Vector2(0.0F, 0.0F));
    }
    // The indices count from the first vertex of vh with no base added, so the fill must go in
    // before anything else. PopulateQuads adds a base and can follow it.
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        vh.AddTriangle(triangles[t], triangles[t + 1], triangles[t + 2]);
    }
}

void SorviPidLinePath::PopulateStroke(engine::VertexHelper& vh, const Color32& color) {
    std::vector<Vector2> fewer;
    std::vector<bool> fewerFlags;
    for (const auto& sub : _subMeshes) {
        const auto& p = sub.MeshPoints;
        // On a filled path, sub meshes without flags are the fill's rings and get no outline.
        // Without a fill colour they are drawn as strokes with no gaps.
        if (p.size() < 2 || (FillColor && !sub.IsMoveOp)) {
            continue;
        }
        const std::vector<bool>* flags = sub.IsMoveOp ? &*sub.IsMoveOp : nullptr;
        const std::size_t segments = p.size() / 4;
        const auto omitted = [&](std::size_t point) {
            return _unitsPerPixel > 0.0F && point < sub.OmitFrom.size() &&
                   _unitsPerPixel >= sub.OmitFrom[point];
        };
        bool anyOmitted = false;
        // Just the inner points are tested: the first and last point of a sub mesh always stay, so
        // a stroke keeps its ends at any scale.
        for (std::size_t point = 1; point < segments && !anyOmitted; ++point) {
            anyOmitted = omitted(point);
        }
        if (!anyOmitted) {
            PopulateQuads(vh, color, p, flags);
            continue;
        }
        // Runs of segments whose inner points are left out become one segment from the run's first centre
        // to its last, as wide as the stroke is there; a segment on its own keeps its quad as it is.
        fewer.clear();
        fewerFlags.clear();
        fewerFlags.push_back(flags != nullptr && !flags->empty() && (*flags)[0]);
        // With four segments and points 2 and 3 left out, segment 0 stays and segments 1 to 3
        // become one. The new flags are those of points 0, 1 and 4, so each quad again finds its
        // flag one place after its own index; a flag on a point that was left out is not carried
        // over.
        for (std::size_t s = 0; s < segments; ++s) {
            const std::size_t first = s;
            while (s + 1 < segments && omitted(s + 1)) {
                ++s;
            }
            if (s == first) {
                fewer.insert(fewer.end(), p.begin() + static_cast<std::ptrdiff_t>(4 * s),
                             p.begin() + static_cast<std::ptrdiff_t>(4 * s + 4));
            } else {
                const Vector2 from = (p[4 * first] + p[4 * first + 1]) * 0.5F;
                const Vector2 to = (p[4 * s + 2] + p[4 * s + 3]) * 0.5F;
                const Vector2 o = CalculateOffset(from, to, (p[4 * first + 1] - p[4 * first]).magnitude());
                fewer.insert(fewer.end(), {from - o, from + o, to - o, to + o});
            }
            fewerFlags.push_back(flags != nullptr && s + 1 < flags->size() && (*flags)[s + 1]);
        }
        PopulateQuads(vh, color, fewer, &fewerFlags);
    }
}

void SorviPidLinePath::PopulateQuads(engine::VertexHelper& vh, const Color32& color,
                                     const std::vector<Vector2>& p, const std::vector<bool>* flags) {
    // The fill or earlier sub meshes may already have put vertices into vh, so the indices below
    // start after them.
    const std::int32_t base = vh.currentVertCount();
    // Each pair is the left and right edge point of one centre point; the texture coordinate is the
    // offset from that centre, which the stroke shader widens to a pixel when the view shows less.
    for (std::size_t k = 0; k + 1 < p.size(); k += 2) {
        const Vector2 reach = (p[k + 1] - p[k]) * 0.5F;
        vh.AddVert(p[k + 1], color, reach);
        vh.AddVert(p[k], color, reach * -1.0F);
    }
    for (std::size_t s = 0; 4 * s + 3 < p.size(); ++s) {
        // A gap keeps its vertices and merely gets no triangles, so the index arithmetic stays the
        // same for every segment.
        if (flags != nullptr && s + 1 < flags->size() && (*flags)[s + 1]) {
            continue;
        }
        const std::size_t i = 4 * s + 3;
        // The corner farthest from the last one is taken as its diagonal opposite; the two
        // triangles share the other two corners, so they cover the quad without overlapping. For
        // (0, 1), (0, -1), (10, 1), (10, -1) the distances are 2, 10 and about 10.2, so the
        // opposite corner is I - 3 and the triangles are (I, I - 1, I - 2) and (I - 3, I - 1, I -
        // 2).
        const float d1 = (p[i] - p[i - 1]).magnitude();
        const float d2 = (p[i] - p[i - 2]).magnitude();
        const float d3 = (p[i] - p[i - 3]).magnitude();
        const std::int32_t g = d2 > d1 ? 2 : 1;
        const bool far = d3 > d2 && d3 > d1;
        const std::int32_t I = static_cast<std::int32_t>(i) + base;
        const std::int32_t a = d2 > d1 ? I - 1 : I - 2;
        const std::int32_t b = far ? I - g : I - 3;
        vh.AddTriangle(I, a, b);
        vh.AddTriangle(far ? I - 3 : I - g, a, b);
    }
}

namespace {
Vector2 AnchoredPositionOf(const engine::SceneObject& object) {
    if (const auto* rect = object.GetComponent<engine::RectTransform>()) {
        return rect->anchoredPosition();
    }
    const auto& local = object.transform().localPosition();
    return {local.x, local.y};
}
}  // namespace

// Adds the parent's position when the parent is itself a line path; it looks no further up than
// that.
Vector2 SorviPidLinePath::AnchoredPosition() const {
    Vector2 offset = AnchoredPositionOf(sceneObject());
    if (const engine::SceneObject* parent = sceneObject().parent()) {
        if (parent->GetComponent<SorviPidLinePath>() != nullptr) {
            offset = offset + AnchoredPositionOf(*parent);
        }
    }
    return offset;
}

// Cuts the points into connected paths, moved by the offset. A flagged move cuts when it jumps
// more than 1 unit: with the third of (0, 0), (5, 0), (20, 0), (25, 0) flagged there are two
// paths, but with that point at (5.5, 0) there is one. A path of a single point is dropped.
std::vector<std::vector<Vector2>> SorviPidLinePath::CalculateCollider2DPaths(
    const Vector2& offset, const std::vector<Vector2>& points,
    const std::optional<std::vector<bool>>& flags) {
    std::vector<std::vector<Vector2>> paths;
    std::vector<Vector2> current;
    const auto close = [&] {
        if (current.size() > 1) {
            paths.push_back(std::move(current));
        }
        // Also brings the vector back to a known empty state after it was moved from.
        current.clear();
    };
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0 && flags && i < flags->size() && (*flags)[i] &&
            (points[i] - points[i - 1]).magnitude() > 1.0F) {
            close();
        }
        current.push_back(points[i] - offset);
    }
    close();
    return paths;
}

std::vector<std::vector<Vector2>> SorviPidLinePath::CalculateColliderPaths(bool stroke) const {
    std::vector<std::vector<Vector2>> all;
    for (const auto& sub : _subMeshes) {
        // Original vertices are shifted by the object's position to become relative to it, while
        // mesh points are used as they stand.
        const auto paths = stroke ? CalculateCollider2DPaths(AnchoredPosition(), OriginalVertices,
                                                             std::optional<std::vector<bool>>(OriginalMoveOp))
                                  : CalculateCollider2DPaths(Vector2(0, 0), sub.MeshPoints, sub.IsMoveOp);
        all.insert(all.end(), paths.begin(), paths.end());
    }
    return all;
}

void SorviPidLinePath::AddRigidBody() {
    // Colliders of a sheet never move on their own; the flag keeps the one-per-path rule of the picking.
    _rigidBodyAdded = true;
}

// Enables all colliders on the object, not just those added last.
void SorviPidLinePath::ActivateCollider2D() {
    for (engine::Collider2D* collider : sceneObject().GetComponents<engine::Collider2D>()) {
        collider->setEnabled(true);
    }
}

void SorviPidLinePath::AddBoxCollider(const std::vector<std::vector<Vector2>>& paths, const Vector2& viewSize,
                                      std::size_t count) {
    // The bounds start inverted, so the first point sets both corners. Points reaching from (10,
    // 20) to (30, 50) give a box of size (20, 30) with its centre at (20, 35).
    Vector2 lo(std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    Vector2 hi(std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest());
    for (const auto& path : paths) {
        for (const Vector2& p : path) {
            lo = Vector2(std::min(lo.x, p.x), std::min(lo.y, p.y));
            hi = Vector2(std::max(hi.x, p.x), std::max(hi.y, p.y));
        }
    }
    const Vector2 size = hi - lo;
    if (size.x * size.y < MaxBoxColliderViewShare * viewSize.x * viewSize.y) {
        AddRigidBody();
        auto* box = sceneObject().AddComponent<engine::BoxCollider2D>();
        box->setEnabled(false);
        box->size = size;
        // Centred on the outline's box (its corner is not always the object's origin).
        box->offset = lo + size * 0.5F;
        return;
    }
    core::Logger().LogWarning(
        sceneObject().name() + " has " + std::to_string(count) + " points, more than the " +
        std::to_string(MaxPolygonColliderPoints) +
        " of a polygon collider, and is too big for a box collider: it gets no collider");
}

core::Routine SorviPidLinePath::AddEdgeCollider2D() {
    const core::OwnerToken alive = lifetimeToken();
    co_yield core::WaitForEndOfFrame{};
    // The path may have been destroyed during the wait. The token is a local of the routine and is
    // tested first, because isDestroyed already reads the object.
    if (!core::OwnerAlive(alive) || isDestroyed()) {
        co_return;
    }
    for (auto& path : CalculateColliderPaths(true)) {
        AddRigidBody();
        auto* edge = sceneObject().AddComponent<engine::EdgeCollider2D>();
        // Each collider stays disabled until its points are set; ActivateCollider2D then switches
        // them on together.
        edge->setEnabled(false);
        edge->points = std::move(path);
    }
    ActivateCollider2D();
}

// The view size is taken by value, so it is still valid after the wait. Too many points in total
// lead to one box instead of polygons, and no points at all add no collider.
core::Routine SorviPidLinePath::AddPolygonCollider(Vector2 viewSize) {
    const core::OwnerToken alive = lifetimeToken();
    co_yield core::WaitForEndOfFrame{};
    if (!core::OwnerAlive(alive) || isDestroyed()) {
        co_return;
    }
    const auto paths = CalculateColliderPaths(false);
    std::size_t n = 0;
    for (const auto& path : paths) {
        n += path.size();
    }
    if (n > MaxPolygonColliderPoints) {
        AddBoxCollider(paths, viewSize, n);
    } else if (n > 0) {
        AddRigidBody();
        for (const auto& path : paths) {
            auto* polygon = sceneObject().AddComponent<engine::PolygonCollider2D>();
            polygon->setEnabled(false);
            polygon->points = path;
        }
    }
    ActivateCollider2D();
}

// Compares vertices alone: two lines that cross between their vertices do not count as meeting.
bool SorviPidLinePath::PointIntersects(const SorviPidLinePath& other) const {
    for (const Vector2& a : OriginalVertices) {
        for (const Vector2& b : other.OriginalVertices) {
            if (Coincide(a, b)) {
                return true;
            }
        }
    }
    return false;
}

// Compares all pairs, not just neighbours, because small steps that each lie within the tolerance
// can add up to a real distance. A path with no vertex or a single one is empty.
bool SorviPidLinePath::IsEmptyPath() const {
    for (std::size_t i = 0; i < OriginalVertices.size(); ++i) {
        for (std::size_t j = i + 1; j < OriginalVertices.size(); ++j) {
            if (!Coincide(OriginalVertices[i], OriginalVertices[j])) {
                return false;
            }
        }
    }
    return true;
}

// Returns the first and last vertex; on a closed path with some extent these can be the same
// point.
std::vector<Vector2> SorviPidLinePath::GetEdgePoints() const {
    if (OriginalVertices.size() < 2 || IsEmptyPath()) {
        return {};
    }
    return {OriginalVertices.front(), OriginalVertices.back()};
}

void SorviPidLinePath::OnDestroy() {
    // The container is told while the object still exists, and the base class is cleaned up last.
    if (SorviPidElementContainer* container = IndexedIn.Get()) {
        container->ForgetLinePath(this);
    }
    IndexedIn.Reset();
    MeshGraphic::OnDestroy();
}

}  // namespace qzr::pid
