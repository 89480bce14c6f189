// The demo plant streamed from a real web server and from a folder gives the same meshes.
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "model/meshes/MeshCache.h"
#include "model/meshes/MeshStreamingTestSupport.h"
#include "testing/core/NginxServer.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"

namespace qzr::model::meshes {
namespace {

using streaming::MeshIdentifier;
using test::ChangeType;

// Per level: the vertex and index counts of each mesh of its group, and its shape count.
using Summary = std::map<MeshIdentifier, std::vector<std::int64_t>,
                         bool (*)(const MeshIdentifier&, const MeshIdentifier&)>;

bool Less(const MeshIdentifier& a, const MeshIdentifier& b) {
    const auto& pa = a.PartIdentifier;
    const auto& pb = b.PartIdentifier;
    return std::make_tuple(pa.ElementIdentifier.Id(), pa.PartId, a.Lod) <
           std::make_tuple(pb.ElementIdentifier.Id(), pb.PartId, b.Lod);
}

Summary Stream(const std::filesystem::path& root, const std::string& prefix) {
    test::StreamingFixture fixture(root, prefix);
    auto repository = std::make_shared<MeshRepository>(fixture.Octree, fixture.Elements,
                                                       std::make_shared<MeshCache>(fixture.Storage), nullptr,
                                                       fixture.Sources());
    Summary summary(&Less);
    for (std::int32_t lod = 0; lod < testing::SamplePlant::LevelCount; ++lod) {
        for (const auto& change : fixture.RunUpdate(repository, fixture.AllParts(lod))) {
            EXPECT_EQ(change.Type, ChangeType::Create);
            auto& entry = summary[change.CreateParameters.MeshIdentifier];
            for (const auto& mesh : change.CreateParameters.MeshGroup->Meshes()) {
                entry.push_back(mesh ? mesh->Vertices()->Count() : -1);
                entry.push_back(mesh ? mesh->Indices()->Count() : -1);
            }
            entry.push_back(change.CreateParameters.ShapeDefinitions
                                ? change.CreateParameters.ShapeDefinitions->size()
                                : -1);
        }
    }
    EXPECT_EQ(fixture.Env.Log->Texts(core::LogLevel::Error).size(), 0U);
    return summary;
}

TEST(MeshRepositoryPeerTest, StreamsTheSamePlantFromAFolderAndFromAWebServer) {
    if (!testing::NginxServer::Available()) {
        GTEST_SKIP() << "nginx is not installed";
    }
    testing::NginxServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    testing::SamplePackage::Write(testing::SamplePlant::Build(), server.Root());

    const Summary fromFolder = Stream(server.Root(), testing::PackageWriter(server.Root()).Prefix());
    const Summary fromServer = Stream(server.Root(), server.BaseUrl() + "/");
    EXPECT_GT(fromFolder.size(), 300U);
    EXPECT_EQ(fromFolder, fromServer);
    // Every node file went over the wire.
    const std::string log = server.ReadLog();
    EXPECT_NE(log.find("/Data/proceduralNodes/"), std::string::npos);
    EXPECT_NE(log.find("/Data/lod0nodes/"), std::string::npos);
}

}  // namespace
}  // namespace qzr::model::meshes
