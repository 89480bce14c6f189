// The object tree panel in the main window on the sample plant, used as a user does: the panel opened by
// its key, a folder added and named, an object dragged into it, undo and redo, the project saved, the tree
// emptied and the project opened again, the rows compared with the tree at every step; the window's picture
// shows the panel beside the model.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QDockWidget>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "annotations/markup/Markup.h"
#include "annotations/markup/MarkupController.h"
#include "annotations/markup/MarkupObject.h"
#include "annotations/markup/Targets.h"
#include "app/ui/WindowTestSupport.h"
#include "core/services/InstanceLocator.h"
#include "interaction/clipping/ClippingController.h"
#include "model/elements/MasterElementStorage.h"
#include "packages/PackageModel.h"
#include "packages/PackageObject.h"
#include "packages/PackageWorkbook.h"
#include "pid/controller/PDFController.h"
#include "pid/controller/PdfDrawingView.h"
#include "pid/controller/SorviPidSeams.h"
#include "platform/settings/MiscDataRepository.h"
#include "platform/share/ShareFile.h"
#include "shell/MenuCommands.h"
#include "shell/Statusbar.h"
#include "shell/localization/TranslationManager.h"
#include "shell/ui/CloseMessageManager.h"
#include "shell/ui/DialogFrame.h"
#include "shell/ui/FileBrowser.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/TabButtonController.h"
#include "testing/base/RunCommand.h"
#include "trees/BaseQZRObject.h"
#include "trees/DrawingObject.h"
#include "trees/IsolationPlans.h"
#include "trees/PictureObject.h"
#include "trees/SaveLoadManager.h"
#include "trees/TestObjects.h"
#include "trees/TreeManager.h"
#include "trees/ui/ObjectsTreeView.h"
#include "trees/ui/QuickActionsPanel.h"
#include "trees/ui/TreePanelController.h"

namespace qzr::app {
namespace {

using trees::ObjectPtr;
using trees::ObjectsTreeModel;
using trees::ObjectsTreeView;
using trees::TreePanelController;

// The rows below `parent` as "name(children...)", and the tree below `object` the same way: equal when
// the rows show the tree.
std::string Rows(const ObjectsTreeModel& model, const QModelIndex& parent) {
    std::string text;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        text += (row > 0 ? "," : "") + index.data(Qt::EditRole).toString().toStdString();
        if (model.rowCount(index) > 0) {
            text += "(" + Rows(model, index) + ")";
        }
    }
    return text;
}

std::string Tree(const trees::IBaseQZRObject& object) {
    std::string text;
    bool first = true;
    for (const auto& child : object.Children()) {
        text += (first ? "" : ",") + child->Name();
        first = false;
        if (!child->Children().empty()) {
            text += "(" + Tree(*child) + ")";
        }
    }
    return text;
}

class ObjectTreeUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        shell::CloseMessageManager::Reset();
        // Notes stand for the kinds a folder holds (the program's own kinds of them come later).
        trees::testing::RegisterTestKinds();
        run.WaitUntilLoaded();
        if (HasFatalFailure()) {
            return;
        }
        auto* show = run.Window().findChild<QAction*>("ShowObjectTree");
        ASSERT_NE(show, nullptr);
        dock = run.Window().findChild<QDockWidget*>("ObjectTreeDock");
        ASSERT_NE(dock, nullptr);
        EXPECT_FALSE(dock->isVisible());
        // The panel's key shows it.
        run.Window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
        run.View().setFocus();
        QTest::keyClick(&run.View(), Qt::Key_T, Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_TRUE(run.RunUntil([&] {
            panel = qobject_cast<TreePanelController*>(dock->widget());
            return dock->isVisible() && panel != nullptr && panel->Manager() != nullptr;
        }));
        manager = panel->Manager();
        view = panel->TreeView;
        run.Frames(2);
    }
    void TearDown() override { shell::CloseMessageManager::Reset(); }

    QModelIndex RowOf(const ObjectPtr& object) {
        return view->Model()->IndexOf(view->FindNode(object.get()));
    }
    void Click(const QModelIndex& index) {
        ASSERT_TRUE(index.isValid());
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    }
    // The shown button of that name of a message box, or null.
    QPushButton* VisibleButton(const char* name) {
        QPushButton* shown = nullptr;
        for (auto* button : run.Window().findChildren<QPushButton*>(name)) {
            if (button->isVisible()) {
                shown = button;
            }
        }
        return shown;
    }
    ObjectPtr ChildNamed(const ObjectPtr& parent, const std::string& name) {
        for (const auto& child : parent->Children()) {
            if (child->Name() == name) {
                return child;
            }
        }
        return nullptr;
    }
    // Adds an object under the selected row from the add-object button (a folder, its first offer) or its
    // menu, and names it in its name field.
    ObjectPtr Add(trees::ObjectTypes type, const std::string& name) {
        const std::size_t before = manager->GetObjectList().size();
        EXPECT_TRUE(panel->AddButton->isEnabled());
        if (type == trees::ObjectTypes::Folder) {
            EXPECT_EQ(panel->AddButton->CurrentType(), trees::ObjectTypes::Folder);
            QTest::mouseClick(panel->AddButton, Qt::LeftButton, {},
                              QPoint(8, panel->AddButton->height() / 2));
        } else {
            QAction* option = panel->AddButton->Dropdown()->findChild<QAction*>(
                QString::fromStdString("Add" + trees::ToString(type)));
            EXPECT_NE(option, nullptr);
            if (option == nullptr) {
                return nullptr;
            }
            option->trigger();
        }
        QLineEdit* editor = nullptr;
        EXPECT_TRUE(run.RunUntil([&] {
            editor = view->viewport()->findChild<QLineEdit*>();
            return editor != nullptr && editor->isVisible();
        }));
        EXPECT_EQ(manager->GetObjectList().size(), before + 1);
        if (editor == nullptr) {
            return nullptr;
        }
        if (type == trees::ObjectTypes::Folder) {
            // A new folder opens its name field with a free default name.
            EXPECT_TRUE(editor->text().startsWith("Folder")) << editor->text().toStdString();
        }
        editor->selectAll();
        QTest::keyClicks(editor, QString::fromStdString(name));
        QTest::keyClick(editor, Qt::Key_Return);
        run.Frames(1);
        for (const auto& o : manager->GetObjectList()) {
            if (o->Name() == name) {
                return o;
            }
        }
        ADD_FAILURE() << "no object named " << name << " in " << Tree(*manager->DocumentRoot());
        return nullptr;
    }
    ObjectPtr AddFolder(const std::string& name) { return Add(trees::ObjectTypes::Folder, name); }

