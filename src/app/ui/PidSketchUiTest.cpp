// A P&ID sketch as a user makes one: a sheet opened, the object tree panel opened by its key, a sketch
// added from the add-object menu and named, the project saved, the sketch removed and the project opened
// again; the sketch comes back on its sheet with its layer, and the sheet's colours it keeps.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <tuple>
#include <vector>

#include "annotations/markup/Markup.h"
#include "annotations/markup/Targets.h"
#include "annotations/sheets/CommentSVGObject.h"
#include "annotations/sheets/PIDSketchObject.h"
#include "annotations/sheets/SheetSketchObjects.h"
#include "app/ui/WindowTestSupport.h"
#include "core/json/OrderedJson.h"
#include "core/services/InstanceLocator.h"
#include "pid/controller/SorviPidController.h"
#include "pid/repositories/SorviPidRepository.h"
#include "pid/sketch/BaseSketchItem.h"
#include "pid/sketch/SketchConfiguration.h"
#include "pid/sketch/SketchEditing.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/view/SorviPidView.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"
#include "trees/ui/ObjectsTreeView.h"
#include "trees/ui/QuickActionsPanel.h"
#include "trees/ui/TreePanelController.h"

namespace qzr::app {
namespace {

using annotations::PIDSketchObject;

// The sketch's identifiers, its rectangle's position and one element's colour are set up first,
// then checked for removal, and finally compared with what the project file brings back. The later
// steps build on the earlier ones, so their order matters: saving has to come before the removal,
// and the markups need the reloaded sketch in the tree.
TEST(PidSketchUiTest, ASketchAddedOnASheetIsSavedWithTheProjectAndComesBackOnItsSheet) {
    test::SampleWindowRun run("qzr-pid-sketch-ui");
    run.WaitUntilLoaded();
    const auto sheet = run.OpenFirstSheet();
    ASSERT_NE(sheet, nullptr);
    run.Frames(5);
    // This view is used to the end of the test, so the sheet has to stay loaded throughout;
    // removing and reloading the sketch must not replace the view.
    pid::SorviPidView* view = core::InstanceLocator::Resolve<pid::SorviPidController>()->CurrentView();
    ASSERT_NE(view, nullptr);
    auto* repository = core::InstanceLocator::Resolve<pid::SorviPidRepository>();
    auto* configs = core::InstanceLocator::Resolve<pid::sketch::SorviPidSketchController>();
    ASSERT_NE(configs, nullptr);

    // The object tree panel by its key; the document root selected; the add menu offers a P&ID sketch.
    trees::TreePanelController* panel = run.ShowObjectTree();
    ASSERT_NE(panel, nullptr);
    trees::TreeManager* tree = panel->Manager();
    trees::ObjectsTreeView* rows = panel->TreeView;
    const auto root = tree->DocumentRoot();
    const QModelIndex rootRow = rows->Model()->IndexOf(rows->FindNode(root.get()));
    ASSERT_TRUE(rootRow.isValid());
    // The new sketch is expected as a child of the document root further down, so the root is
    // selected before the add menu is used.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(rootRow).center());
    run.Frames(2);
    ASSERT_TRUE(panel->AddButton->isEnabled());
    QAction* option = panel->AddButton->Dropdown()->findChild<QAction*>("AddPIDSketch");
    ASSERT_NE(option, nullptr) << "a sketch is offered while a sheet is in front";
    // Triggering the action directly takes the menu's route without popping the menu up, which
    // could otherwise hold the test in the menu's own event loop.
    option->trigger();
    QLineEdit* editor = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        // The inline editor of a tree view is a child of its viewport. It is awaited until visible
        // because key presses are sent to it next.
        editor = rows->viewport()->findChild<QLineEdit*>();
        return editor != nullptr && editor->isVisible();
    }));
    // Selecting the text first makes the typed name replace whatever the editor was opened with;
    // Return then commits it.
    editor->selectAll();
    QTest::keyClicks(editor, "Valves");
    QTest::keyClick(editor, Qt::Key_Return);
    run.Frames(3);

    ASSERT_EQ(root->Children().size(), 1U);
    auto sketch = std::dynamic_pointer_cast<PIDSketchObject>(root->Children().front());
    ASSERT_NE(sketch, nullptr);
    EXPECT_EQ(sketch->Name(), "Valves");
    ASSERT_NE(sketch->GetSketchConfig(), nullptr);
    EXPECT_TRUE(sketch->GetSketchConfig()->DrawingElement->Equals(*sheet));
    EXPECT_TRUE(sketch->GetSketchConfig()->IsActive());
    EXPECT_EQ(configs->GetCurrentEditSketchConfig(), sketch->GetSketchConfig());
    EXPECT_TRUE(sketch->CurrentlyEdited()) << "naming the new sketch starts its editing";
    EXPECT_EQ(configs->GetSketchConfigs(sheet).size(), 1U);
    // Both identifiers are copied now, as the sketch object is given up before the reload. Finding
    // the same values afterwards shows that they came from the file and were not generated anew.
    const core::Guid identifier = sketch->GetSketchConfig()->Identifier;
    const core::Guid layer = sketch->LayerObjectId();
    ASSERT_EQ(sketch->GetSketchItems().size(), 1U) << "its layer is on the sheet";

    // An item drawn on the sheet joins the sketch; where it is when saving is what is saved.
    auto* controller = pid::sketch::SketchController::Current();
    ASSERT_NE(controller, nullptr);
    pid::sketch::BaseSketchItem* rectangle =
        controller->CreateSketchItem(pid::sketch::SketchItemType::Rectangle, {80, 60});
    ASSERT_NE(rectangle, nullptr);
    run.Frames(2);
    // The layer was the sketch's single item so far, and the rectangle makes two. The same order
    // holds in the descriptors, where the rectangle is looked up at index 1 after loading.
    EXPECT_EQ(sketch->GetSketchItems().size(), 2U);
    ASSERT_EQ(sketch->GetSketchConfig()->Descriptors.size(), 2U);
    // The position differs from the 80, 60 used at creation, so a descriptor that still held the
    // first position would fail the check for 150, 70 after loading.
    rectangle->SetPosition({150, 70});
    // The row names the sheet beside the sketch (and marks it unsaved).
    const QModelIndex sketchRow = rows->Model()->IndexOf(rows->FindNode(sketch.get()));
    EXPECT_EQ(sketchRow.data(Qt::DisplayRole).toString().toStdString(),
              "Valves (" + sheet->DisplayName.value_or("") + ")*");

    // A sheet element coloured while the sketch is edited becomes the sketch's colour of it.
    std::optional<model::elements::ElementIdentifier> element;
    // Any element of the sheet will do, so the loop stops at the first; the optional stays empty
    // if the sheet has none, and the assertion below catches that.
    for (const auto& id : repository->GetElementsIn({sheet})) {
        element = id;
        break;
    }
    ASSERT_TRUE(element.has_value());
    view->State().SetColor(*element, math::types::Color::red, false);
    // The snapshot moves colours from the view's state into the sketch being edited, so it has to
    // run after the colour is set and while the editing lasts. One coloured element gives one
    // entry.
    configs->SnapshotCustomColorsOfPidObjects(view->State());
    EXPECT_EQ(sketch->GetSketchConfig()->CustomPidObjectColors.size(), 1U);

    // Through the project file and back.
    auto* projects = core::InstanceLocator::Resolve<trees::SaveLoadManager>();
    // The process id in the name keeps test processes that run at the same time from overwriting
    // each other's file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("qzr_pid_sketch_ui_" + std::to_string(::getpid()) + ".qzrf");
    ASSERT_TRUE(projects->Save(path.string(), root));
    tree->RemoveObject(sketch);
    run.Frames(3);
    EXPECT_TRUE(root->Children().empty());
    EXPECT_TRUE(configs->GetSketchConfigs(sheet).empty()) << "a removed sketch leaves its sheet";
    EXPECT_FALSE(view->State().GetColor(*element)) << "and takes its colours back";
    EXPECT_FALSE(rectangle->Visible()) << "its items are hidden";
    // Gives up the test's own reference, so that what is examined below is the loaded object. The
    // rectangle pointer is not used beyond this point either.
    sketch.reset();
    bool loaded = false;
    // The flag is checked without pumping frames, so the callback has to run before Load returns.
    // The file is deleted straight afterwards for the same reason.
    projects->Load(path.string(), root, [&](bool ok) { loaded = ok; });
    std::filesystem::remove(path);
    ASSERT_TRUE(loaded);
    run.Frames(3);
    ASSERT_EQ(root->Children().size(), 1U);
    const auto reloaded = std::dynamic_pointer_cast<PIDSketchObject>(root->Children().front());
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->Name(), "Valves");
    EXPECT_EQ(reloaded->Converter(), nullptr);
    EXPECT_EQ(reloaded->LayerObjectId(), layer);
    ASSERT_NE(reloaded->GetSketchConfig(), nullptr);
    EXPECT_EQ(reloaded->GetSketchConfig()->Identifier, identifier);
    ASSERT_NE(reloaded->GetSketchConfig()->DrawingElement, nullptr);
    EXPECT_TRUE(reloaded->GetSketchConfig()->DrawingElement->Equals(*sheet));
    EXPECT_EQ(reloaded->GetSketchConfig()->CustomPidObjectColors.size(), 1U);
    ASSERT_EQ(reloaded->GetSketchConfig()->Descriptors.size(), 2U);
    // The rectangle was added after the layer and must keep its place behind it in the file.
    const auto& saved = reloaded->GetSketchConfig()->Descriptors[1];
    EXPECT_EQ(saved->Type, pid::sketch::SketchItemType::Rectangle);
    // The coordinates pass through the file's number format, so a small tolerance is allowed
    // instead of exact equality.
    EXPECT_NEAR(saved->Position.x, 150, 1e-3);
    EXPECT_NEAR(saved->Position.y, 70, 1e-3);
    EXPECT_EQ(configs->GetSketchConfigs(sheet).size(), 1U);

    // Showing it gives the sheet its colours again.
    tree->ShowObject(reloaded, true);
    run.Frames(5);
    // The colour was gone after the removal, so red can be back only through the loaded sketch.
    EXPECT_EQ(view->State().GetColor(*element), math::types::Color::red);
    const auto shown = reloaded->GetSketchItems();
    ASSERT_EQ(shown.size(), 2U);
    for (auto* item : shown) {
        EXPECT_TRUE(item->Visible());
    }

    // A markup collection opened beside it: the markup of its sheet goes below the sketch, that of
    // another sheet to the model root.
    shared::SerializationContainer collection;
    // Info is optional and has to be given a value before its fields can be set through the arrow
    // operator.
    collection.Info.emplace();
    collection.Info->FeatureType = shared::FeatureTypes::MarkupContainer;
    collection.Info->MajorVersion = 1;
    collection.Info->Name = "Redlines";
    collection.Content = "{}";
    // The two markups differ in the sheet path they target: the first carries the path of the open
    // sheet, the second that of a different one. They travel as dependencies of the collection
    // under the keys "1" and "2", while the collection's own content stays an empty object.
    for (const auto& [key, name, sheetPath] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {"1", "On the sketch's sheet", sheet->Path()}, {"2", "On another sheet", "Sheets/Other.svg"}}) {
        collection.Dependencies.insert_or_assign(
            key, annotations::Markup(name, std::make_shared<annotations::Targets::SorviPid>(
                                               math::types::Vector2(0, 0), 1.0F, sheetPath))
                     .ToContainer());
    }
    std::vector<std::uint8_t> bytes;
    collection.Serialize(bytes);
    const auto markups = path.parent_path() / ("qzr_pid_sketch_ui_" + std::to_string(::getpid()) + ".qzrmk");
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is loaded.
    std::ofstream(markups, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(projects->Load(markups.string(), root));
    std::filesystem::remove(markups);
    run.Frames(2);
    // One markup went below the sketch. The root therefore has two children, the sketch at index 0
    // and the other markup after it.
    ASSERT_EQ(reloaded->Children().size(), 1U);
    EXPECT_EQ(reloaded->Children()[0]->Name(), "On the sketch's sheet");
    EXPECT_EQ(reloaded->Children()[0]->Type(), trees::ObjectTypes::Markup);
    ASSERT_EQ(root->Children().size(), 2U);
    EXPECT_EQ(root->Children()[1]->Name(), "On another sheet");
}

