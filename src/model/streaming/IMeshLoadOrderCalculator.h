#pragma once

#include <array>

#include "base/Generator.h"
#include "math/types/ScenePlane.h"
#include "math/types/Vector3.h"
#include "model/ids/MeshIdentifier.h"

namespace qzr::model::streaming {

// The six planes of a camera frustum, facing inwards.
using FrustumPlanes = std::array<math::types::ScenePlane, 6>;

// Decides which levels of which parts should be loaded for a camera, in the order they should load.
class IMeshLoadOrderCalculator {
public:
    virtual ~IMeshLoadOrderCalculator() = default;
    // A lazy sequence, enumerated on a worker thread; each part comes at most once. The consumer may
    // stop early.
    virtual base::Generator<MeshIdentifier> GetMeshesToLoad(math::types::Vector3 cameraPosition,
                                                            FrustumPlanes frustumPlanes) = 0;
};

}  // namespace qzr::model::streaming