    void ExpectRowsShowTree() {
        const ObjectPtr& root = manager->DocumentRoot();
        const QModelIndex rootRow = RowOf(root);
        ASSERT_TRUE(rootRow.isValid());
        EXPECT_EQ(Rows(*view->Model(), rootRow), Tree(*root));
    }
    // Drags the row of `object` with `button` onto the middle of the row of `target`.
    void Drag(const ObjectPtr& object, const ObjectPtr& target, Qt::MouseButton button) {
        const QPoint from = view->visualRect(RowOf(object)).center();
        const QPoint to = view->visualRect(RowOf(target)).center();
        QTest::mousePress(view->viewport(), button, {}, from);
        QTest::mouseMove(view->viewport(), from + QPoint(0, 12));
        QTest::mouseMove(view->viewport(), to + QPoint(0, 1));
        QTest::mouseMove(view->viewport(), to);
        QTest::mouseRelease(view->viewport(), button, {}, to);
    }

    test::SampleWindowRun run{"qzr-object-tree-ui"};
    QDockWidget* dock = nullptr;
    TreePanelController* panel = nullptr;
    trees::TreeManager* manager = nullptr;
    ObjectsTreeView* view = nullptr;
};

TEST_F(ObjectTreeUiTest, AFolderIsAddedNamedFilledUndoneRedoneSavedAndOpenedAgain) {
    const ObjectPtr root = manager->DocumentRoot();
    ExpectRowsShowTree();
    Click(RowOf(root));
    const ObjectPtr pumps = AddFolder("Pumps");
    ASSERT_NE(pumps, nullptr);
    EXPECT_EQ(pumps->Parent(), root);
    // Unsaved work carries its mark in the row.
    EXPECT_EQ(RowOf(pumps).data(Qt::DisplayRole).toString(), "Pumps*");
    Click(RowOf(root));
    // The model root offers folders first, and notes; a folder offers no folders.
    EXPECT_EQ(panel->AddButton->Offered().front(), trees::ObjectTypes::Folder);
    const ObjectPtr inlet = Add(trees::ObjectTypes::Comment, "Inlet");
    ASSERT_NE(inlet, nullptr);
    ExpectRowsShowTree();
    EXPECT_EQ(Tree(*root), "Pumps,Inlet");
    Click(RowOf(pumps));
    const auto& offered = panel->AddButton->Offered();
    EXPECT_EQ(std::find(offered.begin(), offered.end(), trees::ObjectTypes::Folder), offered.end());
    EXPECT_NE(std::find(offered.begin(), offered.end(), trees::ObjectTypes::Comment), offered.end());

    // The row under the pointer shows the quick actions its object declares.
    QTest::mouseMove(view->viewport(), view->visualRect(RowOf(inlet)).center());
    ASSERT_NE(view->QuickActions(), nullptr);
    EXPECT_TRUE(view->QuickActions()->isVisible());
    EXPECT_TRUE(view->QuickActions()->Edit->isVisible());
    EXPECT_TRUE(view->QuickActions()->Show->isVisible());
    EXPECT_FALSE(view->QuickActions()->Save->isVisible());
    QTest::mouseClick(view->QuickActions()->Show, Qt::LeftButton);
    EXPECT_FALSE(dynamic_cast<trees::IShowable&>(*inlet).Shown());
    QTest::mouseClick(view->QuickActions()->Show, Qt::LeftButton);
    EXPECT_TRUE(dynamic_cast<trees::IShowable&>(*inlet).Shown());

    // A left-button drag onto the middle of the folder's row moves the object into it.
    Drag(inlet, pumps, Qt::LeftButton);
    run.Frames(1);
    EXPECT_EQ(inlet->Parent(), pumps);
    EXPECT_EQ(Tree(*root), "Pumps(Inlet)");
    ExpectRowsShowTree();
    EXPECT_EQ(view->Placeholder(), nullptr) << "the drop placeholder is gone after the drop";

    // Undo and redo from the panel's buttons.
    ASSERT_TRUE(panel->UndoButton->isEnabled());
    QTest::mouseClick(panel->UndoButton, Qt::LeftButton);
    EXPECT_EQ(Tree(*root), "Pumps,Inlet");
    ExpectRowsShowTree();
    ASSERT_TRUE(panel->RedoButton->isEnabled());
    QTest::mouseClick(panel->RedoButton, Qt::LeftButton);
    EXPECT_EQ(Tree(*root), "Pumps(Inlet)");
    ExpectRowsShowTree();
    EXPECT_FALSE(panel->RedoButton->isEnabled());

    // Save mode: every row shows its box; saving writes the ticked objects and clears the marks.
    const std::filesystem::path file = run.Root / "project.qzrf";
    panel->SetFileChooser(
        [&](QWidget*, bool save, const std::string& extensions) -> std::optional<std::string> {
            // The open dialog offers what a load reads in the running program: projects, P&ID sketches,
            // package files, markup collections, 3D sketches, sprayings and animations.
            EXPECT_EQ(extensions, save ? "qzrf" : "qzrf|qzrip|json|xlsx|qzrmk|qzrsk|qzrsp|qzrac");
            return file.string();
        });
    QTest::mouseClick(panel->SaveButton, Qt::LeftButton);
    EXPECT_TRUE(panel->SaveButtonPanel->isVisible());
    EXPECT_FALSE(panel->MainButtonPanel->isVisible());
    EXPECT_EQ(RowOf(pumps).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    QTest::mouseClick(panel->ConfirmSaveButton, Qt::LeftButton);
    EXPECT_FALSE(panel->SaveButtonPanel->isVisible());
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(RowOf(pumps).data(Qt::DisplayRole).toString(), "Pumps");
    EXPECT_FALSE(manager->HasPendingChanges());

    // The folder goes (after the question), then the project is opened again.
    Click(RowOf(pumps));
    ASSERT_TRUE(panel->RemoveButton->isEnabled());
    QTest::mouseClick(panel->RemoveButton, Qt::LeftButton);
    QPushButton* yes = run.WaitForVisibleButton("YesButton");
    ASSERT_NE(yes, nullptr);
    // The question counts the rows directly below.
    QLabel* message = yes->window()->findChild<QLabel*>("Message");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(),
              "Delete this entry and its sub-entries? Number of sub-entries: 1 Delete this entry?");
    QTest::mouseClick(yes, Qt::LeftButton);
    EXPECT_EQ(Tree(*root), "");
    EXPECT_EQ(view->SelectedObject(), root);
    ExpectRowsShowTree();
    QTest::mouseClick(panel->LoadButton, Qt::LeftButton);
    run.Frames(2);
    EXPECT_EQ(Tree(*root), "Pumps(Inlet)");
    ExpectRowsShowTree();
    EXPECT_EQ(RowOf(ChildNamed(root, "Pumps")).data(Qt::DisplayRole).toString(), "Pumps");
}

