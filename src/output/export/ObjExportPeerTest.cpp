// The OBJ and MTL files of an export as two independent readers see them: tinyobjloader (groups,
// positions with their vertex colours, normals, faces and materials) and assimp's "info" command
// (meshes, vertices, faces and the extent).

#include <gtest/gtest.h>
#include <tiny_obj_loader.h>

#include <array>
#include <cstdio>
#include <sstream>

#include "output/export/ObjExportTestSupport.h"
#include "testing/core/TempFolder.h"

namespace qzr::output::exporting::test {
namespace {

std::string RunCommand(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    std::array<char, 4096> buffer{};
    while (const std::size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
        output.append(buffer.data(), read);
    }
    ::pclose(pipe);
    return output;
}

// The value after `label` on its line of assimp's report.
std::string Field(const std::string& report, const std::string& label) {
    const auto at = report.find("\n" + label);
    if (at == std::string::npos) {
        return {};
    }
    const auto begin = report.find_first_not_of(' ', at + 1 + label.size());
    return report.substr(begin, report.find('\n', begin) - begin);
}

TEST(ObjExportPeer, TinyobjloaderReadsTheGroupsColoursNormalsAndMaterials) {
    ExportPlant plant;
    qzr::testing::TempFolder folder("qzr-obj-peer");
    const auto path = folder.Path() / "Plant.obj";
    ASSERT_TRUE(plant.Export(path, Setting({ExportPlant::Element(0), ExportPlant::Element(1)})));

    tinyobj::ObjReaderConfig config;
    config.triangulate = false;
    config.mtl_search_path = folder.Path().string();
    tinyobj::ObjReader reader;
    ASSERT_TRUE(reader.ParseFromFile(path.string(), config)) << reader.Error();
    // The MTL blocks carry both "d" and "Tr", which the reader notes; nothing else may draw a warning.
    std::istringstream warnings(reader.Warning());
    for (std::string line; std::getline(warnings, line);) {
        EXPECT_TRUE(line.empty() || line.find("Both `d` and `Tr`") == 0) << line;
    }
    const tinyobj::attrib_t& attrib = reader.GetAttrib();
    EXPECT_EQ(attrib.vertices.size(), 9U * 3U);
    EXPECT_EQ(attrib.normals.size(), 9U * 3U);
    ASSERT_EQ(attrib.colors.size(), 9U * 3U);
    // The third group is the blue part.
    EXPECT_FLOAT_EQ(attrib.colors[6 * 3 + 2], 1.0F);
    EXPECT_FLOAT_EQ(attrib.colors[6 * 3 + 0], 0.0F);
    // Normals point up the engineering z axis.
    EXPECT_FLOAT_EQ(attrib.normals[2], 1.0F);

    const auto& shapes = reader.GetShapes();
    ASSERT_EQ(shapes.size(), 3U);
    std::vector<std::string> names;
    std::size_t faces = 0;
    for (const auto& shape : shapes) {
        names.push_back(shape.name);
        faces += shape.mesh.num_face_vertices.size();
        for (const auto& index : shape.mesh.indices) {
            EXPECT_EQ(index.vertex_index, index.normal_index);
            EXPECT_EQ(index.texcoord_index, -1);
        }
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{kFirstUid.ToString(), kSecondUid.ToString(), kSecondUid.ToString()}));
    EXPECT_EQ(faces, 3U);
    EXPECT_EQ(shapes[2].mesh.indices[0].vertex_index, 6);

