#pragma once

// One drawn mesh of painted triangles. Every painted model triangle is copied into a slot of three
// vertices; a freed slot stays in the drawn mesh as a degenerate triangle at the origin and is reused
// first in, first out. A spray mesh counts as full at 5000 triangles (a soft cap: the spraying tests it
// before each paint action only).

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "base/Generator.h"
#include "engine/scene/Ref.h"
#include "math/algebra/Vector3D.h"
#include "math/types/Bounds.h"
#include "math/types/Color32.h"
#include "math/types/Vector3.h"
#include "model/streaming/MeshStorage.h"
#include "shared/collections/ISynchronizeableList.h"
#include "tools/spraying/TriangleIdentifier.h"

namespace qzr::engine {
class Material;
class Mesh;
class MeshRenderer;
class SceneObject;
}  // namespace qzr::engine

namespace qzr::tools::spraying {

// A painted triangle in engineering coordinates, for the exchange-file exporter.
struct SprayingTriangle {
    math::Vector3D VertexA;
    math::Vector3D VertexB;
    math::Vector3D VertexC;
    math::Vector3D NormalA;
    math::Vector3D NormalB;
    math::Vector3D NormalC;
    math::types::Color32 Color;
};

// Locked read views of a source mesh, taken once for many triangles in a row.
struct SourceViews {
    explicit SourceViews(const model::streaming::MeshStorage::Mesh& mesh);
    // From `point` to the closest point of the triangle at `triangleIndex`.
    float Distance(std::int32_t triangleIndex, const math::types::Vector3& point) const;

    shared::SynchronizedList<math::types::Vector3> Vertices;
    shared::SynchronizedList<model::streaming::NumberCompressor::CompressedNormal> Normals;
    shared::SynchronizedList<std::int32_t> Indices;
};

class SprayMeshWrapper {
public:
    static constexpr std::size_t MaxTriangles = 5000;

    // A new scene object "SprayMeshWrapper" under `parent` that draws an empty mesh with `material`
    // (shared). Without a parent the wrapper keeps its lists only (nothing is drawn).
    SprayMeshWrapper(engine::SceneObject* parent, std::shared_ptr<engine::Material> material);
    virtual ~SprayMeshWrapper();
    SprayMeshWrapper(const SprayMeshWrapper&) = delete;
    SprayMeshWrapper& operator=(const SprayMeshWrapper&) = delete;

    engine::SceneObject* Go() const;

    // The identifiers of the held triangles, in slot order.
    std::vector<TriangleIdentifier> Identifiers() const;
    std::size_t TriangleCount() const { return _indexMapping.size(); }
    bool HasFreeVertices() const { return _indexMapping.size() < MaxTriangles; }
    bool IsEmpty() const { return _indexMapping.empty(); }
    bool Holds(const TriangleIdentifier& identifier) const { return _indexMapping.contains(identifier); }

    // Copies the triangle from the source mesh (its vertices as they are, scene coordinates).
    TriangleIdentifier AddTriangle(const model::streaming::MeshStorage::Mesh& source,
                                   const TriangleIdentifier& identifier, const math::types::Color32& color);
    // Copies it only when its closest point to `point` is not farther than `radius`.
    std::optional<TriangleIdentifier> AddTriangle(const model::streaming::MeshStorage::Mesh& source,
                                                  const TriangleIdentifier& identifier,
                                                  const math::types::Vector3& point, float radius,
                                                  const math::types::Color32& color);
    // The copy itself, from views the caller holds. An identifier already held is an argument error; a
    // source index or vertex number out of range an out-of-range error (nothing is changed then).
    void AddTriangle(const TriangleIdentifier& identifier, const SourceViews& source,
                     const math::types::Color32& color);

    // Frees the triangle's slot (an identifier not held is a key-not-found error).
    std::optional<TriangleIdentifier> RemoveTriangle(const TriangleIdentifier& identifier, bool recalculate);
    // Frees every held triangle strictly closer than `radius` to `point`; rebuilds the drawn mesh once the
    // sequence is walked to its end.
    base::Generator<TriangleIdentifier> RemoveRange(math::types::Vector3 point, float radius);

    void Recalculate();
    // The box of the vertices away from the origin; an inverted box (negative extents) when there are none.
    math::types::Bounds CalculateBounds() const;
    void ChangeColor(const math::types::Color32& color);
    SprayingTriangle ExportTriangle(const TriangleIdentifier& identifier) const;
    virtual void Dispose();

    // The lists, for tests and the memory benchmark.
    const std::vector<math::types::Vector3>& Vertices() const { return _vertices; }
    const std::vector<std::int32_t>& Indices() const { return _indices; }
    const std::vector<math::types::Color32>& Colors() const { return _colors; }
    const std::shared_ptr<engine::Mesh>& DrawnMesh() const { return _mesh; }
    // Bytes the lists hold per slot.
    static constexpr std::size_t BytesPerSlot =
        3 * (sizeof(math::types::Vector3) * 2 + sizeof(std::int32_t) + sizeof(math::types::Color32)) +
        sizeof(std::optional<TriangleIdentifier>);

private:
    std::int32_t TakeSlot();
    std::size_t SlotPosition(const TriangleIdentifier& identifier) const;

    engine::Ref<engine::SceneObject> _go;
    std::shared_ptr<engine::Mesh> _mesh;
    std::vector<math::types::Vector3> _vertices;
    std::vector<std::int32_t> _indices;
    std::vector<math::types::Vector3> _normals;
    std::vector<math::types::Color32> _colors;
    std::vector<std::optional<TriangleIdentifier>> _identifiers;
    std::unordered_map<TriangleIdentifier, std::int32_t> _indexMapping;
    std::deque<std::int32_t> _inactiveIndices;
    bool _disposed = false;
};

}  // namespace qzr::tools::spraying
