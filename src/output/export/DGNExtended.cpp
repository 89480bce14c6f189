/*
 * Collects objects as cells of a design file and writes that file whole or in parts. AddShapes
 * fits the palette to the colours first, because each shape is created with a palette index; then
 * AddObject packs the elements of CreateShape into cells and AddElement stores them. With an
 * output file name AddElement also closes full parts through WritePart, and SaveDgn writes the
 * last one; without it everything stays in memory until SaveDgn. The current colour, the open file
 * and the list of written names are shared by all these steps.
 */
#include "output/export/DGNExtended.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/text/Format.h"
#include "math/shapes/ColorShapeDefinition.h"
#include "output/dgn/DGNWriter.h"
#include "output/dgn/DgnResources.h"
#include "output/dgn/DrvWriter.h"
#include "output/export/GraphicsData.h"

namespace qzr::output::exporting {

namespace {

std::unique_ptr<dgn::DGNFile> OpenSeed(const std::string& baseDGN) {
    if (!baseDGN.empty()) {
        return std::make_unique<dgn::DGNFile>(std::filesystem::path(baseDGN));
    }
    const auto seed = dgn::Resources::DefaultSeed();
    std::istringstream stream(std::string(seed.begin(), seed.end()));
    return std::make_unique<dgn::DGNFile>(stream);
}

// Alpha counts here, so two colours that differ only in alpha take two places in the list of used
// colours.
bool SameColor(const math::types::Color32& a, const math::types::Color32& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace

DGNExtended::DGNExtended(const std::string& baseDGN, const std::string& outputFile)
    : _dgnFile(OpenSeed(baseDGN)), _outputFile(outputFile) {
    // The factory needs the scale and origin of the seed, so it is made after the seed is open.
    _elementFactory = std::make_unique<dgn::PrimitivesFactory>(_dgnFile->Scale(), -_dgnFile->GlobalOrigin());
}

void DGNExtended::AddShapes(const std::vector<DgnObject>& objects) {
    std::vector<math::types::Color32> used;
    for (const DgnObject& object : objects) {
        for (const dgn::ExtendedShapeDefinition& shape : object) {
            if (shape.Shape != nullptr && shape.Shape->ShapeType() == math::ShapeType::Color &&
                std::none_of(used.begin(), used.end(),
                             [&](const auto& c) { return SameColor(c, shape.Shape->Color); })) {
                used.push_back(shape.Shape->Color);
            }
        }
    }
    // Has to come before the first AddObject: SetColor picks the nearest palette entry, and only a
    // fitted palette holds the exact one.
    SetUsedColors(used);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        AddObject(objects[i]);
        if (Progress) {
            Progress(static_cast<double>(i + 1) / static_cast<double>(objects.size()));
        }
    }
    // Writes the elements still waiting since the last full part. The empty name does no harm to
    // the parts, whose names come from _outputFile.
    if (SaveOnTheFly()) {
        SaveDgn("");
    }
    // Stored after the save above. On a first call that save finds no objects and writes no raw
    // dump; a later SaveDgn with a real name does.
    if (SaveRawData) {
        _objects = objects;
    }
}

void DGNExtended::AddObject(const DgnObject& object) {
    std::vector<std::unique_ptr<dgn::DispElementBase>> components;
    std::size_t sum = 0;
    // Every cell of an object carries the object's linkage (all its shapes carry the same one), so a
    // viewer that reads attributes from cell headers finds them.
    dgn::Linkage linkage;
    for (const dgn::ExtendedShapeDefinition& shape : object) {
        for (auto& element : CreateShape(shape)) {
            linkage = shape.Linkage;
            const std::size_t length = element->FullLength();
            // With three elements of 30,000 bytes the first two add up to 60,000. The third would
            // make 90,000, above 65,390, so the two become a cell and the third starts the next
            // one.
            if (sum + length > MaxCellBytes) {
                // An element beyond the limit that arrives while no others wait is stored bare,
                // without a cell around it.
                if (components.empty()) {
                    AddElement(std::move(element));
                    continue;
                }
                AddElement(std::make_unique<dgn::ElementCell>(std::move(components), linkage));
                // A moved-from vector has no guaranteed content, so it is cleared before it
                // collects the next cell.
                components.clear();
                sum = 0;
            }
            sum += length;
            components.push_back(std::move(element));
        }
    }
    if (!components.empty()) {
        AddElement(std::make_unique<dgn::ElementCell>(std::move(components), linkage));
    }
}

// A colour shape changes _defaultColor for the shapes that follow, across objects too, until the
// next colour shape. The order of the shapes therefore matters.
dgn::ElementSequence DGNExtended::CreateShape(const dgn::ExtendedShapeDefinition& shape) {
    if (shape.Shape != nullptr && shape.Shape->ShapeType() == math::ShapeType::Color) {
        SetColor(shape.Shape->Color);
        return _shapeGenerator.CreateShape(*_elementFactory, _defaultColor, {});
    }
    return _shapeGenerator.CreateShape(*_elementFactory, _defaultColor, shape);
}

void DGNExtended::WritePart() {
    // The count of files written so far serves as the part number, starting at 0. The writer
    // returns a list of names, and all of them are kept.
    const auto names = dgn::DGNWriter(MaxFileSize)
                           .SaveDGN(*_dgnFile, dgn::DGNWriter::GetOutputFileName(
                                                   _outputFile, static_cast<int>(_outputFiles.size())));
    _outputFiles.insert(_outputFiles.end(), names.begin(), names.end());
    _dgnFile->Clear();
}

void DGNExtended::AddElement(std::unique_ptr<dgn::ElementBase> element) {
    // The same rule as the writer's: a part is closed when the next element would take it beyond the limit.
    if (SaveOnTheFly() && !_dgnFile->Elements.empty() &&
        _dgnFile->Size + static_cast<std::int64_t>(element->FullLength()) > MaxFileSize) {
        WritePart();
    }
    _dgnFile->AddElement(std::move(element));
}

std::optional<std::uint8_t> DGNExtended::GetColorIndexByUColor(const math::types::Color32& color,
                                                               bool exactMatch) const {
    std::optional<std::size_t> best;
    int bestDistance = 0;
    const auto& table = _dgnFile->ColorTable;
    // Position 0 is never a candidate. The DGN index is one less than the position, so positions 1
    // to 255 give the indices 0 to 254 and fit into a byte.
    for (std::size_t position = 1; position < std::min<std::size_t>(256, table.size()); ++position) {
        const int dr = table[position].r - color.r;
        const int dg = table[position].g - color.g;
        const int db = table[position].b - color.b;
        // Squared distance over red, green and blue; alpha is ignored. Against (250, 0, 0) the
        // colour (255, 0, 0) has distance 25. On a tie the lower position wins, as only a smaller
        // distance replaces the best.
        const int distance = dr * dr + dg * dg + db * db;
        if (distance == 0) {
            best = position;
            break;
        }
        if (!exactMatch && (!best || distance < bestDistance)) {
            best = position;
            bestDistance = distance;
        }
    }
    if (!best) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(*best - 1);
}

void DGNExtended::SetColor(const math::types::Color32& color) {
    const auto index = GetColorIndexByUColor(color, false);
    // The nearest colour is accepted, so this fails only when the table has no entry after
    // position 0.
    if (!index) {
        throw base::Error("\u0421ould not find the matching color in the color table");
    }
    _defaultColor = *index;
}

void DGNExtended::SetUsedColors(const std::vector<math::types::Color32>& usedColors) {
    if (usedColors.size() > 255) {
        throw base::ArgumentError("DGN file can use only 255 colors!");
    }
    std::vector<bool> taken(256, false);
    std::vector<math::types::Color32> toPlace;
    // Colours the palette already holds are marked before any new one is placed, so that none of
    // them is overwritten. The mark is at the position, hence index + 1.
    for (const math::types::Color32& color : usedColors) {
        if (const auto index = GetColorIndexByUColor(color, true)) {
            taken[*index + 1U] = true;
        } else {
            toPlace.push_back(color);
        }
    }
    std::vector<math::types::Color32> table = _dgnFile->ColorTable;
    std::size_t cursor = 255;
    for (const math::types::Color32& color : toPlace) {
        // New colours fill the free positions from 255 downwards: if 255 is taken, two of them go
        // to 254 and 253. With at most 255 colours, each taking at most one position, a free one
        // is found before the cursor reaches 0.
        while (taken[cursor]) {
            --cursor;
        }
        table[cursor] = math::types::Color32(color.r, color.g, color.b, 0);
        taken[cursor] = true;
    }
    _dgnFile->SetColorTable(table);
}

std::vector<std::string> DGNExtended::SaveDgn(const std::string& fileName) {
    const dgn::DGNWriter writer(MaxFileSize);
    if (!SaveOnTheFly()) {
        // The file is not cleared in this branch, so the list of names starts afresh and a second
        // save does not add to the first.
        _outputFiles.clear();
        const auto names = writer.SaveDGN(*_dgnFile, fileName);
        _outputFiles.insert(_outputFiles.end(), names.begin(), names.end());
    } else {
        WritePart();
    }
    if (SaveRawData && _objects) {
        GraphicsData dump;
        for (const DgnObject& object : *_objects) {
            GraphicObject& graphic = dump._objects.emplace_back();
            for (const dgn::ExtendedShapeDefinition& shape : object) {
                // A definition without a shape still gets its empty entry, so the entries keep the
                // positions of the definitions.
                GraphicSubObject& sub = graphic._subObjects.emplace_back();
                if (shape.Shape != nullptr) {
                    for (const std::string& line : shape.Shape->CommandString()) {
                        sub._data.push_back(line);
                    }
                }
            }
        }
        // The dump takes the name of the design file with another extension: "plan.dgn" gives
        // "plan.qzrobj".
        dgn::SaveText(std::filesystem::path(fileName).replace_extension(".qzrobj").string(), dump.ToJson());
    }
    return _outputFiles;
}

void DGNExtended::AddLinkageMappings(std::vector<dgn::LinkageMapping> mappings) {
    // Replaces mappings given earlier instead of adding to them.
    _mappings = std::move(mappings);
}

void DGNExtended::SaveDrv(const std::string& fileName) {
    if (_mappings) {
        dgn::DrvWriter::Save(fileName, *_mappings);
        // The mappings are written once. Another call does nothing until AddLinkageMappings
        // supplies new ones.
        _mappings.reset();
    }
}

void DGNExtended::SaveDri(const std::string& fileName, const std::string& labelFileName,
                          const std::vector<std::string>& dgnFileNames) const {
    dgn::DriWriter::Save(fileName, labelFileName, dgnFileNames);
}

}  // namespace qzr::output::exporting