TEST_F(ObjectTreeUiTest, ADrawingComesFromTheAddMenuAndTheSaveDialogSharesTheWrittenProject) {
    const ObjectPtr root = manager->DocumentRoot();
    Click(RowOf(root));
    const auto drawing =
        std::dynamic_pointer_cast<trees::DrawingObject>(Add(trees::ObjectTypes::Drawing, "Plan"));
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->Parent(), root);
    drawing->Drawing.Content[trees::DrawingSaveType::Svg].insert_or_assign(
        trees::Drawing::WholePart, std::vector<std::uint8_t>{'<', 's', '/', '>'});
    ExpectRowsShowTree();

    // The save dialog's share action writes the project and hands the written file on.
    std::vector<std::string> shared;
    platform::ShareFile::SetSink([&](const std::string& path) { shared.push_back(path); });
    platform::MiscDataRepository::SetLastFileBrowserPath(run.Root.string());
    panel->SetFileChooser({});
    QTest::mouseClick(panel->SaveButton, Qt::LeftButton);
    QTest::mouseClick(panel->ConfirmSaveButton, Qt::LeftButton);
    auto* files = core::InstanceLocator::Resolve<shell::FileChooserManager>();
    ASSERT_NE(files, nullptr);
    shell::FileBrowser* browser = files->CurrentFileBrowser();
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(browser->ShareButton->isVisible());
    QTest::keyClicks(browser->FilenameInput, "shared.qzrf");
    QTest::mouseClick(browser->ShareButton, Qt::LeftButton);
    run.Frames(2);
    platform::ShareFile::ResetSink();
    const std::filesystem::path written = run.Root / "shared.qzrf";
    ASSERT_TRUE(std::filesystem::exists(written));
    EXPECT_EQ(shared, std::vector<std::string>{written.string()});
    EXPECT_FALSE(manager->HasPendingChanges());

    // Read back, the drawing keeps its content.
    manager->RemoveObject(drawing);
    ASSERT_TRUE(core::InstanceLocator::Resolve<trees::SaveLoadManager>()->Load(written.string(), root));
    const auto read = std::dynamic_pointer_cast<trees::DrawingObject>(ChildNamed(root, "Plan"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Drawing.Identifier, drawing->Drawing.Identifier);
    EXPECT_EQ(read->Drawing.Content.at(trees::DrawingSaveType::Svg).find(trees::Drawing::WholePart)->second,
              (std::vector<std::uint8_t>{'<', 's', '/', '>'}));
}

TEST_F(ObjectTreeUiTest, ARightButtonDropAsksToMoveOrCopyAndADropWhereTheKindCannotGoMovesNothing) {
    const ObjectPtr root = manager->DocumentRoot();
    Click(RowOf(root));
    const ObjectPtr a = AddFolder("A");
    Click(RowOf(root));
    const ObjectPtr b = Add(trees::ObjectTypes::Comment, "B");
    ASSERT_TRUE(a && b);
    Drag(b, a, Qt::RightButton);
    QMenu* menu = view->DropMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), "Move");
    EXPECT_EQ(menu->actions()[1]->text(), "Copy");
    menu->actions()[1]->trigger();
    menu->close();
    run.Frames(1);
    EXPECT_EQ(Tree(*root), "A(Copy of B),B");
    ExpectRowsShowTree();
    // A folder dropped onto a note, which holds nothing, stays where it is.
    Drag(a, b, Qt::LeftButton);
    run.Frames(1);
    EXPECT_EQ(Tree(*root), "A(Copy of B),B");
    ExpectRowsShowTree();
    EXPECT_EQ(view->Placeholder(), nullptr);
}

TEST_F(ObjectTreeUiTest, ClosingWithUnsavedWorkAsksCancelKeepsTheProgramOpenAndSaveOffersTheBoxes) {
    const ObjectPtr root = manager->DocumentRoot();
    Click(RowOf(root));
    ASSERT_NE(AddFolder("Unsaved"), nullptr);
    bool quit = false;
    shell::CloseMessageManager::SetPlatformQuit([&] { quit = true; });
    run.Window().close();
    QPushButton* cancel = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        cancel = VisibleButton("NoButton");
        return cancel != nullptr;
    }));
    // The three answers: save, close without saving, stay.
    EXPECT_EQ(cancel->text(), "Cancel");
    QTest::mouseClick(cancel, Qt::LeftButton);
    run.Frames(5);
    EXPECT_FALSE(quit);
    EXPECT_TRUE(run.Window().isVisible());
    EXPECT_FALSE(panel->SaveButtonPanel->isVisible());
    // Asked again, the first answer offers the save boxes and keeps the program open too.
    run.Window().close();
    QPushButton* save = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        save = VisibleButton("OkButton");
        return save != nullptr;
    }));
    EXPECT_EQ(save->text(), "Yes");
    QTest::mouseClick(save, Qt::LeftButton);
    run.Frames(5);
    EXPECT_FALSE(quit);
    EXPECT_TRUE(panel->SaveButtonPanel->isVisible());
    shell::CloseMessageManager::SetPlatformQuit(nullptr);
}

// Stands in for an isolation plan of the plan server: a tree object of the plan kind.
class PlanStandIn final : public trees::BaseQZRObject {
public:
    trees::ObjectTypes Type() const override { return trees::ObjectTypes::ZidIraduIsolationPlan; }
    ObjectPtr CreateCopy() override { return nullptr; }
    core::Routine ToContainer(trees::ContainerCallback) override { co_return; }
    void Dispose() override {}

protected:
    void SetQuickActionTypes() override {}
};

// Stands in for the plan server's uploads: takes a few frames and reports as told.
class PlansStandIn final : public trees::IIsolationPlanManager {
public:
    core::Routine SaveAllOutstanding(std::function<void(const trees::UploadReport&)> finished) override {
        ++Runs;
        co_yield nullptr;
        co_yield nullptr;
        finished(trees::UploadReport{1, Fails ? 0 : 1, Fails});
        ++Finished;
    }
    void StartSaveOnServer(const std::shared_ptr<trees::ZidIraduIsolationPlanObject>&, std::function<void()>,
                           std::function<void()>) override {}
    bool Fails = false;
    int Runs = 0;
    int Finished = 0;
};

