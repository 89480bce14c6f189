#include "model/render/MeshCombiner.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

#include "base/Errors.h"
#include "core/jobs/AsyncJob.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "core/services/MemoryController.h"
#include "core/time/Time.h"
#include "engine/Application.h"
#include "engine/render/Material.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/SceneObject.h"
#include "model/render/IRenderModeController.h"
#include "model/render/MeshSplitter.h"
#include "model/render/RenderController.h"
#include "model/streaming/ModelStats.h"

namespace qzr::model::render {

namespace {

using RequestType = ChangeRequest::RequestType;

std::optional<TextureConfiguration> ConfigurationOf(const TextureIdentifier* identifier) {
    if (identifier == nullptr) {
        return std::nullopt;
    }
    return identifier->Configuration();
}

std::shared_ptr<engine::Material> MakeMaterial(const char* shader, const char* property) {
    auto material = std::make_shared<engine::Material>(shader);
    if (property != nullptr) {
        material->SetInt(property, 1);
    }
    return material;
}

double Now() {
    return core::Time::RealtimeSinceStartup();
}

}  // namespace

std::size_t AffectedMeshes::Count() const {
    std::lock_guard lock(_lock);
    return _meshesInQueue.size();
}

void AffectedMeshes::AddMeshToCreate(MeshWrapper* wrapper) {
    std::lock_guard lock(_lock);
    if (_meshesInQueue.insert(wrapper).second) {
        _meshesToCreate.push_back(wrapper);
    }
}

void AffectedMeshes::AddMeshToUpdate(MeshWrapper* wrapper) {
    std::lock_guard lock(_lock);
    if (_meshesInQueue.insert(wrapper).second) {
        _meshesToUpdate.push_back(wrapper);
    }
}

MeshWrapper* AffectedMeshes::GetNextMeshWrapper() {
    std::lock_guard lock(_lock);
    if (_meshesInQueue.empty()) {
        throw base::InvalidOperationError("AffectedMeshes is empty");
    }
    std::list<MeshWrapper*>& list = _meshesToCreate.empty() ? _meshesToUpdate : _meshesToCreate;
    MeshWrapper* wrapper = list.front();
    list.pop_front();
    _meshesInQueue.erase(wrapper);
    return wrapper;
}

void AffectedMeshes::Forget(MeshWrapper* wrapper) {
    std::lock_guard lock(_lock);
    if (_meshesInQueue.erase(wrapper) > 0) {
        _meshesToCreate.remove(wrapper);
        _meshesToUpdate.remove(wrapper);
    }
}

MeshCombiner::MeshCombiner(std::shared_ptr<core::MemoryController> memory)
    : _resources(std::make_shared<CombinerResources>()), _memory(std::move(memory)) {
    MeshWrapperTemporaryGeometry::RegisterPool();
}

MeshCombiner::~MeshCombiner() {
    // A pass still queued never runs and a running one ends before the wrappers go; the abandoned cycle
    // then lets the lock go.
    _jobs.StopAndWait();
    _cycle = {};
}

void MeshCombiner::Start() {
    _resources->Layer = engine::LayerMask::NameToLayer("ModelGeometry");
    engine::SceneObject* container = engine::SceneObject::Create("MeshWrapperContainer");
    container->setLayer(_resources->Layer);
    _resources->Container = container;
    _resources->OpaqueMaterial = MakeMaterial("Custom/SpecularWithoutCulling", nullptr);
    _resources->TransparentMaterial = MakeMaterial("Custom/SpecularTransparentWithoutCulling", nullptr);
    _resources->OpaqueSphericalProjectionMaterial =
        MakeMaterial("Custom/SpecularWithoutCulling", "UseCubeProjectionTexture");
    _resources->TransparentMaterialProjectionMaterial =
        MakeMaterial("Custom/SpecularTransparentWithoutCulling", "UseCubeProjectionTexture");
    _resources->OpaqueSphericalTextureMaterial =
        MakeMaterial("Custom/SpecularWithoutCulling", "UseSphericalProjectionTexture");
    _resources->TransparentSphericalTextureMaterial =
        MakeMaterial("Custom/SpecularTransparentWithoutCulling", "UseSphericalProjectionTexture");
    _resources->OpaqueTexturedMaterial = MakeMaterial("Custom/SpecularWithoutCulling", "UseUvTexture");
    _resources->TransparentTexturedMaterial =
        MakeMaterial("Custom/SpecularTransparentWithoutCulling", "UseUvTexture");
    core::InitializationObserver::Observe<IRenderModeController>(
        [this](IRenderModeController* controller) {
            _renderModeController = controller;
            HandleRenderModeUpdate(*controller);
            _renderModeToken = controller->OnRenderModeUpdated().Subscribe(
                [this] { HandleRenderModeUpdate(*_renderModeController); });
        },
        lifetimeToken());
}

void MeshCombiner::OnDestroy() {
    // What is still queued is never drawn: it keeps nobody waiting for a settled model.
    streaming::ModelStats::SetMeshCombinerWorking(false);
    // Only while the controller is still the registered one: otherwise it went first, with its event.
    if (_renderModeController != nullptr &&
        core::InstanceLocator::Resolve<IRenderModeController>() == _renderModeController) {
        _renderModeController->OnRenderModeUpdated().Unsubscribe(_renderModeToken);
    }
    _renderModeController = nullptr;
}

void MeshCombiner::HandleRenderModeUpdate(IRenderModeController& controller) {
    for (const auto& material :
         {_resources->OpaqueMaterial, _resources->TransparentMaterial,
          _resources->OpaqueSphericalProjectionMaterial, _resources->TransparentMaterialProjectionMaterial,
          _resources->OpaqueSphericalTextureMaterial, _resources->TransparentSphericalTextureMaterial,
          _resources->OpaqueTexturedMaterial, _resources->TransparentTexturedMaterial}) {
        if (material) {
            controller.UpdateMaterial(*material);
        }
    }
    RenderController::ForceScreenUpdate(RenderController::UpdateType::Responsive);
}

CombinedMeshIdentifier MeshCombiner::AddMesh(const streaming::MeshWithTransform& meshData,
                                             const math::types::Color32& color,
                                             const TextureIdentifier* textureIdentifier) {
    const CombinedMeshIdentifier id = CombinedMeshIdentifier::Generate();
    Enqueue({RequestType::SetMeshData, meshData, id, color, ConfigurationOf(textureIdentifier)});
    return id;
}

std::vector<CombinedMeshIdentifier> MeshCombiner::AddMeshes(const streaming::MeshRequestResult& level,
                                                            const math::types::Color32& color,
                                                            const TextureIdentifier* textureIdentifier) {
    std::vector<CombinedMeshIdentifier> ids;
    if (!level.MeshGroup) {
        return ids;
    }
    const auto& meshes = level.MeshGroup->Meshes();
    ids.reserve(meshes.size());
    const std::optional<TextureConfiguration> texture = ConfigurationOf(textureIdentifier);
    std::lock_guard lock(_queueLock);
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        if (!meshes[i]) {
            continue;
        }
        const CombinedMeshIdentifier id = CombinedMeshIdentifier::Generate();
        _changeRequests.push_back({RequestType::SetMeshData,
                                   streaming::MeshWithTransform(meshes[i], level.TransformOf(i)), id, color,
                                   texture});
        ids.push_back(id);
    }
    return ids;
}

