// The text search of a sheet in the running window: the bar over the view of a sheet's tab, a typed word
// found in the sheet's texts in any case, the hits painted on the sheet, stepping, and the search closing
// with its sheet.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/ui/WindowTestSupport.h"
#include "core/services/InstanceLocator.h"
#include "core/text/Utf8.h"
#include "engine/render/Camera.h"
#include "engine/text/TextGraphic.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/SorviPidSeams.h"
#include "pid/controller/SorviPidSearchPanel.h"
#include "pid/controller/SorviPidViewerTestSupport.h"
#include "pid/ui/SheetSearchBar.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidView.h"

namespace qzr::pid {
namespace {

using math::types::Color;

bool Same(const Color& a, const Color& b) {
    return testsupport::SameColor(a, b);
}

// How many pixels of the sheet's picture near the start of the text show its background's tint: red
// (the hits) or green (the focused hit) over the paper.
int TintedPixels(app::test::SampleWindowRun& run, pid::SorviPidView& view, const engine::TextGraphic& text,
                 bool green) {
    const auto bounds = const_cast<engine::TextGraphic&>(text).TextBounds();
    const auto world = text.transform().TransformPoint(
        math::types::Vector3(bounds.x + 2.0F, bounds.y + bounds.height / 2.0F, 0));
    const auto screen = view.SorviPidCamera->WorldToScreenPoint(world);
    const QImage picture = run.Window().grab().toImage();
    if (const char* path = std::getenv("QZR_SHEET_SEARCH_PICTURE")) {
        picture.save(path);
    }
    const QPoint origin = run.View().mapTo(&run.Window(), QPoint(0, 0));
    const QPoint at =
        origin + QPoint(static_cast<int>(screen.x), run.View().height() - 1 - static_cast<int>(screen.y));
    int tinted = 0;
    for (int dy = -3; dy <= 3; ++dy) {
        for (int dx = 0; dx <= 6; ++dx) {
            const QColor c = picture.pixelColor(at + QPoint(dx, dy));
            const int tint = green ? c.green() - c.red() : c.red() - c.green();
            tinted += std::max(c.red(), c.green()) > 200 && tint > 20 ? 1 : 0;
        }
    }
    return tinted;
}

TEST(SheetSearchUiTest, AWordTypedInTheBarIsFoundInTheSheetsTextsPaintedAndSteppedThrough) {
    app::test::SampleWindowRun run("qzr-sheet-search-ui");
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    SheetSearchBar* bar = run.Window().sheetSearchBar();
    ASSERT_NE(bar, nullptr);
    run.Frames(2);
    EXPECT_FALSE(bar->isVisible()) << "the bar belongs to the sheets' tabs";
    const auto sheet = run.OpenFirstSheet();
    ASSERT_NE(sheet, nullptr);
    run.Frames(5);
    ASSERT_TRUE(bar->isVisible());
    pid::SorviPidView* view = core::InstanceLocator::Resolve<pid::SorviPidController>()->CurrentView();
    ASSERT_NE(view, nullptr);

    QTest::mouseClick(bar->SearchButton(), Qt::LeftButton);
    pid::SorviPidSearchPanel* search = bar->Search();
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(search->IsOpen());
    EXPECT_EQ(search->SearchedContainer(), view->ElementContainer);
    ASSERT_TRUE(bar->Input()->isVisible());

    // The pipes' labels are "L-1001", "L-1003", ...: "l-10" finds each of them, in any case.
    // They stand beside their pipes, which take them in: the search finds them there too.
    const std::vector<const engine::TextGraphic*> expected = testsupport::TextsContaining(*view, "L-10");
    ASSERT_GE(expected.size(), 3u);
    QTest::keyClicks(bar->Input(), "  l-10 ");
    QTest::keyClick(bar->Input(), Qt::Key_Return);
    run.Frames(2);
    ASSERT_EQ(search->SearchResultCount(), static_cast<int>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(search->SearchResults()[i], expected[i]);
    }
    const std::string count = std::to_string(expected.size());
    EXPECT_EQ(bar->TotalResultText()->text().toStdString(), "1 of " + count);
    EXPECT_TRUE(Same(search->BackgroundOf(*expected[0]), pid::SorviPidSearchPanel::SearchFocusedColor()));
    for (std::size_t i = 1; i < expected.size(); ++i) {
        EXPECT_TRUE(Same(search->BackgroundOf(*expected[i]), pid::SorviPidSearchPanel::SearchHitColor()))
            << i;
    }
    // Next moves the focus one on, the colours follow a frame later; previous from the first goes last.
    QTest::mouseClick(bar->NextButton(), Qt::LeftButton);
    run.Frames(2);
    EXPECT_EQ(bar->TotalResultText()->text().toStdString(), "2 of " + count);
    EXPECT_TRUE(Same(search->BackgroundOf(*expected[1]), pid::SorviPidSearchPanel::SearchFocusedColor()));
    EXPECT_TRUE(Same(search->BackgroundOf(*expected[0]), pid::SorviPidSearchPanel::SearchHitColor()));
    // The view zoomed to the focused hit; it and its neighbour stand on the sheet's picture in their
    // colours.
    EXPECT_GT(TintedPixels(run, *view, *expected[1], true), 5) << "the focused hit shows no green";
    // Which other hits stay in sight after the zoom depends on the window's shape: one of them shows red.
    int red = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (i != 1) {
            red = std::max(red, TintedPixels(run, *view, *expected[i], false));
        }
    }
    EXPECT_GT(red, 5) << "no other hit in sight shows red";
    QTest::mouseClick(bar->PreviousButton(), Qt::LeftButton);
    QTest::mouseClick(bar->PreviousButton(), Qt::LeftButton);
    run.Frames(2);
    EXPECT_EQ(bar->TotalResultText()->text().toStdString(), count + " of " + count);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QTest::mouseClick(bar->NextButton(), Qt::LeftButton);
    }
    run.Frames(2);
    EXPECT_EQ(search->CurrentSearchResultIndex(), static_cast<int>(expected.size()) - 1);

