// The sketch group of the sheet menu in the running window: a layer made from the name field and listed,
// a rectangle placed on it and seen in the window's picture, the layer renamed and deleted with its items
// after the question is answered.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include "annotations/sheets/CommentSVGObject.h"
#include "annotations/sheets/PIDSketchObject.h"
#include "annotations/sheets/SvgCommentManager.h"
#include "annotations/ui/CommentsPanel.h"
#include "app/ui/WindowTestSupport.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/render/Camera.h"
#include "pid/annotate/SvgComment.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/ViewLoadManager.h"
#include "pid/repositories/SorviPidRepository.h"
#include "pid/sketch/EquipmentItem.h"
#include "pid/sketch/RoutingItem.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/sketch/SketchItems.h"
#include "pid/sketch/SorviPidLayerItem.h"
#include "pid/sketch/SorviPidLayerManager.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidView.h"
#include "shell/ui/CloseMessageManager.h"
#include "shell/ui/ColorSetter.h"
#include "shell/ui/DialogFrame.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"

namespace qzr::annotations {
namespace {

// Drives the sheet menu's sketch tools with simulated clicks and keys in a running window, then
// checks the outcome in the item list, the layers, the object tree and the pixels of a grabbed
// picture. SetUp opens a sheet and expands the sketch group, and the helpers all work on the view
// it stored. Sheet points pass through that view's camera to become widget or picture pixels.
// Input is followed by a few frames, or by a polled condition, before the result is read. A fatal
// failure inside a helper ends only that helper, so tests wrap Place and ClickUndo in
// ASSERT_NO_FATAL_FAILURE.
class SheetSketchUiTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so the tests use view without checking
    // it. The header is a toggle: the single click opens the group only because it starts out
    // closed.
    void SetUp() override {
        view = run.OpenFirstSheetInTheWholeWidth();
        ASSERT_NE(view, nullptr);
        auto* header = run.Window().findChild<QAbstractButton*>("HeaderSorviPidSketch");
        ASSERT_NE(header, nullptr);
        QTest::mouseClick(header, Qt::LeftButton);
        run.Frames(3);
    }
    void Click(const char* name) { run.ClickShownButton(name); }
    // The sketch undo button of the sheets group, opened when it is closed.
    void ClickUndo() {
        auto* undo = run.Window().findChild<QAbstractButton*>("SketchItemUndo");
        ASSERT_NE(undo, nullptr);
        auto* sheetsHeader = run.Window().findChild<QAbstractButton*>("HeaderSorviPid");
        // findChild also finds hidden widgets, so a button that was found may still sit in a
        // closed group. The header is clicked only while the button is hidden, as a click on an
        // open group would be the wrong way round.
        if (sheetsHeader != nullptr && !undo->isVisible()) {
            QTest::mouseClick(sheetsHeader, Qt::LeftButton);
            run.Frames(3);
        }
        Click("SketchItemUndo");
        run.Frames(2);
    }
    // The field is cleared first, as typed keys would otherwise join the name left from an earlier
    // step. With an empty text no key is sent and the field stays empty, which the empty-name
    // check relies on.
    void TypeLayerName(const QString& text) {
        auto* field = run.Window().findChild<QLineEdit*>("SorviPidLayerName");
        ASSERT_NE(field, nullptr);
        field->clear();
        QTest::keyClicks(field, text);
    }
    // Gives the row texts in list order. A list widget that can't be found reads the same as one
    // without rows.
    QStringList ListedLayers() {
        QStringList out;
        auto* list = run.Window().findChild<QListWidget*>("SorviPidLayerList");
        for (int i = 0; list != nullptr && i < list->count(); ++i) {
            out << list->item(i)->text();
        }
        return out;
    }
    // Finds a button by name in a visible dialog. Different dialogs use the same button names, so
    // hidden ones are passed over. It looks once and doesn't wait: callers check for null or poll
    // it with RunUntil.
    QPushButton* Answer(const char* name) {
        for (auto* dialog : run.Window().findChildren<shell::DialogBackground*>()) {
            if (dialog->isVisible() && dialog->findChild<QPushButton*>(name) != nullptr) {
                return dialog->findChild<QPushButton*>(name);
            }
        }
        return nullptr;
    }
    // The window's colour where a sheet point (y up) is shown.
    QColor At(math::types::Vector2 p) {
        // The camera counts y up from the bottom of the view and the picture counts rows down from
        // the top. In a view 600 pixels high, y 0 is row 599 and y 599 is row 0. The view's offset
        // is added because the whole window is grabbed. The point must lie inside the picture, as
        // pixelColor has no valid colour outside it.
        const auto s = view->SorviPidCamera->WorldToScreenPoint({p.x, p.y, 0});
        const engine::EngineView& engineView = run.View();
        const QPoint origin = engineView.mapTo(&run.Window(), QPoint(0, 0));
        const QImage shot = run.Window().grab().toImage();
        return shot.pixelColor(origin.x() + static_cast<int>(s.x),
                               origin.y() + engineView.height() - 1 - static_cast<int>(s.y));
    }

