// The 3D sketches as a user meets them: sketch mode opened from the side menu gives a tab "Sketch (1)" in
// front; a step recorded in its history is undone and redone with the menu's sketch undo and redo buttons
// and with Ctrl+Z and Ctrl+Y; a second sketch has a history of its own, and the buttons follow the tabs.
// Items placed, moved, selected and deleted in a sketch tab.

#include "app/ui/SketchViewsUiTestSupport.h"

namespace qzr::app {
namespace {

using namespace sketch_views_ui;

// A box in the sketch is clicked and selected, M gives it move handles, and a drag of one of them moves the
// box along the handle's axis while the camera stands still.
TEST_F(SketchViewsUiTest, AClickedItemGetsMoveHandlesAndADragOfOneMovesItAsOneUndoStep) {
    sketches::SketchViewsController* views = OpenSketch();
    ASSERT_NE(views, nullptr);
    sketches::SketchView& view = *views->Current();
    ASSERT_NE(view.ItemsController(), nullptr);
    auto& camera = run.MainCamera();
    sketches::items::SketchItem* made = PlaceAhead(view, sketches::items::SketchItemType::Cube);
    ASSERT_NE(made, nullptr);
    const model::elements::ElementIdentifier id = made->ElementId;
    ASSERT_TRUE(run.RunUntil([&] { return Button("SketchUndo")->isEnabled(); })) << "the creation is a step";
    ASSERT_EQ(view.ViewSnapshotManager.ChangeSetCount(), 1);
    // The live item of the cube (undo and redo build it anew).
    auto box = [&]() -> sketches::items::SketchItem* {
        return view.ItemsController()->FindItem(
            [&](const sketches::items::SketchItem& item) { return item.ElementId == id; });
    };
    views->Controller().ActivateEditMode(sketches::items::SketchEditMode::None);
    run.Frames(3);

    // A click on the cube selects it; with edit mode none it has no handles yet.
    const math::types::Vector3 centre = box()->ItemBounds().center;
    run.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
    QTest::mouseClick(&run.View(), Qt::LeftButton, {}, OnView(centre));
    ASSERT_TRUE(run.RunUntil([&] { return view.SelectedSketchItems().size() == 1; }))
        << "the cube is selected";
    EXPECT_EQ(view.SelectedSketchItems().front(), box());
    EXPECT_TRUE(view.HandleDrawer()->Handles().empty());

    // M: the move handles of a cube, one per direction.
    Key(Qt::Key_M);
    ASSERT_TRUE(run.RunUntil([&] { return view.HandleDrawer()->Handles().size() == 6; }));
    EXPECT_EQ(views->Controller().EditMode(), sketches::items::SketchEditMode::Move);

    // The shown handle whose axis runs most across the screen.
    sketches::modifiers::SketchItemModifier* handle = nullptr;
    float across = 0.0F;
    ASSERT_TRUE(run.RunUntil([&] {
        for (auto* candidate : view.HandleDrawer()->Handles()) {
            const auto at = candidate->transform().position();
            const QPoint from = OnView(at);
            const QPoint to = OnView(at + candidate->Direction());
            const float length = static_cast<float>(std::hypot(to.x() - from.x(), to.y() - from.y()));
            if (candidate->Shown() && length > across) {
                across = length;
                handle = candidate;
            }
        }
        return handle != nullptr && across > 10.0F;
    }));
    const math::types::Vector3 direction = handle->Direction();
    const math::types::Vector3 start = box()->transform().position();
    const math::types::Vector3 eye = camera.Position();
    const QPoint press = OnView(handle->transform().position());
    const QPoint along = OnView(handle->transform().position() + direction) - press;
    const QPoint end = press + along;
    QTest::mousePress(&run.View(), Qt::LeftButton, {}, press);
    run.Frames(2);
    for (int step = 1; step <= 5; ++step) {
        QTest::mouseMove(&run.View(), press + along * step / 5);
        run.Frames(2);
    }
    QTest::mouseRelease(&run.View(), Qt::LeftButton, {}, end);
    ASSERT_TRUE(run.RunUntil([&] {
        return math::types::Vector3::Dot(box()->transform().position() - start, direction) > 0.5F;
    })) << "the cube moved along the handle's axis";
    const math::types::Vector3 end3 = box()->transform().position();
    const math::types::Vector3 moved = end3 - start;
    EXPECT_NEAR((moved - direction * math::types::Vector3::Dot(moved, direction)).magnitude(), 0.0F, 1e-3F)
        << "and only along it";
    EXPECT_LT((camera.Position() - eye).magnitude(), 1e-3F) << "the camera stood still";
    EXPECT_EQ(view.SelectedSketchItems().size(), 1U) << "the drag kept the selection";
    ASSERT_TRUE(run.RunUntil([&] { return view.ViewSnapshotManager.ChangeSetCount() == 2; }))
        << "the drag is one undo step";
    const auto* state = view.ViewSnapshotManager.CurrentState(id);
    ASSERT_NE(state, nullptr);
    // The history holds the item where the drag left it (scene axes, as records hold them in memory).
    EXPECT_NEAR(state->Data->Position.X, end3.x, 1e-3);
    EXPECT_NEAR(state->Data->Position.Y, end3.y, 1e-3);
    EXPECT_NEAR(state->Data->Position.Z, end3.z, 1e-3);
    run.Frames(3);
    EXPECT_EQ(view.ViewSnapshotManager.ChangeSetCount(), 2) << "and only one";

    // Ctrl+Z puts the cube back where the drag began; Ctrl+Y moves it again.
    CtrlKey(Qt::Key_Z);
    ASSERT_TRUE(run.RunUntil([&] {
        return box() != nullptr && (box()->transform().position() - start).magnitude() < 1e-3F;
    })) << "undone";
    EXPECT_EQ(view.ItemsController()->Items().size(), 1U);
    CtrlKey(Qt::Key_Y);
    ASSERT_TRUE(run.RunUntil([&] {
        return box() != nullptr && (box()->transform().position() - end3).magnitude() < 1e-3F;
    })) << "redone";

    // Ctrl+C and Ctrl+V: a copy of the selected cube stands on the cursor, one undo step takes it away.
    QTest::mouseClick(&run.View(), Qt::LeftButton, {}, OnView(box()->ItemBounds().center));
    ASSERT_TRUE(run.RunUntil([&] { return view.SelectedSketchItems().size() == 1; }));
    CtrlKey(Qt::Key_C);
    ASSERT_TRUE(run.RunUntil([&] { return views->CopyBuffer().Items().size() == 1; }));
    CtrlKey(Qt::Key_V);
    ASSERT_TRUE(run.RunUntil([&] { return view.ItemsController()->Items().size() == 2; })) << "pasted";
    const auto* copy = view.ItemsController()->FindItem(
        [&](const sketches::items::SketchItem& item) { return item.ElementId != id; });
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(const_cast<sketches::items::SketchItem*>(copy)->Name(), box()->Name() + " (Copy)");
    EXPECT_EQ(view.ViewSnapshotManager.ChangeSetCount(), 3);
    CtrlKey(Qt::Key_Z);
    ASSERT_TRUE(run.RunUntil([&] { return view.ItemsController()->Items().size() == 1; })) << "paste undone";
}

// A platform in scale mode: a drag of one of its side handles makes the grid longer along the handle, the
// columns re-laid and the side opposite the handle where it was, as one undo step; Ctrl+Z puts the grid
// back.
TEST_F(SketchViewsUiTest, APlatformsSideHandleLengthensItsGridAsOneUndoStep) {
    namespace si = sketches::items;
    sketches::SketchViewsController* views = OpenSketch();
    ASSERT_NE(views, nullptr);
    sketches::SketchView& view = *views->Current();
    auto& camera = run.MainCamera();
    si::SketchItem* made =
        view.CreateItemFromMenu(si::SketchItemType::Platform, camera.Position() + camera.Forward() * 14.0F);
    ASSERT_NE(made, nullptr);
    const model::elements::ElementIdentifier id = made->ElementId;
    const auto platform = [&]() -> si::SketchPlatform* {
        return dynamic_cast<si::SketchPlatform*>(view.ItemsController()->FindItem(
            [&](const si::SketchItem& item) { return item.ElementId == id; }));
    };
    ASSERT_TRUE(run.RunUntil([&] { return view.ViewSnapshotManager.ChangeSetCount() == 1; }));
    run.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
    views->SelectExclusively(*platform());
    ASSERT_TRUE(run.RunUntil([&] {
        const auto selected = view.SelectedSketchItems();
        return selected.size() == 1 && selected.front() == platform();
    }));
    Key(Qt::Key_S);
    ASSERT_TRUE(run.RunUntil([&] { return !view.HandleDrawer()->Handles().empty(); })) << "scale handles";
    // The shown side handle whose axis runs most across the screen.
    sketches::modifiers::SketchItemModifier* handle = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        float across = 0.0F;
        handle = nullptr;
        for (auto* candidate : view.HandleDrawer()->Handles()) {
            if (std::fabs(candidate->Direction().y) > 0.5F) {
                continue;
            }
            const QPoint from = OnView(candidate->transform().position());
            const QPoint to = OnView(candidate->transform().position() +
                                     platform()->transform().rotation() * candidate->Direction());
            const auto length = static_cast<float>(std::hypot(to.x() - from.x(), to.y() - from.y()));
            if (candidate->Shown() && length > across) {
                across = length;
                handle = candidate;
            }
        }
        return handle != nullptr && across > 10.0F;
    }));
    const math::types::Vector3 direction = handle->Direction();
    const bool alongX = std::fabs(direction.x) > 0.5F;
    const float colLength = platform()->ColLength();
    const float rowLength = platform()->RowLength();
    // The side opposite the handle, in the world.
    const auto farSide = [&] {
        si::SketchPlatform* p = platform();
        const math::types::Quaternion turn = p->transform().rotation();
        p->transform().setRotation(math::types::Quaternion::identity);
        auto box = sketches::edit::CalculateTotalBounds(p->sceneObject());
        const math::types::Vector3 local =
            box.center - p->transform().position() - math::types::Vector3::Scale(box.extents, direction);
        p->transform().setRotation(turn);
        return p->transform().position() + turn * local;
    };
    const math::types::Vector3 kept = farSide();
    const math::types::Vector3 world = platform()->transform().rotation() * direction;
    const QPoint press = OnView(handle->transform().position());
    const QPoint along = OnView(handle->transform().position() + world) - press;
    QTest::mousePress(&run.View(), Qt::LeftButton, {}, press);
    run.Frames(2);
    for (int step = 1; step <= 5; ++step) {
        QTest::mouseMove(&run.View(), press + along * step / 5);
        run.Frames(2);
    }
    QTest::mouseRelease(&run.View(), Qt::LeftButton, {}, press + along);
    ASSERT_TRUE(run.RunUntil([&] { return view.ViewSnapshotManager.ChangeSetCount() == 2; }))
        << "the drag is one undo step";
    EXPECT_NEAR(alongX ? platform()->ColLength() : platform()->RowLength(),
                (alongX ? colLength : rowLength) + 1.0F, 0.1F)
        << "the grid is about 1 m longer along the handle";
    EXPECT_NEAR(alongX ? platform()->RowLength() : platform()->ColLength(), alongX ? rowLength : colLength,
                1e-4F)
        << "and as it was across";
    EXPECT_LT((farSide() - kept).magnitude(), 1e-3F) << "the opposite side stays";
    run.Frames(3);
    EXPECT_EQ(view.ViewSnapshotManager.ChangeSetCount(), 2) << "and only one";

    CtrlKey(Qt::Key_Z);
    ASSERT_TRUE(run.RunUntil([&] {
        return platform() != nullptr && std::fabs(platform()->ColLength() - colLength) < 1e-3F &&
               std::fabs(platform()->RowLength() - rowLength) < 1e-3F;
    })) << "undone";
}