    const auto& materials = reader.GetMaterials();
    ASSERT_EQ(materials.size(), 2U);
    EXPECT_EQ(materials[0].name, "material0");
    EXPECT_FLOAT_EQ(materials[0].diffuse[0], 1.0F);
    EXPECT_FLOAT_EQ(materials[1].diffuse[2], 1.0F);
    EXPECT_FLOAT_EQ(materials[1].dissolve, 1.0F);
    EXPECT_EQ(shapes[2].mesh.material_ids[0], 1);
}

TEST(ObjExportPeer, AssimpReadsTheMeshesAndTheirExtent) {
    ExportPlant plant;
    qzr::testing::TempFolder folder("qzr-obj-assimp");
    const auto path = folder.Path() / "Plant.obj";
    ASSERT_TRUE(plant.Export(path, Setting({ExportPlant::Element(0), ExportPlant::Element(1)}, true)));
    const std::string report = RunCommand("assimp info '" + path.string() + "'");
    ASSERT_NE(report.find("Importing file ...                   OK"), std::string::npos) << report;
    EXPECT_EQ(Field(report, "Meshes:"), "3") << report;
    EXPECT_EQ(Field(report, "Vertices:"), "9") << report;
    EXPECT_EQ(Field(report, "Faces:"), "3") << report;
    EXPECT_EQ(Field(report, "Primitive Types:"), "triangles") << report;
    // The parts span 0..11 in x and 0..5 in the scene's z, centred; swapped, the height axis is y and
    // the depth runs along -z.
    EXPECT_EQ(Field(report, "Minimum point"), "(-5.500000 0.000000 -2.500000)") << report;
    EXPECT_EQ(Field(report, "Maximum point"), "(5.500000 0.000000 2.500000)") << report;
}

// Parts 0/0 and 1/0 share a flat PNG texture, part 1/1 shows a panorama's cube texture stored as JPEG.
void AddTextures(ExportPlant& plant) {
    namespace sm = model::SerializationModel;
    using shared::Texture::ImageFileFormat;
    const ExportTexture flat = ExportPlant::Texture(7, sm::TextureType::TwoD, sm::ImageFileFormat::Png, 70);
    plant.textures[PartIdentifier(ExportPlant::Element(0), 0)] = flat;
    plant.textures[PartIdentifier(ExportPlant::Element(1), 0)] = flat;
    plant.levels[70].Frames.push_back(
        {ExportPlant::Picture(4, 2, Color32(0, 200, 0, 255), ImageFileFormat::Png),
         sm::CubemapFace::Undefined});
    ExportTexture cube = ExportPlant::Texture(9, sm::TextureType::Cube, sm::ImageFileFormat::Jpeg, 90);
    cube.ProjectionMatrix = math::types::Matrix4x4::Translate(Vector3(-1, 0, -1));
    plant.textures[PartIdentifier(ExportPlant::Element(1), 1)] = cube;
    plant.panoramas.insert(9);
    for (int face = 1; face <= 6; ++face) {
        plant.levels[90].Frames.push_back(
            {ExportPlant::Picture(8, 8, Color32(0, 0, 250, 255), ImageFileFormat::Jpeg),
             static_cast<sm::CubemapFace>(face)});
    }
}

TEST(ObjExportPeer, TexturesAreWrittenBesideTheObjFileAndNamedByTheMaterials) {
    ExportPlant plant;
    AddTextures(plant);
    qzr::testing::TempFolder folder("qzr-obj-textures");
    const auto path = folder.Path() / "Plant.obj";
    ASSERT_TRUE(plant.Export(path, Setting({ExportPlant::Element(0), ExportPlant::Element(1)})));
    // Each texture is read once however many parts show it.
    EXPECT_EQ(plant.levelReads[70], 1);
    EXPECT_EQ(plant.levelReads[90], 1);
    EXPECT_EQ(ReadFile(folder.Path() / "Plant_Texture_7.png"),
              std::string(plant.levels[70].Frames[0].ImageData->begin(),
                          plant.levels[70].Frames[0].ImageData->end()));
    // The cube becomes one spherical picture, twice as wide as high, in the level's own format.
    const std::string sphere = ReadFile(folder.Path() / "Plant_Texture_9.jpg");
    const std::vector<std::uint8_t> sphereBytes(sphere.begin(), sphere.end());
    const auto picture = shared::Texture::TextureConverter::GetImageContent(sphereBytes);
    EXPECT_EQ(picture.Width(), 2 * picture.Height());
    EXPECT_GT(picture(picture.Width() / 2, picture.Height() / 2).b, 200);

    tinyobj::ObjReaderConfig config;
    config.triangulate = false;
    config.mtl_search_path = folder.Path().string();
    tinyobj::ObjReader reader;
    ASSERT_TRUE(reader.ParseFromFile(path.string(), config)) << reader.Error();
    const auto& materials = reader.GetMaterials();
    ASSERT_EQ(materials.size(), 2U);
    EXPECT_EQ(materials[0].diffuse_texname, "Plant_Texture_7.png");
    EXPECT_EQ(materials[0].ambient_texname, "Plant_Texture_7.png");
    EXPECT_EQ(materials[1].diffuse_texname, "Plant_Texture_9.jpg");
    const auto& shapes = reader.GetShapes();
    ASSERT_EQ(shapes.size(), 3U);
    EXPECT_EQ(shapes[0].mesh.material_ids[0], shapes[1].mesh.material_ids[0]);
    EXPECT_EQ(shapes[2].mesh.material_ids[0], 1);
    // Only the panorama's part gets texture coordinates, each inside the picture.
    const auto& texcoords = reader.GetAttrib().texcoords;
    ASSERT_EQ(texcoords.size(), 3U * 2U);
    for (const float value : texcoords) {
        EXPECT_GE(value, -0.5F);
        EXPECT_LE(value, 1.0F);
    }
    for (const auto& index : shapes[2].mesh.indices) {
        EXPECT_GE(index.texcoord_index, 0);
    }
    EXPECT_EQ(shapes[0].mesh.indices[0].texcoord_index, -1);

    const std::string report = RunCommand("assimp info '" + path.string() + "'");
    ASSERT_NE(report.find("Importing file ...                   OK"), std::string::npos) << report;
    EXPECT_EQ(Field(report, "Meshes:"), "3") << report;
    EXPECT_NE(report.find("Plant_Texture_7.png"), std::string::npos) << report;
    EXPECT_NE(report.find("Plant_Texture_9.jpg"), std::string::npos) << report;
}

}  // namespace
}  // namespace qzr::output::exporting::test
