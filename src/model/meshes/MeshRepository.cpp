/*
 * Serves requested part levels as a lazy stream that the main thread pulls, with the slow steps
 * run as worker jobs. A request first takes what the finished-result cache holds, and the rest
 * goes through NodeStage, which plans on a worker and then polls downloads and decodes one step at
 * a time. Mesh records leave from there directly, while procedural ones are queued, meshed in
 * batches and then sent out. The request set is shared along the way and shrinks as levels are
 * served from memory. Workers fill shared state without a lock, so the main thread reads it only
 * after the job reports that it is done.
 */
#include "model/meshes/MeshRepository.h"

#include <atomic>
#include <deque>
#include <list>
#include <string>

#include "base/Errors.h"
#include "core/jobs/AsyncJob.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Format.h"
#include "model/files/MeshNodeUnzipAsyncJob.h"
#include "model/files/ModelFilePathProvider.h"
#include "model/files/OctreeRepository.h"
#include "model/files/ProceduralNodeUnzipAsyncJob.h"
#include "model/files/ProceduralObjectToAppMeshConverter.h"
#include "model/files/ProjectInfoRepository.h"
#include "platform/access/FileDownload.h"
#include "platform/access/RequestPath.h"
#include "shared/io/ChunkedStream.h"

namespace qzr::model::meshes {

using streaming::MeshIdentifier;
using streaming::MeshIdentifierSet;
using streaming::MeshRequestResult;
using streaming::NodeIdentifier;
using streaming::NodeType;
using streaming::PartIdentifier;
using Clock = std::chrono::steady_clock;

// The wanted levels that one node file serves.
struct MeshRepository::RequestGroup {
    // Keyed by part, because one node can hold several wanted levels of the same part. The map is
    // held by pointer so that the decode filter and the code that matches the results share one
    // instance.
    std::shared_ptr<std::unordered_map<PartIdentifier, std::vector<MeshIdentifier>>> MeshRequests =
        std::make_shared<std::unordered_map<PartIdentifier, std::vector<MeshIdentifier>>>();
    streaming::NodeIdentifier NodeIdentifier;
};

// Keeps a download together with the requests waiting for it, so that they can move on to the
// decode when the bytes arrive.
class MeshRepository::FileToDownloadWithMeshRequests {
public:
    // The bytes callback is empty because NodeStage::Step polls IsFinished and then reads Result.
    FileToDownloadWithMeshRequests(RequestGroup group, const platform::RequestPath& path)
        : Group(std::move(group)),
          FileDownloader(std::make_shared<platform::FileDownload>(
              std::make_shared<platform::RequestPath>(path), platform::FileDownload::BytesCallback{})) {}
    RequestGroup Group;
    std::shared_ptr<platform::FileDownload> FileDownloader;
};

// One queued or running decode of a node file, keeping only the requested parts. The worker that decodes
// the node also turns each decoded part into one record per requested level of it, so the records are
// what the main thread takes from it.
class MeshRepository::FileToUnzipWithMeshRequests {
public:
    // Prepares the decode without running it. This happens on the planning worker for cached nodes
    // and on the main thread for downloaded ones.
    FileToUnzipWithMeshRequests(shared::ChunkedData nodeData, const MeshRepository& repository,
                                RequestGroup group)
        : _state(std::make_shared<State>()) {
        // Only the map is moved out of the group; its NodeIdentifier is still needed below for the
        // node type and the file name.
        _state->meshRequests = std::move(group.MeshRequests);
        auto requests = _state->meshRequests;
        // The filter holds its own pointer to the map, so it stays usable for as long as the
        // decode job keeps the filter.
        auto filter = [requests](const PartIdentifier& part) { return requests->contains(part); };
        auto stream = std::make_shared<shared::ChunkedStream>(std::move(nodeData));
        const NodeType nodeType = group.NodeIdentifier.NodeType;
        switch (nodeType) {
            case NodeType::Procedural:
                _state->proceduralUnzipJob = std::make_shared<ProceduralNodeUnzipAsyncJob>(
                    stream, repository._elementStorage, repository._meshCache, filter);
                break;
            case NodeType::Mesh:
                _state->meshUnzipJob = std::make_shared<MeshNodeUnzipAsyncJob>(
                    stream, repository._meshStorage, repository._elementStorage,
                    repository._projectInfoRepository, filter);
                break;
            // No job is created here, so Start does nothing, IsDone is true at once and the result
            // is empty. The requests of this node then count as missing at the end of the stage.
            default:
                core::Logger().LogError("Unknown node type " + std::to_string(static_cast<int>(nodeType)));
                break;
        }
        if (repository._modelFilePathProvider != nullptr) {
            const auto name =
                repository._modelFilePathProvider->GetOctreeNodeFilePath(group.NodeIdentifier).Url;
            if (_state->meshUnzipJob) {
                _state->meshUnzipJob->FileName = name;
            } else if (_state->proceduralUnzipJob) {
                _state->proceduralUnzipJob->FileName = name;
            }
        }
    }

