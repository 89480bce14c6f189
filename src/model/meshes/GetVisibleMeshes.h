#pragma once

#include <deque>
#include <memory>
#include <optional>

#include "base/Generator.h"
#include "core/jobs/CancellationToken.h"
#include "core/jobs/Routine.h"
#include "math/types/Vector3.h"
#include "model/streaming/IMeshLoadOrderCalculator.h"
#include "model/streaming/MeshData.h"
#include "model/streaming/MeshIdentifierSet.h"
#include "model/streaming/MeshRequestChanges.h"

namespace qzr::model::meshes {

class MeshRepository;

// One update run of the geometry streaming: asks the load order for the wanted levels at the camera
// captured when the run is made, compares them with the loaded ones, requests the missing ones from the
// repository and turns everything into a queue of create and delete changes. The owner advances the
// routine once per frame and drains the queue after every step; while the diff runs on a worker the
// owner must leave the loaded map unchanged (no change is published before the diff ends).
class GetVisibleMeshes {
public:
    GetVisibleMeshes(std::shared_ptr<streaming::IMeshLoadOrderCalculator> loadOrderController,
                     std::shared_ptr<const streaming::LoadedMeshParts> loadedMeshParts,
                     std::shared_ptr<MeshRepository> meshRepository,
                     std::shared_ptr<core::CancellationToken> cancellationToken,
                     const math::types::Vector3& cameraPosition,
                     const streaming::FrustumPlanes& cameraFrustumPlanes);

    // The run's step routine; it ends after the repository stream has ended and the queue is drained.
    core::Routine LoadVisibleMeshes();

    // Takes the queued changes from the head as the caller enumerates; nothing before the diff ends.
    // Changes the caller does not take stay queued.
    base::Generator<streaming::MeshRequestChanges> GetChangeRequests();
    bool HasChangeRequests() const { return _changeRequests.has_value() && !_changeRequests->empty(); }

    static streaming::MeshRequestChanges GenerateCreateChange(streaming::MeshRequestResult result);
    static streaming::MeshRequestChanges GenerateDeleteChange(const streaming::MeshIdentifier& identifier);

private:
    std::shared_ptr<core::CancellationToken> _cancellationToken;
    std::shared_ptr<streaming::IMeshLoadOrderCalculator> _loadOrderController;
    std::shared_ptr<MeshRepository> _meshRepository;
    std::shared_ptr<const streaming::LoadedMeshParts> _loadedMeshParts;
    math::types::Vector3 _camPosition;
    streaming::FrustumPlanes _cameraFrustumPlanes;
    std::optional<std::deque<streaming::MeshRequestChanges>> _changeRequests;
};

}  // namespace qzr::model::meshes