void MeshCombiner::RemoveMesh(CombinedMeshIdentifier meshIdentifier) {
    Enqueue({RequestType::RemoveMesh, {}, meshIdentifier, {}, std::nullopt});
}

void MeshCombiner::SetMeshColor(CombinedMeshIdentifier meshIdentifier, const math::types::Color32& color) {
    Enqueue({RequestType::SetColor, {}, meshIdentifier, color, std::nullopt});
}

void MeshCombiner::SetMeshTexture(CombinedMeshIdentifier meshIdentifier,
                                  const TextureIdentifier* textureIdentifier) {
    Enqueue({RequestType::SetTexture, {}, meshIdentifier, {}, ConfigurationOf(textureIdentifier)});
}

void MeshCombiner::Enqueue(ChangeRequest request) {
    {
        std::lock_guard lock(_queueLock);
        _changeRequests.push_back(std::move(request));
    }
    // Announced at once: a request queued while a cycle runs must not let anybody take the model for
    // settled (and draw its old colours) before the cycle after it has applied and uploaded it.
    streaming::ModelStats::SetMeshCombinerWorking(true);
}

bool MeshCombiner::TryDequeue(ChangeRequest& request) {
    std::lock_guard lock(_queueLock);
    if (_changeRequests.empty()) {
        return false;
    }
    request = std::move(_changeRequests.front());
    _changeRequests.pop_front();
    return true;
}

