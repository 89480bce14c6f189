// The PDF viewer with a renderer that only records what it is asked, finished by the test, and a clock the
// test moves: the column of pages, zoom steps and paging, which pages and tiles are asked for at which
// resolution, the limit of renders in flight, the time-out, failed renders, dropped tiles and turning.
#include "pid/view/PdfViewer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "core/time/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui2d/Canvas.h"
#include "engine/ui2d/RawImage.h"
#include "engine/ui2d/RectTransform.h"
#include "pid/view/DirectionalZoom.h"
#include "pid/view/PdfDocument.h"
#include "pid/view/PdfGestureController.h"
#include "pid/view/PdfTestSupport.h"

namespace qzr::pid {
namespace {

using math::types::Rect;
using math::types::Vector2;

struct FakeClock final : core::IClock {
    double now = 100;
    double Now() const override { return now; }
};

// Records every render; the test finishes or fails them.
struct FakeRenderer final : IPdfRenderer {
    struct Asked {
        std::int32_t page = 0;
        std::int32_t dpi = 0;
        std::optional<PartialPageRenderInfo> tile;
        Rect crop;
        RenderCallback callback;
        std::shared_ptr<PdfRenderJob> job;
    };
    std::deque<Asked> asked;  // stable places: the tests hold pointers into it
    std::uint64_t ids = 1;
    // The pages' own turn that the finished renders tell.
    std::int32_t pageRotation = 0;

    std::shared_ptr<PdfRenderJob> Add(Asked a) {
        a.job = std::make_shared<PdfRenderJob>(ids++, "fake");
        asked.push_back(std::move(a));
        return asked.back().job;
    }
    std::shared_ptr<PdfRenderJob> RenderPartialPageToTexture2DAsynchronous(std::int32_t page,
                                                                           std::int32_t dpi, const Rect& crop,
                                                                           const PartialPageRenderInfo& info,
                                                                           RenderCallback callback) override {
        return Add({page, dpi, info, crop, std::move(callback), nullptr});
    }
    std::shared_ptr<PdfRenderJob> RenderPageToTexture2DAsynchronous(std::int32_t page, std::int32_t dpi,
                                                                    RenderCallback callback) override {
        return Add({page, dpi, std::nullopt, {}, std::move(callback), nullptr});
    }
    std::shared_ptr<engine::Texture2D> CreateTexture(const AsyncTextureCreatorInfo&) override {
        return std::make_shared<engine::Texture2D>(1, 1, false);
    }
    std::shared_ptr<PdfRenderJob> ReadHyperlinksAsynchronous(std::int32_t, LinksCallback) override {
        return std::make_shared<PdfRenderJob>(0, "links");
    }

