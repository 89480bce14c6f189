#pragma once

// The P&ID sheets and PDF drawings of the sample plant, with the mapping files that link their elements to
// the plant's objects: a sheet of the columns and vessels and one of the drums, each with the pipe lines
// that serve them, general arrangement drawings of the equipment and of the steel frame, a data sheet
// document of the equipment, the full-text indexes of the drawings and documents, and document links.

#include <string>
#include <vector>

#include "core/ids/Guid.h"
#include "model/schema/DrawingMappingMessages.h"
#include "model/schema/LinkMessages.h"
#include "testing/sample/SampleObjects.h"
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
    // The text on its page, as the full-text index holds it.
    std::string Text;
    // Its XML companion (where its objects are on the page), or empty for none.
    std::string Xml;
};

// The attributes of one P&ID element, which the sheets' search finds.
struct SamplePidElement {
    core::Guid Uid;
    std::vector<SampleAttribute> Attributes;
};

struct SampleSheets {
    std::vector<SampleSheet> Sheets;
    // Every element of the sheets in drawing order: its tag or line number, its kind and its drawing's name.
    std::vector<SamplePidElement> PidElements;
    std::vector<SampleDrawing> Drawings;
    model::SerializationModel::SorviPidDrawingObjectMapping PidMapping;
    model::SerializationModel::DrawingObjectMapping DrawingMapping;
    std::vector<SampleDrawing> Documents;
    // The documents and the objects each is about.
    model::SerializationModel::DrawingObjectMapping DocumentMapping;
    // The general arrangement drawing as a link of each piece of equipment.
    model::SerializationModel::LinkMapping LinkMapping;
    // Data sheet links by condition, one line a link.
    std::string LinksText;

    static SampleSheets Build(const SamplePlant& plant);
    static SampleSheets Build(const SampleObjectSource& objects);
    // Data/sorviPids/<name>.svg, Data/drawings/<name>.pdf (with <name>.xml), Data/docs/<name>.pdf, the three
    // mapping files, the two search indexes, Data/linkMapping.bytes and Data/links.txt.
    void Write(const PackageWriter& writer) const;
};

}  // namespace qzr::testing
