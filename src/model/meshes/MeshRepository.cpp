#include "model/meshes/MeshRepository.h"

#include <atomic>
#include <deque>
#include <list>
#include <string>

#include "base/Errors.h"
#include "core/jobs/AsyncJob.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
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
using streaming::MeshInputDataRequestResult;
using streaming::MeshRequestResult;
using streaming::NodeIdentifier;
using streaming::NodeType;
using streaming::PartIdentifier;
using Clock = std::chrono::steady_clock;

// The wanted levels that one node file serves.
struct MeshRepository::RequestGroup {
    std::shared_ptr<std::unordered_map<PartIdentifier, std::vector<MeshIdentifier>>> MeshRequests =
        std::make_shared<std::unordered_map<PartIdentifier, std::vector<MeshIdentifier>>>();
    streaming::NodeIdentifier NodeIdentifier;
};

class MeshRepository::FileToDownloadWithMeshRequests {
public:
    FileToDownloadWithMeshRequests(RequestGroup group, const platform::RequestPath& path)
        : Group(std::move(group)),
          FileDownloader(std::make_shared<platform::FileDownload>(
              std::make_shared<platform::RequestPath>(path), platform::FileDownload::BytesCallback{})) {}
    RequestGroup Group;
    std::shared_ptr<platform::FileDownload> FileDownloader;
};

// One queued or running decode of a node file, keeping only the requested parts.
class MeshRepository::FileToUnzipWithMeshRequests {
public:
    FileToUnzipWithMeshRequests(shared::ChunkedData nodeData, const MeshRepository& repository,
                                RequestGroup group)
        : _meshRequests(std::move(group.MeshRequests)), _nodeType(group.NodeIdentifier.NodeType) {
        auto requests = _meshRequests;
        auto filter = [requests](const PartIdentifier& part) { return requests->contains(part); };
        auto stream = std::make_shared<shared::ChunkedStream>(std::move(nodeData));
        switch (_nodeType) {
            case NodeType::Procedural:
                _proceduralUnzipJob = std::make_shared<ProceduralNodeUnzipAsyncJob>(
                    stream, repository._elementStorage, repository._meshCache, filter);
                break;
            case NodeType::Mesh:
                _meshUnzipJob = std::make_shared<MeshNodeUnzipAsyncJob>(
                    stream, repository._meshStorage, repository._elementStorage,
                    repository._projectInfoRepository, filter);
                break;
            default:
                core::Logger().LogError("Unknown node type " + std::to_string(static_cast<int>(_nodeType)));
                break;
        }
        if (repository._modelFilePathProvider != nullptr) {
            const auto name =
                repository._modelFilePathProvider->GetOctreeNodeFilePath(group.NodeIdentifier).Url;
            if (_meshUnzipJob) {
                _meshUnzipJob->FileName = name;
            } else if (_proceduralUnzipJob) {
                _proceduralUnzipJob->FileName = name;
            }
        }
    }

    void Start(core::JobScope& jobs) {
        if (_meshUnzipJob) {
            jobs.Start(_meshUnzipJob);
        } else if (_proceduralUnzipJob) {
            jobs.Start(_proceduralUnzipJob);
        }
    }
    bool IsDone() const {
        if (_meshUnzipJob) {
            return _meshUnzipJob->IsDone();
        }
        return _proceduralUnzipJob ? _proceduralUnzipJob->IsDone() : true;
    }
    // For each decoded part in file order, one result per requested level of it, in request order.
    std::vector<MeshInputDataRequestResult> Result() const {
        std::vector<MeshInputDataRequestResult> results;
        if (_meshUnzipJob) {
            for (const AppMeshObject& part : _meshUnzipJob->Result()) {
                if (auto it = _meshRequests->find(part.PartIdentifier); it != _meshRequests->end()) {
                    for (const MeshIdentifier& id : it->second) {
                        results.emplace_back(id, part.Mesh);
                    }
                }
            }
        } else if (_proceduralUnzipJob) {
            for (const streaming::ShapeDefinitionObject& part : _proceduralUnzipJob->Result()) {
                if (auto it = _meshRequests->find(part.PartIdentifier); it != _meshRequests->end()) {
                    for (const MeshIdentifier& id : it->second) {
                        results.emplace_back(id, part.ShapeDefinitions);
                    }
                }
            }
        }
        return results;
    }

private:
    std::shared_ptr<std::unordered_map<PartIdentifier, std::vector<MeshIdentifier>>> _meshRequests;
    NodeType _nodeType;
    std::shared_ptr<MeshNodeUnzipAsyncJob> _meshUnzipJob;
    std::shared_ptr<ProceduralNodeUnzipAsyncJob> _proceduralUnzipJob;
};

