#include "model/files/OctreeRepository.h"

#include <algorithm>
#include <cctype>
#include <future>
#include <limits>
#include <new>
#include <string>
#include <thread>

#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "model/files/OctreeTableReader.h"
#include "model/files/ProjectInfoRepository.h"
#include "model/files/ZipUtils.h"
#include "shared/io/ChunkedStream.h"

namespace qzr::model {

namespace SM = SerializationModel;

namespace {

[[noreturn]] void Corrupt(const std::string& message) {
    throw base::FormatError("Octree file: " + message);
}

}  // namespace

std::shared_ptr<elements::ElementStorage> OctreeRepository::Init(
    std::shared_ptr<const shared::ChunkedStream::Data> data, const SM::ProjectInfo* projectInfo) {
    if (!data) {
        throw base::ArgumentNullError("data");
    }

    // The readers of the file's objects beside this thread, which walks it: up to four (fewer on a
    // smaller machine), and none for a small file, which takes less time than starting them. Beyond
    // four, the walk and the tables' growth, which take a thread each, keep them waiting.
    const unsigned hardware = std::thread::hardware_concurrency();
    const unsigned readers =
        data->Length < SharedReadingBytes ? 0U : std::min(4U, hardware > 1 ? hardware - 1 : 0U);
    OctreeTables tables;
    {
        auto stream = ZipUtils::Unzip(std::make_shared<shared::ChunkedStream>(data));
        tables = OctreeTableReader::Read(*stream, projectInfo, {MaxObjectCount, MaxPartCount, MaxLevelCount},
                                         readers);
    }
    auto& elements = tables.Elements;
    auto& parts = tables.Parts;
    auto& rasterSizes = tables.RasterSizes;
    auto& aspects = tables.Aspects;
    const auto maxProceduralLevels = tables.MaxProceduralLevels;
    const auto partCount = static_cast<std::int64_t>(parts.size());
    // The tables keep the capacity they grew to: trimming them would copy every row once more (a tenth of
    // the load for a large plant), and the unused tail is address space that nothing ever writes, which
    // the system does not back with memory.

    // Procedural parts are meshed at the raster size of their level, so every level they use needs one.
    const auto rasterCount = rasterSizes ? static_cast<std::int32_t>(rasterSizes->size()) : 0;
    if (maxProceduralLevels > rasterCount) {
        Corrupt("procedural parts use " + std::to_string(maxProceduralLevels) +
                " levels of detail but only " + std::to_string(rasterCount) + " raster sizes are given");
    }

    std::optional<std::int32_t> laserscanAspect;
    std::optional<std::int32_t> simplePhysicalAspect;
    if (aspects) {
        for (const auto& [number, name] : *aspects) {
            if (base::Ascii::EqualsIgnoreCase(name, "Laserscan")) {
                laserscanAspect = number;
            }
            if (base::Ascii::EqualsIgnoreCase(name, "Simple physical")) {
                simplePhysicalAspect = number;
            }
        }
    }
    if (projectInfo != nullptr && projectInfo->DataModelMajorVersion < 6) {
        // The parts of the laser-scan aspect are drawn white.
        const bool upgradeLaserscan = !(laserscanAspect && *laserscanAspect == -1);
        if (upgradeLaserscan) {
            core::Logger().Log("Upgrading laserscan colors");
            if (laserscanAspect) {
                for (auto& part : parts) {
                    if (part.Aspect == *laserscanAspect) {
                        part.DefaultColor = math::types::Color32(255, 255, 255, 255);
                    }
                }
            }
        }
    }

    _geometryTranslation = tables.Translation;
    _lod0TriangleCount = tables.Lod0Triangles;
    _partCount = partCount;
    _viewBounds = tables.ViewBounds;
    _aspects = std::move(aspects);
    _rasterSizePerLod = std::move(rasterSizes);
    // The octree reads the parts' identifiers and boxes in the part table rather than keeping a copy of
    // them.
    auto partTable = std::make_shared<const std::vector<streaming::PartInfoData>>(std::move(parts));
    auto levelTable = std::make_shared<const streaming::LevelTable>(std::move(tables.Levels));
    // The storage (its GUID index above all) and the octree read the finished tables and nothing else:
    // the storage is made on a thread of its own meanwhile, which ends before the load does (the
    // future's end waits for it when the octree fails). The octree's build entries stay on this thread,
    // so that the memory they free is not held in a second allocator arena.
    auto storage = std::async(std::launch::async, [elements = std::move(elements), partTable, levelTable,
                                                   simplePhysicalAspect, laserscanAspect]() mutable {
        return std::make_shared<elements::ElementStorage>(std::move(elements), std::move(partTable),
                                                          std::move(levelTable), simplePhysicalAspect,
                                                          laserscanAspect);
    });
    _octree = std::make_unique<shared::Octree<streaming::PartIdentifier>>(
        shared::RowField<streaming::PartIdentifier>(partTable, &streaming::PartInfoData::PartIdentifier),
        shared::RowBounds(partTable, &streaming::PartInfoData::Bounds));
    auto result = storage.get();
    _parts = std::move(partTable);
    _levels = std::move(levelTable);
    core::Logger().Log("Octree loading completed.");
    return result;
}

}  // namespace qzr::model
