// Pipes, ducts and cable trays in a sketch as a user meets them: routed by clicks and handle drags, turned
// by their rotate handles, undone, and kept in the sketch file, also in the form of older files.

#include "app/ui/SketchViewsUiTestSupport.h"
#include "math/shapes/RectangularTorusShapeDefinition.h"

namespace qzr::app {
namespace {

using namespace sketch_views_ui;

// A pipe with three bends, routed by clicks: the tool bar's Pipe starts a pipe on the model under the centre
// of the view; its free end is clicked, S gives it its extrude handles, and a drag of one grows a new pipe
// across the last one, bending it with an elbow; three times. Each step is one undo step; undo and redo take
// the last bend away and bring it back; a typed length moves the free end, a valve clicked onto a pipe splits
// it; the sketch file keeps the pipe (read with unzip and jq) and builds it again when it is opened.
TEST_F(SketchViewsUiTest, APipeWithThreeBendsIsRoutedByClicksAndKeptInTheSketchFile) {
    namespace sr = sketches::sketchrouting;
    sketches::SketchViewsController* views = nullptr;
    sr::SketchPipingSystem* started = OpenSketchWithAPipe(views);
    ASSERT_NE(started, nullptr) << "the Pipe command starts a pipe";
    sketches::SketchView& view = *views->Current();
    auto& piping = *started;
    const auto nodes = [&] { return piping.IsEmpty() ? 0U : piping.Container().Nodes().size(); };
    EXPECT_EQ(view.ViewSnapshotManager.ChangeSetCount(), 1) << "as one undo step";
    const auto& routes = piping.Container();
    // The free end the pipe grew to: the node made last with one pipe.
    const auto freeEnd = [&]() -> sketches::routing::RoutingNode* {
        sketches::routing::RoutingNode* found = nullptr;
        for (const auto& node : routes.Nodes()) {
            if (routes.LinkedCount(node.get()) == 1) {
                found = node.get();
            }
        }
        return found;
    };
    // The camera comes close to the route, as a user zooms to it.
    const auto frame = [&] {
        math::types::Bounds box(routes.Nodes().front()->Position(), {});
        for (const auto& node : routes.Nodes()) {
            box.Encapsulate(node->Position());
        }
        box.Expand(5.0F);
        ASSERT_TRUE(run.FrameAndWaitForRest(box));
    };
    run.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
    for (int bend = 1; bend <= 3; ++bend) {
        SCOPED_TRACE("bend " + std::to_string(bend));
        frame();
        auto* end = freeEnd();
        ASSERT_NE(end, nullptr);
        auto* item = sr::ItemOf<sr::SketchPipingNode>(end);
        ASSERT_NE(item, nullptr);
        views->Controller().ActivateEditMode(sketches::items::SketchEditMode::None);
        run.Frames(2);
        QTest::mouseClick(&run.View(), Qt::LeftButton, {}, OnView(end->Position()));
        ASSERT_TRUE(run.RunUntil([&] {
            const auto selected = view.SelectedSketchItems();
            return selected.size() == 1 && selected.front() == item;
        })) << "a click on the free end selects it; selected: "
            << (view.SelectedSketchItems().empty()
                    ? std::string("nothing")
                    : view.SelectedSketchItems().front()->sceneObject().name());
        Key(Qt::Key_S);
        // Four extrude handles across its pipe, and along it, where it cannot grow, two move handles.
        const auto extruders = [&] {
            std::vector<sketches::modifiers::SketchItemModifier*> found;
            for (auto* candidate : view.HandleDrawer()->Handles()) {
                if (dynamic_cast<sketches::modifiers::SketchRoutingNodeExtruder*>(candidate) != nullptr) {
                    found.push_back(candidate);
                }
            }
            return found;
        };
        ASSERT_TRUE(run.RunUntil([&] {
            return view.HandleDrawer()->Handles().size() == 6 && extruders().size() == 4;
        })) << "the end grows across its pipe, four ways; handles: "
            << view.HandleDrawer()->Handles().size() << ", mode "
            << static_cast<int>(views->Controller().EditMode());
        // The shown extrude handle whose axis runs most across the screen.
        sketches::modifiers::SketchItemModifier* handle = nullptr;
        ASSERT_TRUE(run.RunUntil([&] {
            float across = 0.0F;
            handle = nullptr;
            for (auto* candidate : extruders()) {
                const QPoint from = OnView(candidate->transform().position());
                const QPoint to = OnView(candidate->transform().position() + candidate->Direction());
                const auto length = static_cast<float>(std::hypot(to.x() - from.x(), to.y() - from.y()));
                if (candidate->Shown() && length > across) {
                    across = length;
                    handle = candidate;
                }
            }
            return handle != nullptr && across > 10.0F;
        }));
        const auto direction = handle->Direction();
        const QPoint press = OnView(handle->transform().position());
        const QPoint along = OnView(handle->transform().position() + direction * 1.5F) - press;
        const std::size_t before = nodes();
        QTest::mousePress(&run.View(), Qt::LeftButton, {}, press);
        run.Frames(2);
        for (int step = 1; step <= 5; ++step) {
            QTest::mouseMove(&run.View(), press + along * step / 5);
            run.Frames(2);
        }
        ASSERT_TRUE(run.RunUntil([&] { return piping.Preview().IsActive(); }))
            << "the drag shows its preview";
        EXPECT_EQ(nodes(), before) << "and changes nothing yet";
        QTest::mouseRelease(&run.View(), Qt::LeftButton, {}, press + along);
        ASSERT_TRUE(run.RunUntil([&] { return nodes() == before + 1 && !piping.Preview().IsActive(); }))
            << "the drop extrudes the pipe";
        auto* grown = freeEnd();
        const auto leg = grown->Position() - end->Position();
        EXPECT_GT(math::types::Vector3::Dot(leg, direction), 0.5F) << "along the dragged handle";
        EXPECT_EQ(piping.GetNodeProperties(end)->Type(), sketches::piping::PipingNodeType::Elbow)
            << "the old end is an elbow";
        ASSERT_TRUE(run.RunUntil([&] {
            const auto selected = view.SelectedSketchItems();
            return selected.size() == 1 &&
                   selected.front() == sr::ItemOf<sr::SketchPipingSection>(routes.GetLinked(grown).front());
        })) << "the grown pipe is selected";
        ASSERT_TRUE(run.RunUntil([&] { return view.ViewSnapshotManager.ChangeSetCount() == 1 + bend; }))
            << "each bend is one undo step";
    }
    int elbows = 0;
    for (const auto& node : routes.Nodes()) {
        elbows +=
            piping.GetNodeProperties(node.get())->Type() == sketches::piping::PipingNodeType::Elbow ? 1 : 0;
    }
    EXPECT_EQ(elbows, 3);
    const auto drawn = [&] {
        std::size_t count = 0;
        for (auto* item : view.ItemsController()->Items()) {
            count += dynamic_cast<sr::SketchPipingSection*>(item) != nullptr && !item->Deleted() ? 1 : 0;
        }
        return count;
    };
    EXPECT_EQ(drawn(), 4U) << "four pipes drawn";

    // Ctrl+Z takes the last bend away, Ctrl+Y brings it back.
    CtrlKey(Qt::Key_Z);
    ASSERT_TRUE(run.RunUntil([&] { return nodes() == 4 && drawn() == 3; })) << "undone";
    CtrlKey(Qt::Key_Y);
    ASSERT_TRUE(run.RunUntil([&] { return nodes() == 5 && drawn() == 4; })) << "redone";

    // The last pipe clicked shows its properties; a length typed there moves its free end.
    frame();
    auto* last = routes.GetLinked(freeEnd()).front();
    auto* lastItem = sr::ItemOf<sr::SketchPipingSection>(last);
    ASSERT_NE(lastItem, nullptr);
    views->Controller().ActivateEditMode(sketches::items::SketchEditMode::None);
    QTest::mouseClick(&run.View(), Qt::LeftButton, {},
                      OnView(last->FromNode()->Position() + last->Direction() * 0.5F));
    ASSERT_TRUE(run.RunUntil([&] {
        const auto selected = view.SelectedSketchItems();
        return selected.size() == 1 && selected.front() == lastItem;
    })) << "a click on the pipe selects it";
    auto* properties =
        run.Window().findChild<sketches::PropertiesViewController*>("PropertiesViewController");
    ASSERT_NE(properties, nullptr);
    QLineEdit* length = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        length = qobject_cast<QLineEdit*>(properties->Field("Length"));
        return length != nullptr && length->isVisible() && length->isEnabled() && !length->isReadOnly();
    })) << "the pipe's length shows, editable at a free end";
    const int steps = view.ViewSnapshotManager.ChangeSetCount();
    length->setFocus();
    length->selectAll();
    QTest::keyClicks(length, "2.5");
    QTest::keyClick(length, Qt::Key_Return);
    ASSERT_TRUE(run.RunUntil([&] { return std::fabs(piping.GetRealSectionLength(last) - 2.5F) < 1e-3F; }))
        << "the free end moved";
    EXPECT_EQ(view.ViewSnapshotManager.ChangeSetCount(), steps + 1) << "as one undo step";

    // Valve on the tool bar, then a click on the first pipe: a valve sits in it, as one undo step.
    auto* first = routes.Sections().front().get();
    const auto middle = first->FromNode()->Position() + first->Direction() * 0.5F;
    Click("SketchCreateValve");
    ASSERT_TRUE(run.RunUntil(
        [&] { return views->Controller().CursorType() == sketches::items::SketchItemType::Valve; }));
    QTest::mouseClick(&run.View(), Qt::LeftButton, {}, OnView(middle));
    ASSERT_TRUE(run.RunUntil([&] { return nodes() == 6; })) << "the valve splits the pipe";
    int valves = 0;
    for (const auto& node : routes.Nodes()) {
        auto* fitting = sr::ItemOf<sr::SketchPipingNode>(node.get());
        valves += fitting != nullptr && fitting->Type == sketches::items::SketchItemType::Valve ? 1 : 0;
    }
    EXPECT_EQ(valves, 1);
    EXPECT_LE(view.SelectedSketchItems().size(), 1U) << "the split pipe is no longer selected";
    EXPECT_EQ(view.ViewSnapshotManager.ChangeSetCount(), steps + 2) << "as one undo step";
    EXPECT_EQ(views->Controller().CursorType(), sketches::items::SketchItemType::None) << "create mode ends";

    // A click on the valve's body selects the valve, not the pipe it sits in; a click on the pipe beside it
    // selects that pipe. Selected, the valve shows its properties; a roll typed there turns it about the
    // pipe, one undo step.
    sr::SketchPipingNode* valve = nullptr;
    for (const auto& node : routes.Nodes()) {
        auto* fitting = sr::ItemOf<sr::SketchPipingNode>(node.get());
        if (fitting != nullptr && fitting->Type == sketches::items::SketchItemType::Valve) {
            valve = fitting;
        }
    }
    ASSERT_NE(valve, nullptr);
    // Without the scale mode's handles, which the selected valve shows along its pipe.
    views->Controller().ActivateEditMode(sketches::items::SketchEditMode::None);
    frame();
    // Inside one of its two cones, part way from the middle (where their tips meet) to the flange.
    const math::types::Vector3 centre = valve->transform().position();
    math::types::Vector3 coneBase = centre;
    for (auto* cone :
         valve->sceneObject().GetComponentsInChildren<sketches::items::ConeRenderInformation>()) {
        if ((cone->transform().position() - centre).magnitude() > (coneBase - centre).magnitude()) {
            coneBase = cone->transform().position();
        }
    }
    ASSERT_GT((coneBase - centre).magnitude(), 0.01F);
    const math::types::Vector3 body = centre + (coneBase - centre) * 0.6F;
    const auto beside = routes.GetLinked(valve->Data());
    ASSERT_FALSE(beside.empty());
    auto* pipe = sr::ItemOf<sr::SketchPipingSection>(beside.front());
    ASSERT_NE(pipe, nullptr);
    const math::types::Vector3 onPipe =
        (beside.front()->FromNode()->Position() + beside.front()->ToNode()->Position()) * 0.5F;
    const auto selectedName = [&] {
        const auto selected = view.SelectedSketchItems();
        return selected.empty() ? std::string("nothing") : selected.front()->sceneObject().name();
    };
    const auto clickSelects = [&](const math::types::Vector3& at, sketches::items::SketchItem* expected) {
        QTest::mouseMove(&run.View(), OnView(at));
        run.Frames(2);
        QTest::mouseClick(&run.View(), Qt::LeftButton, {}, OnView(at));
        return run.RunUntil([&] {
            const auto selected = view.SelectedSketchItems();
            return selected.size() == 1 && selected.front() == expected;
        });
    };
    EXPECT_TRUE(clickSelects(body, valve))
        << "a click on the valve's body selects it; selected: " << selectedName();
    EXPECT_TRUE(clickSelects(onPipe, pipe))
        << "a click on the pipe beside it selects the pipe; selected: " << selectedName();
    ASSERT_TRUE(clickSelects(body, valve)) << "and the valve again; selected: " << selectedName();
    QLineEdit* roll = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        roll = qobject_cast<QLineEdit*>(properties->Field("Rotation"));
        return roll != nullptr && roll->isVisible() && roll->isEnabled() && !roll->isReadOnly();
    })) << "the valve's roll shows, editable";
    const math::types::Vector3 along = valve->transform().rotation() * math::types::Vector3(1, 0, 0);
    roll->setFocus();
    roll->selectAll();
    QTest::keyClicks(roll, "90");
    QTest::keyClick(roll, Qt::Key_Return);
    ASSERT_TRUE(run.RunUntil([&] {
        return std::fabs(sr::RollAngle(valve->transform().rotation()) - 90.0F) < 0.01F;
    })) << "the valve turned";
    EXPECT_LT(
        math::types::Vector3::Angle(valve->transform().rotation() * math::types::Vector3(1, 0, 0), along),
        0.05F)
        << "about the pipe";
    EXPECT_EQ(view.ViewSnapshotManager.ChangeSetCount(), steps + 3) << "as one undo step";
    const math::types::Quaternion turned = valve->Data()->Orientation();

    // Saved: the file holds the piping system's record with its six nodes and the valve's turn; opened, the
    // pipe is back.
    const auto file = run.Root / "pipe.qzrsk";
    ASSERT_TRUE(views->Persistence()->SaveCurrentSketch(file.string()));
    EXPECT_EQ(testing::CommandOutput("unzip -p '" + file.string() +
                                     "' content.json | jq -c '[.SketchItems[] | select(.Type == 410) | "
                                     "[(.RoutingData.Nodes | length), (.RoutingData.Sections | length)]]'"),
              "[[6,5]]\n");
    const auto milli = [](float value) {
        return std::to_string(static_cast<int>(std::lround(value * 1000.0F)));
    };
    EXPECT_EQ(testing::CommandOutput("unzip -p '" + file.string() +
                                     "' content.json | jq -c '[.SketchItems[] | select(.Type == 410) | "
                                     ".RoutingData.Nodes[] | select(.Type == 5) | .Orientation | "
                                     "[.x, .y, .z, .w] | map(. * 1000 | round)]'"),
              "[[" + milli(turned.x) + "," + milli(turned.y) + "," + milli(turned.z) + "," + milli(turned.w) +
                  "]]\n");
    ASSERT_TRUE(views->Persistence()->LoadSketch(file));
    ASSERT_TRUE(run.RunUntil([&] { return views->OpenViews().size() == 2 && views->Current() != &view; }));
    auto& loaded = views->Current()->Routing()->Piping();
    ASSERT_FALSE(loaded.IsEmpty());
    EXPECT_EQ(loaded.Container().Nodes().size(), 6U);
    EXPECT_EQ(loaded.Container().Sections().size(), 5U);
    int turnedValves = 0;
    for (const auto& node : loaded.Container().Nodes()) {
        auto* item = sr::ItemOf<sr::SketchPipingNode>(node.get());
        EXPECT_NE(item, nullptr) << "every node is drawn";
        if (item != nullptr && item->Type == sketches::items::SketchItemType::Valve) {
            turnedValves += std::fabs(sr::RollAngle(item->transform().rotation()) - 90.0F) < 0.01F ? 1 : 0;
        }
    }
    EXPECT_EQ(turnedValves, 1) << "the valve keeps its roll";
}