// Saving at exit sends changed isolation plans to their server: the program closes when that works and
// stays open with a message when it fails; other unsaved work still gets the save boxes.
TEST_F(ObjectTreeUiTest, SavingAtExitUploadsChangedIsolationPlansAndStaysOpenWhenThatFails) {
    struct Case {
        bool Fails;
        bool OtherChanges;
        bool Quits;
        bool SaveBoxes;
    };
    const Case cases[] = {
        {true, false, false, false},
        {false, true, false, true},
        {false, false, true, false},
    };
    auto plans = std::make_shared<PlansStandIn>();
    // The program's own client steps aside for the stand-in.
    trees::IIsolationPlanManager* client = core::InstanceLocator::Resolve<trees::IIsolationPlanManager>();
    if (client != nullptr) {
        core::InstanceLocator::UnregisterInstance<trees::IIsolationPlanManager>(client);
    }
    core::InstanceLocator::RegisterInstance<trees::IIsolationPlanManager>(plans, true);
    const ObjectPtr root = manager->DocumentRoot();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "fails " << c.Fails << ", other changes " << c.OtherChanges);
        panel->CancelSave();
        root->MarkSaved();
        shell::Statusbar::Clear();
        plans->Fails = c.Fails;
        plans->Runs = 0;
        plans->Finished = 0;
        auto plan = trees::Make<PlanStandIn>();
        plan->SetName("Plan");
        auto add = std::make_shared<trees::AddRemoveActionParameter>();
        add->Item = plan;
        add->Parent = root;
        plan->SetParent(root);
        manager->PerformAction(trees::ActionTypes::Add, add);
        plan->SetPendingChanges(true);
        if (c.OtherChanges) {
            Click(RowOf(root));
            ASSERT_NE(AddFolder("Unsaved work"), nullptr);
        }
        bool quit = false;
        shell::CloseMessageManager::SetPlatformQuit([&] { quit = true; });
        run.Window().close();
        QPushButton* save = nullptr;
        ASSERT_TRUE(run.RunUntil([&] {
            save = VisibleButton("OkButton");
            return save != nullptr;
        }));
        QTest::mouseClick(save, Qt::LeftButton);
        ASSERT_TRUE(run.RunUntil([&] { return plans->Finished == 1; })) << "the upload ends";
        run.Frames(2);
        EXPECT_EQ(plans->Runs, 1);
        EXPECT_EQ(quit, c.Quits);
        EXPECT_EQ(panel->SaveButtonPanel->isVisible(), c.SaveBoxes);
        const auto messages = shell::Statusbar::GetMessages(false);
        const bool told = std::find(messages.begin(), messages.end(),
                                    "Saving to ZidIradu failed - Canceled closing QZR") != messages.end();
        EXPECT_EQ(told, c.Fails);
        shell::CloseMessageManager::SetPlatformQuit(nullptr);
        shell::CloseMessageManager::Reset();
        manager->RemoveObject(plan);
    }
    core::InstanceLocator::UnregisterInstance<trees::IIsolationPlanManager>(plans.get());
    if (client != nullptr) {
        core::InstanceLocator::RegisterInstance<trees::IIsolationPlanManager>(client, false);
    }
}

// The panel docks beside the 3D view: its rows are drawn in the window's picture left of the model.
TEST_F(ObjectTreeUiTest, ThePanelShowsBesideTheModel) {
    const ObjectPtr root = manager->DocumentRoot();
    Click(RowOf(root));
    ASSERT_NE(AddFolder("Beside the model"), nullptr);
    run.Frames(3);
    const QImage picture = run.Window().grab().toImage();
    const QRect panelArea(dock->mapTo(&run.Window(), QPoint(0, 0)), dock->size());
    const QRect viewArea(run.View().mapTo(&run.Window(), QPoint(0, 0)), run.View().size());
    EXPECT_FALSE(panelArea.intersects(viewArea));
    EXPECT_LT(panelArea.right(), viewArea.left());
    EXPECT_GT(panelArea.width(), 100);
    // The folder's row: its text is drawn where the view says the row is.
    const QRect row = view->visualRect(RowOf(ChildNamed(root, "Beside the model")));
    const QRect rowArea(view->viewport()->mapTo(&run.Window(), row.topLeft()), row.size());
    std::set<QRgb> rowColours;
    for (int y = rowArea.top(); y <= rowArea.bottom(); ++y) {
        for (int x = rowArea.left(); x <= rowArea.right(); ++x) {
            rowColours.insert(picture.pixel(x, y));
        }
    }
    EXPECT_GT(rowColours.size(), 4u) << "the row is drawn";
    // The model is drawn in the view beside it: not one colour.
    std::map<QRgb, int> viewColours;
    for (int y = viewArea.top(); y <= viewArea.bottom(); y += 3) {
        for (int x = viewArea.left(); x <= viewArea.right(); x += 3) {
            ++viewColours[picture.pixel(x, y)];
        }
    }
    EXPECT_GT(viewColours.size(), 20u);
}

// The window's Ctrl+S writes the tree and the rows lose their unsaved marks; after Ctrl+O of a project the
// next Ctrl+S offers that project's file, so Enter saves to it again.
TEST_F(ObjectTreeUiTest, CtrlSClearsTheUnsavedMarksAndOffersTheOpenedProjectAgain) {
    const ObjectPtr root = manager->DocumentRoot();
    Click(RowOf(root));
    const ObjectPtr area = AddFolder("Area");
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(RowOf(area).data(Qt::DisplayRole).toString(), "Area*");
    auto* files = core::InstanceLocator::Resolve<shell::FileChooserManager>();
    ASSERT_NE(files, nullptr);
    platform::MiscDataRepository::SetLastFileBrowserPath(run.Root.string());
    const auto browser = [&]() -> shell::FileBrowser* {
        shell::FileBrowser* shown = nullptr;
        run.RunUntil([&] {
            shown = files->CurrentFileBrowser();
            return shown != nullptr && shown->FilenameInput->isVisible();
        });
        return shown;
    };

    run.Window().activateWindow();
    QTest::keyClick(&run.Window(), Qt::Key_S, Qt::ControlModifier);
    shell::FileBrowser* save = browser();
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(save->FilenameInput->text().isEmpty()) << "nothing opened or saved yet";
    // With the object tree and the attributes panel beside it, the view is narrow: the dialog lies whole on
    // the screen (over the view, or in a window of its own where the view is smaller than the dialog), and
    // its buttons show whole, with their whole texts.
    ASSERT_TRUE(run.Window().AttributesPanelVisible());
    const QRect screen = run.Window().screen()->availableGeometry();
    const QRect dialog(save->window->mapToGlobal(QPoint(0, 0)), save->window->size());
    EXPECT_TRUE(screen.contains(dialog))
        << "dialog " << dialog.x() << "," << dialog.y() << " " << dialog.width() << "x" << dialog.height()
        << " on " << screen.width() << "x" << screen.height();
    for (QPushButton* button : {save->SelectButton, save->cancelButton}) {
        EXPECT_EQ(button->visibleRegion().boundingRect(), button->rect()) << button->text().toStdString();
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()))
            << button->text().toStdString();
    }
    QTest::keyClicks(save->FilenameInput, "plant work");
    QTest::keyClick(save->FilenameInput, Qt::Key_Return);
    const std::filesystem::path file = run.Root / "plant work.qzrf";
    ASSERT_TRUE(run.RunUntil([&] { return std::filesystem::exists(file); }));
    run.Frames(2);
    EXPECT_EQ(RowOf(area).data(Qt::DisplayRole).toString(), "Area") << "saved: no mark";
    EXPECT_EQ(RowOf(root).data(Qt::DisplayRole).toString().endsWith("*"), false);

    // Opened again into the tree, the project is the one the next Ctrl+S offers.
    Click(RowOf(area));
    ASSERT_TRUE(panel->RemoveButton->isEnabled());
    QTest::mouseClick(panel->RemoveButton, Qt::LeftButton);
    QPushButton* yes = run.WaitForVisibleButton("YesButton");
    ASSERT_NE(yes, nullptr);
    QTest::mouseClick(yes, Qt::LeftButton);
    run.Frames(2);
    QTest::keyClick(&run.Window(), Qt::Key_O, Qt::ControlModifier);
    shell::FileBrowser* open = browser();
    ASSERT_NE(open, nullptr);
    const auto items = open->fileContent->findItems("plant work.qzrf", Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    QTest::mouseClick(open->fileContent->viewport(), Qt::LeftButton, Qt::NoModifier,
                      open->fileContent->visualItemRect(items[0]).center());
    QTest::mouseClick(open->SelectButton, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return ChildNamed(root, "Area") != nullptr; }));
    run.Frames(2);
    QTest::keyClick(&run.Window(), Qt::Key_S, Qt::ControlModifier);
    save = browser();
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->FilenameInput->text().toStdString(), "plant work.qzrf");
    EXPECT_EQ(save->currentPath, run.Root.string());
    QTest::keyClick(save->FilenameInput, Qt::Key_Return);
    run.Frames(2);
    EXPECT_FALSE(files->IsOpen());
    EXPECT_TRUE(std::filesystem::exists(file));
}

