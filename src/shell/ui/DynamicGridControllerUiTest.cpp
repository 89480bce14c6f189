/*
 * Checks the grid controller's arithmetic and its reactions to events. A table of cases calls the
 * calculation directly on grids that are not shown, a second test covers the switched-off height
 * and hidden items, and a last one shows a grid in a host and waits for it to reflow by itself.
 */
#include "shell/ui/DynamicGridController.h"

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

#include "shell/ui/GridLayoutGroup.h"
#include "shell/ui/ShellUiTestSupport.h"

namespace qzr::shell {
namespace {

// One row of the table: the state the grid and controller are given first, then the results
// wanted. `columnsBefore` matters because the gaps are subtracted by the old column count.
struct GridCase {
    const char* name;
    int width;
    int items;
    int columnsBefore;
    QSizeF spacing;
    float reserved;
    int maxColumns;
    bool allowEmpty;
    int viewPortWidth;  // 0: none
    int wantColumns;
    double wantCellWidth;
    double wantHeight;  // cell height 40
};

// The columns, the cell width and the height the grid asks for, as the grid's width, gaps and items give.
TEST(DynamicGridControllerUiTest, UpdateLayoutCountsColumnsSharesTheWidthAndAsksForTheRowsHeight) {
    testing::App();
    // Seven items at width 150, for example: 150 / 50 gives 3 columns, 7 items fill 3 rows, and 3
    // * 40 plus 2 gaps of 10 asks for 140.
    const GridCase cases[] = {
        {"six cells fit", 300, 10, 1, {0, 0}, 0, 30, false, 0, 6, 50.0, 80.0},
        {"narrower than one cell", 30, 5, 1, {0, 0}, 0, 30, false, 0, 1, 30.0, 200.0},
        {"no width at all", 0, 3, 1, {4, 4}, 0, 30, false, 0, 1, 0.0, 128.0},
        {"seven items in three columns", 150, 7, 1, {0, 10}, 0, 30, false, 0, 3, 50.0, 140.0},
        {"no more columns than items", 500, 3, 1, {0, 0}, 0, 30, false, 0, 3, 500.0 / 3.0, 40.0},
        {"empty columns allowed", 500, 3, 1, {0, 0}, 0, 30, true, 0, 10, 50.0, 40.0},
        {"at most the maximum", 1000, 20, 1, {0, 0}, 0, 4, false, 0, 4, 250.0, 200.0},
        {"a maximum below one", 1000, 20, 1, {0, 0}, 0, 0, false, 0, 1, 1000.0, 800.0},
        {"the gaps of the columns before", 300, 10, 5, {10, 0}, 0, 30, false, 0, 5, 52.0, 80.0},
        {"the gaps of one column before", 300, 10, 1, {10, 0}, 0, 30, false, 0, 6, 50.0, 80.0},
        {"reserved width", 300, 10, 1, {0, 0}, 100, 30, false, 0, 4, 50.0, 120.0},
        {"no items", 300, 0, 1, {0, 6}, 0, 30, false, 0, 1, 300.0, 0.0},
        {"the view port's width counts", 100, 10, 1, {0, 0}, 0, 30, false, 400, 8, 50.0, 80.0},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto grid = std::make_unique<GridLayoutGroup>();
        for (int i = 0; i < c.items; ++i) {
            // A plain child widget counts as an item, and the grid deletes it.
            new QWidget(grid.get());
        }
        grid->SetSpacing(c.spacing);
        grid->SetCellSize(QSizeF(50.0, 40.0));
        grid->SetColumnCount(c.columnsBefore);
        grid->resize(c.width, 10);
        // Declared after the grid, so the view port dies first; the controller's guarded pointer
        // is then null when the grid deletes the controller.
        std::unique_ptr<QWidget> viewPort;
        auto* controller = new DynamicGridController(grid.get());
        controller->ReservedWidth = c.reserved;
        controller->MaxColumnCount = c.maxColumns;
        controller->AllowEmptyColumns = c.allowEmpty;
        if (c.viewPortWidth > 0) {
            viewPort = std::make_unique<QWidget>();
            viewPort->resize(c.viewPortWidth, 10);
            controller->SetViewPort(viewPort.get());
        }
        // Qt holds back the resize event of a widget that has not been shown, so the calculation
        // is started by hand.
        controller->UpdateLayout();
        EXPECT_EQ(grid->ColumnCount(), c.wantColumns);
        EXPECT_NEAR(grid->CellSize().width(), c.wantCellWidth, 1e-6);
        EXPECT_EQ(grid->CellSize().height(), 40.0) << "the cell height stays";
        EXPECT_NEAR(grid->PreferredHeight(), c.wantHeight, 1e-6);
        EXPECT_NEAR(grid->MinimumHeight(), c.wantHeight, 1e-6);
        EXPECT_EQ(grid->minimumSizeHint().height(), static_cast<int>(c.wantHeight));
        if (c.items > 0) {
            // The last item in the last row's cell of its column.
            const int last = c.items - 1;
            const QRect cell = grid->Items().back()->geometry();
            // Integer division gives the row and the remainder the column: item 6 in three columns
            // lies in row 2, column 0, so with a vertical gap of 10 its y is 2 * 50 = 100.
            EXPECT_EQ(cell.y(), qRound((last / c.wantColumns) * (40.0 + c.spacing.height())));
            EXPECT_EQ(cell.x(), qRound((last % c.wantColumns) * (c.wantCellWidth + c.spacing.width())));
        }
    }
}

// One of six items is hidden, so five count, and width 100 holds two cells of 50. The heights set
// by hand, 77 and 33, must come through unchanged.
TEST(DynamicGridControllerUiTest, WithoutTheLayoutElementTheHeightIsLeftAloneAndHiddenItemsTakeNoCell) {
    testing::App();
    GridLayoutGroup grid;
    for (int i = 0; i < 6; ++i) {
        new QWidget(&grid);
    }
    grid.Items().front()->hide();
    grid.SetCellSize(QSizeF(50.0, 40.0));
    grid.SetPreferredHeight(77.0F, 33.0F);
    grid.resize(100, 10);
    auto* controller = new DynamicGridController(&grid);
    controller->UpdateLayoutElement = false;
    controller->UpdateLayout();
    EXPECT_EQ(grid.ColumnCount(), 2);
    EXPECT_EQ(grid.Items().size(), 5U);
    EXPECT_EQ(grid.PreferredHeight(), 77.0F);
    EXPECT_EQ(grid.MinimumHeight(), 33.0F);
}

// A shown grid follows its own width and that of its view port, and its parent's, without being asked.
TEST(DynamicGridControllerUiTest, AShownGridReflowsWhenItOrItsViewPortChangesSizeOrItChangesParent) {
    testing::ShellHost host;
    auto* page = new QWidget(host.canvas);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* grid = new GridLayoutGroup(page);
    for (int i = 0; i < 12; ++i) {
        new QWidget(grid);
    }
    grid->SetCellSize(QSizeF(50.0, 20.0));
    auto* controller = new DynamicGridController(grid);
    layout->addWidget(grid);
    layout->addStretch(1);
    page->setGeometry(0, 0, 300, 200);
    page->show();
    // Nothing here calls the calculation: the show and resize events do. Width 300 gives 6
    // columns, so 12 items need two rows of 20.
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->ColumnCount() == 6; })) << grid->ColumnCount();
    // Two rows of six: the layout gives the grid the height it asked for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->height() == 40; })) << grid->height();

    // The page's layout passes the new width on to the grid: 120 / 50 gives 2 columns, and six
    // rows of 20 make 120.
    page->resize(120, 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->ColumnCount() == 2 && grid->height() == 120; }))
        << grid->ColumnCount() << " " << grid->height();

    auto* other = new QWidget(host.canvas);
    other->setGeometry(0, 0, 400, 100);
    other->show();
    // A new parent takes the grid out of the page's layout and hides it, so it needs a geometry of
    // its own and another show. Width 400 then gives 8 columns.
    grid->setParent(other);
    grid->setGeometry(0, 0, 400, 100);
    grid->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->ColumnCount() == 8; })) << grid->ColumnCount();

    // Setting the view port does not lay the grid out; the resize after it does. The page's 250
    // now counts and gives 5 columns, although the grid is still 400 wide.
    controller->SetViewPort(page);
    page->resize(250, 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->ColumnCount() == 5; })) << grid->ColumnCount();
}

}  // namespace
}  // namespace qzr::shell