    // Finishes the render as the renderer's thread would.
    void Finish(Asked& a) {
        ASSERT_TRUE(a.job->Start());
        AsyncTextureCreatorInfo info;
        info.Width = 4;
        info.Height = 4;
        info.Bytes.resize(64);
        info.PageIndex = a.page;
        info.PageRotation = pageRotation;
        if (a.tile) {
            info.PartialPageInfo =
                FullPartialPageRenderInfo(a.page, a.tile->LevelOfDetail, a.tile->Row, a.tile->Column, 0);
        }
        a.callback(std::move(info));
        a.job->Finish();
    }
    std::vector<Asked*> Open() {
        std::vector<Asked*> open;
        for (Asked& a : asked) {
            if (!a.job->IsFinished()) {
                open.push_back(&a);
            }
        }
        return open;
    }
    void FinishAll() {
        for (Asked* a : Open()) {
            Finish(*a);
        }
    }
};

// Pages of the given sizes in points.
std::shared_ptr<PdfDocument> Pages(const std::vector<Vector2>& sizes) {
    std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        kids += std::to_string(i + 3) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(int(sizes[i].x)) +
                          " " + std::to_string(int(sizes[i].y)) + "] >>");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(sizes.size()) + " >>";
    return std::make_shared<PdfDocument>(testsupport::PdfOf(objects), "pages.pdf");
}

class PdfViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::Time::SetClock(&clock);
        engine::Screen::SetSize(800, 600);
        camera = engine::SceneObject::Create("Camera")->AddComponent<engine::Camera>();
        const testsupport::PageColumn column = testsupport::MakePageColumn(*camera, 800, 600);
        canvas = column.Canvas;
        container = column.Container;
    }
    void TearDown() override {
        engine::Screen::SetSize(0, 0);
        core::Time::SetClock(nullptr);
    }

    PdfViewer& Make(std::shared_ptr<PdfDocument> document, bool singlePage = false) {
        configuration->SinglePageMode = singlePage;
        viewer = container->sceneObject().AddComponent<PdfViewer>();
        viewer->Initialize(configuration, renderer, std::move(document), container, canvas,
                           std::make_shared<engine::Texture2D>(1, 1, false));
        return *viewer;
    }
    void Frame(double seconds = 0.02) {
        clock.now += seconds;
        core::Time::BeginFrame();
        scene.RunUpdate();
    }
    // Frames until the container rests and the viewer has asked for what it wants.
    void Settle() {
        for (int i = 0; i < 40; ++i) {
            Frame();
        }
    }
    std::vector<FakeRenderer::Asked*> Tiles() {
        std::vector<FakeRenderer::Asked*> tiles;
        for (FakeRenderer::Asked* a : renderer->Open()) {
            if (a->tile) {
                tiles.push_back(a);
            }
        }
        return tiles;
    }

    engine::Scene scene;
    FakeClock clock;
    engine::Camera* camera = nullptr;
    engine::Canvas* canvas = nullptr;
    engine::RectTransform* container = nullptr;
    std::shared_ptr<PdfViewerConfiguration> configuration = std::make_shared<PdfViewerConfiguration>();
    std::shared_ptr<FakeRenderer> renderer = std::make_shared<FakeRenderer>();
    PdfViewer* viewer = nullptr;
};

TEST_F(PdfViewerTest, PagesStandInAColumnWithTheGapBetweenThem) {
    PdfViewer& v = Make(Pages({{600, 800}, {600, 600}, {600, 800}}));
    ASSERT_EQ(v.PageCount(), 3);
    EXPECT_EQ(v.GetPage(0)->anchoredPosition().y, 0);
    EXPECT_EQ(v.GetPage(1)->anchoredPosition().y, -900);
    EXPECT_EQ(v.GetPage(2)->anchoredPosition().y, -1600);
    // From the top of the first page to the bottom of the last.
    EXPECT_EQ(container->sizeDelta().y, 2400);
    EXPECT_EQ(v.GetPage(-1), nullptr);
    EXPECT_EQ(v.GetPage(3), nullptr);
}

// Every drawn image costs each frame: of a document of many pages only those near the view have one, a
// page coming into view gets one (greyed out like the rest when they are), and one that leaves without a
// picture lets it go.
TEST_F(PdfViewerTest, OnlyPagesNearTheViewHaveAnImage) {
    PdfViewer& v = Make(Pages(std::vector<Vector2>(3000, {595, 842})));
    Settle();
    const auto imaged = [&v] {
        std::vector<std::int32_t> pages;
        for (std::int32_t i = 0; i < v.PageCount(); ++i) {
            if (v.GetPage(i)->GetComponent<engine::RawImage>() != nullptr) {
                pages.push_back(i);
            }
        }
        return pages;
    };
    const auto image = [&v](std::int32_t page) { return v.GetPage(page)->GetComponent<engine::RawImage>(); };
    const std::vector<std::int32_t> atTheTop = imaged();
    ASSERT_FALSE(atTheTop.empty());
    EXPECT_EQ(atTheTop.front(), 0);
    EXPECT_LT(atTheTop.size(), 40u);

    v.GreyOutPagesExcept(1);
    ASSERT_NE(image(0), nullptr);
    EXPECT_EQ(image(0)->color(), math::types::Color(1, 1, 1, 1));
    v.JumpToPage(2000);
    Settle();
    const std::vector<std::int32_t> inTheMiddle = imaged();
    EXPECT_LT(inTheMiddle.size(), 80u);
    ASSERT_NE(image(1999), nullptr) << "the page in view is drawn";
    EXPECT_EQ(image(1999)->color(), configuration->GreyOutColor);
    EXPECT_EQ(image(1000), nullptr) << "a page never near the view has no image";
    // Pages of the top that hold or wait for a picture keep their image; the others let it go.
    for (const std::int32_t page : atTheTop) {
        if (v.RenderedPageDpi(page) == 0) {
            EXPECT_EQ(image(page), nullptr) << page;
        }
    }
}

