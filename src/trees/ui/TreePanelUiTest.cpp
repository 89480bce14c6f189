// The object tree panel on its own, bound to a tree manager, driven as a user drives it: free default names
// for new objects, the save boxes that tick ancestors and subtrees, renaming to nothing or to the same name,
// a touch that is let go before the hold delay and one that is held, the four-way show toggle of a folder,
// names that look like markup, and the question about changed objects when the program quits.
#include "core/jobs/ExecutionController.h"
#include "platform/IBrowserClientServices.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/ui/CloseMessageManager.h"
#include "testing/core/FrameDriver.h"
#include "trees/ui/TreePanelController.h"
#include "trees/ui/TreePanelInstaller.h"

#include <gtest/gtest.h>

#include <set>

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "core/services/DeviceSpecificSettingsController.h"
#include "core/services/InstanceLocator.h"
#include "trees/FolderObject.h"
#include "trees/ObjectAvailabilityMapping.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/TestObjects.h"
#include "trees/TreeManager.h"
#include "trees/ui/ObjectsTreeView.h"
#include "trees/ui/QuickActionsPanel.h"

namespace qzr::trees {
namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "qzr_trees_ui_tests";
    static char* argv[] = {name, nullptr};
    static auto* application = new QApplication(argc, argv);
    return *application;
}

class TreePanelTest : public ::testing::Test {
protected:
    // The kinds the test's trees are made of; first, so that it outlives them.
    ObjectTypeRegistry kinds;
    void SetUp() override {
        App();
        RegisterBaseObjectTypes(kinds);
        testing::RegisterTestKinds(kinds);
        core::InstanceLocator::RegisterInstance<TreeManager>(manager, true);
        core::InstanceLocator::RegisterInstance<ObjectAvailabilityMapping>(availability, true);
        panel.emplace(RegisteredTreePanelServices());
        panel->resize(400, 500);
        panel->show();
        panel->Bind(*manager);
        view = panel->TreeView;
        QApplication::processEvents();
    }
    void TearDown() override {
        panel.reset();
        core::InstanceLocator::UnregisterInstance<ObjectAvailabilityMapping>(availability.get());
        core::InstanceLocator::UnregisterInstance<TreeManager>(manager.get());
        core::DeviceSpecificSettingsController::SetForceTouchInput(false);
    }

    ObjectPtr AddNote(const ObjectPtr& parent, const std::string& name) {
        auto note = Make<testing::NoteObject>();
        note->SetDefaultName("Comment");
        if (!name.empty()) {
            note->SetName(name);
        }
        auto p = std::make_shared<AddRemoveActionParameter>();
        p->Item = note;
        p->Parent = parent;
        note->SetParent(parent);
        manager->PerformAction(ActionTypes::Add, p);
        QApplication::processEvents();
        return note;
    }
    ObjectPtr AddFolder(const std::string& name) {
        return manager->AddNewObject(manager->DocumentRoot(), ObjectTypes::Folder, name);
    }
    // Shows or hides a note as its kind does: the change climbs to the folder.
    void Show(const ObjectPtr& o, bool shown) {
        manager->ShowObject(o, shown);
        o->OnChildChanged().Invoke();
    }
    QModelIndex RowOf(const ObjectPtr& o) const { return view->Model()->IndexOf(view->FindNode(o.get())); }

    std::shared_ptr<TreeManager> manager = std::make_shared<TreeManager>("Model", kinds);
    std::shared_ptr<ObjectAvailabilityMapping> availability =
        std::make_shared<ObjectAvailabilityMapping>(ObjectAvailabilityMapping::Environment{});
    std::optional<TreePanelController> panel;
    ObjectsTreeView* view = nullptr;
};

