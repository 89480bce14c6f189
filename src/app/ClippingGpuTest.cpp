#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/SetupTestSupport.h"
#include "core/services/InstanceLocator.h"
#include "engine/Application.h"
#include "engine/render/GpuTestSupport.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/clipping/ClippingController.h"
#include "interaction/clipping/GridMeasurementController.h"
#include "interaction/clipping/VolumeClippingManager.h"
#include "interaction/picking/RaycastManager.h"
#include "model/render/GraphicsClipping.h"
#include "model/render/MeshController.h"
#include "model/render/RenderController.h"

namespace qzr::app {
namespace {

using interaction::clipping::ClippingController;
using math::types::Bounds;
using math::types::Color32;
using math::types::Vector3;
using test::IsBackground;

constexpr int kWidth = test::DemoPlantRun::Width;
constexpr int kHeight = test::DemoPlantRun::Height;
// Pixels this close to the screen's centre lines belong to neither side.
constexpr int kBand = 3;

// Plant pixels per quadrant of the picture: [left/right][bottom/top] as the screen's x and y grow.
struct Quadrants {
    std::array<std::array<int, 2>, 2> Count{};
    int Side(int x) const { return Count[x][0] + Count[x][1]; }
};

// The colour in which the clipping box and the measurement planes are drawn, or, at the lines' edges in a
// multisampled picture, that colour blended with the background.
bool IsClippingLine(const Color32& p) {
    if (p.r < 70 && p.g > 190 && p.b > 190) {
        return true;
    }
    const float t = (static_cast<float>(p.g) - 77.0F) / (230.0F - 77.0F);
    return t > 0.1F && t <= 1.0F && std::abs(static_cast<float>(p.r) - 49.0F * (1.0F - t)) <= 12.0F &&
           std::abs(static_cast<float>(p.b) - (121.0F + 109.0F * t)) <= 12.0F;
}

Quadrants CountPlant(const std::vector<Color32>& pixels) {
    Quadrants quadrants;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (std::abs(x - kWidth / 2) <= kBand || std::abs(y - kHeight / 2) <= kBand) {
                continue;
            }
            const Color32 p = pixels[static_cast<std::size_t>(y) * kWidth + x];
            if (!IsBackground(p) && !IsClippingLine(p)) {
                ++quadrants.Count[x > kWidth / 2 ? 1 : 0][y > kHeight / 2 ? 1 : 0];
            }
        }
    }
    return quadrants;
}

class ClippingGpuTest : public ::testing::Test {
protected:
    void SetUp() override {
        QZR_REQUIRE_GPU();
        ASSERT_NO_FATAL_FAILURE(run.LoadWholePlant());
        model = run.Octree().ViewBounds();
        // Straight down onto the plant from above its centre: the plane x = centre projects onto the
        // picture's vertical centre line and z = centre onto its horizontal one, at every depth.
        auto* camera = run.MainCamera;
        ASSERT_NE(camera, nullptr);
        const float height = std::max(model.size().x, model.size().z) * 1.1F + model.size().y;
        camera->SetRotation(math::types::Quaternion::LookRotation({0, -1, 0}, {0, 0, 1}));
        camera->SetPosition({model.center.x, model.max().y + height, model.center.z});
        camera->SetTarget(model.center);
        // The move is seen once the camera controller or the streaming has noticed it; the pass it starts
        // once the camera rests then runs before the first picture.
        auto* meshes = core::InstanceLocator::Resolve<model::render::MeshController>();
        ASSERT_NE(meshes, nullptr);
        ASSERT_TRUE(run.RunUntil([&] { return !camera->CameraIsIdle() || meshes->ViewHasChanged(); }));
        before = Picture();
        const Vector3 centre = run.Camera().WorldToScreenPoint(model.center);
        ASSERT_NEAR(centre.x, kWidth / 2.0F, 1.5F);
        ASSERT_NEAR(centre.y, kHeight / 2.0F, 1.5F);
        lowX = run.Camera().WorldToScreenPoint(model.center - Vector3{1, 0, 0}).x < kWidth / 2.0F ? 0 : 1;
        lowZ = run.Camera().WorldToScreenPoint(model.center - Vector3{0, 0, 1}).y < kHeight / 2.0F ? 0 : 1;
    }
    void TearDown() override {
        if (core::InstanceLocator::Resolve<interaction::clipping::VolumeClippingManager>() != nullptr) {
            ClippingController::Instance().DisableClipping();
        }
    }

