#include "model/meshes/GetVisibleMeshes.h"

#include <atomic>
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
    // A run over nothing loaded (the first one of a plant) has nothing to compare or replace: its first
    // levels, the nearest in view, go to the repository as soon as they are chosen, while the rest are
    // still being chosen (on a large plant that takes longer than streaming the first of them in).
    const bool lead = _leadLevels > 0 && _loadedMeshParts != nullptr && _loadedMeshParts->empty();
    // The selection: a failed job leaves no set, and the run then ends without a change (or with only the
    // first levels, when it failed after them).
    auto first = MakeSetFreedOnWorker();
    auto toLoad = MakeSetFreedOnWorker();
    auto firstChosen = std::make_shared<std::atomic<bool>>(false);
    auto selected = std::make_shared<std::atomic<bool>>(false);
    auto selection = std::make_shared<core::VoidAsyncJob>(
        [calculator = _loadOrderController, first, toLoad, firstChosen, selected, token = _cancellationToken,
         leadLevels = lead ? _leadLevels : std::size_t{0}, position = _camPosition,
         planes = _cameraFrustumPlanes] {
            if (calculator != nullptr) {
                for (const MeshIdentifier& id : calculator->GetMeshesToLoad(position, planes)) {
                    if (token->Cancel) {
                        return;
                    }
                    if (first->Count() < leadLevels) {
                        first->Add(id);
                        // The worker leaves the first set alone from here on.
                        if (first->Count() == leadLevels) {
                            firstChosen->store(true, std::memory_order_release);
                        }
                    } else {
                        toLoad->Add(id);
                    }
                }
            }
            *selected = true;
        });
    selection->Start();
    if (lead) {
        while (!selection->IsDone() && !firstChosen->load(std::memory_order_acquire)) {
            co_yield nullptr;
        }
    }

    // The repository takes the levels it finds in its cache out of the set it is given: the first set stays
    // whole, for the comparison to keep what came of it.
    const std::size_t firstCount = first->Count();
    std::int32_t applied = 0;
    std::int32_t loadedCount = 0;
    auto toReplace = MakeSetFreedOnWorker();
    // The first levels (a run with a lead), then the rest once they are chosen and compared.
    for (int phase = lead ? 0 : 1; phase < 2; ++phase) {
        if (phase == 1) {
            co_yield selection;
            if (_cancellationToken->Cancel || !*selected) {
                co_return;
            }
            auto deletes = std::make_shared<std::vector<MeshIdentifier>>();
            {
                auto job = std::make_shared<core::VoidAsyncJob>(
                    [loaded = _loadedMeshParts, first, toLoad, toReplace, deletes] {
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
                        loaded->ForEachLevel([&](const MeshIdentifier& level) {
                            if (toLoad->Remove(level) || first->Contains(level)) {
                                return;
                            }
                            if (replacedParts.contains(level.PartIdentifier)) {
                                toReplace->Add(level);
                            } else {
                                deletes->push_back(level);
                            }
                        });
                    });
                job->Start();
                co_yield job;
            }
            // The parts no longer wanted go first.
            for (const MeshIdentifier& id : *deletes) {
                ApplyGuarded(MeshRequestChanges::GenerateDeleteChange(id));
                if (++applied > MaxChangesPerStep) {
                    co_yield nullptr;
                    applied = 0;
                }
            }
        }
        if (_meshRepository == nullptr) {
            // Nothing to request; the rest of the selection is still waited for.
            continue;
        }
        // The share loaded is known once every wanted level is.
        const auto toLoadCount = static_cast<std::int32_t>(firstCount + toLoad->Count());
        std::vector<MeshIdentifier> replaced;
        for (std::optional<MeshRequestResult>& element : _meshRepository->RequestMeshes(
                 phase == 0 ? std::make_shared<MeshIdentifierSet>(*first) : toLoad, _cancellationToken)) {
            if (!element.has_value()) {
                co_yield nullptr;
                applied = 0;
                continue;
            }
            // The new level is created before the one it replaces is deleted.
            replaced.clear();
            if (_loadedMeshParts != nullptr) {
                _loadedMeshParts->ForEachLevelOf(element->MeshIdentifier.PartIdentifier,
                                                 [&](const MeshIdentifier& level) {
                                                     if (toReplace->Remove(level)) {
                                                         replaced.push_back(level);
                                                     }
                                                 });
            }
            ApplyGuarded(MeshRequestChanges::GenerateCreateChange(std::move(*element)));
            for (const MeshIdentifier& id : replaced) {
                ApplyGuarded(MeshRequestChanges::GenerateDeleteChange(id));
            }
            applied += 1 + static_cast<std::int32_t>(replaced.size());
            loadedCount += 1;
            if (phase == 1) {
                streaming::ModelStats::LoadPercent =
                    static_cast<float>(loadedCount) * 100.0F / static_cast<float>(toLoadCount);
            }
            if (applied > MaxChangesPerStep) {
                co_yield nullptr;
                applied = 0;
            }
        }
        if (_cancellationToken->Cancel) {
            // The selection stops at the cancellation; the run ends with it.
            co_yield selection;
            co_return;
        }
    }
}

}  // namespace qzr::model::meshes
