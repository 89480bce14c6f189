// The P&ID facade over the sample package's two sheets: the drawing filter with its pseudo names, the
// drawings' selections and colours, the fit that waits for its drawing to load, and the drawings reported.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "api/SorviPidApiFacade.h"
#include "pid/controller/SorviPidViewerTestSupport.h"
#include "pid/view/SorviPidView.h"
#include "pid/view/SorviPidZoomHandler.h"

namespace qzr::api {
namespace {

using model::elements::ElementIdentifier;

// Runs the facade on the fixture's loaded sheets. The two functions given to it read the fixture's
// controller and repository at each call, so it does not depend on their values at construction.
class SorviPidApiFacadeTest : public pid::testsupport::LoadedSheetsTest {
protected:
    std::vector<ElementIdentifier> On(int sheet) {
        std::vector<ElementIdentifier> ids;
        for (const ElementIdentifier& id : repository->GetElementsIn({sheets[sheet]})) {
            ids.push_back(id);
        }
        return ids;
    }
    // The same first state that the facade changes; at() throws if the sheet has no entry.
    pid::DrawingState& State(int sheet) { return *repository->States().at(sheets[sheet]).front(); }
    // Returned by value, so a later change to the sheet does not alter a selection already read.
    pid::DrawingState::Selection Selected(int sheet) { return *State(sheet).CurrentSelection(); }
    // The frames after the call let the sheet load and the callbacks waiting for it run.
    void Show(int sheet) {
        Loader().OpenPid(sheets[sheet], nullptr, std::nullopt);
        Frames(10);
    }

