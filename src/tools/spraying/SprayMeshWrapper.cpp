/*
 * Keeps painted triangles in parallel lists and rebuilds the drawn mesh from them. A slot is named
 * by the position of its first vertex, a multiple of 3; position / 3 is its entry in the
 * identifier list, and a map leads from identifier to position. Adding a triangle changes the
 * lists only, so the caller must run Recalculate before it shows. Removing can rebuild at once or
 * leave that to the caller. The lists never shrink: freed slots wait in a queue for the next
 * triangle.
 */
#include "tools/spraying/SprayMeshWrapper.h"

#include <array>
#include <limits>
#include <span>

#include "base/Errors.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "math/conversions/CoordinateConversions.h"
#include "math/geometry/Math3D.h"

namespace qzr::tools::spraying {

using math::types::Bounds;
using math::types::Color32;
using math::types::Vector3;

namespace {
// Compared with a squared length, so it stands for a distance of 0.00001 from the origin.
constexpr float AtOriginSquared = 1e-10F;
}

SprayMeshWrapper::SprayMeshWrapper(engine::SceneObject* parent, std::shared_ptr<engine::Material> material) {
    if (parent == nullptr) {
        return;
    }
    _mesh = std::make_shared<engine::Mesh>("SprayMesh");
    engine::SceneObject* go = engine::SceneObject::Create("SprayMeshWrapper", parent);
    // The filter shares this very mesh object, so Recalculate refills it in place and never has to
    // assign it again.
    go->AddComponent<engine::MeshFilter>()->setSharedMesh(_mesh);
    go->AddComponent<engine::MeshRenderer>()->setSharedMaterial(std::move(material));
    _go = go;
}

SprayMeshWrapper::~SprayMeshWrapper() {
    // Qualified because a destructor does not dispatch to overrides of derived classes; a derived
    // Dispose has to be run by its own class.
    SprayMeshWrapper::Dispose();
}

engine::SceneObject* SprayMeshWrapper::Go() const {
    return _go.Get();
}

void SprayMeshWrapper::Dispose() {
    if (_disposed) {
        return;
    }
    _disposed = true;
    if (engine::SceneObject* go = _go.Get()) {
        engine::Scene::current().Destroy(go);
    }
    _go = nullptr;
    // Without a mesh Recalculate does nothing, while the lists stay readable after disposal.
    _mesh.reset();
}

std::vector<TriangleIdentifier> SprayMeshWrapper::Identifiers() const {
    std::vector<TriangleIdentifier> result;
    result.reserve(_indexMapping.size());
    for (const auto& identifier : _identifiers) {
        // Freed slots have an empty entry and are passed over.
        if (identifier) {
            result.push_back(*identifier);
        }
    }
    return result;
}

// The views are taken in the order in which the members are declared: vertices, normals, indices.
SourceViews::SourceViews(const model::streaming::MeshStorage::Mesh& mesh)
    : Vertices(mesh.Vertices()->Synchronized()),
      Normals(mesh.Normals()->Synchronized()),
      Indices(mesh.Indices()->Synchronized()) {}

// The index names the triangle's first entry in the index list, not its number: the third triangle
// has index 6 and uses entries 6, 7 and 8.
float SourceViews::Distance(std::int32_t triangleIndex, const Vector3& point) const {
    const Vector3 closest = math::Math3D::ClosestPointOnTriangle(Vertices[Indices[triangleIndex]],
                                                                 Vertices[Indices[triangleIndex + 1]],
                                                                 Vertices[Indices[triangleIndex + 2]], point);
    return Vector3::Distance(closest, point);
}

// Takes fresh views for this one triangle; for many in a row, hold a SourceViews and use the
// overload that accepts it.
TriangleIdentifier SprayMeshWrapper::AddTriangle(const model::streaming::MeshStorage::Mesh& source,
                                                 const TriangleIdentifier& identifier, const Color32& color) {
    AddTriangle(identifier, SourceViews(source), color);
    return identifier;
}

std::optional<TriangleIdentifier> SprayMeshWrapper::AddTriangle(
    const model::streaming::MeshStorage::Mesh& source, const TriangleIdentifier& identifier,
    const Vector3& point, float radius, const Color32& color) {
    const SourceViews views(source);
    // A triangle exactly at the radius is painted, whereas RemoveRange leaves one at that distance
    // alone.
    if (views.Distance(identifier.TriangleIndex, point) > radius) {
        return std::nullopt;
    }
    AddTriangle(identifier, views, color);
    return identifier;
}

// Returns a slot without filling it: a reused one keeps its old normals and colours until the
// caller overwrites them. With two slots present the index list has 6 entries, so a new slot gets
// position 6, indices 6, 7 and 8, and identifier entry 2.
std::int32_t SprayMeshWrapper::TakeSlot() {
    if (!_inactiveIndices.empty()) {
        const std::int32_t position = _inactiveIndices.front();
        _inactiveIndices.pop_front();
        return position;
    }
    const auto position = static_cast<std::int32_t>(_indices.size());
    for (int i = 0; i < 3; ++i) {
        _vertices.push_back(Vector3::zero);
        _normals.push_back(Vector3::zero);
        _indices.push_back(position + i);
        _colors.push_back(Color32(0, 0, 0, 0));
    }
    _identifiers.emplace_back();
    return position;
}

void SprayMeshWrapper::AddTriangle(const TriangleIdentifier& identifier, const SourceViews& source,
                                   const Color32& color) {
    // Checked before a slot is taken; a second slot for the same triangle could not be reached
    // through the map.
    if (_indexMapping.contains(identifier)) {
        throw base::ArgumentError("An item with the same key has already been added. Key: " +
                                  identifier.ToString());
    }
    // Read everything first, so that a bad source leaves the lists as they were.
    std::array<Vector3, 3> corners;
    std::array<Vector3, 3> cornerNormals;
    for (int i = 0; i < 3; ++i) {
        const std::int32_t vertex = source.Indices[identifier.TriangleIndex + i];
        corners[static_cast<std::size_t>(i)] = source.Vertices[vertex];
        // A source may have fewer normals than vertices; the missing ones become zero.
        cornerNormals[static_cast<std::size_t>(i)] =
            vertex < source.Normals.Count() ? source.Normals[vertex].ToVector() : Vector3::zero;
    }
    // Taken only after all reads have succeeded, so a throwing read cannot use up a slot.
    const std::int32_t position = TakeSlot();
    _indexMapping.emplace(identifier, position);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto at = static_cast<std::size_t>(position) + i;
        _vertices[at] = corners[i];
        _normals[at] = cornerNormals[i];
        _colors[at] = color;
    }
    _identifiers[static_cast<std::size_t>(position / 3)] = identifier;
}