// A sketch opened from its file starts its history with all it holds: its pipe and the model objects it
// hides. After one step more, undo goes back exactly to what was opened, and a save keeps the pipe.
TEST_F(SketchViewsUiTest, UndoAfterOpeningASketchGoesBackToItsPipeAndHiddenObjects) {
    sketches::SketchViewsController* views = nullptr;
    ASSERT_NE(OpenSketchWithAPipe(views), nullptr);
    auto* master = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    ASSERT_NE(master, nullptr);
    const ElementIdentifier object0(0, ElementSource::ThreeD);
    const ElementIdentifier object1(1, ElementSource::ThreeD);
    const auto enabled = [&](const ElementIdentifier& id) {
        return master->GetThreeDElementStorage().GetElementProperties(id).GetEnabled();
    };
    run.ViewSelection().SetSelection(object0, interaction::SelectOperation::Exclusive);
    views->Current()->HideSelectedItems();
    const auto file = run.Root / "opened.qzrsk";
    ASSERT_TRUE(views->Persistence()->SaveCurrentSketch(file.string()));

    sketches::SketchView* saved = views->Current();
    ASSERT_TRUE(views->Persistence()->LoadSketch(file));
    ASSERT_TRUE(run.RunUntil([&] { return views->OpenViews().size() == 2 && views->Current() != saved; }));
    sketches::SketchView& view = *views->Current();
    auto& piping = view.Routing()->Piping();
    const auto nodes = [&] { return piping.IsEmpty() ? 0U : piping.Container().Nodes().size(); };
    ASSERT_EQ(nodes(), 2U);
    ASSERT_TRUE(run.RunUntil([&] { return !enabled(object0); })) << "the file hides object 0";
    EXPECT_FALSE(view.UnReDoManager.CanUndo()) << "what was opened cannot be undone";

    run.ViewSelection().SetSelection(object1, interaction::SelectOperation::Exclusive);
    view.HideSelectedItems();
    ASSERT_FALSE(enabled(object1));
    view.OnUndoButtonClick();
    ASSERT_TRUE(run.RunUntil([&] { return enabled(object1); })) << "the step is undone";
    EXPECT_FALSE(enabled(object0)) << "what the file hides stays hidden";
    EXPECT_EQ(view.HiddenObjects().HiddenList(), std::vector<ElementIdentifier>{object0});
    EXPECT_FALSE(view.UnReDoManager.CanUndo());

    Click("SketchCreatePipingNode");
    ASSERT_TRUE(run.RunUntil([&] { return nodes() > 2U; })) << "a second pipe";
    view.OnUndoButtonClick();
    ASSERT_TRUE(run.RunUntil([&] { return nodes() == 2U; }))
        << "undone, the opened pipe stays; nodes: " << nodes();
    EXPECT_FALSE(enabled(object0));
    std::size_t drawn = 0;
    for (auto* item : view.ItemsController()->Items()) {
        drawn +=
            dynamic_cast<sketches::sketchrouting::SketchPipingSection*>(item) != nullptr && !item->Deleted();
    }
    EXPECT_EQ(drawn, 1U) << "and is drawn";

    const auto again = run.Root / "again.qzrsk";
    ASSERT_TRUE(views->Persistence()->SaveCurrentSketch(again.string()));
    EXPECT_EQ(testing::CommandOutput("unzip -p '" + again.string() +
                                     "' content.json | jq -c '[[.SketchItems[] | select(.Type == 410) | "
                                     "(.RoutingData.Nodes | length)], (.HiddenObjects | length)]'"),
              "[[2],1]\n");
}