// One batch of procedural parts meshed on a worker. A batch that fails keeps what it converted before.
class MeshRepository::ProceduralObjectsToConvert {
public:
    ProceduralObjectsToConvert(std::vector<MeshInputDataRequestResult> inputs,
                               std::shared_ptr<const OctreeRepository> octreeRepository,
                               std::shared_ptr<IProceduralMeshCache> meshCache)
        : _state(std::make_shared<State>()) {
        _state->inputs = std::move(inputs);
        _convertJob = std::make_shared<core::VoidAsyncJob>(
            [state = _state, octree = std::move(octreeRepository), cache = std::move(meshCache)] {
                const ProceduralObjectToAppMeshConverter converter(*octree, cache);
                for (auto& input : state->inputs) {
                    auto meshes =
                        converter.ConvertPartToMeshes(input.MeshIdentifier.Lod, input.ShapeDefinitions);
                    state->result.emplace_back(input.MeshIdentifier,
                                               std::make_shared<streaming::MeshGroup>(std::move(meshes)),
                                               std::move(input.ShapeDefinitions));
                }
            });
    }
    void Start(core::JobScope& jobs) { jobs.Start(_convertJob); }
    bool IsDone() const { return _convertJob->IsDone(); }
    // Read only once IsDone.
    std::vector<MeshRequestResult>& Result() { return _state->result; }

private:
    struct State {
        std::vector<MeshInputDataRequestResult> inputs;
        std::vector<MeshRequestResult> result;
    };
    std::shared_ptr<State> _state;
    std::shared_ptr<core::VoidAsyncJob> _convertJob;
};

MeshRepository::MeshRepository(std::shared_ptr<const OctreeRepository> octreeRepository,
                               std::shared_ptr<elements::ElementStorage> elementStorage,
                               std::shared_ptr<IProceduralMeshCache> meshCache,
                               std::shared_ptr<const streaming::IShapeStorage> shapeStorage)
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
    _modelFilePathProvider = core::InstanceLocator::Resolve<ModelFilePathProvider>();
    auto* storage = core::InstanceLocator::Resolve<streaming::MeshStorage>();
    if (_modelFilePathProvider == nullptr || storage == nullptr || _octreeRepository == nullptr ||
        _elementStorage == nullptr) {
        throw base::InvalidOperationError(
            "The mesh repository needs the model file paths, the mesh storage, the octree and the elements");
    }
    _meshStorage = storage->shared_from_this();
    if (auto* project = core::InstanceLocator::Resolve<ProjectInfoRepository>()) {
        // Shared with the locator: the unzip jobs read it on workers, which may outlast its registration.
        _projectInfoRepository = project->shared_from_this();
    } else {
        _projectInfoRepository = std::make_shared<ProjectInfoRepository>();
    }
    if (auto* gui = core::GuiStateHandler::Instance()) {
        // Capacities set before the repository existed apply at once.
        _meshMemoryCache.SetMaxValue(gui->GetValue<std::int64_t>(core::ConfigKey::MeshMemoryCacheSize));
        _repositoryNodeCache.SetMaxValue(gui->GetValue<std::int64_t>(core::ConfigKey::ModelMemoryCacheSize));
    }
    _guiStateToken = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& args) {
            GuiStateHandler_OnGuiStateChanged(args);
        });
}

MeshRepository::~MeshRepository() {
    StopJobs();
    if (_guiStateToken) {
        core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(*_guiStateToken);
    }
}

void MeshRepository::StopJobs() {
    _jobs.StopAndWait();
}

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

bool MeshRepository::FrameBudgetReached(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count() > FrameBudgetSeconds ||
           MaxTimeForFrameReached(start);
}

NodeIdentifier MeshRepository::GetNodeIdentifier(const PartIdentifier& part, std::int32_t lod) const {
    return _elementStorage->GetElementProperties(part.ElementIdentifier)
        .GetPartNodeIdentifier(part.PartId, lod);
}

std::vector<MeshRepository::RequestGroup> MeshRepository::GroupRequestsByFile(
    const MeshIdentifierSet& requests) const {
    std::vector<RequestGroup> groups;
    std::unordered_map<NodeIdentifier, std::size_t> groupIndex;
    for (const MeshIdentifier& id : requests) {
        const NodeIdentifier node = GetNodeIdentifier(id.PartIdentifier, id.Lod);
        auto [it, added] = groupIndex.try_emplace(node, groups.size());
        if (added) {
            groups.push_back(RequestGroup{});
            groups.back().NodeIdentifier = node;
        }
        (*groups[it->second].MeshRequests)[id.PartIdentifier].push_back(id);
    }
    return groups;
}