std::size_t SprayMeshWrapper::SlotPosition(const TriangleIdentifier& identifier) const {
    // Throws before RemoveTriangle has changed anything.
    const auto it = _indexMapping.find(identifier);
    if (it == _indexMapping.end()) {
        throw base::KeyNotFoundError("The given key '" + identifier.ToString() +
                                     "' was not present in the dictionary.");
    }
    return static_cast<std::size_t>(it->second);
}

std::optional<TriangleIdentifier> SprayMeshWrapper::RemoveTriangle(const TriangleIdentifier& identifier,
                                                                   bool recalculate) {
    // Looked up first, because the erase below drops the only link from identifier to slot.
    const std::size_t position = SlotPosition(identifier);
    _indexMapping.erase(identifier);
    _inactiveIndices.push_back(static_cast<std::int32_t>(position));
    // Collapsing the corners to the origin leaves nothing to draw and makes CalculateBounds skip
    // them. The index entries stay as they are, ready for reuse.
    for (std::size_t i = 0; i < 3; ++i) {
        _vertices[position + i] = Vector3::zero;
    }
    _identifiers[position / 3].reset();
    if (recalculate) {
        Recalculate();
    }
    return identifier;
}

// Runs lazily: triangles are freed only as the caller walks the sequence, and stopping early skips
// the rebuild at the end. The point is taken by value because the generator outlives the call
// expression.
base::Generator<TriangleIdentifier> SprayMeshWrapper::RemoveRange(Vector3 point, float radius) {
    for (std::size_t t = 0; t < _indices.size(); t += 3) {
        const auto& identifier = _identifiers[t / 3];
        if (!identifier) {
            continue;
        }
        const Vector3 closest =
            math::Math3D::ClosestPointOnTriangle(_vertices[static_cast<std::size_t>(_indices[t])],
                                                 _vertices[static_cast<std::size_t>(_indices[t + 1])],
                                                 _vertices[static_cast<std::size_t>(_indices[t + 2])], point);
        if (Vector3::Distance(closest, point) < radius) {
            // A copy is needed, since RemoveTriangle empties the very list entry this reference
            // points to and still uses its argument afterwards.
            const TriangleIdentifier freed = *identifier;
            // No rebuild here, or the whole mesh would be refilled for each freed triangle.
            RemoveTriangle(freed, false);
            co_yield freed;
        }
    }
    Recalculate();
}

