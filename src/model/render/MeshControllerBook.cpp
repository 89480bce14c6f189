// The mesh controller's book of loaded levels as others read it: a part's records and levels, its shapes,
// the shape renderer's instances of a level and their distance bands.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <vector>

#include "core/collections/SmallList.h"
#include "model/files/OctreeRepository.h"
#include "model/render/MeshController.h"
#include "model/render/ShapeRenderer.h"

namespace qzr::model::render {

bool MeshController::DrawsNothing(const streaming::MeshRequestResult& level) {
    return level.NodeType == streaming::NodeType::Procedural && level.MeshGroup != nullptr &&
           level.MeshGroup->TrianglesCount() == 0;
}

streaming::MeshRequestResult MeshController::NothingDrawnLevel(const streaming::MeshIdentifier& level) {
    streaming::MeshRequestResult booked;
    booked.MeshIdentifier = level;
    booked.NodeType = streaming::NodeType::Procedural;
    return booked;
}

std::vector<ShapeRendererIdentifier> MeshController::ShapeRendererMeshes(
    const streaming::MeshIdentifier& meshIdentifier) const {
    std::vector<ShapeRendererIdentifier> instances;
    const auto& drawn = _loadedMeshParts->Drawn();
    if (auto levels = drawn.find(meshIdentifier.PartIdentifier); levels != drawn.end()) {
        for (const streaming::LoadedLevel& level : levels->second) {
            if (level.MeshIdentifier == meshIdentifier) {
                for (const std::int32_t instance : level.ShapeInstances) {
                    instances.emplace_back(instance);
                }
            }
        }
    }
    return instances;
}

void MeshController::UpdateShapeLods(const streaming::PartIdentifier& partIdentifier) {
    const auto& drawn = _loadedMeshParts->Drawn();
    auto levels = drawn.find(partIdentifier);
    if (levels == drawn.end() || levels->second.empty() || _dependencies.ShapeRenderer == nullptr) {
        return;
    }
    static const std::vector<float> kNoRasterSizes;
    const std::vector<float>& rasterSizes =
        _dependencies.OctreeRepository && _dependencies.OctreeRepository->RasterSizePerLod()
            ? *_dependencies.OctreeRepository->RasterSizePerLod()
            : kNoRasterSizes;
    // A package whose raster table is shorter than the levels it names takes its last entry for the
    // missing ones; without any table only the finest loaded level is drawn, at every distance.
    auto rasterSize = [&](std::int32_t lod) -> std::optional<float> {
        if (rasterSizes.empty()) {
            return std::nullopt;
        }
        return rasterSizes[static_cast<std::size_t>(
            std::clamp<std::int32_t>(lod, 0, static_cast<std::int32_t>(rasterSizes.size()) - 1))];
    };
    // Every loaded level in ascending level, those that draw nothing among them: a band ends where the
    // next loaded level takes over, whether that one draws or not.
    struct Band {
        std::int32_t Lod = 0;
        const streaming::LoadedLevel* Drawn = nullptr;
    };
    core::SmallList<Band, 4> list;
    for (const streaming::LoadedLevel& level : levels->second) {
        list.push_back({level.MeshIdentifier.Lod, &level});
    }
    const std::uint8_t nothingDrawn = _loadedMeshParts->NothingDrawn().Levels(partIdentifier);
    for (std::int32_t lod = 0; lod <= streaming::PartLevelMasks::MaxLevel; ++lod) {
        if ((nothingDrawn >> lod & 1U) != 0) {
            list.push_back({lod, nullptr});
        }
    }
    std::stable_sort(list.begin(), list.end(), [](const Band& a, const Band& b) { return a.Lod < b.Lod; });
    float min = 0.0F;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const bool last = i + 1 == list.size();
        const std::optional<float> raster = last ? rasterSize(5) : rasterSize(list[i + 1].Lod);
        float max = 0.0F;
        if (!raster) {
            max = i == 0 ? std::numeric_limits<float>::infinity() : min;
        } else {
            max = *raster * (last ? 100000.0F : 100.0F);
        }
        if (list[i].Drawn != nullptr) {
            for (const std::int32_t instance : list[i].Drawn->ShapeInstances) {
                _dependencies.ShapeRenderer->SetLod(ShapeRendererIdentifier(instance), min, max);
            }
        }
        min = max;
    }
}

std::optional<streaming::MeshRequestResult> MeshController::GetMeshData(
    const streaming::PartIdentifier& partIdentifier) const {
    // The first loaded level: a record, or a level that draws nothing when it comes before every record.
    const auto& drawn = _loadedMeshParts->Drawn();
    auto levels = drawn.find(partIdentifier);
    const streaming::LoadedLevel* first =
        levels != drawn.end() && !levels->second.empty() ? &levels->second.front() : nullptr;
    if (const std::uint8_t bits = _loadedMeshParts->NothingDrawn().Levels(partIdentifier); bits != 0) {
        const auto lod = static_cast<std::int32_t>(std::countr_zero(bits));
        if (first == nullptr || lod < first->MeshIdentifier.Lod) {
            return NothingDrawnLevel(streaming::MeshIdentifier(partIdentifier, lod));
        }
    }
    if (first == nullptr) {
        return std::nullopt;
    }
    return static_cast<const streaming::MeshRequestResult&>(*first);
}

std::optional<streaming::MeshRequestResult> MeshController::GetMeshData(
    const streaming::MeshIdentifier& meshIdentifier) const {
    const auto& drawn = _loadedMeshParts->Drawn();
    if (auto levels = drawn.find(meshIdentifier.PartIdentifier); levels != drawn.end()) {
        for (const streaming::LoadedLevel& data : levels->second) {
            if (data.MeshIdentifier == meshIdentifier) {
                return static_cast<const streaming::MeshRequestResult&>(data);
            }
        }
    }
    if (meshIdentifier.Lod >= 0 && meshIdentifier.Lod <= streaming::PartLevelMasks::MaxLevel &&
        _loadedMeshParts->NothingDrawn().Contains(meshIdentifier.PartIdentifier, meshIdentifier.Lod)) {
        return NothingDrawnLevel(meshIdentifier);
    }
    return std::nullopt;
}

std::shared_ptr<const streaming::ShapeList> MeshController::GetShapeDefinitions(
    const streaming::PartIdentifier& partIdentifier) const {
    // Every level of a procedural part is meshed from the same shapes.
    std::lock_guard lock(_loadedShapesLock);
    const auto& drawn = _loadedMeshParts->Drawn();
    auto levels = drawn.find(partIdentifier);
    if (levels == drawn.end()) {
        return nullptr;
    }
    for (const streaming::MeshRequestResult& level : levels->second) {
        if (level.NodeType == streaming::NodeType::Procedural && level.ShapeDefinitions) {
            return level.ShapeDefinitions;
        }
    }
    return nullptr;
}

}  // namespace qzr::model::render
