// PDF documents in the program's own viewer as a user meets them: paged, turned, zoomed and searched,
// two in tabs of their own under one menu, panned with the hand, picked from the open dialog, a page turned
// by its own rotation on the tiles of every level, and the manual in a help tab.

#include "app/ui/PdfDrawingUiTestSupport.h"

#include <algorithm>
#include <array>

#include "engine/scene/SceneObject.h"
#include "engine/ui2d/RawImage.h"
#include "pid/view/PdfPartialRenderedPage.h"
#include "pid/view/PdfViewer.h"

namespace qzr::app {
namespace {

using namespace pdf_drawing_ui;

TEST(PdfDrawingUiTest, ADocumentIsPagedTurnedZoomedIntoTilesAndItsWebLinkOpens) {
    test::SampleWindowRun run("qzr_pdf_pages_ui");
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    const auto opener = RecordOpenedUrls();
    ASSERT_NO_FATAL_FAILURE(OpenFirstLeaf(run, 3, "DS-100 Equipment data sheets"));
    auto* pdfs = core::InstanceLocator::Resolve<pid::PDFController>();
    ASSERT_TRUE(run.RunUntil([&] { return pdfs->GetPdfViewer() != nullptr; }));
    pid::PdfDrawingView& view = *pdfs->GetPdfViewer();
    ASSERT_EQ(view.PageCount(), 2);
    ASSERT_TRUE(run.RunUntil([&] {
        run.Frames(1);
        return view.PageDrawn(1) && view.Viewer().HyperLinks().size() == 2;
    }));
    EXPECT_EQ(view.CurrentPage(), 1);

    // A click on the first link opens the maker's page; the second, to a file, opens nothing.
    QTest::mouseMove(&run.View(), OnPage(run, view, 1, {136.0F / 842, (595.0F - 65) / 595}));
    run.Frames(1);
    QTest::mouseClick(&run.View(), Qt::LeftButton, Qt::NoModifier,
                      OnPage(run, view, 1, {136.0F / 842, (595.0F - 65) / 595}));
    ASSERT_TRUE(run.RunUntil([&] {
        run.Frames(1);
        return !opener->opened.empty();
    }));
    EXPECT_EQ(opener->opened, std::vector<std::string>{"https://datasheets.example.com/ds-100"});
    QTest::mouseClick(&run.View(), Qt::LeftButton, Qt::NoModifier,
                      OnPage(run, view, 1, {136.0F / 842, (595.0F - 95) / 595}));
    run.Frames(5);
    EXPECT_EQ(opener->opened.size(), 1U) << "the file link is refused";

    // Page Down goes on to the notes, and from the last page back to the first; Page Up goes back.
    run.View().setFocus();
    QTest::keyClick(&run.View(), Qt::Key_PageDown);
    ASSERT_TRUE(run.RunUntil([&] {
        run.Frames(1);
        return view.CurrentPage() == 2;
    }));
    ASSERT_TRUE(run.RunUntil([&] {
        run.Frames(1);
        return view.PageDrawn(2);
    }));
    QTest::keyClick(&run.View(), Qt::Key_PageDown);
    ASSERT_TRUE(run.RunUntil([&] {
        run.Frames(1);
        return view.CurrentPage() == 1;
    }));
    QTest::keyClick(&run.View(), Qt::Key_PageUp);
    ASSERT_TRUE(run.RunUntil([&] {
        run.Frames(1);
        return view.CurrentPage() == 2;
    }));
    QTest::keyClick(&run.View(), Qt::Key_PageUp);
    ASSERT_TRUE(run.RunUntil([&] {
        run.Frames(1);
        return view.CurrentPage() == 1;
    }));

    // R turns the landscape pages a quarter clockwise: the page now stands taller than wide on screen.
    const auto shownSize = [&] {
        const QPoint a = OnPage(run, view, 1, {0, 0});
        const QPoint b = OnPage(run, view, 1, {1, 1});
        return QSize(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
    };
    const QSize flat = shownSize();
    ASSERT_GT(flat.width(), flat.height());
    QTest::keyClick(&run.View(), Qt::Key_R);
    ASSERT_TRUE(run.RunUntil([&] {
        run.Frames(1);
        return shownSize().height() > shownSize().width();
    }));
    // Its top-left corner went to the top right.
    const QPoint corner = OnPage(run, view, 1, {0, 0});
    const QPoint centre = OnPage(run, view, 1, {0.5F, 0.5F});
    EXPECT_GT(corner.x(), centre.x());
    EXPECT_LT(corner.y(), centre.y());
    QTest::keyClick(&run.View(), Qt::Key_R, Qt::ShiftModifier);
    ASSERT_TRUE(run.RunUntil([&] {
        run.Frames(1);
        return shownSize().width() > shownSize().height();
    }));

    // In a document the wheel scrolls the pages and leaves the zoom.
    const float before = view.CurrentZoom();
    const QPoint middle = OnPage(run, view, 1, {0.15F, 0.08F});
    QTest::mouseMove(&run.View(), middle);
    run.Frames(1);
    const QPoint top = OnPage(run, view, 1, {0, 0});
    ASSERT_TRUE(run.RunUntil([&] {
        Wheel(run, middle, -1);
        run.Frames(1);
        return OnPage(run, view, 1, {0, 0}).y() < top.y() - 100;
    }));
    EXPECT_EQ(view.CurrentZoom(), before);
    EXPECT_EQ(OnPage(run, view, 1, {0, 0}).x(), top.x());
    ASSERT_TRUE(run.RunUntil([&] {
        Wheel(run, middle, 1);
        run.Frames(1);
        return OnPage(run, view, 1, {0, 0}).y() >= top.y();
    }));
    // The menu's zoom zooms in past the pages' own resolution: the page in view is covered by tiles.
    QToolButton* zoomIn = MenuButton(run, "PdfMenu", "PDFZoomIn");
    ASSERT_NE(zoomIn, nullptr);
    ASSERT_TRUE(run.RunUntil([&] {
        QTest::mouseClick(zoomIn, Qt::LeftButton);
        run.Frames(1);
        return view.CurrentZoom() > before * 2 && view.CurrentZoom() > 1.5F;
    }));
    ASSERT_TRUE(run.RunUntil([&] {
        run.Frames(1);
        return !view.Viewer().ShownTiles(0).empty();
    }));
    // The title's dark letters show sharp on the tiles.
    const QImage picture = run.ViewPicture();
    const QPoint title = OnPage(run, view, 1, {45.0F / 842, (595.0F - 555) / 595});
    const QRect around(title - QPoint(10, 30), title + QPoint(150, 30));
    EXPECT_GT(test::SampleWindowRun::CountPixels(
                  picture, [](const QColor& c) { return c.red() < 100 && c.green() < 100 && c.blue() < 100; },
                  around.intersected(run.View().rect())),
              30);
    core::InstanceLocator::UnregisterInstance<attributes::IUrlOpener>(opener.get());
}

// The tint of a search hit's marker.
math::types::Color HitColor(const pid::PdfDrawingView& view, std::int32_t index) {
    const engine::RectTransform* marker = view.SearchHitVisualizer(index);
    const auto* graphic = marker != nullptr ? marker->GetComponent<engine::MeshGraphic>() : nullptr;
    return graphic != nullptr ? graphic->color() : math::types::Color();
}

TEST(PdfDrawingUiTest, ADocumentsTextIsSearchedFromTheSearchBarWithTheHitsMarkedOnItsPage) {
    test::SampleWindowRun run("qzr_pdf_search_ui");
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    ASSERT_NO_FATAL_FAILURE(OpenFirstLeaf(run, 3, "DS-100 Equipment data sheets"));
    auto* pdfs = core::InstanceLocator::Resolve<pid::PDFController>();
    ASSERT_TRUE(run.RunUntil([&] { return pdfs->GetPdfViewer() != nullptr; }));
    pid::PdfDrawingView& view = *pdfs->GetPdfViewer();
    pid::SheetSearchBar* bar = run.Window().sheetSearchBar();
    ASSERT_TRUE(run.RunUntil([&] { return bar->isVisible(); })) << "the bar shows over a document";
    QTest::mouseClick(bar->SearchButton(), Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return bar->Input()->isVisible(); }));