TEST_F(PdfViewerTest, ASinglePageViewerHasOnlyTheFirstPage) {
    PdfViewer& v = Make(Pages(std::vector<Vector2>(10, {200, 100})), true);
    EXPECT_EQ(v.PageCount(), 1);
}

TEST_F(PdfViewerTest, ZoomStepsStayWithinTheLimitsAndPagesWrap) {
    PdfViewer& v = Make(Pages({{400, 300}, {400, 300}, {400, 300}}));
    Frame();
    ASSERT_TRUE(v.InitFinished());
    v.Zoom(1);
    v.ZoomIn();
    EXPECT_FLOAT_EQ(v.GetCurrentZoom(), 1.25F);
    v.ZoomOut();
    EXPECT_FLOAT_EQ(v.GetCurrentZoom(), 1);
    v.Zoom(100);
    EXPECT_FLOAT_EQ(v.GetCurrentZoom(), 10);
    v.ZoomIn();
    EXPECT_FLOAT_EQ(v.GetCurrentZoom(), 10);
    v.Zoom(1);
    v.JumpToPage(3);
    EXPECT_EQ(v.CurrentPage(), 3);
    v.JumpToPreviousPage();  // forward, wrapping
    EXPECT_EQ(v.CurrentPage(), 1);
    v.JumpToNextPage();  // backward, wrapping
    EXPECT_EQ(v.CurrentPage(), 3);
    const Vector2 before = container->anchoredPosition();
    v.JumpToPage(0);
    EXPECT_EQ(container->anchoredPosition(), before);
    // The centre of the view shows what the coordinates say.
    v.CenterToPdfPageCoordinate(2, {0.25F, 0.75F});
    const Vector2 at = v.GetCurrentPdfPageCoordinate(2);
    EXPECT_NEAR(at.x, 0.25F, 1e-3F);
    EXPECT_NEAR(at.y, 0.75F, 1e-3F);
    const Vector2 back = v.GetScreenCoordinate(2, {0.25F, 0.75F});
    EXPECT_NEAR(back.x, 0.5F, 1e-3F);
    EXPECT_NEAR(back.y, 0.5F, 1e-3F);
}

TEST_F(PdfViewerTest, TheResolutionFollowsTheZoomAndASharperPictureThanNeededIsDrawnAgain) {
    PdfViewer& v = Make(Pages({{800, 600}}));
    Frame();
    for (const auto& [zoom, dpi] : std::vector<std::pair<float, std::int32_t>>{{0.25F, 16}, {0.26F, 64}}) {
        renderer->FinishAll();
        Frame();
        v.Zoom(zoom);
        Settle();
        renderer->FinishAll();
        Frame();
        EXPECT_EQ(v.RenderedPageDpi(0), dpi) << zoom;
        EXPECT_TRUE(v.IsPageRendered(0));
    }
    // 64 dpi shown while 16 are wanted is drawn again; 96 while 64 are wanted is kept (96 / 1.75 <= 64).
    const std::size_t asked = renderer->asked.size();
    v.Zoom(0.2F);
    Settle();
    ASSERT_GT(renderer->asked.size(), asked);
    EXPECT_EQ(renderer->asked.back().dpi, 16);
}

TEST_F(PdfViewerTest, AtMostFourRendersAreInFlightAndThoseThatTimeOutAreAskedForAgain) {
    configuration->SetRenderTreshold(20);
    PdfViewer& v = Make(Pages(std::vector<Vector2>(8, {400, 300})));
    Settle();
    EXPECT_EQ(renderer->Open().size(), 4U);
    EXPECT_EQ(v.RendersInFlight(), 4U);
    // 15 s after the last start with none finished, all four are given up; the next update asks again.
    Frame(14.0);
    EXPECT_EQ(v.RendersInFlight(), 4U);
    Frame(1.0);
    EXPECT_EQ(v.RendersInFlight(), 0U);
    for (FakeRenderer::Asked* a : renderer->Open()) {
        EXPECT_EQ(a->job->CurrentState(), PdfRenderJob::State::Cancelled);
    }
    const std::size_t asked = renderer->asked.size();
    v.TriggerPageRendering();
    EXPECT_EQ(renderer->asked.size(), asked + 4);
    // A late picture of a render given up is taken: its page asked again in the meantime.
    renderer->FinishAll();
    Frame();
    EXPECT_TRUE(v.IsPageRendered(0));
}

