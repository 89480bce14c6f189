#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/ids/Guid.h"
#include "model/schema/MeshCollection.h"
#include "model/schema/ModelInfo.h"
#include "model/schema/ProceduralCollection.h"
#include "model/schema/ProjectInfo.h"

namespace qzr::testing {

struct SampleAttribute {
    std::string Key;
    std::string Value;
};

// What the attribute files say about one plant object.
struct SampleObject {
    core::Guid Uid;
    std::string Name;
    // Levels joined by '/', the session's path separator.
    std::string HierarchyPath;
    // In the order the object's property list shows them.
    std::vector<SampleAttribute> Attributes;
};

// A small process plant described in code: a steel frame of I-beams, vertical vessels and horizontal
// drums with elliptical heads, pipe lines with flanges, elbows and reducers, and one storage tank
// delivered as a triangle mesh with its own file per level of detail. Everything is computed from fixed
// numbers, so two builds are identical byte for byte once serialized.
//
// A larger plant repeats that area on a grid of sites, each with its own identifiers, names and
// hierarchy, until it holds the number of objects asked for; on every other site the vessels and drums
// come as triangle meshes too, as equipment from a vendor's model does.
class SamplePlant {
public:
    static constexpr int LevelCount = 6;
    // The parts one procedural node file holds at most; nodes fill in plant order, area by area.
    static constexpr std::size_t PartsPerProceduralNode = 48;

    static constexpr std::int32_t PipingAspect = 1;
    static constexpr std::int32_t EquipmentAspect = 2;
    static constexpr std::int32_t StructureAspect = 3;

    // Areas whose meshes share one mesh node file per level in a larger plant.
    static constexpr std::size_t AreasPerMeshNode = 8;

    // The demo plant: one area.
    static SamplePlant Build();
    // A plant of exactly `objects` objects (at least 1): whole areas, the last one cut short.
    static SamplePlant Build(std::size_t objects);

    model::SerializationModel::ProjectInfo Project;
    model::SerializationModel::ModelInfo Model;
    // Parallel to Model.ObjectInfos.
    std::vector<SampleObject> Objects;
    // Procedural node number -> its file's content.
    std::map<std::int32_t, model::SerializationModel::ProceduralCollection> ProceduralNodes;
    // Indexed by level of detail: mesh node number -> the meshes of that file (the demo plant has node 0
    // only). The records only carry the meshes: node files are written in their own binary layout.
    std::array<std::map<std::int32_t, model::SerializationModel::MeshCollection>, LevelCount> MeshNodes;
};

}  // namespace qzr::testing