TEST_F(TreePanelTest, ANewObjectWithoutANameGetsTheFirstFreeDefaultNameAndItsNameField) {
    const ObjectPtr folder = AddFolder("Notes");
    AddNote(folder, "Comment");
    AddNote(folder, "Comment 1");
    const ObjectPtr fresh = AddNote(folder, "");
    QApplication::processEvents();
    EXPECT_EQ(fresh->Name(), "Comment 2");
    auto* editor = view->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->text(), "Comment 2");
    // Ending with an empty field gives the free default name again, not an empty one.
    editor->clear();
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(fresh->Name(), "Comment 2");
    // The first naming is not an undo step, and renaming to the same name is none either.
    const std::size_t steps = manager->UndoCount();
    panel->OnRenameObject.Invoke(fresh, "Comment 2");
    panel->OnRenameObject.Invoke(nullptr, "");
    EXPECT_EQ(manager->UndoCount(), steps);
    panel->OnRenameObject.Invoke(fresh, "Pump P-101");
    EXPECT_EQ(fresh->Name(), "Pump P-101");
    EXPECT_EQ(manager->UndoCount(), steps + 1);
    EXPECT_EQ(RowOf(fresh).data(Qt::DisplayRole).toString(), "Pump P-101");
}

// An edit request marks the object changed; the bound panel redraws its row and its ancestors' rows, and
// a panel that has gone hears no more of its manager.
TEST_F(TreePanelTest, AnEditedObjectsRowAndItsAncestorsRowsAreRedrawnWhileThePanelIsBound) {
    const ObjectPtr folder = AddFolder("Area");
    const ObjectPtr note = AddNote(folder, "Note");
    QSignalSpy changed(view->Model(), &QAbstractItemModel::dataChanged);
    manager->EditObject(note);
    std::set<QModelIndex> redrawn;
    for (const auto& arguments : changed) {
        redrawn.insert(arguments.at(0).value<QModelIndex>());
    }
    EXPECT_TRUE(redrawn.contains(RowOf(note)));
    EXPECT_TRUE(redrawn.contains(RowOf(folder)));
    panel.reset();
    manager->EditObject(note);
    EXPECT_TRUE(dynamic_cast<IEditable&>(*note).HasChanges());
}

