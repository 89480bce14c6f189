// The packages panel as a user meets it over the demo plant: a package file loaded shows its packages
// with their counts, running one selects or shows its objects, and a package built in the condition
// editor is counted and saved.
#include "packages/ui/PackagesPanel.h"
#include "packages/ui/PackagesUiInstaller.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QDropEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <fstream>
#include <set>
#include <sstream>

#include "attributes/search/SamplePlantTestSupport.h"
#include "core/text/Utf8.h"
#include "interaction/selection/SelectionController.h"
#include "model/elements/ElementStorage.h"
#include "shell/CommandTable.h"
#include "shell/localization/TranslationManager.h"
#include "trees/ObjectTypeRegistry.h"

namespace qzr::packages {
namespace {

// Each test builds its own panel over the sample plant of the base class, finds the widgets by
// object name and drives them with mouse and key events. Counting, selecting and fetching finish
// on later frames, so results are awaited with Settle or RunUntil instead of being read right
// after a click.
class PackagesPanelTest : public attributes::test::SamplePlantTest {
protected:
    PackagesPanelTest() {
        // The process id in the name keeps test processes that run side by side out of each
        // other's files. Tests in one process use the same directory one after another, and the
        // destructor clears it in between.
        _file = std::filesystem::temp_directory_path() / ("qzr_packages_panel_" + std::to_string(::getpid()));
        std::filesystem::create_directories(_file);
    }
    ~PackagesPanelTest() override { std::filesystem::remove_all(_file); }

    // The panel's services as the window hands them, with the sample package's executor running its jobs.
    PackagesPanelServices Services() {
        PackagesPanelServices services = PanelServices();
        // Only the executor is replaced, so that the jobs advance with the frames the test runs.
        // The lambda holds the fixture, which is why a panel has to end before it; the panels are
        // locals of the test bodies.
        services.Executor = [this] { return &Package.Env.Executor; };
        return services;
    }

    // The expected ids come straight from the plant's data and not through a package, so a count
    // compared with them checks the evaluation independently. The key must match exactly, the
    // value in any case.
    IdSet OfType(const std::string& type) const {
        IdSet ids;
        for (const auto& object : Plant.Objects) {
            for (const auto& a : object.Attributes) {
                if (a.Key == "Type" && core::Utf8::EqualsIgnoreCase(a.Value, type)) {
                    ids.insert(Element(object));
                }
            }
        }
        return ids;
    }
    // Compares only the beginning, because a row's text goes on with its count: "Drums" finds
    // "Drums (4)". The first match from the top wins, a parent before its children, so "P" would
    // also find "Pumps (2)".
    static QTreeWidgetItem* Row(QTreeWidget* tree, const QString& startsWith) {
        for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
            if ((*it)->text(0).startsWith(startsWith)) {
                return *it;
            }
        }
        return nullptr;
    }
    // Runs frames until no row waits for its count.
    bool Settle(QTreeWidget* tree) {
        return Package.Env.RunUntil([&] {
            // Events are handled in every round, so that widget updates posted meanwhile reach the
            // rows before their texts are read.
            QApplication::processEvents();
            for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
                // A row without children counts as waiting until its text ends with ")". Rows with
                // children are skipped, and a row that already shows a count passes at once, even
                // if a new count is on its way.
                if (!(*it)->text(0).endsWith(")") && (*it)->childCount() == 0) {
                    return false;
                }
            }
            return true;
        });
    }
    void Click(PackagesPanel& panel, const char* name) {
        auto* button = panel.findChild<QPushButton*>(name);
        // A failed ASSERT leaves this helper only; the calling test goes on.
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }

    // Presses on `from` as a user starts a drag, then drags it over `onto` (none: the tree's empty area)
    // and drops it there.
    static void DragRow(QTreeWidget* tree, QTreeWidgetItem* from, QTreeWidgetItem* onto) {
        ASSERT_NE(from, nullptr);
        // The click makes the row current and selected, as the press of a real drag does. The row
        // must lie in view: for one under a collapsed parent the rectangle is empty and the click
        // would land elsewhere.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(from).center());
        QApplication::processEvents();
        ASSERT_EQ(tree->currentItem(), from);
        // The drag data is built from the selection, hence the click before. `mimeData` hands over
        // a new object that the caller must delete; it has to outlive the three events, which keep
        // only a pointer to it.
        std::unique_ptr<QMimeData> data(tree->model()->mimeData(tree->selectionModel()->selectedIndexes()));
        // The empty area is taken to be the middle of the strip 4 pixels above the lower edge.
        // This works as long as the rows do not fill the view, so the tests make their panels
        // tall.
        const QPoint at = onto != nullptr
                              ? tree->visualItemRect(onto).center()
                              : QPoint(tree->viewport()->width() / 2, tree->viewport()->height() - 4);
        // Enter, move and drop are sent by hand in the order Qt delivers them, because
        // `QDrag::exec` would block in an event loop of its own. With no QDrag running, the events
        // report no source widget.
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &move);
        QDropEvent drop(QPointF(at), Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &drop);
        QApplication::processEvents();
    }
    // Empty for a top-level row and also for no row at all.
    static QString ParentText(QTreeWidgetItem* row) {
        return row != nullptr && row->parent() != nullptr ? row->parent()->text(0) : QString();
    }
    // A package made with the panel's button, its renaming ended at once; none when the button fails.
    PackageDefinition* NewPackage(PackagesPanel& panel) {
        auto* tree = panel.findChild<QTreeWidget*>("PackagesTree");
        Click(panel, "CreatePackage");
        // Renaming opens a line edit inside the tree that takes the focus. If the focus is on
        // something else, the renaming did not start and the caller gets null.
        if (qobject_cast<QLineEdit*>(tree->focusWidget()) == nullptr ||
            panel.CurrentPackageItem() == nullptr) {
            return nullptr;
        }
        // Return ends the renaming with the proposed name left as it is.
        QTest::keyClick(tree->focusWidget(), Qt::Key_Return);
        return dynamic_cast<PackageDefinition*>(panel.CurrentPackageItem()->Package());
    }
    // Gives the exact JSON text, so a comparison with it checks the order of packages and
    // conditions as well as their content.
    std::string Saved(PackagesPanel& panel) {
        const auto path = (_file / "read-back.json").string();
        EXPECT_TRUE(panel.SaveFile(path));
        std::stringstream text;
        // The temporary stream lives until the end of the statement, long enough for its buffer to
        // be copied.
        text << std::ifstream(path).rdbuf();
        return text.str();
    }

    // QApplication keeps referring to `argc` and `argv` for its whole life. These members
    // therefore stand before `_application`: they are built before it and destroyed after it.
    int _argc = 1;
    char _name[24] = "qzr_packages_ui_tests";
    // The list of arguments ends with a null pointer, as for `main`.
    char* _argv[2] = {_name, nullptr};
    // Every test gets a fresh application, built before the constructor's body runs. Widgets need
    // it alive, which holds because the test body's locals end before the fixture does.
    QApplication _application{_argc, _argv};
    std::filesystem::path _file;
};

