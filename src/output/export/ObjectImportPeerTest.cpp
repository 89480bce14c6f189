// An object imported from a web address: the file comes over HTTP from a loopback server, and a server
// error makes no object.

#include <gtest/gtest.h>

#include "core/services/InstanceLocator.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "model/streaming/MeshStorage.h"
#include "output/export/ObjectImporterAndExporter.h"
#include "platform/PlatformInstaller.h"
#include "platform/download/FileDownloader.h"
#include "testing/platform/LoopbackHttpServer.h"
#include "testing/platform/RequestTestEnvironment.h"

namespace qzr::output::exporting::test {
namespace {

// Four vertices and two triangles that share vertices 1 and 3. The later count of 4 therefore also
// shows that shared vertices are not doubled into six.
constexpr const char* kPump = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 2 3\nf 1 3 4\n";

// Queues a missing file ahead of a good one, so the good one can be reached only if the failed
// download releases the importer and the queue moves on.
TEST(ObjectImportPeer, AnObjectFromAWebAddressIsDownloadedAndPlaced) {
    qzr::testing::LoopbackHttpServer server([](const qzr::testing::RecordedRequest& request) {
        if (request.Path == "/objects/pump.obj") {
            return qzr::testing::FakeResponse{200, kPump, "text/plain"};
        }
        return qzr::testing::FakeResponse{404, "missing", "text/plain"};
    });
    qzr::testing::RequestTestEnvironment env;
    auto storage = std::make_shared<model::streaming::MeshStorage>();
    core::InstanceLocator::RegisterInstance<model::streaming::MeshStorage>(storage, false);
    ObjectFileServices services;
    services.MeshStorage = storage;
    services.Downloaders = std::make_shared<platform::FileDownloaderFactory>(
        platform::RegisteredRequestHandlers(), nullptr, nullptr);
    auto importer = std::make_unique<ObjectImporterAndExporter>(std::move(services));

    std::vector<std::pair<std::string, engine::SceneObject*>> made;
    for (const std::string file : {"missing.obj", "pump.obj"}) {
        // The name is captured by value, because the callback runs long after the loop variable is
        // gone.
        importer->ImportFile(
            server.BaseUrl() + "/objects/" + file, false,
            [&made, file](engine::SceneObject* object) { made.emplace_back(file, object); }, true);
    }
    // The end is reached when nothing runs and nothing waits; checking one alone could stop while
    // the second file is still to come.
    ASSERT_TRUE(env.RunUntil([&] { return !importer->IsBusy() && importer->QueuedImports() == 0; }));
    // The missing file makes nothing (and no callback with an object); the queue goes on to the pump.
    engine::SceneObject* pump = nullptr;
    // A callback with a null object is tolerated here; what matters is that a real object belongs
    // to the pump.
    for (const auto& [file, object] : made) {
        if (object != nullptr) {
            EXPECT_EQ(file, "pump.obj");
            pump = object;
        }
    }
    ASSERT_NE(pump, nullptr);
    ASSERT_GT(pump->transform().childCount(), 0);
    // The mesh sits on a child of the object handed to the callback, not on that object itself.
    engine::SceneObject& model = pump->transform().GetChild(0)->sceneObject();
    EXPECT_EQ(model.name(), "Obj Model");
    auto* filter = model.GetComponent<engine::MeshFilter>();
    ASSERT_TRUE(filter != nullptr && filter->sharedMesh());
    EXPECT_EQ(filter->sharedMesh()->vertexCount(), 4);
    const auto requests = server.Requests();
    // One request for each file: the 404 is not tried again, and the order is that of the calls.
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_EQ(requests[1].Path, "/objects/pump.obj");

    // The importer goes before its mesh storage is taken out of the locator.
    importer.reset();
    core::InstanceLocator::UnregisterInstance<model::streaming::MeshStorage>(storage.get());
}

}  // namespace
}  // namespace qzr::output::exporting::test