TEST_F(PdfViewerTest, AFailedRenderGivesItsPlaceBackAndItsPageIsNotAskedForAgain) {
    configuration->SetMaximumSimultaneousRenderingPages(1);
    PdfViewer& v = Make(Pages({{400, 300}, {400, 300}}));
    Settle();
    ASSERT_EQ(renderer->Open().size(), 1U);
    FakeRenderer::Asked& first = *renderer->Open().front();
    const std::int32_t failedPage = first.page;
    ASSERT_TRUE(first.job->Start());
    first.job->Finish("the page is broken");
    Settle();
    EXPECT_TRUE(v.IsPageFailed(failedPage));
    ASSERT_EQ(renderer->Open().size(), 1U) << "the other page takes the place";
    EXPECT_NE(renderer->Open().front()->page, failedPage);
    renderer->FinishAll();
    Settle();
    for (const FakeRenderer::Asked& a : renderer->asked) {
        if (&a != &renderer->asked.front()) {
            EXPECT_NE(a.page, failedPage);
        }
    }
}

TEST_F(PdfViewerTest, TilesFollowTheLevelOfTheZoomNearestTheCentreFirst) {
    PdfViewer& v = Make(Pages({{595, 842}}));
    Settle();
    renderer->FinishAll();
    Frame();
    // At exactly the start of tiling no level applies; just above it level 0 does.
    v.Zoom(1.0F);
    Settle();
    EXPECT_TRUE(Tiles().empty());
    v.Zoom(1.2F);
    Settle();
    std::vector<FakeRenderer::Asked*> tiles = Tiles();
    ASSERT_EQ(tiles.size(), 4U);
    for (FakeRenderer::Asked* t : tiles) {
        EXPECT_EQ(t->tile->LevelOfDetail, 0);
        EXPECT_EQ(t->dpi, 96);
    }
    const PdfPartialRenderedPage& partial = *v.GetPartialRenderedPageInfo(0);
    EXPECT_EQ(partial.LODs[5].DPI, 512);
    EXPECT_NEAR(partial.LODs[1].ZoomTreshold, 1.4286F, 1e-3F);
    // The first asked lies nearest the view's centre.
    const auto distance = [&](const FakeRenderer::Asked& a) {
        const Rect c = a.crop;
        return std::hypot(c.x + c.width / 2 - 297.5F, c.y + c.height / 2 - 421.0F);
    };
    for (FakeRenderer::Asked* t : tiles) {
        EXPECT_LE(distance(*tiles.front()), distance(*t) + 1e-3F);
    }
    // Crop boxes count from the page's bottom: row 0 is cut from the top (regular tiles 148 x 210 points,
    // the top row 212 high, the last column 151 wide).
    renderer->FinishAll();
    v.CenterToPdfCoordinate(0, {580, 10});
    Settle();
    bool topRight = false;
    for (FakeRenderer::Asked* t : Tiles()) {
        if (t->tile->Row == 0 && t->tile->Column == 3) {
            topRight = true;
            EXPECT_EQ(t->crop.x, 444);
            EXPECT_EQ(t->crop.y, 630);
            EXPECT_EQ(t->crop.width, 151);
            EXPECT_EQ(t->crop.height, 212);
        }
    }
    EXPECT_TRUE(topRight);
    renderer->FinishAll();
    Settle();
    EXPECT_FALSE(v.ShownTiles(0).empty());
    // Back at the whole-page zoom the tiles go at once.
    v.Zoom(0.9F);
    Settle();
    EXPECT_TRUE(v.ShownTiles(0).empty());
    EXPECT_TRUE(v.PartialRenderedPages().empty());
}

// A page shown 595 x 842 points whose PDF page is turned by its own rotation: the tiles stand where the
// page shows them, and their crop boxes lie in the page's own space (from its bottom-left corner before the
// turn), sides swapped for a quarter turn; the remainders stay with the last column and the top row.
struct TurnedCase {
    std::int32_t rotation;
    Rect topRight;        // row 0, column 3 at level 0
    Rect secondRowFirst;  // row 1, column 0
};