// Package files (JSON and workbook) and markup collections open from the window's Ctrl+O as projects do:
// a package file's packages come into the tree, in folders named by the folders they stood in, and into
// the packages panel; a collection's markups come into the tree.
TEST_F(ObjectTreeUiTest, PackageFilesAndMarkupCollectionsOpenFromTheOpenDialog) {
    const ObjectPtr root = manager->DocumentRoot();
    const std::string condition =
        R"({"Conditions":[{"Type":"Attribute","Parameters":["Type","Like","V*"]}]})";
    std::ofstream(run.Root / "valves.json") << R"({"SubFolders":{"Area 1":{"Packages":{"Gate valves":)" +
                                                   condition + R"(}}},"Packages":{"Loose":)" + condition +
                                                   "}}";
    {
        packages::PackageFolder source("Packages");
        packages::PackageDefinition::Create("Pumps", packages::PackageFolder::Create("Area 2", source))
            .AddCondition(std::make_unique<packages::AttributeCondition>(
                packages::ConsolidationMode::Base, packages::AttributeConditionComparison::Like, "Type",
                "P*"));
        const packages::SavingResult rows = packages::ExcelSaver().GetAllRows(source);
        ASSERT_FALSE(rows.HasErrors());
        const std::vector<std::uint8_t> workbook = packages::ExcelSaver::ToBytes(rows.AllRows);
        std::ofstream(run.Root / "pumps.xlsx", std::ios::binary)
            .write(reinterpret_cast<const char*>(workbook.data()),
                   static_cast<std::streamsize>(workbook.size()));
    }
    {
        const auto markup =
            annotations::Markup("Sheet redline", std::make_shared<annotations::Targets::SorviPid>(
                                                     math::types::Vector2(0, 0), 1.0F, "Sheets/Absent.svg"))
                .ToContainer();
        // A collection holding that one markup: its own metadata says what it is.
        shared::SerializationContainer collection = *markup;
        collection.Info->FeatureType = shared::FeatureTypes::MarkupContainer;
        collection.Info->Name = "Redlines";
        collection.Dependencies.insert_or_assign("1", markup);
        std::vector<std::uint8_t> bytes;
        collection.Serialize(bytes);
        std::ofstream(run.Root / "redlines.qzrmk", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    auto* files = core::InstanceLocator::Resolve<shell::FileChooserManager>();
    ASSERT_NE(files, nullptr);
    platform::MiscDataRepository::SetLastFileBrowserPath(run.Root.string());
    const auto open = [&](const char* name) {
        run.Window().activateWindow();
        QTest::keyClick(&run.Window(), Qt::Key_O, Qt::ControlModifier);
        QStringList offered;
        shell::FileBrowser* browser = run.WaitForFileBrowser(&offered);
        ASSERT_NE(browser, nullptr);
        for (const char* type : {"*.qzrf", "*.json", "*.xlsx", "*.qzrmk"}) {
            EXPECT_TRUE(offered.contains(type)) << type << " in " << offered.join(",").toStdString();
        }
        const auto items = browser->fileContent->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name;
        QTest::mouseClick(browser->fileContent->viewport(), Qt::LeftButton, Qt::NoModifier,
                          browser->fileContent->visualItemRect(items[0]).center());
        QTest::mouseClick(browser->SelectButton, Qt::LeftButton);
    };

    open("valves.json");
    ASSERT_TRUE(run.RunUntil([&] { return ChildNamed(root, "Loose") != nullptr; }));
    const ObjectPtr area = ChildNamed(root, "Area 1");
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->Type(), trees::ObjectTypes::Folder);
    ASSERT_EQ(area->Children().size(), 1U);
    auto gate = std::dynamic_pointer_cast<packages::PackageObject>(area->Children()[0]);
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->Name(), "Gate valves");
    ASSERT_NE(gate->Package(), nullptr) << "the packages panel holds the package";
    EXPECT_EQ(gate->Package()->Path(), (std::vector<std::string>{"Area 1", "Gate valves"}));
    EXPECT_EQ(ChildNamed(root, "Loose")->Type(), trees::ObjectTypes::Package);
    ExpectRowsShowTree();

    open("pumps.xlsx");
    ASSERT_TRUE(run.RunUntil([&] { return ChildNamed(root, "Area 2") != nullptr; }));
    ASSERT_EQ(ChildNamed(root, "Area 2")->Children().size(), 1U);
    auto pumps =
        std::dynamic_pointer_cast<packages::PackageObject>(ChildNamed(root, "Area 2")->Children()[0]);
    ASSERT_NE(pumps, nullptr);
    EXPECT_EQ(pumps->Name(), "Pumps");
    EXPECT_NE(pumps->Package(), nullptr);

    open("redlines.qzrmk");
    ASSERT_TRUE(run.RunUntil([&] { return ChildNamed(root, "Sheet redline") != nullptr; }));
    EXPECT_EQ(ChildNamed(root, "Sheet redline")->Type(), trees::ObjectTypes::Markup);
    run.Frames(2);
    ExpectRowsShowTree();
    EXPECT_FALSE(files->IsOpen());
}

