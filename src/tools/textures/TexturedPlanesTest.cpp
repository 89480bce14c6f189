/*
 * Covers the textured planes from their arithmetic to a full load from disk. The first three tests
 * call the free functions and the parser directly, with values worked out by hand. The last one
 * writes a small package into a temporary folder and runs frames until a controller has built its
 * tiles. It puts a graphics device, a downloader factory and the file paths in process-wide
 * places, so it takes them back out before it ends.
 */
#include "tools/textures/TexturedPlanes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "core/services/InstanceLocator.h"
#include "engine/Application.h"
#include "engine/device/NullGraphicsDevice.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "model/files/ModelFilePathProvider.h"
#include "platform/PlatformInstaller.h"
#include "platform/download/FileDownloader.h"
#include "testing/platform/RequestTestEnvironment.h"
#include "tools/mapping/HeldPdfRenderer.h"

namespace qzr::tools::textures {
namespace {

// Leaves the origins and the rotation at their defaults, so that only size and scale decide the
// grid.
PdfProjectionConfig Config(double width, double height, double scale) {
    PdfProjectionConfig config;
    config.ViewPort2d = {width, height};
    config.Scale = scale;
    return config;
}

TEST(TexturedPlanesTest, APageIsCutIntoTilesOfAboutFiveModelMetres) {
    struct Case {
        const char* name;
        PdfProjectionConfig config;
        std::size_t tiles;
        float tileWidth;  // in points
    };
    // In the second case 0.05 m at 1:50 is only 2.5 model metres, so the count floors to 0 and is
    // raised to one tile that keeps the full 0.05 m.
    const std::vector<Case> cases = {
        // 20 columns and 10 rows of 0.1 page metres, 5 model metres each.
        {"2 by 1 at 1:50", Config(2, 1, 50), 200, 0.1F * 2834.6458F},
        {"narrower than a tile", Config(0.05, 0.05, 50), 1, 0.05F * 2834.6458F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<PdfPlaneTile> tiles = LayOutPdfPlaneTiles(c.config);
        ASSERT_EQ(tiles.size(), c.tiles);
        EXPECT_NEAR(tiles.front().CropBox.width, c.tileWidth, 1e-3F);
        EXPECT_NEAR(tiles.front().CropBox.height, c.tileWidth, 1e-3F);
    }
    // Columns of rows; the page's x runs along engineering Y (scene Z), its y up (scene Y).
    PdfProjectionConfig placed = Config(2, 1, 50);
    placed.Origin2d = {0.5, 0.25};
    placed.Origin3d = {100, 200, 10};
    const std::vector<PdfPlaneTile> tiles = LayOutPdfPlaneTiles(placed);
    const PdfPlaneTile& second = tiles[1];  // column 0, row 1
    EXPECT_NEAR(second.CropBox.x, 0.5F * 2834.6458F, 1e-2F);
    EXPECT_NEAR(second.CropBox.y, 0.35F * 2834.6458F, 1e-2F);
    // The centre lies half a tile along and one and a half tiles up: 200 + 2.5 and 10 + 7.5.
    // Engineering Z is checked as scene Y.
    EXPECT_NEAR(second.ScenePosition.x, 100.0F, 1e-3F);
    EXPECT_NEAR(second.ScenePosition.z, 202.5F, 1e-3F);
    EXPECT_NEAR(second.ScenePosition.y, 17.5F, 1e-3F);
    EXPECT_FLOAT_EQ(second.LocalScale.x, -5.0F);
    EXPECT_FLOAT_EQ(second.LocalScale.y, 5.0F);
    // A page that would take millions of tiles is refused.
    EXPECT_THROW(LayOutPdfPlaneTiles(Config(1000, 1000, 50)), base::FormatError);
}

TEST(TexturedPlanesTest, TheResolutionGrowsInStepsOfTheBaseAsTheCameraComesCloser) {
    struct Case {
        double scale;
        float distance;
        std::int32_t dpi;
    };
    // At scale 50 and 100 m the target is 20 dpi, and 20 / 16 rounds to one step. At scale 1 and
    // 1000 m it is 0.04, which rounds to no step, so the base of 1 dpi is returned.
    const std::vector<Case> cases = {
        {50, 1.0F, 2000},                   // 16 × 125
        {50, 0.2F, 2000},                   // nearer than 1 counts as 1
        {50, 10.0F, 192},                   // 200 / 16 = 12.5, to the even 12
        {50, 100.0F, 16},                   // the base itself
        {50, 10000.0F, 16}, {1, 1.0F, 40},  // below 3 the base is 1 dpi
        {1, 1000.0F, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TexturedPlaneResolution(c.scale, c.distance), c.dpi) << c.scale << " at " << c.distance;
    }
    // A tile of 0.1 page metres (283 points) renders at most 8192 pixels a side and 2^24 pixels.
    const std::int32_t most = MaximumTileResolution({0, 0, 283.46458F, 283.46458F});
    // The area limit decides here: the square root of 2^24 is 4096 pixels a side. One dpi is worth
    // about 3.9 pixels, so rounding down to 1040 dpi lands a little below that, at about 4094.
    EXPECT_LE(most * 283.46458 / 72.0, 4096.5);
    EXPECT_GT(most * 283.46458 / 72.0, 4090.0);
}

TEST(TexturedPlanesTest, IndexNamesAndConfigurationsAreCheckedBeforeUse) {
    for (const char* good : {"plan.pdf", "Plan 1 (rev. B).pdf"}) {
        EXPECT_TRUE(IsPlaneFileName(good)) << good;
    }
    for (const char* bad :
         {"", "../plan.pdf", "sub/plan.pdf", "sub\\plan.pdf", "/etc/plan.pdf", "C:plan.pdf"}) {
        EXPECT_FALSE(IsPlaneFileName(bad)) << bad;
    }
    const PdfProjectionConfig config = PdfProjectionConfig::Parse(
        "\xEF\xBB\xBF{\"Origin2d\": {\"X\": 0.1, \"Y\": 0.2}, \"ViewPort2d\": {\"X\": 0.8, \"Y\": 0.6},"
        " \"Origin3d\": {\"X\": 1, \"Y\": 2, \"Z\": 3}, \"Scale\": 50, \"Rotation\": {\"X\": 0, \"Y\": 0, "
        "\"Z\": 90}}");
    EXPECT_EQ(config.Origin2d.Y, 0.2);
    EXPECT_EQ(config.ViewPort2d.X, 0.8);
    EXPECT_EQ(config.Origin3d.Z, 3.0);
    EXPECT_EQ(config.Scale, 50.0);
    EXPECT_EQ(config.Rotation.Z, 90.0);
    // In order: malformed text, an array instead of an object, a string where a number belongs,
    // and a view port without width.
    for (const char* wrong : {"not json", "[1]", R"({"Scale": "big", "ViewPort2d": {"X": 1, "Y": 1}})",
                              R"({"Scale": 50, "ViewPort2d": {"X": 0, "Y": 1}})"}) {
        EXPECT_THROW(PdfProjectionConfig::Parse(wrong), base::FormatError) << wrong;
    }
}

TEST(TexturedPlanesTest, ThePackagesListedPdfsBecomeTilesAndNamesOutsideTheFolderAreRefused) {
    // The process id keeps parallel test processes out of each other's folder, and what an earlier
    // run left there is removed first.
    const auto root =
        std::filesystem::temp_directory_path() / ("qzr_textured_planes_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    const auto folder = root / "Data" / "texturedPlanes";
    std::filesystem::create_directories(folder);
    // The index mixes a padded name with a Windows line ending, an empty line, a name that leaves
    // the folder and a PDF that doesn't exist. The streams are temporaries, closed at the end of
    // their statements, so the contents are written before the controller reads them.
    std::ofstream(folder / "texturedPlanesIndex.txt") << " plan.pdf \r\n\n../secret.pdf\nmissing.pdf\n";
    // At 1:50 this is 10 by 5 model metres, hence two columns and one row.
    std::ofstream(folder / "plan.json") << R"({"ViewPort2d": {"X": 0.2, "Y": 0.1}, "Scale": 50})";
    std::ofstream(folder / "plan.pdf") << "%PDF-1.4 a plan";
    // Lies where "../secret.json" would lead, so the refusal can't be mistaken for an absent
    // configuration.
    std::ofstream(root / "Data" / "secret.json") << R"({"ViewPort2d": {"X": 0.2, "Y": 0.1}, "Scale": 50})";

    testing::RequestTestEnvironment env;
    auto device = std::make_shared<engine::NullGraphicsDevice>();
    engine::GraphicsDevice::setCurrent(device);
    auto paths = std::make_shared<model::ModelFilePathProvider>(root.string() + "/");
    auto downloaders = std::make_shared<platform::FileDownloaderFactory>(
        platform::RegisteredRequestHandlers(), paths, nullptr);
    core::InstanceLocator::RegisterInstance<platform::IFileDownloaderFactory>(downloaders, false);
    {
        // The inner block destroys the scene while the device and the downloader factory are still
        // registered.
        engine::Scene scene;
        std::vector<std::string> opened;
        auto renderer = std::make_shared<test::HeldPdfRenderer>();
        engine::SceneObject* planes = engine::SceneObject::Create("TexturedPlanes");
        auto* controller = planes->AddComponent<PdfProjectionController>(
            &env.Executor, [&](std::shared_ptr<const std::vector<std::uint8_t>> pdf) {
                opened.emplace_back(pdf->begin(), pdf->end());
                return renderer;
            });
        // A frame passes before the paths are registered, so the controller has to wait for them.
        engine::Application::Frame(env.Executor);
        core::InstanceLocator::RegisterInstance(paths, true);
        EXPECT_TRUE(env.RunUntil([&] {
            engine::Application::Frame(env.Executor);
            return controller->Tiles().size() == 2;
        }));
        // Further frames give a surplus tile or a late download time to show up before the checks.
        env.Frames.RunFrames(20);
        // One entry for two tiles: the renderer is made once for the PDF, not once per tile.
        EXPECT_EQ(opened, std::vector<std::string>{"%PDF-1.4 a plan"});
        ASSERT_EQ(controller->Tiles().size(), 2U);
        EXPECT_EQ(controller->Tiles().front()->transform().parent(), &planes->transform());
        EXPECT_EQ(env.Log->Count(core::LogLevel::Warning, "Textured plane \"../secret.pdf\" is refused"), 1);
        core::InstanceLocator::UnregisterInstance(paths.get());
    }
    engine::GraphicsDevice::setCurrent(nullptr);
    core::InstanceLocator::UnregisterInstance<platform::IFileDownloaderFactory>(downloaders.get());
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace qzr::tools::textures