TEST_F(SketchViewsUiTest, ASketchOpensInItsOwnTabAndItsStepsAreUndoneAndRedone) {
    run.WaitUntilLoaded();
    sketches::SketchViewsController* views = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        return (views = core::InstanceLocator::Resolve<sketches::SketchViewsController>()) != nullptr;
    }));
    EXPECT_TRUE(Button("SketchUndo") != nullptr);
    EXPECT_FALSE(views->Controller().IsSketchModeActive());
    QWidget* sketchMenu = run.Window().findChild<QWidget*>("SketchMenu");
    QWidget* threeDMenu = run.Window().findChild<QWidget*>("ThreeDMenu");
    ASSERT_NE(sketchMenu, nullptr);
    ASSERT_NE(threeDMenu, nullptr);
    EXPECT_FALSE(sketchMenu->isVisible());

    const QString threeDTab =
        QString::fromStdString(shell::TabButtonController::Instance()->ActiveTab()->Text());
    // Sketch mode from the side menu: a tab "Sketch (1)" in front, sketch mode on, nothing to undo yet.
    if (!Usable("OpenSketchMode")) {
        Click("HeaderGeneral");
    }
    Click("OpenSketchMode");
    ASSERT_TRUE(run.RunUntil([&] { return FrontSketch() == "Sketch (1)" && views->Current() != nullptr; }))
        << FrontSketch();
    EXPECT_TRUE(views->Controller().IsSketchModeActive());
    // The side menu is the sketch menu now, with the sketch's undo and redo.
    ASSERT_TRUE(run.RunUntil([&] { return sketchMenu->isVisible() && !threeDMenu->isVisible(); }));
    EXPECT_EQ(core::GuiStateHandler::Instance()->GetValue<core::ModeType>(core::ConfigKey::Mode),
              core::ModeType::SketchMode);
    ASSERT_TRUE(run.RunUntil([&] { return Button("SketchUndo")->isVisible(); }));
    EXPECT_TRUE(sketchMenu->isAncestorOf(Button("SketchUndo")));
    EXPECT_FALSE(Button("SketchUndo")->isEnabled());
    EXPECT_FALSE(Button("SketchRedo")->isEnabled());

    // An item placed: the undo button takes it away, the redo button brings it back.
    sketches::SketchView& first = *views->Current();
    TestItems items;
    first.Items = &items;
    items.Place(first, 1, "Box");
    ASSERT_TRUE(run.RunUntil([&] { return Button("SketchUndo")->isEnabled(); }));
    Click("SketchUndo");
    EXPECT_TRUE(items.Items.empty());
    EXPECT_FALSE(Button("SketchUndo")->isEnabled());
    Click("SketchRedo");
    EXPECT_EQ(items.Items, (std::map<int, std::string>{{1, "Box"}}));

    // The keys do the same while the sketch is in front.
    run.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
    CtrlKey(Qt::Key_Z);
    ASSERT_TRUE(run.RunUntil([&] { return items.Items.empty(); }));
    CtrlKey(Qt::Key_Y);
    ASSERT_TRUE(run.RunUntil([&] { return items.Items.size() == 1; }));

    // A second sketch from the sketch menu starts with a history of its own; back on the first, its step
    // can be undone again, and sketch mode stayed on between the two.
    Click("SketchMenuOpenSketchMode");
    ASSERT_TRUE(run.RunUntil([&] { return FrontSketch() == "Sketch (2)"; }));
    EXPECT_EQ(views->NewCounter(), 3);
    ASSERT_TRUE(run.RunUntil([&] { return !Button("SketchUndo")->isEnabled(); }));
    ClickTab("Sketch (1)");
    ASSERT_TRUE(
        run.RunUntil([&] { return FrontSketch() == "Sketch (1)" && Button("SketchUndo")->isEnabled(); }));
    EXPECT_TRUE(sketchMenu->isVisible());

    // Back in the 3D tab sketch mode is off, the 3D menu is back, and the sketch keys do nothing.
    ClickTab(threeDTab);
    ASSERT_TRUE(run.RunUntil([&] { return !views->Controller().IsSketchModeActive(); }));
    ASSERT_TRUE(run.RunUntil([&] { return threeDMenu->isVisible() && !sketchMenu->isVisible(); }));
    EXPECT_EQ(core::GuiStateHandler::Instance()->GetValue<core::ModeType>(core::ConfigKey::Mode),
              core::ModeType::Default3DViewer);
    EXPECT_FALSE(Button("SketchUndo")->isVisible());
    CtrlKey(Qt::Key_Z);
    EXPECT_EQ(items.Items.size(), 1U);
    first.Items = nullptr;
}