// A screenshot comes from the add menu with the 3D view's picture, opens in a tab of its own, holds the
// markup made there, and the markup opens that tab again from the 3D view.
TEST_F(ObjectTreeUiTest, AScreenshotOpensInItsOwnTabWhereItsMarkupBelongsAndOpensAgain) {
    const ObjectPtr root = manager->DocumentRoot();
    Click(RowOf(root));
    const auto shot =
        std::dynamic_pointer_cast<trees::ScreenshotObject>(Add(trees::ObjectTypes::Screenshot, "Pumps"));
    ASSERT_NE(shot, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return !shot->Content.empty(); }))
        << "the picture arrives after the object";
    const QImage picture =
        QImage::fromData(shot->Content.data(), static_cast<int>(shot->Content.size()), "JPG");
    EXPECT_EQ(picture.size(), QSize(1500, 1061));

    // Its default action shows it in a screenshot tab of its identity.
    auto* pdfs = core::InstanceLocator::Resolve<pid::PDFController>();
    ASSERT_NE(pdfs, nullptr);
    auto* tabs = core::InstanceLocator::Resolve<pid::IPdfTabBar>();
    const auto inFront = [&] {
        const auto tab = tabs != nullptr ? tabs->ActivePdfTab() : std::nullopt;
        return tab && tab->ViewType() == interaction::TabViewType::Screenshot &&
               tab->Identifier == shot->Identifier && pdfs->GetPdfViewer() != nullptr;
    };
    const QModelIndex row = RowOf(shot);
    ASSERT_TRUE(row.isValid());
    // A double click: the press and release of its first click, then the double click.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row).center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row).center());
    ASSERT_TRUE(run.RunUntil([&] { return tabs->ActivePdfTab().has_value(); })) << "a tab opens";
    ASSERT_TRUE(run.RunUntil(inFront));
    const math::types::Vector2 page = pdfs->GetPdfViewer()->Document().PageSize(0);
    EXPECT_EQ(page, math::types::Vector2(1500, 1061)) << "one page of the picture's size";

    // A markup drawn there belongs to the screenshot.
    shell::MenuCommands::Execute(interaction::UIID::ShowMarkupPanel);
    run.Frames(3);
    auto* handler = core::InstanceLocator::Resolve<annotations::MarkupTargetHandler>();
    ASSERT_NE(handler, nullptr);
    ASSERT_NE(handler->ActiveMarkupController(), nullptr);
    const auto* target = dynamic_cast<const annotations::Targets::PdfBase*>(
        handler->ActiveMarkupController()->ActiveMarkup()->Target().get());
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->Type(), annotations::TargetType::Screenshot);
    EXPECT_EQ(target->Identifier, shot->Identifier);
    shell::MenuCommands::Execute(interaction::UIID::ShowMarkupPanel);
    run.Frames(3);
    ASSERT_EQ(shot->Children().size(), 1U) << Tree(*root);
    const auto markup = std::dynamic_pointer_cast<annotations::MarkupObject>(shot->Children().front());
    ASSERT_NE(markup, nullptr);

    // From the 3D tab, the markup opens the screenshot's tab again.
    shell::TabButtonController::Instance()->SwitchTo3DTab();
    ASSERT_TRUE(run.RunUntil([&] { return pdfs->GetPdfViewer() == nullptr; }));
    markup->Show(true, false);
    ASSERT_TRUE(run.RunUntil([&] { return inFront() && handler->ActiveMarkupController() != nullptr; }));

    // Saved under an ending in capitals, it is a one-page PDF of the picture's size.
    const std::filesystem::path pdf = run.Root / "pumps.PDF";
    ASSERT_TRUE(shot->SaveTo(pdf.string()));
    int status = 0;
    const std::string info = testing::RunCommand("pdfinfo '" + pdf.string() + "'", status);
    ASSERT_EQ(status, 0) << info;
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    EXPECT_NE(info.find("1500 x 1061 pts"), std::string::npos) << info;
    EXPECT_FALSE(shot->SaveTo((run.Root / "pumps.png").string())) << "another ending writes nothing";
    EXPECT_FALSE(std::filesystem::exists(run.Root / "pumps.png"));

    // A copy keeps the identity and the picture.
    const auto copy = std::dynamic_pointer_cast<trees::ScreenshotObject>(shot->CreateCopy());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Identifier, shot->Identifier);
    EXPECT_EQ(copy->Version, shot->Version);
    EXPECT_EQ(copy->Content, shot->Content);
}

// The drawing export window once it shows and takes input; null when it never does.
QWidget* ReadyDrawingWindow(test::SampleWindowRun& run) {
    QWidget* window = nullptr;
    const bool ready = run.RunUntil([&] {
        window = run.Window().findChild<QWidget*>("DrawingExportWindow");
        return window != nullptr && window->isVisible() && window->isEnabled();
    });
    return ready ? window : nullptr;
}

