// The demo plant repeated on a grid of sites until it holds the number of objects asked for: each copy's
// shapes, bounds and meshes moved by its site's offset, with identifiers of the same fixed sequence.

#include "testing/sample/ScaledSamplePlant.h"

#include <algorithm>
#include <array>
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
    // The copy is made as the concrete kind, because copying through the base type would lose the
    // kind's own dimensions. Each call below tries one kind through its null pointer, which only
    // carries the type, and the first match wins. A new shape kind in the demo plant must be added
    // to this list, or the throw below stops the plant from being made.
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
    // Only the copy's translation changes, so the base plant's record stays as it is and can be
    // moved again for the next area.
    copy->Translation = {shape.Translation.X + offset.X, shape.Translation.Y + offset.Y,
                         shape.Translation.Z + offset.Z};
    return copy;
}

// Scene boxes and vertices: y up, so the engineering offset (x, y, z) moves them by (x, z, y).
SM::BoundsD Moved(SM::BoundsD bounds, const Vec& offset) {
    // Moving the minimum corner is the only change; everything else the box holds is kept.
    bounds.Min = {bounds.Min.X + offset.X, bounds.Min.Y + offset.Z, bounds.Min.Z + offset.Y};
    return bounds;
}

// The mesh is taken by value, so the caller's mesh is not touched. With the offset (70, 30, 0) the
// vertex (1, 2, 3) becomes (71, 2, 33). Triangle indexes refer to vertex positions in the list and
// need no change.
SM::MeshObject Moved(SM::MeshObject mesh, const Vec& offset) {
    for (auto& v : mesh.Vertices) {
        v = {v.X + offset.X, v.Y + offset.Z, v.Z + offset.Y};
    }
    return mesh;
}

constexpr double SiteWidth = 70.0;
constexpr double SiteDepth = 30.0;

// Sites of 70 m by 30 m, the grid about as deep as it is wide.
std::size_t Columns(std::size_t areas) {
    // With c columns the grid is 70c wide and about 30 * areas / c deep, which are equal at c =
    // sqrt(areas * 30 / 70). For 100 areas that is 6.55, rounded to 7 columns: 490 m wide and,
    // with 15 rows, 450 m deep. The lower limit of 1 matters for a single area, where 0.65 could
    // round to 0 for a smaller ratio, and keeps SiteOffset from dividing by zero.
    return static_cast<std::size_t>(
        std::max(1.0, std::round(std::sqrt(static_cast<double>(areas) * SiteDepth / SiteWidth))));
}

// Areas fill a row from left to right before the next row starts: with 7 columns, area 9 is in
// column 2 of row 1 and gets the offset (140, 30, 0). The height never changes.
Vec SiteOffset(std::size_t area, std::size_t columns) {
    return {static_cast<double>(area % columns) * SiteWidth, static_cast<double>(area / columns) * SiteDepth,
            0};
}

bool IsVesselOrDrum(const SampleObject& object) {
    return std::any_of(object.Attributes.begin(), object.Attributes.end(), [](const SampleAttribute& a) {
        return a.Key == "Type" && (a.Value == "Vessel" || a.Value == "Drum");
    });
}

// Objects handed to the sink at a time.
constexpr std::size_t ObjectsPerBatch = 4096;

}  // namespace

