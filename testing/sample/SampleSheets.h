#pragma once

// The P&ID sheets and PDF drawings of the sample plant, with the mapping files that link their elements to
// the plant's objects: a sheet of the columns and vessels and one of the drums, each with the pipe lines
// that serve them, and general arrangement drawings of the equipment and of the steel frame.

#include <string>
#include <vector>

#include "core/ids/Guid.h"
#include "model/schema/DrawingMappingMessages.h"
#include "testing/sample/SamplePlant.h"

namespace qzr::testing {

class PackageWriter;

struct SampleSheet {
    std::string FileName;
    std::string Svg;
};

struct SampleDrawing {
    std::string FileName;
    std::vector<std::uint8_t> Pdf;
};

struct SampleSheets {
    std::vector<SampleSheet> Sheets;
    std::vector<SampleDrawing> Drawings;
    model::SerializationModel::SorviPidDrawingObjectMapping PidMapping;
    model::SerializationModel::DrawingObjectMapping DrawingMapping;

    static SampleSheets Build(const SamplePlant& plant);
    // Data/sorviPids/<name>.svg, Data/drawings/<name>.pdf and the two mapping files.
    void Write(const PackageWriter& writer) const;
};

}  // namespace qzr::testing