    // Where a sheet point (y up) is in the engine view's widget.
    QPoint ToView(math::types::Vector2 p) {
        const auto s = view->SorviPidCamera->WorldToScreenPoint({p.x, p.y, 0});
        // The same turn of y as for reading a colour, but without the view's offset in the window,
        // since the mouse events are sent to the view itself.
        return {static_cast<int>(s.x), run.View().height() - 1 - static_cast<int>(s.y)};
    }
    void MoveTo(math::types::Vector2 p) {
        QTest::mouseMove(&run.View(), ToView(p));
        run.Frames(2);
    }
    // The pointer is brought to the point before the button goes down. Press and release are sent
    // apart with a frame between them, so that code looking at the button once a frame sees it
    // held; a single mouseClick would send both before the next frame.
    void ClickAt(math::types::Vector2 p, Qt::MouseButton button = Qt::LeftButton) {
        MoveTo(p);
        QTest::mousePress(&run.View(), button, Qt::NoModifier, ToView(p));
        run.Frames(1);
        QTest::mouseRelease(&run.View(), button, Qt::NoModifier, ToView(p));
        run.Frames(2);
    }
    // An item placed with its create toggle: the toggle, then a click at the middle of the view, or, for a
    // later item, a quarter of the view further right for each `slot`, clear of the items placed before
    // (a click on an item's snap point would start a routing line from it).
    void Place(const char* toggle, int slot = 0) {
        // Counted before the toggle is clicked, so that the wait at the end sees the new item as a
        // rise in the number.
        const std::size_t before = LiveItems();
        Click(toggle);
        const auto p = view->SorviPidCamera->transform().position();
        // Size times aspect is half the view's width, and half of that is a quarter. With size 100
        // and aspect 1.6 the quarter is 80: slot 0 is the middle, slot 1 lies 80 to the right, and
        // slot 2 would already be on the view's right edge.
        const float quarter =
            view->SorviPidCamera->orthographicSize() * view->SorviPidCamera->aspect() / 2.0F;
        const math::types::Vector2 at{p.x + quarter * static_cast<float>(slot), p.y};
        // Moving to the same point twice gives the create tool four frames with the pointer in
        // place before the click.
        MoveTo(at);
        MoveTo(at);
        ClickAt(at);
        ASSERT_TRUE(run.RunUntil([&] { return LiveItems() > before; })) << toggle;
        run.Frames(2);
    }
    // A new sketch of the object tree, open for editing.
    std::shared_ptr<PIDSketchObject> EditedSketch(const std::string& name) {
        // Null comes back when there is no tree or the new object isn't a sketch, so callers
        // assert the result before using it.
        auto* tree = core::InstanceLocator::Resolve<trees::TreeManager>();
        if (tree == nullptr) {
            return nullptr;
        }
        auto sketch = std::dynamic_pointer_cast<PIDSketchObject>(
            tree->AddNewObject(tree->DocumentRoot(), trees::ObjectTypes::PIDSketch, name));
        // Adding the object may already have opened it for editing; Edit is called only when it
        // hasn't.
        if (sketch != nullptr && !sketch->CurrentlyEdited()) {
            sketch->Edit();
        }
        run.Frames(3);
        return sketch;
    }
    // A destroyed item can still be in the list, so it is left out of the number: two items with
    // one destroyed count as 1. Otherwise its later removal could cancel out the rise that Place
    // waits for.
    std::size_t LiveItems() {
        std::size_t count = 0;
        for (auto* item : pid::sketch::SorviPidSketchItems::Of(*view).Items()) {
            count += item->isDestroyed() ? 0 : 1;
        }
        return count;
    }
    // Collects the live rectangles afresh at each call, in the order of the item list. The
    // pointers are borrowed from the sheet's items and must not be used once an item has been
    // deleted.
    std::vector<pid::sketch::RectangleItem*> Rectangles() {
        std::vector<pid::sketch::RectangleItem*> out;
        for (auto* item : pid::sketch::SorviPidSketchItems::Of(*view).Items()) {
            if (auto* r = dynamic_cast<pid::sketch::RectangleItem*>(item);
                r != nullptr && !r->isDestroyed()) {
                out.push_back(r);
            }
        }
        return out;
    }