// When the sketch workspace goes with a sketch in front (its model closes), the side menu leaves the sketch
// menu for the 3D menu.
TEST_F(SketchViewsUiTest, AWorkspaceThatGoesWithASketchInFrontLeavesSketchMode) {
    sketches::SketchViewsController* views = OpenSketch();
    ASSERT_NE(views, nullptr);
    const auto mode = [] {
        return core::GuiStateHandler::Instance()->GetValue<core::ModeType>(core::ConfigKey::Mode);
    };
    ASSERT_TRUE(run.RunUntil([&] { return mode() == core::ModeType::SketchMode; }));
    views->sceneObject().ownerScene().Destroy(&views->sceneObject());
    QWidget* threeDMenu = run.Window().findChild<QWidget*>("ThreeDMenu");
    ASSERT_TRUE(run.RunUntil([&] {
        return mode() == core::ModeType::Default3DViewer && threeDMenu->isVisible() &&
               core::InstanceLocator::Resolve<sketches::SketchViewsController>() == nullptr;
    }));
}

// The sketch tab's create command places a cube at the model point under the centre of the view; the undo
// button takes it away and the redo button brings the same cube back, and so do Ctrl+Z and Ctrl+Y.
TEST_F(SketchViewsUiTest, ACreateCommandPlacesAnItemThatIsUndoneAndRedone) {
    sketches::SketchViewsController* views = OpenSketch();
    ASSERT_NE(views, nullptr);
    sketches::SketchView& view = *views->Current();
    ASSERT_NE(view.ItemsController(), nullptr);
    const auto cubes = [&] {
        std::vector<sketches::items::SketchItem*> found;
        for (auto* item : view.ItemsController()->Items()) {
            if (!item->Deleted() && item->Type == sketches::items::SketchItemType::Cube) {
                found.push_back(item);
            }
        }
        return found;
    };
    ASSERT_TRUE(cubes().empty());

    // The command's button is on the sketch tab's tool bar.
    auto* create = run.Window().findChild<QWidget*>("SketchCreateCube");
    ASSERT_NE(create, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return create->isVisible(); })) << "the tool bar shows in a sketch tab";
    QTest::mouseClick(create, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return cubes().size() == 1; })) << "a cube is placed";
    sketches::items::SketchItem* cube = cubes().front();
    const core::Guid uid = cube->Uid;
    const auto id = cube->ElementId;
    EXPECT_EQ(view.SelectedSketchItems(), std::vector<sketches::items::SketchItem*>{cube})
        << "selected alone";
    // Its lowest point stands on the point under the centre of the view: the picture's middle shows it.
    const math::types::Bounds bounds = cube->ItemBounds();
    EXPECT_NEAR(bounds.extents.y, 0.5F, 1e-3F);
    const QPoint middle(run.View().width() / 2, run.View().height() / 2);
    const QPoint bottom = OnView(bounds.center - math::types::Vector3(0, bounds.extents.y, 0));
    EXPECT_LE(std::abs(bottom.x() - middle.x()), 2);
    EXPECT_LE(std::abs(bottom.y() - middle.y()), 2);

    ASSERT_TRUE(run.RunUntil([&] { return Button("SketchUndo")->isEnabled(); }));
    Click("SketchUndo");
    ASSERT_TRUE(run.RunUntil([&] { return cubes().empty(); })) << "undone";
    ASSERT_TRUE(run.RunUntil([&] { return Button("SketchRedo")->isEnabled(); }));
    Click("SketchRedo");
    ASSERT_TRUE(run.RunUntil([&] { return cubes().size() == 1; })) << "redone";
    EXPECT_EQ(cubes().front()->Uid, uid);
    EXPECT_EQ(cubes().front()->ElementId, id);
    EXPECT_NEAR(cubes().front()->ItemBounds().center.y, bounds.center.y, 1e-3F);

    run.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
    CtrlKey(Qt::Key_Z);
    ASSERT_TRUE(run.RunUntil([&] { return cubes().empty(); }));
    CtrlKey(Qt::Key_Y);
    ASSERT_TRUE(run.RunUntil([&] { return cubes().size() == 1; }));

    // In the 3D tab the tool bar goes.
    shell::TabButtonController::Instance()->SwitchTo3DTab();
    ASSERT_TRUE(run.RunUntil([&] { return !create->isVisible(); }));
}