std::size_t MeshCombiner::QueuedRequestCount() const {
    std::lock_guard lock(_queueLock);
    return _changeRequests.size();
}

bool MeshCombiner::IsWorking() const {
    return _working || QueuedRequestCount() > 0 || _affectedMeshes.Count() > 0 || _commitsRunning > 0;
}

std::vector<const MeshWrapper*> MeshCombiner::Wrappers() const {
    std::vector<const MeshWrapper*> all;
    for (const auto& [key, group] : _meshes) {
        for (const auto& [raw, owned] : group) {
            all.push_back(raw);
        }
    }
    return all;
}

std::vector<const MeshWrapper*> MeshCombiner::WrappersOf(CombinedMeshIdentifier meshIdentifier) const {
    auto found = _idToPart.find(meshIdentifier);
    if (found == _idToPart.end()) {
        return {};
    }
    return {found->second.begin(), found->second.end()};
}

MeshWrapper* MeshCombiner::AddMeshToWrapperWithFreeVertices(const ChangeRequest& request,
                                                            std::vector<MeshWrapper*>& newOrder,
                                                            NewWrappers& newWrappers) {
    std::vector<MeshWrapper*>& list = newWrappers[request.TextureConfiguration];
    const std::int32_t vertices = request.MeshData.Mesh ? request.MeshData.Mesh->Vertices()->Count() : 0;
    if (!list.empty() && list.back()->FreeVertices() >= vertices) {
        list.back()->AddMesh(request);
        return list.back();
    }
    auto wrapper = std::make_unique<MeshWrapper>(_resources, request.TextureConfiguration);
    MeshWrapper* raw = wrapper.get();
    raw->AddMesh(request);
    list.push_back(raw);
    newOrder.push_back(raw);
    _meshes[request.TextureConfiguration].emplace(raw, std::move(wrapper));
    return raw;
}

void MeshCombiner::ApplyRequest(const ChangeRequest& request,
                                std::unordered_set<MeshWrapper*>& meshesToUpdate,
                                std::vector<MeshWrapper*>& newOrder, NewWrappers& newWrappers) {
    auto found = _idToPart.find(request.MeshIdentifier);
    switch (request.Type) {
        case RequestType::RemoveMesh: {
            if (found == _idToPart.end()) {
                throw base::KeyNotFoundError("Unknown combined mesh " +
                                             std::to_string(request.MeshIdentifier.Value()));
            }
            for (MeshWrapper* wrapper : found->second) {
                wrapper->RemoveMesh(request.MeshIdentifier);
                meshesToUpdate.insert(wrapper);
            }
            _idToPart.erase(found);
            break;
        }
        case RequestType::SetMeshData: {
            if (found != _idToPart.end()) {
                throw base::ArgumentError("Combined mesh " + std::to_string(request.MeshIdentifier.Value()) +
                                          " was added already");
            }
            MeshWrappers& wrappers = _idToPart[request.MeshIdentifier];
            for (const auto& piece :
                 MeshSplitter::SplitMeshObject(request.MeshData.Mesh, MeshWrapper::MaxVertices)) {
                ChangeRequest copy = request;
                copy.MeshData = streaming::MeshWithTransform(piece, request.MeshData.Transform);
                wrappers.push_back(AddMeshToWrapperWithFreeVertices(copy, newOrder, newWrappers));
            }
            break;
        }
        case RequestType::SetColor: {
            if (found == _idToPart.end()) {
                throw base::KeyNotFoundError("Unknown combined mesh " +
                                             std::to_string(request.MeshIdentifier.Value()));
            }
            for (MeshWrapper* wrapper : found->second) {
                if (wrapper->SetMeshColor(request.MeshIdentifier, request.Color)) {
                    meshesToUpdate.insert(wrapper);
                }
            }
            break;
        }
        case RequestType::SetTexture: {
            if (found == _idToPart.end()) {
                throw base::KeyNotFoundError("Unknown combined mesh " +
                                             std::to_string(request.MeshIdentifier.Value()));
            }
            MeshWrappers& wrappers = found->second;
            std::vector<ChangeRequest> moved;
            for (auto it = wrappers.begin(); it != wrappers.end();) {
                MeshWrapper* wrapper = *it;
                if (wrapper->TextureConfiguration() == request.TextureConfiguration) {
                    ++it;
                    continue;
                }
                ChangeRequest piece = request;
                wrapper->GetMeshData(request.MeshIdentifier, piece.MeshData, piece.Color);
                wrapper->RemoveMesh(request.MeshIdentifier);
                meshesToUpdate.insert(wrapper);
                moved.push_back(std::move(piece));
                it = wrappers.erase(it);
            }
            for (const ChangeRequest& piece : moved) {
                wrappers.push_back(AddMeshToWrapperWithFreeVertices(piece, newOrder, newWrappers));
            }
            break;
        }
        default:
            throw base::NotSupportedError("Request type " + std::to_string(static_cast<int>(request.Type)) +
                                          " is not implemented");
    }
    if (request.Type != RequestType::SetColor) {
        _optimizationsPossible = true;
    }
}

