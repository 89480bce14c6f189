// A picture of the 3D view at full detail, as the command API's ModelInBestQuality takes it in the running
// program: every visible part is loaded at level 0 batch by batch under a small triangle budget, each batch
// drawn into one buffer without clearing it, and the picture shows the same plant as the view.

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdint>
#include <vector>

#include "app/ui/WindowTestSupport.h"
#include "core/jobs/ExecutionController.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/LayerMask.h"
#include "model/files/OctreeRepository.h"
#include "model/render/IScreenshotService.h"
#include "model/render/MeshController.h"
#include "output/screenshots/PrintingLoadOrderCalculator.h"
#include "output/screenshots/PrintingUtilities.h"
#include "shell/ILoadingScreen.h"

namespace qzr::output {
namespace {

using model::render::ScreenshotParameters;

// Takes two PNG pictures of one loaded sample window through the screenshot service, a plain one
// as reference and then one with ModelInBestQuality, and compares them by covered share and mean
// difference. Before the second picture the triangle limit in the GUI state is lowered, and
// observers on the printing service record its render passes and each batch's pending count into
// local vectors. The limit is put back and the observers are taken off before the records are
// checked, so a failed check there leaves neither behind.
QImage Decoded(const std::vector<std::uint8_t>& bytes) {
    return QImage::fromData(bytes.data(), static_cast<int>(bytes.size()))
        .convertToFormat(QImage::Format_RGB32);
}

// The share of pixels that differ from the top left one (the background).
double Covered(const QImage& picture) {
    const QColor background = picture.pixelColor(0, 0);
    std::int64_t covered = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // Addition binds tighter than the comparison, so a pixel adds 0 or 1. Differences of
            // 10, 10 and 11 sum to 31 and count; 10, 10 and 10 give exactly 30 and do not.
            covered += std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                           std::abs(c.blue() - background.blue()) >
                       30;
        }
    }
    // The cast keeps the division from truncating to 0. Of the 240000 pixels of a 600 by 400
    // picture, 12000 covered ones give 0.05.
    return static_cast<double>(covered) / (picture.width() * picture.height());
}