// A create toggle puts the view into create mode: a cross pointer over the view and, over a surface, the
// green cursor on it; a click there places one item and ends create mode, and the pointer is the usual one
// again. Outside the sketch tab the view never shows the cross.
TEST_F(SketchViewsUiTest, ACreateToggleShowsTheCrossAndTheCursorOnTheSurfaceUntilAClickPlacesTheItem) {
    sketches::SketchViewsController* views = OpenSketch();
    ASSERT_NE(views, nullptr);
    sketches::SketchView& view = *views->Current();
    ASSERT_NE(view.ItemsController(), nullptr);
    // A surface in front of the camera to hover.
    sketches::items::SketchItem* slab = PlaceAhead(view, sketches::items::SketchItemType::Slab);
    ASSERT_NE(slab, nullptr);
    const std::size_t before = view.ItemsController()->Items().size();
    views->Controller().ActivateEditMode(sketches::items::SketchEditMode::None);
    run.Frames(3);
    sketches::edit::SketchCursorController& cursor = *views->CursorController();
    QWidget& target = run.View();
    ASSERT_NE(target.cursor().shape(), Qt::CrossCursor);

    Click("CreateSketchToggleCube");
    ASSERT_TRUE(run.RunUntil([&] { return cursor.CreateType() == sketches::items::SketchItemType::Cube; }));
    EXPECT_EQ(target.cursor().shape(), Qt::CrossCursor) << "create mode shows its layer over the view";
    ASSERT_NE(cursor.SketchBackgroundCanvas, nullptr);
    EXPECT_TRUE(cursor.SketchBackgroundCanvas->ActiveSelf());

    run.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
    const QPoint over = OnView(slab->ItemBounds().center);
    QTest::mouseMove(&target, over);
    ASSERT_TRUE(run.RunUntil([&] {
        return cursor.CursorVisible() && cursor.CursorObject() != nullptr &&
               cursor.CursorObject()->activeSelf();
    })) << "the cursor shows on the slab";
    EXPECT_EQ(cursor.HoveredItem(), slab);
    const math::types::Vector3 standsAt = cursor.CursorObject()->transform().position();
    EXPECT_LT((standsAt - cursor.SnapPosition()).magnitude(), 1e-3F) << "on the surface under the pointer";

    QTest::mouseClick(&target, Qt::LeftButton, {}, over);
    ASSERT_TRUE(run.RunUntil([&] { return view.ItemsController()->Items().size() == before + 1; }))
        << "one cube is placed";
    ASSERT_TRUE(run.RunUntil([&] { return cursor.CreateType() == sketches::items::SketchItemType::None; }))
        << "and create mode ends";
    EXPECT_NE(target.cursor().shape(), Qt::CrossCursor);
    EXPECT_FALSE(cursor.SketchBackgroundCanvas->ActiveSelf());

    Click("CreateSketchToggleCube");
    ASSERT_EQ(target.cursor().shape(), Qt::CrossCursor);
    shell::TabButtonController::Instance()->SwitchTo3DTab();
    ASSERT_TRUE(run.RunUntil([&] { return !views->Controller().IsSketchModeActive(); }));
    EXPECT_NE(target.cursor().shape(), Qt::CrossCursor) << "the 3D tab shows no create layer";
}

