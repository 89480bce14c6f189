#include "testing/sample/SamplePackage.h"

#include <algorithm>
#include <numeric>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/schema/AttributeMessages.h"
#include "model/schema/TextureMessages.h"
#include "shared/images/ImageCodec.h"
#include "shared/spreadsheet/ExcelSheet.h"
#include "shared/spreadsheet/XlsxWriter.h"
#include "testing/model/MeshNodeWriter.h"
#include "testing/model/PackageWriter.h"
#include "testing/sample/SampleAttributeFiles.h"
#include "testing/sample/SampleSheets.h"

namespace qzr::testing {

namespace {

namespace SM = model::SerializationModel;

}  // namespace

std::vector<MeshNodePart> SamplePackage::NodeParts(const SM::MeshCollection& node) {
    std::vector<MeshNodePart> parts;
    for (const auto& mesh : node.MeshObjects) {
        MeshNodePart part;
        part.PartId = mesh.PartId;
        part.Uid = mesh.Uid;
        for (const auto& v : mesh.Vertices) {
            part.Vertices.push_back({v.X, v.Y, v.Z});
        }
        part.Indices = mesh.TriangleIndexes;
        for (const auto& uv : mesh.UVs) {
            part.Uvs.push_back({static_cast<float>(uv.X), static_cast<float>(uv.Y)});
        }
        parts.push_back(std::move(part));
    }
    return parts;
}

namespace {

// The storage tank's texture: white paint with a magenta band round the shell, at two levels of detail.
void WriteTankTexture(const SampleObjectSource& objects, const PackageWriter& writer) {
    std::size_t tank = 0;
    while (tank < objects.Count() && objects.Name(tank) != "T-201") {
        ++tank;
    }
    if (tank == objects.Count()) {
        return;
    }
    SM::TextureInfo info;
    info.Id = 1;
    info.TextureType = SM::TextureType::TwoD;
    const std::int32_t sizes[][2] = {{256, 128}, {64, 32}};
    for (std::int32_t lod = 0; lod < 2; ++lod) {
        shared::Image image;
        image.width = sizes[lod][0];
        image.height = sizes[lod][1];
        for (std::int32_t y = 0; y < image.height; ++y) {
            // The file's rows run from the top: v = 1 at its first row. The band sits between 0.55 and 0.7.
            const double v = 1.0 - (y + 0.5) / image.height;
            const bool band = v > 0.55 && v < 0.7;
            for (std::int32_t x = 0; x < image.width; ++x) {
                const std::uint8_t pixel[] = {static_cast<std::uint8_t>(band ? 200 : 255),
                                              static_cast<std::uint8_t>(band ? 40 : 255),
                                              static_cast<std::uint8_t>(band ? 160 : 255), 255};
                image.rgba.insert(image.rgba.end(), std::begin(pixel), std::end(pixel));
            }
        }
        SM::TextureFrameCollection frames;
        frames.Frames.push_back({shared::ImageCodec::EncodePng(image), SM::CubemapFace::Undefined});
        const std::int32_t fileId = lod + 1;
        writer.WriteMessage("Data/textures/" + std::to_string(fileId) + ".bytes", frames);
        auto level = std::make_shared<SM::TextureLodInfo>();
        level->LodLevel = lod;
        level->FileId = fileId;
        level->Width = image.width;
        level->Height = image.height;
        level->FrameCount = 1;
        level->FileFormat = SM::ImageFileFormat::Png;
        info.LodInfos.push_back(level);
    }
    SM::TextureInfoCollection infos;
    infos.Textures.push_back(info);
    writer.WriteMessage("Data/textures/textures.bytes", infos);
    SM::TextureCollection mapping;
    SM::Texture texture;
    texture.TextureId = info.Id;
    texture.Uid = core::Guid::Parse("5a7c0f1e-2b3d-4e5f-8a9b-0c1d2e3f4a5b");
    texture.Mapping[objects.Uid(tank)] = {0};
    mapping.Textures.push_back(texture);
    writer.WriteMessage("Data/textures/textureCollection.bytes", mapping);
}

// The drawing templates a package brings for drawings made from the 3D view: a front view on an A3 page
// and a plan on an A4 page, each page with the placeholders of the drawing's name and scale.
void WriteDrawingTemplates(PackageWriter& writer) {
    const std::string_view index = R"([
    {"Name": "A3 front view", "BorderFile": "a3.svg",
     "DrawingAreas": [{"Left": 20, "Top": 20, "Width": 300, "Height": 200, "ViewDirection": 2}]},
    {"Name": "A4 plan", "BorderFile": "a4.svg",
     "DrawingAreas": [{"Left": 10, "Top": 10, "Width": 190, "Height": 150, "ViewDirection": 4}]}
])";
    const auto bytes = [](std::string_view text) {
        return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    };
    writer.WriteFile("Data/drawingtemplates/drawingtemplates.json", bytes(index));
    const std::string_view page =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"420mm\" height=\"297mm\" "
        "viewBox=\"0 0 1488.19 1052.36\"><g id=\"layer1\"><rect x=\"10\" y=\"10\" width=\"1468\" "
        "height=\"1032\" style=\"fill:none;stroke:#000000\"/><text x=\"1100\" y=\"1020\" "
        "style=\"font-size:20px\">###DRAWINGNAME### ###SCALE###</text></g><g id=\"layer3\" /></svg>";
    for (const char* name : {"a3.svg", "a4.svg"}) {
        writer.WriteFile(std::string("Data/drawingtemplates/") + name, bytes(page));
    }
}

}  // namespace

