// The demo plant repeated on a grid of sites until it holds the number of objects asked for: each copy's
// shapes, bounds and meshes moved by its site's offset, with identifiers of the same fixed sequence.

#include "testing/sample/SamplePlant.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <utility>

#include "base/Errors.h"
#include "core/time/DateTime.h"
#include "math/mesh/PseudoMesh.h"
#include "math/shapes/ShapeDefinition.h"
#include "model/files/ProceduralQualityCalculator.h"
#include "testing/sample/SamplePlantParts.h"

namespace qzr::testing {

namespace {

using namespace sample_plant;

// A copy of a shape record moved by `offset` (engineering axes).
std::shared_ptr<PGS::ProceduralBase> Moved(const PGS::ProceduralBase& shape, const Vec& offset) {
    std::shared_ptr<PGS::ProceduralBase> copy;
    const auto tryCopy = [&]<class Shape>(const Shape*) {
        if (!copy) {
            if (const auto* typed = dynamic_cast<const Shape*>(&shape)) {
                copy = std::make_shared<Shape>(*typed);
            }
        }
    };
    tryCopy(static_cast<const PGS::ProceduralCylinder*>(nullptr));
    tryCopy(static_cast<const PGS::ProceduralCone*>(nullptr));
    tryCopy(static_cast<const PGS::ProceduralBox*>(nullptr));
    tryCopy(static_cast<const PGS::ProceduralTorus*>(nullptr));
    tryCopy(static_cast<const PGS::ProceduralSphericalSegment*>(nullptr));
    if (!copy) {
        throw base::ArgumentError("The sample plant has a shape kind it cannot copy");
    }
    copy->Translation = {shape.Translation.X + offset.X, shape.Translation.Y + offset.Y,
                         shape.Translation.Z + offset.Z};
    return copy;
}

// Scene boxes and vertices: y up, so the engineering offset (x, y, z) moves them by (x, z, y).
SM::BoundsD Moved(SM::BoundsD bounds, const Vec& offset) {
    bounds.Min = {bounds.Min.X + offset.X, bounds.Min.Y + offset.Z, bounds.Min.Z + offset.Y};
    return bounds;
}

SM::MeshObject Moved(SM::MeshObject mesh, const Vec& offset) {
    for (auto& v : mesh.Vertices) {
        v = {v.X + offset.X, v.Y + offset.Z, v.Z + offset.Y};
    }
    return mesh;
}

// Repeats the areas of the demo plant on a grid of sites.
class ScaledPlantBuilder {
public:
    explicit ScaledPlantBuilder(SamplePlant base) : _base(std::move(base)) {
        for (const auto& [node, collection] : _base.ProceduralNodes) {
            for (const auto& object : collection.ProceduralObjects) {
                _commands[{object.Uid, object.PartId}] = &object.ProceduralCommands;
            }
        }
        for (int level = 0; level < SamplePlant::LevelCount; ++level) {
            for (const auto& [node, collection] : _base.MeshNodes[level]) {
                for (const auto& mesh : collection.MeshObjects) {
                    _meshes[{mesh.Uid, mesh.PartId}][level] = &mesh;
                }
            }
        }
    }

    SamplePlant Build(std::size_t objects) {
        SamplePlant plant;
        plant.Project = _base.Project;
        plant.Model.Aspects = _base.Model.Aspects;
        plant.Model.RasterSizePerLod = _base.Model.RasterSizePerLod;
        const std::size_t perArea = _base.Objects.size();
        const std::size_t areas = (objects + perArea - 1) / perArea;
        // Sites of 70 m by 30 m, the grid about as deep as it is wide.
        const auto columns = static_cast<std::size_t>(
            std::max(1.0, std::round(std::sqrt(static_cast<double>(areas) * SiteDepth / SiteWidth))));
        GuidSequence guids;
        for (std::size_t area = 0; area < areas; ++area) {
            const Vec offset{static_cast<double>(area % columns) * SiteWidth,
                             static_cast<double>(area / columns) * SiteDepth, 0};
            const auto meshNode = static_cast<std::int32_t>(area / SamplePlant::AreasPerMeshNode);
            const bool vendorEquipment = area % 2 == 1;
            const std::string number = std::to_string(100 + area);
            for (std::size_t i = 0; i < perArea && plant.Objects.size() < objects; ++i) {
                const auto& baseObject = _base.Model.ObjectInfos[i];
                SM::ObjectInfo object;
                object.Uid = guids.Next();
                const bool asMesh = vendorEquipment && IsVesselOrDrum(_base.Objects[i]);
                for (const auto& basePart : baseObject.Parts) {
                    const std::pair key{baseObject.Uid, basePart->Id};
                    if (const auto* procedural = dynamic_cast<const SM::ProceduralPartInfo*>(basePart.get());
                        procedural != nullptr && !asMesh) {
                        auto part = std::make_shared<SM::ProceduralPartInfo>(*procedural);
                        part->Bounds = Moved(part->Bounds, offset);
                        part->NodeId = NextProceduralNode();
                        SM::ProceduralObject shapes{object.Uid, part->Id, {}};
                        for (const auto& command : *_commands.at(key)) {
                            shapes.ProceduralCommands.push_back(Moved(*command, offset));
                        }
                        plant.ProceduralNodes[part->NodeId].ProceduralObjects.push_back(std::move(shapes));
                        object.Parts.push_back(std::move(part));
                        continue;
                    }
                    auto part = std::make_shared<SM::MeshPartInfo>();
                    part->Id = basePart->Id;
                    part->Aspect = basePart->Aspect;
                    part->DefaultColor = basePart->DefaultColor;
                    part->Bounds = Moved(basePart->Bounds, offset);
                    for (int level = 0; level < SamplePlant::LevelCount; ++level) {
                        auto mesh = Moved(LevelMesh(key, level), offset);
                        mesh.Uid = object.Uid;
                        mesh.PartId = part->Id;
                        part->LodInfos.push_back(
                            {static_cast<std::int32_t>(mesh.TriangleIndexes.size() / 3), meshNode});
                        plant.MeshNodes[level][meshNode].MeshObjects.push_back(std::move(mesh));
                    }
                    object.Parts.push_back(std::move(part));
                }
                plant.Model.ObjectInfos.push_back(std::move(object));
                plant.Objects.push_back(
                    Renamed(_base.Objects[i], plant.Model.ObjectInfos.back().Uid, number));
            }
        }
        bool first = true;
        for (const auto& object : plant.Model.ObjectInfos) {
            for (const auto& part : object.Parts) {
                plant.Model.ViewBounds = first ? part->Bounds : Union(plant.Model.ViewBounds, part->Bounds);
                first = false;
            }
        }
        return plant;
    }

private:
    static constexpr double SiteWidth = 70.0;
    static constexpr double SiteDepth = 30.0;