base::Generator<std::optional<MeshRequestResult>> MeshRepository::RequestMeshes(
    std::shared_ptr<MeshIdentifierSet> requests, std::shared_ptr<core::CancellationToken> token) {
    if (token == nullptr) {
        token = std::make_shared<core::CancellationToken>();
    }
    auto cached = std::make_shared<std::vector<MeshRequestResult>>();
    {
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
    if (_jobs.IsStopping()) {
        co_return;
    }
    // Results arrive in bulk from the cache and from finished batches: each frame takes its budget of them.
    auto start = Clock::now();
    for (auto& result : *cached) {
        co_yield std::optional<MeshRequestResult>(std::move(result));
        if (FrameBudgetReached(start)) {
            co_yield std::nullopt;
            start = Clock::now();
        }
    }
    cached.reset();

    // The input stream is first advanced in the first pass, so a cancelled request never starts it.
    auto input = RequestMeshesInputData(requests, token);
    decltype(input.begin()) inputIt;
    bool inputStarted = false;
    std::deque<MeshInputDataRequestResult> conversionQueue;
    std::list<ProceduralObjectsToConvert> activeBatches;
    bool pending = true;
    start = Clock::now();
    while (!token->Cancel && !_jobs.IsStopping() && (pending || !activeBatches.empty())) {
        bool wait = false;
        bool progress = false;
        while (pending) {
            if (!inputStarted) {
                inputStarted = true;
                inputIt = input.begin();
            } else {
                ++inputIt;
            }
            if (inputIt == input.end()) {
                pending = false;
                break;
            }
            std::optional<MeshInputDataRequestResult>& element = *inputIt;
            if (!element.has_value()) {
                wait = true;
                break;
            }
            switch (element->NodeType) {
                case NodeType::Mesh: {
                    MeshRequestResult result(
                        element->MeshIdentifier,
                        std::make_shared<streaming::MeshGroup>(
                            std::vector<std::shared_ptr<streaming::MeshStorage::Mesh>>{element->MeshObject}),
                        std::nullopt);
                    _meshMemoryCache.CacheItem(result);
                    co_yield std::optional<MeshRequestResult>(std::move(result));
                    break;
                }
                case NodeType::Procedural:
                    conversionQueue.push_back(std::move(*element));
                    break;
                default:
                    core::Logger().LogError("Unknown NodeType " +
                                            std::to_string(static_cast<int>(element->NodeType)));
                    break;
            }
            progress = true;
            if (FrameBudgetReached(start)) {
                wait = true;
                break;
            }
        }
        for (auto it = activeBatches.begin(); it != activeBatches.end();) {
            if (!it->IsDone()) {
                ++it;
                continue;
            }
            std::vector<MeshRequestResult> results = std::move(it->Result());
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
        while (static_cast<int>(activeBatches.size()) < MaxActiveProceduralConverts &&
               !conversionQueue.empty()) {
            const std::size_t count = std::min(conversionQueue.size(), MaxProceduralMeshesPerConversionGroup);
            std::vector<MeshInputDataRequestResult> batch(
                std::make_move_iterator(conversionQueue.begin()),
                std::make_move_iterator(conversionQueue.begin() + count));
            conversionQueue.erase(conversionQueue.begin(), conversionQueue.begin() + count);
            activeBatches.emplace_back(std::move(batch), _octreeRepository, _meshCache);
            activeBatches.back().Start(_jobs);
            progress = true;
            if (FrameBudgetReached(start)) {
                co_yield std::nullopt;
                start = Clock::now();
            }
        }
        if (!progress || wait) {
            co_yield std::nullopt;
            start = Clock::now();
        }
    }
}

base::Generator<std::optional<MeshInputDataRequestResult>> MeshRepository::RequestMeshesInputData(
    std::shared_ptr<MeshIdentifierSet> requests, std::shared_ptr<core::CancellationToken> token) {
    if (token == nullptr) {
        token = std::make_shared<core::CancellationToken>();
    }
    const std::size_t requestsCount = requests->Count();
    if (requestsCount == 0 || token->Cancel) {
        co_return;
    }
    struct Plan {
        std::vector<MeshInputDataRequestResult> storedShapes;
        std::deque<std::shared_ptr<FileToDownloadWithMeshRequests>> nodesToLoad;
        std::deque<std::shared_ptr<FileToUnzipWithMeshRequests>> nodesToUnzip;
    };
    auto plan = std::make_shared<Plan>();
    {
        auto job = _jobs.Start([this, requests, plan] {
            if (_shapeStorage != nullptr) {
                for (auto it = requests->begin(); it != requests->end();) {
                    if (_jobs.IsStopping()) {
                        return;
                    }
                    const MeshIdentifier id = *it;
                    ++it;
                    if (auto shapes = _shapeStorage->GetShapeDefinitions(id.PartIdentifier)) {
                        requests->Remove(id);
                        plan->storedShapes.emplace_back(id, std::move(*shapes));
                    }
                }
            }
            if (_jobs.IsStopping()) {
                return;
            }
            for (RequestGroup& group : GroupRequestsByFile(*requests)) {
                RepositoryNodeModel node;
                if (_repositoryNodeCache.TryGetItemFromCache(group.NodeIdentifier, node)) {
                    group.NodeIdentifier = node.NodeIdentifier;
                    plan->nodesToUnzip.push_back(std::make_shared<FileToUnzipWithMeshRequests>(
                        node.NodeData, *this, std::move(group)));
                } else {
                    const auto path = _modelFilePathProvider->GetOctreeNodeFilePath(group.NodeIdentifier);
                    plan->nodesToLoad.push_back(
                        std::make_shared<FileToDownloadWithMeshRequests>(std::move(group), path));
                }
            }
        });
        while (!job->IsDone()) {
            co_yield std::nullopt;
        }
    }
    if (_jobs.IsStopping()) {
        co_return;
    }
    std::size_t returned = 0;
    for (auto& result : plan->storedShapes) {
        ++returned;
        co_yield std::optional<MeshInputDataRequestResult>(std::move(result));
    }
    plan->storedShapes.clear();

    auto& nodesToLoad = plan->nodesToLoad;
    auto& nodesToUnzip = plan->nodesToUnzip;
    std::list<std::shared_ptr<FileToUnzipWithMeshRequests>> activeUnzips;
    std::list<std::shared_ptr<FileToDownloadWithMeshRequests>> activeLoads;
    while (!nodesToLoad.empty() || !nodesToUnzip.empty() || !activeLoads.empty() || !activeUnzips.empty()) {
        if (token->Cancel || _jobs.IsStopping()) {
            co_return;
        }
        // Finished decodes.
        for (auto it = activeUnzips.begin(); it != activeUnzips.end();) {
            if (!(*it)->IsDone()) {
                ++it;
                continue;
            }
            std::vector<MeshInputDataRequestResult> results = (*it)->Result();
            it = activeUnzips.erase(it);
            for (auto& result : results) {
                ++returned;
                co_yield std::optional<MeshInputDataRequestResult>(std::move(result));
            }
        }
        // Finished downloads: a failed one has no data and its requests stay unserved.
        for (auto it = activeLoads.begin(); it != activeLoads.end();) {
            if (!(*it)->FileDownloader->IsFinished()) {
                ++it;
                continue;
            }
            auto load = *it;
            it = activeLoads.erase(it);
            const shared::ChunkedData& data = load->FileDownloader->Result();
            if (data && data->Length == 0) {
                // Read, but holding nothing: a damaged package rather than a failed transfer.
                const std::string name =
                    _modelFilePathProvider != nullptr
                        ? _modelFilePathProvider->GetOctreeNodeFilePath(load->Group.NodeIdentifier).Url
                        : std::to_string(load->Group.NodeIdentifier.NodeId);
                core::Logger().LogError("The node file " + name + " is empty");
                continue;
            }
            if (!data) {
                continue;
            }
            _repositoryNodeCache.CacheItem(RepositoryNodeModel{data, load->Group.NodeIdentifier});
            nodesToUnzip.push_back(
                std::make_shared<FileToUnzipWithMeshRequests>(data, *this, std::move(load->Group)));
        }
        // New downloads, while fewer than the limit run and the decodes keep up.
        while (!nodesToLoad.empty() && static_cast<int>(activeLoads.size()) < MaxActiveDownloads &&
               static_cast<int>(nodesToUnzip.size()) < MaxActiveUnzips) {
            auto load = std::move(nodesToLoad.front());
            nodesToLoad.pop_front();
            if (auto* executor = core::ExecutionController::Instance()) {
                executor->EnqueueJob(load->FileDownloader);
            } else {
                throw base::InvalidOperationError(
                    "Node files are downloaded by the job executor, which is gone");
            }
            activeLoads.push_back(std::move(load));
        }
        // New decodes.
        while (!nodesToUnzip.empty() && static_cast<int>(activeUnzips.size()) < MaxActiveUnzips) {
            auto unzip = std::move(nodesToUnzip.front());
            nodesToUnzip.pop_front();
            unzip->Start(_jobs);
            activeUnzips.push_back(std::move(unzip));
        }
        co_yield std::nullopt;
    }
    if (token->Cancel || _jobs.IsStopping()) {
        co_return;
    }
    if (returned != requestsCount) {
        core::Logger().LogError(
            core::Format("MeshRepository was unable to download all requested meshes ({0} of {1} downloaded)",
                         returned, requestsCount));
        if (_onMissingMeshes) {
            _onMissingMeshes();
        }
    }
}

}  // namespace qzr::model::meshes
