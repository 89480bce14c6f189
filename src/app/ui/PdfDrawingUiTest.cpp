// PDF drawings and documents in the main window on the sample plant, as a user meets them: opened from
// the hierarchy panel's drawing and document folders, read from the picture, zoomed with the wheel about
// the pointer, dragged with the left button, and a clickable area of the drawing's XML companion clicked
// to select its piece of equipment in 3D; drawings and PDFs opened from the attributes panel.

#include "app/ui/PdfDrawingUiTestSupport.h"

namespace qzr::app {
namespace {

using namespace pdf_drawing_ui;

TEST(PdfDrawingUiTest, ADrawingOpensZoomsDragsAndItsAreaSelectsTheEquipment) {
    test::SampleWindowRun run("qzr_pdf_drawing_ui");
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    auto* pdfs = core::InstanceLocator::Resolve<pid::PDFController>();
    ASSERT_NE(pdfs, nullptr);
    // The turning indicator over the 3D view, hidden until a PDF opens.
    auto* indicator = run.View().findChild<QWidget*>("CyclicLoadingIndicator");
    ASSERT_NE(indicator, nullptr);
    EXPECT_FALSE(indicator->isVisible());
    ShowRecorder shows;
    indicator->installEventFilter(&shows);
    ASSERT_NO_FATAL_FAILURE(OpenFirstLeaf(run, 1, "GA-100 Equipment"));
    ASSERT_TRUE(run.RunUntil([&] {
        const pid::PdfDrawingView* view = pdfs->GetPdfViewer();
        return view != nullptr && !view->Areas().empty();
    }));
    pid::PdfDrawingView& view = *pdfs->GetPdfViewer();
    EXPECT_FALSE(view.Tab().IsDocument);
    EXPECT_EQ(shell::TabButtonController::Instance()->ActiveTab()->ViewType(),
              shell::TabViewType::DrawingPdf);
    // The drawing program draws the page beside the window's frames.
    ASSERT_TRUE(run.RunUntil([&] {
        run.Frames(1);
        return view.PageDrawn(1);
    }));
    run.Frames(2);
    // The one-page drawing showed the indicator in the middle of the view until its page was drawn.
    ASSERT_EQ(view.PageCount(), 1);
    ASSERT_EQ(shows.shownAt.size(), 1u);
    // (The view may have grown a little since, as the window settles.)
    EXPECT_LE((shows.shownAt.front().center() - run.View().rect().center()).manhattanLength(), 30);
    EXPECT_FALSE(indicator->isVisible());

    // The page lies white on the grey around it, its title and tags dark on it.
    QImage picture = run.ViewPicture();
    if (const char* keep = std::getenv("QZR_KEEP_PICTURE")) {
        picture.save(QString::fromUtf8(keep));
    }
    const Vector2 topLeft = view.LocalToScreen(view.PageToLocal(1, {0, 0}));
    const Vector2 bottomRight = view.LocalToScreen(view.PageToLocal(1, {1, 1}));
    const QRect page = QRect(WidgetPoint(run, topLeft), WidgetPoint(run, bottomRight)).normalized();
    ASSERT_TRUE(run.View().rect().contains(page.center()));
    const int white = test::SampleWindowRun::CountPixels(
        picture, [](const QColor& c) { return c.red() > 240 && c.green() > 240 && c.blue() > 240; }, page);
    const int dark = test::SampleWindowRun::CountPixels(
        picture, [](const QColor& c) { return c.red() < 100 && c.green() < 100 && c.blue() < 100; }, page);
    EXPECT_GT(white, page.width() * page.height() / 2);
    EXPECT_GT(dark, 50);
    // The page fits the view one way: beside it, or above and below it, lies the grey.
    const QRect beside =
        page.top() > 4 ? QRect(0, 0, run.View().width(), 4) : QRect(0, 0, 4, run.View().height());
    EXPECT_LT(test::SampleWindowRun::CountPixels(
                  picture, [](const QColor& c) { return c.red() > 240 && c.green() > 240; }, beside),
              beside.width() * beside.height() / 2)
        << "the grey around the page";

    // The wheel zooms about the pointer: the page point under it stays under it.
    const QPoint pointer = page.center() + QPoint(page.width() / 5, page.height() / 6);
    QTest::mouseMove(&run.View(), pointer);
    run.Frames(1);
    const Vector2 size = view.ScreenSize();
    const Vector2 fraction(EnginePixel(run, pointer).x / size.x, EnginePixel(run, pointer).y / size.y);
    const Vector2 under = view.GetPagePosition(1, fraction);
    const float fitted = view.CurrentZoom();
    Wheel(run, pointer, 2);
    ASSERT_TRUE(run.RunUntil([&] {
        run.Frames(1);
        return view.CurrentZoom() > fitted * 1.05F;
    }));
    const Vector2 still = view.GetPagePosition(1, fraction);
    EXPECT_NEAR(still.x, under.x, 0.01F);
    EXPECT_NEAR(still.y, under.y, 0.01F);

    // A left drag moves the page with the pointer; let go while moving, it coasts on the same way and rests.
    const Vector2 origin = view.LocalToScreen(view.PageToLocal(1, {0.5F, 0.5F}));
    Drag(run, pointer, pointer + QPoint(-60, 40));
    ASSERT_TRUE(run.RunUntil([&] {
        run.Frames(1);
        return !view.PagesCoasting();
    }));
    const Vector2 moved = view.LocalToScreen(view.PageToLocal(1, {0.5F, 0.5F}));
    const float dpr = static_cast<float>(run.View().devicePixelRatioF());
    EXPECT_LT(moved.x - origin.x, -60 * dpr + 3);
    EXPECT_LT(moved.y - origin.y, -40 * dpr + 3);
    EXPECT_NEAR((moved.y - origin.y) / (moved.x - origin.x), 40.0F / 60.0F, 0.1F) << "the drag's direction";
    // The page's middle back in the middle, at the zoom it has.
    view.CenterOn(1, {0.5F, 0.5F});
    run.Frames(2);

    // The pointer over an area shows it stronger; a click selects its equipment and shows the 3D tab.
    // An area the zoomed and moved page still shows.
    pid::ClickableArea* area = nullptr;
    math::types::Vector3 centre3;
    QPoint click;
    for (pid::ClickableArea* candidate : view.Areas()) {
        const auto corners = candidate->GetComponent<engine::RectTransform>()->GetWorldCorners();
        centre3 = view.Camera().WorldToScreenPoint((corners[0] + corners[2]) * 0.5F);
        click = WidgetPoint(run, {centre3.x, centre3.y});
        if (run.View().rect().adjusted(10, 10, -10, -10).contains(click)) {
            area = candidate;
            break;
        }
    }
    ASSERT_NE(area, nullptr) << "some area is in view";
    ASSERT_EQ(view.AreaAt({centre3.x, centre3.y}), area);
    QTest::mouseMove(&run.View(), click);
    ASSERT_TRUE(run.RunUntil([&] {
        run.Frames(1);
        return area->CurrentColor() == area->MouseOverColor;
    }));
    picture = run.ViewPicture();
    const QColor shown = picture.pixelColor(click);
    EXPECT_GT(shown.red(), shown.green() + 60) << shown.name().toStdString();

    ASSERT_FALSE(area->ids.empty());
    model::elements::ElementIdentifier expected;
    ASSERT_TRUE(core::InstanceLocator::Resolve<model::elements::MasterElementStorage>()
                    ->GetThreeDElementStorage()
                    .TryGetElementStorageIdentifier(area->ids.front(), expected));
    QTest::mousePress(&run.View(), Qt::LeftButton, Qt::NoModifier, click);
    run.Frames(1);
    QTest::mouseRelease(&run.View(), Qt::LeftButton, Qt::NoModifier, click);
    ASSERT_TRUE(run.RunUntil([&] {
        return shell::TabButtonController::Instance()->Is3DActive() &&
               run.ViewSelection().SelectedObjectIds().size() == 1;
    }));
    EXPECT_TRUE(run.ViewSelection().SelectedObjectIds().contains(expected));
    EXPECT_EQ(pdfs->GetPdfViewer(), nullptr);
}

TEST(PdfDrawingUiTest, ADocumentOpensFromTheDocumentsFolderInATabOfItsOwn) {
    test::SampleWindowRun run("qzr_pdf_document_ui");
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    ASSERT_NO_FATAL_FAILURE(OpenFirstLeaf(run, 3, "DS-100 Equipment data sheets"));
    auto* pdfs = core::InstanceLocator::Resolve<pid::PDFController>();
    ASSERT_TRUE(run.RunUntil([&] { return pdfs->GetPdfViewer() != nullptr; }));
    EXPECT_TRUE(pdfs->GetPdfViewer()->Tab().IsDocument);
    EXPECT_EQ(shell::TabButtonController::Instance()->ActiveTab()->ViewType(),
              shell::TabViewType::DocumentPdf);
    // Documents have no clickable areas; back in 3D the document waits in its tab.
    EXPECT_TRUE(pdfs->GetPdfViewer()->Areas().empty());
    shell::TabButtonController::Instance()->SwitchTo3DTab();
    ASSERT_TRUE(run.RunUntil([&] { return pdfs->GetPdfViewer() == nullptr; }));
    EXPECT_EQ(pdfs->Views().size(), 1u);
}

// Whether a drawing program started by this process is running.
bool DrawingProgramRuns() {
    const std::string self = std::to_string(::getpid());
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream file(entry.path() / "stat");
        std::string stat;
        if (!std::getline(file, stat)) {
            continue;
        }
        // pid (name) state ppid ...
        const std::size_t close = stat.rfind(')');
        const std::size_t open = stat.find('(');
        if (open == std::string::npos || close == std::string::npos) {
            continue;
        }
        std::istringstream rest(stat.substr(close + 1));
        std::string state;
        std::string parent;
        rest >> state >> parent;
        if (parent == self && stat.substr(open + 1, close - open - 1) == "qzr_pdf_render" && state != "Z") {
            return true;
        }
    }
    return false;
}

// A drawing whose file is slow to read (250 000 pages) opens beside the window's frames:
// they go on while the drawing program reads it, and its tab opens once it is read.
TEST(PdfDrawingUiTest, TheFramesGoOnWhileASlowDrawingOpens) {
    test::SampleWindowRun run("qzr_pdf_slow_ui", [](const std::filesystem::path& root) {
        const std::vector<std::uint8_t> pdf = pid::testsupport::SlowToOpen(500);
        std::ofstream(root / "Data/drawings/GA-100.pdf", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(pdf.data()), static_cast<std::streamsize>(pdf.size()));
    });
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    ASSERT_FALSE(DrawingProgramRuns());
    ASSERT_NO_FATAL_FAILURE(OpenFirstLeaf(run, 1, "GA-100 Equipment"));
    auto* pdfs = core::InstanceLocator::Resolve<pid::PDFController>();
    ASSERT_NE(pdfs, nullptr);
    // A frame ends while the program reads the drawing, before it has a view.
    bool framesWhileReading = false;
    ASSERT_TRUE(run.RunUntil([&] {
        framesWhileReading = framesWhileReading || (pdfs->Views().empty() && DrawingProgramRuns());
        return pdfs->GetPdfViewer() != nullptr;
    }));
    EXPECT_TRUE(framesWhileReading);
    EXPECT_EQ(pdfs->GetPdfViewer()->PageCount(), 250000);
    EXPECT_EQ(shell::TabButtonController::Instance()->ActiveTab()->ViewType(),
              shell::TabViewType::DrawingPdf);
}

// The road from an object to its place on a drawing: the attributes panel of a selected vessel lists the
// drawing that shows it, and the drawing opened from that row is zoomed onto the vessel's area, centred.
TEST(PdfDrawingUiTest, ADrawingOpenedFromTheAttributesPanelZoomsOntoTheSelectedObject) {
    test::SampleWindowRun run("qzr_pdf_focus_ui");
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    auto& master = *core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    auto* drawings = core::InstanceLocator::Resolve<pid::DrawingRepository>();
    ASSERT_NE(drawings, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return drawings->IsReady(); }));
    // The last piece of equipment of the drawing: its area lies away from the page's centre.
    std::optional<model::elements::ElementIdentifier> vessel;
    for (const auto id : master.GetThreeDElementStorage().Ids()) {
        if (!drawings->GetDrawingsForUid(id).empty() &&
            drawings->GetDrawingsForUid(id).front()->DisplayName ==
                std::optional<std::string>("GA-100 Equipment")) {
            vessel = id;
        }
    }
    ASSERT_TRUE(vessel.has_value());
    const core::Guid uid = master.GetUid(*vessel);
    attributes::AttributesPanel& panel = *run.Window().attributesPanel();
    run.ViewSelection().SetSelection(*vessel, interaction::SelectOperation::Exclusive);
    QTreeWidgetItem* row = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        if (panel.Controller().IsLoading()) {
            return false;
        }
        for (int i = 0; i < panel.ListPanel()->topLevelItemCount() && row == nullptr; ++i) {
            QTreeWidgetItem* top = panel.ListPanel()->topLevelItem(i);
            for (int k = 0; k < top->childCount(); ++k) {
                if (top->text(0).contains("Drawings found") && top->child(k)->text(0).contains("GA-100")) {
                    row = top->child(k);
                }
            }
        }
        return row != nullptr;
    }));
    panel.ListPanel()->scrollToItem(row);
    const QPoint at = panel.ListPanel()->visualItemRect(row).center();
    // A drawing row opens on a single click (a second one would copy its text).
    QTest::mouseClick(panel.ListPanel()->viewport(), Qt::LeftButton, {}, at);

    auto* pdfs = core::InstanceLocator::Resolve<pid::PDFController>();
    ASSERT_TRUE(run.RunUntil([&] { return pdfs->GetPdfViewer() != nullptr; }));
    pid::PdfDrawingView& view = *pdfs->GetPdfViewer();
    EXPECT_EQ(view.Tab().ViewType(), shell::TabViewType::DrawingPdf);
    ASSERT_TRUE(run.RunUntil([&] {
        run.Frames(1);
        return !view.Areas().empty() && view.CurrentZoom() > 2.0F;
    }));
    run.Frames(2);
    const auto found = std::find_if(view.Areas().begin(), view.Areas().end(),
                                    [&](const pid::ClickableArea* a) { return a->Id() == uid; });
    ASSERT_NE(found, view.Areas().end());
    const auto* rect = (*found)->GetComponent<engine::RectTransform>();
    const auto* page = rect->sceneObject().parent()->GetComponent<engine::RectTransform>();
    const float wanted = page->sizeDelta().y / std::max(rect->sizeDelta().x, rect->sizeDelta().y) / 2.5F;
    EXPECT_NEAR(view.CurrentZoom(), wanted, wanted * 0.05F);
    // The area's centre lies at the screen's centre.
    const auto corners = rect->GetWorldCorners();
    const math::types::Vector3 centre = view.Camera().WorldToScreenPoint((corners[0] + corners[2]) * 0.5F);
    const Vector2 screen = view.ScreenSize();
    EXPECT_NEAR(centre.x, screen.x / 2, screen.x * 0.02F);
    EXPECT_NEAR(centre.y, screen.y / 2, screen.y * 0.02F);
}