    // A word that no text holds: "0 of 0" and the input tinted; a blank input clears everything.
    bar->Input()->clear();
    QTest::keyClicks(bar->Input(), "no such text");
    QTest::keyClick(bar->Input(), Qt::Key_Return);
    run.Frames(2);
    EXPECT_EQ(bar->TotalResultText()->text().toStdString(), "0 of 0");
    EXPECT_FLOAT_EQ(search->ValidatorAlpha(), pid::SorviPidSearchPanel::NoHitValidatorAlpha);
    EXPECT_FALSE(bar->Input()->styleSheet().isEmpty());
    EXPECT_TRUE(Same(search->BackgroundOf(*expected[0]), Color(0, 0, 0, 0)));
    bar->Input()->setText("   ");
    QTest::keyClick(bar->Input(), Qt::Key_Return);
    run.Frames(2);
    EXPECT_EQ(search->SearchResultCount(), 0);
    EXPECT_FLOAT_EQ(search->TotalResultAlpha(), 0.0F);
    EXPECT_FLOAT_EQ(search->ValidatorAlpha(), 0.0F);

    // Closing the sheet's tab closes the search in the next frame.
    bar->Input()->setText("L-10");
    QTest::keyClick(bar->Input(), Qt::Key_Return);
    run.Frames(1);
    ASSERT_GT(search->SearchResultCount(), 0);
    core::InstanceLocator::Resolve<pid::ISorviPidTabBar>()->CloseTab(sheet);
    ASSERT_TRUE(run.RunUntil([&] { return !search->IsOpen(); }));
    EXPECT_EQ(search->SearchResultCount(), 0);
    run.Frames(2);
    EXPECT_FALSE(bar->isVisible());
    run.Window().close();
}

}  // namespace
}  // namespace qzr::pid
