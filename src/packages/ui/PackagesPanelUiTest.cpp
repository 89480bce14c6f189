// The packages panel as a user meets it over the demo plant: a package file loaded shows its packages
// with their counts, running one selects or shows its objects, and a package built in the condition
// editor is counted and saved.
#include "packages/ui/PackagesPanel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <fstream>
#include <sstream>

#include "attributes/search/SamplePlantTestSupport.h"
#include "core/text/Utf8.h"
#include "interaction/selection/SelectionController.h"
#include "model/elements/ElementStorage.h"

namespace qzr::packages {
namespace {

class PackagesPanelTest : public attributes::test::SamplePlantTest {
protected:
    PackagesPanelTest() {
        _file = std::filesystem::temp_directory_path() / ("qzr_packages_panel_" + std::to_string(::getpid()));
        std::filesystem::create_directories(_file);
    }
    ~PackagesPanelTest() override { std::filesystem::remove_all(_file); }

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
            QApplication::processEvents();
            for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
                if (!(*it)->text(0).endsWith(")") && (*it)->childCount() == 0) {
                    return false;
                }
            }
            return true;
        });
    }
    void Click(PackagesPanel& panel, const char* name) {
        auto* button = panel.findChild<QPushButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }

    int _argc = 1;
    char _name[24] = "qzr_packages_ui_tests";
    char* _argv[2] = {_name, nullptr};
    QApplication _application{_argc, _argv};
    std::filesystem::path _file;
};

TEST_F(PackagesPanelTest, ALoadedPackageIsCountedAndSelectsItsObjects) {
    PackagesPanel panel;
    panel.resize(500, 700);
    panel.show();
    const auto path = (_file / "packages.json").string();
    std::ofstream(path)
        << R"({"SubFolders":{"Area":{"Packages":{"Vessels":{"Conditions":[{"Type":"Attribute",)"
           R"("Parameters":["Type","==","Vessel"]}]},"Drums":{"Conditions":[{"Type":"Attribute",)"
           R"("Parameters":["Type","Like","dr*"]}]}}}}})";
    ASSERT_TRUE(panel.LoadFile(path));
    auto* tree = panel.findChild<QTreeWidget*>("PackagesTree");
    ASSERT_TRUE(Settle(tree));
    const IdSet vessels = OfType("Vessel");
    const IdSet drums = OfType("Drum");
    ASSERT_FALSE(vessels.empty());
    QTreeWidgetItem* row = Row(tree, "Vessels");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(0), QString("Vessels (%1)").arg(vessels.size()));
    EXPECT_EQ(Row(tree, "Drums")->text(0), QString("Drums (%1)").arg(drums.size()));
    const auto all = static_cast<std::size_t>(Package.Storage().ElementsCount());
    EXPECT_EQ(tree->topLevelItem(0)->text(0),
              QString("Unassigned (%1)").arg(all - vessels.size() - drums.size()));

    tree->setCurrentItem(row);
    Click(panel, "SelectPackageElements");
    ASSERT_TRUE(Package.Env.RunUntil([&] {
        return interaction::SelectionController::SelectedObjectsCount() ==
               static_cast<std::int32_t>(vessels.size());
    }));
    const auto selected = interaction::SelectionController::SelectedObjects();
    EXPECT_EQ(IdSet(selected.begin(), selected.end()), vessels);

    // Show only the folder's packages: exactly the vessels and drums stay visible.
    tree->setCurrentItem(Row(tree, "Area"));
    Click(panel, "ShowOnlyPackageElements");
    IdSet both = vessels;
    both.insert(drums.begin(), drums.end());
    const auto enabled = [&] {
        IdSet on;
        for (auto&& p : Package.Storage().AllElementProperties()) {
            if (p.GetEnabled()) {
                on.insert(p.Id());
            }
        }
        return on;
    };
    ASSERT_TRUE(Package.Env.RunUntil([&] { return enabled() == both; }));

    // A faulty file adds nothing and says why.
    std::ofstream(_file / "bad.json") << R"({"Packages":{"P":{"Conditions":[]}}})";
    std::string error;
    EXPECT_FALSE(panel.LoadFile((_file / "bad.json").string(), &error));
    EXPECT_NE(error.find("Package 'P' needs at least one condition."), std::string::npos) << error;
    EXPECT_EQ(Row(tree, "P"), nullptr);
}

TEST_F(PackagesPanelTest, APackageBuiltInTheEditorIsCountedAndSaved) {
    PackagesPanel panel;
    panel.resize(500, 700);
    panel.show();
    auto* tree = panel.findChild<QTreeWidget*>("PackagesTree");
    Click(panel, "CreatePackage");
    QTreeWidgetItem* row = tree->currentItem();
    ASSERT_NE(row, nullptr);
    // The new row is being renamed.
    QWidget* editor = tree->focusWidget();
    ASSERT_NE(qobject_cast<QLineEdit*>(editor), nullptr);
    qobject_cast<QLineEdit*>(editor)->selectAll();
    QTest::keyClicks(editor, "Beams");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(tree->currentItem()->text(0), "Beams");

    Click(panel, "AddAttributeCondition");
    QWidget* popup = panel.AttributeConditionPopup();
    ASSERT_TRUE(popup->isVisible());
    auto* name = popup->findChild<QComboBox*>("AttributeName");
    auto* value = popup->findChild<QLineEdit*>("AttributeValue");
    EXPECT_EQ(name->currentText(), "Uid");
    name->setEditText("Type");
    QTest::keyClicks(value, "beam");
    // On the toggle's indicator, at its left.
    auto* equals = popup->findChild<QRadioButton*>("Comparison0");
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
    EXPECT_EQ(
        text.str(),
        R"({"Packages":{"Beams":{"Conditions":[{"Type":"Attribute","Parameters":["Type","==","beam"]}]}}})");

    // As a workbook, read back by the panel itself into a second package of the same name.
    const auto workbook = (_file / "saved.xlsx").string();
    ASSERT_TRUE(panel.SaveFile(workbook));
    ASSERT_TRUE(panel.LoadFile(workbook));
    ASSERT_TRUE(Settle(tree));
    int beams = 0;
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
        beams += (*it)->text(0) == QString("Beams (%1)").arg(OfType("Beam").size()) ? 1 : 0;
    }
    EXPECT_EQ(beams, 2);
    tree->setCurrentItem(Row(tree, "Beams"));
    Click(panel, "DeletePackage");

    // Deleting the package leaves only the Unassigned row, which then holds every object.
    tree->setCurrentItem(Row(tree, "Beams"));
    Click(panel, "DeletePackage");
    ASSERT_TRUE(Package.Env.RunUntil([&] {
        QApplication::processEvents();
        return tree->topLevelItemCount() == 1 &&
               tree->topLevelItem(0)->text(0) ==
                   QString("Unassigned (%1)").arg(Package.Storage().ElementsCount());
    }));
}

}  // namespace
}  // namespace qzr::packages
