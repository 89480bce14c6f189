// The sheets' search bar over a small view of its own, with the sample package's sheets opened by the
// viewer's controllers: the bar shows only on a sheet's tab, its button opens the search of the sheet in
// front, a word typed and confirmed with Return is found in the sheet's texts in any case, the arrows step
// through the hits with the count following, a word no text holds tints the input, and the search closes
// with its sheet's tab.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/text/Utf8.h"
#include "engine/text/TextGraphic.h"
#include "pid/controller/SorviPidSearchPanel.h"
#include "pid/controller/SorviPidViewerTestSupport.h"
#include "pid/ui/SheetSearchBar.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidView.h"
#include "shell/ui/ShellUiTestSupport.h"

namespace qzr::pid {
namespace {

using math::types::Color;

using testsupport::TextsContaining;

bool Same(const Color& a, const Color& b) {
    return testsupport::SameColor(a, b);
}

class SheetSearchBarUiTest : public testsupport::LoadedSheetsTest {
protected:
    void SetUp() override {
        shell::testing::App();
        ASSERT_NO_FATAL_FAILURE(LoadedSheetsTest::SetUp());
        // The bar asks the tab bar whether a sheet is in front, as the window's tab strip answers.
        PidWindowServices services;
        services.TabBar = [this] { return &bar; };
        services.Viewer = [this] { return controller; };
        view = std::make_unique<QWidget>();
        view->resize(640, 420);
        searchBar = new SheetSearchBar(view.get(), services);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    }
    void TearDown() override {
        view.reset();
        QApplication::processEvents();
        LoadedSheetsTest::TearDown();
    }
    // Frames of the scene, each followed by the bar's refresh, as the window's view does after a frame.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) {
            Frames(1);
            QApplication::processEvents();
            searchBar->Refresh();
        }
    }
    std::string Total() const { return searchBar->TotalResultText()->text().toStdString(); }

    std::unique_ptr<QWidget> view;
    SheetSearchBar* searchBar = nullptr;
};

