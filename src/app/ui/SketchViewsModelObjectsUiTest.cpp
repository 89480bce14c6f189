// Model objects made sketch items as a user meets it: older records drawn from their OBJ text, selected
// objects drawn from their meshes, model pipes converted to sketch pipes, and a valve placed over a model
// pipe.

#include "app/ui/SketchViewsUiTestSupport.h"

namespace qzr::app {
namespace {

using namespace sketch_views_ui;

// An older record of a model object kept as OBJ text, made again in the sketch: the object export writes
// the object's OBJ and MTL texts as one object "Dummy", the item keeps their lines and is drawn from them.
TEST_F(SketchViewsUiTest, AnOlderConvertedRecordIsDrawnFromTheObjTextOfItsModelObject) {
    sketches::SketchViewsController* views = OpenSketch();
    ASSERT_NE(views, nullptr);
    sketches::SketchView& view = *views->Current();
    auto* meshes = core::InstanceLocator::Resolve<model::render::MeshController>();
    auto* master = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    ASSERT_NE(meshes, nullptr);
    ASSERT_NE(master, nullptr);
    std::optional<ElementIdentifier> object;
    ASSERT_TRUE(run.RunUntil([&] {
        for (const auto& [part, levels] : meshes->LoadedMeshParts().Drawn()) {
            const auto shapes = meshes->GetShapeDefinitions(part);
            if (shapes && !shapes->empty()) {
                object = part.ElementIdentifier;
                return true;
            }
        }
        return false;
    })) << "the plant is loaded";
    const std::string uid = master->GetUid(*object).ToString();
    sketches::descriptors::ConvertedObjDescriptor record;
    record.Type = sketches::items::SketchItemType::ConvertedObj;
    record.Name = "Converted";
    record.Clone = true;
    record.ShowSourceObject = true;
    record.ObjectUids = std::vector<core::Guid>{master->GetUid(*object)};
    auto* item = dynamic_cast<sketches::items::SketchConvertedOBJ*>(view.CreateSketchItem(record));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(run.RunUntil([&] {
        return !item->sceneObject().GetComponentsInChildren<sketches::items::PlyRenderInformation>().empty();
    })) << "drawn from the OBJ text";
    EXPECT_EQ(item->ObjectUids, std::vector<ElementIdentifier>{*object});
    ASSERT_GE(item->ObjCommands.size(), 5U);
    EXPECT_EQ(item->ObjCommands[1], "mtllib ./Dummy.mtl");
    EXPECT_EQ(item->ObjCommands[2], "o Dummy");
    EXPECT_EQ(item->ObjCommands[4], "g " + uid);
    EXPECT_NE(std::find(item->MtlCommands.begin(), item->MtlCommands.end(), "newmtl material0"),
              item->MtlCommands.end());
}

// The plant's pipes and bends, selected in the 3D view, become sketch pipes with Convert to pipes on the
// routes tool bar: the sketch's piping system gets a pipe per model pipe, the converted objects are hidden
// while the sketch is in front, and the whole conversion is one undo step that Ctrl+Z takes back.
// A model object selected in the view becomes one sketch item with To sketch item: asked whether the item
// refers to the object or copies it, Copy makes an imported item drawn from the object's meshes, standing
// where the object stands, which leaves the view; one undo step, which Ctrl+Z takes back.
TEST_F(SketchViewsUiTest, ASelectedModelObjectBecomesASketchItemDrawnFromItsMeshes) {
    sketches::SketchViewsController* views = OpenSketch();
    ASSERT_NE(views, nullptr);
    sketches::SketchView& view = *views->Current();
    auto* meshes = core::InstanceLocator::Resolve<model::render::MeshController>();
    auto* master = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    ASSERT_NE(meshes, nullptr);
    ASSERT_NE(master, nullptr);
    std::optional<ElementIdentifier> object;
    std::optional<ElementIdentifier> hiddenObject;
    ASSERT_TRUE(run.RunUntil([&] {
        for (const auto& [part, levels] : meshes->LoadedMeshParts().Drawn()) {
            const auto shapes = meshes->GetShapeDefinitions(part);
            if (shapes && !shapes->empty()) {
                if (!object) {
                    object = part.ElementIdentifier;
                } else if (part.ElementIdentifier != *object) {
                    hiddenObject = part.ElementIdentifier;
                    return true;
                }
            }
        }
        return false;
    })) << "the plant is loaded";
    // A hidden object in the selection is left out of the item.
    const ElementIdentifier selected[] = {*object, *hiddenObject};
    run.ViewSelection().SetSelection(std::span<const ElementIdentifier>(selected),
                                     interaction::SelectOperation::Exclusive);
    ASSERT_TRUE(run.RunUntil([&] { return run.ViewSelection().SelectedObjectsCount() > 1; }));
    master->SetEnabled(*hiddenObject, false);
    const int steps = view.ViewSnapshotManager.ChangeSetCount();
    const auto converted = [&]() -> sketches::items::SketchCustomOBJ* {
        for (auto* item : view.ItemsController()->Items()) {
            if (auto* custom = dynamic_cast<sketches::items::SketchCustomOBJ*>(item);
                custom != nullptr && !item->Deleted()) {
                return custom;
            }
        }
        return nullptr;
    };
    // Cancelled, the question leaves everything as it was.
    Click("SketchItemConverterButton");
    QPushButton* cancel = run.WaitForVisibleButton("NoButton");
    ASSERT_NE(cancel, nullptr) << "the reference-or-copy question";
    QTest::mouseClick(cancel, Qt::LeftButton);
    // The answer is heard as the box closes.
    ASSERT_TRUE(run.RunUntil([&] { return !cancel->isVisible(); }));
    EXPECT_EQ(converted(), nullptr);
    EXPECT_EQ(view.ViewSnapshotManager.ChangeSetCount(), steps);
    Click("SketchItemConverterButton");
    QPushButton* copy = run.WaitForVisibleButton("YesButton");
    ASSERT_NE(copy, nullptr) << "the reference-or-copy question";
    QTest::mouseClick(copy, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] {
        auto* item = converted();
        return item != nullptr &&
               !item->sceneObject().GetComponentsInChildren<sketches::items::PlyRenderInformation>().empty();
    })) << "an item drawn from the object's meshes";
    auto* item = converted();
    EXPECT_TRUE(item->Clone) << "a copy";
    EXPECT_EQ(item->Source, sketches::items::CustomObjSource::Selection);
    // Named after the object's "Name" attribute as the attribute lookup reads it.
    std::optional<std::string> name;
    auto lookup = std::make_shared<attributes::AttributeLookupGroupLoader>(
        [&name](attributes::LookupResult found) {
            for (const auto& [element, table] : found) {
                if (const auto entry = table.find("Name"); entry != table.end()) {
                    name = entry->second;
                }
            }
        },
        std::vector<ElementIdentifier>{*object}, model::AttributeSource::Default, true, true);
    run.Executor().EnqueueJob(lookup);
    ASSERT_TRUE(run.RunUntil([&] { return lookup->IsFinished(); }));
    ASSERT_TRUE(name.has_value()) << "the plant's objects carry names";
    EXPECT_EQ(item->Name(), *name);
    ASSERT_EQ(item->SelectedElements.size(), 1U);
    EXPECT_EQ(item->SelectedElements.front(), *object);
    EXPECT_EQ(item->SourceObjectUids, std::vector<core::Guid>{master->GetUid(*object)});
    const math::types::Bounds source = master->GetBounds(*object);
    const math::types::Bounds drawn = item->ItemBounds();
    EXPECT_NEAR(drawn.center.x, source.center.x, 0.05F + source.extents.x * 0.05F);
    EXPECT_NEAR(drawn.center.z, source.center.z, 0.05F + source.extents.z * 0.05F);
    EXPECT_NEAR(drawn.extents.magnitude(), source.extents.magnitude(),
                0.05F + source.extents.magnitude() * 0.05F)
        << "as large as the object";
    EXPECT_FALSE(master->GetEnabled(*object)) << "the object leaves the view";
    EXPECT_EQ(view.ViewSnapshotManager.ChangeSetCount(), steps + 1) << "as one undo step";
    auto* properties =
        run.Window().findChild<sketches::PropertiesViewController*>("PropertiesViewController");
    ASSERT_NE(properties, nullptr);
    QTest::mouseClick(&run.View(), Qt::LeftButton, {}, OnView(drawn.center));
    QLineEdit* reference = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        reference = qobject_cast<QLineEdit*>(properties->Field("ReferenceUids"));
        return reference != nullptr && reference->isVisible();
    })) << "a click on the item shows the object it was made from";
    EXPECT_EQ(reference->text().toStdString(), master->GetUid(*object).ToString());
    EXPECT_TRUE(reference->isReadOnly());
    run.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
    CtrlKey(Qt::Key_Z);
    ASSERT_TRUE(run.RunUntil([&] { return converted() == nullptr; })) << "Ctrl+Z takes the item back";
}