TEST_F(ObjectTreeUiTest, ADrawingOfTheSelectionIsMadeFromATemplateShownInItsTabAndHoldsItsMarkup) {
    const auto element = run.SelectBiggestElement();
    const core::Guid uid =
        core::InstanceLocator::Resolve<model::elements::MasterElementStorage>()->GetUid(element);
    const ObjectPtr root = manager->DocumentRoot();
    Click(RowOf(root));
    const auto drawing =
        std::dynamic_pointer_cast<trees::DrawingObject>(Add(trees::ObjectTypes::Drawing, "Tank"));
    ASSERT_NE(drawing, nullptr);

    // The window lists the package's templates in the file's order, the first chosen.
    QWidget* window = ReadyDrawingWindow(run);
    ASSERT_NE(window, nullptr);
    auto* list = window->findChild<QListWidget*>("DrawingTemplates");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text().toStdString(), "A3 front view");
    EXPECT_EQ(list->item(1)->text().toStdString(), "A4 plan");
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_TRUE(window->findChild<QAbstractButton*>("UseSelectObjectsOnly")->isChecked());
    EXPECT_FALSE(window->findChild<QAbstractButton*>("UseSingleObjects")->isVisible());
    QTest::mouseClick(window->findChild<QPushButton*>("OkButton"), Qt::LeftButton);

    // The drawing of the selected object arrives in the object.
    ASSERT_TRUE(run.RunUntil([&] { return drawing->Drawing.Content.contains(trees::DrawingSaveType::Svg); }));
    const trees::Drawing& record = drawing->Drawing;
    EXPECT_EQ(record.Name, "Tank");
    EXPECT_EQ(record.TemplateName, "A3 front view");
    EXPECT_EQ(record.Objects, std::vector<core::Guid>{uid});
    EXPECT_NEAR(record.PageWidth, 420 * 2.83465, 1e-6);
    ASSERT_TRUE(record.Content.contains(trees::DrawingSaveType::Png));
    const auto& png = record.Content.at(trees::DrawingSaveType::Png);
    ASSERT_EQ(png.size(), 1U);
    const QImage area =
        QImage::fromData(png.begin()->second.data(), static_cast<int>(png.begin()->second.size()), "PNG");
    EXPECT_EQ(area.height(), std::min(4000, area.height()))
        << "20 pixels a millimetre, within the texture size";
    EXPECT_GT(test::SampleWindowRun::CountPixels(area, [](const QColor& c) { return c.alpha() == 255; }), 100)
        << "the object's edges";
    const auto& svgBytes = record.Content.at(trees::DrawingSaveType::Svg).begin()->second;
    const std::string svg(svgBytes.begin(), svgBytes.end());
    EXPECT_NE(svg.find("<g id=\"Group"), std::string::npos);
    EXPECT_NE(svg.find(">Tank 1:"), std::string::npos);

    // It shows in a drawing tab of its identity, where a markup drawn belongs to it.
    auto* pdfs = core::InstanceLocator::Resolve<pid::PDFController>();
    auto* tabs = core::InstanceLocator::Resolve<pid::IPdfTabBar>();
    ASSERT_NE(tabs, nullptr);
    const auto inFront = [&] {
        const auto tab = tabs->ActivePdfTab();
        return tab && tab->ViewType() == interaction::TabViewType::DrawingSvg &&
               tab->Identifier == record.Identifier && pdfs->GetPdfViewer() != nullptr;
    };
    ASSERT_TRUE(run.RunUntil(inFront));
    const math::types::Vector2 page = pdfs->GetPdfViewer()->Document().PageSize(0);
    EXPECT_NEAR(page.x, 420 * 2.83465, 0.5);
    shell::MenuCommands::Execute(interaction::UIID::ShowMarkupPanel);
    run.Frames(3);
    auto* handler = core::InstanceLocator::Resolve<annotations::MarkupTargetHandler>();
    ASSERT_NE(handler, nullptr);
    ASSERT_NE(handler->ActiveMarkupController(), nullptr);
    const auto* target = dynamic_cast<const annotations::Targets::PdfBase*>(
        handler->ActiveMarkupController()->ActiveMarkup()->Target().get());
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->Type(), annotations::TargetType::DrawingSvg);
    EXPECT_EQ(target->Identifier, record.Identifier);
    shell::MenuCommands::Execute(interaction::UIID::ShowMarkupPanel);
    run.Frames(3);
    ASSERT_EQ(drawing->Children().size(), 1U) << Tree(*root);
    const auto markup = std::dynamic_pointer_cast<annotations::MarkupObject>(drawing->Children().front());
    ASSERT_NE(markup, nullptr);
    // From the 3D tab, the markup opens the drawing's tab again.
    shell::TabButtonController::Instance()->SwitchTo3DTab();
    ASSERT_TRUE(run.RunUntil([&] { return pdfs->GetPdfViewer() == nullptr; }));
    markup->Show(true, false);
    ASSERT_TRUE(run.RunUntil([&] { return inFront() && handler->ActiveMarkupController() != nullptr; }));
    shell::MenuCommands::Execute(interaction::UIID::ShowMarkupPanel);
    run.Frames(3);
    shell::TabButtonController::Instance()->SwitchTo3DTab();
    ASSERT_TRUE(run.RunUntil([&] { return pdfs->GetPdfViewer() == nullptr; }));

    // Saved through the file dialog as PDF and as DXF.
    auto* files = core::InstanceLocator::Resolve<shell::FileChooserManager>();
    ASSERT_NE(files, nullptr);
    platform::MiscDataRepository::SetLastFileBrowserPath(run.Root.string());
    const auto saveAs = [&](const char* name) {
        drawing->Save();
        shell::FileBrowser* browser = nullptr;
        ASSERT_TRUE(run.RunUntil([&] {
            browser = files->CurrentFileBrowser();
            return browser != nullptr && browser->FilenameInput->isVisible();
        }));
        QTest::keyClicks(browser->FilenameInput, name);
        QTest::mouseClick(browser->SelectButton, Qt::LeftButton);
    };
    saveAs("tank.pdf");
    const std::filesystem::path pdf = run.Root / "tank.pdf";
    ASSERT_TRUE(run.RunUntil([&] { return std::filesystem::exists(pdf); }));
    int status = 0;
    const std::string info = testing::RunCommand("pdfinfo '" + pdf.string() + "'", status);
    ASSERT_EQ(status, 0) << info;
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    EXPECT_NE(info.find("1190.55 x 841.89"), std::string::npos) << info;
    // The template's frame runs down the page 10 of its 1488 units from the left edge, outside the area.
    const std::filesystem::path picture = run.Root / "tank-page";
    testing::RunCommand("pdftoppm -r 36 -gray -png -singlefile '" + pdf.string() + "' '" + picture.string() + "'",
                        status);
    ASSERT_EQ(status, 0);
    const QImage printed(QString::fromStdString(picture.string() + ".png"));
    ASSERT_NEAR(printed.width(), 595, 1);
    const auto darkInColumn = [&](int x) {
        int dark = 0;
        for (int y = 100; y < 300; ++y) {
            dark += qGray(printed.pixel(x, y)) < 240 ? 1 : 0;
        }
        return dark;
    };
    EXPECT_EQ(darkInColumn(2), 0);
    EXPECT_GT(darkInColumn(3) + darkInColumn(4) + darkInColumn(5), 190) << "the frame";
    // The object's outline is printed where the page's scale (as pdftotext reads it) puts it: its length
    // across the middle of the area (300 x 200 mm, 20 mm from the left and top edges).
    const std::string words = testing::RunCommand("pdftotext '" + pdf.string() + "' -", status);
    ASSERT_EQ(status, 0) << words;
    const std::size_t scaleAt = words.find("Tank 1:");
    ASSERT_NE(scaleAt, std::string::npos) << words;
    const double scale = std::stod(words.substr(scaleAt + 7));
    const math::types::Bounds bounds = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>()
                                           ->GetThreeDElementStorage()
                                           .GetElementProperties(element)
                                           .Bounds();
    const double length = 2.0 * std::max({bounds.extents.x, bounds.extents.y, bounds.extents.z});
    const std::filesystem::path fine = run.Root / "tank-fine";
    testing::RunCommand("pdftoppm -r 72 -gray -png -singlefile '" + pdf.string() + "' '" + fine.string() + "'",
                        status);
    ASSERT_EQ(status, 0);
    const QImage sheet(QString::fromStdString(fine.string() + ".png"));
    const double perMm = sheet.width() / 420.0;
    QRect drawn;
    for (int y = static_cast<int>(20 * perMm); y < static_cast<int>(220 * perMm); ++y) {
        for (int x = static_cast<int>(20 * perMm); x < static_cast<int>(320 * perMm); ++x) {
            if (qGray(sheet.pixel(x, y)) < 200) {
                drawn |= QRect(x, y, 1, 1);
            }
        }
    }
    ASSERT_FALSE(drawn.isEmpty()) << "the outline is printed";
    EXPECT_NEAR(drawn.left(), (170.0 - length * 500.0 / scale) * perMm, 3.0) << scale << " " << length;
    EXPECT_NEAR(drawn.right(), (170.0 + length * 500.0 / scale) * perMm, 3.0) << scale << " " << length;
    EXPECT_NEAR(drawn.center().y(), 120.0 * perMm, 3.0);

    saveAs("tank.dxf");
    const std::filesystem::path dxf = run.Root / "tank0.dxf";
    ASSERT_TRUE(run.RunUntil([&] { return std::filesystem::exists(dxf); }));
    const std::filesystem::path script = run.Root / "read.py";
    std::ofstream(script) << "import sys, ezdxf\n"
                             "doc = ezdxf.readfile(sys.argv[1])\n"
                             "lines = [e for e in doc.modelspace() if e.dxftype() == 'LINE']\n"
                             "print(len(lines) > 0, sorted({e.dxf.layer for e in lines}), doc.dxfversion)\n"
                             "lo, hi = doc.header['$EXTMIN'], doc.header['$EXTMAX']\n"
                             "print(hi[0] > lo[0] and hi[1] > lo[1])\n";
    EXPECT_EQ(testing::RunCommand("/usr/bin/python3 '" + script.string() + "' '" + dxf.string() + "' 2>&1", status),
              "True ['Ebene 1'] AC1009\nTrue\n");

    // With a clipping volume over the western half of the object, the window says so, and the drawing is
    // fitted to that half: its picture takes another shape.
    auto& clipping = interaction::clipping::ClippingController::Instance();
    const std::vector<model::elements::ElementIdentifier> chosen{element};
    clipping.SetVolumeClipping(chosen);
    ASSERT_TRUE(run.RunUntil([&] { return clipping.VolumeClippingBounds().has_value(); }));
    math::types::Bounds half = *clipping.VolumeClippingBounds();
    half.extents.x *= 0.5F;
    half.center.x -= half.extents.x;
    clipping.SetVolumeClipping(half, false);
    ASSERT_TRUE(run.RunUntil([&] { return clipping.VolumeClippingBounds().has_value(); }));
    Click(RowOf(root));
    const auto clipped =
        std::dynamic_pointer_cast<trees::DrawingObject>(Add(trees::ObjectTypes::Drawing, "Half"));
    ASSERT_NE(clipped, nullptr);
    QWidget* halfWindow = ReadyDrawingWindow(run);
    ASSERT_NE(halfWindow, nullptr);
    auto* note = halfWindow->findChild<QLabel*>("VolumeText");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text().toStdString(),
              "The drawing is fitted to what of the chosen objects lies inside the clipping volume.");
    EXPECT_EQ(halfWindow->findChild<QLabel*>("VolumeText2"), nullptr);
    QTest::mouseClick(halfWindow->findChild<QPushButton*>("OkButton"), Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return clipped->Drawing.Content.contains(trees::DrawingSaveType::Png); }));
    clipping.DisableClipping();
    const auto& halfPng = clipped->Drawing.Content.at(trees::DrawingSaveType::Png).begin()->second;
    const QImage halfArea = QImage::fromData(halfPng.data(), static_cast<int>(halfPng.size()), "PNG");
    ASSERT_FALSE(halfArea.isNull());
    const double shapeChange = (static_cast<double>(halfArea.width()) / halfArea.height()) /
                               (static_cast<double>(area.width()) / area.height());
    EXPECT_TRUE(shapeChange < 0.8 || shapeChange > 1.25)
        << area.width() << "x" << area.height() << " then " << halfArea.width() << "x" << halfArea.height();

    // In German, the window speaks German; Cancel takes a new drawing out of the tree again.
    shell::TranslationManager::SetLanguage("de");
    Click(RowOf(root));
    const auto gone = Add(trees::ObjectTypes::Drawing, "Gone");
    ASSERT_NE(gone, nullptr);
    QWidget* second = ReadyDrawingWindow(run);
    ASSERT_NE(second, nullptr);
    shell::TranslationManager::SetLanguage("en");
    EXPECT_EQ(second->windowTitle().toStdString(), "Zeichnung erstellen");
    EXPECT_EQ(second->findChild<QAbstractButton*>("UseSelectObjectsOnly")->text().toStdString(),
              "Nur &ausgewählte Objekte");
    EXPECT_EQ(second->findChild<QAbstractButton*>("CancelButton")->text().toStdString(), "Abbrechen");
    QTest::mouseClick(second->findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return gone->Parent() == nullptr; }));
    EXPECT_EQ(ChildNamed(root, "Gone"), nullptr);
}

