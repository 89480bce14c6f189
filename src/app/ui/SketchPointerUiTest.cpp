// Sketching on a P&ID sheet with the mouse, as a user does it: a create toggle of the sheets' side menu,
// a preview that follows the pointer, a click that places the item, a routing line clicked point by
// point, a drag that moves an item, a valve clicked onto a line, and the side menu's undo and redo
// buttons. The result is read from the sheet's sketch items and from the window's picture.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <QAbstractButton>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "app/ui/WindowTestSupport.h"
#include "core/services/InstanceLocator.h"
#include "engine/render/Camera.h"
#include "pid/controller/SorviPidController.h"
#include "pid/sketch/BaseSketchItem.h"
#include "pid/sketch/BreakLineItem.h"
#include "pid/sketch/CustomSymbolItem.h"
#include "pid/sketch/PlacementPreview.h"
#include "pid/sketch/RoutingItem.h"
#include "pid/sketch/SketchEditing.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/sketch/SnapPoint.h"
#include "pid/sketch/ValveItem.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidView.h"
#include "platform/settings/MiscDataRepository.h"
#include "shell/ui/DialogFrame.h"
#include "shell/ui/FileBrowser.h"
#include "testing/base/RunCommand.h"

namespace qzr::app {
namespace {

using math::types::Vector2;
using model::elements::ElementIdentifier;
using pid::sketch::BaseSketchItem;
using pid::sketch::SketchItemType;

class SketchPointerUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The package's symbol catalogue for sheets: one valve symbol.
        const auto write = [&](const std::string& relative, const std::string& text) {
            std::filesystem::create_directories((run.Root / relative).parent_path());
            std::ofstream(run.Root / relative) << text;
        };
        write("Data/qzrsorvipidsketchitemindex.txt",
              "SorviPidCatalogue/Valves/Gate%20Valve.svg\nSorviPidCatalogue/Tags/Bubble.svg\n");
        write(
            "SorviPidCatalogue/Valves/Gate Valve.svg",
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" viewBox="0 0 40 20">)"
            R"(<path d="M 0 0 L 40 20 L 40 0 L 0 20 Z" style="stroke:#00ff00;stroke-width:1;fill:none"/></svg>)");
        // A tag bubble with a leader line from the middle of its lower edge, two box widths straight down.
        write(
            "SorviPidCatalogue/Tags/Bubble.svg",
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" viewBox="0 0 40 20" )"
            R"(LeaderX="0.5" LeaderY="0" LeaderVectorX="0.0001" LeaderVectorY="-2">)"
            R"(<path d="M 0 0 L 40 0 L 40 20 L 0 20 Z" style="stroke:#00ff00;stroke-width:1;fill:none"/></svg>)");
        view = run.OpenFirstSheetInTheWholeWidth();
        ASSERT_NE(view, nullptr);
        controller = pid::sketch::SketchController::Current();
        ASSERT_NE(controller, nullptr);
        Click("HeaderSorviPidSketch");
    }

    // Where a sheet point (view coordinates, y up) is in the engine view's widget.
    QPoint ToView(Vector2 p) {
        const auto s = view->SorviPidCamera->WorldToScreenPoint({p.x, p.y, 0});
        return {static_cast<int>(s.x), run.View().height() - 1 - static_cast<int>(s.y)};
    }
    static bool Light(const QColor& c) { return c.red() > 220 && c.green() > 220 && c.blue() > 220; }
    // Whether anything but paper is shown within two pixels of the sheet point.
    // Whether the sheet at `p` shows ink: the window's picture waited for, as a busy machine may take
    // more frames to compose it.
    bool Shows(Vector2 p) {
        return run.RunUntil([&] { return Drawn(p); });
    }
    bool Drawn(Vector2 p) {
        const QPoint origin = run.View().mapTo(&run.Window(), QPoint(0, 0));
        const QImage shot = run.Window().grab().toImage();
        const QPoint at = origin + ToView(p);
        for (int dx = -2; dx <= 2; ++dx) {
            for (int dy = -2; dy <= 2; ++dy) {
                if (!Light(shot.pixelColor(at + QPoint(dx, dy)))) {
                    return true;
                }
            }
        }
        return false;
    }
    // Paper below the sheet's equipment, as the file has it (y down).
    Vector2 Paper(float x, float y) const { return {x, view->SvgHeight - y}; }

    QAbstractButton* Button(const char* name) {
        auto* button = run.Window().findChild<QAbstractButton*>(name);
        EXPECT_NE(button, nullptr) << name;
        return button;
    }
    void Click(const char* name) {
        QAbstractButton* button = Button(name);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(run.RunUntil([&] { return button->isVisible(); })) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        run.Frames(3);
    }
    void MoveTo(Vector2 p) {
        QTest::mouseMove(&run.View(), ToView(p));
        run.Frames(2);
    }
    void ClickAt(Vector2 p, Qt::MouseButton button = Qt::LeftButton) {
        MoveTo(p);
        QTest::mousePress(&run.View(), button, Qt::NoModifier, ToView(p));
        run.Frames(1);
        QTest::mouseRelease(&run.View(), button, Qt::NoModifier, ToView(p));
        run.Frames(2);
    }
    std::vector<BaseSketchItem*> Live(SketchItemType type) {
        std::vector<BaseSketchItem*> out;
        for (BaseSketchItem* item : pid::sketch::SorviPidSketchItems::Of(*view).Items()) {
            if (!item->isDestroyed() && item->Type == type &&
                item != pid::sketch::PreviewController::PreviewItem()) {
                out.push_back(item);
            }
        }
        return out;
    }

    // The one symbol placed on the sheet, once its file is read and it is arranged; none until then.
    pid::sketch::CustomSymbolItem* ArrangedSymbol() {
        pid::sketch::CustomSymbolItem* symbol = nullptr;
        run.RunUntil([&] {
            const auto placed = Live(SketchItemType::CustomSymbol);
            symbol = placed.size() == 1 ? dynamic_cast<pid::sketch::CustomSymbolItem*>(placed[0]) : nullptr;
            return symbol != nullptr && symbol->Created;
        });
        return symbol != nullptr && symbol->Created ? symbol : nullptr;
    }

    // A routing line clicked from one point to another with the routing toggle; the sheet then holds it
    // alone.
    void DrawLine(Vector2 from, Vector2 to) {
        Click("CreateSketchRouting");
        ClickAt(from);
        MoveTo(to);
        MoveTo(to);
        ClickAt(to);
        run.Frames(5);
        ASSERT_EQ(Live(SketchItemType::Routing).size(), 1U);
    }

    // A horizontal routing line clicked across blank paper.
    struct Across {
        Vector2 From;
        Vector2 To;
        Vector2 Middle;
        pid::sketch::RoutingItem* Line = nullptr;
    };
    void DrawAcrossPaper(Across& out) {
        out.From = Paper(100, 225);
        out.To = Paper(260, 225);
        ASSERT_NO_FATAL_FAILURE(DrawLine(out.From, out.To));
        out.Line = dynamic_cast<pid::sketch::RoutingItem*>(Live(SketchItemType::Routing)[0]);
        ASSERT_NE(out.Line, nullptr);
        out.Middle = {(out.From.x + out.To.x) / 2.0F, out.Line->VerticesWorld().front().y};
    }

    // The button of the open message box, none when no box shows it.
    QPushButton* Answer(const char* name) {
        for (auto* dialog : run.Window().findChildren<shell::DialogBackground*>()) {
            if (dialog->isVisible() && dialog->findChild<QPushButton*>(name) != nullptr) {
                return dialog->findChild<QPushButton*>(name);
            }
        }
        return nullptr;
    }

    test::SampleWindowRun run{"qzr-sketch-pointer-ui"};
    pid::SorviPidView* view = nullptr;
    pid::sketch::SketchController* controller = nullptr;
};

TEST_F(SketchPointerUiTest, ACreateToggleShowsAPreviewAndAClickPlacesTheItemWhichADragMoves) {
    QAbstractButton* rectangle = Button("CreateSketchRectangle");
    QAbstractButton* circle = Button("CreateSketchCircle");
    ASSERT_NE(rectangle, nullptr);
    ASSERT_NE(circle, nullptr);
    Click("CreateSketchRectangle");
    EXPECT_EQ(controller->ItemType, SketchItemType::Rectangle);
    Click("CreateSketchCircle");
    EXPECT_EQ(controller->ItemType, SketchItemType::Circle);
    EXPECT_TRUE(circle->isChecked());
    EXPECT_FALSE(rectangle->isChecked()) << "one create toggle at a time";
    Click("CreateSketchRectangle");

    const Vector2 at = Paper(150, 225);
    MoveTo(at);
    MoveTo(at);
    BaseSketchItem* preview = pid::sketch::PreviewController::PreviewItem();
    ASSERT_NE(preview, nullptr) << "the item to be placed follows the pointer";
    EXPECT_NEAR(preview->Position().x, at.x, 2.0F);
    EXPECT_FALSE(controller->UnReDoManager()->CanUndo()) << "a preview is no step";

    ClickAt(at);
    const auto placed = Live(SketchItemType::Rectangle);
    ASSERT_EQ(placed.size(), 1U);
    EXPECT_NEAR(placed[0]->Position().x, at.x, 2.0F);
    EXPECT_NEAR(placed[0]->Position().y, at.y, 2.0F);
    EXPECT_EQ(controller->ItemType, SketchItemType::None) << "one item per create mode";
    EXPECT_FALSE(rectangle->isChecked());
    run.Frames(3);
    EXPECT_EQ(pid::sketch::PreviewController::PreviewItem(), nullptr);
    EXPECT_TRUE(controller->UnReDoManager()->CanUndo());
    // The outline is drawn: the middle of its top edge is no longer paper.
    const auto corners = placed[0]->VerticesWorld();
    ASSERT_GE(corners.size(), 2U);
    const Vector2 edge = (corners[0] + corners[1]) / 2.0F;
    EXPECT_TRUE(Shows(edge));

    // A drag from its edge takes it along: a symbol that can go into lines sits at the pointer. The
    // move is one step.
    const Vector2 start = placed[0]->Position();
    MoveTo(edge);

    QTest::mousePress(&run.View(), Qt::LeftButton, Qt::NoModifier, ToView(edge));
    run.Frames(2);
    for (int i = 1; i <= 5; ++i) {
        MoveTo(edge + Vector2{8.0F * i, 0});
    }
    QTest::mouseRelease(&run.View(), Qt::LeftButton, Qt::NoModifier, ToView(edge + Vector2{40, 0}));
    run.Frames(3);
    EXPECT_NEAR(placed[0]->Position().x, edge.x + 40.0F, 3.0F);
    EXPECT_NEAR(placed[0]->Position().y, edge.y, 3.0F);

    Click("HeaderSorviPid");
    Click("SketchItemUndo");
    auto back = Live(SketchItemType::Rectangle);
    ASSERT_EQ(back.size(), 1U);
    EXPECT_NEAR(back[0]->Position().x, start.x, 1.0F) << "undo puts it back where it was placed";
    Click("SketchItemUndo");
    EXPECT_TRUE(Live(SketchItemType::Rectangle).empty());
    Click("SketchItemRedo");
    EXPECT_EQ(Live(SketchItemType::Rectangle).size(), 1U);
}

TEST_F(SketchPointerUiTest, ARoutingLineIsClickedPointByPointInRightAnglesAndUndoneAndRedone) {
    Click("CreateSketchRouting");
    ASSERT_EQ(controller->ItemType, SketchItemType::Routing);
    const Vector2 from = Paper(100, 225);
    // 20 degrees above the horizontal: the segment runs horizontally.
    const Vector2 to = from + Vector2{110, 40};
    ClickAt(from);
    MoveTo(to);
    MoveTo(to);
    ClickAt(to);
    run.Frames(3);
    const auto lines = Live(SketchItemType::Routing);
    ASSERT_EQ(lines.size(), 1U);
    const auto vertices = lines[0]->VerticesWorld();
    ASSERT_EQ(vertices.size(), 2U);
    EXPECT_NEAR(vertices[0].x, from.x, 2.0F);
    EXPECT_NEAR(vertices[0].y, from.y, 2.0F);
    EXPECT_NEAR(vertices[1].x, to.x, 2.0F);
    EXPECT_NEAR(vertices[1].y, from.y, 2.0F) << "horizontal, at the first point's level";
    EXPECT_EQ(controller->ItemType, SketchItemType::None);
    EXPECT_EQ(controller->RoutingLine(), nullptr);
    EXPECT_FALSE(Button("CreateSketchRouting")->isChecked());
    ASSERT_NE(lines[0]->LinePath, nullptr);
    EXPECT_EQ(lines[0]->LinePath->OriginalVertices.size(), 2U) << "its line path is built from the clicks";

    Click("HeaderSorviPid");
    Click("SketchItemUndo");
    EXPECT_TRUE(Live(SketchItemType::Routing).empty());
    Click("SketchItemRedo");
    ASSERT_EQ(Live(SketchItemType::Routing).size(), 1U);
    EXPECT_EQ(Live(SketchItemType::Routing)[0]->VerticesWorld().size(), 2U);

    // A right click after the first point ends the create mode and records nothing more.
    const int steps = controller->UnReDoManager()->Snapshots().ChangeSetCount();
    Click("HeaderSorviPidSketch");
    Click("CreateSketchRouting");
    ClickAt(Paper(100, 300));
    ClickAt(Paper(120, 300), Qt::RightButton);
    EXPECT_EQ(controller->ItemType, SketchItemType::None);
    EXPECT_EQ(controller->RoutingLine(), nullptr);
    EXPECT_EQ(controller->UnReDoManager()->Snapshots().ChangeSetCount(), steps);
}

TEST_F(SketchPointerUiTest, ARoutingLineDrawnWithTheMouseIsHoveredOnItsPathAndNotBesideIt) {
    const Vector2 from = Paper(100, 225);
    const Vector2 to = Paper(260, 225);
    ASSERT_NO_FATAL_FAILURE(DrawLine(from, to));
    BaseSketchItem* line = Live(SketchItemType::Routing)[0];
    ASSERT_NE(line->LinePath, nullptr);
    ASSERT_NE(view->ElementHighlighter, nullptr);
    const float level = line->VerticesWorld().front().y;
    const Vector2 middle = {(from.x + to.x) / 2.0F, level};
    MoveTo(middle);
    MoveTo(middle);
    EXPECT_EQ(view->ElementHighlighter->LastMouseOverLinePath, line->LinePath) << "on the drawn path";
    const Vector2 beside = middle - Vector2{50, 50};
    MoveTo(beside);
    MoveTo(beside);
    EXPECT_NE(view->ElementHighlighter->LastMouseOverLinePath, line->LinePath) << "50 units beside it";
}

TEST_F(SketchPointerUiTest, AValveClickedOntoARoutingLineCutsItAndShowsItsBowTieInTheGap) {
    Across across;
    ASSERT_NO_FATAL_FAILURE(DrawAcrossPaper(across));
    const auto& [from, to, middle, line] = across;
    const float level = middle.y;
    EXPECT_TRUE(Shows(middle)) << "the line is drawn";

    QAbstractButton* toggle = Button("CreateSketchValve");
    ASSERT_NE(toggle, nullptr);
    Click("CreateSketchValve");
    ASSERT_EQ(controller->ItemType, SketchItemType::Valve);
    EXPECT_TRUE(toggle->isChecked());
    // The preview follows the pointer a little above the line; the click there puts the valve on it.
    const Vector2 near = middle + Vector2{0, 1};
    MoveTo(near);
    MoveTo(near);
    run.Frames(5);
    ClickAt(near);
    run.Frames(5);

    const auto valves = Live(SketchItemType::Valve);
    ASSERT_EQ(valves.size(), 1U);
    auto* valve = dynamic_cast<pid::sketch::ValveItem*>(valves[0]);
    ASSERT_NE(valve, nullptr);
    EXPECT_NEAR(valve->Position().x, near.x, 2.0F);
    EXPECT_NEAR(valve->Position().y, level, 0.01F) << "set onto the line";
    EXPECT_EQ(controller->ItemType, SketchItemType::None);
    EXPECT_FALSE(toggle->isChecked());

    const auto pieces = controller->ConnectedLines(*valve);
    ASSERT_EQ(pieces.size(), 2U) << "the line now ends at the valve and a new one starts there";
    EXPECT_EQ(line->ToItem, valve);
    const auto* after = pieces[0] == line ? pieces[1] : pieces[0];
    EXPECT_EQ(after->FromItem, valve);
    const float half = valve->Width / 2.0F * view->DrawingFactor / BaseSketchItem::ReferenceDrawingFactor;
    ASSERT_EQ(line->VerticesWorld().size(), 2U);
    EXPECT_NEAR(line->VerticesWorld().back().x, valve->Position().x - half, 0.01F);
    EXPECT_NEAR(after->VerticesWorld().front().x, valve->Position().x + half, 0.01F);
    EXPECT_NEAR(after->VerticesWorld().back().x, to.x, 2.0F);
    EXPECT_TRUE(controller->UnReDoManager()->CanUndo());

    // The picture: the bow tie's crossing and a point of one diagonal are drawn, and both pieces of
    // the line still show beyond it.
    run.Frames(5);
    const Vector2 centre = valve->Position();
    const auto outline = valve->VerticesWorld();
    ASSERT_EQ(outline.size(), 5U);
    EXPECT_TRUE(Shows(centre));
    EXPECT_TRUE(Shows((outline[0] + centre) / 2.0F)) << "half way along a diagonal";
    EXPECT_TRUE(Shows((from + line->VerticesWorld().back()) / 2.0F));
    EXPECT_TRUE(Shows((after->VerticesWorld().front() + to) / 2.0F));
    // Well above the valve the paper stays blank.
    EXPECT_FALSE(Drawn(centre + Vector2{0, 6 * half}));
}

TEST_F(SketchPointerUiTest, AValveInARoutingLineIsDraggedAlongItAndOffItAndEachDragIsOneStep) {
    Across across;
    ASSERT_NO_FATAL_FAILURE(DrawAcrossPaper(across));
    const auto& [from, to, middle, line] = across;
    const float level = middle.y;
    Click("CreateSketchValve");
    MoveTo(middle + Vector2{0, 1});
    MoveTo(middle + Vector2{0, 1});
    ClickAt(middle + Vector2{0, 1});
    run.Frames(5);
    const auto valves = Live(SketchItemType::Valve);
    ASSERT_EQ(valves.size(), 1U);
    BaseSketchItem* valve = valves[0];
    ASSERT_EQ(controller->ConnectedLines(*valve).size(), 2U);
    const float half = dynamic_cast<pid::sketch::ValveItem*>(valve)->Width / 2.0F * view->DrawingFactor /
                       BaseSketchItem::ReferenceDrawingFactor;
    // Pressed with nothing selected, so that no handle of a piece takes the press.
    const auto drag = [&](Vector2 start, Vector2 end) {
        ClickAt(Paper(180, 320));
        MoveTo(start);
        QTest::mousePress(&run.View(), Qt::LeftButton, Qt::NoModifier, ToView(start));
        run.Frames(2);
        for (int k = 1; k <= 5; ++k) {
            MoveTo(start + (end - start) * (static_cast<float>(k) / 5.0F));
        }
        QTest::mouseRelease(&run.View(), Qt::LeftButton, Qt::NoModifier, ToView(end));
        run.Frames(3);
    };

    // Pressed at its middle and dragged to the right a little above the line: it slides along the line
    // and both pieces end at its outline again.
    const Vector2 centre = valve->Position();
    const int steps = controller->ViewSnapshotManager().ChangeSetCount();
    drag(centre, centre + Vector2{30, 2});
    EXPECT_NEAR(valve->Position().x, centre.x + 30, 2.0F);
    EXPECT_NEAR(valve->Position().y, level, 0.01F) << "it stays on the line";
    auto pieces = controller->ConnectedLines(*valve);
    ASSERT_EQ(pieces.size(), 2U);
    pid::sketch::RoutingItem* incoming = pieces[0]->ToItem == valve ? pieces[0] : pieces[1];
    pid::sketch::RoutingItem* outgoing = incoming == pieces[0] ? pieces[1] : pieces[0];
    EXPECT_NEAR(incoming->VerticesWorld().back().x, valve->Position().x - half, 0.01F);
    EXPECT_NEAR(outgoing->VerticesWorld().front().x, valve->Position().x + half, 0.01F);
    EXPECT_NEAR(incoming->VerticesWorld().front().x, from.x, 2.0F);
    EXPECT_NEAR(outgoing->VerticesWorld().back().x, to.x, 2.0F);
    EXPECT_EQ(controller->ViewSnapshotManager().ChangeSetCount(), steps + 1) << "one step";
    EXPECT_TRUE(Shows(valve->Position()));

    // Undone, the valve and both pieces are back where the drag began.
    Click("HeaderSorviPid");
    Click("SketchItemUndo");
    run.Frames(3);
    valve = Live(SketchItemType::Valve).at(0);
    EXPECT_NEAR(valve->Position().x, centre.x, 0.01F);
    pieces = controller->ConnectedLines(*valve);
    ASSERT_EQ(pieces.size(), 2U);
    incoming = pieces[0]->ToItem == valve ? pieces[0] : pieces[1];
    EXPECT_NEAR(incoming->VerticesWorld().back().x, centre.x - half, 0.01F);

    // Dragged well off the line, it leaves it: the pieces are one line again.
    const Vector2 back = valve->Position();
    drag(back, back + Vector2{0, 8 * half});
    EXPECT_TRUE(controller->ConnectedLines(*valve).empty());
    const auto lines = Live(SketchItemType::Routing);
    ASSERT_EQ(lines.size(), 1U);
    const auto joined = lines[0]->VerticesWorld();
    EXPECT_NEAR(joined.front().x, from.x, 2.0F);
    EXPECT_NEAR(joined.back().x, to.x, 2.0F);
}

TEST_F(SketchPointerUiTest, ASymbolOfTheCatalogueIsChosenInTheSketchGroupAndPlacedWithAClick) {
    auto* catalogue = run.Window().findChild<QListWidget*>("SorviPidSymbolCatalogue");
    ASSERT_NE(catalogue, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return catalogue->count() == 2 && catalogue->isVisible(); }));
    EXPECT_EQ(catalogue->item(0)->text().toStdString(), "Gate Valve");
    QTest::mouseClick(catalogue->viewport(), Qt::LeftButton, Qt::NoModifier,
                      catalogue->visualItemRect(catalogue->item(0)).center());
    run.Frames(3);
    EXPECT_EQ(controller->ItemType, SketchItemType::CustomSymbol);
    EXPECT_EQ(controller->CustomSymbolFilePath, "SorviPidCatalogue/Valves/Gate%20Valve.svg");

