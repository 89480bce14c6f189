/*
 * These tests cover path resolution and reading with real files in a temporary folder, the making
 * and export of solids in a small scene, and the choice of an item's name. Paths and names are
 * checked through tables whose rows each give an input and the expected result. The mesh test runs
 * OBJ text through import, placing, export and a second import, so it also depends on ObjImporter.
 */
#include "sketches/importing/CustomObjects.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/Errors.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "model/meshes/MeshCache.h"
#include "sketches/items/RenderInformation.h"
#include "sketches/items/SketchCustomObj.h"
#include "sketches/items/SketchItemKit.h"
#include "sketches/items/SketchItemsController.h"
#include "testing/core/TempFolder.h"

namespace qzr::sketches::importing {
namespace {

namespace fs = std::filesystem;

// Uses a sketch in "sub", with one file beside it, one deeper and one outside, so that each path
// can be tried against the folder's border.
TEST(CustomObjectsTest, APathFromASketchFileStaysInItsFolder) {
    qzr::testing::TempFolder folder("qzr-custom-obj-paths-");
    fs::create_directories(folder / "sub/deep");
    for (const char* file : {"sub/near.obj", "sub/deep/x.obj", "outside.obj"}) {
        std::ofstream(folder / file) << "v 0 0 0\n";
    }
    // The link itself lies in the sketch's folder but its target does not, so "link.obj" is
    // refused only if links are followed before the folder check.
    fs::create_symlink("../outside.obj", folder / "sub/link.obj");
    const auto sketch = folder / "sub/plant.qzrsk";
    // Paths from a sketch file come back resolved, so the expected ones are resolved as well; the
    // temporary folder may itself lie behind a link. Chosen paths come back as given or simply
    // joined, and are compared unresolved.
    const auto inside = [&](const char* p) { return fs::weakly_canonical(folder / p); };
    const struct {
        std::string path;
        bool fromSketchFile;
        fs::path expected;
    } cases[] = {
        {"near.obj", true, inside("sub/near.obj")},
        {"./deep/../deep/x.obj", true, inside("sub/deep/x.obj")},
        {"../outside.obj", true, {}},
        {"deep/../../outside.obj", true, {}},
        {(folder / "outside.obj").string(), true, {}},
        {"link.obj", true, {}},
        {"missing.obj", true, {}},
        {"https://example.com/x.obj", true, {}},
        {"", true, {}},
        // What the user picked in this program is taken as it is; a relative one next to the sketch first.
        {(folder / "outside.obj").string(), false, folder / "outside.obj"},
        {"near.obj", false, folder / "sub/near.obj"},
        {"https://example.com/x.obj", false, {}},
    };
    // The message names the path and its origin, since the same text can appear twice with
    // different results, as "near.obj" does.
    for (const auto& c : cases) {
        EXPECT_EQ(ResolveCustomObjPath(c.path, sketch, c.fromSketchFile), c.expected)
            << c.path << (c.fromSketchFile ? " from the file" : " chosen");
    }
    EXPECT_EQ(ResolveCustomObjPath("near.obj", std::nullopt, true), fs::path())
        << "no sketch file, no folder";

    ObjImportLimits limits;
    // The file holds 8 bytes, so a limit of 3 makes it too large, while the default limit lets it
    // through below.
    limits.MaxBytes = 3;
    EXPECT_THROW(ReadObjFile(folder / "outside.obj", limits), base::FormatError);
    EXPECT_THROW(ReadObjFile(folder / "none.obj"), base::IOError);
    EXPECT_EQ(ReadObjFile(folder / "outside.obj"), "v 0 0 0\n");
}

// Follows one triangle from text to solid and back, checking its placing in between.
TEST(CustomObjectsTest, AnImportedMeshStandsOnItsPlaceAndIsWrittenBackAsItWasRead) {
    engine::Scene scene;
    auto storage = std::make_shared<model::streaming::MeshStorage>();
    model::meshes::MeshCache cache{storage};
    auto* view = scene.CreateObject("View");
    auto* controller = view->AddComponent<items::SketchItemsController>();
    items::SketchItemKit kit{items::SketchRenderServices{&cache, nullptr}, controller};
    auto* item = scene.CreateObject("Pump", view)->AddComponent<items::SketchCustomOBJ>();
    // A position away from the origin shows that the centring is relative to the item: at x = 0 a
    // mesh centred on the origin would pass too.
    item->sceneObject().transform().setPosition({10, 0, 0});

    // The triangle spans 0 to 2 in x, 0 to 4 in y and 0 to 2 in z, so its centre is (1, 2, 1), off
    // the item in every axis. Each vertex is red, unlike the cyan used when there are no colours.
    const std::string text = "v 0 0 0 1 0 0\nv 2 0 0 1 0 0\nv 0 4 2 1 0 0\nvn 0 0 1\nf 1//1 2//1 3//1\n";
    // `standOnPlace` keeps its default of true, so after centring the item is raised by 2, half
    // its height.
    AddCustomObjMeshes(kit, *item, ObjImporter::Import(text, "pump.obj"), false);
    const auto solids = item->sceneObject().GetComponentsInChildren<items::PlyRenderInformation>();
    ASSERT_EQ(solids.size(), 1U);
    EXPECT_EQ(solids[0]->sceneObject().name(), "CustomRenderObject") << "an instance of the render template";
    EXPECT_EQ(solids[0]->sceneObject().parent(), &item->sceneObject());
    EXPECT_EQ(solids[0]->InitialColor.r, 1.0F);
    EXPECT_EQ(solids[0]->InitialColor.g, 0.0F) << "the first vertex colour";
    const auto bounds = item->ItemBounds();
    EXPECT_NEAR(bounds.center.x, 10.0F, 1e-4F) << "centred on the item";
    EXPECT_NEAR(bounds.center.z, 0.0F, 1e-4F);
    // The centre minus half the height is the underside, which must be back at the item's first
    // height of 0.
    EXPECT_NEAR(bounds.center.y - bounds.extents.y, 0.0F, 1e-4F) << "standing on its place";

    std::ostringstream out;
    ExportCustomObject(*item, out);
    const auto back = ObjImporter::Import(out.str(), "customObj_0.obj");
    ASSERT_EQ(back.size(), 1U);
    const auto& mesh = back[0];
    ASSERT_EQ(mesh.Vertices.size(), 3U);
    // The original coordinates return although the solid was shifted by centring and the item
    // raised. The third vertex has different y and z, so a missing swap on either way would show
    // as 2 and 4 exchanged.
    EXPECT_EQ(mesh.Vertices[2].x, 0.0F);
    EXPECT_EQ(mesh.Vertices[2].y, 4.0F);
    EXPECT_EQ(mesh.Vertices[2].z, 2.0F) << "written in the axes it was read in";
    EXPECT_EQ(mesh.Colors[0].r, 255);
    EXPECT_EQ(out.str().substr(0, 9), "g Sketch\n");
}

// The second row has the later name win: P-2 leads with 2 until P-1, with 3, exceeds it. In the
// first row the counts tie and the earlier name stays.
TEST(CustomObjectsTest, AnItemOfModelObjectsIsNamedAfterTheirMostFrequentName) {
    using Names = std::vector<std::optional<std::string>>;
    const struct {
        Names names;
        std::optional<std::string> expected;
    } cases[] = {
        {{"P-1", "P-1", "P-2", "P-2", "P-3"}, "P-1"},  // the first of the most frequent
        {{"P-2", "P-1", "P-1", "P-2", "P-1"}, "P-1"},
        {{std::nullopt, "P-3", std::nullopt}, "P-3"},   // objects without a name do not count
        {{std::nullopt, std::nullopt}, std::nullopt},  // no name anywhere: the factory's name stays
        {{}, std::nullopt},
        {{"pump", "Pump", "Pump"}, "Pump"},  // case counts
        {{"", "", "A"}, ""},                 // an empty name is a name
    };
    // EXPECT_EQ lets the loop go on after a failure, so one run reports all failing rows.
    for (const auto& c : cases) {
        EXPECT_EQ(MostFrequentName(c.names), c.expected) << c.names.size() << " names";
    }
}

}  // namespace
}  // namespace qzr::sketches::importing
