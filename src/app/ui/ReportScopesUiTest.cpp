// The scopes of 3D reports in the running window: a report of the visible objects leaves out those whose
// every part lies in an aspect the aspects panel switched off, and a report of all objects keeps them.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/ui/DialogTestSupport.h"
#include "app/ui/WindowTestSupport.h"
#include "attributes/changeable/ChangeableAttributeRepository.h"
#include "attributes/changeable/ElementAttributeStore.h"
#include "attributes/custom/CustomAttributeStore.h"
#include "attributes/ui/DragConfigManager.h"
#include "core/services/InstanceLocator.h"
#include "model/meshes/AspectController.h"
#include "output/reports/ReportGeneratorResult.h"
#include "output/ui/ReportDefinitionSelection.h"
#include "output/ui/ReportTabController.h"
#include "output/ui/ReportView.h"
#include "shared/spreadsheet/ExcelSheet.h"
#include "shared/spreadsheet/XlsxWriter.h"
#include "sketches/descriptors/SketchDescriptors.h"
#include "sketches/items/SketchItemsController.h"
#include "sketches/ui/SketchViewsController.h"

namespace qzr::app {
namespace {

void WriteDefinitions(const std::filesystem::path& root) {
    shared::ExcelSheet sheet("Reports");
    const std::vector<std::vector<std::string>> rows{{"Name", "Description", "Filter", "Scope", "Attributes"},
                                                     {"Visible types", "", "", "Visible", "Type", "Count"},
                                                     {"All types", "", "", "All", "Type", "Count"}};
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            if (!rows[r][c].empty()) {
                sheet.SetValue(static_cast<std::int32_t>(r), static_cast<std::int32_t>(c), rows[r][c]);
            }
        }
    }
    const auto bytes = shared::XlsxWriter::Write({sheet});
    std::ofstream(root / "Data" / "ReportDefinition.xlsx", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class ReportScopesUiTest : public ::testing::Test {
protected:
    ReportScopesUiTest()
        : run("qzr-report-scopes-ui", [](const std::filesystem::path& root) { WriteDefinitions(root); }) {}

    output::ReportDefinitionSelectionHandler* OpenDialog() {
        auto* dialog = test::ClickForDialog<output::ReportDefinitionSelectionHandler>(
            run, "CreateReport", "ReportDefinitionSelection");
        EXPECT_TRUE(dialog != nullptr &&
                    run.RunUntil([&] { return dialog->FileItemsContainer()->count() == 2; }));
        return dialog;
    }
    // The counts per type of the report the dialog's entry makes.
    // `old`: the result of a report of that name shown before, which the new one replaces.
    std::map<std::string, std::string> Report(int entry, const std::string& name,
                                              const output::ReportGeneratorResult* old = nullptr) {
        auto* dialog = OpenDialog();
        if (dialog == nullptr) {
            return {};
        }
        QListWidget* list = dialog->FileItemsContainer();
        list->setFocus();
        list->setCurrentRow(entry);
        QTest::keyClick(list, Qt::Key_Return);
        return Shown(name, old);
    }
    // The counts per type of the report tab of that name, once it shows.
    std::map<std::string, std::string> Shown(const std::string& name,
                                             const output::ReportGeneratorResult* old = nullptr) {
        std::map<std::string, std::string> counts;
        auto* tabs = core::InstanceLocator::Resolve<output::ReportTabController>();
        output::ReportView* view = nullptr;
        EXPECT_TRUE(run.RunUntil([&] {
            view = tabs != nullptr ? tabs->Current() : nullptr;
            return view != nullptr && view->Result() && view->Result().get() != old &&
                   view->Result()->Name() == name && view->Grid() != nullptr;
        }));
        if (view == nullptr) {
            return counts;
        }
        const QAbstractItemModel* model = view->Grid()->Table()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            counts[model->data(model->index(row, 0)).toString().toStdString()] =
                model->data(model->index(row, 1)).toString().toStdString();
        }
        return counts;
    }
    // The sample's objects per type; without the pipe lines' parts when `piping` is false.
    std::map<std::string, std::string> Expected(bool piping) const {
        std::map<std::string, int> counts;
        for (const auto& object : Plant.Objects) {
            if (!piping && object.HierarchyPath.find("/Piping/") != std::string::npos) {
                continue;
            }
            for (const auto& attribute : object.Attributes) {
                if (attribute.Key == "Type") {
                    ++counts[attribute.Value];
                }
            }
        }
        std::map<std::string, std::string> texts;
        for (const auto& [type, count] : counts) {
            texts[type] = std::to_string(count);
        }
        return texts;
    }

    app::test::SampleWindowRun run;
    const testing::SamplePlant Plant = testing::SamplePlant::Build();
};

TEST_F(ReportScopesUiTest, TheVisibleObjectsLeaveOutThoseOfAnAspectSwitchedOffInTheAspectsPanel) {
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    auto* header = run.Window().findChild<QAbstractButton*>("HeaderAspects");
    ASSERT_NE(header, nullptr);
    QTest::mouseClick(header, Qt::LeftButton);
    QCheckBox* piping = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        QWidget* aspectList = run.Window().findChild<QWidget*>("AspectList");
        for (QCheckBox* box :
             aspectList != nullptr ? aspectList->findChildren<QCheckBox*>() : QList<QCheckBox*>()) {
            if (box->text() == "Piping" && box->isVisible()) {
                piping = box;
            }
        }
        return piping != nullptr;
    }));
    QTest::mouseClick(piping, Qt::LeftButton, Qt::NoModifier, QPoint(8, piping->height() / 2));
    auto* aspects = core::InstanceLocator::Resolve<model::meshes::AspectController>();
    ASSERT_FALSE(aspects->IsAspectEnabled(aspects->GetAspectValue("Piping")));

    const auto withoutPiping = Expected(false);
    ASSERT_NE(withoutPiping, Expected(true));
    EXPECT_EQ(Report(0, "Visible types"), withoutPiping);
    EXPECT_EQ(Report(1, "All types"), Expected(true)) << "all objects, whatever their aspects";
}