    // The job holds the state rather than this object, so the decode can finish even if the stream
    // that started it has been dropped.
    void Start(core::JobScope& jobs) {
        if (_state->meshUnzipJob || _state->proceduralUnzipJob) {
            _job = jobs.Start([state = _state] { state->Decode(); });
        }
    }
    // Also true before Start, so the answer is meaningful only for entries that were started;
    // NodeStage starts each one before it puts it on the active list.
    bool IsDone() const { return _job == nullptr || _job->IsDone(); }
    // For each decoded part in file order, one record per requested level of it, in request order. Taken
    // once IsDone.
    std::vector<MeshRequestResult> TakeResult() { return std::move(_state->result); }

private:
    // Shared by the worker and the main thread. The worker alone writes `result` until the job is
    // done, and the main thread takes it afterwards.
    struct State {
        std::shared_ptr<std::unordered_map<PartIdentifier, std::vector<MeshIdentifier>>> meshRequests;
        std::shared_ptr<MeshNodeUnzipAsyncJob> meshUnzipJob;
        std::shared_ptr<ProceduralNodeUnzipAsyncJob> proceduralUnzipJob;
        std::vector<MeshRequestResult> result;

        // On the worker: the decode (a failure is logged by the job and leaves no part), then the records.
        void Decode() {
            if (meshUnzipJob) {
                // Runs the decode inline, since this is already a worker job; the records below
                // can then be built from its result right away.
                meshUnzipJob->RunOnThisThread();
                for (const AppMeshObject& part : meshUnzipJob->Result()) {
                    if (auto it = meshRequests->find(part.PartIdentifier); it != meshRequests->end()) {
                        // A part wanted at levels 0 and 1 of the same node is decoded once and
                        // gives two records, one under each identifier.
                        for (const MeshIdentifier& id : it->second) {
                            result.emplace_back(id, part.Mesh);
                        }
                    }
                }
            } else if (proceduralUnzipJob) {
                proceduralUnzipJob->RunOnThisThread();
                for (const streaming::ShapeDefinitionObject& part : proceduralUnzipJob->Result()) {
                    if (auto it = meshRequests->find(part.PartIdentifier); it != meshRequests->end()) {
                        for (const MeshIdentifier& id : it->second) {
                            result.emplace_back(id, part.ShapeDefinitions);
                        }
                    }
                }
            }
        }
    };
    std::shared_ptr<State> _state;
    std::shared_ptr<core::AsyncJob> _job;
};

// One batch of procedural levels meshed on a worker: each record gets its group. A batch that fails keeps
// what it meshed before.
class MeshRepository::ProceduralObjectsToConvert {
public:
    // Builds the job but leaves it idle until Start. The job holds the octree and the mesh cache
    // by shared pointer, so both outlive a batch that is still running.
    ProceduralObjectsToConvert(std::vector<MeshRequestResult> levels,
                               std::shared_ptr<const OctreeRepository> octreeRepository,
                               std::shared_ptr<IProceduralMeshCache> meshCache)
        : _state(std::make_shared<State>()) {
        _state->levels = std::move(levels);
        _convertJob = std::make_shared<core::VoidAsyncJob>(
            [state = _state, octree = std::move(octreeRepository), cache = std::move(meshCache)] {
                const ProceduralObjectToAppMeshConverter converter(*octree, cache);
                for (MeshRequestResult& level : state->levels) {
                    level.MeshGroup = std::make_shared<streaming::MeshGroup>(converter.ConvertPartToMeshes(
                        level.MeshIdentifier.Lod, streaming::ShapeList::Shapes(level.ShapeDefinitions)));
                    // Counted after the group is stored, so the first `converted` levels are
                    // exactly those with a group. If the third of five levels throws, the count
                    // stays at 2.
                    ++state->converted;
                }
            });
    }
    void Start(core::JobScope& jobs) { jobs.Start(_convertJob); }
    bool IsDone() const { return _convertJob->IsDone(); }
    // The meshed levels; read only once IsDone.
    std::vector<MeshRequestResult> TakeResult() {
        _state->levels.resize(_state->converted);
        return std::move(_state->levels);
    }

private:
    struct State {
        std::vector<MeshRequestResult> levels;
        std::size_t converted = 0;
    };
    std::shared_ptr<State> _state;
    std::shared_ptr<core::VoidAsyncJob> _convertJob;
};

// Each cache gets two functions, one for the weight of an item and one for its key. Node files
// weigh their byte length and finished results their triangle count; an item without data or group
// weighs 0.
MeshRepository::MeshRepository(std::shared_ptr<const OctreeRepository> octreeRepository,
                               std::shared_ptr<elements::ElementStorage> elementStorage,
                               std::shared_ptr<IProceduralMeshCache> meshCache,
                               std::shared_ptr<const streaming::IShapeStorage> shapeStorage,
                               MeshRepositorySources sources)
    : _octreeRepository(std::move(octreeRepository)),
      _repositoryNodeCache(
          [](const RepositoryNodeModel& node) { return node.NodeData ? node.NodeData->Length : 0; },
          [](const RepositoryNodeModel& node) { return node.NodeIdentifier; }),
      _meshMemoryCache(
          [](const MeshRequestResult& result) -> std::int64_t {
              return result.MeshGroup ? result.MeshGroup->TrianglesCount() : 0;
          },
          [](const MeshRequestResult& result) { return result.MeshIdentifier; }),
      _elementStorage(std::move(elementStorage)),
      _meshCache(std::move(meshCache)),
      _shapeStorage(std::move(shapeStorage)) {
    _modelFilePathProvider = std::move(sources.Paths);
    _meshStorage = std::move(sources.MeshStorage);
    _executor = sources.Executor;
    // The members are tested, not the parameters, which have been moved from by now. The shape
    // storage may be null, which makes planning skip it, and the executor is looked at only when a
    // download has to start.
    if (_modelFilePathProvider == nullptr || _meshStorage == nullptr || _octreeRepository == nullptr ||
        _elementStorage == nullptr) {
        throw base::InvalidOperationError(
            "The mesh repository needs the model file paths, the mesh storage, the octree and the elements");
    }
    // Shared: the unzip jobs read it on workers, which may outlast the package's installation.
    _projectInfoRepository =
        sources.ProjectInfo ? std::move(sources.ProjectInfo) : std::make_shared<ProjectInfoRepository>();
    if (const core::GuiStateHandler* gui = sources.GuiState) {
        // Capacities set before the repository existed apply at once.
        _meshMemoryCache.SetMaxValue(gui->GetValue<std::int64_t>(core::ConfigKey::MeshMemoryCacheSize));
        _repositoryNodeCache.SetMaxValue(gui->GetValue<std::int64_t>(core::ConfigKey::ModelMemoryCacheSize));
    }
    // The event is static and the handler captures `this`, so the token is kept for the
    // destructor. Subscribing comes after the checks that throw, so a failed construction leaves
    // no handler behind.
    _guiStateToken = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& args) {
            GuiStateHandler_OnGuiStateChanged(args);
        });
}