class PdfViewerTurnedPageTest : public PdfViewerTest, public ::testing::WithParamInterface<TurnedCase> {};

TEST_P(PdfViewerTurnedPageTest, TilesAreCutWhereTheyLieInThePagesOwnSpace) {
    const TurnedCase& c = GetParam();
    renderer->pageRotation = c.rotation;
    PdfViewer& v = Make(Pages({{595, 842}}));
    Settle();
    // Before the page's first picture tells its turn, no tile is asked for.
    v.Zoom(1.2F);
    Settle();
    EXPECT_TRUE(Tiles().empty());
    EXPECT_FALSE(v.PageRotation(0).has_value());
    renderer->FinishAll();
    Settle();
    EXPECT_EQ(v.PageRotation(0), c.rotation);
    // Every tile of level 0 in turn, by moving the view over the page.
    std::map<std::pair<std::int32_t, std::int32_t>, Rect> crops;
    for (const Vector2 focus :
         {Vector2{10, 10}, Vector2{580, 10}, Vector2{10, 830}, Vector2{580, 830}, Vector2{297, 421}}) {
        v.CenterToPdfCoordinate(0, focus);
        Settle();
        for (FakeRenderer::Asked* t : Tiles()) {
            EXPECT_EQ(t->tile->LevelOfDetail, 0);
            crops[{t->tile->Row, t->tile->Column}] = t->crop;
        }
        renderer->FinishAll();
    }
    ASSERT_TRUE(crops.contains({0, 3}));
    ASSERT_TRUE(crops.contains({1, 0}));
    const auto same = [](const Rect& a, const Rect& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    };
    EXPECT_TRUE(same(crops.at({0, 3}), c.topRight))
        << crops.at({0, 3}).x << "," << crops.at({0, 3}).y << " " << crops.at({0, 3}).width << "x"
        << crops.at({0, 3}).height;
    EXPECT_TRUE(same(crops.at({1, 0}), c.secondRowFirst))
        << crops.at({1, 0}).x << "," << crops.at({1, 0}).y << " " << crops.at({1, 0}).width << "x"
        << crops.at({1, 0}).height;
    // The tiles hang from the page as it is shown: none is larger than the top-right one.
    EXPECT_FALSE(v.ShownTiles(0).empty());
    for (engine::RawImage* tile : v.ShownTiles(0)) {
        const auto* rect = tile->sceneObject().GetComponent<engine::RectTransform>();
        EXPECT_LE(rect->sizeDelta().x, 151);
        EXPECT_LE(rect->sizeDelta().y, 212);
    }
}

// Shown: the top-right tile is x 444, y 630 (from the bottom), 151 x 212; the tile below the top-left one
// is x 0, y 420, 148 x 210. The own page is 842 x 595 for a quarter turn.
INSTANTIATE_TEST_SUITE_P(Turns, PdfViewerTurnedPageTest,
                         ::testing::Values(TurnedCase{0, {444, 630, 151, 212}, {0, 420, 148, 210}},
                                           TurnedCase{90, {0, 444, 212, 151}, {212, 0, 210, 148}},
                                           TurnedCase{180, {0, 0, 151, 212}, {447, 212, 148, 210}},
                                           TurnedCase{270, {630, 0, 212, 151}, {420, 447, 210, 148}}));

TEST_F(PdfViewerTest, FinerTilesStayWhenTheZoomComesBackWithinHalfASecondAndGoAfterIt) {
    PdfViewer& v = Make(Pages({{595, 842}}));
    Settle();
    renderer->FinishAll();
    const auto shownAt = [&](std::int32_t level) {
        int n = 0;
        for (engine::RawImage* tile : v.ShownTiles(0)) {
            n +=
                tile->sceneObject().name().starts_with("PDFPartialPage LOD " + std::to_string(level)) ? 1 : 0;
        }
        return n;
    };
    v.Zoom(4.0F);  // level 3
    for (int i = 0; i < 20; ++i) {
        Settle();
        renderer->FinishAll();
    }
    ASSERT_GT(shownAt(3), 0);
    v.Zoom(1.5F);  // level 1
    renderer->FinishAll();
    Frame(0.2);
    v.Zoom(4.0F);
    renderer->FinishAll();
    Frame(0.5);
    Frame(0.5);
    EXPECT_GT(shownAt(3), 0) << "wanted again in time";
    renderer->FinishAll();
    Frame();
    v.Zoom(1.5F);
    renderer->FinishAll();
    Frame(0.2);
    EXPECT_GT(shownAt(3), 0);
    Frame(0.4);
    Frame(0.1);
    EXPECT_EQ(shownAt(3), 0);
}