TEST(HighDetailScreenshotUiTest, TheFullDetailPictureIsDrawnBatchByBatchAndShowsTheViewsPlant) {
    app::test::SampleWindowRun run("qzr-high-detail");
    run.WaitUntilLoaded();
    auto* printing =
        dynamic_cast<PrintingUtilities*>(core::InstanceLocator::Resolve<model::render::IScreenshotService>());
    ASSERT_NE(printing, nullptr) << "the output library registers the screenshot service";
    auto* gui = core::GuiStateHandler::Instance();
    const auto* octree = core::InstanceLocator::Resolve<model::OctreeRepository>();
    ASSERT_NE(octree, nullptr);

    ScreenshotParameters parameters;
    parameters.Width = 600;
    parameters.Height = 400;
    parameters.Format = ScreenshotParameters::ImageFormat::Png;
    std::vector<std::uint8_t> simple;
    const auto handle = core::ExecutionController::StartRoutine(printing->TakeScreenshot(
        [&simple](std::vector<std::uint8_t> bytes) { simple = std::move(bytes); }, parameters));
    // The bytes arrive through the callback while the loop runs, so a filled vector is the sign
    // that the picture is finished.
    ASSERT_TRUE(run.RunUntil([&] { return !simple.empty(); }));
    (void)handle;

    // A budget of a quarter of the plant's full detail: several batches.
    const std::int64_t budget = gui->GetValue<std::int64_t>(core::ConfigKey::LodTrianglesLimit);
    // Integer division takes a count below 4 to 0, and the lower bound of 1 keeps the limit
    // positive; 1000 triangles give a limit of 250.
    gui->Set(core::ConfigKey::LodTrianglesLimit,
             core::Value(std::max<std::int64_t>(1, octree->Lod0TriangleCount() / 4)));
    // Kept to check at the end that the printing calculator, active during the batches, has given
    // way to this one again.
    const auto before = model::render::MeshController::ActiveMeshLoadOrderCalculator();
    struct Pass {
        std::optional<std::int32_t> layerMask;
        bool dontClear;
        bool hideUi;
    };
    std::vector<Pass> passes;
    std::vector<std::int32_t> pending;
    std::int32_t total = -1;
    // Both observers write to locals of this test by reference, so they have to be removed before
    // the test's scope ends.
    printing->SetObservers(
        {[&passes](const InternalScreenshotParameters& p) {
             passes.push_back(
                 {p.LayerMask, p.DontClear.value_or(false), p.UserParameters.HideUi.value_or(false)});
         },
         [&](const PrintingLoadOrderCalculator& calculator) {
             pending.push_back(calculator.PendingPartsCount());
             total = calculator.TotalPartsCount();
             EXPECT_EQ(model::render::MeshController::ActiveMeshLoadOrderCalculator().get(), &calculator);
         }});
    parameters.ModelInBestQuality = true;
    std::vector<std::uint8_t> detailed;
    core::ExecutionController::StartRoutine(printing->TakeScreenshot(
        [&detailed](std::vector<std::uint8_t> bytes) { detailed = std::move(bytes); }, parameters));
    ASSERT_TRUE(run.RunUntil([&] { return !detailed.empty(); }));
    printing->SetObservers({});
    gui->Set(core::ConfigKey::LodTrianglesLimit, core::Value(budget));

    ASSERT_GE(pending.size(), 2U) << "a quarter of the plant's triangles takes more than one batch";
    EXPECT_GT(total, 0);
    EXPECT_EQ(pending.back(), 0);
    // The counts must fall strictly down to the 0 checked above, as in 40, 15, 0; a batch that
    // drew nothing new would repeat a number and fail.
    for (std::size_t i = 1; i < pending.size(); ++i) {
        EXPECT_LT(pending[i], pending[i - 1]) << "each batch draws parts that were pending";
    }
    // The background, one pass a batch into the model layer without clearing, then the overlay.
    ASSERT_EQ(passes.size(), pending.size() + 2);
    const std::int32_t model = engine::LayerMask::GetMask({"ModelGeometry"});
    EXPECT_EQ(passes.front().layerMask, 0);
    EXPECT_FALSE(passes.front().dontClear);
    // The bounds leave out the background and the overlay: three batches make five passes, and the
    // loop checks passes 1 to 3.
    for (std::size_t i = 1; i + 1 < passes.size(); ++i) {
        EXPECT_EQ(passes[i].layerMask, model);
        EXPECT_TRUE(passes[i].dontClear);
        EXPECT_TRUE(passes[i].hideUi);
    }
    ASSERT_TRUE(passes.back().layerMask.has_value());
    EXPECT_EQ(*passes.back().layerMask & model, 0);
    EXPECT_TRUE(passes.back().dontClear);
    EXPECT_FALSE(passes.back().hideUi) << "the caller's scene UI comes back for the overlay";

    EXPECT_EQ(model::render::MeshController::ActiveMeshLoadOrderCalculator(), before);
    const auto* loading = core::InstanceLocator::Resolve<shell::ILoadingScreen>();
    ASSERT_NE(loading, nullptr);
    EXPECT_FALSE(loading->Enabled());

    const QImage a = Decoded(simple);
    const QImage b = Decoded(detailed);
    ASSERT_EQ(b.size(), QSize(600, 400));
    ASSERT_EQ(a.size(), b.size());
    // Checked first because two blank pictures would agree with each other in both comparisons
    // that follow.
    EXPECT_GT(Covered(b), 0.05) << "the plant is in the picture";
    EXPECT_NEAR(Covered(b), Covered(a), 0.05) << "the batches add up to the plant the view shows";
    EXPECT_LT(app::test::MeanDifference(a, b), 12.0);
}

}  // namespace
}  // namespace qzr::output
