#pragma once

// The load order while a picture is made at full detail: every part that the 3D view may show, at level 0,
// handed out in batches that each stay under the view's triangle budget, so that a plant larger than the
// device holds at once is drawn batch by batch into one picture.

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_set>
#include <vector>

#include "model/ids/MeshIdentifier.h"
#include "model/ids/PartIdentifier.h"
#include "model/streaming/IMeshLoadOrderCalculator.h"

namespace qzr::model::elements {
class ElementStorage;
}
namespace qzr::model::meshes {
class AspectController;
}

namespace qzr::output {

class PrintingLoadOrderCalculator final : public model::streaming::IMeshLoadOrderCalculator {
public:
    // What the part list is built from, taken when the calculator is made: the 3D elements, the parts
    // a clipping mode hides (a copy) and the aspect switches (null: every aspect on), which outlive the
    // calculator.
    struct Sources {
        std::shared_ptr<model::elements::ElementStorage> Elements;
        std::unordered_set<model::streaming::PartIdentifier> ClippedParts;
        const model::meshes::AspectController* Aspects = nullptr;
    };

    // Opaque parts first, then the part farther from the camera; the distance of a part is that from the
    // camera to the closest point of its bounds.
    class PartComparer {
    public:
        PartComparer(math::types::Vector3 cameraPosition,
                     const model::elements::ElementStorage& elementStorage)
            : _cameraPosition(cameraPosition), _elementStorage(&elementStorage) {}
        virtual ~PartComparer() = default;
        // Negative when `x` loads before `y`, positive when after, 0 when they rank alike.
        virtual int Compare(const model::streaming::PartIdentifier& x,
                            const model::streaming::PartIdentifier& y) const;

    private:
        bool IsOpaque(const model::streaming::PartIdentifier& part) const;
        float Distance(const model::streaming::PartIdentifier& part) const;

        math::types::Vector3 _cameraPosition;
        const model::elements::ElementStorage* _elementStorage;
    };

    PrintingLoadOrderCalculator(bool enableFrustumCulling, Sources sources);

    // Builds the part list on the first call; hands out the batch not yet released again, else the next
    // one. Runs on the mesh controller's worker; nothing else touches the calculator meanwhile.
    base::Generator<model::streaming::MeshIdentifier> GetMeshesToLoad(
        math::types::Vector3 cameraPosition, model::streaming::FrustumPlanes frustumPlanes) override;
    // The batch handed out last has been drawn. A part of it that is not pending is an
    // base::Error "Part wasn't requested"; the batch then stays handed out.
    void RemoveLastRequestedMeshes();

    bool IsInitialized() const { return _isInitialized; }
    std::int32_t PendingPartsCount() const { return static_cast<std::int32_t>(_partsToLoad.size()); }
    std::int32_t TotalPartsCount() const { return _totalPartsCount; }

private:
    void Initialize(const math::types::Vector3& cameraPosition,
                    const model::streaming::FrustumPlanes& planes);

    bool _enableFrustumCulling;
    Sources _sources;
    std::unordered_set<model::streaming::PartIdentifier> _partsToLoad;
    std::deque<model::streaming::PartIdentifier> _partsQueue;
    std::vector<model::streaming::MeshIdentifier> _lastRequestedMeshes;
    bool _isInitialized = false;
    std::int32_t _totalPartsCount = 0;
};

}  // namespace qzr::output
