#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/jobs/CancellationToken.h"
#include "core/jobs/Routine.h"
#include "math/types/Vector3.h"
#include "model/streaming/IMeshChangeTarget.h"
#include "model/streaming/IMeshLoadOrderCalculator.h"
#include "model/streaming/LoadedLevels.h"
#include "model/streaming/MeshRequestChanges.h"
#include "model/streaming/MeshRequestResult.h"

namespace qzr::model::meshes {

class MeshRepository;

// One update run of the geometry streaming: asks the load order for the wanted levels at the camera
// captured when the run is made, compares them with the loaded ones, requests the missing ones from the
// repository and applies the create and delete changes (`MeshRequestChanges`) to the target as it makes them.
// The owner advances the routine once per frame; a step applies at most MaxChangesPerStep + 1 changes. While
// the diff runs on a worker the owner must leave the loaded map unchanged (no change is applied before the
// diff ends). A run over nothing loaded requests its first LeadLevels levels as soon as they are chosen
// and applies them while the rest are chosen (there is nothing to compare them with).
class GetVisibleMeshes {
public:
    static constexpr std::int32_t MaxChangesPerStep = 10000;
    static constexpr std::size_t LeadLevels = 4096;

    // `target` (usually the owner) must outlive the run.
    GetVisibleMeshes(std::shared_ptr<streaming::IMeshLoadOrderCalculator> loadOrderController,
                     std::shared_ptr<const streaming::LoadedMeshParts> loadedMeshParts,
                     std::shared_ptr<MeshRepository> meshRepository, streaming::IMeshChangeTarget& target,
                     std::shared_ptr<core::CancellationToken> cancellationToken,
                     const math::types::Vector3& cameraPosition,
                     const streaming::FrustumPlanes& cameraFrustumPlanes);

    // The run's step routine; it ends after the repository stream has ended.
    core::Routine LoadVisibleMeshes();

    // How many levels a run over nothing loaded requests before the rest are chosen (0: none); for tests
    // with small plants.
    void SetLeadLevelsForTests(std::size_t levels) { _leadLevels = levels; }

private:
    // Applies one change; a failure is logged and the run goes on.
    void ApplyGuarded(const streaming::MeshRequestChanges& change);

    std::shared_ptr<core::CancellationToken> _cancellationToken;
    std::shared_ptr<streaming::IMeshLoadOrderCalculator> _loadOrderController;
    std::shared_ptr<MeshRepository> _meshRepository;
    std::shared_ptr<const streaming::LoadedMeshParts> _loadedMeshParts;
    streaming::IMeshChangeTarget* _target;
    math::types::Vector3 _camPosition;
    streaming::FrustumPlanes _cameraFrustumPlanes;
    std::size_t _leadLevels = LeadLevels;
};

}  // namespace qzr::model::meshes