// A search's hit in a sketch: clicking its result row in the 3D tab brings that sketch's tab to the front
// with the item selected alone and the camera on it; hits spread over two sketches open neither, and a
// sketch asked to select them takes only its own.
TEST_F(SketchViewsUiTest, ASearchHitInASketchOpensThatSketchWithTheItemSelected) {
    sketches::SketchViewsController* views = OpenSketch();
    ASSERT_NE(views, nullptr);
    auto& camera = run.MainCamera();
    const math::types::Vector3 ahead = camera.Position() + camera.Forward() * 12.0F;
    sketches::SketchView& first = *views->Current();
    sketches::items::SketchItem* firstCube =
        first.CreateItemFromMenu(sketches::items::SketchItemType::Cube, ahead);
    ASSERT_NE(firstCube, nullptr);
    Click("SketchMenuOpenSketchMode");
    ASSERT_TRUE(run.RunUntil([&] { return FrontSketch() == "Sketch (2)"; }));
    sketches::SketchView& second = *views->Current();
    sketches::items::SketchItem* secondCube = second.CreateItemFromMenu(
        sketches::items::SketchItemType::Cube, ahead + math::types::Vector3(40.0F, 0.0F, 0.0F));
    ASSERT_NE(secondCube, nullptr);
    const ElementIdentifier firstId = firstCube->ElementId;
    const ElementIdentifier secondId = secondCube->ElementId;
    ASSERT_EQ(firstId.Source, ElementSource::Sketch);
    shell::TabButtonController::Instance()->SwitchTo3DTab();
    ASSERT_TRUE(run.RunUntil([&] { return FrontSketch().empty() && views->Current() == nullptr; }));

    // A result row of one value whose hit is the first sketch's cube, with zoom on.
    const auto row = [](std::vector<ElementIdentifier> hits) {
        attributes::SearchValueCollection collection(attributes::SearchMode::Standard);
        for (const ElementIdentifier& hit : hits) {
            collection["Cube"].Add(hit);
        }
        return attributes::SearchResultItem{std::make_shared<attributes::SearchCategory>(
            "Name", std::move(collection), attributes::SearchTypes::Default, false)};
    };
    attributes::DefaultSearchManager search(run.ViewSelection(), run.Fitting(),
                                            attributes::OpenModelSearchServices(
                                                *core::InstanceLocator::Resolve<core::ExecutionController>()));
    search.SetAutoZoomActive(true);
    const math::types::Vector3 eye = camera.Position();
    search.FitSelection(row({firstId}));
    ASSERT_TRUE(run.RunUntil([&] { return FrontSketch() == "Sketch (1)" && views->Current() == &first; }));
    ASSERT_TRUE(run.RunUntil([&] { return first.SelectedSketchItems().size() == 1; }));
    EXPECT_EQ(first.SelectedSketchItems().front()->ElementId, firstId);
    EXPECT_GT((camera.Position() - eye).magnitude(), 1e-3F) << "the camera is fitted to the cube";
    const QPoint centre = OnView(first.SelectedSketchItems().front()->ItemBounds().center);
    EXPECT_LE(std::abs(centre.x() - run.View().width() / 2), run.View().width() / 10) << "in the middle";
    EXPECT_LE(std::abs(centre.y() - run.View().height() / 2), run.View().height() / 10);

    // Hits in both sketches: neither opens, the 3D tab comes to the front.
    search.FitSelection(row({firstId, secondId}));
    ASSERT_TRUE(run.RunUntil([&] { return FrontSketch().empty(); }));

    // The second sketch asked to select both takes only its own cube.
    second.OpenAndSelect({firstId, secondId}, false);
    ASSERT_TRUE(run.RunUntil([&] { return FrontSketch() == "Sketch (2)"; }));
    ASSERT_TRUE(run.RunUntil([&] { return second.SelectedSketchItems().size() == 1; }));
    EXPECT_EQ(second.SelectedSketchItems().front()->ElementId, secondId);
    EXPECT_TRUE(first.SelectedSketchItems().empty());
}

