/*
 * Chooses which parts to load and at which level, nearest first, within a limit on triangles.
 * GetMeshesToLoad sorts the octree's nodes and parts by distance once, then runs FilterMeshes over
 * that list for the parts in view, for everything around the camera and, if asked, for what is
 * left at the last level. The passes share the record of parts already served, so a part is
 * offered at one level at most. The results are generators: work is done as the caller takes the
 * next entry. A setter that changes a value calls the update callback, if there is one.
 */
#include "model/meshes/LoadOrderController.h"

#include <algorithm>
#include <limits>

#include "base/Errors.h"
#include "core/state/GuiStateHandler.h"
#include "math/geometry/Math3D.h"
#include "model/files/OctreeRepository.h"
#include "model/meshes/AspectController.h"

namespace qzr::model::meshes {

using streaming::MeshIdentifier;
using streaming::PartIdentifier;

LoadOrderController::LoadOrderController(const OctreeRepository& octreeRepository,
                                         std::shared_ptr<elements::ElementStorage> elementStorage,
                                         std::shared_ptr<const AspectController> aspects,
                                         ClippedParts clippedParts)
    : _octree(octreeRepository.Octree()),
      _elementStorage(std::move(elementStorage)),
      _aspects(std::move(aspects)),
      _clippedParts(std::move(clippedParts)),
      _parts(octreeRepository.PartTable()),
      _levels(octreeRepository.LevelTable()) {
    // Rows are looked up through the octree's items, so the part table must have as many rows as
    // the octree counts. A null octree is accepted and simply yields nothing to load.
    if (_octree != nullptr &&
        (_parts == nullptr || _levels == nullptr || _parts->size() != _octree->Count())) {
        throw base::InvalidOperationError("The octree does not match the repository's part table");
    }
}

void LoadOrderController::ForceUpdate() const {
    if (_forceUpdate) {
        _forceUpdate();
    }
}

void LoadOrderController::SetLodFrustumTrianglesFactor(double value) {
    const double clamped = std::clamp(value, 0.0, 1.0);
    // Compares the clamped value: setting 1.5 while the factor is 1.0 changes nothing and causes
    // no update.
    if (clamped != _lodFrustumTrianglesFactor) {
        _lodFrustumTrianglesFactor = clamped;
        ForceUpdate();
    }
}

void LoadOrderController::SetAlwaysLoadHighestLod(bool value) {
    if (value != _alwaysLoadHighestLod) {
        _alwaysLoadHighestLod = value;
        ForceUpdate();
    }
}

void LoadOrderController::SetOnlyLoadLodLevel(std::int32_t value) {
    if (value != _onlyLoadLodLevel) {
        _onlyLoadLodLevel = value;
        ForceUpdate();
    }
}

void LoadOrderController::ResetLodFrustumTrianglesFactor() {
    // The saved factor is reset as well; otherwise leaving VR mode later would bring back the
    // factor from before the reset.
    _beforeVrLodFrustumTrianglesFactor = DefaultLodFrustumTrianglesFactor;
    SetLodFrustumTrianglesFactor(DefaultLodFrustumTrianglesFactor);
}

void LoadOrderController::UpdateVrMode(bool enabled) {
    if (enabled) {
        // Saved before the setter overwrites it. A factor of 0.0 gives the view pass no triangles
        // and leaves the whole limit to the pass that ignores the view direction.
        _beforeVrLodFrustumTrianglesFactor = _lodFrustumTrianglesFactor.load();
        SetLodFrustumTrianglesFactor(0.0);
    } else {
        SetLodFrustumTrianglesFactor(_beforeVrLodFrustumTrianglesFactor);
    }
}

std::int64_t LoadOrderController::LodTrianglesLimit() {
    const auto* gui = core::GuiStateHandler::Instance();
    // Without a GUI state handler the limit is 0, and so are the budgets made from it.
    return gui != nullptr ? gui->GetValue<std::int64_t>(core::ConfigKey::LodTrianglesLimit) : 0;
}

std::array<std::int64_t, LoadOrderController::LodCount> LoadOrderController::CalculateFreeTrianglesPerLod(
    std::int64_t available, std::int32_t onlyLodLevel) {
    std::array<std::int64_t, LodCount> budgets{};
    for (std::int32_t lod = 0; lod < LodCount; ++lod) {
        // -1 spreads the triangles by LodShares, each share cut down to a whole number. Any other
        // value gives everything to that level: 1000 triangles with level 2 become 0, 0, 1000, 0,
        // 0, 0.
        if (onlyLodLevel == -1) {
            budgets[static_cast<std::size_t>(lod)] = static_cast<std::int64_t>(
                static_cast<double>(available) * LodShares[static_cast<std::size_t>(lod)]);
        } else {
            budgets[static_cast<std::size_t>(lod)] = lod == onlyLodLevel ? available : 0;
        }
    }
    return budgets;
}

bool LoadOrderController::IsMeshObjectEnabled(const PartIdentifier& part, std::int32_t aspect,
                                              bool elementEnabled,
                                              const std::unordered_set<PartIdentifier>& clipped,
                                              const AspectController* aspects) {
    // The cheap flag is tested first, and an empty clipped set saves hashing the part. Without an
    // aspect controller no part is left out for its aspect.
    return elementEnabled && (clipped.empty() || !clipped.contains(part)) &&
           (aspects == nullptr || aspects->IsAspectEnabled(aspect));
}

std::vector<LoadOrderController::PartsSource> LoadOrderController::GetSortedObjectSources(
    const math::types::Vector3& cameraPosition) const {
    std::vector<PartsSource> sources;
    sources.reserve(1024);
    if (_octree == nullptr) {
        return sources;
    }
    const auto& nodes = _octree->Nodes();
    for (std::size_t n = 0; n < nodes.size(); ++n) {
        const auto& node = nodes[n];
        if (node._itemsCount == 0) {
            continue;
        }
        const float distance = node._looseBoundarys.SqrDistance(cameraPosition);
        // Near nodes are split into their parts for an exact order; a far node stays one entry,
        // with -1 as its part, which keeps the list short to sort. The threshold is compared with
        // a squared distance.
        if (distance <= ExactSortOrderDistance) {
            for (int i = 0; i < node._itemsCount; ++i) {
                const auto item = node._firstItemIndex + i;
                const auto& bounds = _octree->ItemBounds(static_cast<std::size_t>(item));
                sources.push_back({item, static_cast<std::int32_t>(n), bounds.SqrDistance(cameraPosition)});
            }
        } else {
            sources.push_back({-1, static_cast<std::int32_t>(n), distance});
        }
    }
    std::sort(sources.begin(), sources.end(),
              [](const PartsSource& a, const PartsSource& b) { return a.Distance < b.Distance; });
    return sources;
}

// One pass over the sorted sources. It lowers the caller's budgets and marks parts in processed as
// it goes, and the caller reads both afterwards. The arguments are held by reference, so they must
// outlive the generator.
base::Generator<MeshIdentifier> LoadOrderController::FilterMeshes(
    const std::vector<PartsSource>& sources, std::array<std::int64_t, LodCount>& budgets,
    const std::unordered_set<PartIdentifier>& clipped, std::vector<bool>& processed, bool checkFrustum,
    const streaming::FrustumPlanes& planes) {
    std::array<math::types::Vector3, 6> signs{};
    math::Math3D::CalculateFrustumPlaneSigns(planes, signs);
    // The lowest level still tried in this pass. It only rises, and each pass starts again at 0
    // because the budgets are new.
    std::int32_t minimumFreeLod = 0;
    const auto& nodes = _octree->Nodes();
    const auto& rows = *_parts;
    const streaming::LevelTable& levels = *_levels;
    for (const PartsSource& source : sources) {
        const auto& node = nodes[static_cast<std::size_t>(source.Node)];
        // A far node is tested as a whole: if its loose bounds touch the frustum, its parts
        // outside the view are offered too.
        if (checkFrustum) {
            const auto& bounds = source.Part >= 0 ? _octree->ItemBounds(static_cast<std::size_t>(source.Part))
                                                  : node._looseBoundarys;
            if (!math::Math3D::IntersectsFrustum(bounds, planes, signs)) {
                continue;
            }
        }
        // A single part 17 gives the range 17 to 17; a node starting at item 40 with 3 items gives
        // 40 to 42.
        const int first = source.Part >= 0 ? source.Part : node._firstItemIndex;
        const int count = source.Part >= 0 ? 1 : node._itemsCount;
        for (int i = first; i < first + count; ++i) {
            const auto index = static_cast<std::size_t>(i);
            const streaming::PartInfoData& row = rows[_octree->ItemRow(index)];
            // Budgets exist for levels 0 to 5; a part claiming more is served up to level 5.
            const std::int32_t maxLod = std::min<std::int32_t>(row.MaxLod, LodCount - 1);
            // With the minimum at 2, a part whose last level is 1 is skipped in this pass but
            // stays unmarked, so a later pass can still take it.
            if (maxLod >= minimumFreeLod && !processed[index]) {
                const auto firstLevel = static_cast<std::size_t>(row.LodInfoStartIndex);
                // The level that takes the part, and how often a full level raises the pass's minimum on
                // the way there; a part that would change neither is passed over before its element is
                // read.
                std::int32_t taken = -1;
                std::int32_t raises = 0;
                // Example: budgets of 5 and 400 for levels 0 and 1, and a part needing 1000 or 300
                // triangles. Level 0 does not fit and, if 5 is within TrianglesFullMargin, counts
                // as full; level 1 fits. The minimum becomes 1 and level 1 keeps 100.
                for (std::int32_t lod = minimumFreeLod; lod <= maxLod; ++lod) {
                    const auto budget = budgets[static_cast<std::size_t>(lod)];
                    if (budget >= levels.TrianglesCount(firstLevel + static_cast<std::size_t>(lod))) {
                        taken = lod;
                        break;
                    }
                    // A level with more than the margin left is not counted as full, since a
                    // smaller part further on may still fit.
                    raises += budget <= TrianglesFullMargin ? 1 : 0;
                }
                // A hidden part must neither use up triangles nor raise the minimum, so both
                // changes wait for this test.
                if ((taken >= 0 || raises > 0) &&
                    IsMeshObjectEnabled(
                        row.PartIdentifier, row.Aspect,
                        _elementStorage->GetEnabled(row.PartIdentifier.ElementIdentifier.Id()), clipped,
                        _aspects.get())) {
                    minimumFreeLod += raises;
                    if (taken >= 0) {
                        // The mark and the budget are settled before the yield, because the
                        // generator pauses there and may never be resumed.
                        processed[index] = true;
                        budgets[static_cast<std::size_t>(taken)] -=
                            levels.TrianglesCount(firstLevel + static_cast<std::size_t>(taken));
                        co_yield MeshIdentifier(row.PartIdentifier, taken);
                    }
                }
            }
            // No level is left to try, so the remaining, more distant sources need not be visited.
            if (minimumFreeLod >= LodCount) {
                co_return;
            }
        }
    }
}

// The camera and planes are taken by value: the body runs after the call has returned, when a
// reference to the caller's temporaries could be dangling.
base::Generator<MeshIdentifier> LoadOrderController::GetMeshesToLoad(math::types::Vector3 cameraPosition,
                                                                     streaming::FrustumPlanes frustumPlanes) {
    if (_octree == nullptr || _elementStorage == nullptr) {
        co_return;
    }
    // Shared with the clipping modes, not copied: the set is never changed once made.
    std::shared_ptr<const std::unordered_set<PartIdentifier>> clippedParts =
        _clippedParts ? _clippedParts() : nullptr;
    // No callback, or one that returns null, means that nothing is clipped.
    if (clippedParts == nullptr) {
        clippedParts = std::make_shared<const std::unordered_set<PartIdentifier>>();
    }
    const std::unordered_set<PartIdentifier>& clipped = *clippedParts;
    // By octree item: each part is one item.
    std::vector<bool> processed(_octree->Items().size());
    const auto sources = GetSortedObjectSources(cameraPosition);
    const std::int64_t limit = LodTrianglesLimit();
    // With a limit of 1000000 and a factor of 0.75, the view gets 750000 triangles and the
    // surroundings 250000. Subtracting, rather than multiplying again, makes the two add up to the
    // limit exactly.
    const auto frustumBudget =
        static_cast<std::int64_t>(_lodFrustumTrianglesFactor * static_cast<double>(limit));
    const std::int64_t surroundTrianglesLimit = limit - frustumBudget;
    // Read once, so a change made during the run cannot give the passes different levels.
    const std::int32_t onlyLod = _onlyLoadLodLevel;

    auto budgets = CalculateFreeTrianglesPerLod(frustumBudget, onlyLod);
    for (const MeshIdentifier& id : FilterMeshes(sources, budgets, clipped, processed, true, frustumPlanes)) {
        co_yield id;
    }
    // What the view pass left over goes to the surroundings: 250000 plus 50000 unused gives
    // 300000, which is then shared out among the levels anew.
    std::int64_t available = surroundTrianglesLimit;
    for (std::int64_t left : budgets) {
        available += left;
    }
    budgets = CalculateFreeTrianglesPerLod(available, onlyLod);
    // Without the frustum test this pass also reaches parts in view that found no room in the
    // first one.
    for (const MeshIdentifier& id :
         FilterMeshes(sources, budgets, clipped, processed, false, frustumPlanes)) {
        co_yield id;
    }
    if (_alwaysLoadHighestLod) {
        // Levels 0 to 4 get no triangles and level 5 gets practically unlimited ones, so parts
        // that have a level 5 and were not served yet are offered there, even beyond the triangle
        // limit.
        budgets = {0, 0, 0, 0, 0, std::numeric_limits<std::int64_t>::max()};
        for (const MeshIdentifier& id :
             FilterMeshes(sources, budgets, clipped, processed, false, frustumPlanes)) {
            co_yield id;
        }
    }
}

}  // namespace qzr::model::meshes