// Repeats the areas of the demo plant on a grid of sites.
class ScaledSamplePlant::Builder {
public:
    // Both indexes hold pointers into the base plant, keyed by the base object's identifier and
    // part id. The base plant must therefore outlive the builder and keep its node collections
    // unchanged.
    explicit Builder(const SamplePlant& base) : _base(base) {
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

    // Walks the objects in plant order, keeping one open procedural node, one open mesh node per
    // level and one batch of entries, and hands each over when it is full or its areas are done.
    // The three fill at their own pace, so an object's entry may reach the sink before or after
    // the nodes its parts refer to.
    void Make(const ScaledSampleObjects& objects, ScaledPlantSink& sink) {
        const std::size_t perArea = objects.PerArea();
        const std::size_t columns = Columns(objects.Areas());
        std::vector<SM::ObjectInfo> batch;
        std::int32_t node = 0;
        std::size_t partsInNode = 0;
        SM::ProceduralCollection shapesOfNode;
        // The mesh node of the areas being made, per level.
        std::int32_t meshNode = 0;
        // Empty until a mesh part arrives, so areas without meshes hand out no mesh node. A mesh
        // part adds a mesh to every level, so a node goes out for all levels or for none.
        std::array<std::optional<SM::MeshCollection>, SamplePlant::LevelCount> meshesOfNode;
        const auto flushMeshes = [&] {
            for (int level = 0; level < SamplePlant::LevelCount; ++level) {
                if (auto& meshes = meshesOfNode[static_cast<std::size_t>(level)]) {
                    sink.MeshNode(level, meshNode, std::move(*meshes));
                    meshes.reset();
                }
            }
        };
        for (std::size_t index = 0; index < objects.Count(); ++index) {
            // The last area may be cut short, since the loop ends at the object count and not at
            // an area boundary. With 500 objects per area, index 1203 is object 203 of area 2.
            const std::size_t area = index / perArea;
            const std::size_t i = index % perArea;
            const Vec offset = SiteOffset(area, columns);
            if (const auto nodeOfArea = static_cast<std::int32_t>(area / SamplePlant::AreasPerMeshNode);
                nodeOfArea != meshNode) {
                // The open meshes belong to the old node number, so they must go out before the
                // number changes. Areas only grow along the loop, so a node that was handed out is
                // not opened again.
                flushMeshes();
                meshNode = nodeOfArea;
            }
            // Odd areas have their vessels and drums as meshes instead of shapes; area 0 keeps the
            // base plant's representation.
            const bool vendorEquipment = area % 2 == 1;
            // The same index is used for the base model's entries and the base objects, so the two
            // lists must be in the same order.
            const auto& baseObject = _base.Model.ObjectInfos[i];
            SM::ObjectInfo object;
            object.Uid = objects.Uid(index);
            const bool asMesh = vendorEquipment && IsVesselOrDrum(_base.Objects[i]);
            for (const auto& basePart : baseObject.Parts) {
                // The lookups use the base object's identifier, not the copy's, because the
                // builder's indexes know only the base plant.
                const std::pair key{baseObject.Uid, basePart->Id};
                if (const auto* procedural = dynamic_cast<const SM::ProceduralPartInfo*>(basePart.get());
                    procedural != nullptr && !asMesh) {
                    auto part = std::make_shared<SM::ProceduralPartInfo>(*procedural);
                    part->Bounds = Moved(part->Bounds, offset);
                    // The full node is handed over only when another part needs room, and before
                    // that part takes its node number. With a limit of 3, parts one to three get
                    // node 0, and the fourth sends node 0 off and gets node 1. The open node is
                    // thus never empty once a part was added, which the check after the loop
                    // relies on.
                    if (partsInNode == SamplePlant::PartsPerProceduralNode) {
                        sink.ProceduralNode(node, std::move(shapesOfNode));
                        shapesOfNode = {};
                        ++node;
                        partsInNode = 0;
                    }
                    ++partsInNode;
                    part->NodeId = node;
                    SM::ProceduralObject shapes{object.Uid, part->Id, {}};
                    for (const auto& command : *_commands.at(key)) {
                        shapes.ProceduralCommands.push_back(Moved(*command, offset));
                    }
                    shapesOfNode.ProceduralObjects.push_back(std::move(shapes));
                    object.Parts.push_back(std::move(part));
                    continue;
                }
                auto part = std::make_shared<SM::MeshPartInfo>();
                part->Id = basePart->Id;
                part->Aspect = basePart->Aspect;
                part->DefaultColor = basePart->DefaultColor;
                part->Bounds = Moved(basePart->Bounds, offset);
                for (int level = 0; level < SamplePlant::LevelCount; ++level) {
                    // Moved works on its own copy, so the mesh LevelMesh refers to stays at the
                    // base position for later areas. The copy then takes the new object's
                    // identifier.
                    auto mesh = Moved(LevelMesh(key, level), offset);
                    mesh.Uid = object.Uid;
                    mesh.PartId = part->Id;
                    // The triangle count is read here because the mesh is moved into the node's
                    // collection just below.
                    part->LodInfos.push_back(
                        {static_cast<std::int32_t>(mesh.TriangleIndexes.size() / 3), meshNode});
                    auto& meshes = meshesOfNode[static_cast<std::size_t>(level)];
                    if (!meshes) {
                        meshes.emplace();
                    }
                    meshes->MeshObjects.push_back(std::move(mesh));
                }
                object.Parts.push_back(std::move(part));
            }
            batch.push_back(std::move(object));
            if (batch.size() == ObjectsPerBatch) {
                sink.Objects(std::move(batch));
                // A moved-from vector has no guaranteed content, so it is cleared before it is
                // filled again.
                batch.clear();
            }
        }
        if (!batch.empty()) {
            sink.Objects(std::move(batch));
        }
        if (partsInNode > 0) {
            sink.ProceduralNode(node, std::move(shapesOfNode));
        }
        flushMeshes();
    }

private:
    // The mesh of a base part at one level: its own mesh, or its shapes meshed at the level's quality.
    const SM::MeshObject& LevelMesh(const std::pair<core::Guid, std::int32_t>& key, int level) {
        if (const auto own = _meshes.find(key); own != _meshes.end()) {
            return *own->second[level];
        }
        // Shapes are meshed once per base part, for all levels together, and reused by each later
        // area; an empty list means not meshed yet. The returned reference stays valid because map
        // entries do not move when others are added.
        auto& levels = _meshedShapes[key];
        if (levels.empty()) {
            const auto& commands = *_commands.at(key);
            for (int l = 0; l < SamplePlant::LevelCount; ++l) {
                SM::MeshObject mesh;
                for (const auto& command : commands) {
                    const auto definition = command->GetShapeDefinition();
                    const auto quality = model::ProceduralQualityCalculator::CalculateQuality(
                        _base.Model.RasterSizePerLod[l], *definition);
                    // A shape without a positive quality at this level is left out, so a level's
                    // mesh can lack some shapes or be empty.
                    if (quality <= 0) {
                        continue;
                    }
                    const auto shape = definition->GetMesh(quality);
                    // Each shape's triangles count from its own vertex 0, so they are shifted by
                    // the vertices already in the mesh: after a shape with 24 vertices, index 2 of
                    // the next becomes 26.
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

    const SamplePlant& _base;
    std::map<std::pair<core::Guid, std::int32_t>, const Shapes*> _commands;
    std::map<std::pair<core::Guid, std::int32_t>, std::array<const SM::MeshObject*, SamplePlant::LevelCount>>
        _meshes;
    std::map<std::pair<core::Guid, std::int32_t>, std::vector<SM::MeshObject>> _meshedShapes;
};

namespace {

// Keeps everything the plant hands out, for a plant held in memory.
class PlantCollector final : public ScaledPlantSink {
public:
    explicit PlantCollector(SamplePlant& plant) : _plant(plant) {}

    void Objects(std::vector<SM::ObjectInfo> objects) override {
        for (auto& object : objects) {
            _plant.Model.ObjectInfos.push_back(std::move(object));
        }
    }
    void ProceduralNode(std::int32_t node, SM::ProceduralCollection shapes) override {
        _plant.ProceduralNodes[node] = std::move(shapes);
    }
    void MeshNode(int level, std::int32_t node, SM::MeshCollection meshes) override {
        _plant.MeshNodes[static_cast<std::size_t>(level)][node] = std::move(meshes);
    }

private:
    SamplePlant& _plant;
};

}  // namespace

// The object source and the builder both keep a reference to the base plant held here, so it must
// be the first member made and the last destroyed.
ScaledSamplePlant::ScaledSamplePlant(std::size_t objects)
    : _base(SamplePlant::Build()), _objects(_base, objects), _builder(std::make_unique<Builder>(_base)) {}

// Defined here because the header only declares Builder, and the owning pointer needs the full
// type to delete it.
ScaledSamplePlant::~ScaledSamplePlant() = default;

SM::BoundsD ScaledSamplePlant::ViewBounds() const {
    const std::size_t perArea = _objects.PerArea();
    const std::size_t columns = Columns(_objects.Areas());
    SM::BoundsD bounds;
    bool first = true;
    for (std::size_t index = 0; index < _objects.Count(); ++index) {
        const Vec offset = SiteOffset(index / perArea, columns);
        for (const auto& part : _base.Model.ObjectInfos[index % perArea].Parts) {
            const auto moved = Moved(part->Bounds, offset);
            // The first box starts the union, so a default box does not count towards it. The
            // bounds come from the base parts and the offsets alone, so Make need not have run.
            bounds = first ? moved : Union(bounds, moved);
            first = false;
        }
    }
    return bounds;
}

void ScaledSamplePlant::Make(ScaledPlantSink& sink) {
    _builder->Make(_objects, sink);
}

// Runs the streaming build into a collector, so the result lives in memory as a whole. The texts
// are added in the same index order as the entries, which keeps both lists parallel.
SamplePlant SamplePlant::Build(std::size_t objects) {
    ScaledSamplePlant scaled(objects);
    SamplePlant plant;
    plant.Project = scaled.Base().Project;
    plant.Model.Aspects = scaled.Base().Model.Aspects;
    plant.Model.RasterSizePerLod = scaled.Base().Model.RasterSizePerLod;
    PlantCollector collector(plant);
    scaled.Make(collector);
    plant.Model.ViewBounds = scaled.ViewBounds();
    for (std::size_t index = 0; index < objects; ++index) {
        plant.Objects.push_back(scaled.Objects().Object(index));
    }
    return plant;
}

}  // namespace qzr::testing
