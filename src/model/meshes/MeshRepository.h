#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "base/Generator.h"
#include "core/jobs/CancellationToken.h"
#include "core/jobs/JobScope.h"
#include "core/state/GuiStateHandler.h"
#include "model/elements/ElementStorage.h"
#include "model/files/ProceduralMeshCache.h"
#include "model/ids/MeshIdentifier.h"
#include "model/ids/NodeIdentifier.h"
#include "model/meshes/MeshRepositorySources.h"
#include "model/streaming/IShapeStorage.h"
#include "model/streaming/ItemCache.h"
#include "model/streaming/MeshIdentifierSet.h"
#include "model/streaming/MeshRequestResult.h"
#include "shared/io/ChunkedStream.h"

namespace qzr::model {
class ModelFilePathProvider;
class OctreeRepository;
class ProjectInfoRepository;
}  // namespace qzr::model

namespace qzr::model::meshes {

// Turns wanted levels of parts into finished meshes and streams them back as they become ready: from the
// cache of finished results, from the shapes of procedural parts that are already loaded, from the cache
// of raw node files, or by downloading node files, decoding them on workers and meshing procedural shapes
// in batches. Both request operations are lazy streams; an empty element asks the consumer to let one
// frame pass before it asks again. Runs on the main thread; the heavy steps are worker jobs.
class MeshRepository {
public:
    static constexpr int MaxActiveDownloads = 8;
    static constexpr int MaxActiveUnzips = 8;
    static constexpr int MaxActiveProceduralConverts = 8;
    static constexpr std::size_t MaxProceduralMeshesPerConversionGroup = 2000;
    // The longest a pass over the streams may run before it lets a frame pass.
    static constexpr double MaxTimeForPassSeconds = 10.0;
    // Main-thread time one frame may spend in a stream: the pass limit alone would let a frame freeze
    // the view for seconds while many results arrive at once.
    static constexpr double FrameBudgetSeconds = 0.008;

    struct RepositoryNodeModel {
        shared::ChunkedData NodeData;
        streaming::NodeIdentifier NodeIdentifier;
        friend bool operator==(const RepositoryNodeModel& a, const RepositoryNodeModel& b) {
            return a.NodeIdentifier == b.NodeIdentifier;
        }
    };

    using MeshMemoryCache = streaming::ItemCache<streaming::MeshIdentifier, streaming::MeshRequestResult>;
    using RepositoryNodeCache = streaming::ItemCache<streaming::NodeIdentifier, RepositoryNodeModel>;

    // Reads the package through `sources` (missing paths or mesh storage are an InvalidOperationError).
    // Both caches start with the GUI state's sizes (capacity 0 without it) and follow the values
    // MeshMemoryCacheSize (triangles) and ModelMemoryCacheSize (bytes).
    MeshRepository(std::shared_ptr<const OctreeRepository> octreeRepository,
                   std::shared_ptr<elements::ElementStorage> elementStorage,
                   std::shared_ptr<IProceduralMeshCache> meshCache,
                   std::shared_ptr<const streaming::IShapeStorage> shapeStorage,
                   MeshRepositorySources sources);
    ~MeshRepository();
    MeshRepository(const MeshRepository&) = delete;
    MeshRepository& operator=(const MeshRepository&) = delete;

    // Skips the repository's queued worker jobs and waits for its running ones; from then on its streams
    // end without results. The destructor does it too, but the owner of the shape storage calls it
    // before it goes, since a stream may keep the repository beyond it.
    void StopJobs();

    // Identifiers served from the result cache are removed from `requests`. Every identifier yields at
    // most one result, in no fixed order; those that cannot be served yield none.
    base::Generator<std::optional<streaming::MeshRequestResult>> RequestMeshes(
        std::shared_ptr<streaming::MeshIdentifierSet> requests,
        std::shared_ptr<core::CancellationToken> cancellationToken);
    // The node stage alone: the levels of mesh-node parts with their decoded mesh, and those of procedural
    // parts with their shapes, not yet meshed (no group). Identifiers served from the shape storage are
    // removed from `requests`.
    base::Generator<std::optional<streaming::MeshRequestResult>> RequestMeshesInputData(
        std::shared_ptr<streaming::MeshIdentifierSet> requests,
        std::shared_ptr<core::CancellationToken> cancellationToken);

    // Called when a stream ends with wanted levels it could not serve (a failed download, a damaged node
    // file, a part missing from its node): the package may have been replaced while the model was open.
    void SetMissingMeshesHandler(std::function<void()> handler) { _onMissingMeshes = std::move(handler); }

    // True when more than the pass limit has passed since `start`.
    static bool MaxTimeForFrameReached(std::chrono::steady_clock::time_point start);
    // True when the frame budget is spent or the pass limit reached.
    static bool FrameBudgetReached(std::chrono::steady_clock::time_point start);

    MeshMemoryCache& MeshMemoryCacheForTests() { return _meshMemoryCache; }
    RepositoryNodeCache& RepositoryNodeCacheForTests() { return _repositoryNodeCache; }

private:
    struct RequestGroup;
    class FileToDownloadWithMeshRequests;
    class FileToUnzipWithMeshRequests;
    class ProceduralObjectsToConvert;
    class NodeStage;

    void GuiStateHandler_OnGuiStateChanged(const core::GuiStateChangedEventArgs& args);
    std::vector<RequestGroup> GroupRequestsByFile(const streaming::MeshIdentifierSet& requests) const;
    // On a worker: moves the levels the shape storage serves out of `requests` into `stored`, and groups the
    // rest by node file, cached ones to decode and the others to download.
    void PlanNodes(streaming::MeshIdentifierSet& requests, std::vector<streaming::MeshRequestResult>& stored,
                   std::deque<std::shared_ptr<FileToDownloadWithMeshRequests>>& nodesToLoad,
                   std::deque<std::shared_ptr<FileToUnzipWithMeshRequests>>& nodesToUnzip);
    streaming::NodeIdentifier GetNodeIdentifier(const streaming::PartIdentifier& part,
                                                std::int32_t lod) const;

    std::shared_ptr<const ModelFilePathProvider> _modelFilePathProvider;
    std::shared_ptr<const OctreeRepository> _octreeRepository;
    std::shared_ptr<const ProjectInfoRepository> _projectInfoRepository;
    RepositoryNodeCache _repositoryNodeCache;
    MeshMemoryCache _meshMemoryCache;
    std::shared_ptr<streaming::MeshStorage> _meshStorage;
    std::shared_ptr<elements::ElementStorage> _elementStorage;
    std::shared_ptr<IProceduralMeshCache> _meshCache;
    std::shared_ptr<const streaming::IShapeStorage> _shapeStorage;
    std::optional<core::GuiStateHandler::ChangedEvent::Token> _guiStateToken;
    std::function<void()> _onMissingMeshes;
    core::ExecutionController* _executor = nullptr;
    core::JobScope _jobs;
};

}  // namespace qzr::model::meshes