    // gtest makes a new fixture object for each test, so each one gets a run of its own,
    // constructed before SetUp uses it.
    app::test::SampleWindowRun run{"qzr-sheet-sketch-ui"};
    pid::SorviPidView* view = nullptr;
};

TEST_F(SheetSketchUiTest, ALayerIsMadeListedDrawnOnRenamedAndDeleted) {
    TypeLayerName("Pumps");
    Click("SorviPidCreateLayer");
    EXPECT_EQ(ListedLayers(), QStringList{"Pumps"});
    // Differs from the existing layer only in its case and must still be refused, so layer names
    // are compared without regard to case. The list is read again after the dialog to see that no
    // second row was added.
    TypeLayerName("pumps");
    Click("SorviPidCreateLayer");
    QPushButton* ok = Answer("OkButton");
    ASSERT_NE(ok, nullptr) << "a repeated name is refused";
    QTest::mouseClick(ok, Qt::LeftButton);
    run.Frames(3);
    EXPECT_EQ(ListedLayers(), QStringList{"Pumps"});

    ASSERT_NO_FATAL_FAILURE(Place("CreateSketchRectangle"));
    auto* layers = pid::sketch::SorviPidLayerManager::GetLayerManager(view);
    ASSERT_NE(layers, nullptr);
    auto* pumps = layers->GetLayer("Pumps");
    ASSERT_NE(pumps, nullptr);
    // A reference, not a copy: the check at the end of the test reads the list as it is after the
    // layer is deleted. That check wants the list itself empty, so an item merely marked as
    // destroyed would fail it.
    const auto& items = pid::sketch::SorviPidSketchItems::Of(*view).Items();
    pid::sketch::RectangleItem* rectangle = nullptr;
    for (auto* item : items) {
        if (auto* r = dynamic_cast<pid::sketch::RectangleItem*>(item)) {
            rectangle = r;
        }
    }
    ASSERT_NE(rectangle, nullptr);
    EXPECT_EQ(rectangle->Layer, pumps) << "placed on the active layer";
    run.Frames(3);
    const auto corners = rectangle->VerticesWorld();
    // The middle of the side between the first two corners, for (0, 0) and (10, 0) the point (5,
    // 0). It lies on the outline, away from the corners, and doesn't depend on the rectangle being
    // filled.
    const math::types::Vector2 topEdge = (corners[0] + corners[1]) / 2.0F;
    const QColor edge = At(topEdge);
    // The three channels are summed, so the limit of 384 means an average below 128. The check for
    // the hidden outline asks for more than 600, an average above 200; a colour in between passes
    // neither.
    EXPECT_LT(edge.red() + edge.green() + edge.blue(), 3 * 128) << "the outline is drawn";

    // The layer's row has a check box that hides its items and shows them again.
    auto* list = run.Window().findChild<QListWidget*>("SorviPidLayerList");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 1);
    ASSERT_EQ(list->item(0)->checkState(), Qt::Checked);
    // The item's rectangle is in the coordinates of the list's viewport, which is why the click
    // goes to the viewport and not to the list.
    const QRect row = list->visualItemRect(list->item(0));
    // Aims at the middle of the check box, with 3 pixels for the margin before it: an indicator 16
    // wide in a row starting at 0 gives x = 11. A click further right would land on the row's text
    // and leave the box as it was.
    const QPoint box(row.left() + list->style()->pixelMetric(QStyle::PM_IndicatorWidth) / 2 + 3,
                     row.center().y());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, box);
    run.Frames(3);
    EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(pumps->Visible());
    const QColor hidden = At(topEdge);
    EXPECT_GT(hidden.red() + hidden.green() + hidden.blue(), 3 * 200) << "the outline is hidden";
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, box);
    run.Frames(3);
    EXPECT_TRUE(pumps->Visible());
    const QColor shown = At(topEdge);
    EXPECT_LT(shown.red() + shown.green() + shown.blue(), 3 * 128) << "and drawn again";

    TypeLayerName("Valves");
    // Takes the new name from the same field that names new layers and applies it to the active
    // layer. The list must then hold the new name alone, not both.
    Click("SorviPidEditLayerName");
    EXPECT_EQ(ListedLayers(), QStringList{"Valves"});

    // Only raises the question; the layer and its items go once it is answered with yes.
    Click("ResetLayer");
    QPushButton* yes = Answer("YesButton");
    ASSERT_NE(yes, nullptr);
    QTest::mouseClick(yes, Qt::LeftButton);
    run.Frames(5);
    EXPECT_TRUE(ListedLayers().isEmpty());
    EXPECT_TRUE(items.empty()) << "its rectangle went with it";
}

