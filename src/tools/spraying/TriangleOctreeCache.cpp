/*
 * Builds an octree over a mesh's triangles on a worker and keeps the results in a list ordered by
 * last use, with a map from part to list node for lookup. A miss in GetOctree starts nothing; the
 * caller asks for the build with AddEntry, and the loader's callback brings the octree to
 * OnOctreeBuilt. A part moves from the loading set to the list and map there. List and map must
 * change together, since the map holds iterators into the list.
 */
#include "tools/spraying/TriangleOctreeCache.h"

#include <vector>

#include "core/jobs/AsyncJob.h"
#include "core/jobs/ExecutionController.h"
#include "core/time/Time.h"

namespace qzr::tools::spraying {

using math::types::Bounds;
using math::types::Vector3;

std::shared_ptr<const TriangleOctree> CreateTriangleOctree(const model::streaming::MeshStorage::Mesh& mesh) {
    std::vector<shared::BoundsWithItem<std::int32_t>> items;
    {
        const auto vertices = mesh.Vertices()->Synchronized();
        const auto indices = mesh.Indices()->Synchronized();
        // Leftover indices that form no whole triangle are ignored: 7 indices give a count of 6,
        // so the items are 0 and 3.
        const int count = indices.Count() - indices.Count() % 3;
        items.reserve(static_cast<std::size_t>(count / 3));
        for (int t = 0; t < count; t += 3) {
            const Vector3& a = vertices[indices[t]];
            const Vector3& b = vertices[indices[t + 1]];
            const Vector3& c = vertices[indices[t + 2]];
            Bounds box;
            box.SetMinMax(Vector3::Min(Vector3::Min(a, b), c), Vector3::Max(Vector3::Max(a, b), c));
            items.push_back({box, t});
        }
    }
    if (items.empty()) {
        return nullptr;
    }
    return std::make_shared<const TriangleOctree>(std::move(items));
}

void TriangleOctreeCacheEntry::RefreshLastUsage() {
    _lastUsageTime = static_cast<float>(core::Time::RealtimeSinceStartup());
}

bool TriangleOctreeCacheEntry::IsValid() const {
    // The comparison is strict, so an entry idle for exactly the maximum lifetime has expired.
    return static_cast<float>(core::Time::RealtimeSinceStartup()) - _lastUsageTime <
           TriangleOctreeCache::_maxLifetime;
}

namespace {
class OctreeBuild final : public core::AsyncJob {
public:
    explicit OctreeBuild(std::shared_ptr<const model::streaming::MeshStorage::Mesh> mesh)
        : _mesh(std::move(mesh)) {}
    std::shared_ptr<const TriangleOctree> Result;

protected:
    void Work() override { Result = CreateTriangleOctree(*_mesh); }

private:
    std::shared_ptr<const model::streaming::MeshStorage::Mesh> _mesh;
};
}  // namespace

TriangleOctreeLoader::TriangleOctreeLoader(
    std::shared_ptr<const model::streaming::MeshStorage::Mesh> mesh,
    std::function<void(std::shared_ptr<const TriangleOctree>)> callback)
    : _mesh(std::move(mesh)), _callback(std::move(callback)) {}

core::Routine TriangleOctreeLoader::Execute() {
    _isRunning = true;
    _isFinished = false;
    auto build = std::make_shared<OctreeBuild>(_mesh);
    build->WakeFramesWhenDone();
    build->Start();
    // The routine waits here until the job ends; Result is written by the worker and may be read
    // only after this.
    co_yield *build;
    _mesh.reset();
    if (_callback) {
        _callback(build->Result);
    }
    _isRunning = false;
    _isFinished = true;
}

TriangleOctreeCache::TriangleOctreeCache() {
    _octreeMapping.reserve(_maxSize);
}

TriangleOctreeCache::~TriangleOctreeCache() = default;

std::shared_ptr<const TriangleOctree> TriangleOctreeCache::GetOctree(
    const model::streaming::PartIdentifier& part) {
    std::shared_ptr<const TriangleOctree> result;
    const auto it = _octreeMapping.find(part);
    if (it != _octreeMapping.end()) {
        // Refreshing before Cleanup revives an entry found past its lifetime instead of dropping
        // it.
        it->second->RefreshLastUsage();
        // Splicing relinks the node without invalidating its iterator, so the map needs no update.
        _octreeCache.splice(_octreeCache.begin(), _octreeCache, it->second);
        result = it->second->Octree;
    }
    Cleanup();
    return result;
}

void TriangleOctreeCache::AddEntry(const model::streaming::PartIdentifier& part,
                                   std::shared_ptr<const model::streaming::MeshStorage::Mesh> mesh) {
    // Expired entries go first, or a stale one would count as cached and block the rebuild.
    Cleanup();
    if (!mesh || _loadingOctrees.contains(part) || _octreeMapping.contains(part)) {
        return;
    }
    _loadingOctrees.insert(part);
    const std::weak_ptr<bool> alive = _alive;
    auto loader = std::make_shared<TriangleOctreeLoader>(
        std::move(mesh), [this, alive, part](std::shared_ptr<const TriangleOctree> octree) {
            // The captured this may be touched only while the cache still holds its token.
            if (!alive.expired()) {
                OnOctreeBuilt(part, std::move(octree));
            }
        });
    // The loader is a parameter, not a capture, so it lives in the coroutine's frame while Execute
    // runs on it.
    core::ExecutionController::StartRoutine([](std::shared_ptr<TriangleOctreeLoader> owner) -> core::Routine {
        core::Routine run = owner->Execute();
        co_yield std::move(run);
    }(std::move(loader)));
}

void TriangleOctreeCache::OnOctreeBuilt(const model::streaming::PartIdentifier& part,
                                        std::shared_ptr<const TriangleOctree> octree) {
    _loadingOctrees.erase(part);
    // An older entry of the same part goes before the size check, so that replacing it in a full
    // cache evicts no other part.
    if (const auto known = _octreeMapping.find(part); known != _octreeMapping.end()) {
        RemoveEntry(known->second);
    }
    if (_octreeMapping.size() >= _maxSize) {
        RemoveEntry(std::prev(_octreeCache.end()));
    }
    // A null octree is stored too, which keeps AddEntry from building again for that part until
    // the entry goes.
    TriangleOctreeCacheEntry entry{part, std::move(octree)};
    entry.RefreshLastUsage();
    _octreeCache.push_front(std::move(entry));
    _octreeMapping[part] = _octreeCache.begin();
}

void TriangleOctreeCache::Cleanup() {
    // Used and new entries both go to the front, so the back is the oldest and the loop can stop
    // at the first valid one.
    while (!_octreeCache.empty() && !_octreeCache.back().IsValid()) {
        RemoveEntry(std::prev(_octreeCache.end()));
    }
}

void TriangleOctreeCache::RemoveEntry(Node node) {
    // The map goes first, because its key is read from the node that the next line destroys.
    _octreeMapping.erase(node->PartIdentifier);
    _octreeCache.erase(node);
}

}  // namespace qzr::tools::spraying