    // The data sheet lists its vessels: the search ignores case.
    QTest::keyClicks(bar->Input(), "VESSEL");
    QTest::keyClick(bar->Input(), Qt::Key_Return);
    ASSERT_TRUE(run.RunUntil([&] { return view.SearchHits() > 0; }));
    const std::int32_t hits = view.SearchHits();
    const QString of = bar->TotalResultText()->text().section(' ', 1, 1);
    ASSERT_TRUE(
        run.RunUntil([&] { return bar->TotalResultText()->text() == QString("1 %1 %2").arg(of).arg(hits); }));
    EXPECT_EQ(view.CurrentSearchHit(), 0);
    EXPECT_EQ(HitColor(view, 0), pid::PdfDrawingView::CurrentSearchTextHitColor);
    if (hits > 1) {
        EXPECT_EQ(HitColor(view, 1), pid::PdfDrawingView::SearchTextHitColor);
    }
    // Each marker lies on the first page, inside it.
    for (std::int32_t i = 0; i < hits; ++i) {
        const engine::RectTransform* marker = view.SearchHitVisualizer(i);
        ASSERT_NE(marker, nullptr);
        EXPECT_GT(marker->sizeDelta().x, 0);
        EXPECT_LE(marker->anchoredPosition().y, 0);
    }