// Sketch files of 2.0 and 2.1 kept their pipes relative to the piping system's place: the same pipe in a
// file whose piping record stands 100 m further east opens 100 m further east.
TEST_F(SketchViewsUiTest, APipeOfAnOlderSketchFileOpensWhereItsPipingRecordPlacesIt) {
    sketches::SketchViewsController* views = nullptr;
    ASSERT_NE(OpenSketchWithAPipe(views), nullptr);
    const auto saved = run.Root / "pipe-6.1.qzrsk";
    ASSERT_TRUE(views->Persistence()->SaveCurrentSketch(saved.string()));
    const std::string routing = testing::CommandOutput(
        "unzip -p '" + saved.string() +
        "' content.json | jq -c '.SketchItems[] | select(.Type == 410) | .RoutingData'");
    ASSERT_FALSE(routing.empty());
    const std::string first =
        testing::CommandOutput("unzip -p '" + saved.string() +
                               "' content.json | jq -r '.SketchItems[] | select(.Type == 410) "
                               "| .RoutingData.Nodes[0].Position | \"\\(.X) \\(.Y) \\(.Z)\"'");
    math::Vector3D stored;
    ASSERT_EQ(std::sscanf(first.c_str(), "%lf %lf %lf", &stored.X, &stored.Y, &stored.Z), 3) << first;

    const auto older = [&](double east) {
        shared::SerializationContainer container;
        shared::Metadata info;
        info.FeatureType = shared::FeatureTypes::Sketch;
        info.MajorVersion = 2;
        info.MinorVersion = 1;
        info.Name = "East " + std::to_string(static_cast<int>(east));
        container.Info = info;
        container.Content = R"({"FileVersionMajor": 2, "FileVersionMinor": 1, "SketchItems": [{"Type": 410, )"
                            R"("Name": "Piping", "Position": {"X": )" +
                            std::to_string(east) + R"(, "Y": 0, "Z": 0}, "RoutingData": )" + routing + "}]}";
        std::vector<std::uint8_t> bytes;
        container.Serialize(bytes);
        const auto path = run.Root / ("older-" + std::to_string(static_cast<int>(east)) + ".qzrsk");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    };
    const auto firstNode = [&](const std::filesystem::path& path) -> std::optional<math::types::Vector3> {
        const std::size_t open = views->OpenViews().size();
        if (!views->Persistence()->LoadSketch(path) ||
            !run.RunUntil([&] { return views->OpenViews().size() == open + 1; })) {
            return std::nullopt;
        }
        auto& piping = views->Current()->Routing()->Piping();
        if (piping.IsEmpty()) {
            return std::nullopt;
        }
        return piping.Container().Nodes().front()->Position();
    };
    for (const double east : {0.0, 100.0}) {
        SCOPED_TRACE("piping record at x = " + std::to_string(east));
        const auto node = firstNode(older(east));
        ASSERT_TRUE(node.has_value());
        // The stored position is an offset in scene axes from the record's place.
        const math::types::Vector3 expected =
            math::types::Vector3(static_cast<float>(stored.X), static_cast<float>(stored.Y),
                                 static_cast<float>(stored.Z)) +
            math::Extensions::ToSmallSceneCoordinates(math::Vector3D(east, 0, 0));
        EXPECT_LT((*node - expected).magnitude(), 1e-3F)
            << node->x << " " << node->y << " " << node->z << " against " << expected.x << " " << expected.y
            << " " << expected.z;
    }
}