    const Vector2 at = Paper(150, 300);
    MoveTo(at);
    MoveTo(at);
    ClickAt(at);
    pid::sketch::CustomSymbolItem* symbol = ArrangedSymbol();
    ASSERT_NE(symbol, nullptr) << "the symbol's file is read and the symbol arranged";
    EXPECT_EQ(controller->ItemType, SketchItemType::None);
    EXPECT_NEAR(symbol->Position().x, at.x, 2.0F);
    EXPECT_NEAR(symbol->Position().y, at.y, 2.0F);
    EXPECT_NEAR(symbol->Center().x, at.x, 2.0F) << "turned about its middle";
    EXPECT_TRUE(controller->UnReDoManager()->CanUndo());
    const auto& attributes = symbol->AttributeStore->Attributes();
    ASSERT_NE(attributes.find("Symbol_Name"), attributes.end());
    EXPECT_EQ(attributes.find("Symbol_Name")->second->Value(), std::optional<std::string>("Gate Valve"));
    // The picture: the crossing of its diagonals is drawn at the click.
    run.Frames(5);
    EXPECT_TRUE(Shows(symbol->Center()));
}

TEST_F(SketchPointerUiTest, ASymbolsLeaderLineEndsOnThePipeItIsPlacedAboveAndItsEndIsDraggedOffIt) {
    auto* catalogue = run.Window().findChild<QListWidget*>("SorviPidSymbolCatalogue");
    ASSERT_NE(catalogue, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return catalogue->count() == 2 && catalogue->isVisible(); }));
    QTest::mouseClick(catalogue->viewport(), Qt::LeftButton, Qt::NoModifier,
                      catalogue->visualItemRect(catalogue->item(1)).center());
    run.Frames(3);
    ASSERT_EQ(controller->CustomSymbolFilePath, "SorviPidCatalogue/Tags/Bubble.svg");

    // The sheet's first pipe runs along y = 250 of the file. The bubble is 20 high and its leader 80
    // long, so with the pointer 90 above the pipe the leader's end lies on it: the preview looks there.
    const Vector2 at = Paper(300, 160);
    // The preview is made first and follows the pointer in a later frame: the wait is for both.
    ASSERT_TRUE(run.RunUntil([&] {
        MoveTo(at);
        const auto* preview = pid::sketch::PreviewController::PreviewItem();
        return preview != nullptr && preview->LeaderLine != nullptr &&
               !preview->LeaderLine->OriginalVertices().empty() &&
               std::abs(preview->LeaderLine->OriginalVertices().front().x - at.x) <= 1.5F;
    })) << "the preview shows the bubble with its leader line at the pointer; there is "
        << [&] {
               const auto* preview = pid::sketch::PreviewController::PreviewItem();
               if (preview == nullptr)
                   return std::string("no preview");
               if (preview->LeaderLine == nullptr)
                   return std::string("a preview without a leader line");
               const auto& vertices = preview->LeaderLine->OriginalVertices();
               if (vertices.empty())
                   return std::string("a leader line without vertices");
               return "a leader line ending at x " + std::to_string(vertices.front().x) +
                      ", the pointer at x " + std::to_string(at.x) +
                      (preview->LeaderLine->Parent == preview ? ", of the preview" : ", of another item") +
                      (preview->LeaderLineRelatedObjectUid().IsEmpty() ? ", tied to no object"
                                                                       : ", tied to an object");
           }();
    const Vector2 end = pid::sketch::PreviewController::PreviewItem()->LeaderLine->OriginalVertices().front();
    EXPECT_NEAR(end.x, at.x, 1.5F);
    EXPECT_NEAR(end.y, Paper(300, 250).y, 0.5F);
    ClickAt(at);
    pid::sketch::CustomSymbolItem* symbol = ArrangedSymbol();
    ASSERT_NE(symbol, nullptr) << "the symbol's file is read and the symbol arranged";
    ASSERT_NE(symbol->LeaderLine, nullptr);
    const ElementIdentifier pipe = symbol->RelatedObjectId;
    ASSERT_NE(pipe, ElementIdentifier::Empty) << "the symbol refers to the pipe under its leader's end";
    EXPECT_TRUE(pid::sketch::CustomSymbolItem::IsSorviPidElement(pipe));
    const std::vector<Vector2> line = symbol->LeaderLine->OriginalVertices();
    ASSERT_EQ(line.size(), 2U);
    EXPECT_NEAR(line[0].y, Paper(300, 250).y, 0.5F) << "the end is on the pipe";
    EXPECT_NEAR(line[1].y, Paper(300, 170).y, 0.5F) << "the start is the bubble's lower edge";
    run.Frames(5);
    EXPECT_TRUE(Shows((line[0] + line[1]) / 2.0F)) << "the leader line is drawn";

    // Selected, the symbol shows one handle, at the leader's end; dragged off the pipe into blank paper,
    // the symbol refers to nothing, and the drag is a step of the history.
    // The bubble is an outline: it is taken by its edge.
    const auto box = BaseSketchItem::GetBoundingBox(symbol->VerticesWorld());
    ClickAt({box.min().x, box.center.y});
    run.Frames(4);
    ASSERT_EQ(view->SelectedElements().size(), 1U);
    ASSERT_EQ(*view->SelectedElements().begin(), symbol->ElementId);
    auto* snaps = pid::sketch::SnapController::GetController(view);
    ASSERT_EQ(snaps->SnapPoints().size(), 1U);
    EXPECT_EQ(snaps->SnapPoints()[0].Position, line[0]);
    const Vector2 blank = Paper(250, 120);
    QTest::mousePress(&run.View(), Qt::LeftButton, Qt::NoModifier, ToView(line[0]));
    run.Frames(2);
    MoveTo((line[0] + blank) / 2.0F);
    MoveTo(blank);
    QTest::mouseRelease(&run.View(), Qt::LeftButton, Qt::NoModifier, ToView(blank));
    run.Frames(4);
    EXPECT_NEAR(symbol->LeaderLine->OriginalVertices().front().x, blank.x, 1.0F);
    EXPECT_NEAR(symbol->LeaderLine->OriginalVertices().front().y, blank.y, 1.0F);
    EXPECT_EQ(symbol->RelatedObjectId, ElementIdentifier::Empty);
    EXPECT_TRUE(symbol->RelatedObjectUid().IsEmpty());
    ASSERT_TRUE(controller->UnReDoManager()->CanUndo());
}

