// The pages of a PDF view as page markups and the zoom use them: positions on a page as fractions from its
// top-left corner, the page at the screen centre, centring on a page position, zooming about the screen
// centre and greying out every page but one. Runs without a GPU on a screen of fixed size.
#include "pid/controller/PdfDrawingView.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "pid/view/DirectionalZoom.h"
#include "pid/view/PdfDocument.h"
#include "pid/view/PdfTestSupport.h"

namespace qzr::pid {
namespace {

using math::types::Vector2;

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// Three empty landscape pages.
std::shared_ptr<const std::vector<std::uint8_t>> ThreePageBytes() {
    std::vector<std::uint8_t> bytes;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(Append, &bytes, 400, 300);
    cairo_t* cr = cairo_create(surface);
    for (int i = 0; i < 3; ++i) {
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

class PdfDrawingViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Screen::SetSize(800, 600);
        camera = engine::SceneObject::Create("Camera")->AddComponent<engine::Camera>();
        const auto bytes = ThreePageBytes();
        view =
            PdfDrawingView::Instantiate(*engine::SceneObject::Create("Views"), PdfTab{},
                                        std::make_shared<PdfDocument>(*bytes, "three.pdf"), bytes, *camera);
    }
    void TearDown() override { engine::Screen::SetSize(0, 0); }

    engine::Scene scene;
    engine::Camera* camera = nullptr;
    PdfDrawingView* view = nullptr;
};

void ExpectNear(const Vector2& actual, const Vector2& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST_F(PdfDrawingViewTest, TheFirstPageFitsTheScreenAndPositionsRoundTrip) {
    ASSERT_EQ(view->ScreenSize(), Vector2(800, 600));
    EXPECT_EQ(view->PageCount(), 3);
    EXPECT_EQ(view->CurrentPage(), 1);
    // The page's centre lies at the screen's centre, its top-left corner up and left of it.
    ExpectNear(view->GetPagePosition(1, {0.5F, 0.5F}), {0.5F, 0.5F}, 1e-3F);
    const Vector2 corner = view->GetScreenFraction(1, {0, 0});
    EXPECT_LT(corner.x, 0.5F);
    EXPECT_GT(corner.y, 0.5F);
    for (const Vector2 p : {Vector2(0.1F, 0.9F), Vector2(0.75F, 0.25F), Vector2(1.2F, -0.1F)}) {
        ExpectNear(view->GetPagePosition(2, view->GetScreenFraction(2, p)), p, 1e-3F);
    }
    // A page the document does not have answers the zero position.
    EXPECT_EQ(view->GetPagePosition(4, {0.5F, 0.5F}), Vector2(0, 0));
    EXPECT_EQ(view->GetScreenFraction(0, {0.5F, 0.5F}), Vector2(0, 0));
}

TEST_F(PdfDrawingViewTest, CentringAndZoomingBringBackAStoredView) {
    view->ZoomTo(2.0F);
    EXPECT_NEAR(view->CurrentZoom(), 2.0F, 1e-4F);
    // The zoom keeps the screen centre on the same page position.
    ExpectNear(view->GetPagePosition(1, {0.5F, 0.5F}), {0.5F, 0.5F}, 1e-3F);
    view->CenterOn(3, {0.25F, 0.75F});
    EXPECT_EQ(view->CurrentPage(), 3);
    ExpectNear(view->GetPagePosition(3, {0.5F, 0.5F}), {0.25F, 0.75F}, 1e-3F);
    // Zoom stays within the zoom's limits.
    view->ZoomTo(100.0F);
    EXPECT_EQ(view->CurrentZoom(), view->Viewer().Configuration().MaximumZoom());
}

TEST_F(PdfDrawingViewTest, GreyingOutKeepsOnePageAndIsUndone) {
    view->GreyOutPagesExcept(2, true);
    EXPECT_TRUE(view->IsGreyedOut(1));
    EXPECT_FALSE(view->IsGreyedOut(2));
    EXPECT_TRUE(view->IsGreyedOut(3));
    view->GreyOutPagesExcept(2, false);
    for (int page = 1; page <= 3; ++page) {
        EXPECT_FALSE(view->IsGreyedOut(page)) << page;
    }
}

TEST(PdfDrawingViewHostileTest, APageOfEndlessWorkLeavesTheFramesGoingAndIsGivenUpAtTheLimit) {
    engine::Scene scene;
    engine::Screen::SetSize(800, 600);
    auto* camera = engine::SceneObject::Create("Camera")->AddComponent<engine::Camera>();
    const auto bytes = std::make_shared<const std::vector<std::uint8_t>>(
        testsupport::HostileThenPlain(testsupport::FormFanOut()));
    auto document = std::make_shared<PdfDocument>(*bytes, "fan-out.pdf",
                                                  PdfDocument::Limits{.Time = std::chrono::seconds(2)});
    PdfDrawingView* view = PdfDrawingView::Instantiate(*engine::SceneObject::Create("Views"), PdfTab{},
                                                       document, bytes, *camera);
    const auto frame = [&scene] {
        scene.RunUpdate();
        scene.RunLateUpdate();
    };
    // The frame that asks for the endless page ends while the page is still being drawn.
    frame();
    EXPECT_FALSE(view->PageDrawn(1));
    EXPECT_FALSE(view->PageFailed(1));
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!view->PageFailed(1) && std::chrono::steady_clock::now() < giveUp) {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(view->PageFailed(1));
    // The plain page below it is drawn; the failed one is not asked for again.
    while (!view->PageDrawn(2) && std::chrono::steady_clock::now() < giveUp) {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(view->PageDrawn(2));
    frame();
    EXPECT_FALSE(view->PageDrawn(1));
    // Nor are its tiles: a page that cannot be drawn within the limits is not cut up to try again.
    EXPECT_TRUE(view->Viewer().ShownTiles(0).empty());
    for (const PartialPageRenderInfo& tile : view->Viewer().PartialRenderedPages()) {
        EXPECT_NE(tile.Page, 0) << tile.ToString();
    }
    engine::Screen::SetSize(0, 0);
}

}  // namespace
}  // namespace qzr::pid