// A pipe turned about its foot: the Pipe command's pipe clicked and R give it rotate handles at both ends;
// a drag of the foot's handle sweeps the pipe round it on the guide plane, the pipe's read-only Angle
// showing in its properties while it turns; the drop tilts the pipe by the sweep, keeping its length and
// foot, as one undo step, and the angle leaves the properties.
TEST_F(SketchViewsUiTest, APipeIsTurnedAboutItsFootByItsRotateHandle) {
    namespace sr = sketches::sketchrouting;
    using math::types::Vector3;
    sketches::SketchViewsController* views = OpenSketch();
    ASSERT_NE(views, nullptr);
    // The window as large as the screen: the sweep below is measured to the pixel.
    const QRect screen = run.Window().screen()->availableGeometry();
    run.Window().setGeometry(screen);
    ASSERT_TRUE(run.RunUntil([&] { return run.Window().size() == screen.size(); }));
    run.Frames(2);
    sketches::SketchView& view = *views->Current();
    ASSERT_NE(view.Routing(), nullptr);
    Click("SketchCreatePipingNode");
    auto& piping = view.Routing()->Piping();
    ASSERT_TRUE(run.RunUntil([&] { return !piping.IsEmpty() && piping.Container().Sections().size() == 1; }));
    auto* pipe = piping.Container().Sections().front().get();
    auto* pipeItem = sr::ItemOf<sr::SketchPipingSection>(pipe);
    ASSERT_NE(pipeItem, nullptr);
    const Vector3 foot = pipe->FromNode()->Position();
    const Vector3 length = pipe->Direction();
    math::types::Bounds box(foot, {});
    box.Encapsulate(foot + length);
    box.Expand(4.0F);
    ASSERT_TRUE(run.FrameAndWaitForRest(box));
    run.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
    views->Controller().ActivateEditMode(sketches::items::SketchEditMode::None);
    run.Frames(2);
    QTest::mouseClick(&run.View(), Qt::LeftButton, {}, OnView(foot + length * 0.5F));
    ASSERT_TRUE(run.RunUntil([&] {
        const auto selected = view.SelectedSketchItems();
        return selected.size() == 1 && selected.front() == pipeItem;
    })) << "a click on the pipe selects it";
    Key(Qt::Key_R);
    ASSERT_TRUE(run.RunUntil([&] { return view.HandleDrawer()->Handles().size() == 2; }))
        << "a turn about either end; handles: " << view.HandleDrawer()->Handles().size();
    sketches::modifiers::SketchPipingNodeRotator* handle = nullptr;
    for (auto* candidate : view.HandleDrawer()->Handles()) {
        auto* rotator = dynamic_cast<sketches::modifiers::SketchPipingNodeRotator*>(candidate);
        if (rotator != nullptr && (rotator->PivotCentre() - foot).magnitude() < 1e-4F) {
            handle = rotator;
        }
    }
    ASSERT_NE(handle, nullptr) << "one about the foot";
    const Vector3 axis = handle->Direction().normalized();
    ASSERT_LT(std::fabs(Vector3::Dot(axis, length.normalized())), 1e-4F) << "across the pipe";
    ASSERT_TRUE(run.RunUntil([&] { return handle->Shown(); }));

    // The sweep: from where the press meets the guide plane, round the foot by 60 degrees in five steps.
    const QPoint press = OnView(handle->transform().position());
    const auto onPlane = [&](const QPoint& at) {
        const auto ray = run.MainCamera().CameraComponent()->ScreenPointToRay(
            Vector3(static_cast<float>(at.x()), static_cast<float>(run.View().height() - 1 - at.y()), 0.0F));
        const float t = Vector3::Dot(foot - ray.origin(), axis) / Vector3::Dot(ray.direction(), axis);
        return ray.GetPoint(t);
    };
    const Vector3 start = onPlane(press) - foot;
    auto* properties =
        run.Window().findChild<sketches::PropertiesViewController*>("PropertiesViewController");
    ASSERT_NE(properties, nullptr);
    const int steps = view.ViewSnapshotManager.ChangeSetCount();
    QTest::mousePress(&run.View(), Qt::LeftButton, {}, press);
    run.Frames(2);
    QPoint at = press;
    for (int step = 1; step <= 5; ++step) {
        at =
            OnView(foot + math::types::Quaternion::AngleAxis(12.0F * static_cast<float>(step), axis) * start);
        QTest::mouseMove(&run.View(), at);
        run.Frames(2);
    }
    ASSERT_TRUE(run.RunUntil([&] { return piping.Preview().IsActive(); })) << "the turn shows its preview";
    EXPECT_LT((pipe->ToNode()->Position() - (foot + length)).magnitude(), 1e-4F) << "and changes nothing yet";
    QLineEdit* angle = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        angle = qobject_cast<QLineEdit*>(properties->Field("Angle"));
        return angle != nullptr && angle->isVisible();
    })) << "the pipe's angle shows while it turns";
    EXPECT_TRUE(angle->isReadOnly());
    QTest::mouseRelease(&run.View(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(run.RunUntil([&] { return !piping.Preview().IsActive(); }));
    ASSERT_EQ(piping.Container().Sections().size(), 1U);
    pipe = piping.Container().Sections().front().get();
    const Vector3 turned = pipe->Direction();
    EXPECT_LT((pipe->FromNode()->Position() - foot).magnitude(), 1e-4F) << "the foot stays";
    EXPECT_NEAR(turned.magnitude(), length.magnitude(), 1e-3F) << "the pipe keeps its length";
    EXPECT_NEAR(Vector3::Angle(length, turned), 60.0F, 3.0F) << "tilted by the sweep (to the pixel)";
    EXPECT_LT(std::fabs(Vector3::Dot(turned, axis)), 1e-3F) << "in the guide plane";
    ASSERT_TRUE(run.RunUntil([&] { return view.ViewSnapshotManager.ChangeSetCount() == steps + 1; }))
        << "as one undo step";
    ASSERT_TRUE(run.RunUntil([&] { return properties->Field("Angle") == nullptr; })) << "the angle leaves";
}

// An HVAC duct routed by clicks: the tool bar's HVAC duct starts a duct on the model under the centre of the
// view, a click on its free end and S give that end its extrude handles, and a drag of one grows a second
// duct round a corner, one undo step; the corner node is a box that closes the corner. The sketch file keeps
// the duct system's record (read with unzip and jq), and opening it builds the ducts again.
TEST_F(SketchViewsUiTest, AnHvacDuctIsRoutedRoundACornerByClicksAndKeptInTheSketchFile) {
    namespace sr = sketches::sketchrouting;
    sketches::SketchViewsController* views = nullptr;
    ASSERT_NE(StartRoute(views, "SketchCreateHvacNode",
                         [](sr::SketchRoutingSystemFacade& routing) -> sr::SketchRoutingSystem& {
                             return routing.Hvac();
                         }),
              nullptr)
        << "the HVAC duct command starts a duct";
    sketches::SketchView& view = *views->Current();
    auto& hvac = view.Routing()->Hvac();
    auto* item = sr::ItemOf<sr::SketchHvacNode>(hvac.Container().Nodes().back().get());
    ASSERT_NE(item, nullptr);
    // The new duct asked for the scale mode, whose handles stand at its free ends: a click without handles.
    EXPECT_EQ(views->Controller().EditMode(), sketches::items::SketchEditMode::Scale);
    ASSERT_NO_FATAL_FAILURE(ExtrudeFreeEnd(*views, hvac, item));
    std::size_t ducts = 0;
    for (auto* drawn : view.ItemsController()->Items()) {
        ducts += dynamic_cast<sr::SketchHvacSection*>(drawn) != nullptr && !drawn->Deleted() ? 1 : 0;
    }
    EXPECT_EQ(ducts, 2U);
    // The corner is closed by a box one of the duct's sizes long (0.3 by 0.2, as the corner turns), no
    // longer the thin end plate.
    const auto* corner =
        dynamic_cast<const math::BoxShapeDefinition*>(item->Solid()->shapeDefinition().get());
    ASSERT_NE(corner, nullptr);
    EXPECT_TRUE(std::fabs(corner->Length1 - 0.2) < 1e-4 || std::fabs(corner->Length1 - 0.3) < 1e-4)
        << corner->Length1;

    const auto file = run.Root / "duct.qzrsk";
    ASSERT_TRUE(views->Persistence()->SaveCurrentSketch(file.string()));
    EXPECT_EQ(testing::CommandOutput("unzip -p '" + file.string() +
                                     "' content.json | jq -c '[.SketchItems[] | select(.Type == 2100) | "
                                     "[(.RoutingData.Nodes | length), (.RoutingData.Sections | length)]]'"),
              "[[3,2]]\n");
    ASSERT_TRUE(views->Persistence()->LoadSketch(file));
    ASSERT_TRUE(run.RunUntil([&] { return views->OpenViews().size() == 2 && views->Current() != &view; }));
    auto& loaded = views->Current()->Routing()->Hvac();
    ASSERT_FALSE(loaded.IsEmpty());
    EXPECT_EQ(loaded.Container().Sections().size(), 2U);
    for (const auto& node : loaded.Container().Nodes()) {
        EXPECT_NE(sr::ItemOf<sr::SketchHvacNode>(node.get()), nullptr) << "every node is drawn";
    }
}

// A cable tray from the tool bar's Cable tray: a tray of one section starts on the model under the centre of
// the view, one undo step, each free end closed by its end plate and no bend shown; the sketch file keeps the
// tray system's record (read with unzip and jq), and opening it draws the tray again.
TEST_F(SketchViewsUiTest, ACableTrayStartsFromTheToolBarAndIsKeptInTheSketchFile) {
    namespace sr = sketches::sketchrouting;
    sketches::SketchViewsController* views = OpenSketch();
    ASSERT_NE(views, nullptr);
    sketches::SketchView& view = *views->Current();
    ASSERT_NE(view.Routing(), nullptr);
    Click("SketchCreateCablewaysNode");
    auto& trays = view.Routing()->Cableways();
    ASSERT_TRUE(run.RunUntil([&] { return !trays.IsEmpty() && trays.Container().Nodes().size() == 2; }))
        << "the cable tray command starts a tray";
    EXPECT_EQ(view.ViewSnapshotManager.ChangeSetCount(), 1) << "as one undo step";
    const auto shows = [](const sketches::items::RenderInformation* part) {
        return part != nullptr && part->sceneObject().activeSelf();
    };
    const auto expectDrawn = [&](sr::SketchCablewaysSystem& system) {
        ASSERT_EQ(system.Container().Sections().size(), 1U);
        EXPECT_NE(sr::ItemOf<sr::SketchCablewaysSection>(system.Container().Sections().front().get()),
                  nullptr)
            << "the section is drawn";
        for (const auto& node : system.Container().Nodes()) {
            auto* drawn = sr::ItemOf<sr::SketchCablewaysNode>(node.get());
            ASSERT_NE(drawn, nullptr) << "every node is drawn";
            EXPECT_TRUE(shows(drawn->EndPlate())) << "a free end is closed";
            EXPECT_FALSE(shows(drawn->Floor()) || shows(drawn->Wall1()) || shows(drawn->Wall2()))
                << "a free end has no bend";
        }
    };
    expectDrawn(trays);

    const auto file = run.Root / "tray.qzrsk";
    ASSERT_TRUE(views->Persistence()->SaveCurrentSketch(file.string()));
    EXPECT_EQ(testing::CommandOutput("unzip -p '" + file.string() +
                                     "' content.json | jq -c '[.SketchItems[] | select(.Type == 3500) | "
                                     "[(.RoutingData.Nodes | length), (.RoutingData.Sections | length)]]'"),
              "[[2,1]]\n");
    ASSERT_TRUE(views->Persistence()->LoadSketch(file));
    ASSERT_TRUE(run.RunUntil([&] { return views->OpenViews().size() == 2 && views->Current() != &view; }));
    auto& loaded = views->Current()->Routing()->Cableways();
    ASSERT_FALSE(loaded.IsEmpty());
    expectDrawn(loaded);
}

// A cable tray routed round a corner by the pointer, as a duct is: a click on the free end of a new tray
// selects that end (its end plate, a U round an open middle, is picked over the tray's whole profile), S
// gives it its extrude handles, and a drag of the handle square to the tray grows a second tray, one undo
// step; the corner node then draws its bend (floor and two walls, of radius 1.5 times the tray's width)
// instead of its end plate.
TEST_F(SketchViewsUiTest, ACableTrayIsRoutedRoundACornerFromItsFreeEnd) {
    namespace sr = sketches::sketchrouting;
    sketches::SketchViewsController* views = nullptr;
    ASSERT_NE(StartRoute(views, "SketchCreateCablewaysNode",
                         [](sr::SketchRoutingSystemFacade& routing) -> sr::SketchRoutingSystem& {
                             return routing.Cableways();
                         }),
              nullptr)
        << "the cable tray command starts a tray";
    auto& trays = views->Current()->Routing()->Cableways();
    auto* end = trays.Container().Nodes().back().get();
    auto* corner = sr::ItemOf<sr::SketchCablewaysNode>(end);
    ASSERT_NE(corner, nullptr);
    // Dragged across the tray in its plane: along the node's own z axis, which lies across its floor. The
    // other handle square to the tray, as long on the view from where the test looks, turns it upwards.
    const math::types::Vector3 width =
        corner->transform().rotation() * math::types::Vector3(0.0F, 0.0F, 1.0F);
    ASSERT_NO_FATAL_FAILURE(ExtrudeFreeEnd(*views, trays, corner, width));
    ASSERT_EQ(trays.Container().Sections().size(), 2U);
    EXPECT_EQ(trays.GetLinkedSections(end).size(), 2U) << "the new tray starts at the clicked end";
    const auto shows = [](const sketches::items::RenderInformation* part) {
        return part != nullptr && part->sceneObject().activeSelf();
    };
    EXPECT_TRUE(shows(corner->Floor()) && shows(corner->Wall1()) && shows(corner->Wall2()))
        << "the corner draws its bend";
    EXPECT_FALSE(shows(corner->EndPlate())) << "the corner is no longer an end";
    const auto* floor =
        dynamic_cast<const math::RectangularTorusShapeDefinition*>(corner->Floor()->shapeDefinition().get());
    ASSERT_NE(floor, nullptr);
    EXPECT_NEAR(floor->Radius, 1.5 * trays.CurrentProfile().Width, 1e-4) << "a bend in the tray's plane";
}

}  // namespace
}  // namespace qzr::app