TEST_F(PdfViewerTest, TilesAskedForAPageThatLeavesTheViewAreDroppedBeforeTheyAreBegun) {
    configuration->SetMaximumSimultaneousRenderingPages(20);
    PdfViewer& v = Make(Pages({{595, 842}, {595, 842}}));
    Settle();
    renderer->FinishAll();
    v.Zoom(3.0F);
    Settle();
    std::vector<FakeRenderer::Asked*> tiles = Tiles();
    ASSERT_FALSE(tiles.empty());
    for (FakeRenderer::Asked* t : tiles) {
        ASSERT_EQ(t->page, 0);
    }
    v.JumpToPage(2);
    Settle();
    ASSERT_EQ(v.CurrentPage(), 2);
    for (FakeRenderer::Asked* t : tiles) {
        EXPECT_EQ(t->job->CurrentState(), PdfRenderJob::State::Cancelled);
    }
    for (const PartialPageRenderInfo& t : v.CurrentlyRenderingPartialPages()) {
        EXPECT_EQ(t.Page, 1) << t.ToString();
    }
}

TEST_F(PdfViewerTest, TurningLaysTheColumnOutAgainAndFourTurnsBringItBack) {
    PdfViewer& v = Make(Pages({{595, 842}, {595, 842}, {595, 842}}));
    Settle();
    const Vector2 page2 = v.GetPage(1)->anchoredPosition();
    v.RotateDocumentClockwise();
    EXPECT_EQ(v.GetPage(1)->anchoredPosition().y, -695);
    EXPECT_EQ(v.GetPage(2)->anchoredPosition().y, -1390);
    EXPECT_EQ(v.GetPage(0)->pivot(), Vector2(0, 0.5F));
    // The page in view stays where it was.
    EXPECT_EQ(v.CurrentPage(), 1);
    for (int i = 0; i < 3; ++i) {
        v.RotateDocumentClockwise();
    }
    EXPECT_EQ(v.GetPage(0)->pivot(), Vector2(0.5F, 1));
    EXPECT_EQ(v.GetPage(1)->anchoredPosition(), page2);
    v.RotateDocumentCounterClockwise();
    EXPECT_EQ(v.GetPage(0)->pivot(), Vector2(1, 0.5F));
}

TEST_F(PdfViewerTest, GoingAwayCancelsWhatIsNotBegunAndLetsTheRendererGo) {
    PdfViewer& v = Make(Pages(std::vector<Vector2>(8, {400, 300})));
    Settle();
    ASSERT_FALSE(renderer->Open().empty());
    const std::weak_ptr<FakeRenderer> held = renderer;
    std::vector<std::shared_ptr<PdfRenderJob>> jobs;
    for (FakeRenderer::Asked* a : renderer->Open()) {
        jobs.push_back(a->job);
    }
    renderer.reset();
    v.Dispose();
    scene.ProcessDestroyed();
    EXPECT_TRUE(held.expired());
    for (const auto& job : jobs) {
        EXPECT_EQ(job->CurrentState(), PdfRenderJob::State::Cancelled);
    }
}

SheetGesture ZoomGesture(float deltaY, Vector2 at = {400, 300}) {
    SheetGesture g;
    g.ShouldCameraMove = true;
    g.MoveMode = SheetGesture::Mode::Zoom;
    g.DeltaY = deltaY;
    g.ZoomPosition = at;
    return g;
}

SheetGesture WheelGesture(float steps, Vector2 at = {400, 300}) {
    SheetGesture g;
    g.ShouldCameraMove = true;
    g.Zoom = steps;
    g.ZoomPosition = at;
    return g;
}

