/*
 * Lists once the parts a picture must show, sorts them with PartComparer and hands them out as
 * level 0 meshes in batches limited by a triangle budget. The first pass of GetMeshesToLoad builds
 * the list through Initialize, and a batch moves from the queue to the last requested meshes.
 * RemoveLastRequestedMeshes must empty that list before a new batch can start, so the caller
 * alternates the two calls.
 */
#include "output/screenshots/PrintingLoadOrderCalculator.h"

#include <algorithm>
#include <array>

#include "base/Errors.h"
#include "math/geometry/Math3D.h"
#include "model/elements/ElementStorage.h"
#include "model/meshes/AspectController.h"
#include "model/meshes/LoadOrderController.h"

namespace qzr::output {

using model::elements::ElementIdentifier;
using model::elements::ElementSource;
using model::streaming::MeshIdentifier;
using model::streaming::PartIdentifier;

namespace {

model::elements::ElementProperties Properties(const model::elements::ElementStorage& storage,
                                              const PartIdentifier& part) {
    // The properties are a handle that reads through the storage.
    return const_cast<model::elements::ElementStorage&>(storage).GetElementProperties(part.ElementIdentifier);
}

}  // namespace

bool PrintingLoadOrderCalculator::PartComparer::IsOpaque(const PartIdentifier& part) const {
    return Properties(*_elementStorage, part).GetCurrentPartColor(part.PartId).a == 255;
}

// Gives the square of the distance to the closest point: a unit cube centred 10 away along an axis
// gives 9.5 × 9.5 = 90.25.
float PrintingLoadOrderCalculator::PartComparer::Distance(const PartIdentifier& part) const {
    const math::types::Bounds bounds = Properties(*_elementStorage, part).GetPartBounds(part.PartId);
    return bounds.SqrDistance(_cameraPosition);
}

int PrintingLoadOrderCalculator::PartComparer::Compare(const PartIdentifier& x,
                                                       const PartIdentifier& y) const {
    const bool xOpaque = IsOpaque(x);
    if (xOpaque != IsOpaque(y)) {
        return xOpaque ? -1 : 1;
    }
    // Squared distances rank as the distances do.
    const float xDistance = Distance(x);
    const float yDistance = Distance(y);
    // Equal ranks give 0 both ways round, since std::sort requires that neither of two such parts
    // come before the other.
    if (xDistance == yDistance) {
        return 0;
    }
    return xDistance > yDistance ? -1 : 1;
}

PrintingLoadOrderCalculator::PrintingLoadOrderCalculator(bool enableFrustumCulling, Sources sources)
    : _enableFrustumCulling(enableFrustumCulling), _sources(std::move(sources)) {}

void PrintingLoadOrderCalculator::Initialize(const math::types::Vector3& cameraPosition,
                                             const model::streaming::FrustumPlanes& planes) {
    _isInitialized = true;
    std::vector<PartIdentifier> parts;
    model::elements::ElementStorage* storage = _sources.Elements.get();
    if (storage != nullptr) {
        std::array<math::types::Vector3, 6> signs{};
        math::Math3D::CalculateFrustumPlaneSigns(planes, signs);
        for (std::int32_t index = 0; index < storage->ElementsCount(); ++index) {
            if (!storage->GetEnabled(index)) {
                continue;
            }
            for (std::int32_t partIndex = 0; partIndex < storage->GetPartsCount(index); ++partIndex) {
                const model::streaming::PartInfo info = storage->GetPart(index, partIndex);
                if (_enableFrustumCulling && !math::Math3D::IntersectsFrustum(info.Bounds(), planes, signs)) {
                    continue;
                }
                const PartIdentifier part(ElementIdentifier(index, ElementSource::ThreeD), partIndex);
                // Level 0 is the level requested later and the one whose triangles are counted, so
                // a part without it is left out here.
                if (model::meshes::LoadOrderController::IsMeshObjectEnabled(
                        part, info.Aspect(), true, _sources.ClippedParts, _sources.Aspects) &&
                    info.HasLod(0)) {
                    parts.push_back(part);
                }
            }
        }
        const PartComparer comparer(cameraPosition, *storage);
        std::sort(parts.begin(), parts.end(), [&comparer](const PartIdentifier& x, const PartIdentifier& y) {
            return comparer.Compare(x, y) < 0;
        });
    }
    // The total stays fixed as the base for progress; the queue loses a part when it is handed
    // out, the set when its batch is released.
    _totalPartsCount = static_cast<std::int32_t>(parts.size());
    _partsToLoad.insert(parts.begin(), parts.end());
    _partsQueue.assign(parts.begin(), parts.end());
}

base::Generator<MeshIdentifier> PrintingLoadOrderCalculator::GetMeshesToLoad(
    math::types::Vector3 cameraPosition, model::streaming::FrustumPlanes frustumPlanes) {
    // Later calls keep the order and the culling of the first view; their camera position and
    // planes are not used.
    if (!_isInitialized) {
        Initialize(cameraPosition, frustumPlanes);
    }
    if (!_lastRequestedMeshes.empty()) {
        // A pass before the batch was drawn loads nothing new. The batch is copied: the consumer may stop
        // early, and the list must stay whole.
        const std::vector<MeshIdentifier> batch = _lastRequestedMeshes;
        for (const MeshIdentifier& mesh : batch) {
            co_yield mesh;
        }
        co_return;
    }
    const std::int64_t budget = model::meshes::LoadOrderController::LodTrianglesLimit();
    std::int64_t sum = 0;
    while (!_partsQueue.empty()) {
        const PartIdentifier part = _partsQueue.front();
        // A queued part implies that Initialize found a storage, so Elements is not null here.
        const std::int64_t count =
            _sources.Elements->GetPart(part.ElementIdentifier.Id(), part.PartId).GetTriangleCount(0);
        // While the sum is 0 a part is taken whatever its size, else one larger than the budget
        // would block the queue for good. With budget 60 and counts 30, 20, 10 the sum stops at
        // 50: the third part would bring it to 60, which is not under the budget.
        if (sum != 0 && sum + count >= budget) {
            co_return;
        }
        _partsQueue.pop_front();
        const MeshIdentifier mesh(part, 0);
        // Recorded before the yield, so a consumer that stops here still leaves the part in the
        // batch to be released.
        _lastRequestedMeshes.push_back(mesh);
        sum += count;
        co_yield mesh;
    }
}

// An empty batch passes without an error, and clearing the list is what lets the next pass start a
// new batch.
void PrintingLoadOrderCalculator::RemoveLastRequestedMeshes() {
    for (const MeshIdentifier& mesh : _lastRequestedMeshes) {
        if (_partsToLoad.erase(mesh.PartIdentifier) == 0) {
            throw base::Error("Part wasn't requested");
        }
    }
    _lastRequestedMeshes.clear();
}

}  // namespace qzr::output
