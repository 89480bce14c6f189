#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "math/types/Bounds.h"
#include "model/elements/ElementData.h"
#include "model/files/ModelInfoDeserializer.h"
#include "model/ids/LevelTable.h"
#include "model/ids/PartInfoData.h"
#include "model/schema/ModelInfo.h"
#include "model/schema/ProjectInfo.h"
#include "shared/io/Stream.h"

namespace qzr::model {

// The tables of the octree file's objects and its model-wide values, as one pass over the file makes them.
struct OctreeTables {
    std::vector<elements::ElementData> Elements;
    // An object's parts take the next rows, in the order of their ids.
    std::vector<streaming::PartInfoData> Parts;
    streaming::LevelTable Levels;
    std::int64_t Lod0Triangles = 0;
    std::int32_t MaxProceduralLevels = 0;
    SerializationModel::Vector3D Translation;
    math::types::Bounds ViewBounds;
    std::optional<ModelInfoDeserializer::AspectTable> Aspects;
    std::optional<std::vector<float>> RasterSizes;
};

// Reads the octree file's objects into its tables. The calling thread walks the file and cuts its
// objects into runs of a few thousand; `readers` threads of their own read the runs' objects into rows
// meanwhile, and the rows join the tables in the file's order, as a single pass would add them. The
// readers end before Read returns, also when it fails. The tables are sized once the first objects have
// shown how much of the content they take. A corrupt file is a base::FormatError that says where in the
// content the fault lies, the first in the file's order.
class OctreeTableReader {
public:
    struct Limits {
        std::int64_t Objects = 0;
        std::int64_t Parts = 0;
        std::int32_t LevelsPerPart = 0;
    };

    static OctreeTables Read(shared::Stream& stream, const SerializationModel::ProjectInfo* projectInfo,
                             const Limits& limits, unsigned readers);
};

}  // namespace qzr::model