// A model object hidden by the sketch is off while the sketch is in front and back in the 3D tab; the hiding
// is one undo step.
TEST_F(SketchViewsUiTest, ModelObjectsTheSketchHidesAreOffInItsTabAndTheHidingIsUndone) {
    sketches::SketchViewsController* views = OpenSketch();
    ASSERT_NE(views, nullptr);
    sketches::SketchView& view = *views->Current();
    auto* master = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    ASSERT_NE(master, nullptr);
    ASSERT_GT(master->GetThreeDElementStorage().ElementsCount(), 1);
    const ElementIdentifier object(0, ElementSource::ThreeD);
    auto enabled = [&] {
        return master->GetThreeDElementStorage().GetElementProperties(object).GetEnabled();
    };
    ASSERT_TRUE(enabled());

    run.ViewSelection().SetSelection(object, interaction::SelectOperation::Exclusive);
    view.HideSelectedItems();
    EXPECT_FALSE(enabled());
    ASSERT_TRUE(run.RunUntil([&] { return Button("SketchUndo")->isEnabled(); }));

    run.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
    CtrlKey(Qt::Key_Z);
    ASSERT_TRUE(run.RunUntil([&] { return enabled(); })) << "undone";
    EXPECT_TRUE(view.HiddenObjects().Hidden().empty());
    CtrlKey(Qt::Key_Y);
    ASSERT_TRUE(run.RunUntil([&] { return !enabled(); })) << "redone";

    // The panel's buttons show the hidden objects (half transparent) and hide them again.
    Click("SketchItemDeletedVisibilityButtonShow");
    ASSERT_TRUE(run.RunUntil([&] { return enabled(); })) << "shown by the panel";
    Click("SketchItemDeletedVisibilityButtonHide");
    ASSERT_TRUE(run.RunUntil([&] { return !enabled(); })) << "hidden again by the panel";

    // In the 3D tab the model is whole; back in the sketch the object is off again.
    shell::TabButtonController::Instance()->SwitchTo3DTab();
    ASSERT_TRUE(run.RunUntil([&] { return enabled(); }));
    shell::TabButtonController::Instance()->SwitchTo(view.GetTabInfo());
    ASSERT_TRUE(run.RunUntil([&] { return !enabled(); }));

    // A custom item that stands in for another model object keeps that one off while the sketch is in
    // front, unless it shows its source.
    const ElementIdentifier replaced(1, ElementSource::ThreeD);
    auto replacedOn = [&] {
        return master->GetThreeDElementStorage().GetElementProperties(replaced).GetEnabled();
    };
    sketches::items::SketchItemKit kit(views->Rendering(), view.ItemsController());
    sketches::items::SketchCustomOBJ* custom = kit.CreateCustomObj(
        view.SceneObject(),
        std::make_shared<math::BoxShapeDefinition>(0, 1.0, 1.0, 1.0, math::Vector3D(), math::Vector3D()),
        "replacement.obj", {}, math::types::Color(0.5F, 0.5F, 0.5F, 1.0F));
    ASSERT_NE(custom, nullptr);
    custom->SelectedElements = {replaced};
    EXPECT_EQ(view.ConvertedItemUids(), std::vector<ElementIdentifier>{replaced});
    shell::TabButtonController::Instance()->SwitchTo3DTab();
    ASSERT_TRUE(run.RunUntil([&] { return enabled() && replacedOn(); }));
    shell::TabButtonController::Instance()->SwitchTo(view.GetTabInfo());
    ASSERT_TRUE(run.RunUntil([&] { return !enabled() && !replacedOn(); })) << "both off in the sketch";
    custom->ShowSourceObject = true;
    EXPECT_TRUE(view.ConvertedItemUids().empty());
    shell::TabButtonController::Instance()->SwitchTo3DTab();
    ASSERT_TRUE(run.RunUntil([&] { return replacedOn(); }));
    shell::TabButtonController::Instance()->SwitchTo(view.GetTabInfo());
    ASSERT_TRUE(run.RunUntil([&] { return !enabled(); }));
    EXPECT_TRUE(replacedOn()) << "a custom item that shows its source leaves it on";
}