void SamplePackage::Write(const SamplePlant& plant, const std::filesystem::path& root) {
    PackageWriter writer(root);
    writer.WriteOctree(plant.Model);
    writer.WriteProjectInfo(plant.Project);
    for (const auto& [node, collection] : plant.ProceduralNodes) {
        writer.WriteMessage("Data/proceduralNodes/" + std::to_string(node) + ".bytes", collection);
    }
    for (int level = 0; level < SamplePlant::LevelCount; ++level) {
        for (const auto& [node, collection] : plant.MeshNodes[level]) {
            writer.WriteFile(
                MeshNodeWriter::NodePath(level, node),
                MeshNodeWriter::Write(NodeParts(collection), plant.Project.DataModelMajorVersion));
        }
    }
    WriteObjectFiles(PlantObjects(plant), writer);
}

void SamplePackage::WriteObjectFiles(const SampleObjectSource& objects, PackageWriter& writer) {
    WriteTankTexture(objects, writer);
    // The sheets go before the attribute files, which need only their elements: the sheets' mappings and
    // drawings of a large plant are not held beside the attribute files' tables.
    std::vector<SamplePidElement> elements;
    {
        SampleSheets sheets = SampleSheets::Build(objects);
        sheets.Write(writer);
        elements = std::move(sheets.PidElements);
    }
    WriteSampleAttributeFiles(objects, elements, writer);
    // The sheets' custom attributes: the type and method of isolation points, so that the sheets plan them.
    shared::ExcelSheet definition("Definition");
    const std::vector<std::string> header = {
        "Id",         "Name",       "SourceAttribute", "TargetAttribute",
        "Filter",     "DataType",   "DefaultValue",    "Parameter1",
        "Parameter2", "Parameter3", "ReadOnly",        "AutoLabeling_Filter"};
    for (std::size_t column = 0; column < header.size(); ++column) {
        definition.SetValue(0, static_cast<std::int32_t>(column), header[column]);
    }
    const char* pointAttributes[] = {"Point_Type", "Point_Method"};
    for (std::int32_t row = 1; row <= 2; ++row) {
        definition.SetValue(row, 0, static_cast<double>(row));
        definition.SetValue(row, 1, std::string(pointAttributes[row - 1]));
        definition.SetValue(row, 2, std::string("IsolationPoint_ID"));
        definition.SetValue(row, 5, std::string("FreeText"));
        definition.SetValue(row, 10, std::string("False"));
    }
    // A fixed creation time: every run writes the same bytes.
    writer.WriteFile("Data/sorviPidAttributes.xlsx", shared::XlsxWriter::Write({definition}, 1767225600));
    // Their values start as the package's attribute state gives them: none changed yet.
    shared::ExcelSheet state("AttributeState");
    const char* stateHeader[] = {"Id", "SourceValue", "CustomValue", "User", "Timestamp"};
    for (std::int32_t column = 0; column < 5; ++column) {
        state.SetValue(0, column, std::string(stateHeader[column]));
    }
    writer.WriteFile("Data/sorviPidAttributeData.xlsx", shared::XlsxWriter::Write({state}, 1767225600));
    // The default levels of the model hierarchy: the plant's own hierarchy, segment by segment.
    const std::string_view levels = "Hierarchy path";
    writer.WriteFile("Data/activeAttributeConfiguration.csv",
                     std::span(reinterpret_cast<const std::uint8_t*>(levels.data()), levels.size()));
    WriteDrawingTemplates(writer);
}

}  // namespace qzr::testing