    SorviPidApiFacade facade{[this] { return controller; }, [this] { return repository.get(); }};
};

// For comparing without regard to order; repeated ids still count.
std::vector<ElementIdentifier> Sorted(std::vector<ElementIdentifier> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}

TEST_F(SorviPidApiFacadeTest, TheFilterKeepsTheElementsOfTheNamedDrawingsAndResolvesItsPseudoNames) {
    const std::vector<ElementIdentifier> first = On(0);
    const std::vector<ElementIdentifier> second = On(1);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    // The rows rely on the two sheets sharing no element: Filter drops repeats once a filter
    // applies, but hands the list back as it stands without one.
    std::vector<ElementIdentifier> both = first;
    both.insert(both.end(), second.begin(), second.end());
    const std::string path0 = sheets[0]->Path();
    const std::string path1 = sheets[1]->Path();
    std::string shouted = path0;
    std::transform(shouted.begin(), shouted.end(), shouted.begin(), [](char c) { return std::toupper(c); });

    struct Row {
        int shown;  // -1: no sheet tab
        std::optional<DrawingFilter> filter;
        std::vector<ElementIdentifier> kept;
        std::optional<DrawingFilter> resolved;
    };
    // The order of the rows matters, as sheets stay open from row to row. In row 5 sheet 1 is the
    // first one opened, so all open drawings resolve to path1 alone. In row 7 sheet 0 comes in
    // front while sheet 1 stays open, and the current drawing is path0 only.
    const std::vector<Row> rows{
        {-1, std::nullopt, both, std::nullopt},
        {-1, DrawingFilter{}, both, DrawingFilter{}},
        {-1, DrawingFilter{"QZRCurrent"}, {}, DrawingFilter{}},
        {-1, DrawingFilter{shouted}, first, DrawingFilter{shouted}},
        {-1, DrawingFilter{"No\\Such sheet"}, {}, DrawingFilter{"No\\Such sheet"}},
        {1, DrawingFilter{"qzrallopen"}, second, DrawingFilter{path1}},
        {1, DrawingFilter{"QZRCurrent", path0}, both, DrawingFilter{path0, path1}},
        {0, DrawingFilter{"qzrCURRENT"}, first, DrawingFilter{path0}},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        if (row.shown >= 0) {
            Show(row.shown);
        }
        // A copy, because Filter rewrites its argument and the row is const.
        std::optional<DrawingFilter> filter = row.filter;
        EXPECT_EQ(Sorted(facade.Filter(both, filter)), Sorted(row.kept)) << "row " << i;
        EXPECT_EQ(filter, row.resolved) << "row " << i;
    }
}

TEST_F(SorviPidApiFacadeTest, SelectionsAndColoursChangeOnlyTheDrawingsThatHoldTheElements) {
    const std::vector<ElementIdentifier> first = On(0);
    const std::vector<ElementIdentifier> second = On(1);
    // Two elements on one sheet are needed to tell adding to a selection from replacing it.
    ASSERT_GE(first.size(), 2U);
    using Set = pid::DrawingState::Selection;
    facade.SetSelection({first[0]}, false);
    EXPECT_EQ(Selected(0), (Set{first[0]}));
    facade.SetSelection({first[1]}, true);
    EXPECT_EQ(Selected(0), (Set{first[0], first[1]}));
    facade.SetSelection({second[0]}, true);
    EXPECT_EQ(Selected(1), (Set{second[0]}));
    EXPECT_EQ(Selected(0), (Set{first[0], first[1]})) << "a drawing without the elements keeps its selection";
    facade.SetSelection({first[1]}, false);
    EXPECT_EQ(Selected(0), (Set{first[1]}));

    // The unknown name must neither throw nor keep the named sheet from being cleared, and sheet 0
    // must stay as it was.
    facade.ClearSelection(DrawingFilter{sheets[1]->Path(), "No\\Such sheet"});
    EXPECT_TRUE(Selected(1).empty());
    EXPECT_EQ(Selected(0), (Set{first[1]}));
    facade.ClearSelection(std::nullopt);
    EXPECT_TRUE(Selected(0).empty());

    const math::types::Color magenta(1, 0, 1, 1);
    facade.SetColor({first[0], second[0]}, magenta);
    EXPECT_TRUE(
        pid::testsupport::SameColor(State(0).GetColor(first[0]).value_or(math::types::Color()), magenta));
    EXPECT_TRUE(
        pid::testsupport::SameColor(State(1).GetColor(second[0]).value_or(math::types::Color()), magenta));
    EXPECT_FALSE(State(0).GetColor(first[1]));
    // Removing the colour on sheet 0 must leave the one on sheet 1.
    facade.SetColor({first[0]}, std::nullopt);
    EXPECT_FALSE(State(0).GetColor(first[0]));
    EXPECT_TRUE(State(1).GetColor(second[0]));
}

TEST_F(SorviPidApiFacadeTest, AFitWaitsForItsDrawingToLoadAndTheDrawingsTellWhetherTheyAreOpenAndFocused) {
    const std::vector<ElementIdentifier> first = On(0);
    const std::vector<ElementIdentifier> second = On(1);
    // Nothing is open: the fit waits, and nothing opens by it.
    facade.FitObjects({first[0]});
    Frames(5);
    // A waiting fit must not open a tab by itself.
    EXPECT_TRUE(bar.Tabs.empty());
    const auto none = facade.GetSorvipidDrawings({second[0], first[0], first[1]});
    // Three elements give two entries, since first[0] and first[1] lie on the same sheet; sheet 1
    // comes first, as its element does.
    ASSERT_EQ(none.size(), 2U);
    EXPECT_EQ(none[0].Path, sheets[1]->Path());
    EXPECT_EQ(none[1].Path, sheets[0]->Path());
    EXPECT_FALSE(none[0].IsOpen || none[0].IsFocused || none[1].IsOpen || none[1].IsFocused);

    // Opened, the sheet first fits as a whole, then zooms to the element of the waiting fit.
    Show(0);
    pid::SorviPidView* view = controller->CurrentView();
    ASSERT_NE(view, nullptr);
    // A smaller orthographic size means a closer view. The size left by the waiting fit is read
    // before ZoomToFit overwrites it with that of the whole sheet; for a whole of 10 the fit must
    // have ended below 8.
    const float zoomed = view->ZoomHandler->WorldCamera()->orthographicSize();
    view->ZoomHandler->ZoomToFit();
    const float whole = view->ZoomHandler->WorldCamera()->orthographicSize();
    EXPECT_LT(zoomed, whole * 0.8F);
    // The shown sheet zooms at once.
    facade.FitObjects({first[1]});
    // The camera stood at the whole sheet after ZoomToFit, so this size can only come from the
    // second fit, and without any frames in between.
    EXPECT_LT(view->ZoomHandler->WorldCamera()->orthographicSize(), whole * 0.8F);

    Show(1);
    const auto drawings = facade.GetSorvipidDrawings({first[0], second[0]});
    ASSERT_EQ(drawings.size(), 2U);
    EXPECT_TRUE(drawings[0].IsOpen);
    // Sheet 0 keeps its tab behind sheet 1, so it is open without being focused.
    EXPECT_FALSE(drawings[0].IsFocused);
    EXPECT_TRUE(drawings[1].IsOpen && drawings[1].IsFocused);

    // Opening the sheets of elements opens each once.
    bar.CloseTab(sheets[0]);
    Frames(2);
    facade.OpenDrawings({first[0], first[1], second[0]});
    Frames(10);
    // Sheet 0 was closed and comes back once although two of its elements are named; sheet 1 was
    // still open and gets no second tab.
    EXPECT_EQ(bar.Tabs.size(), 2U);
}

// Reserved characters such as / ? = & # stay, while a percent sign is escaped itself, so text
// already escaped would be escaped again. Characters beyond ASCII are written byte by byte in
// UTF-8: the two bytes C3 A4 become %C3%A4.
TEST(EscapeUriStringTest, WhatMayNotStandInAUriIsEscaped) {
    const std::vector<std::pair<std::string, std::string>> rows{
        {"Process unit\\PID-100", "Process%20unit%5CPID-100"},
        {"a/b?c=d&e#f", "a/b?c=d&e#f"},
        {"100%", "100%25"},
        {"K\xc3\xa4ll\"{x}", "K%C3%A4ll%22%7Bx%7D"},
        {"", ""},
    };
    for (const auto& [path, escaped] : rows) {
        EXPECT_EQ(EscapeUriString(path), escaped) << path;
    }
}

}  // namespace
}  // namespace qzr::api
