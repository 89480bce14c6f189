#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "base/Generator.h"
#include "model/elements/ElementStorage.h"
#include "model/streaming/IMeshLoadOrderCalculator.h"
#include "shared/collections/Octree.h"

namespace qzr::model {
class OctreeRepository;
}

namespace qzr::model::meshes {

class AspectController;

// Chooses, for a camera, which levels of which parts to load within the triangle budget
// LodTrianglesLimit: a share of it for parts in the view frustum, the rest for all parts by distance,
// each pass split over the six levels by fixed shares; nearest parts first, each part once, at the
// lowest level whose budget still takes it. The selection runs lazily on a worker.
class LoadOrderController final : public streaming::IMeshLoadOrderCalculator {
public:
    static constexpr double DefaultLodFrustumTrianglesFactor = 0.5;
    static constexpr bool DefaultAlwaysLoadHighestLod = false;
    static constexpr std::int32_t DefaultOnlyLoadLodLevel = -1;
    static constexpr std::int64_t TrianglesFullMargin = 500;
    static constexpr float ExactSortOrderDistance = 10.0F;
    static constexpr std::int32_t LodCount = 6;
    static constexpr std::array<double, LodCount> LodShares = {0.15, 0.2, 0.2, 0.15, 0.15, 0.15};

    using ClippedParts =
        std::function<std::shared_ptr<const std::unordered_set<streaming::PartIdentifier>>()>;

    // `aspects` may be null (every aspect on); `clippedParts` gives the clipped parts, shared.
    LoadOrderController(const OctreeRepository& octreeRepository,
                        std::shared_ptr<elements::ElementStorage> elementStorage,
                        std::shared_ptr<const AspectController> aspects = nullptr,
                        ClippedParts clippedParts = {});

    double LodFrustumTrianglesFactor() const { return _lodFrustumTrianglesFactor; }
    void SetLodFrustumTrianglesFactor(double value);
    bool AlwaysLoadHighestLod() const { return _alwaysLoadHighestLod; }
    void SetAlwaysLoadHighestLod(bool value);
    std::int32_t OnlyLoadLodLevel() const { return _onlyLoadLodLevel; }
    void SetOnlyLoadLodLevel(std::int32_t value);
    void ResetLodFrustumTrianglesFactor();
    void ResetAlwaysLoadHighestLod() { SetAlwaysLoadHighestLod(false); }
    void ResetOnlyLoadLodLevel() { SetOnlyLoadLodLevel(-1); }
    void UpdateVrMode(bool enabled);
    // Called when a setting changes, so that the owner recomputes the loaded meshes.
    void SetForceUpdate(std::function<void()> forceUpdate) { _forceUpdate = std::move(forceUpdate); }

    // The GUI state value; 0 without a GUI state store.
    static std::int64_t LodTrianglesLimit();

    base::Generator<streaming::MeshIdentifier> GetMeshesToLoad(
        math::types::Vector3 cameraPosition, streaming::FrustumPlanes frustumPlanes) override;

    static std::array<std::int64_t, LodCount> CalculateFreeTrianglesPerLod(std::int64_t available,
                                                                           std::int32_t onlyLodLevel);

    // Whether a part's mesh may be shown: its element is enabled, the part is not clipped away and its
    // aspect is switched on (every aspect without an aspect controller).
    static bool IsMeshObjectEnabled(const streaming::PartIdentifier& part, std::int32_t aspect,
                                    bool elementEnabled,
                                    const std::unordered_set<streaming::PartIdentifier>& clipped,
                                    const AspectController* aspects);

private:
    struct PartsSource {
        std::int32_t Part = -1;  // an item index, or -1 for a whole node
        std::int32_t Node = -1;
        float Distance = 0.0F;
    };

    std::vector<PartsSource> GetSortedObjectSources(const math::types::Vector3& cameraPosition) const;
    base::Generator<streaming::MeshIdentifier> FilterMeshes(
        const std::vector<PartsSource>& sources, std::array<std::int64_t, LodCount>& budgets,
        const std::unordered_set<streaming::PartIdentifier>& clipped, std::vector<bool>& processed,
        bool checkFrustum, const streaming::FrustumPlanes& planes);
    void ForceUpdate() const;

    std::atomic<double> _lodFrustumTrianglesFactor{DefaultLodFrustumTrianglesFactor};
    std::atomic<double> _beforeVrLodFrustumTrianglesFactor{DefaultLodFrustumTrianglesFactor};
    std::atomic<bool> _alwaysLoadHighestLod{DefaultAlwaysLoadHighestLod};
    std::atomic<std::int32_t> _onlyLoadLodLevel{DefaultOnlyLoadLodLevel};
    const shared::Octree<streaming::PartIdentifier>* _octree = nullptr;
    std::shared_ptr<elements::ElementStorage> _elementStorage;
    std::shared_ptr<const AspectController> _aspects;
    ClippedParts _clippedParts;
    std::function<void()> _forceUpdate;
    // What a selection reads of an octree item beside its part identifier (its aspect, level count and
    // the triangles of its levels) is read in place, in the repository's part and level tables, which
    // the element storage reads too: part information is fixed once the octree is loaded, and a large
    // plant would otherwise keep a copy of it for each of its parts.
    std::shared_ptr<const std::vector<streaming::PartInfoData>> _parts;
    std::shared_ptr<const streaming::LevelTable> _levels;
};

}  // namespace qzr::model::meshes