    // The arrow steps on and wraps to the first hit again; the last hit loses the current colour.
    for (std::int32_t i = 1; i <= hits; ++i) {
        QTest::mouseClick(bar->NextButton(), Qt::LeftButton);
        const std::int32_t at = i % hits;
        ASSERT_TRUE(run.RunUntil([&] {
            return bar->TotalResultText()->text() == QString("%1 %2 %3").arg(at + 1).arg(of).arg(hits);
        }));
    }
    EXPECT_EQ(HitColor(view, 0), pid::PdfDrawingView::CurrentSearchTextHitColor);
    if (hits > 1) {
        EXPECT_EQ(HitColor(view, hits - 1), pid::PdfDrawingView::SearchTextHitColor);
    }
    QTest::mouseClick(bar->PreviousButton(), Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return view.CurrentSearchHit() == hits - 1; }));

    // A text found nowhere leaves no marker and tints the input.
    bar->Input()->selectAll();
    QTest::keyClicks(bar->Input(), "no such text");
    QTest::keyClick(bar->Input(), Qt::Key_Return);
    ASSERT_TRUE(run.RunUntil([&] { return view.SearchHits() == 0; }));
    EXPECT_EQ(view.SearchHitVisualizer(0), nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return !bar->Input()->styleSheet().isEmpty(); }));
    EXPECT_FALSE(bar->NextButton()->isEnabled());
}

// Clicks a tab's button in the tab strip, or its close button.
void ClickTab(test::SampleWindowRun& run, const pid::PdfTab& tab, bool close) {
    shell::TabInfo info = tab.Drawing ? shell::TabInfo(tab.ViewType(), tab.Drawing)
                                      : shell::TabInfo(tab.ViewType(), tab.Identifier, tab.Name);
    shell::TabButtonBehaviour* button = shell::TabButtonController::Instance()->Find(info);
    ASSERT_NE(button, nullptr);
    if (!close) {
        QTest::mouseClick(button->TabButton, Qt::LeftButton);
        return;
    }
    auto* closing = button->CloseButtonContainer->findChild<QAbstractButton*>();
    ASSERT_NE(closing, nullptr);
    QTest::mouseClick(closing, Qt::LeftButton);
}