// Follows one file through the panel: loaded, counted, one package selected, one folder shown
// alone, and then a faulty file and an upper-case extension beside it.
TEST_F(PackagesPanelTest, ALoadedPackageIsCountedAndSelectsItsObjects) {
    PackagesPanel panel(*ViewSelection, Services());
    panel.resize(500, 700);
    panel.show();
    const auto path = (_file / "packages.json").string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before it is loaded. "Vessels" compares with ==, "Drums" with Like and `dr*`, which has to
    // find the same objects as OfType("Drum").
    std::ofstream(path)
        << R"({"SubFolders":{"Area":{"Packages":{"Vessels":{"Conditions":[{"Type":"Attribute",)"
           R"("Parameters":["Type","==","Vessel"]}]},"Drums":{"Conditions":[{"Type":"Attribute",)"
           R"("Parameters":["Type","Like","dr*"]}]}}}}})";
    ASSERT_TRUE(panel.LoadFile(path));
    auto* tree = panel.findChild<QTreeWidget*>("PackagesTree");
    ASSERT_TRUE(Settle(tree));
    const IdSet vessels = OfType("Vessel");
    const IdSet drums = OfType("Drum");
    // With no vessel in the plant the comparisons below would hold for a package that finds
    // nothing.
    ASSERT_FALSE(vessels.empty());
    QTreeWidgetItem* row = Row(tree, "Vessels");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(0), QString("Vessels (%1)").arg(vessels.size()));
    EXPECT_EQ(Row(tree, "Drums")->text(0), QString("Drums (%1)").arg(drums.size()));
    // The Unassigned row is the first one and holds what no package finds. The two packages share
    // no object, so their sizes can simply be subtracted: of 20 elements with 5 vessels and 3
    // drums, 12 remain.
    const auto all = static_cast<std::size_t>(Package.Storage().ElementsCount());
    EXPECT_EQ(tree->topLevelItem(0)->text(0),
              QString("Unassigned (%1)").arg(all - vessels.size() - drums.size()));

    tree->setCurrentItem(row);
    Click(panel, "SelectPackageElements");
    // The selection is made by a job, so its size is awaited first; the ids are compared
    // afterwards, since another set of the same size would also end the wait.
    ASSERT_TRUE(Package.Env.RunUntil(
        [&] { return ViewSelection->SelectedObjectsCount() == static_cast<std::int32_t>(vessels.size()); }));
    const auto selected = ViewSelection->SelectedObjects();
    EXPECT_EQ(IdSet(selected.begin(), selected.end()), vessels);

    // Show only the folder's packages: exactly the vessels and drums stay visible.
    tree->setCurrentItem(Row(tree, "Area"));
    // The command acts on the chosen row, here the folder, and so covers both packages below it.
    Click(panel, "ShowOnlyPackageElements");
    IdSet both = vessels;
    both.insert(drums.begin(), drums.end());
    // Collects the enabled elements anew at each call, because the job changes them while the test
    // waits.
    const auto enabled = [&] {
        IdSet on;
        for (auto&& p : Package.Storage().AllElementProperties()) {
            if (p.GetEnabled()) {
                on.insert(p.Id());
            }
        }
        return on;
    };
    // Comparing whole sets checks both sides: the folder's objects are on and all the others are
    // off.
    ASSERT_TRUE(Package.Env.RunUntil([&] { return enabled() == both; }));

    // A faulty file adds nothing and says why.
    std::ofstream(_file / "bad.json") << R"({"Packages":{"P":{"Conditions":[]}}})";
    std::string error;
    // The package in this file has an empty list of conditions, which refuses the whole file.
    EXPECT_FALSE(panel.LoadFile((_file / "bad.json").string(), &error));
    EXPECT_NE(error.find("Package 'P' needs at least one condition."), std::string::npos) << error;
    // Since Row compares beginnings, this holds only because no other row here starts with "P".
    EXPECT_EQ(Row(tree, "P"), nullptr);

    // The extension counts whatever its case.
    std::ofstream(_file / "MORE.JSON")
        << R"({"Packages":{"Upper":{"Conditions":[{"Type":"Attribute","Parameters":["Type","==","Vessel"]}]}}})";
    EXPECT_TRUE(panel.LoadFile((_file / "MORE.JSON").string(), &error)) << error;
    ASSERT_TRUE(Settle(tree));
    EXPECT_NE(Row(tree, "Upper"), nullptr);
}

// The packages panel in German while it lives.
struct InGerman {
    // The language is one setting for the whole process. The object is declared before the panel,
    // so the panel's texts are already made in German.
    InGerman() { shell::TranslationManager::SetLanguage("de"); }
    // Goes back to English even when an ASSERT ends the test early; other tests compare English
    // texts such as "Unassigned".
    ~InGerman() { shell::TranslationManager::SetLanguage("en"); }
};

// The row of the elements that no package finds speaks the user's language, with its count.
TEST_F(PackagesPanelTest, TheUnassignedRowIsNamedInTheUsersLanguage) {
    const InGerman german;
    PackagesPanel panel(*ViewSelection, Services());
    panel.show();
    const auto path = (_file / "vessels.json").string();
    std::ofstream(path) << R"({"Packages":{"Vessels":{"Conditions":[{"Type":"Attribute",)"
                           R"("Parameters":["Type","==","Vessel"]}]}}})";
    ASSERT_TRUE(panel.LoadFile(path));
    auto* tree = panel.findChild<QTreeWidget*>("PackagesTree");
    ASSERT_TRUE(Settle(tree));
    const auto all = static_cast<std::size_t>(Package.Storage().ElementsCount());
    EXPECT_EQ(tree->topLevelItem(0)->text(0),
              QString("Nicht zugeordnet (%1)").arg(all - OfType("Vessel").size()));
    // The English name must be gone and not merely stand in another row.
    EXPECT_EQ(Row(tree, "Unassigned"), nullptr);
}

