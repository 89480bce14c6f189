/*
 * Checks the import queue with files on disk: what runs, what waits, which callback receives which
 * object and what happens to files that are missing or unusable. Each test writes small OBJ files
 * whose vertex count identifies them, queues them through ImportRun and steps the executor until
 * the exporter is idle.
 */
#include <gtest/gtest.h>

#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "output/export/ObjExportTestSupport.h"
#include "testing/core/TempFolder.h"

namespace qzr::output::exporting::test {
namespace {

// Replaces the plant's exporter with one that has just the services an import needs here. The path
// service captures this, so an instance must stay where it was constructed.
struct ImportRun {
    ExportPlant plant;
    qzr::testing::TempFolder folder{"qzr-obj-import"};

    ImportRun() {
        ObjectFileServices services;
        services.MeshStorage = plant.storage;
        services.ObjectFilePath = [this](const std::string& file) {
            return platform::RequestPath((folder.Path() / "Data" / "objects" / file).string());
        };
        plant.exporter = std::make_unique<ObjectImporterAndExporter>(std::move(services));
        std::filesystem::create_directories(folder.Path() / "Data" / "objects");
    }

    // Writes the given number of separate triangles, each with three vertices of its own: triangle
    // t = 1 uses the line "f 4 5 6", and two triangles give 6 vertices. A name starting with a
    // slash is taken as a full path, others land in the folder.
    std::string Write(const std::string& name, int triangles) const {
        const auto path = name.find('/') == 0 ? std::filesystem::path(name) : folder.Path() / name;
        std::ofstream file(path, std::ios::binary);
        for (int t = 0; t < triangles; ++t) {
            file << "v " << t << " 0 0\nv " << t << " 1 0\nv " << t << " 0 2\n";
        }
        for (int t = 0; t < triangles; ++t) {
            file << "f " << 3 * t + 1 << " " << 3 * t + 2 << " " << 3 * t + 3 << "\n";
        }
        return path.string();
    }

    // Gives up after 10000 frames, so a stuck import shows in the checks that follow.
    void RunUntilIdle() {
        for (int frame = 0;
             frame < 10000 && (plant.exporter->IsBusy() || plant.exporter->QueuedImports() > 0); ++frame) {
            plant.executor.Step();
            plant.executor.EndOfFrame();
        }
    }
};

// Returns -1 when the child, its expected name, its filter or its mesh is missing, which cannot be
// mistaken for a real count.
std::int32_t VertexCount(engine::SceneObject* object) {
    engine::SceneObject* model =
        object->transform().childCount() > 0 ? &object->transform().GetChild(0)->sceneObject() : nullptr;
    if (model == nullptr || model->name() != "Obj Model") {
        return -1;
    }
    auto* filter = model->GetComponent<engine::MeshFilter>();
    return filter != nullptr && filter->sharedMesh() ? filter->sharedMesh()->vertexCount() : -1;
}

TEST(ObjectImport, RequestsWhileOneRunsAreQueuedAndServedInTurnWithTheirOwnCallbacks) {
    ImportRun run;
    std::vector<std::pair<int, engine::SceneObject*>> results;
    // File i has i triangles, so 3 * i vertices tell the results apart. The first call starts at
    // once and the other two wait, hence the queue length of 2.
    for (int i = 1; i <= 3; ++i) {
        run.plant.exporter->ImportFile(
            run.Write("o" + std::to_string(i) + ".obj", i), false,
            [&results, i](engine::SceneObject* object) { results.emplace_back(i, object); }, true);
    }
    EXPECT_TRUE(run.plant.exporter->IsBusy());
    EXPECT_EQ(run.plant.exporter->QueuedImports(), 2U);
    run.RunUntilIdle();
    ASSERT_EQ(results.size(), 3U);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(results[static_cast<std::size_t>(i - 1)].first, i);
        engine::SceneObject* object = results[static_cast<std::size_t>(i - 1)].second;
        EXPECT_EQ(object->name(), "Avatar");
        EXPECT_EQ(VertexCount(object), 3 * i);
    }
}

TEST(ObjectImport, PackageObjectsAreNamedAfterTheirFileAndAMissingOneEndsSilently) {
    ImportRun run;
    // The full path puts the file into the folder that the path service maps package names to.
    run.Write((run.folder.Path() / "Data" / "objects" / "Pump.obj").string(), 2);
    std::vector<engine::SceneObject*> made;
    // The missing name goes first, so the single result also proves that the queue continued after
    // it.
    run.plant.exporter->ImportByName("Missing", false,
                                     [&](engine::SceneObject* object) { made.push_back(object); });
    run.plant.exporter->ImportByName("Pump", false,
                                     [&](engine::SceneObject* object) { made.push_back(object); });
    run.RunUntilIdle();
    ASSERT_EQ(made.size(), 1U);
    EXPECT_EQ(made[0]->name(), "Pump.obj");
    EXPECT_EQ(VertexCount(made[0]), 6);
    EXPECT_FALSE(run.plant.exporter->IsBusy());
}

TEST(ObjectImport, AFileTheReaderRefusesMakesNoObjectAndTheQueueGoesOn) {
    ImportRun run;
    const std::string empty = run.folder.Path() / "empty.obj";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // import opens it.
    std::ofstream(empty) << "# nothing\n";
    std::vector<engine::SceneObject*> made;
    run.plant.exporter->ImportFile(
        empty, false, [&](engine::SceneObject* object) { made.push_back(object); }, true);
    run.plant.exporter->ImportFile(
        run.Write("one.obj", 1), false, [&](engine::SceneObject* object) { made.push_back(object); }, true);
    run.RunUntilIdle();
    ASSERT_EQ(made.size(), 1U);
    EXPECT_EQ(VertexCount(made[0]), 3);
}

}  // namespace
}  // namespace qzr::output::exporting::test
