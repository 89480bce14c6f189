/*
 * Finds the edges and corners of a triangle mesh that are worth picking. One pass over the
 * triangles gathers normals per vertex and per edge; edges that belong to one triangle, or whose
 * triangles meet at a sharp angle, are then joined into polylines. Joining also rewrites the
 * sharpness of the vertices it passes, so the points must be created after the last polyline.
 * Results go to the caller's sink, polylines first.
 */
#include "interaction/picking/MeshEdgeAndPointDetection.h"

#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <set>
#include <vector>

#include "base/Errors.h"
#include "interaction/picking/RaycastColliders.h"
#include "math/geometry/Math3D.h"

namespace qzr::interaction {

namespace {

using math::types::Vector3;
using Edge = MeshEdgeAndPointDetection::Edge;
// Ordered sets: the chains start and branch the same way on every run.
using EdgeSet = std::set<Edge>;

// SurfaceNormal is that of the first triangle using the vertex; later triangles are compared with
// it and not averaged in. IsSharp starts from the normals and is overwritten for vertices on a
// polyline.
struct VertexData {
    Vector3 SurfaceNormal;
    bool IsSharp = false;
};

// UsageCount is the number of triangle sides that fell on this edge; 1 marks a border of the mesh.
// The normal is again the first triangle's.
struct EdgeData {
    std::int32_t UsageCount = 0;
    Vector3 SurfaceNormal;
    bool IsSharp = false;
};

// Joins edges into polylines. _toCombine and _mapping hold the same unused edges, and an edge
// leaves both once it is used, so it ends up in one polyline and the caller's loop terminates. The
// vertex data is the caller's and must outlive this object.
class Chainer {
public:
    Chainer(std::span<const Vector3> vertices, std::vector<std::optional<VertexData>>& vertexData)
        : _vertices(vertices), _vertexData(vertexData) {}

    void Add(const Edge& edge) {
        _toCombine.insert(edge);
        // Filed under both ends, so a chain can reach the edge from either side.
        _mapping[edge.StartIndex].insert(edge);
        _mapping[edge.EndIndex].insert(edge);
    }

    bool Empty() const { return _toCombine.empty(); }

    // Call only while Empty() is false. Starts with the first unused edge and extends it both
    // ways; the start side is then reversed in front of the end side. With start side 4, 2 and end
    // side 7, 9 the result is 2, 4, 7, 9.
    std::vector<std::int32_t> NextPolyline() {
        const Edge start = *_toCombine.begin();
        // Removed before the search, or the edge would be found as its own continuation.
        RemoveUsedEdge(start);
        std::vector<std::int32_t> startSide{start.StartIndex};
        std::vector<std::int32_t> endSide{start.EndIndex};
        FindConnectedEdges(start, start.StartIndex, startSide);
        FindConnectedEdges(start, start.EndIndex, endSide);
        std::vector<std::int32_t> polyline(startSide.rbegin(), startSide.rend());
        polyline.insert(polyline.end(), endSide.begin(), endSide.end());
        // Vertices inside a chain are smooth and its two ends are corners. A closed ring has no
        // ends: a circle of 12 segments turns 30 degrees at each vertex, both sides finish at the
        // same vertex, and no corner is set. A later chain through a vertex overwrites its flag.
        for (std::int32_t vertex : polyline) {
            SetVertexSharpness(vertex, false);
        }
        if (startSide.back() != endSide.back()) {
            SetVertexSharpness(startSide.back(), true);
            SetVertexSharpness(endSide.back(), true);
        }
        return polyline;
    }

private:
    // The edge must be a copy and not an element of these sets, since the first erase would
    // destroy it while its indices are still needed.
    void RemoveUsedEdge(const Edge& edge) {
        _toCombine.erase(edge);
        for (std::int32_t vertex : {edge.StartIndex, edge.EndIndex}) {
            auto it = _mapping.find(vertex);
            if (it != _mapping.end()) {
                it->second.erase(edge);
                if (it->second.empty()) {
                    _mapping.erase(it);
                }
            }
        }
    }

    // Returns the first edge in set order that continues without a sharp turn, not the straightest
    // one. The current edge must already be removed.
    std::optional<Edge> FindConnectedEdge(const Edge& current, std::int32_t vertex) const {
        const auto it = _mapping.find(vertex);
        if (it == _mapping.end()) {
            return std::nullopt;
        }
        const Vector3 orientation = current.CalculateOrientationVector(_vertices);
        for (const Edge& candidate : it->second) {
            if (!MeshEdgeAndPointDetection::IsSharpAngle(orientation,
                                                         candidate.CalculateOrientationVector(_vertices))) {
                return candidate;
            }
        }
        return std::nullopt;
    }

    void FindConnectedEdges(Edge current, std::int32_t vertex, std::vector<std::int32_t>& side) {
        // Each step compares with the edge before it, not with the first, so a long curve of
        // gentle turns stays one chain.
        while (const auto next = FindConnectedEdge(current, vertex)) {
            RemoveUsedEdge(*next);
            // Steps to the far end: from vertex 7, edge 7-9 leads to 9 and edge 3-7 leads to 3.
            vertex = next->StartIndex == vertex ? next->EndIndex : next->StartIndex;
            side.push_back(vertex);
            current = *next;
        }
    }

    void SetVertexSharpness(std::int32_t vertex, bool sharp) {
        auto& data = _vertexData[static_cast<std::size_t>(vertex)];
        if (data) {
            data->IsSharp = sharp;
        }
    }