TEST_F(ObjectTreeUiTest, APlanIsDrawnFromTheModelSeenStraightDownAndTheViewComesBackAfterwards) {
    run.SelectBiggestElement();
    Click(RowOf(manager->DocumentRoot()));
    const auto drawing =
        std::dynamic_pointer_cast<trees::DrawingObject>(Add(trees::ObjectTypes::Drawing, "Plan"));
    ASSERT_NE(drawing, nullptr);
    auto& camera = run.MainCamera();
    const math::types::Vector3 position = camera.Position();
    const math::types::Quaternion rotation = camera.Rotation();
    const float nearPlane = camera.NearClipPlane();
    const float farPlane = camera.FarClipPlane();
    const float size = camera.OrthographicSize();
    const bool locked = camera.CameraLocked();
    ASSERT_GT(camera.Forward().y, -0.9F) << "the view does not look down already";
    QWidget* window = ReadyDrawingWindow(run);
    ASSERT_NE(window, nullptr);
    auto* list = window->findChild<QListWidget*>("DrawingTemplates");
    ASSERT_TRUE(list != nullptr && list->count() == 2);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    ASSERT_EQ(list->currentRow(), 1);
    QTest::mouseClick(window->findChild<QPushButton*>("OkButton"), Qt::LeftButton);

    // While the plan is drawn the main camera looks straight down, which no camera controller allows.
    float lowest = 1.0F;
    const auto cameraBack = [&] {
        return math::types::Vector3::Distance(camera.Position(), position) < 1e-4F &&
               math::types::Quaternion::Angle(camera.Rotation(), rotation) < 0.01F;
    };
    ASSERT_TRUE(run.RunUntil([&] {
        lowest = std::min(lowest, camera.Forward().y);
        return drawing->Drawing.Content.contains(trees::DrawingSaveType::Png) && cameraBack();
    }));
    EXPECT_LT(lowest, -0.999F);
    EXPECT_EQ(drawing->Drawing.TemplateName, "A4 plan");
    EXPECT_FLOAT_EQ(camera.NearClipPlane(), nearPlane);
    EXPECT_FLOAT_EQ(camera.FarClipPlane(), farPlane);
    EXPECT_FLOAT_EQ(camera.OrthographicSize(), size);
    EXPECT_EQ(camera.CameraLocked(), locked) << "the gestures reach the camera again";
    const auto& png = drawing->Drawing.Content.at(trees::DrawingSaveType::Png).begin()->second;
    const QImage area = QImage::fromData(png.data(), static_cast<int>(png.size()), "PNG");
    ASSERT_FALSE(area.isNull());
    EXPECT_GT(test::SampleWindowRun::CountPixels(area, [](const QColor& c) { return c.alpha() == 255; }), 100)
        << "the object's edges seen from above";
}

}  // namespace
}  // namespace qzr::app