// A project file read back whose sheet comments name a sheet the package lacks: each of those comments is
// named in a warning box, the comment on a sheet of the package in none, and the sheet that was in front
// is in front again once every sheet in memory has shown its state.
TEST(PidSketchUiTest, OpeningAProjectWarnsOfEachSheetCommentWhoseSheetThePackageLacks) {
    test::SampleWindowRun run("qzr-pid-related-sketch-ui");
    run.WaitUntilLoaded();
    const auto sheet = run.OpenFirstSheet();
    ASSERT_NE(sheet, nullptr);
    auto* controller = core::InstanceLocator::Resolve<pid::SorviPidController>();
    auto* repository = core::InstanceLocator::Resolve<pid::SorviPidRepository>();
    const auto drawings = repository->GetAllDrawings();
    ASSERT_GE(drawings.size(), 2U);
    // A second sheet in memory, then the first in front again.
    for (const auto& drawing : {drawings[1], sheet}) {
        bool opened = false;
        controller->ViewLoadManager()->OpenPid(
            drawing, [&] { opened = true; }, std::nullopt);
        // Besides the callback, the current view must show the requested drawing. The null check
        // covers polls at which no view is in front.
        ASSERT_TRUE(run.RunUntil([&] {
            return opened && controller->CurrentView() != nullptr &&
                   controller->CurrentView()->Drawing()->Equals(*drawing);
        }));
    }
    ASSERT_EQ(controller->GetLoadedViews().size(), 2U);

    auto* tree = core::InstanceLocator::Resolve<trees::TreeManager>();
    const auto root = tree->DocumentRoot();
    // Builds a comment the way a stored one is read: metadata, then JSON content in which
    // "Drawings" lists a sheet by folder and name together with its "Items". New identifiers per
    // call keep the three comments apart.
    const auto comment = [](const std::string& name, const std::string& folder, const std::string& drawing) {
        shared::SerializationContainer container;
        shared::Metadata info;
        info.FeatureType = shared::FeatureTypes::CommentSvg;
        info.MajorVersion = 1;
        info.Name = name;
        info.Identifier = core::Guid::NewGuid();
        info.VersionIdentifier = core::Guid::NewGuid();
        container.Info = info;
        core::OrderedJson item = core::OrderedJson::object();
        item["Type"] = "Comment";
        item["ObjectId"] = core::Guid::NewGuid().ToString();
        item["Text"] = name;
        item["RelatedObjectUid"] = core::Guid::NewGuid().ToString();
        item["StartPosition"] = {{"x", 10}, {"y", 20}, {"z", 0}};
        item["EndPosition"] = {{"x", 40}, {"y", 60}, {"z", 0}};
        core::OrderedJson entry = core::OrderedJson::object();
        entry["Folder"] = folder;
        entry["DrawingName"] = drawing;
        entry["Items"] = core::OrderedJson::array({item});
        core::OrderedJson content = core::OrderedJson::object();
        content["Drawings"] = core::OrderedJson::array({entry});
        container.Content = content.dump();
        return annotations::CommentSVGObject::FromContainer(
            container, core::InstanceLocator::Resolve<annotations::SheetSketchObjects>()->Services());
    };
    // The first comment names the open sheet. The other two name the same absent sheet, so two
    // warnings are due only if the program warns per comment and not per sheet.
    for (const auto& object :
         {comment("On the sheet", sheet->DrawingFolder.value_or(""), sheet->DisplayName.value_or("")),
          comment("Lost valve", "Gone", "NOT-IN-THE-PACKAGE"),
          comment("Lost pump", "Gone", "NOT-IN-THE-PACKAGE")}) {
        ASSERT_NE(object, nullptr);
        tree->LoadAtRoot(object);
    }
    auto* projects = core::InstanceLocator::Resolve<trees::SaveLoadManager>();
    const auto path = std::filesystem::temp_directory_path() /
                      ("qzr_pid_related_sketch_ui_" + std::to_string(::getpid()) + ".qzrf");
    ASSERT_TRUE(projects->Save(path.string(), root));
    // The loop runs over a copy of the children, because RemoveObject changes the root's own list
    // and would invalidate an iteration over it.
    for (const auto& child : std::vector<trees::ObjectPtr>(root->Children())) {
        tree->RemoveObject(child);
    }
    run.Frames(2);

    ASSERT_TRUE(projects->Load(path.string(), root));
    std::filesystem::remove(path);
    // Collects the texts of the visible message labels that start like this warning, so other
    // messages do not count. Sorting makes the result independent of the order in which the boxes
    // appear: 'Lost pump' comes before 'Lost valve'.
    const auto warnings = [&] {
        std::vector<std::string> texts;
        for (auto* label : run.Window().findChildren<QLabel*>("Message")) {
            if (label->isVisible() && label->text().startsWith("There is no matched drawing")) {
                texts.push_back(label->text().toStdString());
            }
        }
        std::sort(texts.begin(), texts.end());
        return texts;
    };
    ASSERT_TRUE(run.RunUntil([&] { return warnings().size() >= 2; }));
    // The wait ends as soon as two warnings are there. A few more frames give an undue third one,
    // such as for "On the sheet", time to show up and fail the exact comparison.
    run.Frames(3);
    EXPECT_EQ(
        warnings(),
        (std::vector<std::string>{
            "There is no matched drawing for tree element 'Lost pump' desired drawing is NOT-IN-THE-PACKAGE",
            "There is no matched drawing for tree element 'Lost valve' desired drawing is "
            "NOT-IN-THE-PACKAGE"}));
    ASSERT_NE(controller->CurrentView(), nullptr);
    EXPECT_TRUE(controller->CurrentView()->Drawing()->Equals(*sheet))
        << "the sheet in front before is in front again";
    // Still two views: loading the project neither dropped a sheet from memory nor added one.
    EXPECT_EQ(controller->GetLoadedViews().size(), 2U);
}