// A narrow panel (a dock beside others, a large interface scale) puts its buttons on more rows, each showing
// its whole text, instead of asking the window for the width of every row of buttons side by side.
TEST_F(PackagesPanelTest, InANarrowPanelTheButtonsGoOnMoreRowsAndKeepTheirWholeTexts) {
    const InGerman german;
    PackagesPanel panel(*ViewSelection, Services());
    // German texts at a width of 240 leave little room in a row; the large height gives the
    // buttons space to wrap downwards.
    panel.resize(240, 1200);
    panel.show();
    // Positions and sizes are final only once the window is shown and laid out, so they are
    // measured after this.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QApplication::processEvents();
    // A larger minimum would force a dock to be wider than the user made it, even if the buttons
    // themselves wrapped.
    EXPECT_LE(panel.minimumSizeHint().width(), 240);
    int shown = 0;
    for (QPushButton* button : panel.findChildren<QPushButton*>()) {
        // Hidden buttons, such as those of a closed pop-up, have no meaningful place in the
        // layout.
        if (!button->isVisible()) {
            continue;
        }
        ++shown;
        // At its size hint or wider, a button shows its text uncut.
        EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
        // The right edge in the panel's coordinates: a button at x 150 that is 80 wide ends at 230
        // and fits into 240, one that is 100 wide ends at 250 and does not.
        EXPECT_LE(button->mapTo(&panel, QPoint(button->width(), 0)).x(), panel.width())
            << button->text().toStdString();
    }
    // Without enough visible buttons the loop would have checked next to nothing and still passed.
    EXPECT_GT(shown, 4);
}