TEST_F(TreePanelTest, TickingARowTicksItsSubtreeAndAncestorsClearingClearsItsSubtreeOnly) {
    const ObjectPtr folder = AddFolder("Area");
    const ObjectPtr note = AddNote(folder, "Note");
    const ObjectPtr other = AddNote(manager->DocumentRoot(), "Other");
    panel->Save();
    EXPECT_TRUE(panel->SaveButtonPanel->isVisible());
    EXPECT_FALSE(panel->QuickActions->Active());
    ASSERT_EQ(RowOf(note).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    auto* model = view->Model();
    model->setData(RowOf(folder), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_FALSE(folder->Selected());
    EXPECT_FALSE(note->Selected());
    EXPECT_TRUE(manager->DocumentRoot()->Selected());
    EXPECT_TRUE(other->Selected());
    model->setData(RowOf(folder), Qt::Checked, Qt::CheckStateRole);
    model->setData(RowOf(manager->DocumentRoot()), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_FALSE(note->Selected());
    EXPECT_FALSE(other->Selected());
    model->setData(RowOf(note), Qt::Checked, Qt::CheckStateRole);
    EXPECT_TRUE(note->Selected());
    EXPECT_TRUE(folder->Selected());
    EXPECT_TRUE(manager->DocumentRoot()->Selected());
    EXPECT_FALSE(other->Selected());
    EXPECT_EQ(RowOf(other).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    panel->CancelSave();
    EXPECT_TRUE(panel->MainButtonPanel->isVisible());
    EXPECT_FALSE(RowOf(note).data(Qt::CheckStateRole).isValid());
    EXPECT_TRUE(panel->QuickActions->Active());
}

TEST_F(TreePanelTest, ATouchLetGoBeforeTheHoldDelayDragsNothingAndAHeldOneDrops) {
    core::DeviceSpecificSettingsController::SetForceTouchInput(true);
    const ObjectPtr folder = AddFolder("Area");
    const ObjectPtr note = AddNote(manager->DocumentRoot(), "Note");
    view->expandAll();
    const QPoint from = view->visualRect(RowOf(note)).center();
    // Let go at once: on a busy machine any wait between the two could outlast the hold delay.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, from);
    // Nothing may follow: past the hold delay no drag has begun.
    QTest::qWait(900);
    EXPECT_FALSE(view->IsDragging()) << "the hold was cancelled by the release";
    EXPECT_EQ(note->Parent(), manager->DocumentRoot());

    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->IsDragging(); }, 30000));
    const QPoint to = view->visualRect(RowOf(folder)).center();
    QTest::mouseMove(view->viewport(), to);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
    EXPECT_FALSE(view->IsDragging());
    EXPECT_EQ(note->Parent(), folder);
    EXPECT_EQ(view->FindNode(note.get())->Parent, view->FindNode(folder.get()));
}

TEST_F(TreePanelTest, AFoldersShowToggleFollowsItsContentWhileAttachedAndOnlyThen) {
    const ObjectPtr folder = AddFolder("Area");
    const ObjectPtr a = AddNote(folder, "A");
    AddNote(folder, "B");
    Show(a, false);
    auto& proxy = dynamic_cast<IShowProxy&>(*folder);
    ASSERT_EQ(proxy.ShownStatus(), ShownStatuses::Partial);
    QuickActionsPanel& actions = *panel->QuickActions;
    actions.Assign(*view->FindNode(folder.get()));
    ASSERT_TRUE(actions.ShowProxy->isVisible());
    EXPECT_EQ(actions.ShowProxy->Status(), ShownStatuses::Partial);
    // A click on a partly shown folder shows all of it (the layout's choice).
    QTest::mouseClick(actions.ShowProxy, Qt::LeftButton);
    EXPECT_EQ(actions.ShowProxy->Status(), ShownStatuses::Shown);
    EXPECT_TRUE(dynamic_cast<IShowable&>(*a).Shown());
    // Hiding a child elsewhere reaches the toggle through the folder's report.
    Show(a, false);
    EXPECT_EQ(actions.ShowProxy->Status(), ShownStatuses::Partial);
    actions.DeAssign(view->FindNode(folder.get()));
    EXPECT_FALSE(actions.ShowProxy->isVisible());
    Show(a, true);
    EXPECT_EQ(actions.ShowProxy->Status(), ShownStatuses::Partial) << "a detached toggle no longer follows";
    EXPECT_FALSE(actions.ShowProxy->isVisible());
}

// A selected row whose object goes (removed, or its addition undone) hands the selection to the model
// root's row, and the buttons follow; a row that goes unselected leaves the selection where it is.
TEST_F(TreePanelTest, WhenTheSelectedRowsObjectGoesTheModelRootsRowIsSelected) {
    const auto click = [&](const ObjectPtr& o) {
        const QModelIndex row = RowOf(o);
        ASSERT_TRUE(row.isValid());
        view->scrollTo(row);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row).center());
        QApplication::processEvents();
    };
    const ObjectPtr area = AddFolder("Area");
    view->setExpanded(RowOf(area), true);
    const ObjectPtr note = AddNote(area, "Note");
    view->setExpanded(RowOf(area), true);
    click(note);
    ASSERT_EQ(view->SelectedObject(), note);
    EXPECT_EQ(std::dynamic_pointer_cast<testing::NoteObject>(note)->SelectedInTree, 1)
        << "the selected row's object hears it";
    EXPECT_TRUE(panel->RemoveButton->isEnabled());
    // The selected row's folder goes with it.
    manager->RemoveObject(area);
    QApplication::processEvents();
    EXPECT_EQ(view->SelectedObject(), manager->DocumentRoot());
    EXPECT_FALSE(panel->RemoveButton->isEnabled()) << "the model root cannot be removed";

    const ObjectPtr kept = AddFolder("Kept");
    const ObjectPtr gone = AddFolder("Gone");
    click(kept);
    manager->RemoveObject(gone);
    QApplication::processEvents();
    EXPECT_EQ(view->SelectedObject(), kept);
    EXPECT_TRUE(panel->RemoveButton->isEnabled());

    // Undone, the removal brings the row back; undoing its addition takes it away again.
    manager->Undo();
    QApplication::processEvents();
    click(gone);
    ASSERT_EQ(view->SelectedObject(), gone);
    manager->Undo();
    QApplication::processEvents();
    EXPECT_EQ(view->FindNode(gone.get()), nullptr);
    EXPECT_EQ(view->SelectedObject(), manager->DocumentRoot());
}