// Two PDFs in tabs of their own: the menu of the PDF tabs acts on the one shown, a click on the other's tab
// shows that one, and closing a tab lets its view go.
TEST(PdfDrawingUiTest, TwoPdfsOpenInTabsTheMenuActsOnTheShownOneAndATabClosesWithItsView) {
    test::SampleWindowRun run("qzr_pdf_tabs_ui");
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    auto* pdfs = core::InstanceLocator::Resolve<pid::PDFController>();
    ASSERT_NE(pdfs, nullptr);
    ASSERT_NO_FATAL_FAILURE(OpenFirstLeaf(run, 1, "GA-100 Equipment"));
    ASSERT_TRUE(run.RunUntil([&] { return pdfs->GetPdfViewer() != nullptr; }));
    pid::PdfDrawingView* drawing = pdfs->GetPdfViewer();
    ASSERT_NO_FATAL_FAILURE(OpenFirstLeaf(run, 3, "DS-100 Equipment data sheets"));
    ASSERT_TRUE(run.RunUntil([&] { return pdfs->Views().size() == 2 && pdfs->GetPdfViewer() != drawing; }));
    pid::PdfDrawingView* document = pdfs->GetPdfViewer();
    EXPECT_EQ(document->Tab().ViewType(), shell::TabViewType::DocumentPdf);
    EXPECT_EQ(core::GuiStateHandler::Instance()->GetValue<core::ModeType>(core::ConfigKey::Mode),
              core::ModeType::DocumentMode);
    EXPECT_TRUE(core::GuiStateHandler::Instance()->GetValue<bool>(core::ConfigKey::PdfTabActive));

    // The PDF menu shows over a PDF tab, with the page box and the count of the shown PDF's pages.
    auto* pdfMenu = run.Window().findChild<QWidget*>("PdfMenu");
    ASSERT_NE(pdfMenu, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return pdfMenu->isVisible(); }));
    auto* count = run.Window().findChild<QLabel*>("PdfPageCount");
    auto* pageBox = run.Window().findChild<QWidget*>("PdfPageBox");
    ASSERT_NE(count, nullptr);
    ASSERT_NE(pageBox, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return count->text() == "/ 2" && pageBox->isVisible(); }))
        << count->text().toStdString();

    // Only the shown sheet has its click areas placed: the drawing's wait while the document is shown.
    ASSERT_TRUE(run.RunUntil([&] {
        const pid::PdfViewData* data = pdfs->ViewsController()->GetDrawingSheetData(drawing->Tab());
        return data != nullptr && data->ClickableObjectAreas.has_value();
    }));
    EXPECT_TRUE(drawing->Areas().empty());

    // A click on the drawing's tab shows the drawing with its areas; the menu's zoom acts on it alone.
    ASSERT_NO_FATAL_FAILURE(ClickTab(run, drawing->Tab(), false));
    ASSERT_TRUE(run.RunUntil([&] { return pdfs->GetPdfViewer() == drawing; }));
    EXPECT_FALSE(drawing->Areas().empty());
    EXPECT_EQ(drawing->Areas().size(),
              pdfs->ViewsController()->GetDrawingSheetData(drawing->Tab())->ClickableObjects.size());
    EXPECT_EQ(core::GuiStateHandler::Instance()->GetValue<core::ModeType>(core::ConfigKey::Mode),
              core::ModeType::DrawingMode);
    EXPECT_TRUE(drawing->sceneObject().activeSelf());
    EXPECT_FALSE(document->sceneObject().activeSelf());
    // The drawing has one page: no page box.
    ASSERT_TRUE(run.RunUntil([&] { return count->text() == "/ 1" && !pageBox->isVisible(); }))
        << count->text().toStdString();
    ASSERT_TRUE(run.RunUntil([&] {
        run.Frames(1);
        return drawing->PageDrawn(1);
    }));
    const float zoom = drawing->CurrentZoom();
    const float documentZoom = document->CurrentZoom();
    QToolButton* zoomIn = MenuButton(run, "PdfMenu", "PDFZoomIn");
    ASSERT_NE(zoomIn, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return zoomIn->isVisible(); }));
    QTest::mouseClick(zoomIn, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return drawing->CurrentZoom() > zoom * 1.2F; }));
    EXPECT_NEAR(drawing->CurrentZoom(), zoom * 1.25F, zoom * 0.01F);
    EXPECT_EQ(document->CurrentZoom(), documentZoom);
    QTest::mouseClick(MenuButton(run, "PdfMenu", "PDFZoomOut"), Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return std::abs(drawing->CurrentZoom() - zoom) < zoom * 0.01F; }));
    QTest::mouseClick(zoomIn, Qt::LeftButton);
    QTest::mouseClick(zoomIn, Qt::LeftButton);
    QTest::mouseClick(MenuButton(run, "PdfMenu", "PDFZoomFit"), Qt::LeftButton);
    // Fitting shows the page whole again, as it opened.
    ASSERT_TRUE(run.RunUntil([&] { return std::abs(drawing->CurrentZoom() - zoom) < zoom * 0.01F; }));

    // Each PDF keeps its own search: the bar's input shows the search of the shown tab's PDF.
    pid::SheetSearchBar* bar = run.Window().sheetSearchBar();
    ASSERT_NO_FATAL_FAILURE(ClickTab(run, document->Tab(), false));
    ASSERT_TRUE(run.RunUntil([&] { return pdfs->GetPdfViewer() == document && bar->isVisible(); }));
    QTest::mouseClick(bar->SearchButton(), Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return bar->Input()->isVisible(); }));
    QTest::keyClicks(bar->Input(), "VESSEL");
    QTest::keyClick(bar->Input(), Qt::Key_Return);
    ASSERT_TRUE(run.RunUntil([&] { return document->SearchHits() > 0; }));
    ASSERT_NO_FATAL_FAILURE(ClickTab(run, drawing->Tab(), false));
    ASSERT_TRUE(run.RunUntil([&] {
        return pdfs->GetPdfViewer() == drawing && bar->Input()->text().isEmpty();
    })) << bar->Input()->text().toStdString();
    ASSERT_NO_FATAL_FAILURE(ClickTab(run, document->Tab(), false));
    ASSERT_TRUE(run.RunUntil([&] {
        return pdfs->GetPdfViewer() == document && bar->Input()->text() == "VESSEL";
    })) << bar->Input()->text().toStdString();
    ASSERT_NO_FATAL_FAILURE(ClickTab(run, drawing->Tab(), false));
    ASSERT_TRUE(run.RunUntil([&] { return pdfs->GetPdfViewer() == drawing; }));

    // Closing the drawing's tab lets its view go; the document stays open.
    ASSERT_NO_FATAL_FAILURE(ClickTab(run, drawing->Tab(), true));
    ASSERT_TRUE(run.RunUntil([&] { return pdfs->Views().size() == 1; }));
    EXPECT_EQ(pdfs->Views().front(), document);
    ASSERT_NO_FATAL_FAILURE(ClickTab(run, document->Tab(), false));
    ASSERT_TRUE(run.RunUntil([&] { return pdfs->GetPdfViewer() == document; }));

    // Back in 3D no PDF is shown and the 3D menu is back.
    shell::TabButtonController::Instance()->SwitchTo3DTab();
    ASSERT_TRUE(run.RunUntil([&] { return pdfs->GetPdfViewer() == nullptr; }));
    EXPECT_EQ(core::GuiStateHandler::Instance()->GetValue<core::ModeType>(core::ConfigKey::Mode),
              core::ModeType::Default3DViewer);
    EXPECT_FALSE(core::GuiStateHandler::Instance()->GetValue<bool>(core::ConfigKey::PdfTabActive));
    ASSERT_TRUE(run.RunUntil([&] { return !pdfMenu->isVisible(); }));
}