// Takes a package through its whole life with the panel's own controls: created, named, given a
// condition, counted, saved in both formats, loaded again and deleted.
TEST_F(PackagesPanelTest, APackageBuiltInTheEditorIsCountedAndSaved) {
    PackagesPanel panel(*ViewSelection, Services());
    panel.resize(500, 700);
    panel.show();
    auto* tree = panel.findChild<QTreeWidget*>("PackagesTree");
    Click(panel, "CreatePackage");
    QTreeWidgetItem* row = tree->currentItem();
    ASSERT_NE(row, nullptr);
    // The new row is being renamed.
    QWidget* editor = tree->focusWidget();
    ASSERT_NE(qobject_cast<QLineEdit*>(editor), nullptr);
    // Selects the proposed name, so that the typed one replaces it instead of being added to it.
    qobject_cast<QLineEdit*>(editor)->selectAll();
    QTest::keyClicks(editor, "Beams");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    // The row shows the bare name, as the package has not been counted yet.
    EXPECT_EQ(tree->currentItem()->text(0), "Beams");

    Click(panel, "AddAttributeCondition");
    QWidget* popup = panel.AttributeConditionPopup();
    ASSERT_TRUE(popup->isVisible());
    auto* name = popup->findChild<QComboBox*>("AttributeName");
    auto* value = popup->findChild<QLineEdit*>("AttributeValue");
    // Nothing is selected in the view, so the pop-up starts on Uid without an object's value.
    EXPECT_EQ(name->currentText(), "Uid");
    name->setEditText("Type");
    // Typed in lower case: the condition and the saved file keep it that way, while the count must
    // equal that of OfType, which ignores case.
    QTest::keyClicks(value, "beam");
    // On the toggle's indicator, at its left.
    auto* equals = popup->findChild<QRadioButton*>("Comparison0");
    // A radio button reacts only on its indicator and text, so a click at its center can miss when
    // the button is wider than both.
    QTest::mouseClick(equals, Qt::LeftButton, {}, QPoint(6, equals->height() / 2));
    EXPECT_TRUE(equals->isChecked());
    QTest::mouseClick(popup->findChild<QPushButton*>("AttributeConditionOk"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(popup->isVisible());
    auto* conditions = panel.findChild<QTreeWidget*>("ConditionsTree");
    ASSERT_EQ(conditions->topLevelItemCount(), 1);
    EXPECT_EQ(conditions->topLevelItem(0)->text(0), "Type == beam");

    Click(panel, "RecalculatePackages");
    ASSERT_TRUE(Settle(tree));
    EXPECT_EQ(Row(tree, "Beams")->text(0), QString("Beams (%1)").arg(OfType("Beam").size()));

    const auto saved = (_file / "saved.json").string();
    ASSERT_TRUE(panel.SaveFile(saved));
    std::stringstream text;
    text << std::ifstream(saved).rdbuf();
    // The file holds packages only: the Unassigned row is not written, and without folders there
    // is no "SubFolders" entry.
    EXPECT_EQ(
        text.str(),
        R"({"Packages":{"Beams":{"Conditions":[{"Type":"Attribute","Parameters":["Type","==","beam"]}]}}})");

    // As a workbook, read back by the panel itself into a second package of the same name.
    const auto workbook = (_file / "saved.xlsx").string();
    ASSERT_TRUE(panel.SaveFile(workbook));
    // Loading adds to the tree and does not replace packages of the same name, so "Beams" is there
    // twice from here on.
    ASSERT_TRUE(panel.LoadFile(workbook));
    ASSERT_TRUE(Settle(tree));
    int beams = 0;
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
        // Compares the text together with its count, so the package read from the workbook must
        // also find the same objects as the one that was saved.
        beams += (*it)->text(0) == QString("Beams (%1)").arg(OfType("Beam").size()) ? 1 : 0;
    }
    EXPECT_EQ(beams, 2);
    // A deletion asks first; No keeps the package.
    tree->setCurrentItem(Row(tree, "Beams"));
    Click(panel, "DeletePackage");
    // The box does not block the click: it stays open until the test answers it, and until then
    // nothing is deleted.
    ASSERT_TRUE(Package.Env.MessageBoxes.IsOpen());
    Package.Env.MessageBoxes.Answer(platform::MessageBoxResult::No);
    QApplication::processEvents();
    ASSERT_NE(Row(tree, "Beams"), nullptr);
    // The row is still the chosen one after No, so the button can be pressed again at once. This
    // Yes takes one of the two packages of that name; the next deletion takes the other.
    Click(panel, "DeletePackage");
    ASSERT_TRUE(Package.Env.MessageBoxes.IsOpen());
    Package.Env.MessageBoxes.Answer(platform::MessageBoxResult::Yes);

    // Deleting the package leaves only the Unassigned row, which then holds every object.
    tree->setCurrentItem(Row(tree, "Beams"));
    Click(panel, "DeletePackage");
    ASSERT_TRUE(Package.Env.MessageBoxes.IsOpen());
    Package.Env.MessageBoxes.Answer(platform::MessageBoxResult::Yes);
    // The Unassigned count is worked out again after the deletion, so the final text is awaited
    // and not read at once.
    ASSERT_TRUE(Package.Env.RunUntil([&] {
        QApplication::processEvents();
        return tree->topLevelItemCount() == 1 &&
               tree->topLevelItem(0)->text(0) ==
                   QString("Unassigned (%1)").arg(Package.Storage().ElementsCount());
    }));
}

// Moves packages and folders about, with drops that must be refused in between, and reads the
// result both from the rows and from the saved file.
TEST_F(PackagesPanelTest, DraggedRowsMoveIntoFoldersOnly) {
    PackagesPanel panel(*ViewSelection, Services());
    panel.resize(500, 700);
    panel.show();
    const auto path = (_file / "tree.json").string();
    // The start: "Pumps" at the top level, "Vessels" in the folder "Area" and "Drums" in the
    // folder "Store".
    std::ofstream(path) << R"({"Packages":{"Pumps":{"Conditions":[{"Type":"Attribute",)"
                           R"("Parameters":["Type","==","Pump"]}]}},"SubFolders":{)"
                           R"("Area":{"Packages":{"Vessels":{"Conditions":[{"Type":"Attribute",)"
                           R"("Parameters":["Type","==","Vessel"]}]}}},)"
                           R"("Store":{"Packages":{"Drums":{"Conditions":[{"Type":"Attribute",)"
                           R"("Parameters":["Type","==","Drum"]}]}}}}})";
    ASSERT_TRUE(panel.LoadFile(path));
    auto* tree = panel.findChild<QTreeWidget*>("PackagesTree");
    ASSERT_TRUE(Settle(tree));

    // A package onto a folder: it becomes the folder's last package, in the rows and in the file.
    DragRow(tree, Row(tree, "Pumps"), Row(tree, "Area"));
    EXPECT_TRUE(ParentText(Row(tree, "Pumps")).startsWith("Area"))
        << ParentText(Row(tree, "Pumps")).toStdString();
    // The moved row stays the chosen one, so commands go on acting on the same package.
    EXPECT_EQ(tree->currentItem(), Row(tree, "Pumps"));
    // Onto a package, onto itself, and the Unassigned row anywhere: nothing moves.
    DragRow(tree, Row(tree, "Pumps"), Row(tree, "Drums"));
    DragRow(tree, Row(tree, "Pumps"), Row(tree, "Pumps"));
    DragRow(tree, Row(tree, "Unassigned"), Row(tree, "Store"));
    // One check after all three refused drops: a move by any of the first two would have changed
    // this parent.
    EXPECT_TRUE(ParentText(Row(tree, "Pumps")).startsWith("Area"));
    EXPECT_EQ(ParentText(Row(tree, "Unassigned")), QString());
    // A folder into another, and not into its own sub folder.
    DragRow(tree, Row(tree, "Area"), Row(tree, "Store"));
    // The folder moves together with what is in it; the file below shows both of its packages
    // still there.
    EXPECT_TRUE(ParentText(Row(tree, "Area")).startsWith("Store"));
    DragRow(tree, Row(tree, "Store"), Row(tree, "Area"));
    // "Area" lies in "Store" by now. Taking "Store" into it would make a ring that no longer hangs
    // on the root, so the drop has to change nothing.
    EXPECT_EQ(ParentText(Row(tree, "Store")), QString());
    // The exact text fixes the order too: "Pumps" comes after "Vessels" because a dropped package
    // goes last, and within a folder the packages are written before the sub folders.
    EXPECT_EQ(Saved(panel),
              R"({"SubFolders":{"Store":{"Packages":{"Drums":{"Conditions":[{"Type":"Attribute",)"
              R"("Parameters":["Type","==","Drum"]}]}},"SubFolders":{"Area":{"Packages":{)"
              R"("Vessels":{"Conditions":[{"Type":"Attribute","Parameters":["Type","==","Vessel"]}]},)"
              R"("Pumps":{"Conditions":[{"Type":"Attribute","Parameters":["Type","==","Pump"]}]}}}}}}})");
    // The empty area takes a row to the top level; the counts stay.
    DragRow(tree, Row(tree, "Vessels"), nullptr);
    EXPECT_EQ(ParentText(Row(tree, "Vessels")), QString());
    // Read without waiting for a count: moving a package does not change what it finds, so its
    // number must already be there.
    EXPECT_EQ(Row(tree, "Vessels")->text(0), QString("Vessels (%1)").arg(OfType("Vessel").size()));
}

// Drags conditions in and out of a group and checks how each combines with the one before it,
// since the first of a list combines with nothing.
TEST_F(PackagesPanelTest, DraggedConditionsFollowTheEditorsRules) {
    PackagesPanel panel(*ViewSelection, Services());
    panel.resize(500, 700);
    panel.show();
    const auto path = (_file / "conditions.json").string();
    // The start is: Pump, Or Drum, Or a group with Beam in it.
    std::ofstream(path) << R"({"Packages":{"P":{"Conditions":[)"
                           R"({"Type":"Attribute","Parameters":["Type","==","Pump"]},)"
                           R"({"Type":"Attribute","Consolidation":"Or","Parameters":["Type","==","Drum"]},)"
                           R"({"Type":"Group","Consolidation":"Or","SubConditions":[)"
                           R"({"Type":"Attribute","Parameters":["Type","==","Beam"]}]}]}}})";
    ASSERT_TRUE(panel.LoadFile(path));
    auto* tree = panel.findChild<QTreeWidget*>("PackagesTree");
    ASSERT_TRUE(Settle(tree));
    tree->setCurrentItem(Row(tree, "P"));
    auto* conditions = panel.findChild<QTreeWidget*>("ConditionsTree");
    ASSERT_EQ(conditions->topLevelItemCount(), 3);
    // This pointer is used up to the first drop only; afterwards the rows are looked up again by
    // their index.
    QTreeWidgetItem* group = conditions->topLevelItem(2);
    ASSERT_EQ(group->childCount(), 1);

    // The first condition onto the group's sub condition: after it in the group; Drum now comes first.
    DragRow(conditions, conditions->topLevelItem(0), group->child(0));
    // Moving Pump changes two conditions. Drum becomes first and loses its "Or", so the file has
    // no "Consolidation" for it. Pump was first and had none, but stands second in the group now
    // and gets "Or".
    EXPECT_EQ(Saved(panel),
              R"({"Packages":{"P":{"Conditions":[)"
              R"({"Type":"Attribute","Parameters":["Type","==","Drum"]},)"
              R"({"Type":"Group","Consolidation":"Or","SubConditions":[)"
              R"({"Type":"Attribute","Parameters":["Type","==","Beam"]},)"
              R"({"Type":"Attribute","Consolidation":"Or","Parameters":["Type","==","Pump"]}]}]}}})");
    ASSERT_EQ(conditions->topLevelItemCount(), 2);
    EXPECT_EQ(conditions->topLevelItem(1)->childCount(), 2);
    // The group onto its own sub condition: nothing moves. Then the moved one onto the empty area.
    DragRow(conditions, conditions->topLevelItem(1), conditions->topLevelItem(1)->child(1));
    // A group cannot become a part of itself, so it keeps its two sub conditions and its place.
    EXPECT_EQ(conditions->topLevelItem(1)->childCount(), 2);
    DragRow(conditions, conditions->topLevelItem(1)->child(1), nullptr);
    ASSERT_EQ(conditions->topLevelItemCount(), 3);
    // Dropped on the empty area, Pump goes to the end of the top level; it is not first there, so
    // its text still begins with "Or".
    EXPECT_EQ(conditions->topLevelItem(2)->text(0).toStdString(), "Or Type == Pump");

    // A new condition with a leaf selected comes right after it.
    conditions->setCurrentItem(conditions->topLevelItem(0));
    // The chosen condition is a leaf at index 0, so the new group lands at index 1. Had a group
    // been chosen, the new condition would have gone into it.
    Click(panel, "AddGroupCondition");
    ASSERT_EQ(conditions->topLevelItemCount(), 4);
    // The new condition is chosen at once, ready to be changed.
    EXPECT_EQ(conditions->currentItem(), conditions->topLevelItem(1));
    EXPECT_EQ(conditions->topLevelItem(1)->childCount(), 0);
}

// One of two default files exists; its package must appear and be counted, and the absent one must
// leave no trace.
TEST_F(PackagesPanelTest, TheModelsDefaultPackageFilesAreLoadedWhenTheyExist) {
    PackagesPanel panel(*ViewSelection, Services());
    panel.show();
    auto* tree = panel.findChild<QTreeWidget*>("PackagesTree");
    const auto json = _file / "defaultPackages.json";
    std::ofstream(json) << R"({"Packages":{"Pumps":{"Conditions":[{"Type":"Attribute",)"
                           R"("Parameters":["Type","==","Pump"]}]}}})";
    // The workbook of the pair is missing: it is passed over without a word.
    std::vector<platform::RequestPath> files{
        platform::RequestPath(json.string()),
        platform::RequestPath((_file / "defaultPackages.xlsx").string())};
    panel.TryLoadDefaultPackageFiles(Package.Downloaders, files);
    // The beginning with the bracket is awaited, not just the name, so the wait covers both the
    // fetch and the count that follows it.
    ASSERT_TRUE(Package.Env.RunUntil([&] {
        QApplication::processEvents();
        return Row(tree, "Pumps (") != nullptr;
    }));
    EXPECT_EQ(Row(tree, "Pumps")->text(0), QString("Pumps (%1)").arg(OfType("Pump").size()));
    // The Unassigned row and "Pumps": the missing workbook has added no row.
    EXPECT_EQ(tree->topLevelItemCount(), 2);
}

// Uses the panel in its dock instead of on its own, because it is the closing of the dock that has
// to end the highlight and the pop-up.
TEST_F(PackagesPanelTest, ClosingThePanelEndsTheHighlightAndThePopup) {
    // The table and the registry are declared before the window, so they outlive the dock that was
    // set up with them.
    shell::CommandTable commands(nullptr);
    trees::ObjectTypeRegistry kinds;
    QMainWindow window;
    PackagesPanel* panel = AddPackagesDock(window, *ViewSelection, Services(), commands, kinds);
    window.resize(900, 700);
    window.show();
    auto* dock = window.findChild<QDockWidget*>("PackagesDock");
    dock->show();
    // The highlight and condition buttons need a chosen package, and creating one also chooses it.
    panel->CreatePackage();
    QApplication::processEvents();
    auto* highlight = panel->findChild<QPushButton*>("HighlightPackage");
    QTest::mouseClick(highlight, Qt::LeftButton);
    EXPECT_TRUE(highlight->isChecked());
    Click(*panel, "AddAttributeCondition");
    EXPECT_TRUE(panel->AttributeConditionPopup()->isVisible());
    dock->close();
    QApplication::processEvents();
    // Closing only hides the dock; the panel and its buttons live on and can still be read.
    EXPECT_FALSE(highlight->isChecked());
    // The dock is shown again first, because a widget in a hidden parent always reports itself as
    // not visible. Only now does the check tell whether the pop-up was really closed.
    dock->show();
    QApplication::processEvents();
    EXPECT_FALSE(panel->AttributeConditionPopup()->isVisible());
}

// Compares the buttons with the chosen row: none, the Unassigned row, a folder and a package. The
// condition button that needs a chosen condition is followed alongside.
TEST_F(PackagesPanelTest, TheButtonsActOnlyWhereTheyApplyToTheChosenRow) {
    PackagesPanel panel(*ViewSelection, Services());
    panel.resize(500, 700);
    panel.show();
    // A button that is not found counts as disabled.
    const auto enabled = [&](const char* name) {
        auto* button = panel.findChild<QPushButton*>(name);
        return button != nullptr && button->isEnabled();
    };
    EXPECT_FALSE(enabled("SavePackages")) << "no package yet";
    EXPECT_FALSE(enabled("SelectPackageElements"));
    EXPECT_TRUE(enabled("LoadPackages"));
    const auto path = (_file / "tree.json").string();
    std::ofstream(path) << R"({"SubFolders":{"Area":{"Packages":{"Pumps":{"Conditions":[{"Type":"Attribute",)"
                           R"("Parameters":["Type","==","Pump"]}]}}}}})";
    ASSERT_TRUE(panel.LoadFile(path));
    auto* tree = panel.findChild<QTreeWidget*>("PackagesTree");
    ASSERT_TRUE(Settle(tree));
    // With no row chosen, the commands for all packages must still act, since the tree now holds a
    // package.
    tree->setCurrentItem(nullptr);
    EXPECT_TRUE(enabled("SavePackages"));
    EXPECT_TRUE(enabled("RecalculatePackages"));

    // The order of these names is the order of the `usable` columns below.
    const char* buttons[] = {"SelectPackageElements", "HighlightPackage", "DeletePackage", "DuplicatePackage",
                             "AddAttributeCondition"};
    // For example, the row "Area" reads {true, false, true, false, false}: a folder can be
    // selected and deleted, but not highlighted, duplicated or given a condition.
    const struct {
        const char* row;
        bool usable[5];
    } rows[] = {{"Unassigned", {true, true, false, false, false}},
                {"Area", {true, false, true, false, false}},
                {"Pumps", {true, true, true, true, true}}};
    for (const auto& row : rows) {
        QTreeWidgetItem* item = Row(tree, row.row);
        ASSERT_NE(item, nullptr) << row.row;
        // A real click, so that the buttons follow from what the user does and not from a call on
        // the tree.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        for (std::size_t i = 0; i < std::size(buttons); ++i) {
            EXPECT_EQ(enabled(buttons[i]), row.usable[i]) << row.row << ": " << buttons[i];
        }
        EXPECT_FALSE(enabled("DeleteCondition")) << row.row;
    }
    auto* conditions = panel.findChild<QTreeWidget*>("ConditionsTree");
    // "Pumps" was the last row clicked, so the editor shows its single condition.
    ASSERT_EQ(conditions->topLevelItemCount(), 1);
    conditions->setCurrentItem(conditions->topLevelItem(0));
    EXPECT_TRUE(enabled("DeleteCondition"));
    // A click on the empty area below the rows leaves no row chosen.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      QPoint(tree->viewport()->width() / 2, tree->viewport()->height() - 4));
    // Current row and selection are separate states in Qt, so both are checked.
    EXPECT_EQ(tree->currentItem(), nullptr);
    EXPECT_TRUE(tree->selectedItems().isEmpty());
    for (const char* name : buttons) {
        EXPECT_FALSE(enabled(name)) << name;
    }
    // The condition chosen a moment ago is let go as well, together with its package.
    EXPECT_FALSE(enabled("DeleteCondition"));
}