// Jobs go first: they use the caches and storages of this object through `this` or a reference,
// and must be over before the members are destroyed.
MeshRepository::~MeshRepository() {
    StopJobs();
    if (_guiStateToken) {
        core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(*_guiStateToken);
    }
}

void MeshRepository::StopJobs() {
    _jobs.StopAndWait();
}

// Applies a new capacity to the cache it belongs to; other keys change nothing here.
void MeshRepository::GuiStateHandler_OnGuiStateChanged(const core::GuiStateChangedEventArgs& args) {
    if (args.Key == core::ConfigKey::MeshMemoryCacheSize) {
        _meshMemoryCache.SetMaxValue(args.GetNewValue<std::int64_t>());
    } else if (args.Key == core::ConfigKey::ModelMemoryCacheSize) {
        _repositoryNodeCache.SetMaxValue(args.GetNewValue<std::int64_t>());
    }
}

bool MeshRepository::MaxTimeForFrameReached(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count() > MaxTimeForPassSeconds;
}

// With a budget of 0.008 s, a start 5 ms ago gives false and one 9 ms ago gives true. Callers set
// `start` again after they let a frame pass.
bool MeshRepository::FrameBudgetReached(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count() > FrameBudgetSeconds ||
           MaxTimeForFrameReached(start);
}