TEST_F(SketchViewsUiTest, ConvertToPipesMakesTheSelectedModelPipesSketchPipesAsOneUndoStep) {
    sketches::SketchViewsController* views = OpenSketch();
    ASSERT_NE(views, nullptr);
    sketches::SketchView& view = *views->Current();
    auto* meshes = core::InstanceLocator::Resolve<model::render::MeshController>();
    ASSERT_NE(meshes, nullptr);
    // The undone conversion's step is dropped by the next one.
    const int steps = view.ViewSnapshotManager.ChangeSetCount();
    // From the sketch panel and from the route tool bar; the model objects the first conversion hid are
    // loaded again after its undo.
    for (const char* command : {"SketchItemPipeConverterButton", "SketchConvertToPipes"}) {
        SCOPED_TRACE(command);
        // The loaded objects drawn by one cylinder (straight pipes) or by tori only (bends).
        std::vector<ElementIdentifier> pipes;
        std::vector<ElementIdentifier> selected;
        ASSERT_TRUE(run.RunUntil([&] {
            pipes.clear();
            selected.clear();
            for (const auto& [part, levels] : meshes->LoadedMeshParts().Drawn()) {
                const auto shapes = meshes->GetShapeDefinitions(part);
                if (!shapes || shapes->empty()) {
                    continue;
                }
                const bool cylinder = shapes->size() == 1 &&
                                      shapes->front().Definition->ShapeType() == math::ShapeType::Cylinder;
                const bool bend = std::all_of(shapes->begin(), shapes->end(), [](const auto& shape) {
                    return shape.Definition->ShapeType() == math::ShapeType::Torus;
                });
                if (cylinder) {
                    pipes.push_back(part.ElementIdentifier);
                }
                if (cylinder || bend) {
                    selected.push_back(part.ElementIdentifier);
                }
            }
            return pipes.size() >= 4;
        })) << "the plant's pipes are loaded";
        run.ViewSelection().SetSelection(std::span<const ElementIdentifier>(selected),
                                         interaction::SelectOperation::Exclusive);
        ASSERT_TRUE(run.RunUntil([&] { return run.ViewSelection().SelectedObjectsCount() > 0; }));
        auto& piping = view.Routing()->Piping();
        Click(command);
        ASSERT_TRUE(run.RunUntil([&] { return !piping.IsEmpty() && !piping.Container().Sections().empty(); }))
            << "the selection became sketch pipes";
        EXPECT_GE(piping.Container().Sections().size(), pipes.size() / 2)
            << "most model pipes are of a pipe size";
        std::size_t drawn = 0;
        for (auto* item : view.ItemsController()->Items()) {
            drawn += dynamic_cast<sketches::sketchrouting::SketchPipingSection*>(item) != nullptr &&
                     !item->Deleted();
        }
        EXPECT_EQ(drawn, piping.Container().Sections().size()) << "every sketch pipe is drawn";
        // The plain joints the conversion made inside one run are gone: a transit node is left only
        // between pipes of different runs.
        for (const auto& node : piping.Container().Nodes()) {
            auto* joint = dynamic_cast<sketches::piping::PipingNode*>(node.get());
            if (joint == nullptr || joint->NodeType() != sketches::piping::PipingNodeType::Transit) {
                continue;
            }
            const auto linked = piping.Container().GetLinked(joint);
            ASSERT_EQ(linked.size(), 2U);
            EXPECT_NE(linked[0]->Group(), linked[1]->Group());
        }
        const auto hidden = view.HiddenObjects().HiddenList();
        EXPECT_GE(hidden.size(), piping.Container().Sections().size() / 2)
            << "the converted objects are hidden";
        EXPECT_EQ(view.ViewSnapshotManager.ChangeSetCount(), steps + 1) << "as one undo step";
        run.Window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
        CtrlKey(Qt::Key_Z);
        ASSERT_TRUE(run.RunUntil([&] {
            return piping.IsEmpty() && view.HiddenObjects().HiddenList().empty();
        })) << "Ctrl+Z takes the conversion back";
    }
}