TEST(PdfDrawingUiTest, AnAttributesLinkToAPdfOfThePackageOpensItInADocumentTab) {
    test::SampleWindowRun run("qzr_pdf_attribute_link_ui");
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    const auto opener = RecordOpenedUrls();
    // A vessel: the package's links give it its data sheet.
    auto& master = *core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    std::optional<model::elements::ElementIdentifier> vessel;
    for (const auto& object : testing::SamplePlant::Build().Objects) {
        for (const auto& attribute : object.Attributes) {
            model::elements::ElementIdentifier id;
            if (!vessel && attribute.Key == "Type" && attribute.Value == "Vessel" &&
                master.GetThreeDElementStorage().TryGetElementStorageIdentifier(object.Uid, id)) {
                vessel = id;
            }
        }
    }
    ASSERT_TRUE(vessel.has_value());
    attributes::AttributesPanel& panel = *run.Window().attributesPanel();
    run.ViewSelection().SetSelection(*vessel, interaction::SelectOperation::Exclusive);
    QTreeWidgetItem* row = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        if (panel.Controller().IsLoading()) {
            return false;
        }
        const auto found =
            panel.ListPanel()->findItems("Vessel data sheet", Qt::MatchExactly | Qt::MatchRecursive, 0);
        row = found.isEmpty() ? nullptr : found.front();
        return row != nullptr;
    }));
    panel.ListPanel()->scrollToItem(row);
    QTest::mouseClick(panel.ListPanel()->viewport(), Qt::LeftButton, {},
                      panel.ListPanel()->visualItemRect(row).center());

    auto* pdfs = core::InstanceLocator::Resolve<pid::PDFController>();
    ASSERT_TRUE(run.RunUntil([&] { return pdfs->GetPdfViewer() != nullptr; }));
    pid::PdfDrawingView& view = *pdfs->GetPdfViewer();
    EXPECT_EQ(view.Tab().ViewType(), shell::TabViewType::DocumentPdf);
    EXPECT_EQ(view.PageCount(), 2);
    EXPECT_TRUE(view.Tab().Name.ends_with("DS-100.pdf")) << view.Tab().Name;
    EXPECT_TRUE(opener->opened.empty()) << "the program's viewer, not the desktop's";
    const shell::TabButtonBehaviour* active = shell::TabButtonController::Instance()->ActiveTab();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->ViewType(), shell::TabViewType::DocumentPdf);
    EXPECT_EQ(core::GuiStateHandler::Instance()->GetValue<core::ModeType>(core::ConfigKey::Mode),
              core::ModeType::DocumentMode);
    core::InstanceLocator::UnregisterInstance<attributes::IUrlOpener>(opener.get());
}

}  // namespace
}  // namespace qzr::app