    std::span<const Vector3> _vertices;
    std::vector<std::optional<VertexData>>& _vertexData;
    EdgeSet _toCombine;
    std::map<std::int32_t, EdgeSet> _mapping;
};

}  // namespace

Vector3 MeshEdgeAndPointDetection::Edge::CalculateOrientationVector(std::span<const Vector3> vertices) const {
    return vertices[static_cast<std::size_t>(StartIndex)] - vertices[static_cast<std::size_t>(EndIndex)];
}

// Compares directions as undirected lines: 150 degrees folds to 30 and is not sharp, 100 folds to
// 80 and is. The order of an edge's ends or a flipped normal therefore makes no difference. A
// vector of zero length counts as not sharp.
bool MeshEdgeAndPointDetection::IsSharpAngle(const Vector3& a, const Vector3& b) {
    const float lengths = a.magnitude() * b.magnitude();
    float degrees = 0.0F;
    if (lengths > 0.0F) {
        // Rounding can push the quotient just past 1, where acos has no result, hence the clamp.
        const float cosine = std::clamp(Vector3::Dot(a, b) / lengths, -1.0F, 1.0F);
        degrees = std::acos(cosine) * 180.0F / std::numbers::pi_v<float>;
    }
    if (degrees > 90.0F) {
        degrees = 180.0F - degrees;
    }
    return degrees > 40.0F;
}

void MeshEdgeAndPointDetection::DetectEdgesAndPoints(std::span<const std::int32_t> indices,
                                                     std::span<const Vector3> vertices,
                                                     const math::types::Matrix4x4& matrix,
                                                     const ObjectInfo& objectInfo, std::uint32_t priority,
                                                     const ColliderSink& onCreateNewCollider) {
    // All indices are checked before any work, so a bad mesh throws before the sink receives
    // anything, and the unchecked accesses below can rely on the range.
    for (std::int32_t index : indices) {
        if (index < 0 || static_cast<std::size_t>(index) >= vertices.size()) {
            throw base::ArgumentOutOfRangeError("The mesh's index list names a missing vertex.");
        }
    }
    std::vector<std::optional<VertexData>> vertexData(vertices.size());
    std::map<Edge, EdgeData> edgeData;
    const auto updateVertex = [&](std::int32_t vertex, const Vector3& normal) {
        auto& data = vertexData[static_cast<std::size_t>(vertex)];
        if (!data) {
            data = VertexData{normal, false};
        } else if (!data->IsSharp && IsSharpAngle(normal, data->SurfaceNormal)) {
            data->IsSharp = true;
        }
    };
    const auto updateEdge = [&](std::int32_t a, std::int32_t b, const Vector3& normal) {
        // try_emplace leaves an existing entry alone, so the first normal stays and just the count
        // goes up.
        auto [it, inserted] = edgeData.try_emplace(Edge(a, b), EdgeData{1, normal, false});
        if (!inserted) {
            ++it->second.UsageCount;
            if (IsSharpAngle(normal, it->second.SurfaceNormal)) {
                it->second.IsSharp = true;
            }
        }
    };
    // Indices left over after the last full triangle are ignored: of 8, the first 6 are used.
    const std::size_t count = indices.size() - indices.size() % 3;
    for (std::size_t k = 0; k < count; k += 3) {
        const std::int32_t a = indices[k];
        const std::int32_t b = indices[k + 1];
        const std::int32_t c = indices[k + 2];
        const Vector3 normal = math::Math3D::CalculateSurfaceNormal(vertices[static_cast<std::size_t>(a)],
                                                                    vertices[static_cast<std::size_t>(b)],
                                                                    vertices[static_cast<std::size_t>(c)]);
        updateVertex(a, normal);
        updateVertex(b, normal);
        updateVertex(c, normal);
        updateEdge(a, b, normal);
        updateEdge(b, c, normal);
        updateEdge(a, c, normal);
    }

    Chainer chainer(vertices, vertexData);
    for (const auto& [edge, data] : edgeData) {
        // For a flat square made of triangles 0, 1, 2 and 0, 2, 3, the diagonal 0-2 is used twice
        // with equal normals and is left out. The four sides are used once and stay; as they meet
        // at 90 degrees, they become four polylines with four corner points.
        if (data.UsageCount == 1 || data.IsSharp) {
            chainer.Add(edge);
        }
    }
    while (!chainer.Empty()) {
        const std::vector<std::int32_t> polyline = chainer.NextPolyline();
        std::vector<Vector3> points;
        points.reserve(polyline.size());
        for (std::int32_t vertex : polyline) {
            // The matrix is applied to the output alone; angles are measured on the untransformed
            // vertices.
            points.push_back(matrix.MultiplyPoint3x4(vertices[static_cast<std::size_t>(vertex)]));
        }
        onCreateNewCollider(std::make_shared<EdgeRaycastCollider>(
            std::move(points), objectInfo, math::DetectionEdgeType::Default, priority));
    }
    for (std::size_t vertex = 0; vertex < vertexData.size(); ++vertex) {
        // Vertices that no triangle uses have no data and give no point.
        if (vertexData[vertex] && vertexData[vertex]->IsSharp) {
            onCreateNewCollider(std::make_shared<PointRaycastCollider>(
                matrix.MultiplyPoint3x4(vertices[vertex]), objectInfo, priority));
        }
    }
}

}  // namespace qzr::interaction