    // The whole picture once the streaming pass that a change started has ended: while a pass reloads parts,
    // the picture and the meshes that picking tests differ.
    std::vector<Color32> Picture() {
        for (int i = 0; i < 3; ++i) {
            engine::Application::Frame(run.Jobs);
        }
        EXPECT_TRUE(run.RunUntil([&] { return AtRest(); }));
        model::render::RenderController::ForceScreenUpdate(
            model::render::RenderController::UpdateType::Immediate);
        // A picture of the resting view is drawn in parts; the screen shows it from the frame after its last.
        EXPECT_TRUE(run.RunUntil([] { return !model::render::RenderController::HasScenePictureToDraw(); }));
        engine::Application::Frame(run.Jobs);
        return engine::gputest::ReadTexture(*run.Screen);
    }

    // No streaming pass is running or waiting for the camera to rest.
    bool AtRest() {
        auto* meshes = core::InstanceLocator::Resolve<model::render::MeshController>();
        return run.MainCamera->CameraIsIdle() && meshes != nullptr && !meshes->ViewHasChanged() &&
               run.Startup->IsSettled();
    }

    // The nearest hit that picking reports through the pixel.
    std::optional<Vector3> Pick(int x, int y) {
        auto* picking = core::InstanceLocator::Resolve<interaction::RaycastManager>();
        EXPECT_NE(picking, nullptr);
        std::optional<interaction::RayHitInfo> nearest;
        for (const interaction::RayHitInfo& hit :
             picking->Raycast(run.Camera().ScreenPointToRay(Vector3(x + 0.5F, y + 0.5F, 0.0F)))) {
            if (!nearest || hit.Distance < nearest->Distance) {
                nearest = hit;
            }
        }
        return nearest ? std::optional(nearest->Location) : std::nullopt;
    }

    // A pixel of the side `x` of the picture that showed the plant before clipping, inside the plant's
    // outline: the multisampled picture shows the plant also where it only brushes a pixel.
    std::optional<std::pair<int, int>> PlantPixelOn(int side) const {
        const auto inside = [&](int x, int y) {
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (IsBackground(before[static_cast<std::size_t>(y + dy) * kWidth + x + dx])) {
                        return false;
                    }
                }
            }
            return true;
        };
        for (int y = kBand + 1; y + 1 < kHeight; y += 2) {
            for (int x = 1; x + 1 < kWidth; x += 2) {
                const bool onSide = side == 0 ? x < kWidth / 2 - 2 * kBand : x > kWidth / 2 + 2 * kBand;
                if (onSide && inside(x, y)) {
                    return std::pair(x, y);
                }
            }
        }
        return std::nullopt;
    }

    test::DemoPlantRun run;
    Bounds model;
    std::vector<Color32> before;
    int lowX = 0;
    int lowZ = 0;
};

TEST_F(ClippingGpuTest, ABoxKeepsTheModelInsideItAndPicksPassThroughWhatItCut) {
    const Quadrants whole = CountPlant(before);
    ASSERT_GT(whole.Side(0), 100);
    ASSERT_GT(whole.Side(1), 100);

    // Keep the half of the plant west of its centre.
    Bounds west = model;
    west.Expand(1.0F);
    west.SetMax({model.center.x, west.max().y, west.max().z});
    ClippingController::Instance().SetVolumeClipping(west, false);
    EXPECT_EQ(ClippingController::Instance().ActiveClippingMode(),
              interaction::clipping::ClippingMode::Volume);
    EXPECT_TRUE(interaction::clipping::ClippingController::Instance().Graphics().IsVolumeClippingEnabled());
    const std::vector<Color32> clipped = Picture();
    const Quadrants kept = CountPlant(clipped);
    EXPECT_GT(kept.Side(lowX), whole.Side(lowX) / 2) << "the kept side still shows the model";
    EXPECT_EQ(kept.Side(1 - lowX), 0) << "the cut side shows the background";

    // A pick where the cut half showed goes through it: nothing east of the box is reported.
    const auto cutPixel = PlantPixelOn(1 - lowX);
    ASSERT_TRUE(cutPixel.has_value());
    if (const auto hit = Pick(cutPixel->first, cutPixel->second)) {
        EXPECT_LE(hit->x, model.center.x + 0.001F);
    }
    const auto keptPixel = PlantPixelOn(lowX);
    ASSERT_TRUE(keptPixel.has_value());
    EXPECT_TRUE(Pick(keptPixel->first, keptPixel->second).has_value()) << "the kept side is picked";

    // The reset road: clipping off brings the whole plant back.
    ClippingController::Instance().DisableClipping();
    EXPECT_FALSE(interaction::clipping::ClippingController::Instance().Graphics().IsVolumeClippingEnabled());
    const Quadrants again = CountPlant(Picture());
    EXPECT_GT(again.Side(1 - lowX), whole.Side(1 - lowX) * 9 / 10);

    // A box away from the plant leaves nothing of it.
    ClippingController::Instance().SetVolumeClipping(Bounds(model.max() + Vector3{50, 50, 50}, {1, 1, 1}),
                                                     false);
    const Quadrants none = CountPlant(Picture());
    EXPECT_EQ(none.Side(0) + none.Side(1), 0);
}