TEST_F(ReportScopesUiTest, AllObjectsTakeTheSketchElementsUnlessTheEditorSwitchesThemOff) {
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    // A sketch item with its own, changeable type.
    auto& changeable =
        (*core::InstanceLocator::Resolve<
            attributes::ChangeableAttributeMasterRepositoryManager>())[attributes::AttributeSource::Default];
    const auto customs =
        (*core::InstanceLocator::Resolve<
            attributes::CustomAttributeRepositoryManager>())[attributes::AttributeSource::Default];
    auto repository = std::make_shared<attributes::ChangeableAttributeRepository>(customs);
    changeable.Register(repository);
    const model::elements::ElementIdentifier sketch(0, model::elements::ElementSource::Sketch);
    attributes::ElementAttributeStore store(*repository, sketch);
    store.CreateAttribute("Type").SetValue("Sketch note");
    store.RegisterToRepository();

    auto withSketch = Expected(true);
    withSketch["Sketch note"] = "1";
    EXPECT_EQ(Report(1, "All types"), withSketch);

    // The editor's check box leaves the sketch elements out of the regenerated report.
    auto* tabs = core::InstanceLocator::Resolve<output::ReportTabController>();
    output::ReportView* view = tabs->Current();
    ASSERT_NE(view, nullptr);
    const output::ReportGeneratorResult* before = view->Result().get();
    QTest::mouseClick(view->CustomiseButton, Qt::LeftButton);
    output::ReportAttributesHandler* editor = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        editor = run.Window().findChild<output::ReportAttributesHandler*>();
        return editor != nullptr && editor->Editor()->isVisible();
    }));
    ASSERT_TRUE(editor->IncludeSketchData()->isChecked());
    QTest::mouseClick(editor->IncludeSketchData(), Qt::LeftButton, {},
                      QPoint(8, editor->IncludeSketchData()->height() / 2));
    ASSERT_FALSE(editor->IncludeSketchData()->isChecked());
    QTest::mouseClick(editor->Editor()->OkButton(), Qt::LeftButton);
    EXPECT_EQ(Shown("All types", before), Expected(true));
}

// A sketch opened from the side menu: an item of it with a type of its own is a row of a report of all
// objects with sketch data (the definitions' default), and once deleted it is gone from the reloaded one.
TEST_F(ReportScopesUiTest, AllObjectsTakeTheItemsOfAnOpenSketch) {
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    sketches::SketchViewsController* views = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        return (views = core::InstanceLocator::Resolve<sketches::SketchViewsController>()) != nullptr;
    }));
    auto* open = run.Window().findChild<QAbstractButton*>("OpenSketchMode");
    ASSERT_NE(open, nullptr);
    if (!open->isVisible()) {
        QTest::mouseClick(run.Window().findChild<QAbstractButton*>("HeaderGeneral"), Qt::LeftButton);
    }
    ASSERT_TRUE(run.RunUntil([&] { return open->isVisible(); }));
    QTest::mouseClick(open, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return views->Current() != nullptr; }));
    sketches::SketchView& sketch = *views->Current();
    // The item as a sketch file's record brings it.
    sketches::descriptors::BoxDescriptor record;
    record.Type = sketches::items::SketchItemType::Cube;
    record.Name = "Tank";
    record.DynamicProperties["Type"] = "Sketch tank";
    sketches::items::SketchItem* tank = sketch.CreateSketchItem(record);
    ASSERT_NE(tank, nullptr);

    auto withSketch = Expected(true);
    withSketch["Sketch tank"] = "1";
    EXPECT_EQ(Report(1, "All types"), withSketch);
    auto* tabs = core::InstanceLocator::Resolve<output::ReportTabController>();
    ASSERT_TRUE(tabs != nullptr && tabs->Current() != nullptr);
    const output::ReportGeneratorResult* first = tabs->Current()->Result().get();

    // Deleted, it is gone from the report made again with the report's reload button.
    sketch.DeleteInternal(*tank);
    QTest::mouseClick(tabs->Current()->ReloadButton, Qt::LeftButton);
    EXPECT_EQ(Shown("All types", first), Expected(true));
}

}  // namespace
}  // namespace qzr::app