// A valve placed over a model pipe of the plant: the pipe becomes a sketch pipe first and its model object
// is hidden, then the valve sits in the new pipe, where the cursor was. The conversion and the valve are
// two undo steps.
TEST_F(SketchViewsUiTest, AValvePlacedOverAModelPipeConvertsThePipeFirstAndSitsInIt) {
    sketches::SketchViewsController* views = OpenSketch();
    ASSERT_NE(views, nullptr);
    sketches::SketchView& view = *views->Current();
    auto* meshes = core::InstanceLocator::Resolve<model::render::MeshController>();
    ASSERT_NE(meshes, nullptr);
    // A loaded model pipe (one cylinder) that the converter takes, the longest of them.
    auto& store =
        core::InstanceLocator::Resolve<model::elements::MasterElementStorage>()->GetThreeDElementStorage();
    ElementIdentifier pipe;
    math::types::Bounds bounds;
    ASSERT_TRUE(run.RunUntil([&] {
        float longest = 0;
        for (const auto& [part, levels] : meshes->LoadedMeshParts().Drawn()) {
            const auto shapes = meshes->GetShapeDefinitions(part);
            if (!shapes || shapes->size() != 1 ||
                shapes->front().Definition->ShapeType() != math::ShapeType::Cylinder ||
                !view.CanConvertModelPipe(part.ElementIdentifier)) {
                continue;
            }
            const auto properties = store.GetElementProperties(part.ElementIdentifier);
            if (properties.Bounds().size().magnitude() > longest) {
                longest = properties.Bounds().size().magnitude();
                pipe = part.ElementIdentifier;
                bounds = properties.Bounds();
            }
        }
        return longest > 0;
    })) << "a model pipe is loaded";
    ASSERT_TRUE(run.FrameAndWaitForRest(bounds));
    auto& piping = view.Routing()->Piping();
    ASSERT_TRUE(piping.IsEmpty());
    const int steps = view.ViewSnapshotManager.ChangeSetCount();
    Click("SketchCreateValve");
    ASSERT_TRUE(run.RunUntil(
        [&] { return views->Controller().CursorType() == sketches::items::SketchItemType::Valve; }));
    // The pipe fills the middle of the view: the create cursor shows over it.
    const QPoint middle(run.View().width() / 2, run.View().height() / 2);
    QTest::mouseMove(&run.View(), middle);
    ASSERT_TRUE(run.RunUntil([&] {
        return views->CursorController()->CurrentHoveringElementId() == pipe &&
               views->CursorController()->CursorVisible();
    })) << "the create cursor shows over the model pipe";
    QTest::mouseClick(&run.View(), Qt::LeftButton, {}, middle);
    const auto valves = [&] {
        int n = 0;
        for (const auto& node : piping.Container().Nodes()) {
            auto* fitting =
                sketches::sketchrouting::ItemOf<sketches::sketchrouting::SketchPipingNode>(node.get());
            n += fitting != nullptr && fitting->Type == sketches::items::SketchItemType::Valve ? 1 : 0;
        }
        return n;
    };
    ASSERT_TRUE(run.RunUntil([&] { return valves() == 1; })) << "the valve sits in the converted pipe";
    EXPECT_EQ(piping.Container().Sections().size(), 2U) << "the new pipe is split at the valve";
    const auto hidden = view.HiddenObjects().HiddenList();
    EXPECT_NE(std::find(hidden.begin(), hidden.end(), pipe), hidden.end()) << "the model pipe is hidden";
    EXPECT_EQ(view.ViewSnapshotManager.ChangeSetCount(), steps + 2) << "the conversion, then the valve";
    EXPECT_EQ(views->Controller().CursorType(), sketches::items::SketchItemType::None) << "create mode ends";

    run.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
    CtrlKey(Qt::Key_Z);
    ASSERT_TRUE(run.RunUntil([&] { return valves() == 0 && piping.Container().Sections().size() == 1; }))
        << "the first Ctrl+Z takes the valve out, the converted pipe stays";
    EXPECT_FALSE(view.HiddenObjects().HiddenList().empty());
    CtrlKey(Qt::Key_Z);
    ASSERT_TRUE(run.RunUntil([&] { return piping.IsEmpty() && view.HiddenObjects().HiddenList().empty(); }))
        << "the second takes the conversion back";
}

}  // namespace
}  // namespace qzr::app