// A comment written on a sketch item goes with the item's layer, and with its row in the object tree;
// the tree's undo brings both back, as it does for a comment that went with its deleted item.
TEST_F(SheetSketchUiTest, DeletingALayerDeletesTheCommentsOnItsItemsAndTheTreesUndoBringsThemBack) {
    TypeLayerName("Pumps");
    Click("SorviPidCreateLayer");
    ASSERT_NO_FATAL_FAILURE(Place("CreateSketchRectangle"));
    ASSERT_EQ(Rectangles().size(), 1U);
    pid::sketch::RectangleItem* rectangle = Rectangles().front();
    auto* sheets = core::InstanceLocator::Resolve<annotations::SvgCommentManager>();
    auto* tree = core::InstanceLocator::Resolve<trees::TreeManager>();
    ASSERT_NE(sheets, nullptr);
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(run.PressCommentKeyOn(rectangle->ElementId));
    auto* panel = run.Window().findChild<annotations::CommentsPanel*>("CommentsPanel");
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return panel->isVisible() && panel->InputComment()->hasFocus(); }));
    QTest::keyClicks(panel->InputComment(), "Pump to be moved");
    Click("AddCommentButton");
    ASSERT_EQ(sheets->Comments().size(), 1U);
    // The id is kept because the comment object goes with the layer and undo may bring back
    // another one. The pointer fetched below is used only before the deletion, and later checks
    // look the comment up by this id.
    const core::Guid id = sheets->Comments().back()->ObjectId;
    pid::annotate::SvgComment* comment = sheets->Find(id);
    ASSERT_NE(comment, nullptr);
    ASSERT_EQ(comment->RelatedObjectId, rectangle->ElementId) << "the comment is on the rectangle";
    // Looks in the object tree, which is separate from the sheet's own list of comments. Deletion
    // has to reach both and undo has to restore both.
    const auto inTree = [&] {
        return tree->FindObject<annotations::CommentSVGObject>(
                   [&](const annotations::CommentSVGObject& o) { return o.ObjectId() == id; }) != nullptr;
    };
    ASSERT_TRUE(inTree());

    Click("ResetLayer");
    QPushButton* yes = nullptr;
    // The assignment inside the condition keeps the button found by the last poll, so it can be
    // clicked without another search.
    ASSERT_TRUE(run.RunUntil([&] { return (yes = Answer("YesButton")) != nullptr; }));
    QTest::mouseClick(yes, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return ListedLayers().isEmpty(); }));
    run.Frames(2);
    EXPECT_TRUE(Rectangles().empty());
    // The texts of these two checks are printed on failure and so name the wrong outcome. What is
    // expected is that the comment is gone.
    EXPECT_EQ(sheets->Find(id), nullptr) << "the comment on the rectangle stays on the sheet";
    EXPECT_FALSE(inTree()) << "the comment on the rectangle stays in the object tree";

    ASSERT_TRUE(tree->CanUndo());
    tree->Undo();
    ASSERT_TRUE(run.RunUntil([&] { return sheets->Find(id) != nullptr; })) << "undo brings the comment back";
    EXPECT_TRUE(inTree());
    EXPECT_EQ(sheets->Find(id)->TextContent(), "Pump to be moved");
}

TEST_F(SheetSketchUiTest, ASelectedRectangleIsCopiedFollowsThePointerAndIsPutDownWithAClick) {
    ASSERT_NO_FATAL_FAILURE(Place("CreateSketchRectangle"));
    ASSERT_EQ(Rectangles().size(), 1U);
    pid::sketch::RectangleItem* source = Rectangles().front();
    view->State().UpdateSelection({source->ElementId}, true);
    run.Frames(2);

    Click("SorviPidCopy");
    // Sheet y points up, so this is 60 to the right and 40 down: a source at (100, 100) gives
    // (160, 60). The distance lets the copy's position be told from the source's.
    const math::types::Vector2 target = source->Position() + math::types::Vector2{60, -40};
    MoveTo(target);
    MoveTo(target);
    auto rectangles = Rectangles();
    ASSERT_EQ(rectangles.size(), 2U) << "the copy is made and follows the pointer";
    // The order of the two in the item list isn't relied on; the copy is whichever isn't the
    // source.
    pid::sketch::RectangleItem* copy = rectangles[0] == source ? rectangles[1] : rectangles[0];
    // The pointer is sent at whole pixels, with the fraction cut off, so the position read back
    // can miss the target slightly. The tolerance of 2 sheet units allows for that.
    EXPECT_NEAR(copy->Position().x, target.x, 2.0F);
    EXPECT_NEAR(copy->Position().y, target.y, 2.0F);
    EXPECT_NE(copy->ObjectId(), source->ObjectId());

    ClickAt(target);
    run.Frames(3);
    // Still two: the click puts the moving copy down and doesn't make a third rectangle.
    EXPECT_EQ(Rectangles().size(), 2U);
    EXPECT_NEAR(copy->Position().x, target.x, 2.0F) << "put down where the click was";
    const auto copied = copy->VerticesWorld();
    const QColor edge = At((copied[0] + copied[1]) / 2.0F);
    EXPECT_LT(edge.red() + edge.green() + edge.blue(), 3 * 128) << "the copy is drawn";

    // Undo takes the paste away as one step.
    ASSERT_NO_FATAL_FAILURE(ClickUndo());
    EXPECT_EQ(Rectangles().size(), 1U);
    EXPECT_EQ(Rectangles().front(), source);
}

