#include "model/files/OctreeRepository.h"

#include <algorithm>
#include <cctype>
#include <future>
#include <limits>
#include <new>
#include <string>
#include <typeinfo>

#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "model/files/ProjectInfoRepository.h"
#include "model/files/ZipUtils.h"
#include "shared/io/ChunkedStream.h"

namespace qzr::model {

namespace SM = SerializationModel;
using streaming::NodeType;

namespace {

// The file's bounds are scene coordinates already: only the precision changes.
math::types::Bounds ToSceneBounds(const SM::BoundsD& bounds) {
    return math::types::Bounds(
        math::types::Vector3(static_cast<float>(bounds.Min.X + bounds.Size.X / 2),
                             static_cast<float>(bounds.Min.Y + bounds.Size.Y / 2),
                             static_cast<float>(bounds.Min.Z + bounds.Size.Z / 2)),
        math::types::Vector3(static_cast<float>(bounds.Size.X), static_cast<float>(bounds.Size.Y),
                             static_cast<float>(bounds.Size.Z)));
}

[[noreturn]] void Corrupt(const std::string& message) {
    throw base::FormatError("Octree file: " + message);
}

void AddChecked(std::int64_t& total, std::int64_t amount, std::int64_t limit, const char* what) {
    total += amount;
    if (total > limit) {
        Corrupt("more than " + std::to_string(limit) + " " + what);
    }
}

}  // namespace

std::shared_ptr<elements::ElementStorage> OctreeRepository::Init(
    std::shared_ptr<const shared::ChunkedStream::Data> data, const SM::ProjectInfo* projectInfo) {
    if (!data) {
        throw base::ArgumentNullError("data");
    }

    // One pass. The tables are sized once the first objects have shown how much of the content they
    // take; a file whose later objects are smaller lets them grow from there.
    std::int64_t objectCount = 0;
    std::int64_t partCount = 0;
    std::int64_t levelCount = 0;
    std::int64_t lod0Triangles = 0;
    std::int32_t maxProceduralLevels = 0;
    std::vector<elements::ElementData> elements;
    std::vector<streaming::PartInfoData> parts;
    streaming::LevelTable levels;
    std::vector<bool> seen;  // the part ids of the object being read
    SM::Vector3D translation;
    math::types::Bounds viewBounds;
    std::optional<ModelInfoDeserializer::AspectTable> aspects;
    std::optional<std::vector<float>> rasterSizes;
    {
        auto stream = ZipUtils::Unzip(std::make_shared<shared::ChunkedStream>(data));
        ModelInfoDeserializer::Deserialize(
            *stream,
            [&](const SM::ObjectInfo& object) {
                const auto objectIndex = static_cast<std::int32_t>(objectCount);
                AddChecked(objectCount, 1, OctreeRepository::MaxObjectCount, "objects");
                AddChecked(partCount, static_cast<std::int64_t>(object.Parts.size()),
                           OctreeRepository::MaxPartCount, "parts");
                const elements::ElementIdentifier element(objectIndex, elements::ElementSource::ThreeD);
                const auto count = static_cast<std::int32_t>(object.Parts.size());
                const auto firstPart = static_cast<std::int32_t>(parts.size());
                // The object's parts take the next rows, in the order of their ids.
                parts.resize(static_cast<std::size_t>(firstPart + count));
                if (count > 1) {
                    seen.assign(static_cast<std::size_t>(count), false);
                }
                for (const auto& part : object.Parts) {
                    if (part->Id < 0 || part->Id >= count) {
                        Corrupt("object " + std::to_string(objectIndex) + " has a part " +
                                std::to_string(part->Id) + " outside 0 to " + std::to_string(count - 1));
                    }
                    if (count > 1) {
                        if (seen[static_cast<std::size_t>(part->Id)]) {
                            Corrupt("object " + std::to_string(objectIndex) + " has part " +
                                    std::to_string(part->Id) + " twice");
                        }
                        seen[static_cast<std::size_t>(part->Id)] = true;
                    }
                    const SM::BasePartInfo& record = *part;
                    const bool isMesh = typeid(record) == typeid(SM::MeshPartInfo);
                    const auto levelsOfPart = static_cast<std::int32_t>(
                        isMesh ? static_cast<const SM::MeshPartInfo&>(record).LodInfos.size()
                               : static_cast<const SM::ProceduralPartInfo&>(record).LodInfos.size());
                    if (levelsOfPart > MaxLevelCount) {
                        Corrupt("a part has " + std::to_string(levelsOfPart) + " levels of detail, at most " +
                                std::to_string(MaxLevelCount) + " are supported");
                    }
                    AddChecked(levelCount, levelsOfPart, OctreeRepository::MaxPartCount * MaxLevelCount,
                               "levels of detail");
                    const auto& color = part->DefaultColor;
                    streaming::PartInfoData row;
                    row.PartIdentifier = streaming::PartIdentifier(element, part->Id);
                    row.Bounds = ToSceneBounds(part->Bounds);
                    row.Aspect = part->Aspect;
                    row.DefaultColor = math::types::Color32(color.R, color.G, color.B, color.Alpha);
                    row.LodInfoStartIndex = static_cast<std::int32_t>(levels.size());
                    if (isMesh) {
                        const auto* mesh = static_cast<const SM::MeshPartInfo*>(part.get());
                        row.NodeType = NodeType::Mesh;
                        if (!mesh->LodInfos.empty()) {
                            lod0Triangles += mesh->LodInfos.front().TrianglesCount;
                        }
                        for (const auto& level : mesh->LodInfos) {
                            levels.Add(streaming::PartLodInfo(level.TrianglesCount, level.NodeId));
                        }
                        row.MaxLod = static_cast<std::int8_t>(mesh->LodInfos.size() - 1);
                    } else {
                        const auto& procedural = static_cast<const SM::ProceduralPartInfo&>(*part);
                        row.NodeType = NodeType::Procedural;
                        if (!procedural.LodInfos.empty()) {
                            lod0Triangles += procedural.LodInfos.front().TrianglesCount;
                        }
                        for (const auto& level : procedural.LodInfos) {
                            levels.Add(streaming::PartLodInfo(level.TrianglesCount, procedural.NodeId));
                        }
                        row.MaxLod = static_cast<std::int8_t>(procedural.LodInfos.size() - 1);
                        maxProceduralLevels = std::max(maxProceduralLevels, levelsOfPart);
                    }
                    parts[static_cast<std::size_t>(firstPart + part->Id)] = row;
                }
                char16_t separator = u'/';
                if (projectInfo != nullptr) {
                    const auto& sessions = projectInfo->Sessions;
                    if (object.SessionIndex < 0 ||
                        object.SessionIndex >= static_cast<std::int32_t>(sessions.size())) {
                        // A package without sessions leaves every object at session 0.
                        if (!(sessions.empty() && object.SessionIndex == 0)) {
                            Corrupt("object " + std::to_string(objectIndex) + " names session " +
                                    std::to_string(object.SessionIndex) + " of " +
                                    std::to_string(sessions.size()));
                        }
                    } else {
                        separator = sessions[static_cast<std::size_t>(object.SessionIndex)].PathSeparator;
                    }
                }
                elements.emplace_back(object.Uid, firstPart, count, separator);
            },
            translation, viewBounds, aspects, rasterSizes,
            [&](double shareRead) {
                if (!(shareRead > 0.0 && shareRead <= 1.0)) {
                    return;
                }
                // A sixteenth more than the first objects promise, within the limits of the tables.
                const auto expected = [shareRead](std::size_t sofar, std::int64_t limit) {
                    const double rows = static_cast<double>(sofar) / shareRead * 1.0625 + 1024.0;
                    return static_cast<std::size_t>(std::min(rows, static_cast<double>(limit)));
                };
                try {
                    elements.reserve(expected(elements.size(), MaxObjectCount));
                    parts.reserve(expected(parts.size(), MaxPartCount));
                    levels.Reserve(expected(levels.size(), MaxPartCount * MaxLevelCount));
                } catch (const std::bad_alloc&) {
                    // The tables grow as they are filled instead.
                }
            });
    }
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

    _geometryTranslation = translation;
    _lod0TriangleCount = lod0Triangles;
    _partCount = partCount;
    _viewBounds = viewBounds;
    _aspects = std::move(aspects);
    _rasterSizePerLod = std::move(rasterSizes);
    // The octree reads the parts' identifiers and boxes in the part table rather than keeping a copy of
    // them.
    auto partTable = std::make_shared<const std::vector<streaming::PartInfoData>>(std::move(parts));
    auto levelTable = std::make_shared<const streaming::LevelTable>(std::move(levels));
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