// Each kind of condition is changed where the user meets it: the row's controls under the tree (how it
// combines, a volume's mode, a radius typed with a point) and the attribute pop-up on a second click.
TEST_F(PackagesPanelTest, TheConditionEditorChangesEachKindOfCondition) {
    PackagesPanel panel(*ViewSelection, Services());
    panel.resize(600, 800);
    panel.show();
    PackageDefinition* package = NewPackage(panel);
    ASSERT_NE(package, nullptr);
    auto* conditions = panel.findChild<QTreeWidget*>("ConditionsTree");
    auto* consolidation = panel.findChild<QComboBox*>("ConsolidationDropDown");
    auto* volumeType = panel.findChild<QComboBox*>("VolumeTypeDropDown");
    auto* radius = panel.findChild<QLineEdit*>("SorviVolumeRadius");
    ASSERT_NE(consolidation, nullptr);
    ASSERT_NE(volumeType, nullptr);
    ASSERT_NE(radius, nullptr);
    const auto clickRow = [&](QTreeWidgetItem* row) {
        QTest::mouseClick(conditions->viewport(), Qt::LeftButton, {},
                          conditions->visualItemRect(row).center());
        QApplication::processEvents();
    };

    // A group, then a radius condition as its first sub condition.
    Click(panel, "AddGroupCondition");
    ASSERT_EQ(conditions->topLevelItemCount(), 1);
    QTreeWidgetItem* group = conditions->topLevelItem(0);
    clickRow(group);
    // The group is the first condition and has nothing before it to combine with, so the control
    // is hidden.
    EXPECT_FALSE(consolidation->isVisible());
    Click(panel, "AddSorviCondition");
    // The group is the chosen row, so the new condition goes into it and not after it.
    ASSERT_EQ(conditions->topLevelItem(0)->childCount(), 1);
    // A reference to the group's own list: it follows what is added and removed below, and is
    // valid as long as the group exists.
    auto& sub = *package->Conditions[0]->SubConditions();
    // Points to the condition itself and not to its place in the list, so it stays right when
    // another one is put in front.
    auto* near = dynamic_cast<SorviVolumeCondition*>(sub[0].get());
    ASSERT_NE(near, nullptr);
    ASSERT_TRUE(radius->isVisible());
    EXPECT_EQ(radius->text(), "1");
    // A radius is typed with a point whatever the language; letters change nothing.
    for (const auto& [typed, expected] :
         {std::pair{"2.5", 2.5}, std::pair{"abc", 2.5}, std::pair{"0.75", 0.75}}) {
        // Replaces the old text; otherwise the digits would be added to it.
        radius->selectAll();
        QTest::keyClicks(radius, typed);
        QTest::keyClick(radius, Qt::Key_Return);
        QApplication::processEvents();
        // "abc" is typed after 2.5 and expects 2.5 again: a text that is no number leaves the last
        // radius. The values can be compared exactly, as 2.5 and 0.75 have exact binary forms.
        EXPECT_EQ(near->Radius, expected) << typed;
    }
    EXPECT_TRUE(conditions->currentItem()->text(0).contains("0.75"));

    // A volume condition goes first into the chosen group: the radius condition then combines with Or,
    // which the user turns into And.
    clickRow(conditions->topLevelItem(0));
    Click(panel, "AddVolumeCondition");
    ASSERT_EQ(sub.size(), 2U);
    auto* volume = dynamic_cast<VolumeCondition*>(sub[0].get());
    ASSERT_NE(volume, nullptr);
    // A new volume condition starts with Overlaps, which is the entry the key press below steps on
    // from.
    EXPECT_EQ(volume->Mode, VolumeConditionMode::Overlaps);
    ASSERT_TRUE(volumeType->isVisible());
    EXPECT_FALSE(consolidation->isVisible());
    volumeType->setFocus();
    // One step down the list, from Overlaps to NotIncludes; the expected mode rests on the order
    // of the entries.
    QTest::keyClick(volumeType, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(volume->Mode, VolumeConditionMode::NotIncludes);
    EXPECT_TRUE(
        conditions->topLevelItem(0)->child(0)->text(0).contains(ToText(VolumeConditionMode::NotIncludes)));

    clickRow(conditions->topLevelItem(0)->child(1));
    // The radius condition was first and had the mode Base; pushed to second place, it got Or
    // without the user doing anything.
    EXPECT_EQ(sub[1]->GetConsolidationMode(), ConsolidationMode::Or);
    ASSERT_TRUE(consolidation->isVisible());
    EXPECT_FALSE(volumeType->isVisible());
    consolidation->setFocus();
    // The entry after Or is And.
    QTest::keyClick(consolidation, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(sub[1]->GetConsolidationMode(), ConsolidationMode::And);
    EXPECT_TRUE(conditions->topLevelItem(0)->child(1)->text(0).startsWith("And "));

    // With no row chosen (a click on the empty area) an attribute condition goes after the group; a second
    // click on its row opens the pop-up on it, and NotLike with OK changes it.
    QTest::mouseClick(conditions->viewport(), Qt::LeftButton, {},
                      QPoint(conditions->viewport()->width() / 2, conditions->viewport()->height() - 4));
    ASSERT_EQ(conditions->currentItem(), nullptr);
    Click(panel, "AddAttributeCondition");
    QWidget* popup = panel.AttributeConditionPopup();
    ASSERT_TRUE(popup->isVisible());
    QTest::mouseClick(popup->findChild<QPushButton*>("AttributeConditionOk"), Qt::LeftButton);
    // The group stays at index 0 and the new condition follows it, because no row was chosen that
    // could have taken it in or placed it.
    ASSERT_EQ(package->Conditions.size(), 2U);
    auto* attribute = dynamic_cast<AttributeCondition*>(package->Conditions[1].get());
    ASSERT_NE(attribute, nullptr);
    EXPECT_EQ(attribute->AttributeName, "Uid");
    QTreeWidgetItem* attributeRow = conditions->topLevelItem(1);
    // The new condition's row is already chosen, so another row is clicked first. The next click
    // on the attribute row then merely chooses it and opens nothing.
    clickRow(conditions->topLevelItem(0));
    clickRow(attributeRow);
    EXPECT_FALSE(popup->isVisible());
    clickRow(attributeRow);
    clickRow(attributeRow);
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->findChild<QComboBox*>("AttributeName")->currentText(), "Uid");
    // The pop-up is one widget used again, not a new one for each opening.
    EXPECT_EQ(panel.findChildren<QWidget*>("AttributeConditionPopup").size(), 1);
    auto* notLike = popup->findChild<QRadioButton*>("Comparison3");
    QTest::mouseClick(notLike, Qt::LeftButton, {}, QPoint(6, notLike->height() / 2));
    QTest::keyClicks(popup->findChild<QLineEdit*>("AttributeValue"), "X*");
    QTest::mouseClick(popup->findChild<QPushButton*>("AttributeConditionOk"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(popup->isVisible());
    // The condition object made earlier is changed in place; it is not replaced by a new one.
    EXPECT_EQ(attribute->CompareOperation, AttributeConditionComparison::NotLike);
    EXPECT_EQ(attribute->AttributeValue, "X*");
    EXPECT_EQ(conditions->topLevelItem(1)->text(0).toStdString(),
              std::string("Or Uid ") + ToText(AttributeConditionComparison::NotLike) + " X*");

    // Deleting the chosen volume condition takes its control away with it.
    clickRow(conditions->topLevelItem(0)->child(0));
    ASSERT_TRUE(volumeType->isVisible());
    Click(panel, "DeleteCondition");
    // A single condition goes without a question, unlike the group further down, so the list can
    // be read right after the click.
    ASSERT_EQ(sub.size(), 1U);
    EXPECT_FALSE(volumeType->isVisible());
    // The radius condition is first again and falls back to Base, although the user had set it to
    // And.
    EXPECT_EQ(sub[0]->GetConsolidationMode(), ConsolidationMode::Base);

    // Deleting the group asks first (it has a sub condition); the attribute condition then comes first.
    clickRow(conditions->topLevelItem(0));
    Click(panel, "DeleteCondition");
    ASSERT_TRUE(Package.Env.MessageBoxes.IsOpen());
    // With this answer the group goes, and its list with it, so `sub` is not read from here on.
    Package.Env.MessageBoxes.Answer(platform::MessageBoxResult::Yes);
    QApplication::processEvents();
    ASSERT_EQ(package->Conditions.size(), 1U);
    EXPECT_EQ(package->Conditions[0]->GetConsolidationMode(), ConsolidationMode::Base);
    ASSERT_EQ(conditions->topLevelItemCount(), 1);
    // Now the first condition, it has lost the "Or" before its name.
    EXPECT_TRUE(conditions->topLevelItem(0)->text(0).startsWith("Uid "));
}

// A new attribute condition made with one object selected starts on that object's Uid; choosing another
// attribute in the pop-up's list shows the object's value of it (empty for one it lacks), and the
// condition keeps those values for a later edit.
TEST_F(PackagesPanelTest, ANewAttributeConditionOffersTheSelectedObjectsValues) {
    PackagesPanel panel(*ViewSelection, Services());
    panel.resize(600, 800);
    panel.show();
    PackageDefinition* package = NewPackage(panel);
    ASSERT_NE(package, nullptr);
    // An object with a Type that lacks an attribute another object has.
    std::set<std::string> keys;
    for (const auto& other : Plant.Objects) {
        for (const auto& a : other.Attributes) {
            keys.insert(a.Key);
        }
    }
    // The object with the fewest attributes is the likeliest to lack one that others have.
    const auto fewest = std::min_element(
        Plant.Objects.begin(), Plant.Objects.end(),
        [](const auto& a, const auto& b) { return a.Attributes.size() < b.Attributes.size(); });
    ASSERT_NE(fewest, Plant.Objects.end());
    const auto& object = *fewest;
    // With fewer attributes than there are keys in the plant, at least one is missing: an object
    // with 4 attributes among 6 keys lacks two or more.
    ASSERT_LT(object.Attributes.size(), keys.size());
    std::string type;
    for (const auto& a : object.Attributes) {
        type = a.Key == "Type" ? a.Value : type;
    }
    ASSERT_FALSE(type.empty());
    // Exclusive drops any earlier selection, so exactly one object is selected and the pop-up has
    // one clear source for its values.
    ViewSelection->SetSelection(Element(object), interaction::SelectOperation::Exclusive);
    ASSERT_EQ(ViewSelection->SelectedObjectsCount(), 1);

    Click(panel, "AddAttributeCondition");
    QWidget* popup = panel.AttributeConditionPopup();
    ASSERT_TRUE(popup->isVisible());
    auto* names = popup->findChild<QComboBox*>("AttributeName");
    auto* value = popup->findChild<QLineEdit*>("AttributeValue");
    EXPECT_EQ(names->currentText(), "Uid");
    EXPECT_TRUE(popup->findChild<QRadioButton*>("Comparison0")->isChecked());
    // Picks the entry in the opened list as a user does. Setting the index from code would not
    // send the combo box's `activated` signal, which reports a user's choice.
    const auto choose = [&](const QString& name) {
        const int index = names->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        names->showPopup();
        QAbstractItemView* list = names->view();
        const QModelIndex row = list->model()->index(index, 0);
        // An entry outside the visible part of the list could not be hit by the click.
        list->scrollTo(row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
        QApplication::processEvents();
    };
    QString lacking;
    // Ends at the first name of the list that the object does not have; keys are compared in any
    // case.
    for (int i = 0; i < names->count() && lacking.isEmpty(); ++i) {
        const std::string key = names->itemText(i).toStdString();
        const bool has = std::any_of(object.Attributes.begin(), object.Attributes.end(),
                                     [&](const auto& a) { return core::Utf8::EqualsIgnoreCase(a.Key, key); });
        lacking = has ? QString() : names->itemText(i);
    }
    ASSERT_FALSE(lacking.isEmpty());
    // The object's attributes are read meanwhile; until then a choice changes no value.
    ASSERT_TRUE(Package.Env.RunUntil([&] {
        QApplication::processEvents();
        // Chosen again in each round, as a choice made before the attributes were read leaves the
        // value alone and is not made up for later.
        choose("Type");
        return value->text().toStdString() == type;
    }));
    choose(lacking);
    EXPECT_EQ(names->currentText(), lacking);
    // The field must be emptied; the Type value left in it would belong to another attribute.
    EXPECT_TRUE(value->text().isEmpty());
    choose("Type");
    EXPECT_EQ(value->text().toStdString(), type);
    QTest::mouseClick(popup->findChild<QPushButton*>("AttributeConditionOk"), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(package->Conditions.size(), 1U);
    auto* condition = dynamic_cast<AttributeCondition*>(package->Conditions[0].get());
    ASSERT_NE(condition, nullptr);
    EXPECT_EQ(condition->AttributeName, "Type");
    EXPECT_EQ(condition->AttributeValue, type);
    // The comparison was not touched, so it is the one the pop-up started with.
    EXPECT_EQ(condition->CompareOperation, AttributeConditionComparison::Equals);

    // Opened again on the condition (its row is chosen: one more click), the pop-up still knows the
    // object's values.
    auto* conditions = panel.findChild<QTreeWidget*>("ConditionsTree");
    // The pop-up opens on a click on a row that is already chosen, and this makes sure that one
    // click is enough.
    ASSERT_EQ(conditions->currentItem(), conditions->topLevelItem(0));
    QTest::mouseClick(conditions->viewport(), Qt::LeftButton, {},
                      conditions->visualItemRect(conditions->topLevelItem(0)).center());
    ASSERT_TRUE(popup->isVisible());
    choose(lacking);
    EXPECT_TRUE(value->text().isEmpty());
    QTest::mouseClick(popup->findChild<QPushButton*>("AttributeConditionCancel"), Qt::LeftButton);
    // The field was empty when Cancel was pressed, yet the condition keeps its value: only OK
    // writes to it.
    EXPECT_EQ(condition->AttributeValue, type);
}

// The entries of the condition controls come in the user's language, in the order of the modes.
TEST_F(PackagesPanelTest, TheConditionControlsSpeakTheUsersLanguage) {
    struct InGerman {
        // The language is set before the panel is built, so the lists are filled in German.
        InGerman() { shell::TranslationManager::SetLanguage("de"); }
        ~InGerman() { shell::TranslationManager::SetLanguage("en"); }
    } german;
    PackagesPanel panel(*ViewSelection, Services());
    // The order matters as well as the words: each entry's place stands for a mode, and the key
    // presses in the editor test step through that same order.
    const std::pair<const char*, QStringList> controls[] = {
        {"ConsolidationDropDown", {"Und nicht", "Oder", "Und"}},
        {"VolumeTypeDropDown", {"Innerhalb", "Überschneidet", "Nicht innerhalb", "Überschneidet nicht"}}};
    for (const auto& [name, entries] : controls) {
        auto* box = panel.findChild<QComboBox*>(name);
        ASSERT_NE(box, nullptr) << name;
        QStringList shown;
        for (int i = 0; i < box->count(); ++i) {
            shown << box->itemText(i);
        }
        // Comparing the whole lists also catches an entry too many or one missing.
        EXPECT_EQ(shown, entries) << name;
    }
}

}  // namespace
}  // namespace qzr::packages