TEST_F(SheetSketchUiTest, ASelectedSlantedSheetLineIsCopiedAsEquipmentAndPutDownWithAClick) {
    // A line of the sheet itself with slanted strokes.
    ASSERT_NE(view->ElementContainer, nullptr);
    const pid::SorviPidLinePath* source = nullptr;
    pid::ElementIdentifier sourceId;
    for (const auto& id : view->ElementContainer->AllElementIdentifiers()) {
        const pid::SorviPidLinePath* path = view->ElementContainer->GetPath(id);
        // Two vertices are the least that will do, since the first stroke is measured below from
        // vertices 0 and 1. The search stops at the first path that fits.
        if (path != nullptr && path->OriginalVertices.size() >= 2 &&
            !pid::sketch::RoutingItem::CheckVectices(path->OriginalVertices)) {
            source = path;
            sourceId = id;
            break;
        }
    }
    ASSERT_NE(source, nullptr) << "the sample sheet has a slanted line";
    const auto equipment = [this] {
        std::vector<pid::sketch::EquipmentItem*> out;
        for (auto* item : pid::sketch::SorviPidSketchItems::Of(*view).Items()) {
            if (auto* e = dynamic_cast<pid::sketch::EquipmentItem*>(item);
                e != nullptr && !e->isDestroyed()) {
                out.push_back(e);
            }
        }
        return out;
    };
    // Starting from none, the single item found after the paste must be the copy.
    ASSERT_TRUE(equipment().empty());
    // Dropped below its source, the copy's first stroke crosses empty sheet.
    const math::types::Vector2 target = source->OriginalVertices.front() + math::types::Vector2{0, -60};
    // The copy's position matches the source's first vertex. For a source from (10, 100) to (30,
    // 120) the target is (10, 40) and the middle of the copied stroke is (20, 50).
    const math::types::Vector2 strokeMiddle =
        target + (source->OriginalVertices[1] - source->OriginalVertices[0]) / 2.0F;
    const auto dark = [this](math::types::Vector2 p) {
        const QColor c = At(p);
        return c.red() + c.green() + c.blue() < 3 * 128;
    };
    // Without this check, a dark pixel after the paste could belong to the sheet's own drawing and
    // prove nothing about the copy.
    ASSERT_FALSE(dark(strokeMiddle)) << "nothing drawn there before the paste";
    view->State().UpdateSelection({sourceId}, true);
    run.Frames(2);

    Click("SorviPidCopy");
    MoveTo(target);
    MoveTo(target);
    ASSERT_EQ(equipment().size(), 1U) << "the line is copied as equipment and follows the pointer";
    pid::sketch::EquipmentItem* copy = equipment().front();
    EXPECT_NEAR(copy->Position().x, target.x, 2.0F);
    EXPECT_NEAR(copy->Position().y, target.y, 2.0F);
    EXPECT_EQ(copy->Vertices.size(), source->OriginalVertices.size());
    ASSERT_NE(copy->LinePath, nullptr);
    EXPECT_EQ(copy->LinePath->OriginalMoveOp, source->OriginalMoveOp) << "its sub paths as on the sheet";

    ClickAt(target);
    run.Frames(3);
    ASSERT_EQ(equipment().size(), 1U);
    EXPECT_NEAR(copy->Position().x, target.x, 2.0F) << "put down where the click was";
    EXPECT_NEAR(copy->Position().y, target.y, 2.0F);
    // Drawn in the next frames the view renders (a busy machine may render them later).
    EXPECT_TRUE(run.RunUntil([&] { return dark(strokeMiddle); })) << "the copy is drawn";
    EXPECT_TRUE(view->State().CurrentSelection()->empty()) << "the selection is cleared after the drop";

    ASSERT_NO_FATAL_FAILURE(ClickUndo());
    EXPECT_TRUE(equipment().empty()) << "undo takes the paste away";
}

