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
class SamplePlant {
public:
    static constexpr int LevelCount = 3;
    // The parts one procedural node file holds at most; nodes fill in plant order, area by area.
    static constexpr std::size_t PartsPerProceduralNode = 48;

    static constexpr std::int32_t PipingAspect = 1;
    static constexpr std::int32_t EquipmentAspect = 2;
    static constexpr std::int32_t StructureAspect = 3;

    static SamplePlant Build();

    model::SerializationModel::ProjectInfo Project;
    model::SerializationModel::ModelInfo Model;
    // Parallel to Model.ObjectInfos.
    std::vector<SampleObject> Objects;
    // Procedural node number -> its file's content.
    std::map<std::int32_t, model::SerializationModel::ProceduralCollection> ProceduralNodes;
    // Indexed by level of detail; each level has the single mesh node file 0. The records only carry the
    // meshes: node files are written in their own binary layout.
    std::array<model::SerializationModel::MeshCollection, LevelCount> MeshNodes;
};

}  // namespace qzr::testing