// The node depends on the level as well as the part, so two levels of one part can come from
// different files.
NodeIdentifier MeshRepository::GetNodeIdentifier(const PartIdentifier& part, std::int32_t lod) const {
    return _elementStorage->GetElementProperties(part.ElementIdentifier)
        .GetPartNodeIdentifier(part.PartId, lod);
}

std::vector<MeshRepository::RequestGroup> MeshRepository::GroupRequestsByFile(
    const MeshIdentifierSet& requests) const {
    // Groups stand in the order in which their nodes first appear among the requests. The map
    // stores positions rather than pointers, because the vector moves its elements when it grows.
    std::vector<RequestGroup> groups;
    std::unordered_map<NodeIdentifier, std::size_t> groupIndex;
    for (const MeshIdentifier& id : requests) {
        const NodeIdentifier node = GetNodeIdentifier(id.PartIdentifier, id.Lod);
        // The size is read before the push below, so it is the position the new group will get:
        // the first node maps to 0, the next new one to 1. A known node keeps its old position.
        auto [it, added] = groupIndex.try_emplace(node, groups.size());
        if (added) {
            groups.push_back(RequestGroup{});
            groups.back().NodeIdentifier = node;
        }
        (*groups[it->second].MeshRequests)[id.PartIdentifier].push_back(id);
    }
    return groups;
}

// The node stage of one request: the shapes the shape storage holds, then the node files, from the node
// cache or downloaded, decoded on workers with bounded parallelism. Its records come out as they are ready:
// mesh-node levels with their group, procedural ones with their shapes only. Main thread, except the plan.
class MeshRepository::NodeStage {
public:
    // The requests must not be null. Their number is taken now because planning removes levels
    // from the same set, and ReportMissing needs the full number.
    NodeStage(MeshRepository& repository, std::shared_ptr<MeshIdentifierSet> requests,
              std::shared_ptr<core::CancellationToken> token)
        : _repository(repository),
          _requests(std::move(requests)),
          _token(std::move(token)),
          _requestsCount(_requests->Count()),
          _plan(std::make_shared<Plan>()) {}

    // Starts the plan on a worker: the levels the shape storage serves leave `requests`, the others are
    // grouped by node file. Nothing to plan (no request, or cancelled) starts nothing.
    std::shared_ptr<core::AsyncJob> StartPlan() {
        if (_requestsCount == 0 || _token->Cancel) {
            return nullptr;
        }
        // The job shares the requests and the plan, so a dropped stage does not pull them away
        // from the worker. The repository is held by reference, which StopJobs covers by waiting
        // for running jobs.
        return _repository._jobs.Start([&repository = _repository, requests = _requests, plan = _plan] {
            repository.PlanNodes(*requests, plan->ready, plan->nodesToLoad, plan->nodesToUnzip);
        });
    }