TEST_F(SheetSketchUiTest, TheSketchOpenForEditingIsNamedInItsLayerColourAndRecolouredFromItsPanel) {
    const auto sketch = EditedSketch("Valves");
    ASSERT_NE(sketch, nullptr);
    auto* label = run.Window().findChild<QLabel*>("SorviPidActiveLayer");
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    const std::string sheetName = view->Drawing()->DisplayName.value_or("");
    // The label is filled in once the sketch's sheet and layer are there.
    EXPECT_TRUE(run.RunUntil([&] { return label->text().toStdString() == "Valves (" + sheetName + ")"; }))
        << label->text().toStdString();

    // An empty name makes no layer: the user is told so.
    const std::size_t layersBefore =
        pid::sketch::SorviPidLayerManager::GetLayerManager(view)->SorviPidLayers().size();
    TypeLayerName("");
    Click("SorviPidCreateLayer");
    QPushButton* ok = Answer("OkButton");
    ASSERT_NE(ok, nullptr) << "an empty layer name is refused";
    // All labels of all dialogs are searched, but only visible dialogs count, so a hidden one with
    // the same text doesn't pass the check.
    bool told = false;
    for (auto* dialog : run.Window().findChildren<shell::DialogBackground*>()) {
        for (auto* text : dialog->findChildren<QLabel*>()) {
            told = told ||
                   (dialog->isVisible() && text->text().contains("The name of the layer can't be empty"));
        }
    }
    EXPECT_TRUE(told);
    QTest::mouseClick(ok, Qt::LeftButton);
    run.Frames(3);
    EXPECT_EQ(pid::sketch::SorviPidLayerManager::GetLayerManager(view)->SorviPidLayers().size(),
              layersBefore);

    // New items go on the sketch's own layer.
    ASSERT_NO_FATAL_FAILURE(Place("CreateSketchRectangle"));
    ASSERT_EQ(Rectangles().size(), 1U);
    pid::sketch::RectangleItem* rectangle = Rectangles().front();
    ASSERT_NE(sketch->Layer(), nullptr);
    EXPECT_EQ(rectangle->Layer, sketch->Layer());

    // A swatch of the sketch's colour panel colours its layer, its items and the label, and the sketch
    // keeps the colour.
    auto* panel = run.Window().findChild<QWidget*>("PidSketchColorPanel");
    ASSERT_NE(panel, nullptr);
    const auto swatches = shell::ColorSetter::SwatchColors();
    // The swatch is found by its colour, not by a fixed place: (0.8, 0.2, 0.2) qualifies, (0.9,
    // 0.5, 0.1) has too much green. It stays -1 when none fits, which is checked before it serves
    // as an index.
    int chosen = -1;
    for (std::size_t i = 0; i < swatches.size(); ++i) {
        if (swatches[i].r > 0.5F && swatches[i].g < 0.3F && swatches[i].b < 0.3F) {
            chosen = static_cast<int>(i);
            break;
        }
    }
    ASSERT_GE(chosen, 0) << "a red swatch";
    // The button's name is built from the index, so index 4 looks for Swatch4. This needs the
    // panel to number its buttons in the order of SwatchColors.
    auto* swatch = panel->findChild<QAbstractButton*>(QString("Swatch%1").arg(chosen));
    ASSERT_NE(swatch, nullptr);
    QTest::mouseClick(swatch, Qt::LeftButton);
    run.Frames(3);
    const math::types::Color red = swatches[static_cast<std::size_t>(chosen)];
    EXPECT_EQ(sketch->Layer()->Color, red);
    EXPECT_EQ(rectangle->Color, red);
    ASSERT_TRUE(sketch->GetSketchConfig()->SketchColor.has_value());
    EXPECT_EQ(*sketch->GetSketchConfig()->SketchColor, red);
    // A plain text search, so the style sheet must write the colour as QColor names it, in
    // lower-case hex: (0.8, 0.2, 0.2) is #cc3333.
    EXPECT_NE(label->styleSheet().indexOf(QColor::fromRgbF(red.r, red.g, red.b).name()), -1)
        << "the label shows the layer's colour";
    // White, grey and black have equal channels and can't pass a lead of 60 of red over green, so
    // a dark outline isn't taken for a red one.
    const QColor edge = At((rectangle->VerticesWorld()[0] + rectangle->VerticesWorld()[1]) / 2.0F);
    EXPECT_GT(edge.red(), edge.green() + 60) << "the outline is drawn red";

    // Another sheet in front and this one again: the sketch is still the one drawn into.
    auto* repository = core::InstanceLocator::Resolve<pid::SorviPidRepository>();
    const auto sheets = repository->GetAllDrawings();
    ASSERT_GE(sheets.size(), 2U);
    auto* loader = core::InstanceLocator::Resolve<pid::SorviPidController>()->ViewLoadManager();
    bool opened = false;
    loader->OpenPid(
        sheets[1], [&] { opened = true; }, std::nullopt);
    ASSERT_TRUE(run.RunUntil([&] { return opened; }));
    // Reset before the second opening, or the wait after it would end at once on the first one's
    // result. Both callbacks write to this local, so each is waited for.
    opened = false;
    loader->OpenPid(
        view->Drawing(), [&] { opened = true; }, std::nullopt);
    ASSERT_TRUE(run.RunUntil([&] { return opened; }));
    run.Frames(3);
    // Coming back must give the same view object, as the helpers go on using the camera and items
    // of the stored pointer.
    ASSERT_EQ(core::InstanceLocator::Resolve<pid::SorviPidController>()->CurrentView(), view);
    EXPECT_TRUE(sketch->GetSketchConfig()->IsCurrentlyInEditMode);
    ASSERT_NO_FATAL_FAILURE(Place("CreateSketchCircle", 1));
    // Matches the live circle to the sketch's descriptors by object id; being on the sheet alone
    // isn't enough.
    bool joined = false;
    for (const auto* item : pid::sketch::SorviPidSketchItems::Of(*view).Items()) {
        if (item->Type == pid::sketch::SketchItemType::Circle && !item->isDestroyed()) {
            for (const auto& d : sketch->GetSketchConfig()->Descriptors) {
                joined = joined || d->ObjectId == item->ObjectId();
            }
        }
    }
    EXPECT_TRUE(joined) << "an item drawn after coming back joins the sketch";

    // A new item has the attributes of every sketch item: its id, its name, that it is one, its sheet.
    const pid::sketch::BaseSketchItem* circle = nullptr;
    for (const auto* item : pid::sketch::SorviPidSketchItems::Of(*view).Items()) {
        circle = item->Type == pid::sketch::SketchItemType::Circle && !item->isDestroyed() ? item : circle;
    }
    ASSERT_NE(circle, nullptr);
    ASSERT_NE(circle->AttributeStore, nullptr);
    // A missing attribute and one without a value give different texts, so a failed comparison
    // shows which of the two it was.
    const auto value = [&](const std::string& key) {
        const auto& attributes = circle->AttributeStore->Attributes();
        const auto found = attributes.find(key);
        return found != attributes.end() && found->second ? found->second->Value().value_or("(empty)")
                                                          : std::string("(none)");
    };
    EXPECT_EQ(value("Name"), "Circle " + std::to_string(circle->ElementId.Id()));
    EXPECT_EQ(value("SketchItem"), "true");
    EXPECT_EQ(value("SP_ID").size(), 32U) << value("SP_ID");
    EXPECT_EQ(value("Drawing_NAME"), sheetName);
}

