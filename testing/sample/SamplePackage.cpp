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
#include "testing/sample/SampleSheets.h"

namespace qzr::testing {

namespace {

namespace SM = model::SerializationModel;

// Texts numbered from 1 in the order they are first asked for.
class StringNumbers {
public:
    std::int32_t Number(const std::string& text) {
        const auto [it, added] =
            _numbers.try_emplace(text, static_cast<std::int32_t>(_store.StringStore.size() + 1));
        if (added) {
            _store.StringStore.push_back(text);
        }
        return it->second;
    }
    const SM::AttributeStringStore& Store() const { return _store; }

private:
    SM::AttributeStringStore _store;
    std::unordered_map<std::string, std::int32_t> _numbers;
};

SM::StringIdentifier Global(std::int32_t number) {
    return {number, std::nullopt, std::nullopt};
}
SM::StringIdentifier Local(std::int32_t number) {
    return {std::nullopt, number, std::nullopt};
}
SM::StringIdentifier Direct(const std::string& text) {
    return {std::nullopt, std::nullopt, text};
}

// The attribute files in the current string format. Names and texts that several objects share live in
// the global string store; a text only one object has goes into the local store of the file that needs
// it, and hierarchy paths are written out in the lookup groups, so that the files use all three forms a
// reader must resolve.
class AttributeFilesWriter {
public:
    AttributeFilesWriter(const SamplePlant& plant, const SampleSheets& sheets, const PackageWriter& writer)
        : _plant(plant), _sheets(sheets), _writer(writer) {
        for (const auto& object : plant.Objects) {
            for (const auto& attribute : object.Attributes) {
                if (std::find(_keys.begin(), _keys.end(), attribute.Key) == _keys.end()) {
                    _keys.push_back(attribute.Key);
                }
                ++_uses[UseKey(attribute)];
            }
        }
        for (const auto& key : _keys) {
            _global.Number(key);
        }
        for (const auto& object : plant.Objects) {
            for (const auto& attribute : object.Attributes) {
                if (Shared(attribute)) {
                    _global.Number(attribute.Value);
                }
            }
        }
        _order.resize(plant.Objects.size());
        std::iota(_order.begin(), _order.end(), std::size_t{0});
        std::sort(_order.begin(), _order.end(), [&](std::size_t a, std::size_t b) {
            return SM::GuidSortComparer::Compare(plant.Objects[a].Uid, plant.Objects[b].Uid) < 0;
        });
    }

    void Write() {
        SM::ObjectGuidStore guids;
        for (const auto index : _order) {
            guids.Store.push_back(_plant.Objects[index].Uid);
        }
        // The sheets' elements follow the plant's objects: their attribute files number them from there.
        for (const auto& element : _sheets.PidElements) {
            guids.Store.push_back(element.Uid);
        }
        _writer.WriteMessage("Data/objectGuidStore/objectGuidStore.bytes", guids);
        WriteSheetAttributes();
        _writer.WriteMessage("Data/attributeKeys.bytes", SM::AttributeKeyList{_keys});
        WriteLookupGroups();
        WriteAttributeSets();
        _writer.WriteMessage("Data/attributeStringStore/attributeStringStore.bytes", _global.Store());
    }

private:
    static std::string UseKey(const SampleAttribute& attribute) {
        return attribute.Key + '\n' + attribute.Value;
    }
    // A value that more than one object has under the same name.
    bool Shared(const SampleAttribute& attribute) const { return _uses.at(UseKey(attribute)) > 1; }

    void WriteLookupGroups() {
        SM::AttributeLookupGroupMapping mapping;
        for (std::size_t first = 0; first < _order.size(); first += SamplePackage::ObjectsPerLookupGroup) {
            const auto last = std::min(_order.size(), first + SamplePackage::ObjectsPerLookupGroup);
            StringNumbers local;
            SM::AttributeLookupGroupCollection groups;
            for (std::size_t position = first; position < last; ++position) {
                const auto& object = _plant.Objects[_order[position]];
                SM::AttributeLookupGroup group;
                group.Id = static_cast<std::int32_t>(position);
                for (const auto& attribute : object.Attributes) {
                    group.Metadata[Global(_global.Number(attribute.Key))] =
                        attribute.Key == "Hierarchy path" ? Direct(attribute.Value)
                        : Shared(attribute)               ? Global(_global.Number(attribute.Value))
                                                          : Local(local.Number(attribute.Value));
                }
                groups.LookupGroups.push_back(std::move(group));
            }
            mapping.AttributeFileBounds.push_back(_plant.Objects[_order[last - 1]].Uid);
            const auto file = first / SamplePackage::ObjectsPerLookupGroup;
            _writer.WriteMessage("Data/attributeLookupGroups/" + std::to_string(file) + ".bytes",
                                 SM::AttributeLookupGroupContainer{local.Store(), std::move(groups)});
        }
        _writer.WriteMessage("Data/attributeLookupGroups/AttributeLookupMapping.bytes", mapping);
    }