    // One step of the downloads and decodes: appends the records that are ready to `ready`. False, with
    // nothing appended, once every node is through or the request is cancelled; a stage that went through
    // without serving every level then reports the missing ones.
    bool Step(std::deque<MeshRequestResult>& ready) {
        if (_token->Cancel || _repository._jobs.IsStopping()) {
            return false;
        }
        // The plan is read without a lock, so the job from StartPlan must be done before the first
        // step. If StartPlan returned null for an empty request, the lists are empty and the stage
        // ends at once with nothing to report.
        auto& nodesToLoad = _plan->nodesToLoad;
        auto& nodesToUnzip = _plan->nodesToUnzip;
        if (_plan->ready.empty() && nodesToLoad.empty() && nodesToUnzip.empty() && _activeLoads.empty() &&
            _activeUnzips.empty()) {
            // Guards against a second report if Step is called again after the end.
            if (!_finished) {
                _finished = true;
                ReportMissing();
            }
            return false;
        }
        for (MeshRequestResult& level : _plan->ready) {
            ++_returned;
            ready.push_back(std::move(level));
        }
        _plan->ready.clear();
        // Finished decodes.
        for (auto it = _activeUnzips.begin(); it != _activeUnzips.end();) {
            if (!(*it)->IsDone()) {
                ++it;
                continue;
            }
            for (MeshRequestResult& level : (*it)->TakeResult()) {
                ++_returned;
                ready.push_back(std::move(level));
            }
            it = _activeUnzips.erase(it);
        }
        // Finished downloads: a failed one has no data and its requests stay unserved.
        for (auto it = _activeLoads.begin(); it != _activeLoads.end();) {
            if (!(*it)->FileDownloader->IsFinished()) {
                ++it;
                continue;
            }
            // This copy keeps the download, and the data it holds, alive after the list entry is
            // erased.
            auto load = *it;
            it = _activeLoads.erase(it);
            const shared::ChunkedData& data = load->FileDownloader->Result();
            if (data && data->Length == 0) {
                // Read, but holding nothing: a damaged package rather than a failed transfer.
                const std::string name = _repository._modelFilePathProvider != nullptr
                                             ? _repository._modelFilePathProvider
                                                   ->GetOctreeNodeFilePath(load->Group.NodeIdentifier)
                                                   .Url
                                             : std::to_string(load->Group.NodeIdentifier.NodeId);
                core::Logger().LogError("The node file " + name + " is empty");
                continue;
            }
            if (!data) {
                continue;
            }
            // Caches the raw file so that a later request for this node can skip the download. It
            // must come before the next statement, which moves the group and its identifier away.
            _repository._repositoryNodeCache.CacheItem(RepositoryNodeModel{data, load->Group.NodeIdentifier});
            nodesToUnzip.push_back(
                std::make_shared<FileToUnzipWithMeshRequests>(data, _repository, std::move(load->Group)));
        }
        // New downloads, while fewer than the limit run and the decodes keep up.
        while (!nodesToLoad.empty() && static_cast<int>(_activeLoads.size()) < MaxActiveDownloads &&
               static_cast<int>(nodesToUnzip.size()) < MaxActiveUnzips) {
            auto load = std::move(nodesToLoad.front());
            nodesToLoad.pop_front();
            if (core::ExecutionController* executor = _repository._executor) {
                executor->EnqueueJob(load->FileDownloader);
            } else {
                throw base::InvalidOperationError(
                    "Node files are downloaded by the job executor, which is gone");
            }
            _activeLoads.push_back(std::move(load));
        }
        // New decodes.
        while (!nodesToUnzip.empty() && static_cast<int>(_activeUnzips.size()) < MaxActiveUnzips) {
            auto unzip = std::move(nodesToUnzip.front());
            nodesToUnzip.pop_front();
            unzip->Start(_repository._jobs);
            _activeUnzips.push_back(std::move(unzip));
        }
        // True means that more may come, even if nothing was appended. The step that collects the
        // last decode also returns true, and the call after it finds everything empty and ends the
        // stage.
        return true;
    }

private:
    // Written by the planning worker, then used by the main thread alone once that job is done.
    struct Plan {
        std::vector<MeshRequestResult> ready;
        std::deque<std::shared_ptr<FileToDownloadWithMeshRequests>> nodesToLoad;
        std::deque<std::shared_ptr<FileToUnzipWithMeshRequests>> nodesToUnzip;
    };

    // Compares the records handed out with the number requested. With 10 levels wanted, 2 from the
    // shape storage and 7 from decodes, it logs 9 of 10 and calls the handler if one is set.
    void ReportMissing() const {
        if (_returned == _requestsCount) {
            return;
        }
        core::Logger().LogError(
            core::Format("MeshRepository was unable to download all requested meshes ({0} of {1} downloaded)",
                         _returned, _requestsCount));
        if (_repository._onMissingMeshes) {
            _repository._onMissingMeshes();
        }
    }

    MeshRepository& _repository;
    std::shared_ptr<MeshIdentifierSet> _requests;
    std::shared_ptr<core::CancellationToken> _token;
    // Initialised from `_requests`, so it has to be declared after it; the constructor parameter
    // is already moved from at that point.
    const std::size_t _requestsCount;
    std::shared_ptr<Plan> _plan;
    std::list<std::shared_ptr<FileToUnzipWithMeshRequests>> _activeUnzips;
    std::list<std::shared_ptr<FileToDownloadWithMeshRequests>> _activeLoads;
    // Counts records as they leave this stage, when procedural ones have shapes but are not meshed
    // yet.
    std::size_t _returned = 0;
    bool _finished = false;
};