// Drawing on a sheet with no sketch in the object tree makes one: the rectangle goes on its layer, the
// project file holds it, and closing with it unsaved asks first.
TEST_F(SheetSketchUiTest, DrawingOnASheetMakesASketchOfTheTreeThatIsSavedAndAskedAboutOnClosing) {
    auto* tree = core::InstanceLocator::Resolve<trees::TreeManager>();
    ASSERT_NE(tree, nullptr);
    const auto sketches = [tree] {
        std::vector<std::shared_ptr<annotations::PIDSketchObject>> out;
        for (const auto& object : tree->GetObjectList()) {
            if (auto sketch = std::dynamic_pointer_cast<annotations::PIDSketchObject>(object)) {
                out.push_back(sketch);
            }
        }
        return out;
    };
    // Only with no sketch in the tree beforehand does the one found after the drawing show that
    // the drawing made it.
    ASSERT_TRUE(sketches().empty());
    ASSERT_NO_FATAL_FAILURE(Place("CreateSketchRectangle"));
    ASSERT_EQ(Rectangles().size(), 1U);
    ASSERT_EQ(sketches().size(), 1U) << "the drawing made a sketch object";
    const auto sketch = sketches().front();
    ASSERT_NE(sketch->Layer(), nullptr);
    EXPECT_EQ(Rectangles().front()->Layer, sketch->Layer()) << "on the sketch's layer";
    // A second item goes into the same sketch.
    ASSERT_NO_FATAL_FAILURE(Place("CreateSketchCircle", 1));
    run.Frames(3);
    EXPECT_EQ(sketches().size(), 1U);
    const auto items = sketch->GetSketchItems();
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const auto* item) {
        return item->Type == pid::sketch::SketchItemType::Circle;
    }));
    EXPECT_TRUE(tree->HasPendingChanges());

    // A project file written now holds the sketch, whose configuration has the rectangle.
    auto* projects = core::InstanceLocator::Resolve<trees::SaveLoadManager>();
    ASSERT_NE(projects, nullptr);
    std::vector<trees::ObjectPtr> written;
    // The project is written to memory, and the objects that went into it are collected in the
    // list. The sketch still counts as unsaved afterwards, as the question on closing further down
    // depends on it.
    EXPECT_FALSE(projects->SaveToBytes(tree->DocumentRoot(), &written).empty());
    EXPECT_NE(std::find(written.begin(), written.end(), sketch), written.end()) << "the sketch is written";
    const auto& descriptors = sketch->GetSketchConfig()->Descriptors;
    EXPECT_TRUE(std::any_of(descriptors.begin(), descriptors.end(), [](const auto& d) {
        return d && d->Type == pid::sketch::SketchItemType::Rectangle;
    }));

    // Closing asks while the sketch is unsaved.
    bool quit = false;
    // Stands in for ending the program, so a quit sets a flag and the test process goes on. The
    // function refers to a local variable and has to be taken out again before the test returns.
    shell::CloseMessageManager::SetPlatformQuit([&] { quit = true; });
    run.Window().close();
    // Answering no means staying: neither may the quit be called nor the window close.
    QPushButton* stay = run.WaitForVisibleButton("NoButton");
    ASSERT_NE(stay, nullptr);
    QTest::mouseClick(stay, Qt::LeftButton);
    run.Frames(5);
    EXPECT_FALSE(quit);
    EXPECT_TRUE(run.Window().isVisible());
    shell::CloseMessageManager::SetPlatformQuit(nullptr);
}

