/*
 * Turns a part's shapes or stored meshes into ray colliders and keeps the finished lists in two
 * least-recently-used caches. A request looks in both caches, builds what it needs and did not
 * find, stores the lists again and then yields their colliders one at a time. The lists are shared
 * and constant, so one that is being yielded outlives its removal from the cache. Inside a cache,
 * a linked list holds the order of use and a map holds iterators into it; the two must change
 * together.
 */
#include "interaction/picking/MeshColliderRepository.h"

#include "core/time/Time.h"
#include "interaction/picking/MeshEdgeAndPointDetection.h"
#include "interaction/picking/RaycastColliders.h"
#include "math/conversions/CoordinateConversions.h"

namespace qzr::interaction {

namespace {

using math::types::Vector3;
using Colliders = std::vector<std::shared_ptr<IRaycastCollider>>;

// Appends to the given list without clearing it, so several shapes of one part can fill the same
// list. Each kind of geometry is asked for only after the shape says that it supports it.
void GeneratePrimitiveCollidersFromShape(const math::ShapeDefinition& shape, const ObjectInfo& objectInfo,
                                         std::uint32_t priority, Colliders& colliders) {
    const auto scene = [](const math::Vector3D& v) { return math::Extensions::ToSceneCoordinates(v); };
    if (shape.SupportsCornerPoints()) {
        for (const math::Vector3D& point : shape.GetCornerPoints()) {
            colliders.push_back(std::make_shared<PointRaycastCollider>(scene(point), objectInfo, priority));
        }
    }
    if (shape.SupportsEdges()) {
        for (const math::Polygon3D& polygon : shape.GetEdges()) {
            std::vector<Vector3> points;
            for (const math::Vector3D& v : polygon.Vertices) {
                points.push_back(scene(v));
            }
            // A polygon needs two vertices to span a segment; one with a single vertex or none
            // gives no collider.
            if (points.size() >= 2) {
                colliders.push_back(std::make_shared<EdgeRaycastCollider>(std::move(points), objectInfo,
                                                                          polygon.Type, priority));
            }
        }
    }
    if (shape.SupportsCircles()) {
        // Centre and normal go through the scene conversion, while the radius is only narrowed to
        // float.
        for (const math::Circle3D& circle : shape.GetCircles()) {
            colliders.push_back(std::make_shared<CircleRaycastCollider>(
                scene(circle.Translation), scene(circle.Normal()), static_cast<float>(circle.Radius),
                objectInfo, priority));
        }
    }
}

}  // namespace

// --- cache ---------------------------------------------------------------------------------------

ColliderCache::ColliderCache() {
    // Room for a full cache up front, so filling it does not rehash the map.
    _collidersMapping.reserve(_collidersCacheSize);
}

// A null result means a miss; an empty list is a hit. The found entry gets its new time before
// Cleanup runs, so an entry that was idle for 70 seconds is still returned and kept.
ColliderList ColliderCache::GetCollidersFromCache(core::CacheEntry entry) {
    ColliderList result;
    if (const auto it = _collidersMapping.find(entry); it != _collidersMapping.end()) {
        it->second->_lastUsageTime = core::Time::RealtimeSinceStartup();
        // Splicing moves the node to the front without copying it, and the iterator in the map
        // stays valid.
        _collidersCache.splice(_collidersCache.begin(), _collidersCache, it->second);
        result = it->second->Colliders;
    }
    Cleanup();
    return result;
}

// Removing the old entry first keeps one node per key and spares other entries. With 10000
// entries, storing a known key again leaves 9999 after the removal and evicts nothing, while a new
// key pushes out the one at the back.
void ColliderCache::AddCollidersToCache(core::CacheEntry entry, ColliderList colliders) {
    RemoveFromCollidersCache(entry);
    if (_collidersCache.size() >= _collidersCacheSize) {
        RemoveColliders(std::prev(_collidersCache.end()));
    }
    _collidersCache.push_front({entry, std::move(colliders), core::Time::RealtimeSinceStartup()});
    _collidersMapping[entry] = _collidersCache.begin();
}

// An unknown key is no error; the call then just drops expired entries.
void ColliderCache::RemoveFromCollidersCache(core::CacheEntry entry) {
    if (const auto it = _collidersMapping.find(entry); it != _collidersMapping.end()) {
        RemoveColliders(it->second);
    }
    Cleanup();
}

void ColliderCache::Cleanup() {
    const double now = core::Time::RealtimeSinceStartup();
    // Every use puts its entry at the front with the current time, so the oldest is at the back
    // and the loop can stop at the first one still fresh. At time 100 an entry last used at 40
    // goes, and one last used at 41 stays.
    while (!_collidersCache.empty() && now - _collidersCache.back()._lastUsageTime >= _maxColliderLifetime) {
        RemoveColliders(std::prev(_collidersCache.end()));
    }
}

// The iterator is taken by value because callers pass the one stored in the map, which the first
// erase destroys. The map goes first, since its key is read from the node.
void ColliderCache::RemoveColliders(std::list<EntryWithColliders>::iterator node) {
    _collidersMapping.erase(node->Entry);
    _collidersCache.erase(node);
}

// --- repository ----------------------------------------------------------------------------------

base::Generator<std::shared_ptr<IRaycastCollider>> MeshColliderRepository::GetPartColliders(
    ObjectInfo objectInfo, RaycastMeshData meshData, std::uint32_t priority, ColliderFilter colliderFilter) {
    if (meshData.MeshGroup == nullptr) {
        co_return;
    }
    // Colliders keep the objectInfo and priority of the request that built them, so one key should
    // come with the same values each time.
    const core::CacheEntry key = meshData.MeshGroup->CacheEntry();
    const bool all = colliderFilter == ColliderFilter::All;
    ColliderList primitives = _primitivesColliderCache.GetCollidersFromCache(key);
    ColliderList meshes = _meshColliderCache.GetCollidersFromCache(key);
    if (primitives == nullptr && all) {
        primitives = GeneratePrimitiveColliders(objectInfo, meshData, priority);
    }
    if (meshes == nullptr) {
        meshes = GenerateMeshColliders(objectInfo, meshData, priority);
    }
    // Both lists are stored before the first yield: a caller may stop at an early collider, and
    // code after that point would then not run. Empty lists are stored too, which saves searching
    // the same part again.
    if (all) {
        _primitivesColliderCache.AddCollidersToCache(key, primitives);
    }
    _meshColliderCache.AddCollidersToCache(key, meshes);
    // Null here means a RaycastOnly request that found no primitives in the cache.
    if (primitives != nullptr) {
        for (const auto& collider : *primitives) {
            co_yield collider;
        }
    }
    for (const auto& collider : *meshes) {
        co_yield collider;
    }
}

void MeshColliderRepository::RemoveFromCollidersCache(core::CacheEntry cacheEntry) {
    _primitivesColliderCache.RemoveFromCollidersCache(cacheEntry);
    _meshColliderCache.RemoveFromCollidersCache(cacheEntry);
}

ColliderList MeshColliderRepository::GeneratePrimitiveColliders(const ObjectInfo& objectInfo,
                                                                const RaycastMeshData& meshData,
                                                                std::uint32_t priority) const {
    auto colliders = std::make_shared<Colliders>();
    // Without a shape list, edges and points are detected in the meshes. A list that is present
    // but empty does not fall back to this and gives no primitives.
    if (!meshData.ShapeDefinitions) {
        for (const auto& mesh : meshData.MeshGroup->Meshes()) {
            if (mesh == nullptr) {
                continue;
            }
            // Vertices first, then indices: the one order of mesh locks in the program.
            const auto vertices = mesh->Vertices()->Synchronized();
            const auto indices = mesh->Indices()->Synchronized();
            // Identity, because no shape entry places these meshes; GenerateMeshColliders does the
            // same. The locks last until the end of the iteration, as the spans are read
            // throughout the detection.
            MeshEdgeAndPointDetection::DetectEdgesAndPoints(
                indices.Span(), vertices.Span(), math::types::Matrix4x4::identity, objectInfo, priority,
                [&](std::shared_ptr<IRaycastCollider> collider) {
                    colliders->push_back(std::move(collider));
                });
        }
        return colliders;
    }
    for (const auto& entry : *meshData.ShapeDefinitions) {
        if (entry.ShapeDefinition != nullptr) {
            // The shapes carry their own placement; the entry's transform places only the mesh.
            GeneratePrimitiveCollidersFromShape(*entry.ShapeDefinition, objectInfo, priority, *colliders);
        }
    }
    return colliders;
}

ColliderList MeshColliderRepository::GenerateMeshColliders(const ObjectInfo& objectInfo,
                                                           const RaycastMeshData& meshData,
                                                           std::uint32_t priority) const {
    auto colliders = std::make_shared<Colliders>();
    const auto& meshes = meshData.MeshGroup->Meshes();
    // Mesh i belongs to shape entry i, so skipped meshes must still advance the index.
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        const auto& mesh = meshes[i];
        if (mesh == nullptr || mesh->Indices()->Count() == 0) {
            continue;
        }
        math::types::Matrix4x4 matrix = math::types::Matrix4x4::identity;
        // Meshes past the end of the shape list keep the identity: with three meshes and two
        // entries, the third is left unmoved.
        if (meshData.ShapeDefinitions && i < meshData.ShapeDefinitions->size()) {
            matrix = (*meshData.ShapeDefinitions)[i].Transform.CreateMatrix();
        }
        colliders->push_back(std::make_shared<MeshRaycastCollider>(mesh, objectInfo, matrix, priority));
    }
    return colliders;
}

}  // namespace qzr::interaction