// One item goes through create, undo and redo, and after each step the count of live items and the
// state of both buttons are checked. Live items run 1, 0, 1; undo is enabled, disabled, enabled,
// and redo is the opposite each time.
TEST(PidSketchUiTest, TheSideMenusSketchUndoAndRedoButtonsStepThroughTheSheetsHistory) {
    test::SampleWindowRun run("qzr-pid-sketch-undo-ui");
    run.WaitUntilLoaded();
    ASSERT_NE(run.OpenFirstSheet(), nullptr);
    run.Frames(5);
    pid::SorviPidView* view = core::InstanceLocator::Resolve<pid::SorviPidController>()->CurrentView();
    ASSERT_NE(view, nullptr);
    auto* undo = run.Window().findChild<QAbstractButton*>("SketchItemUndo");
    auto* redo = run.Window().findChild<QAbstractButton*>("SketchItemRedo");
    ASSERT_NE(undo, nullptr);
    ASSERT_NE(redo, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return undo->isVisible() && redo->isVisible(); }))
        << "the sheet in front offers its history";
    // Nothing has been drawn yet, so there is no step to go back to or to repeat.
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());

    pid::sketch::SketchController* controller = pid::sketch::SketchController::Current();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->View(), view);
    // Counts the items not marked as destroyed. The length of the list alone would not do, since
    // an undone item may still be listed with that mark.
    const auto live = [&] {
        std::size_t n = 0;
        for (auto* item : pid::sketch::SorviPidSketchItems::Of(*view).Items()) {
            n += item->isDestroyed() ? 0 : 1;
        }
        return n;
    };
    pid::sketch::BaseSketchItem* item =
        controller->CreateSketchItem(pid::sketch::SketchItemType::Rectangle, {100, 100});
    ASSERT_NE(item, nullptr);
    run.Frames(2);
    EXPECT_EQ(live(), 1U);
    // This is an assertion because a click on a disabled button does nothing, and the checks after
    // the undo would then fail for a misleading reason.
    ASSERT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());

    QTest::mouseClick(undo, Qt::LeftButton);
    run.Frames(2);
    EXPECT_EQ(live(), 0U) << "undo takes the new item off the sheet";
    EXPECT_FALSE(undo->isEnabled());
    ASSERT_TRUE(redo->isEnabled());
    QTest::mouseClick(redo, Qt::LeftButton);
    run.Frames(2);
    EXPECT_EQ(live(), 1U) << "redo puts it back";
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
}

}  // namespace
}  // namespace qzr::app