void MeshRepository::PlanNodes(MeshIdentifierSet& requests, std::vector<MeshRequestResult>& stored,
                               std::deque<std::shared_ptr<FileToDownloadWithMeshRequests>>& nodesToLoad,
                               std::deque<std::shared_ptr<FileToUnzipWithMeshRequests>>& nodesToUnzip) {
    if (_shapeStorage != nullptr) {
        for (auto it = requests.begin(); it != requests.end();) {
            // Stopping leaves the plan incomplete. That has no effect on the results, since Step
            // checks for stopping before it looks at the plan.
            if (_jobs.IsStopping()) {
                return;
            }
            // The identifier is copied and the iterator moved on before Remove, which erases the
            // element the iterator pointed at.
            const MeshIdentifier id = *it;
            ++it;
            // The lookup uses the part alone, so shapes in storage serve every requested level of
            // it. The level comes into play later, when the shapes are meshed.
            if (auto shapes = _shapeStorage->GetShapeDefinitions(id.PartIdentifier)) {
                requests.Remove(id);
                stored.emplace_back(id, std::move(shapes));
            }
        }
    }
    if (_jobs.IsStopping()) {
        return;
    }
    for (RequestGroup& group : GroupRequestsByFile(requests)) {
        RepositoryNodeModel node;
        if (_repositoryNodeCache.TryGetItemFromCache(group.NodeIdentifier, node)) {
            // The type and file name of the decode follow the identifier under which the bytes
            // were cached.
            group.NodeIdentifier = node.NodeIdentifier;
            nodesToUnzip.push_back(
                std::make_shared<FileToUnzipWithMeshRequests>(node.NodeData, *this, std::move(group)));
        } else {
            const auto path = _modelFilePathProvider->GetOctreeNodeFilePath(group.NodeIdentifier);
            nodesToLoad.push_back(std::make_shared<FileToDownloadWithMeshRequests>(std::move(group), path));
        }
    }
}