TEST_F(SheetSearchBarUiTest, AWordTypedInTheBarIsFoundInTheSheetsTextsSteppedThroughAndClosesWithTheSheet) {
    Steps(2);
    EXPECT_FALSE(searchBar->isVisible()) << "the bar belongs to the sheets' tabs";
    Loader().OpenPid(sheets[0], nullptr, std::nullopt);
    Steps(10);
    SorviPidView* sheet = controller->CurrentView();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(searchBar->isVisible());
    EXPECT_FALSE(searchBar->Input()->isVisible()) << "the search is closed until its button is pressed";
    EXPECT_GE(searchBar->x() + searchBar->width(), view->width() - 16) << "the bar stands at the right";

    QTest::mouseClick(searchBar->SearchButton(), Qt::LeftButton);
    SorviPidSearchPanel* search = searchBar->Search();
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(search->IsOpen());
    EXPECT_TRUE(searchBar->SearchButton()->isChecked());
    EXPECT_EQ(search->SearchedContainer(), sheet->ElementContainer);
    ASSERT_TRUE(searchBar->Input()->isVisible());
    EXPECT_TRUE(searchBar->Input()->hasFocus()) << "the input takes the keys once the search opens";

    // The pipes' labels are "L-1001", "L-1003", ...: "l-10" finds each of them, in any case, and the
    // blanks around the word are dropped.
    const std::vector<const engine::TextGraphic*> expected = TextsContaining(*sheet, "L-10");
    ASSERT_GE(expected.size(), 3U);
    QTest::keyClicks(searchBar->Input(), "  l-10 ");
    QTest::keyClick(searchBar->Input(), Qt::Key_Return);
    Steps(2);
    ASSERT_EQ(search->SearchResultCount(), static_cast<int>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(search->SearchResults()[i], expected[i]) << i;
    }
    const std::string count = std::to_string(expected.size());
    EXPECT_EQ(Total(), "1 of " + count);
    EXPECT_TRUE(searchBar->NextButton()->isEnabled());
    EXPECT_TRUE(Same(search->BackgroundOf(*expected[0]), SorviPidSearchPanel::SearchFocusedColor()));
    EXPECT_TRUE(Same(search->BackgroundOf(*expected[1]), SorviPidSearchPanel::SearchHitColor()));

    // Next moves the focus one on; previous from the first goes to the last; next from the last goes
    // round to the first.
    QTest::mouseClick(searchBar->NextButton(), Qt::LeftButton);
    Steps(2);
    EXPECT_EQ(Total(), "2 of " + count);
    EXPECT_TRUE(Same(search->BackgroundOf(*expected[1]), SorviPidSearchPanel::SearchFocusedColor()));
    EXPECT_TRUE(Same(search->BackgroundOf(*expected[0]), SorviPidSearchPanel::SearchHitColor()));
    QTest::mouseClick(searchBar->PreviousButton(), Qt::LeftButton);
    QTest::mouseClick(searchBar->PreviousButton(), Qt::LeftButton);
    Steps(2);
    EXPECT_EQ(Total(), count + " of " + count);
    QTest::mouseClick(searchBar->NextButton(), Qt::LeftButton);
    Steps(2);
    EXPECT_EQ(Total(), "1 of " + count);

    // A word no text holds: "0 of 0", the input tinted and the arrows off; a blank input clears it all.
    searchBar->Input()->clear();
    QTest::keyClicks(searchBar->Input(), "no such text");
    QTest::keyClick(searchBar->Input(), Qt::Key_Return);
    Steps(2);
    EXPECT_EQ(Total(), "0 of 0");
    EXPECT_FLOAT_EQ(search->ValidatorAlpha(), SorviPidSearchPanel::NoHitValidatorAlpha);
    EXPECT_FALSE(searchBar->Input()->styleSheet().isEmpty());
    EXPECT_FALSE(searchBar->NextButton()->isEnabled());
    EXPECT_FALSE(searchBar->PreviousButton()->isEnabled());
    EXPECT_TRUE(Same(search->BackgroundOf(*expected[0]), Color(0, 0, 0, 0)));
    searchBar->Input()->clear();
    QTest::keyClicks(searchBar->Input(), "   ");
    QTest::keyClick(searchBar->Input(), Qt::Key_Return);
    Steps(2);
    EXPECT_EQ(search->SearchResultCount(), 0);
    EXPECT_FLOAT_EQ(search->ValidatorAlpha(), 0.0F);
    EXPECT_TRUE(searchBar->Input()->styleSheet().isEmpty());

    // The button closes the search and opens it again on the same sheet with the typed word.
    searchBar->Input()->clear();
    QTest::keyClicks(searchBar->Input(), "L-10");
    QTest::keyClick(searchBar->Input(), Qt::Key_Return);
    Steps(1);
    ASSERT_EQ(search->SearchResultCount(), static_cast<int>(expected.size()));
    QTest::mouseClick(searchBar->SearchButton(), Qt::LeftButton);
    EXPECT_FALSE(search->IsOpen());
    EXPECT_FALSE(searchBar->Input()->isVisible());
    QTest::mouseClick(searchBar->SearchButton(), Qt::LeftButton);
    Steps(2);
    ASSERT_TRUE(search->IsOpen());
    EXPECT_EQ(search->SearchResultCount(), static_cast<int>(expected.size()));

    // Closing the sheet's tab closes the search, and the bar goes with the sheets' tabs.
    bar.CloseTab(sheets[0]);
    for (int i = 0; i < 100 && search->IsOpen(); ++i) {
        Steps(1);
    }
    EXPECT_FALSE(search->IsOpen());
    EXPECT_EQ(search->SearchResultCount(), 0);
    bar.SwitchTo3DTab();
    Steps(2);
    EXPECT_FALSE(searchBar->isVisible());
}

}  // namespace
}  // namespace qzr::pid