// The sketch group's expanded state is the GUI state of the sketch objects panel both ways: the header
// stores it, and the group's close button, which ends the editing of the sketch, collapses the group.
TEST_F(SheetSketchUiTest, TheSketchGroupKeepsItsStateAndItsCloseButtonEndsTheEditingAndCollapsesIt) {
    auto* state = core::GuiStateHandler::Instance();
    ASSERT_NE(state, nullptr);
    // Reads the stored value anew at each call, so it can be compared with what the group shows
    // after every click.
    const auto stored = [state] {
        return state->GetValue<bool>(core::ConfigKey::SorviPidShowSketchObjectsPanel);
    };
    auto* header = run.Window().findChild<QAbstractButton*>("HeaderSorviPidSketch");
    auto* content = run.Window().findChild<QWidget*>("ContentSorviPidSketch");
    ASSERT_NE(header, nullptr);
    ASSERT_NE(content, nullptr);
    ASSERT_TRUE(content->isVisible()) << "opened by the fixture";
    EXPECT_TRUE(stored());
    // The first click closes the group and stores false, the second opens it and stores true. The
    // group has to be open again for the close button to be clicked further on.
    QTest::mouseClick(header, Qt::LeftButton);
    run.Frames(2);
    EXPECT_FALSE(content->isVisible());
    EXPECT_FALSE(stored());
    QTest::mouseClick(header, Qt::LeftButton);
    run.Frames(2);
    EXPECT_TRUE(stored());

    const auto sketch = EditedSketch("Valves");
    ASSERT_NE(sketch, nullptr);
    // The close button acts on the sketch being edited, so the new one must be the active one
    // before the click.
    ASSERT_EQ(PIDSketchObject::ActivePIDSketchObject(), sketch);
    ASSERT_TRUE(sketch->Shown());
    Click("SorviPidCloseSketch");
    EXPECT_FALSE(sketch->CurrentlyEdited());
    EXPECT_FALSE(sketch->Shown());
    // The stored state is read directly after the click, while the collapse of the group is
    // polled, as the widget may be hidden some frames later.
    EXPECT_FALSE(stored());
    EXPECT_TRUE(run.RunUntil([&] { return !content->isVisible(); })) << "the group collapsed";
}

}  // namespace
}  // namespace qzr::annotations
