/*
 * Exercises the export side of the exporter end to end: each test builds an ExportPlant, starts
 * work on its exporter and then checks the OBJ and MTL text, the extracted meshes or the files on
 * disk. The work runs as routines on the plant's executor, so tests that start it directly must
 * step that executor until a result arrives or a bound on frames or time is reached. Which meshes
 * the view holds, which are streamed and which textures exist is set on the plant before the
 * export starts.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "output/export/ObjExportTestSupport.h"
#include "platform/PlatformInstaller.h"
#include "platform/access/HttpRequestOptions.h"
#include "platform/access/IRenderStreamingDownload.h"
#include "platform/download/FileDownloader.h"
#include "testing/core/TempFolder.h"

namespace qzr::output::exporting::test {
namespace {

// The search resumes one character after each hit, so overlapping hits count too. Patterns that
// begin with a line break, such as "\ng ", count only lines that start that way.
std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

// What the streaming instance sends to its browser client: each saved file's name and bytes (the saves
// reach it on worker threads).
class RecordingClient final : public platform::IRenderStreamingDownload {
public:
    // A request without data is recorded as an empty text, so a missing body shows up as a failed
    // comparison in the test and not as a null access here.
    void DownloadToClient(const platform::RequestPath& path) override {
        const std::lock_guard lock(_mutex);
        const auto& data = path.HttpRequestOptions->Data;
        _files.emplace_back(path.FileName(), data ? std::string(data->begin(), data->end()) : std::string());
    }
    // Returns a copy made under the lock, because the test polls this while worker threads may
    // still be adding files.
    std::vector<std::pair<std::string, std::string>> Files() const {
        const std::lock_guard lock(_mutex);
        return _files;
    }

private:
    mutable std::mutex _mutex;
    std::vector<std::pair<std::string, std::string>> _files;
};

// For a browser client the two texts go to the client, OBJ first; texture pictures are left out (the
// materials still name them) and nothing is written beside the chosen path.
TEST(ObjectExport, ABrowserClientReceivesBothTextsAndNoTexturePictures) {
    ExportPlant plant;
    namespace sm = model::SerializationModel;
    // The 7 is the texture's id, which ends up in the file name Client_Texture_7.png; the 70 is
    // the key under which the plant finds and counts reads of its level.
    plant.textures[PartIdentifier(ExportPlant::Element(0), 0)] =
        ExportPlant::Texture(7, sm::TextureType::TwoD, sm::ImageFileFormat::Png, 70);
    plant.levels[70].Frames.push_back(
        {ExportPlant::Picture(2, 2, Color32(0, 255, 0, 255), shared::Texture::ImageFileFormat::Png),
         sm::CubemapFace::Undefined});
    RecordingClient client;
    core::InstanceLocator::RegisterInstance<platform::IRenderStreamingDownload>(&client, false);
    auto downloaders = std::make_shared<platform::FileDownloaderFactory>(
        platform::RegisteredRequestHandlers(), nullptr, nullptr);
    core::InstanceLocator::RegisterInstance<platform::IFileDownloaderFactory>(downloaders, false);
    qzr::testing::TempFolder folder("qzr-obj-client");
    const std::string file = (folder.Path() / "Client.obj").string();
    platform::RequestPath path(file, std::make_shared<platform::HttpRequestOptions>());
    path.Url = file;
    // This flag makes ExportObjects take the client routine instead of writing to disk. Url is set
    // as well because the local path falls back to it when the options carry no Uri.
    path.IsWebRtcRequest = true;
    bool succeeded = false;
    plant.exporter->OnExportEnded = [&](const std::string&, bool result) { succeeded = result; };
    ASSERT_TRUE(
        plant.exporter->ExportObjects(path, Setting({ExportPlant::Element(0), ExportPlant::Element(1)})));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Both conditions are needed: the exporter is free as soon as the OBJ text has been handed
    // over, while the MTL text is sent from the answer to that first save. The deadline turns a
    // lost file into a failed check instead of an endless loop.
    while ((plant.exporter->IsBusy() || client.Files().size() < 2) &&
           std::chrono::steady_clock::now() < deadline) {
        plant.executor.Step();
        plant.executor.EndOfFrame();
        std::this_thread::yield();
    }
    // Both registrations are taken back before the assertions that can leave the test early, since
    // the locator was given a plain pointer to the client on this stack.
    core::InstanceLocator::UnregisterInstance<platform::IFileDownloaderFactory>(downloaders.get());
    core::InstanceLocator::UnregisterInstance<platform::IRenderStreamingDownload>(&client);
    EXPECT_TRUE(succeeded);
    const auto files = client.Files();
    ASSERT_EQ(files.size(), 2U);
    EXPECT_EQ(files[0].first, "Client.obj");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // byte order mark, material library, object name, then the first group.
    EXPECT_EQ(files[0].second.rfind("\xEF\xBB\xBF\nmtllib ./Client.mtl\no Client\n\ng ", 0), 0U);
    EXPECT_EQ(Count(files[0].second, "\ng "), 3U);
    EXPECT_EQ(files[1].first, "Client.mtl");
    // The material names the picture although its bytes were discarded, because the file name is
    // settled before the picture is written.
    EXPECT_NE(files[1].second.find("map_Kd Client_Texture_7.png\n"), std::string::npos) << files[1].second;
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path())) << "nothing is written here";
    // The level is still read once: the exporter prepares the picture before it asks for a stream,
    // and the client export's stream then drops it.
    EXPECT_EQ(plant.levelReads[70], 1);
}

// Each point is mirrored and normalised before the angles are taken. For (0, 0, 1) that gives (0,
// 0, -1), so u = (-pi/2) / (-2 pi) + 0.25 = 0.5 and w = 0 / pi + 0.5 = 0.5. For (0, 2, 0) it gives
// (0, -1, 0), so w = -0.5 + 0.5 = 0.
TEST(ObjectExport, PanoramaCoordinatesAreTakenFromInsideTheMirroredSphere) {
    struct Case {
        Vector3 point;
        float u;
        float w;
    };
    // With the identity projection the matrix becomes the mirror through the panorama's centre.
    const std::vector<Case> cases{
        {{1, 0, 0}, -0.25F, 0.5F}, {{0, 0, 1}, 0.5F, 0.5F},   {{0, 0, -3}, 0.0F, 0.5F},
        {{0, 2, 0}, 0.25F, 0.0F},  {{0, -2, 0}, 0.25F, 1.0F},
    };
    std::vector<Vector3> points;
    for (const Case& c : cases) {
        points.push_back(c.point);
    }
    math::types::Matrix4x4 matrix = math::types::Matrix4x4::identity;
    const auto uvs = ObjectImporterAndExporter::CreateUVs(points, matrix);
    // The matrix is changed in place by CreateUVs, which is why it is a named variable and is
    // checked after the call.
    EXPECT_TRUE(matrix.Equals(math::types::Matrix4x4::Scale(Vector3(-1, -1, -1))));
    ASSERT_EQ(uvs.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_NEAR(uvs[i].x, cases[i].u, 1e-6F) << i;
        EXPECT_NEAR(uvs[i].y, cases[i].w, 1e-6F) << i;
    }
    // A panorama away from the origin looks from its own position.
    math::types::Matrix4x4 moved = math::types::Matrix4x4::Translate(Vector3(-5, 0, 0));
    // The translation takes (6, 0, 0) to (1, 0, 0) and the mirror takes that to (-1, 0, 0), so the
    // result equals the first case above.
    const auto around = ObjectImporterAndExporter::CreateUVs({Vector3(6, 0, 0)}, moved);
    EXPECT_NEAR(around[0].x, -0.25F, 1e-6F);
}

TEST(ObjectExport, ATextureOfAnUnknownKindEndsTheExportWithoutLeavingFiles) {
    ExportPlant plant;
    namespace sm = model::SerializationModel;
    plant.textures[PartIdentifier(ExportPlant::Element(0), 0)] =
        ExportPlant::Texture(3, sm::TextureType::Unknown, sm::ImageFileFormat::Png, 30);
    // A frame must be present: without one the exporter would log a warning and go on, and the
    // texture's kind would not be looked at.
    plant.levels[30].Frames.push_back({std::vector<std::uint8_t>{1, 2, 3}, sm::CubemapFace::Undefined});
    qzr::testing::TempFolder folder("qzr-obj-texture-kind");
    const auto path = folder.Path() / "Plant.obj";
    EXPECT_FALSE(plant.Export(path, Setting({ExportPlant::Element(0)})));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Plant.mtl"));
    EXPECT_FALSE(plant.exporter->IsBusy());
}

// Runs ExtractMesh directly on the executor. Meshes the view holds are delivered before streamed
// ones, so the streamed part 1/1 is the last of the three items.
TEST(ObjectExport, ExtractedMeshesStayInSceneAxesCentredOnTheirBounds) {
    ExportPlant plant;
    // Part 1/1 comes from the stream, the others are held by the view.
    plant.streamed.insert(MeshIdentifier(PartIdentifier(ExportPlant::Element(1), 1), 0));
    std::optional<std::vector<MeshObjectWithColor>> extracted;
    plant.executor.StartRoutine(plant.exporter->ExtractMesh(
        {ExportPlant::Element(0), ExportPlant::Element(1)},
        [&](std::vector<MeshObjectWithColor> items) { extracted = std::move(items); }));
    // Ends as soon as the callback has filled the result; the frame limit keeps a routine that
    // stalls from hanging the test.
    for (int frame = 0; frame < 1000 && !extracted; ++frame) {
        plant.executor.Step();
        plant.executor.EndOfFrame();
    }
    ASSERT_TRUE(extracted);
    ASSERT_EQ(extracted->size(), 3U);
    // The bounds run from 0 to 11 in x and 0 to 5 in the scene's z: the centre is (5.5, 0, 2.5).
    const auto first = (*extracted)[0].MeshObject->Vertices()->Synchronized();
    EXPECT_EQ(first[0], Vector3(-5.5F, 0, -2.5F));
    EXPECT_EQ((*extracted)[0].ObjectName, kFirstUid.ToString());
    const auto last = (*extracted)[2].MeshObject->Vertices()->Synchronized();
    // This vertex lies at (0, 0, 5) in the scene; less the centre (5.5, 0, 2.5) it becomes (-5.5,
    // 0, 2.5).
    EXPECT_EQ(last[2], Vector3(-5.5F, 0, 2.5F));
    EXPECT_EQ((*extracted)[2].Color, Color32(0, 0, 255, 255));
}

TEST(ObjectExport, TheSuggestedNameCountsTheFurtherObjects) {
    ExportPlant plant;
    EXPECT_EQ(plant.exporter->SuggestedFileName({ExportPlant::Element(0)}), "Export_1a2b3c4d");
    // Element 1 is listed first, yet the name still carries element 0's uid: it comes from the
    // first entry of the set, not of the list. The suffix is the number of elements less one.
    EXPECT_EQ(plant.exporter->SuggestedFileName({ExportPlant::Element(1), ExportPlant::Element(0)}),
              "Export_1a2b3c4d+1");
}

TEST(ObjectExport, EachPartWithALevelBecomesAGroupOfItsElementWithSharedMaterials) {
    ExportPlant plant;
    qzr::testing::TempFolder folder("qzr-obj-export");
    const auto path = folder.Path() / "Plant.obj";
    ASSERT_TRUE(plant.Export(path, Setting({ExportPlant::Element(0), ExportPlant::Element(1)})));
    const std::string obj = ReadFile(path);
    const std::string mtl = ReadFile(folder.Path() / "Plant.mtl");
    EXPECT_EQ(obj.substr(0, 3), "\xEF\xBB\xBF");
    // The 33 characters after the three bytes of the mark reach just into the first group's uid,
    // which fixes the order of library, object and group lines.
    EXPECT_EQ(obj.substr(3, 33), "\nmtllib ./Plant.mtl\no Plant\n\ng 1a");
    // The part without levels is left out; the two red parts share one material.
    EXPECT_EQ(Count(obj, "\ng " + kFirstUid.ToString() + "\n"), 1U);
    EXPECT_EQ(Count(obj, "\ng " + kSecondUid.ToString() + "\n"), 2U);
    EXPECT_EQ(Count(mtl, "newmtl "), 2U);
    EXPECT_EQ(Count(obj, "usemtl material0\n"), 2U);
    EXPECT_EQ(Count(obj, "usemtl material1\n"), 1U);
    // Indices run on across the groups.
    EXPECT_NE(obj.find("f 7//7 8//8 9//9"), std::string::npos);
}

TEST(ObjectExport, PositionsAreCentredInEngineeringAxesOrFullPlantCoordinates) {
    ExportPlant plant;
    qzr::testing::TempFolder folder("qzr-obj-centre");
    const auto path = folder.Path() / "One.obj";
    // Element 0's one part spans (0..1, 0, 0..1) in the scene: centred it is (-0.5..0.5, -0.5..0.5, 0)
    // in engineering axes.
    ASSERT_TRUE(plant.Export(path, Setting({ExportPlant::Element(0)})));
    // The three numbers after each position are the part's colour, red, as fractions.
    EXPECT_NE(ReadFile(path).find("\nv -0.5 -0.5 0 1 0 0\nv 0.5 -0.5 0 1 0 0\nv -0.5 0.5 0 1 0 0\n"),
              std::string::npos);
    ASSERT_TRUE(plant.Export(path, Setting({ExportPlant::Element(0)}, true)));
    // The triangle is flat, so its constant 0 moves from the third place to the second once the
    // axes are swapped.
    EXPECT_NE(ReadFile(path).find("\nv -0.5 0 0.5 1 0 0\n"), std::string::npos);
    // Without a translation the full coordinates are the engineering ones, not centred.
    ASSERT_TRUE(plant.Export(path, Setting({ExportPlant::Element(0)}, false, true)));
    EXPECT_NE(ReadFile(path).find("\nv 0 0 0 1 0 0\nv 1 0 0 1 0 0\nv 0 1 0 1 0 0\n"), std::string::npos);
}

TEST(ObjectExport, ObjectsWithoutLevelsGiveAHeaderAndAnEmptyMaterialList) {
    ExportPlant plant;
    qzr::testing::TempFolder folder("qzr-obj-empty");
    const auto path = folder.Path() / "Empty.obj";
    // With no meshes no part has a level, yet the export still counts as successful.
    plant.meshes.clear();
    ASSERT_TRUE(plant.Export(path, Setting({ExportPlant::Element(0)})));
    EXPECT_EQ(ReadFile(path), "\xEF\xBB\xBF\nmtllib ./Empty.mtl\no Empty\n");
    EXPECT_EQ(ReadFile(folder.Path() / "Empty.mtl"), "\xEF\xBB\xBF\n");
}

TEST(ObjectExport, ASecondExportWhileOneRunsIsDropped) {
    ExportPlant plant;
    qzr::testing::TempFolder folder("qzr-obj-busy");
    // A mesh that has to be streamed keeps the first export running after ExportObjects returns,
    // which the busy checks below rely on.
    plant.streamed.insert(MeshIdentifier(PartIdentifier(ExportPlant::Element(0), 0), 0));
    ASSERT_TRUE(plant.exporter->ExportObjects((folder.Path() / "a.obj").string(),
                                              Setting({ExportPlant::Element(0)})));
    EXPECT_TRUE(plant.exporter->IsBusy());
    // The refusal comes before a routine is made, so b.obj is not even opened.
    EXPECT_FALSE(plant.exporter->ExportObjects((folder.Path() / "b.obj").string(),
                                               Setting({ExportPlant::Element(0)})));
    for (int frame = 0; frame < 1000 && plant.exporter->IsBusy(); ++frame) {
        plant.executor.Step();
    }
    EXPECT_FALSE(plant.exporter->IsBusy());
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "a.obj"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "b.obj"));
}

TEST(ObjectExport, AFailedExportLeavesNeitherFileBehind) {
    ExportPlant plant;
    qzr::testing::TempFolder folder("qzr-obj-fail");
    const auto path = folder.Path() / "Broken.obj";
    // A mesh whose triangle names a vertex it lacks fails the export halfway.
    auto broken = model::streaming::MeshStorage::Mesh::Create(*plant.storage);
    const std::vector<Vector3> vertices{{0, 0, 0}};
    const std::vector<std::int32_t> indices{0, 0};
    broken->SetVertices(vertices);
    broken->SetIndices(indices);
    // Element 0 is whole and comes first, so text has already been produced when this mesh fails.
    // The checks below show that such partial output does not reach the chosen paths.
    plant.meshes[MeshIdentifier(PartIdentifier(ExportPlant::Element(1), 1), 0)] = broken;
    EXPECT_FALSE(plant.Export(path, Setting({ExportPlant::Element(0), ExportPlant::Element(1)})));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Broken.mtl"));
    EXPECT_FALSE(plant.exporter->IsBusy());

    // A folder that does not exist: nothing is written and the exporter is free again.
    EXPECT_FALSE(plant.Export(folder.Path() / "missing" / "x.obj", Setting({ExportPlant::Element(0)})));
    EXPECT_FALSE(plant.exporter->IsBusy());
}

}  // namespace
}  // namespace qzr::output::exporting::test