TEST_F(PdfViewerTest, AZoomGestureScalesTheZoomByItsVerticalDelta) {
    PdfViewer& v = Make(Pages({{800, 600}}));
    v.Zoom(1.0F);
    for (const auto& [deltaY, factor] :
         {std::pair{20.0F, 1.2F}, std::pair{-20.0F, 0.8F}, std::pair{0.0F, 1.0F}}) {
        PdfGestureController gestures;
        const float before = v.GetCurrentZoom();
        gestures.HandleGestureControllerZoom(v, ZoomGesture(deltaY), {800, 600}, 0.02F, false, false);
        EXPECT_NEAR(v.GetCurrentZoom(), before * factor, 1e-4F) << deltaY;
        EXPECT_TRUE(gestures.IsCurrentlyZooming());
    }
}

TEST_F(PdfViewerTest, TheWheelZoomsAStepAboutThePointerOnlyWhereTheCallerLetsIt) {
    PdfViewer& v = Make(Pages({{800, 600}}));
    v.Zoom(1.0F);
    PdfGestureController gestures;
    // A document's wheel scrolls its pages: no zoom, and no zoom input either.
    gestures.HandleGestureControllerZoom(v, WheelGesture(1), {800, 600}, 0.02F, false, false);
    EXPECT_EQ(v.GetCurrentZoom(), 1.0F);
    EXPECT_FALSE(gestures.IsCurrentlyZooming());
    // A drawing's: one step in about the pointer, whose point of the page stays under it.
    const Vector2 pointer(600, 450);
    const Vector2 fraction =
        PdfGestureController::DetermineZoomPosition(WheelGesture(1, pointer), v, {800, 600});
    EXPECT_NEAR(fraction.x, 0.75F, 1e-5F);
    EXPECT_NEAR(fraction.y, 0.75F, 1e-5F);
    const Vector2 under = v.GetCurrentPdfPageCoordinate(1, fraction);
    gestures.HandleGestureControllerZoom(v, WheelGesture(1, pointer), {800, 600}, 0.02F, true, false);
    EXPECT_NEAR(v.GetCurrentZoom(), 1.0F + configuration->ZoomStep(), 1e-5F);
    const Vector2 after = v.GetCurrentPdfPageCoordinate(1, fraction);
    EXPECT_NEAR(after.x, under.x, 0.5F);
    EXPECT_NEAR(after.y, under.y, 0.5F);
    gestures.HandleGestureControllerZoom(v, WheelGesture(-1, pointer), {800, 600}, 0.02F, true, false);
    EXPECT_NEAR(v.GetCurrentZoom(), 1.0F, 1e-5F);
    // A wheel over a panel is not the view's.
    SheetGesture elsewhere = WheelGesture(1);
    elsewhere.ShouldCameraMove = false;
    gestures.HandleGestureControllerZoom(v, elsewhere, {800, 600}, 0.02F, true, false);
    EXPECT_NEAR(v.GetCurrentZoom(), 1.0F, 1e-5F);
}

TEST_F(PdfViewerTest, AZoomOutsideTheCanvasIsDroppedButHoldsThePagesFor0Point4Seconds) {
    PdfViewer& v = Make(Pages({{800, 600}}));
    auto* drag = container->sceneObject().AddComponent<DrawingDrag>();
    drag->SetInertia(true);
    v.Zoom(1.0F);
    PdfGestureController gestures;
    gestures.HandleGestureControllerZoom(v, ZoomGesture(20, {960, 300}), {800, 600}, 0.02F, true, true);
    EXPECT_EQ(v.GetCurrentZoom(), 1.0F) << "(1.2, 0.5) is outside the canvas";
    EXPECT_TRUE(gestures.IsCurrentlyZooming());
    EXPECT_FALSE(drag->Inertia()) << "the pages do not coast while zoom input arrives";
    SheetGesture none;
    none.ShouldCameraMove = true;
    gestures.HandleGestureControllerZoom(v, none, {800, 600}, 0.39F, true, true);
    EXPECT_TRUE(gestures.IsCurrentlyZooming());
    gestures.HandleGestureControllerZoom(v, none, {800, 600}, 0.02F, true, true);
    EXPECT_FALSE(gestures.IsCurrentlyZooming());
    EXPECT_TRUE(drag->Inertia());
}

}  // namespace
}  // namespace qzr::pid