// The PDF menu's pan switch: the hand cursor over the page, a drag let go while moving rests at once, and a
// right click ends the mode.
TEST(PdfDrawingUiTest, ThePanSwitchShowsTheHandOverThePageStopsTheCoastingAndARightClickEndsIt) {
    test::SampleWindowRun run("qzr_pdf_pan_ui");
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    auto* pdfs = core::InstanceLocator::Resolve<pid::PDFController>();
    ASSERT_NO_FATAL_FAILURE(OpenFirstLeaf(run, 1, "GA-100 Equipment"));
    ASSERT_TRUE(run.RunUntil([&] { return pdfs->GetPdfViewer() != nullptr; }));
    pid::PdfDrawingView& view = *pdfs->GetPdfViewer();
    ASSERT_TRUE(run.RunUntil([&] {
        run.Frames(1);
        return view.PageDrawn(1);
    }));
    auto* state = core::GuiStateHandler::Instance();
    QToolButton* pan = MenuButton(run, "PdfMenu", "PDFPanMode");
    ASSERT_NE(pan, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return pan->isVisible(); }));
    QTest::mouseClick(pan, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return state->GetValue<bool>(core::ConfigKey::PDFPanMode); }));
    EXPECT_TRUE(pan->isChecked());

    const QPoint middle = run.View().rect().center();
    QCursor::setPos(run.View().mapToGlobal(middle));
    ASSERT_TRUE(run.RunUntil([&] { return run.View().cursor().shape() == Qt::OpenHandCursor; }));

    // Let go while moving, the page stays where the drag left it.
    const Vector2 origin = view.LocalToScreen(view.PageToLocal(1, {0.5F, 0.5F}));
    Drag(run, middle, middle + QPoint(-60, 40));
    EXPECT_FALSE(view.PagesCoasting());
    const Vector2 moved = view.LocalToScreen(view.PageToLocal(1, {0.5F, 0.5F}));
    const float dpr = static_cast<float>(run.View().devicePixelRatioF());
    EXPECT_NEAR(moved.x - origin.x, -60 * dpr, 3 * dpr);
    EXPECT_NEAR(moved.y - origin.y, -40 * dpr, 3 * dpr);
    EXPECT_TRUE(state->GetValue<bool>(core::ConfigKey::PDFPanMode)) << "a drag on the page keeps the mode";

    // The press goes where the window sends it: the widget topmost over the page.
    QWidget* top = QApplication::widgetAt(run.View().mapToGlobal(middle));
    ASSERT_NE(top, nullptr);
    QTest::mouseClick(top, Qt::RightButton, Qt::NoModifier,
                      top->mapFromGlobal(run.View().mapToGlobal(middle)));
    ASSERT_TRUE(run.RunUntil([&] { return !state->GetValue<bool>(core::ConfigKey::PDFPanMode); }));
    EXPECT_FALSE(pan->isChecked());
    ASSERT_TRUE(run.RunUntil([&] { return run.View().cursor().shape() != Qt::OpenHandCursor; }));
}