// The panel's multi-select toggle switches whether clicks add to the selection and shows the switch; the
// touch input toggle is usable only on a device with a touch screen and a mouse, so not here.
TEST_F(SketchViewsUiTest, TheMultiSelectToggleSwitchesWhetherClicksAddToTheSelection) {
    ASSERT_NE(OpenSketch(), nullptr);
    interaction::SelectionController::MultiselectActive = false;
    QAbstractButton* toggle = Button("SelectModeToggle");
    ASSERT_NE(toggle, nullptr);
    for (const bool expected : {true, false, true}) {
        Click("SelectModeToggle");
        EXPECT_EQ(interaction::SelectionController::MultiselectActive, expected);
        EXPECT_EQ(toggle->isChecked(), expected);
    }
    interaction::SelectionController::MultiselectActive = false;
    ASSERT_TRUE(run.RunUntil([&] { return !toggle->isChecked(); })) << "the toggle follows the flag";
    QAbstractButton* touch = Button("SketchInputModeToggle");
    ASSERT_NE(touch, nullptr);
    EXPECT_FALSE(touch->isEnabled());
}

// The Delete key asks and, on Yes, deletes the selected item as one undo step; No keeps it.
TEST_F(SketchViewsUiTest, TheDeleteKeyAsksAndDeletesTheSelectedItemAsOneUndoStep) {
    sketches::SketchViewsController* views = OpenSketch();
    ASSERT_NE(views, nullptr);
    sketches::SketchView& view = *views->Current();
    const auto live = [&] {
        std::size_t count = 0;
        for (auto* item : view.ItemsController()->Items()) {
            count += item->Deleted() ? 0 : 1;
        }
        return count;
    };
    Click("SketchCreateCube");
    ASSERT_TRUE(run.RunUntil([&] { return live() == 1 && view.SelectedSketchItems().size() == 1; }));
    const auto answer = [&](const char* button) {
        QPushButton* pressed = run.WaitForVisibleButton(button);
        ASSERT_NE(pressed, nullptr) << button;
        QTest::mouseClick(pressed, Qt::LeftButton);
        run.Frames(2);
    };
    run.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
    Key(Qt::Key_Delete);
    answer("NoButton");
    EXPECT_EQ(live(), 1U) << "No keeps it";
    Key(Qt::Key_Delete);
    answer("YesButton");
    ASSERT_TRUE(run.RunUntil([&] { return live() == 0; })) << "Yes deletes it";
    ASSERT_TRUE(run.RunUntil([&] { return Button("SketchUndo")->isEnabled(); }));
    Click("SketchUndo");
    ASSERT_TRUE(run.RunUntil([&] { return live() == 1; })) << "one undo step brings it back";
}