    void WriteAttributeSets() {
        std::vector<std::int32_t> positions(_order.size());
        for (std::size_t position = 0; position < _order.size(); ++position) {
            positions[_order[position]] = static_cast<std::int32_t>(position);
        }
        SM::AttributeSetMapping mapping;
        for (std::size_t first = 0; first < _keys.size(); first += SamplePackage::AttributesPerSetFile) {
            const auto file = static_cast<std::int32_t>(first / SamplePackage::AttributesPerSetFile);
            StringNumbers local;
            SM::AttributeSetCollection sets;
            for (std::size_t k = first;
                 k < std::min(_keys.size(), first + SamplePackage::AttributesPerSetFile); ++k) {
                const auto& key = _keys[k];
                mapping.AttributeSetLookup[key] = file;
                SM::AttributeSetRepresentation set;
                set.Key = Global(_global.Number(key));
                for (std::size_t index = 0; index < _plant.Objects.size(); ++index) {
                    for (const auto& attribute : _plant.Objects[index].Attributes) {
                        if (attribute.Key != key) {
                            continue;
                        }
                        const auto value = Shared(attribute) ? Global(_global.Number(attribute.Value))
                                                             : Local(local.Number(attribute.Value));
                        set.AttributeValueIds[value].push_back(positions[index]);
                    }
                }
                for (auto& [value, objects] : set.AttributeValueIds) {
                    std::sort(objects.begin(), objects.end());
                }
                sets.AttributeSets.push_back(std::move(set));
            }
            _writer.WriteMessage("Data/attributeSets/" + std::to_string(file) + ".bytes",
                                 SM::AttributeSetContainer{local.Store(), std::move(sets)});
        }
        _writer.WriteMessage("Data/attributeSets/AttributeSetMapping.bytes", mapping);
    }

    // The sheets' keys and one attribute set file of all their values, texts written out.
    void WriteSheetAttributes() {
        std::vector<std::string> keys;
        for (const auto& element : _sheets.PidElements) {
            for (const auto& attribute : element.Attributes) {
                if (std::find(keys.begin(), keys.end(), attribute.Key) == keys.end()) {
                    keys.push_back(attribute.Key);
                }
            }
        }
        _writer.WriteMessage("Data/attributeKeysSorviPid.bytes", SM::AttributeKeyList{keys});
        SM::AttributeSetMapping mapping;
        SM::AttributeSetCollection sets;
        for (const auto& key : keys) {
            mapping.AttributeSetLookup[key] = 0;
            SM::AttributeSetRepresentation set;
            set.Key = Direct(key);
            for (std::size_t i = 0; i < _sheets.PidElements.size(); ++i) {
                for (const auto& attribute : _sheets.PidElements[i].Attributes) {
                    if (attribute.Key == key) {
                        set.AttributeValueIds[Direct(attribute.Value)].push_back(
                            static_cast<std::int32_t>(_order.size() + i));
                    }
                }
            }
            sets.AttributeSets.push_back(std::move(set));
        }
        _writer.WriteMessage("Data/attributeSetsSorviPid/0.bytes",
                             SM::AttributeSetContainer{{}, std::move(sets)});
        _writer.WriteMessage("Data/attributeSetsSorviPid/AttributeSetMapping.bytes", mapping);
    }

    const SamplePlant& _plant;
    const SampleSheets& _sheets;
    const PackageWriter& _writer;
    std::vector<std::string> _keys;
    std::unordered_map<std::string, int> _uses;
    StringNumbers _global;
    // Object indexes in GUID order: the object numbers of the attribute files.
    std::vector<std::size_t> _order;
};

// The meshes of one node as the node writer takes them.
std::vector<MeshNodePart> NodeParts(const SM::MeshCollection& node) {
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

}  // namespace

namespace {

// The storage tank's texture: white paint with a magenta band round the shell, at two levels of detail.
void WriteTankTexture(const SamplePlant& plant, const PackageWriter& writer) {
    const auto tank = std::find_if(plant.Objects.begin(), plant.Objects.end(),
                                   [](const SampleObject& object) { return object.Name == "T-201"; });
    if (tank == plant.Objects.end()) {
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
    texture.Mapping[tank->Uid] = {0};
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
    WriteTankTexture(plant, writer);
    const SampleSheets sheets = SampleSheets::Build(plant);
    AttributeFilesWriter(plant, sheets, writer).Write();
    sheets.Write(writer);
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