void MeshCombiner::ApplyChanges() {
    std::lock_guard lock(_syncLock);
    _working = true;
    const auto started = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    std::unordered_set<MeshWrapper*> meshesToUpdate;
    std::vector<MeshWrapper*> newOrder;
    NewWrappers newWrappers;
    ChangeRequest request;
    while (elapsed() < MaxTimeToCommit && !_jobs.IsStopping() && TryDequeue(request)) {
        // One bad request (an unknown or repeated identifier) must not cost the changes made before it:
        // it is logged and skipped, and every wrapper the pass touched is still queued for upload.
        try {
            ApplyRequest(request, meshesToUpdate, newOrder, newWrappers);
        } catch (const std::exception& error) {
            core::Logger().LogError(std::string("Mesh combiner request failed: ") + error.what());
        }
    }
    for (MeshWrapper* wrapper : newOrder) {
        _affectedMeshes.AddMeshToCreate(wrapper);
    }
    for (MeshWrapper* wrapper : meshesToUpdate) {
        _affectedMeshes.AddMeshToUpdate(wrapper);
    }
    if (_memory != nullptr) {
        _memory->RequestCollect();
    }
    _working = false;
}

void MeshCombiner::OptimizeMeshes() {
    std::lock_guard lock(_syncLock);
    for (auto& [key, group] : _meshes) {
        std::vector<MeshWrapper*> candidates;
        for (auto& [raw, owned] : group) {
            if (raw->UsedVertices() < OptimizationThreshold) {
                candidates.push_back(raw);
            }
        }
        if (candidates.size() < 2) {
            continue;
        }
        std::sort(candidates.begin(), candidates.end(), MeshWrapperComparerUsedVertices::Instance);
        std::size_t i = 0;
        std::size_t j = candidates.size() - 1;
        while (i < j) {
            MeshWrapper* source = candidates[i];
            MeshWrapper* target = candidates[j];
            if (MeshWrapper::MaxVertices - target->UsedVertices() >= source->UsedVertices()) {
                for (const CombinedMeshIdentifier id : source->GetMeshes()) {
                    ChangeRequest request;
                    request.Type = RequestType::SetMeshData;
                    request.MeshIdentifier = id;
                    request.TextureConfiguration = source->TextureConfiguration();
                    source->GetMeshData(id, request.MeshData, request.Color);
                    source->RemoveMesh(id);
                    target->AddMesh(request);
                    std::vector<MeshWrapper*>& holders = _idToPart[id];
                    if (auto at = std::find(holders.begin(), holders.end(), source); at != holders.end()) {
                        holders.erase(at);
                    }
                    holders.push_back(target);
                }
                _affectedMeshes.AddMeshToUpdate(target);
                _affectedMeshes.AddMeshToUpdate(source);
                ++i;
            } else {
                --j;
            }
        }
    }
    _optimizationsPossible = false;
}