// Picks a file of the open dialog's list and confirms it.
void PickFile(test::SampleWindowRun& run, shell::FileChooserManager& files, const QString& name) {
    shell::FileBrowser* browser = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        browser = files.CurrentFileBrowser();
        return browser != nullptr && browser->FilenameInput->isVisible() &&
               !browser->fileContent->findItems(name, Qt::MatchExactly).empty();
    }));
    EXPECT_FALSE(browser->saveFile);
    const auto items = browser->fileContent->findItems(name, Qt::MatchExactly);
    QTest::mouseClick(browser->fileContent->viewport(), Qt::LeftButton, Qt::NoModifier,
                      browser->fileContent->visualItemRect(items[0]).center());
    QTest::mouseClick(browser->SelectButton, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return !files.IsOpen(); }));
}

// A PDF file the user picks opens in a document tab named after its path; its page box jumps to a typed
// page, and the page buttons step through the pages, wrapping round.
TEST(PdfDrawingUiTest, APickedPdfOpensInItsTabAndThePageBoxAndButtonsTurnItsPages) {
    test::SampleWindowRun run("qzr_pdf_pages_ui");
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    const std::filesystem::path file = run.Root / "nine pages.pdf";
    {
        const std::vector<std::uint8_t> pdf = pid::testsupport::SlowToOpen(3);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(pdf.data()), static_cast<std::streamsize>(pdf.size()));
    }
    auto* pdfs = core::InstanceLocator::Resolve<pid::PDFController>();
    auto* files = core::InstanceLocator::Resolve<shell::FileChooserManager>();
    ASSERT_NE(files, nullptr);
    platform::MiscDataRepository::SetLastFileBrowserPath(run.Root.string());
    QToolButton* open = MenuButton(run, "GroupGeneral", "LoadPDF");
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return open->isVisible(); }));
    QTest::mouseClick(open, Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(PickFile(run, *files, "nine pages.pdf"));
    ASSERT_TRUE(run.RunUntil([&] { return pdfs->GetPdfViewer() != nullptr; }));
    pid::PdfDrawingView& view = *pdfs->GetPdfViewer();
    EXPECT_EQ(view.PageCount(), 9);
    EXPECT_EQ(view.Tab().ViewType(), shell::TabViewType::DocumentPdf);
    EXPECT_NE(view.Tab().Name.find("nine pages.pdf"), std::string::npos) << view.Tab().Name;
    EXPECT_EQ(shell::TabButtonController::Instance()->ActiveTab()->ViewType(),
              shell::TabViewType::DocumentPdf);

    auto* box = run.Window().findChild<QLineEdit*>("PdfPageIndex");
    auto* count = run.Window().findChild<QLabel*>("PdfPageCount");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return box->isVisible() && count->text() == "/ 9"; }));
    // The box shows the page at the view's centre.
    ASSERT_TRUE(run.RunUntil([&] { return box->text() == QString::number(view.CurrentPage()); }))
        << box->text().toStdString() << " of " << count->text().toStdString() << ", " << view.CurrentPage();

    // A typed page number is the page shown, and the box shows it again.
    box->selectAll();
    QTest::keyClicks(box, "3");
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(run.RunUntil([&] { return view.CurrentPage() == 3; }));
    EXPECT_EQ(box->text(), "3");
    // Page 0 does not exist: the view stays and the box shows the page again.
    box->selectAll();
    QTest::keyClicks(box, "0");
    QTest::keyClick(box, Qt::Key_Return);
    run.Frames(2);
    EXPECT_EQ(view.CurrentPage(), 3);
    EXPECT_EQ(box->text(), "3");

    // Page down shows the following page, page up the one before; both wrap round.
    QToolButton* down = MenuButton(run, "PdfMenu", "PDFPageDown");
    QToolButton* up = MenuButton(run, "PdfMenu", "PDFPageUp");
    ASSERT_NE(down, nullptr);
    ASSERT_NE(up, nullptr);
    QTest::mouseClick(down, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return view.CurrentPage() == 4 && box->text() == "4"; }));
    QTest::mouseClick(up, Qt::LeftButton);
    QTest::mouseClick(up, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return view.CurrentPage() == 2; }));
    QTest::mouseClick(up, Qt::LeftButton);
    QTest::mouseClick(up, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return view.CurrentPage() == 9 && box->text() == "9"; }));
    QTest::mouseClick(down, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return view.CurrentPage() == 1; }));

    // Opening the same file again selects its tab and makes no second view.
    QTest::mouseClick(MenuButton(run, "PdfMenu", "LoadPDF"), Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(PickFile(run, *files, "nine pages.pdf"));
    run.Frames(5);
    EXPECT_EQ(pdfs->Views().size(), 1u);
}

