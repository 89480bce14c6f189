// Exports that cannot be written whole (a full disk, a limit on file sizes) leave the files of an earlier
// export as they were, leave nothing beside them, and name the cause.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "math/shapes/BoxShapeDefinition.h"
#include "output/dgn/DrvWriter.h"
#include "output/export/DgnExport.h"
#include "output/export/ObjExportTestSupport.h"
#include "testing/core/FileFaults.h"
#include "testing/core/TempFolder.h"
#include "testing/platform/RequestTestEnvironment.h"

namespace qzr::output::exporting::test {
namespace {

// An earlier export's file of 50 KB.
std::string WriteOld(const std::filesystem::path& path) {
    std::string content(50 * 1024, 'o');
    content.replace(0, path.filename().string().size(), path.filename().string());
    std::ofstream(path, std::ios::binary) << content;
    return content;
}

using qzr::testing::ReadTextFile;
using qzr::testing::ScopedFileSizeLimit;

std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ExportWriteFailureTest, ADesignFileAndItsAttributeFilesPastTheLimitKeepTheOldFiles) {
    qzr::testing::TempFolder folder("qzr-dgn-limit");
    const auto dgn = folder.Path() / "plant.dgn";
    const std::string old = WriteOld(dgn);
    // Many boxes: a design file far larger than the limit.
    DgnObject boxes;
    for (int i = 0; i < 400; ++i) {
        boxes.push_back({std::make_shared<math::BoxShapeDefinition>(1, 1, 1, 1, math::Vector3D(i, 0, 0),
                                                                    math::Vector3D()),
                         {}});
    }
    std::string message;
    {
        const ScopedFileSizeLimit limit(4096);
        try {
            DGNExporter::WriteFiles({boxes}, std::nullopt, dgn.string(), {});
            ADD_FAILURE() << "the design file was written past the limit";
        } catch (const base::IOError& error) {
            message = error.what();
        }
    }
    EXPECT_NE(message.find(dgn.string()), std::string::npos) << message;
    EXPECT_NE(message.find("File too large"), std::string::npos) << message;
    EXPECT_TRUE(ReadTextFile(dgn) == old);
    EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"plant.dgn"});

    // The attribute files are written the same way.
    const auto drv = folder.Path() / "plant.drv";
    const std::string oldDrv = WriteOld(drv);
    std::vector<dgn::LinkageMapping> mappings(1);
    mappings[0].Attributes = {{"Name", std::string(8192, 'n')}};
    {
        const ScopedFileSizeLimit limit(4096);
        EXPECT_THROW(dgn::DrvWriter::Save(drv.string(), mappings), base::IOError);
    }
    EXPECT_TRUE(ReadTextFile(drv) == oldDrv);
    EXPECT_EQ(Names(folder.Path()), (std::vector<std::string>{"plant.dgn", "plant.drv"}));
}

TEST(ExportWriteFailureTest, AnObjExportPastTheLimitKeepsTheOldPairAndNamesTheCause) {
    ExportPlant plant;
    qzr::testing::ScriptedMessageBoxes boxes;
    plant.boxes = &boxes;
    // A mesh of many triangles: an OBJ text far larger than the limit.
    auto big = model::streaming::MeshStorage::Mesh::Create(*plant.storage);
    std::vector<Vector3> vertices;
    std::vector<std::int32_t> indices;
    for (int i = 0; i < 600; ++i) {
        vertices.push_back(Vector3(static_cast<float>(i), 0, 0));
        vertices.push_back(Vector3(static_cast<float>(i), 1, 0));
        vertices.push_back(Vector3(static_cast<float>(i), 0, 1));
        for (int k = 0; k < 3; ++k) {
            indices.push_back(3 * i + k);
        }
    }
    big->SetVertices(vertices);
    big->SetIndices(indices);
    plant.meshes[MeshIdentifier(PartIdentifier(ExportPlant::Element(1), 0), 0)] = big;
    qzr::testing::TempFolder folder("qzr-obj-limit");
    const auto obj = folder.Path() / "Plant.obj";
    const auto mtl = folder.Path() / "Plant.mtl";
    const std::string oldObj = WriteOld(obj);
    const std::string oldMtl = WriteOld(mtl);
    bool exported = true;
    {
        const ScopedFileSizeLimit limit(4096);
        exported = plant.Export(obj, Setting({ExportPlant::Element(0), ExportPlant::Element(1)}));
    }
    EXPECT_FALSE(exported);
    EXPECT_TRUE(ReadTextFile(obj) == oldObj);
    EXPECT_TRUE(ReadTextFile(mtl) == oldMtl);
    EXPECT_EQ(Names(folder.Path()), (std::vector<std::string>{"Plant.mtl", "Plant.obj"}));
    // The failure names its cause, and no message tells of an export that did not happen.
    ASSERT_EQ(boxes.Errors.size(), 1U);
    EXPECT_NE(boxes.Errors[0].find("File too large"), std::string::npos) << boxes.Errors[0];
    EXPECT_TRUE(boxes.Messages.empty());
    EXPECT_FALSE(plant.exporter->IsBusy());

    // Without the limit the same export replaces both files.
    ASSERT_TRUE(plant.Export(obj, Setting({ExportPlant::Element(0), ExportPlant::Element(1)})));
    EXPECT_EQ(boxes.Messages.size(), 1U);
    EXPECT_NE(ReadTextFile(obj).find("mtllib ./Plant.mtl"), std::string::npos);
    EXPECT_FALSE(ReadTextFile(mtl) == oldMtl);
    EXPECT_EQ(Names(folder.Path()), (std::vector<std::string>{"Plant.mtl", "Plant.obj"}));
}

}  // namespace
}  // namespace qzr::output::exporting::test