void MeshCombiner::RemoveWrapper(MeshWrapper* wrapper) {
    const Key key = wrapper->TextureConfiguration();
    auto group = _meshes.find(key);
    if (group == _meshes.end()) {
        return;
    }
    auto owned = group->second.find(wrapper);
    if (owned == group->second.end()) {
        return;
    }
    std::unique_ptr<MeshWrapper> keep = std::move(owned->second);
    group->second.erase(owned);
    if (group->second.empty()) {
        _meshes.erase(group);
    }
    _affectedMeshes.Forget(wrapper);
    keep->Dispose();
}

core::Routine MeshCombiner::CommitChanges() {
    // A pass of an abandoned cycle may still run on a worker: wait for it frame by frame.
    while (!_syncLock.try_lock()) {
        co_yield nullptr;
    }
    std::unique_lock lock(_syncLock, std::adopt_lock);
    const double startTime = Now();
    std::vector<MeshWrapperWithCommitPreparation> running;
    bool timedOut = false;
    while (true) {
        if ((timedOut || _affectedMeshes.Count() == 0) && running.empty()) {
            break;
        }
        _commitsRunning = running.size();
        const double frameStart = Now();
        std::size_t position = 0;
        while (position < running.size()) {
            MeshWrapperWithCommitPreparation& entry = running[position];
            if (!entry.Ended) {
                entry.Ended = !entry.CommitPreparation.Step();
            }
            if (position == 0 && entry.Ended) {
                MeshWrapper* wrapper = entry.Mesh;
                running.erase(running.begin());
                if (wrapper->IsEmpty()) {
                    RemoveWrapper(wrapper);
                    RenderController::ForceScreenUpdate(RenderController::UpdateType::Idle);
                } else {
                    wrapper->CommitChanges();
                }
                position = 0;
            } else {
                ++position;
            }
            if (Now() - frameStart > CommitTimeTargetPerFrame) {
                break;
            }
        }
        while (running.size() < MaximumParallelCommits && !timedOut && _affectedMeshes.Count() > 0) {
            MeshWrapper* wrapper = _affectedMeshes.GetNextMeshWrapper();
            // An emptied wrapper has nothing to build: it is removed when its turn comes.
            MeshWrapperWithCommitPreparation entry{
                wrapper, wrapper->IsEmpty() ? core::Routine() : wrapper->PrepareCommitChanges()};
            entry.Ended = !entry.CommitPreparation.Step();
            running.push_back(std::move(entry));
        }
        _commitsRunning = running.size();
        co_yield nullptr;
        timedOut = static_cast<float>(Now() - startTime) > static_cast<float>(MaxTimeToCommit);
    }
}

core::Routine MeshCombiner::UpdateRequests() {
    streaming::ModelStats::SetMeshCombinerWorking(IsWorking());
    if (QueuedRequestCount() > 0) {
        auto job = _jobs.Start([this] { ApplyChanges(); });
        while (!job->IsDone()) {
            co_yield nullptr;
        }
    } else if (_optimizationsPossible && _affectedMeshes.Count() == 0) {
        auto job = _jobs.Start([this] { OptimizeMeshes(); });
        while (!job->IsDone()) {
            co_yield nullptr;
        }
    }
    co_yield CommitChanges();
}

void MeshCombiner::Update() {
    if (!_isApplierRunning) {
        _isApplierRunning = true;
        _cycle = UpdateRequests();
    }
    bool more = false;
    try {
        more = _cycle.Step();
    } catch (const std::exception& error) {
        core::Logger().LogError(std::string("Mesh combiner cycle failed: ") + error.what());
    }
    if (!more) {
        _cycle = {};
        _isApplierRunning = false;
        _commitsRunning = 0;
        // The flag clears only when nothing is queued, applied or waiting for upload any more.
        streaming::ModelStats::SetMeshCombinerWorking(IsWorking());
    }
    if (IsWorking()) {
        engine::Application::RequestPromptFrame();
    }
}

}  // namespace qzr::model::render