TEST_F(ClippingGpuTest, GridMeasurementCutsTheCornerTheCameraLooksFrom) {
    const Quadrants whole = CountPlant(before);
    // The planes cross below the plant at its centre: the camera's corner box holds the quarter of the
    // plant east and north of the centre, over its whole height.
    ClippingController::Instance().SetGridMeasureClipping(
        {model.center.x, model.min().y - 1.0F, model.center.z});
    for (int i = 0; i < 2; ++i) {
        engine::Application::Frame(run.Jobs);
    }
    auto* grid = interaction::clipping::GridMeasurementController::Instance();
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(grid->Active());
    EXPECT_TRUE(
        interaction::clipping::ClippingController::Instance().Graphics().IsInvertedVolumeClippingEnabled());
    const std::vector<Color32> cutPicture = Picture();
    if (const char* path = std::getenv("QZR_CLIPPING_TEST_PICTURE")) {
        std::FILE* f = std::fopen(path, "wb");
        std::fprintf(f, "P6 %d %d 255\n", kWidth, kHeight);
        for (const Color32& c : cutPicture) {
            std::fputc(c.r, f);
            std::fputc(c.g, f);
            std::fputc(c.b, f);
        }
        std::fclose(f);
    }
    const Quadrants cut = CountPlant(cutPicture);
    const int eastNorth = whole.Count[1 - lowX][1 - lowZ];
    ASSERT_GT(eastNorth, 20) << "the plant reaches into the corner the camera looks from";
    // The grid's own planes are drawn as thin lines; the corner shows at most a few of their pixels.
    EXPECT_LT(cut.Count[1 - lowX][1 - lowZ], eastNorth / 10);
    EXPECT_GT(cut.Count[lowX][lowZ], whole.Count[lowX][lowZ] / 2) << "the opposite corner stays";

    // The planes' grid: lines one grid step apart join the planes' outlines in the picture.
    const auto lines = [](const std::vector<Color32>& pixels) {
        return std::count_if(pixels.begin(), pixels.end(), IsClippingLine);
    };
    // Off the camera's centre line, so that the camera's distance to each plane gives the grid a scale.
    grid->MeasurementGrid()->MoveTo(grid->Position() +
                                    Vector3(0.5F * model.extents.x, 0.0F, 0.5F * model.extents.z));
    for (int i = 0; i < 2; ++i) {
        engine::Application::Frame(run.Jobs);
    }
    grid->WaitForHiddenParts();
    ASSERT_TRUE(grid->CurrentScale());
    const auto outlines = lines(Picture());
    grid->SetPlaneGridVisibility(true);
    engine::Application::Frame(run.Jobs);
    const auto withGrid = lines(Picture());
    EXPECT_GT(withGrid, outlines + outlines / 2) << outlines << " line pixels without the grid";
    grid->SetPlaneGridVisibility(false);
    engine::Application::Frame(run.Jobs);
    EXPECT_LT(lines(Picture()), outlines + outlines / 4) << "the grid lines go with the plane grid";

    ClippingController::Instance().DisableClipping();
    EXPECT_FALSE(grid->Active());
    EXPECT_FALSE(
        interaction::clipping::ClippingController::Instance().Graphics().IsInvertedVolumeClippingEnabled());
}

}  // namespace
}  // namespace qzr::app