// A folder whose removal is undone comes back with the rows of everything in it, in their folders.
TEST_F(TreePanelTest, AFolderBroughtBackByUndoShowsItsWholeSubtree) {
    const ObjectPtr area = AddFolder("Area");
    const ObjectPtr inner = manager->AddNewObject(area, ObjectTypes::Folder, std::string("Inner"));
    const ObjectPtr deep = AddNote(inner, "Deep");
    const ObjectPtr note = AddNote(area, "Note");
    manager->RemoveObject(area);
    QApplication::processEvents();
    ASSERT_EQ(view->FindNode(note.get()), nullptr);
    manager->Undo();
    QApplication::processEvents();
    for (const ObjectPtr& o : {area, inner, deep, note}) {
        const ObjectsTreeNode* node = view->FindNode(o.get());
        ASSERT_NE(node, nullptr) << o->Name() << " has no row";
        // (A "*" marks unsaved changes.)
        EXPECT_TRUE(RowOf(o).data(Qt::DisplayRole).toString().startsWith(QString::fromStdString(o->Name())));
        ASSERT_NE(node->Parent, nullptr);
        EXPECT_EQ(node->Parent->Item, o->Parent()) << o->Name() << " stands in its own folder";
    }
}

TEST_F(TreePanelTest, NamesThatLookLikeMarkupAreShownAsText) {
    const ObjectPtr folder = AddFolder("<b>Pumps</b> & <i>valves</i>");
    folder->SetPendingChanges(false);
    EXPECT_EQ(RowOf(folder).data(Qt::DisplayRole).toString(), "<b>Pumps</b> & <i>valves</i>");
    EXPECT_EQ(RowOf(folder).data(Qt::ToolTipRole).toString(),
              "<qt>&lt;b&gt;Pumps&lt;/b&gt; &amp; &lt;i&gt;valves&lt;/i&gt;</qt>");
}

TEST_F(TreePanelTest, TheAddMenuOffersTheKindsTheSelectionMayHoldInTheFrontTab) {
    // A folder holds views, notes, screenshots and drawings but no folders; the model root holds all five,
    // folders first.
    const ObjectPtr folder = AddFolder("Area");
    view->Select(view->FindNode(folder.get()));
    QApplication::processEvents();
    EXPECT_EQ(panel->AddButton->Offered(),
              (std::vector<ObjectTypes>{ObjectTypes::View, ObjectTypes::Comment, ObjectTypes::Screenshot,
                                        ObjectTypes::Drawing}));
    view->Select(view->RootModelNode());
    EXPECT_EQ(panel->AddButton->Offered(),
              (std::vector<ObjectTypes>{ObjectTypes::Folder, ObjectTypes::View, ObjectTypes::Comment,
                                        ObjectTypes::Screenshot, ObjectTypes::Drawing}));
    EXPECT_EQ(panel->AddButton->CurrentType(), ObjectTypes::Folder);
    // Without a selection nothing can be added.
    view->selectionModel()->clearSelection();
    EXPECT_FALSE(panel->AddButton->isEnabled());
}

TEST(ObjectAvailabilityMappingTest, KindsFollowTheTabTheParentAndTheDevice) {
    using Tab = interaction::TabViewType;
    Tab tab = Tab::Root;
    bool camera = false;
    ObjectAvailabilityMapping mapping({[&] { return tab; }, true, [&] { return camera; }});
    // A sketch in the 3D tab takes animations only; in its own tab markups and comments too.
    EXPECT_TRUE(mapping.IsAvailable(ObjectTypes::Animation, ObjectTypes::Sketch));
    EXPECT_FALSE(mapping.IsAvailable(ObjectTypes::Markup, ObjectTypes::Sketch));
    EXPECT_FALSE(mapping.IsAvailable(ObjectTypes::Comment, ObjectTypes::Sketch));
    tab = Tab::Sketch;
    EXPECT_TRUE(mapping.IsAvailable(ObjectTypes::Markup, ObjectTypes::Sketch));
    EXPECT_TRUE(mapping.IsAvailable(ObjectTypes::Comment, ObjectTypes::Sketch));
    tab = Tab::SorviPid;
    EXPECT_TRUE(mapping.IsAvailable(ObjectTypes::CommentSVG, ObjectTypes::PIDSketch));
    EXPECT_FALSE(mapping.IsAvailable(ObjectTypes::CommentSVG, ObjectTypes::Folder));
    EXPECT_FALSE(mapping.IsAvailable(ObjectTypes::Screenshot, ObjectTypes::Model));
    tab = Tab::Root;
    EXPECT_FALSE(mapping.IsAvailable(ObjectTypes::Photo, ObjectTypes::Model));
    camera = true;
    EXPECT_TRUE(mapping.IsAvailable(ObjectTypes::Photo, ObjectTypes::Model));
    EXPECT_FALSE(mapping.IsAvailable(ObjectTypes::None, ObjectTypes::Model));
    EXPECT_TRUE(mapping.IsAvailable(ObjectTypes::Folder, ObjectTypes::Model));
    // Away from a desktop neither drawings nor picture mappings are offered.
    ObjectAvailabilityMapping phone({[&] { return tab; }, false, nullptr});
    EXPECT_FALSE(phone.IsAvailable(ObjectTypes::Drawing, ObjectTypes::Model));
    EXPECT_FALSE(phone.IsAvailable(ObjectTypes::TwoDToThreeD, ObjectTypes::Model));
    EXPECT_EQ(phone.Mapping().size(), static_cast<std::size_t>(ObjectTypeCount));
}