// The parameters are taken by value because the body runs only when the stream is pulled, and they
// must live as long as it does. `requests` must not be null.
base::Generator<std::optional<MeshRequestResult>> MeshRepository::RequestMeshes(
    std::shared_ptr<MeshIdentifierSet> requests, std::shared_ptr<core::CancellationToken> token) {
    if (token == nullptr) {
        token = std::make_shared<core::CancellationToken>();
    }
    auto cached = std::make_shared<std::vector<MeshRequestResult>>();
    {
        // The lookups run on a worker that changes `requests`, so the stream leaves the set alone
        // until the job is done and yields an empty element per poll meanwhile.
        auto job = _jobs.Start([this, requests, cached] {
            for (auto it = requests->begin(); it != requests->end() && !_jobs.IsStopping();) {
                const MeshIdentifier id = *it;
                ++it;
                MeshRequestResult result;
                if (_meshMemoryCache.TryGetItemFromCache(id, result)) {
                    requests->Remove(id);
                    cached->push_back(std::move(result));
                }
            }
        });
        while (!job->IsDone()) {
            co_yield std::nullopt;
        }
    }
    // The lookup job may have stopped halfway, so what it found is dropped.
    if (_jobs.IsStopping()) {
        co_return;
    }
    // Results arrive in bulk from the cache and from finished batches: each frame takes its budget of them.
    auto start = Clock::now();
    // The clock also runs while the consumer handles a yielded element, so slow handling uses up
    // the budget too. It restarts after the empty element, when a new frame has begun.
    for (auto& result : *cached) {
        co_yield std::optional<MeshRequestResult>(std::move(result));
        if (FrameBudgetReached(start)) {
            co_yield std::nullopt;
            start = Clock::now();
        }
    }
    cached.reset();
    if (token->Cancel) {
        co_return;
    }

    // The node stage's records come straight here: mesh-node levels go on as they are, procedural ones are
    // meshed in batches and go on with their group.
    NodeStage nodes(*this, requests, token);
    if (auto plan = nodes.StartPlan()) {
        while (!plan->IsDone()) {
            co_yield std::nullopt;
        }
    }
    // Records move from `arrived` to the consumer or to `conversionQueue`, and from there in
    // batches through `activeBatches`. The stream ends when the node stage is through and all
    // three are empty; cancelling drops what they still hold.
    std::deque<MeshRequestResult> arrived;
    std::deque<MeshRequestResult> conversionQueue;
    std::list<ProceduralObjectsToConvert> activeBatches;
    bool nodesLeft = true;
    start = Clock::now();
    while (!token->Cancel && !_jobs.IsStopping() &&
           (nodesLeft || !arrived.empty() || !conversionQueue.empty() || !activeBatches.empty())) {
        bool wait = false;
        bool progress = false;
        // The node stage advances only after its last records are used up, so undelivered results
        // do not pile up over several steps.
        if (nodesLeft && arrived.empty()) {
            nodesLeft = nodes.Step(arrived);
            // The downloads and decodes move on by the frame.
            wait = nodesLeft;
        }
        while (!arrived.empty()) {
            MeshRequestResult level = std::move(arrived.front());
            arrived.pop_front();
            progress = true;
            if (level.NodeType == NodeType::Procedural) {
                conversionQueue.push_back(std::move(level));
            } else {
                // Cached before the move below empties the record. Procedural levels are cached
                // later, once they have their group.
                _meshMemoryCache.CacheItem(level);
                co_yield std::optional<MeshRequestResult>(std::move(level));
            }
            if (FrameBudgetReached(start)) {
                // The rest stays in `arrived` for the next frame. Finished batches are still
                // collected and new ones started before the pass yields.
                wait = true;
                break;
            }
        }
        for (auto it = activeBatches.begin(); it != activeBatches.end();) {
            if (!it->IsDone()) {
                ++it;
                continue;
            }
            // The results are taken out before the batch is erased, which frees its slot for the
            // loop below. The iterator survives the yields because nothing outside this coroutine
            // touches the list.
            std::vector<MeshRequestResult> results = it->TakeResult();
            it = activeBatches.erase(it);
            for (auto& result : results) {
                _meshMemoryCache.CacheItem(result);
                co_yield std::optional<MeshRequestResult>(std::move(result));
                if (FrameBudgetReached(start)) {
                    co_yield std::nullopt;
                    start = Clock::now();
                }
            }
            progress = true;
        }
        // With 4500 queued levels, this starts batches of 2000, 2000 and 500. Levels beyond the
        // limit on active batches wait in the queue.
        while (static_cast<int>(activeBatches.size()) < MaxActiveProceduralConverts &&
               !conversionQueue.empty()) {
            const std::size_t count = std::min(conversionQueue.size(), MaxProceduralMeshesPerConversionGroup);
            std::vector<MeshRequestResult> batch(std::make_move_iterator(conversionQueue.begin()),
                                                 std::make_move_iterator(conversionQueue.begin() + count));
            // Removes the front entries, which the move iterators have left empty.
            conversionQueue.erase(conversionQueue.begin(), conversionQueue.begin() + count);
            activeBatches.emplace_back(std::move(batch), _octreeRepository, _meshCache);
            activeBatches.back().Start(_jobs);
            progress = true;
            if (FrameBudgetReached(start)) {
                co_yield std::nullopt;
                start = Clock::now();
            }
        }
        // Without progress, everything left depends on workers or downloads, so a frame passes
        // instead of the loop spinning. With progress and no wait, another pass follows within the
        // same frame.
        if (!progress || wait) {
            co_yield std::nullopt;
            start = Clock::now();
        }
    }
}

// Neither reads nor fills the cache of finished results, and starts no meshing; procedural levels
// go out with their shapes.
base::Generator<std::optional<MeshRequestResult>> MeshRepository::RequestMeshesInputData(
    std::shared_ptr<MeshIdentifierSet> requests, std::shared_ptr<core::CancellationToken> token) {
    if (token == nullptr) {
        token = std::make_shared<core::CancellationToken>();
    }
    NodeStage nodes(*this, std::move(requests), token);
    // Null for an empty or already cancelled request, which gives an empty stream.
    auto plan = nodes.StartPlan();
    if (plan == nullptr) {
        co_return;
    }
    while (!plan->IsDone()) {
        co_yield std::nullopt;
    }
    std::deque<MeshRequestResult> ready;
    while (nodes.Step(ready)) {
        // There is no budget check here: all records of one step go out before a frame passes. A
        // cancellation takes effect at the next step.
        for (MeshRequestResult& level : ready) {
            co_yield std::optional<MeshRequestResult>(std::move(level));
        }
        // Step appends, so the moved-from records have to go before the next call or they would be
        // sent again.
        ready.clear();
        co_yield std::nullopt;
    }
}

}  // namespace qzr::model::meshes
