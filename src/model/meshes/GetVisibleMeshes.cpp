#include "model/meshes/GetVisibleMeshes.h"

#include <exception>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/jobs/AsyncJob.h"
#include "core/logging/IDebugLogger.h"
#include "model/meshes/MeshRepository.h"
#include "model/streaming/ModelStats.h"

namespace qzr::model::meshes {

using streaming::MeshIdentifier;
using streaming::MeshIdentifierSet;
using streaming::MeshRequestChanges;
using streaming::MeshRequestResult;
using streaming::PartIdentifier;

namespace {

// A run's sets hold every wanted level, 10^5 entries and more on a large plant, and freeing one holds
// the thread for tens of milliseconds. The main thread hands the entries to a worker to free instead of
// spending a frame on them; should the job not run, its closure still frees the set.
std::shared_ptr<MeshIdentifierSet> MakeSetFreedOnWorker() {
    return std::shared_ptr<MeshIdentifierSet>(new MeshIdentifierSet(), [](MeshIdentifierSet* set) {
        std::shared_ptr<MeshIdentifierSet> owned(set);
        if (owned->Empty()) {
            return;
        }
        try {
            std::make_shared<core::VoidAsyncJob>([owned] { owned->Clear(); })->Start();
        } catch (const std::exception& error) {
            core::Logger().LogError(error.what());
        }
    });
}

}  // namespace

GetVisibleMeshes::GetVisibleMeshes(std::shared_ptr<streaming::IMeshLoadOrderCalculator> loadOrderController,
                                   std::shared_ptr<const streaming::LoadedMeshParts> loadedMeshParts,
                                   std::shared_ptr<MeshRepository> meshRepository,
                                   streaming::IMeshChangeTarget& target,
                                   std::shared_ptr<core::CancellationToken> cancellationToken,
                                   const math::types::Vector3& cameraPosition,
                                   const streaming::FrustumPlanes& cameraFrustumPlanes)
    : _cancellationToken(std::move(cancellationToken)),
      _loadOrderController(std::move(loadOrderController)),
      _meshRepository(std::move(meshRepository)),
      _loadedMeshParts(std::move(loadedMeshParts)),
      _target(&target),
      _camPosition(cameraPosition),
      _cameraFrustumPlanes(cameraFrustumPlanes) {
    if (_cancellationToken == nullptr) {
        _cancellationToken = std::make_shared<core::CancellationToken>();
    }
}

void GetVisibleMeshes::ApplyGuarded(const streaming::MeshRequestChanges& change) {
    try {
        change.ApplyTo(*_target);
    } catch (const std::exception& error) {
        core::Logger().LogError(std::string("Applying mesh changes failed: ") + error.what());
    }
}

core::Routine GetVisibleMeshes::LoadVisibleMeshes() {
    // The selection: a failed job leaves no set, and the run then ends without a change.
    auto toLoad = MakeSetFreedOnWorker();
    auto selected = std::make_shared<std::atomic<bool>>(false);
    {
        auto job =
            std::make_shared<core::VoidAsyncJob>([calculator = _loadOrderController, toLoad, selected,
                                                  position = _camPosition, planes = _cameraFrustumPlanes] {
                if (calculator != nullptr) {
                    for (const MeshIdentifier& id : calculator->GetMeshesToLoad(position, planes)) {
                        toLoad->Add(id);
                    }
                }
                *selected = true;
            });
        job->Start();
        co_yield job;
    }
    if (_cancellationToken->Cancel || !*selected) {
        co_return;
    }

    auto toReplace = MakeSetFreedOnWorker();
    auto deletes = std::make_shared<std::vector<MeshIdentifier>>();
    {
        auto job =
            std::make_shared<core::VoidAsyncJob>([loaded = _loadedMeshParts, toLoad, toReplace, deletes] {
                if (loaded == nullptr) {
                    return;
                }
                // Parts that get another level keep their loaded one until the new one arrives.
                std::unordered_set<PartIdentifier> replacedParts;
                for (const MeshIdentifier& id : *toLoad) {
                    if (loaded->contains(id.PartIdentifier)) {
                        replacedParts.insert(id.PartIdentifier);
                    }
                }
                for (const auto& [part, meshes] : *loaded) {
                    for (const auto& mesh : meshes) {
                        if (toLoad->Remove(mesh.MeshIdentifier)) {
                            continue;
                        }
                        if (replacedParts.contains(part)) {
                            toReplace->Add(mesh.MeshIdentifier);
                        } else {
                            deletes->push_back(mesh.MeshIdentifier);
                        }
                    }
                }
            });
        job->Start();
        co_yield job;
    }
    // The parts no longer wanted go first.
    std::int32_t applied = 0;
    for (const MeshIdentifier& id : *deletes) {
        ApplyGuarded(MeshRequestChanges::GenerateDeleteChange(id));
        if (++applied > MaxChangesPerStep) {
            co_yield nullptr;
            applied = 0;
        }
    }
    deletes.reset();

    std::int32_t loadedCount = 0;
    const auto toLoadCount = static_cast<std::int32_t>(toLoad->Count());
    if (_meshRepository == nullptr) {
        co_return;
    }
    std::vector<MeshIdentifier> replaced;
    for (std::optional<MeshRequestResult>& element :
         _meshRepository->RequestMeshes(toLoad, _cancellationToken)) {
        if (!element.has_value()) {
            co_yield nullptr;
            applied = 0;
            continue;
        }
        // The new level is created before the one it replaces is deleted.
        replaced.clear();
        if (_loadedMeshParts != nullptr) {
            if (auto it = _loadedMeshParts->find(element->MeshIdentifier.PartIdentifier);
                it != _loadedMeshParts->end()) {
                for (const auto& mesh : it->second) {
                    if (toReplace->Remove(mesh.MeshIdentifier)) {
                        replaced.push_back(mesh.MeshIdentifier);
                    }
                }
            }
        }
        ApplyGuarded(MeshRequestChanges::GenerateCreateChange(std::move(*element)));
        for (const MeshIdentifier& id : replaced) {
            ApplyGuarded(MeshRequestChanges::GenerateDeleteChange(id));
        }
        applied += 1 + static_cast<std::int32_t>(replaced.size());
        loadedCount += 1;
        streaming::ModelStats::LoadPercent =
            static_cast<float>(loadedCount) * 100.0F / static_cast<float>(toLoadCount);
        if (applied > MaxChangesPerStep) {
            co_yield nullptr;
            applied = 0;
        }
    }
}

}  // namespace qzr::model::meshes
