#pragma once

// The window of the sample plant with the object tree panel at hand, as the panel's window tests drive it:
// the panel opened by its key, its rows written out as text to compare with the tree, folders added and
// objects dragged.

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

namespace qzr::app::object_tree_ui {

using trees::ObjectPtr;
using trees::ObjectsTreeModel;
using trees::ObjectsTreeView;
using trees::TreePanelController;

// The rows below `parent` as "name(children...)", and the tree below `object` the same way: equal when
// the rows show the tree.
inline std::string Rows(const ObjectsTreeModel& model, const QModelIndex& parent) {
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

inline std::string Tree(const trees::IBaseQZRObject& object) {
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
        // Notes stand for the kinds a folder holds (the program's own kinds of them come later).
        trees::testing::RegisterTestKinds(run.Kinds());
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

}  // namespace qzr::app::object_tree_ui