TEST_F(SketchPointerUiTest, ASheetLineClickedAndBrokenWithTheButtonBecomesABreakLineAfterYes) {
    // The sheet's first pipe runs along y = 250 of the file from x = 40 to 500.
    const Vector2 on = Paper(300, 250);
    ClickAt(on);
    run.Frames(3);
    ASSERT_EQ(view->SelectedElements().size(), 1U) << "the click selects the pipe";
    const pid::ElementIdentifier pipe = *view->SelectedElements().begin();
    pid::SorviPidLinePath* path = view->ElementContainer->GetPath(pipe);
    ASSERT_NE(path, nullptr);
    const std::string pathName = path->sceneObject().name();

    // No leaves the pipe whole and selected.
    Click("SorviPidBreakLine");
    QPushButton* no = nullptr;
    ASSERT_TRUE(run.RunUntil([&] { return (no = Answer("NoButton")) != nullptr; })) << "the button asks";
    QTest::mouseClick(no, Qt::LeftButton);
    run.Frames(3);
    EXPECT_TRUE(Live(SketchItemType::BreakLine).empty());
    EXPECT_EQ(view->ElementContainer->GetPath(pipe), path);
    EXPECT_EQ(view->SelectedElements().count(pipe), 1U) << "the selection comes back";

    Click("SorviPidBreakLine");
    QPushButton* yes = nullptr;
    ASSERT_TRUE(run.RunUntil([&] { return (yes = Answer("YesButton")) != nullptr; }));
    QTest::mouseClick(yes, Qt::LeftButton);
    run.Frames(6);
    const auto made = Live(SketchItemType::BreakLine);
    ASSERT_EQ(made.size(), 1U);
    auto* breakLine = dynamic_cast<pid::sketch::BreakLineItem*>(made[0]);
    ASSERT_NE(breakLine, nullptr);
    EXPECT_EQ(breakLine->ParentId, pipe);
    EXPECT_EQ(breakLine->PathNames, std::vector<std::string>{pathName});
    EXPECT_EQ(breakLine->LinePath, path) << "the break line takes over the sheet's own path";
    EXPECT_EQ(view->ElementContainer->GetPath(breakLine->ElementId), path);
    EXPECT_EQ(view->SelectedElements(), pid::DrawingState::Selection{breakLine->ElementId})
        << "the new break line is selected";
    EXPECT_FALSE(controller->UnReDoManager()->CanUndo()) << "a break is not undone";
    EXPECT_TRUE(Shows(on)) << "the path is still drawn";

    // Breaking it again is refused with a message; OK gives the selection back.
    ClickAt(on);
    run.Frames(3);
    Click("SorviPidBreakLine");
    QPushButton* ok = nullptr;
    ASSERT_TRUE(run.RunUntil([&] { return (ok = Answer("OkButton")) != nullptr; })) << "cannot break";
    QTest::mouseClick(ok, Qt::LeftButton);
    run.Frames(3);
    EXPECT_EQ(Live(SketchItemType::BreakLine).size(), 1U);
}