    static bool IsVesselOrDrum(const SampleObject& object) {
        return std::any_of(object.Attributes.begin(), object.Attributes.end(), [](const SampleAttribute& a) {
            return a.Key == "Type" && (a.Value == "Vessel" || a.Value == "Drum");
        });
    }

    // Names, tags and line numbers carry the area's number; the hierarchy names the area.
    static SampleObject Renamed(const SampleObject& base, const core::Guid& uid, const std::string& area) {
        const auto rename = [&](const std::string& text) { return area + "-" + text; };
        const std::string root = "/Area 100/";
        auto path = base.HierarchyPath;
        if (const auto at = path.find(root); at != std::string::npos) {
            path.replace(at, root.size(), "/Area " + area + "/");
        }
        SampleObject object{uid, rename(base.Name), path, {}};
        for (const auto& attribute : base.Attributes) {
            const bool own =
                attribute.Key == "Name" || attribute.Key == "Tag" || attribute.Key == "Line number";
            object.Attributes.push_back({attribute.Key, attribute.Key == "Hierarchy path" ? path
                                                        : own ? rename(attribute.Value)
                                                              : attribute.Value});
        }
        return object;
    }

    // The mesh of a base part at one level: its own mesh, or its shapes meshed at the level's quality.
    const SM::MeshObject& LevelMesh(const std::pair<core::Guid, std::int32_t>& key, int level) {
        if (const auto own = _meshes.find(key); own != _meshes.end()) {
            return *own->second[level];
        }
        auto& levels = _meshedShapes[key];
        if (levels.empty()) {
            const auto& commands = *_commands.at(key);
            for (int l = 0; l < SamplePlant::LevelCount; ++l) {
                SM::MeshObject mesh;
                for (const auto& command : commands) {
                    const auto definition = command->GetShapeDefinition();
                    const auto quality = model::ProceduralQualityCalculator::CalculateQuality(
                        _base.Model.RasterSizePerLod[l], *definition);
                    if (quality <= 0) {
                        continue;
                    }
                    const auto shape = definition->GetMesh(quality);
                    const auto first = static_cast<std::int32_t>(mesh.Vertices.size());
                    for (const auto& v : shape.GetVertices(true)) {
                        mesh.Vertices.push_back({v.X, v.Y, v.Z});
                    }
                    for (const auto index : shape.Triangles) {
                        mesh.TriangleIndexes.push_back(first + index);
                    }
                }
                levels.push_back(std::move(mesh));
            }
        }
        return levels[static_cast<std::size_t>(level)];
    }

    std::int32_t NextProceduralNode() {
        if (_partsInNode == SamplePlant::PartsPerProceduralNode) {
            ++_node;
            _partsInNode = 0;
        }
        ++_partsInNode;
        return _node;
    }

    SamplePlant _base;
    std::map<std::pair<core::Guid, std::int32_t>, const Shapes*> _commands;
    std::map<std::pair<core::Guid, std::int32_t>, std::array<const SM::MeshObject*, SamplePlant::LevelCount>>
        _meshes;
    std::map<std::pair<core::Guid, std::int32_t>, std::vector<SM::MeshObject>> _meshedShapes;
    std::int32_t _node = 0;
    std::size_t _partsInNode = 0;
};

}  // namespace

SamplePlant SamplePlant::Build(std::size_t objects) {
    if (objects == 0) {
        throw base::ArgumentError("A sample plant needs at least one object");
    }
    return ScaledPlantBuilder(Build()).Build(objects);
}

}  // namespace qzr::testing
