// PDF drawings and documents in the main window on the sample plant, as a user meets them: opened from
// the hierarchy panel's drawing and document folders, read from the picture, zoomed with the wheel about
// the pointer, dragged with the left button, and a clickable area of the drawing's XML companion clicked
// to select its piece of equipment in 3D.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QWheelEvent>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/ui/WindowTestSupport.h"
#include "attributes/panel/LinkHandler.h"
#include "attributes/ui/AttributesPanel.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "core/state/ModeType.h"
#include "engine/render/Camera.h"
#include "engine/ui2d/MeshGraphic.h"
#include "engine/ui2d/RectTransform.h"
#include "interaction/selection/SelectionController.h"
#include "model/elements/MasterElementStorage.h"
#include "pid/controller/ClickableArea.h"
#include "pid/controller/PDFController.h"
#include "pid/controller/PdfDrawingView.h"
#include "pid/controller/PdfViewsController.h"
#include "pid/repositories/DrawingRepository.h"
#include "pid/ui/SheetSearchBar.h"
#include "pid/view/PdfTestSupport.h"
#include "platform/settings/MiscDataRepository.h"
#include "shell/ui/FileBrowser.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/HelpViewer.h"
#include "shell/ui/TabButtonController.h"
#include "testing/sample/SamplePlant.h"

namespace qzr::app {
namespace {

using math::types::Vector2;

QString Text(const QModelIndex& index) {
    return index.data(Qt::DisplayRole).toString();
}

// The widget point of an engine screen pixel (origin bottom left).
QPoint WidgetPoint(test::SampleWindowRun& run, const Vector2& pixel) {
    const double scale = run.View().devicePixelRatioF();
    return {static_cast<int>(pixel.x / scale), run.View().height() - static_cast<int>(pixel.y / scale)};
}

Vector2 EnginePixel(test::SampleWindowRun& run, const QPoint& point) {
    const double scale = run.View().devicePixelRatioF();
    return {static_cast<float>(point.x() * scale),
            static_cast<float>((run.View().height() - point.y()) * scale)};
}

// Opens the hierarchy panel and double-clicks the first leaf of a side folder.
void OpenFirstLeaf(test::SampleWindowRun& run, int folderRow, const QString& leaf) {
    auto* show = run.Window().findChild<QAction*>("ShowModelHierarchy");
    ASSERT_NE(show, nullptr);
    auto* dock = run.Window().findChild<QDockWidget*>("ModelHierarchyDock");
    ASSERT_NE(dock, nullptr);
    if (!dock->isVisible()) {
        show->trigger();
    }
    ASSERT_TRUE(run.RunUntil([&] { return dock->isVisible(); }));
    auto* tree = run.Window().findChild<QTreeView*>("ModelHierarchyTree");
    ASSERT_NE(tree, nullptr);
    auto* model = tree->model();
    ASSERT_TRUE(run.RunUntil([&] { return model->rowCount() == 4; }));
    const QModelIndex folder = model->index(folderRow, 0);
    // The folder opens from the keyboard once the panel has the focus.
    ASSERT_TRUE(run.RunUntil([&] {
        if (!tree->isExpanded(folder)) {
            tree->setFocus();
            tree->setCurrentIndex(folder);
            QTest::keyClick(tree, Qt::Key_Right);
        }
        return model->rowCount(folder) >= 2;
    }));
    const QModelIndex row = model->index(1, 0, folder);
    ASSERT_EQ(Text(row).trimmed(), leaf);
    tree->scrollTo(row);
    const QPoint at = tree->visualRect(row).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    // The panel gives the view its width back.
    show->trigger();
}

void Wheel(test::SampleWindowRun& run, const QPoint& at, int steps) {
    QWheelEvent wheel(QPointF(at), QPointF(run.View().mapToGlobal(at)), QPoint(), QPoint(0, 120 * steps),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&run.View(), &wheel);
}

void Drag(test::SampleWindowRun& run, const QPoint& from, const QPoint& to) {
    QTest::mouseMove(&run.View(), from);
    run.Frames(1);
    QTest::mousePress(&run.View(), Qt::LeftButton, Qt::NoModifier, from);
    run.Frames(1);
    for (int i = 1; i <= 4; ++i) {
        const QPoint step = from + (to - from) * i / 4;
        QMouseEvent move(QEvent::MouseMove, QPointF(step), QPointF(run.View().mapToGlobal(step)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&run.View(), &move);
        run.Frames(1);
    }
    QTest::mouseRelease(&run.View(), Qt::LeftButton, Qt::NoModifier, to);
    run.Frames(1);
}

// Where a widget was each time it was shown.
struct ShowRecorder final : QObject {
    std::vector<QRect> shownAt;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            shownAt.push_back(static_cast<QWidget*>(watched)->geometry());
        }
        return false;
    }
};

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

// Records the addresses the desktop is asked to open, in place of the desktop's opener.
struct RecordingOpener final : attributes::IUrlOpener {
    std::vector<std::string> opened;
    bool OpenUrl(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
};

// Takes the desktop's opener's place; the test withdraws it at its end.
std::shared_ptr<RecordingOpener> RecordOpenedUrls() {
    auto opener = std::make_shared<RecordingOpener>();
    if (auto* desktop = core::InstanceLocator::Resolve<attributes::IUrlOpener>()) {
        core::InstanceLocator::UnregisterInstance<attributes::IUrlOpener>(desktop);
    }
    core::InstanceLocator::RegisterInstance<attributes::IUrlOpener>(opener, true);
    return opener;
}

// The widget point of a position on a page (fractions from its top-left corner).
QPoint OnPage(test::SampleWindowRun& run, const pid::PdfDrawingView& view, std::int32_t page,
              const Vector2& at) {
    const Vector2 f = view.GetScreenFraction(page, at);
    const Vector2 size = view.ScreenSize();
    return WidgetPoint(run, {f.x * size.x, f.y * size.y});
}

// A menu button of the PDF menu or of the 3D viewer's General group, by its command.
QToolButton* MenuButton(test::SampleWindowRun& run, const char* menu, const char* command) {
    auto* place = run.Window().findChild<QWidget*>(menu);
    return place != nullptr ? place->findChild<QToolButton*>(command) : nullptr;
}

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