// The P&ID menu's "Export SVG" writes the sheet's own file with what is sketched on it: a rectangle is one
// path more, and a break line adds nothing but gives the sheet's path it took over its own name. Python's
// XML reader reads the file back.
TEST_F(SketchPointerUiTest, ExportSvgWritesTheSheetWithItsSketchItemsAndABreakLineRenamesItsPath) {
    ClickAt(Paper(300, 250));
    run.Frames(3);
    ASSERT_EQ(view->SelectedElements().size(), 1U);
    const std::string sheetPath =
        view->ElementContainer->GetPath(*view->SelectedElements().begin())->sceneObject().name();
    Click("SorviPidBreakLine");
    QPushButton* yes = nullptr;
    ASSERT_TRUE(run.RunUntil([&] { return (yes = Answer("YesButton")) != nullptr; }));
    QTest::mouseClick(yes, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return Live(SketchItemType::BreakLine).size() == 1U; }));
    auto* breakLine = dynamic_cast<pid::sketch::BreakLineItem*>(Live(SketchItemType::BreakLine)[0]);
    ASSERT_NE(breakLine, nullptr);
    ASSERT_EQ(breakLine->ReplacedLinePathName, sheetPath);
    BaseSketchItem* box = controller->CreateSketchItem(SketchItemType::Rectangle, Paper(120, 120));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->LinePath, nullptr);
    run.Frames(2);

    const std::filesystem::path folder = run.Root / "exported";
    std::filesystem::create_directories(folder);
    platform::MiscDataRepository::SetLastFileBrowserPath(folder.string());
    Click("HeaderSorviPid");
    Click("SorviPidExportToSVG");
    shell::FileBrowser* browser = run.WaitForFileBrowser();
    ASSERT_NE(browser, nullptr) << "the command asks where the file goes";
    browser->FilenameInput->clear();
    QTest::keyClicks(browser->FilenameInput, "sheet");
    QTest::keyClick(browser->FilenameInput, Qt::Key_Return);
    const std::filesystem::path written = folder / "sheet.svg";
    QPushButton* ok = nullptr;
    ASSERT_TRUE(run.RunUntil([&] { return (ok = Answer("OkButton")) != nullptr; })) << "it says where";
    QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_TRUE(std::filesystem::exists(written));

    // The ids of the file's elements, one a line, as an independent reader sees them.
    int status = 0;
    const std::string ids = testing::RunCommand(
        "/usr/bin/python3 -c \"import sys, xml.etree.ElementTree as E; "
        "[print(e.get('id')) for e in E.parse(sys.argv[1]).iter() if e.get('id')]\" '" +
            written.string() + "'",
        status);
    ASSERT_EQ(status, 0) << ids;
    std::vector<std::string> lines;
    std::istringstream in(ids);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    const auto count = [&](const std::string& id) { return std::count(lines.begin(), lines.end(), id); };
    EXPECT_EQ(count(breakLine->SvgId()), 1) << ids;
    if (breakLine->SvgId() != sheetPath) {
        EXPECT_EQ(count(sheetPath), 0) << "the sheet's path carries the break line's name now\n" << ids;
    }
    EXPECT_EQ(count(box->LinePath->name()), 1) << "the rectangle is one path of the file\n" << ids;
}

}  // namespace
}  // namespace qzr::app
