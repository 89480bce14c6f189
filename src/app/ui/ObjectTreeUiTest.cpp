// The object tree panel in the main window on the sample plant, used as a user does: the panel opened by
// its key, a folder added and named, an object dragged into it, undo and redo, the project saved, the tree
// emptied and the project opened again, the rows compared with the tree at every step; the window's picture
// shows the panel beside the model.

#include "app/ui/ObjectTreeUiTestSupport.h"
#include "shared/containers/SerializationContainer.h"
#include "tools/plans/IsolationPlanServerTestSupport.h"
#include "tools/ui/IsolationPlanDialog.h"

namespace qzr::app {
namespace {

using namespace object_tree_ui;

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

// The Tools menu's "Isolation plan" in the window: the dialog opens over the window, a plan of the plan
// server is opened into the object tree and a new one is created there, each a row of the tree panel.
TEST_F(ObjectTreeUiTest, TheToolsMenusIsolationPlanOpensAPlanOfTheServerAndCreatesOneInTheTree) {
    tools::test::IsolationPlanServer server{std::filesystem::temp_directory_path() /
                                            ("qzr_plans_window_" + std::to_string(::getpid()))};
    ASSERT_TRUE(server.Started()) << "the plan server did not start";
    std::vector<std::uint8_t> bytes;
    trees::IsolationPlan("Line 20 isolation").ToPersistence().ToContainer()->Serialize(bytes);
    std::ofstream(server.Folder() / "p7.container", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    const auto showDialog = [&]() -> tools::IsolationPlanDialog* {
        QAbstractButton* menu = run.Window().findChild<QAbstractButton*>("TopToolsButton");
        EXPECT_NE(menu, nullptr);
        if (menu == nullptr) {
            return nullptr;
        }
        // A list closed a moment ago goes a little later; until then the drop-down does not open again.
        EXPECT_TRUE(run.RunUntil([&] { return run.Window().findChild<QWidget*>("Tools List") == nullptr; }));
        QTest::mouseClick(menu, Qt::LeftButton);
        QAbstractButton* item = nullptr;
        EXPECT_TRUE(run.RunUntil([&] {
            for (QWidget* list : run.Window().findChildren<QWidget*>("Tools List")) {
                for (QAbstractButton* entry : list->findChildren<QAbstractButton*>()) {
                    if (list->isVisible() && entry->isVisible() && entry->text() == "Isolation plan") {
                        item = entry;
                    }
                }
            }
            return item != nullptr;
        })) << "the Tools menu offers the isolation plan";
        if (item == nullptr) {
            return nullptr;
        }
        QTest::mouseClick(item, Qt::LeftButton);
        tools::IsolationPlanDialog* dialog = nullptr;
        EXPECT_TRUE(run.RunUntil([&] {
            dialog = run.Window().findChild<tools::IsolationPlanDialog*>("IsolationPlanDialog");
            return dialog != nullptr && dialog->isVisible();
        }));
        return dialog;
    };
    const auto type = [](QLineEdit* field, const char* text) {
        field->clear();
        QTest::keyClicks(field, text);
    };
    const auto planNamed = [&](const std::string& name) -> ObjectPtr {
        for (const auto& object : manager->GetObjectList()) {
            if (object->Type() == trees::ObjectTypes::ZidIraduIsolationPlan && object->Name() == name) {
                return object;
            }
        }
        return nullptr;
    };

    tools::IsolationPlanDialog* dialog = showDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), &run.Window());
    type(dialog->Server(), server.Base().c_str());
    type(dialog->Token(), "secret-token");
    type(dialog->ApiKey(), "key-7");
    type(dialog->PlanId(), "p7");
    QTest::mouseClick(dialog->OpenButton(), Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return !dialog->isVisible(); }))
        << dialog->Message()->text().toStdString();
    ObjectPtr opened;
    ASSERT_TRUE(run.RunUntil([&] {
        opened = planNamed("Line 20 isolation");
        return opened != nullptr && RowOf(opened).isValid();
    })) << Tree(*manager->DocumentRoot());
    EXPECT_EQ(opened->Parent(), manager->DocumentRoot());
    EXPECT_EQ(RowOf(opened).data(Qt::EditRole).toString(), "Line 20 isolation");
    EXPECT_EQ(server.Requests(), "GET /api/QZR/Lock/p7\nGET /api/QZR/Container/p7\n");

    // Again from the menu: a new plan is made in the tree; nothing goes to the server until it is saved.
    ASSERT_EQ(showDialog(), dialog);
    EXPECT_TRUE(dialog->Token()->text().isEmpty()) << "the token left the dialog when it closed";
    type(dialog->Token(), "secret-token");
    type(dialog->ApiKey(), "key-7");
    type(dialog->PlanId(), "new-1");
    type(dialog->PlanName(), "Tank T-3");
    QTest::mouseClick(dialog->CreateButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    ObjectPtr created;
    ASSERT_TRUE(run.RunUntil([&] {
        created = planNamed("Tank T-3");
        return created != nullptr && RowOf(created).isValid();
    })) << Tree(*manager->DocumentRoot());
    EXPECT_EQ(server.Requests(), "GET /api/QZR/Lock/p7\nGET /api/QZR/Container/p7\n");
    ExpectRowsShowTree();
}

}  // namespace
}  // namespace qzr::app