// A page turned by its own /Rotate stands upright, whole and in the right places on the tiles of every
// level: the page of 400 x 200 points has a colour in each quarter of its own space, and each quarter shows
// where the turn puts it.
TEST(PdfDrawingUiTest, APageTurnedByItsOwnRotationShowsUprightOnTheTilesOfEveryLevel) {
    struct Case {
        int rotation;
        // The colours of the shown quarters: top left, top right, bottom left, bottom right.
        std::array<char, 4> shown;
    };
    // Own space: r(ed) bottom left, g(reen) bottom right, b(lue) top left, y(ellow) top right.
    for (const Case& c :
         {Case{90, {'r', 'b', 'g', 'y'}}, Case{180, {'g', 'r', 'y', 'b'}}, Case{270, {'y', 'g', 'b', 'r'}}}) {
        SCOPED_TRACE("/Rotate " + std::to_string(c.rotation));
        test::SampleWindowRun run("qzr_pdf_turned_ui");
        ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
        const std::string name = "turned " + std::to_string(c.rotation) + ".pdf";
        {
            const std::vector<std::uint8_t> pdf = pid::testsupport::PdfOf({
                "<< /Type /Catalog /Pages 2 0 R >>",
                "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 200] /Rotate " + std::to_string(c.rotation) +
                    " /Contents 4 0 R >>",
                pid::testsupport::Stream("",
                                         "1 0 0 rg 0 0 200 100 re f 0 0.8 0 rg 200 0 200 100 re f "
                                         "0 0 1 rg 0 100 200 100 re f 1 0.9 0 rg 200 100 200 100 re f"),
            });
            std::ofstream(run.Root / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(pdf.data()), static_cast<std::streamsize>(pdf.size()));
        }
        auto* pdfs = core::InstanceLocator::Resolve<pid::PDFController>();
        auto* files = core::InstanceLocator::Resolve<shell::FileChooserManager>();
        platform::MiscDataRepository::SetLastFileBrowserPath(run.Root.string());
        QToolButton* open = MenuButton(run, "GroupGeneral", "LoadPDF");
        ASSERT_NE(open, nullptr);
        ASSERT_TRUE(run.RunUntil([&] { return open->isVisible(); }));
        QTest::mouseClick(open, Qt::LeftButton);
        ASSERT_NO_FATAL_FAILURE(PickFile(run, *files, QString::fromStdString(name)));
        ASSERT_TRUE(run.RunUntil([&] { return pdfs->GetPdfViewer() != nullptr; }));
        pid::PdfDrawingView& view = *pdfs->GetPdfViewer();
        pid::PdfViewer& viewer = view.Viewer();
        ASSERT_TRUE(run.RunUntil([&] { return view.PageDrawn(1); }));
        // Shown upright: 200 wide and 400 high for a quarter turn.
        const QPoint a = OnPage(run, view, 1, {0, 0});
        const QPoint b = OnPage(run, view, 1, {1, 1});
        const bool quarter = c.rotation != 180;
        EXPECT_EQ(std::abs(b.y() - a.y()) > std::abs(b.x() - a.x()), quarter);

        const auto isColour = [](const QColor& p, char colour) {
            switch (colour) {
                case 'r':
                    return p.red() > 200 && p.green() < 60 && p.blue() < 60;
                case 'g':
                    return p.red() < 60 && p.green() > 150 && p.blue() < 60;
                case 'b':
                    return p.red() < 60 && p.green() < 60 && p.blue() > 200;
                default:
                    return p.red() > 200 && p.green() > 180 && p.blue() < 60;
            }
        };
        QToolButton* zoomIn = MenuButton(run, "PdfMenu", "PDFZoomIn");
        ASSERT_NE(zoomIn, nullptr);
        const pid::PdfPartialRenderedPage* partial = nullptr;
        for (std::int32_t level = 0; level < pid::PdfPartialRenderedPage::Levels; ++level) {
            SCOPED_TRACE("level " + std::to_string(level));
            ASSERT_TRUE(run.RunUntil([&] {
                partial = viewer.GetPartialRenderedPageInfo(0);
                if (partial != nullptr &&
                    partial->GetLodLevelByCurrentZoom(viewer.CurrentAbsoluteZoom()) >= level) {
                    return true;
                }
                QTest::mouseClick(zoomIn, Qt::LeftButton);
                run.Frames(1);
                return false;
            })) << "zoomed in to the level";
            const std::string lod =
                "PDFPartialPage LOD " +
                std::to_string(partial->GetLodLevelByCurrentZoom(viewer.CurrentAbsoluteZoom()));
            // The tiles of the level in view are drawn and nothing is drawn any more.
            ASSERT_TRUE(run.RunUntil([&] {
                const auto tiles = viewer.ShownTiles(0);
                return viewer.RendersInFlight() == 0 &&
                       std::any_of(tiles.begin(), tiles.end(), [&](engine::RawImage* t) {
                           return t->sceneObject().name().starts_with(lod);
                       });
            }));
            const QImage picture = run.ViewPicture();
            int sampled = 0;
            for (float fy = 0.05F; fy < 1; fy += 0.1F) {
                for (float fx = 0.05F; fx < 1; fx += 0.1F) {
                    const QPoint at = OnPage(run, view, 1, {fx, fy});
                    if (!picture.rect().adjusted(5, 5, -5, -5).contains(at)) {
                        continue;
                    }
                    ++sampled;
                    const char expected = c.shown[(fy < 0.5F ? 0 : 2) + (fx < 0.5F ? 0 : 1)];
                    const QColor pixel = picture.pixelColor(at);
                    EXPECT_TRUE(isColour(pixel, expected)) << fx << "," << fy << " wants " << expected
                                                           << ", shows " << pixel.name().toStdString();
                }
            }
            EXPECT_GT(sampled, 0);
        }
    }
}