// Uploads the complete lists, freed slots included, so the cost follows the number of slots ever
// made, not the triangles held. Batch changes before calling it.
void SprayMeshWrapper::Recalculate() {
    if (!_mesh) {
        return;
    }
    _mesh->Clear();
    _mesh->SetVertices(_vertices);
    _mesh->SetTriangles(std::span<const std::int32_t>(_indices));
    _mesh->SetNormals(_normals);
    _mesh->SetColors32(_colors);
    _mesh->setBounds(CalculateBounds());
    _mesh->RecalculateBounds();
}

Bounds SprayMeshWrapper::CalculateBounds() const {
    constexpr float big = std::numeric_limits<float>::max();
    // Starts inverted so that the first counted vertex sets both corners. Vertices (1, 2, 3) and
    // (4, 0, 5) give low (1, 0, 3) and high (4, 2, 5).
    Vector3 low(big, big, big);
    Vector3 high(-big, -big, -big);
    for (const Vector3& vertex : _vertices) {
        // Freed corners would otherwise stretch the box to the origin. A painted vertex that lies
        // there is skipped as well.
        if (vertex.sqrMagnitude() < AtOriginSquared) {
            continue;
        }
        low = Vector3::Min(low, vertex);
        high = Vector3::Max(high, vertex);
    }
    Bounds bounds;
    bounds.SetMinMax(low, high);
    return bounds;
}

void SprayMeshWrapper::ChangeColor(const Color32& color) {
    // Free slots are recoloured too, which has no effect later because AddTriangle writes the
    // colour anew.
    for (auto& entry : _colors) {
        entry = color;
    }
    Recalculate();
}

SprayingTriangle SprayMeshWrapper::ExportTriangle(const TriangleIdentifier& identifier) const {
    const std::size_t position = SlotPosition(identifier);
    const auto engineering = [](const Vector3& v) {
        return math::Extensions::ToLargeEngineeringCoordinates(v);
    };
    // Normals only have y and z swapped, so (0, 1, 0) becomes (0, 0, 1); positions go through the
    // full coordinate conversion.
    const auto direction = [](const Vector3& v) { return math::Vector3D(v.x, v.z, v.y); };
    // One colour is enough, as AddTriangle and ChangeColor give all three corners the same one.
    return SprayingTriangle{engineering(_vertices[position]),
                            engineering(_vertices[position + 1]),
                            engineering(_vertices[position + 2]),
                            direction(_normals[position]),
                            direction(_normals[position + 1]),
                            direction(_normals[position + 2]),
                            _colors[position]};
}

}  // namespace qzr::tools::spraying