// The Delete key on a pipe's end node says that the node cannot be deleted and keeps it; on the pipe it
// asks "all", "section only" or "cancel": cancel keeps the pipe, section only deletes it with its free
// ends as one undo step, which undo takes back.
TEST_F(SketchViewsUiTest, TheDeleteKeyOnAPipeAsksWhatGoesAndAnEndNodeStays) {
    namespace sr = sketches::sketchrouting;
    sketches::SketchViewsController* views = nullptr;
    sr::SketchPipingSystem* started = OpenSketchWithAPipe(views);
    ASSERT_NE(started, nullptr) << "the Pipe command starts a pipe";
    sketches::SketchView& view = *views->Current();
    auto& piping = *started;
    const auto nodes = [&] { return piping.IsEmpty() ? 0U : piping.Container().Nodes().size(); };
    const int steps = view.ViewSnapshotManager.ChangeSetCount();
    const auto answer = [&](const char* button) { return AnswerBox(button); };
    run.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window()));

    auto* end = sr::ItemOf<sr::SketchPipingNode>(piping.Container().Nodes().front().get());
    ASSERT_NE(end, nullptr);
    views->SelectExclusively(*end);
    ASSERT_TRUE(run.RunUntil([&] { return view.SelectedSketchItems().size() == 1; }));
    Key(Qt::Key_Delete);
    EXPECT_EQ(answer("OkButton"), "This node cannot be deleted.");
    EXPECT_EQ(nodes(), 2U) << "the end node stays";

    auto* pipe = sr::ItemOf<sr::SketchPipingSection>(piping.Container().Sections().front().get());
    ASSERT_NE(pipe, nullptr);
    views->SelectExclusively(*pipe);
    ASSERT_TRUE(run.RunUntil([&] {
        const auto selected = view.SelectedSketchItems();
        return selected.size() == 1 && selected.front() == pipe;
    }));
    Key(Qt::Key_Delete);
    EXPECT_EQ(answer("NoButton"), "Delete only this section or the whole route?")
        << "the third button cancels";
    EXPECT_EQ(nodes(), 2U);
    EXPECT_EQ(view.ViewSnapshotManager.ChangeSetCount(), steps);
    Key(Qt::Key_Delete);
    EXPECT_EQ(answer("YesButton"), "Delete only this section or the whole route?") << "section only";
    ASSERT_TRUE(run.RunUntil([&] { return nodes() == 0; })) << "the pipe goes with its free ends";
    EXPECT_EQ(view.ViewSnapshotManager.ChangeSetCount(), steps + 1) << "as one undo step";
    CtrlKey(Qt::Key_Z);
    ASSERT_TRUE(run.RunUntil([&] { return nodes() == 2 && !piping.Container().Sections().empty(); }))
        << "undo brings the pipe back";
}

}  // namespace
}  // namespace qzr::app
