#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/jobs/JobScope.h"
#include "core/jobs/Routine.h"
#include "engine/scene/Component.h"
#include "model/render/MeshWrapper.h"
#include "model/streaming/MeshRequestResult.h"

namespace qzr::core {
class MemoryController;
}

namespace qzr::model::render {

class IRenderModeController;

// Wrappers waiting for preparation and upload: new ones before changed ones, each once. The passes add to
// it on a worker while the main thread counts and takes, so every member locks.
class AffectedMeshes {
public:
    void AddMeshToCreate(MeshWrapper* wrapper);
    void AddMeshToUpdate(MeshWrapper* wrapper);
    std::size_t Count() const;
    // Fails with "AffectedMeshes is empty" when nothing waits.
    MeshWrapper* GetNextMeshWrapper();
    void Forget(MeshWrapper* wrapper);

private:
    mutable std::mutex _lock;
    std::list<MeshWrapper*> _meshesToUpdate;
    std::list<MeshWrapper*> _meshesToCreate;
    std::unordered_set<MeshWrapper*> _meshesInQueue;
};

// Merges the many small meshes of the model into few large render meshes (the wrappers), so that the
// engine draws few meshes. Clients only queue requests, from any thread; a cycle per few frames applies
// them on a worker (at most 1 s at a time), or merges under-filled wrappers when idle, and then rebuilds
// the changed wrappers on workers and uploads them on the main thread (at most 50 ms a frame, 8 ms as a rule,
// 20 wrappers at a time). Effects become visible a few frames later; no result or error reaches the caller.
class MeshCombiner : public engine::Component {
public:
    static constexpr double MaxTimeToCommit = 1.0;
    static constexpr std::size_t MaximumParallelCommits = 20;
    static constexpr double CommitTimePerFrame = 0.05;
    // What a frame spends on uploads in practice, well inside the budget above, so that the frames stay
    // smooth while a plant streams in; the rest of the uploads go to the next frames.
    static constexpr double CommitTimeTargetPerFrame = 0.008;
    static_assert(CommitTimeTargetPerFrame <= CommitTimePerFrame);
    static constexpr std::int32_t OptimizationThreshold = 61750;

    // `memory`: asked to trim the caches after each batch of requests (none: nothing is asked).
    explicit MeshCombiner(std::shared_ptr<core::MemoryController> memory);
    ~MeshCombiner() override;

    CombinedMeshIdentifier AddMesh(const streaming::MeshWithTransform& meshData,
                                   const math::types::Color32& color,
                                   const TextureIdentifier* textureIdentifier);
    // Every present mesh of the level's group, each placed by its shape's transform, in one hand-over to
    // the queue; one handle per mesh added, in group order.
    std::vector<CombinedMeshIdentifier> AddMeshes(const streaming::MeshRequestResult& level,
                                                  const math::types::Color32& color,
                                                  const TextureIdentifier* textureIdentifier);
    void RemoveMesh(CombinedMeshIdentifier meshIdentifier);
    void SetMeshColor(CombinedMeshIdentifier meshIdentifier, const math::types::Color32& color);
    void SetMeshTexture(CombinedMeshIdentifier meshIdentifier, const TextureIdentifier* textureIdentifier);

    // Something is queued, applied or waiting for upload.
    bool IsWorking() const;
    std::size_t QueuedRequestCount() const;
    // Pieces were added, removed or moved since the last merge of under-filled wrappers.
    bool OptimizationsPossible() const { return _optimizationsPossible; }
    // Every wrapper, for tests and statistics.
    std::vector<const MeshWrapper*> Wrappers() const;
    // The wrappers that hold the pieces of a combined mesh.
    std::vector<const MeshWrapper*> WrappersOf(CombinedMeshIdentifier meshIdentifier) const;
    std::shared_ptr<const CombinerResources> Resources() const { return _resources; }

    // The passes themselves; the per-frame cycle runs them on workers (tests call them directly).
    void ApplyChanges();
    void OptimizeMeshes();

    // Gives the six materials the render mode's values and asks for a new picture.
    void HandleRenderModeUpdate(IRenderModeController& controller);

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    using Key = std::optional<TextureConfiguration>;
    using NewWrappers = std::unordered_map<Key, std::vector<MeshWrapper*>>;

    void Enqueue(ChangeRequest request);
    bool TryDequeue(ChangeRequest& request);
    void ApplyRequest(const ChangeRequest& request, std::unordered_set<MeshWrapper*>& meshesToUpdate,
                      std::vector<MeshWrapper*>& newOrder, NewWrappers& newWrappers);
    MeshWrapper* AddMeshToWrapperWithFreeVertices(const ChangeRequest& request,
                                                  std::vector<MeshWrapper*>& newOrder,
                                                  NewWrappers& newWrappers);
    void RemoveWrapper(MeshWrapper* wrapper);
    core::Routine UpdateRequests();
    core::Routine CommitChanges();

    std::shared_ptr<CombinerResources> _resources;
    std::unordered_map<Key, std::unordered_map<MeshWrapper*, std::unique_ptr<MeshWrapper>>> _meshes;
    // The wrappers that hold the pieces of one combined mesh.
    using MeshWrappers = std::vector<MeshWrapper*>;
    std::unordered_map<CombinedMeshIdentifier, MeshWrappers> _idToPart;
    mutable std::mutex _queueLock;
    std::deque<ChangeRequest> _changeRequests;
    std::atomic<bool> _working{false};
    std::atomic<bool> _optimizationsPossible{false};
    AffectedMeshes _affectedMeshes;
    std::mutex _syncLock;
    bool _isApplierRunning = false;
    std::size_t _commitsRunning = 0;
    core::Routine _cycle;
    std::shared_ptr<core::MemoryController> _memory;
    IRenderModeController* _renderModeController = nullptr;
    core::Event<>::Token _renderModeToken = 0;
    core::JobScope _jobs;
};

}  // namespace qzr::model::render