// A render-streaming instance: only its streaming-only flag matters here.
class StreamingInstance final : public platform::IBrowserClientServices {
public:
    bool HasRemoteControl() const override { return false; }
    bool UseBrowserClientIO() const override { return false; }
    bool IsStreamingOnly() const override { return streamingOnly; }
    bool HandleOpenUrl(const std::string&) override { return false; }
    bool HandleMailTo(const std::string&, const std::string&) override { return false; }
    void ProcessUploadFromClient(std::vector<std::string>, FileSelected) override {}
    void ProcessDownloadToClient(const std::string&, std::vector<std::uint8_t>) override {}
    bool streamingOnly = false;
};

class CountingChoices final : public platform::IMessageBoxService {
public:
    void ShowYesNo(const std::string&, const std::string&, platform::MessageBoxResult,
                   platform::MessageBoxResult, std::function<void(platform::MessageBoxResult)>) override {}
    void ShowError(const std::string&) override {}
    void ShowChoice(const std::string&, const std::string&, const std::array<std::string, 3>&, int, int,
                    std::function<void(int)>) override {
        ++choices;
    }
    int choices = 0;
};

TEST_F(TreePanelTest, QuittingWithChangedObjectsAsksToSaveUnlessTheInstanceOnlyServesBrowserClients) {
    AddNote(manager->DocumentRoot(), "Changed")->SetPendingChanges(true);
    ASSERT_TRUE(manager->HasPendingChanges());
    StreamingInstance instance;
    CountingChoices boxes;
    core::InstanceLocator::RegisterInstance<platform::IBrowserClientServices>(&instance, false);
    core::InstanceLocator::RegisterInstance<platform::IMessageBoxService>(&boxes, false);
    for (const bool streamingOnly : {true, false}) {
        SCOPED_TRACE(streamingOnly ? "streaming only" : "with a local user");
        instance.streamingOnly = streamingOnly;
        boxes.choices = 0;
        // The guard waits for an answer that never comes: the executor ends it before its arguments go.
        shell::ApplicationWantsToQuitEventArgs args;
        bool done = false;
        core::ExecutionController jobs;
        qzr::testing::FrameDriver frames(jobs);
        core::ExecutionController::StartRoutine([](TreePanelController& tree,
                                                   shell::ApplicationWantsToQuitEventArgs& a,
                                                   bool& d) -> core::Routine {
            core::Routine guard = tree.ApplicationWantsToQuit(a);
            co_yield std::move(guard);
            d = true;
        }(*panel, args, done));
        ASSERT_TRUE(frames.RunUntil([&] { return done || boxes.choices > 0; }, 50));
        EXPECT_EQ(boxes.choices, streamingOnly ? 0 : 1);
        EXPECT_EQ(done, streamingOnly);
        EXPECT_FALSE(args.Abort);
    }
    core::InstanceLocator::UnregisterInstance<platform::IMessageBoxService>(&boxes);
    core::InstanceLocator::UnregisterInstance<platform::IBrowserClientServices>(&instance);
}

}  // namespace
}  // namespace qzr::trees