// The manual of the menu opens in a help tab of the program's own PDF viewer, with the PDF menu.
TEST(PdfDrawingUiTest, TheManualOpensInAHelpTabOfTheViewer) {
    test::SampleWindowRun run("qzr_pdf_help_ui");
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    auto* pdfs = core::InstanceLocator::Resolve<pid::PDFController>();
    QToolButton* manual = MenuButton(run, "GroupGeneral", "ShowManual");
    ASSERT_NE(manual, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return manual->isVisible(); }));
    QTest::mouseClick(manual, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return pdfs->GetPdfViewer() != nullptr; }));
    pid::PdfDrawingView& view = *pdfs->GetPdfViewer();
    EXPECT_EQ(view.Tab().ViewType(), shell::TabViewType::Help);
    EXPECT_EQ(view.Tab().Name, shell::HelpViewer::Manual);
    EXPECT_GE(view.PageCount(), 1);
    EXPECT_EQ(shell::TabButtonController::Instance()->ActiveTab()->ViewType(), shell::TabViewType::Help);
    EXPECT_EQ(core::GuiStateHandler::Instance()->GetValue<core::ModeType>(core::ConfigKey::Mode),
              core::ModeType::Help);
    ASSERT_TRUE(run.RunUntil([&] { return run.Window().findChild<QWidget*>("PdfMenu")->isVisible(); }));
    // With its commands: the manual pages and zooms as other PDFs do.
    QToolButton* zoomIn = MenuButton(run, "PdfMenu", "PDFZoomIn");
    ASSERT_NE(zoomIn, nullptr);
    EXPECT_TRUE(run.RunUntil([&] { return zoomIn->isVisible(); })) << "the PDF group shows in the help tab";
    // The page is drawn, and its text is the manual's.
    ASSERT_TRUE(run.RunUntil([&] {
        run.Frames(1);
        return view.PageDrawn(1);
    }));
    view.Search("orbit");
    EXPECT_GT(view.SearchHits(), 0);
    // Asked again, the manual's tab is selected: still one view.
    shell::TabButtonController::Instance()->SwitchTo3DTab();
    ASSERT_TRUE(run.RunUntil([&] { return pdfs->GetPdfViewer() == nullptr; }));
    QTest::mouseClick(manual, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return pdfs->GetPdfViewer() == &view; }));
    EXPECT_EQ(pdfs->Views().size(), 1u);
}

}  // namespace
}  // namespace qzr::app
