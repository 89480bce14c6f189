// The custom attributes of the P&ID sheets as a user meets them: the package's definition workbook of the
// sheets (written by openpyxl) defines a code-list attribute with colours and line widths, the sheets'
// side menu opens their custom attributes panel, its colour picker colours the open sheet, a pipe picked
// on the sheet gets another value from its code list in the panel, and every pipe of its value changes
// colour and width in the window's picture; while the row is edited the sheet greys what its value does not
// concern; "None" gives the sheet its own colours and widths back.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <string>

#include "annotations/sheets/CommentSVGObject.h"
#include "annotations/ui/AttributeCommentDrop.h"
#include "app/ui/WindowTestSupport.h"
#include "attributes/custom/CustomAttributeStore.h"
#include "attributes/customattributes/ChangeableCustomAttribute.h"
#include "attributes/keys_and_sets/AttributeServices.h"
#include "attributes/ui/CustomAttributesPanel.h"
#include "core/services/InstanceLocator.h"
#include "engine/render/Camera.h"
#include "pid/annotate/LegendManager.h"
#include "pid/annotate/SvgComment.h"
#include "pid/controller/SorviPidController.h"
#include "pid/view/SorviPidColor.h"
#include "pid/view/SorviPidColorController.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidView.h"
#include "testing/base/RunCommand.h"
#include "trees/TreeManager.h"

namespace qzr::app {
namespace {

namespace fs = std::filesystem;

using test::Choose;
using test::Python;

bool Red(const QColor& c) {
    return c.red() > 180 && c.green() < 100 && c.blue() < 100;
}
bool Blue(const QColor& c) {
    return c.blue() > 180 && c.red() < 100 && c.green() < 100;
}
bool Dark(const QColor& c) {
    return c.red() + c.green() + c.blue() < 3 * 100;
}
bool Light(const QColor& c) {
    return c.red() > 220 && c.green() > 220 && c.blue() > 220;
}
std::string Name(const QColor& c) {
    return c.name().toStdString();
}

class SheetCustomAttributesUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sheets' definition workbook, as a spreadsheet program writes it: every element's type
        // gives it a medium, pipes and equipment start as "Process".
        ASSERT_NO_FATAL_FAILURE(Python(run.Root, std::string(R"(import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Definition'
ws.append(['Id', 'Name', 'SourceAttribute', 'TargetAttribute', 'Filter', 'DataType', 'DefaultValue',
           'Parameter1', 'Parameter2', 'Parameter3', 'ReadOnly', 'AutoLabeling_Filter'])
ws.append([1, 'Medium', 'Type', None, None, 'CodeList', 'Process', 'Medium', None, None, 'False', None])
)" + ExtraDefinitions() + R"(cl = wb.create_sheet('CodeList')
cl.append(['Name', 'Value', 'Color', 'Line_Width_Factor'])
cl.append(['Medium', 'Process', '#FF0000', None])
cl.append([None, 'Steam', '#0000FF', '3'])
cl.append([None, 'Unknown', None, None])
wb.save(sys.argv[1])
)"),
                                       (run.Root / "Data" / "sorviPidAttributes.xlsx").string()));
        // The view keeps the window's width, so that the whole sheet is in the picture.
        run.Window().SetAttributesPanelVisible(false);
        ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
        store = attributes::AttributeServices::CustomAttributes()[attributes::AttributeSource::SorviPid];
        ASSERT_TRUE(run.RunUntil([&] { return store->IsAvailable() && store->Find("Medium") != nullptr; }));
        ASSERT_NE(run.OpenFirstSheet(), nullptr);
        run.Frames(2);
        view = core::InstanceLocator::Resolve<pid::SorviPidController>()->CurrentView();
        ASSERT_NE(view, nullptr);
    }

    // More rows of the definition sheet `ws`, as Python lines.
    virtual std::string ExtraDefinitions() const { return ""; }

    QPoint ToView(float x, float y) {
        const auto p = view->SorviPidCamera->WorldToScreenPoint({x, view->SvgHeight - y, 0});
        return {static_cast<int>(p.x), run.View().height() - 1 - static_cast<int>(p.y)};
    }
    // The window's colour where a sheet point (y down, as the file has it) is shown.
    QColor At(float x, float y) {
        const QPoint p = ToView(x, y);
        const QPoint origin = run.View().mapTo(&run.Window(), QPoint(0, 0));
        return run.Window().grab().toImage().pixelColor(origin + p);
    }
    void ClickSheet(float x, float y) {
        engine::EngineView& engineView = run.View();
        const QPoint p = ToView(x, y);
        QTest::mouseMove(&engineView, p);
        run.Frames(2);
        QTest::mousePress(&engineView, Qt::LeftButton, Qt::NoModifier, p);
        run.Frames(2);
        QTest::mouseRelease(&engineView, Qt::LeftButton, Qt::NoModifier, p);
        run.Frames(3);
    }

    // The sheets' side menu opens their custom attributes panel, and a pipe is picked on the sheet.
    void OpenPanelOnAPipe(attributes::CustomAttributesPanel*& panel) {
        auto* open = run.Window().findChild<QAbstractButton*>("ShowSorvipidCustomAttributePanel");
        ASSERT_NE(open, nullptr);
        ASSERT_TRUE(run.RunUntil([&] { return open->isEnabled(); }));
        QTest::mouseClick(open, Qt::LeftButton);
        run.Frames(2);
        panel = run.Window().sheetCustomAttributesPanel();
        ASSERT_NE(panel, nullptr);
        ClickSheet(300, 250);
    }
    // The sheet comment of the user tree named `text`.
    static std::shared_ptr<annotations::CommentSVGObject> Label(const std::string& text) {
        return core::InstanceLocator::Resolve<trees::TreeManager>()
            ->FindObject<annotations::CommentSVGObject>(
                [&](const annotations::CommentSVGObject& o) { return o.Name() == text; });
    }

    test::SampleWindowRun run{"qzr-sheet-custom-attributes-ui"};
    std::shared_ptr<attributes::CustomAttributeStore> store;
    pid::SorviPidView* view = nullptr;
};

TEST_F(SheetCustomAttributesUiTest,
       TheSheetsPanelColoursTheSheetByAValueAndAPickedPipesNewValueRecoloursItsPipes) {
    // Black pipes on white paper before colouring: the first two pipes of the sheet at 250 and 274.
    EXPECT_TRUE(Dark(At(300, 250))) << Name(At(300, 250));
    EXPECT_TRUE(Light(At(300, 276.6F))) << Name(At(300, 276.6F));

    // The sheets' side menu opens their custom attributes once the workbook made them.
    auto* open = run.Window().findChild<QAbstractButton*>("ShowSorvipidCustomAttributePanel");
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(open->isVisible());
    ASSERT_TRUE(run.RunUntil([&] { return open->isEnabled(); }));
    QTest::mouseClick(open, Qt::LeftButton);
    run.Frames(2);
    attributes::CustomAttributesPanel* panel = run.Window().sheetCustomAttributesPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->Source(), attributes::AttributeSource::SorviPid);
    const std::string log =
        panel->findChild<QPlainTextEdit*>("ConfigurationLog")->toPlainText().toStdString();
    EXPECT_NE(log.find("\"Medium\""), std::string::npos) << log;

    // Colouring by Medium: every element shows the colour of its value, the pipes in red.
    attributes::CustomAttributeColorModePicker* picker = panel->ColorModePicker();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->ColorModeButton()->isVisible());
    ASSERT_EQ(picker->ColorAttributePagingDropdown()->Items()->Count(), 2U);
    Choose(run, *picker, "Medium");
    auto* colors = core::InstanceLocator::Resolve<pid::ISorviPidColorController>();
    ASSERT_NE(colors, nullptr);
    // The colours reach the pipes over a few frames: the test waits for both.
    ASSERT_TRUE(run.RunUntil([&] { return colors->IsEnabled() && Red(At(300, 250)) && Red(At(300, 274)); }))
        << Name(At(300, 250)) << " " << Name(At(300, 274));
    EXPECT_TRUE(Light(At(300, 276.6F))) << "no wider than the sheet draws it";
    EXPECT_TRUE(Light(At(250, 120))) << "the paper keeps its colour";
    EXPECT_EQ(panel->findChildren<QLabel*>("LegendItem").size(), 3);

    // A pipe picked on the sheet: its row in the panel takes "Steam" from the code list, and every pipe
    // turns blue and three times as wide.
    ClickSheet(300, 250);
    attributes::CodeListInputItem* medium = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        return (medium = panel->findChild<attributes::CodeListInputItem*>("Edit_Medium")) != nullptr;
    }));
    EXPECT_EQ(medium->CaptionText()->text().toStdString(), "Process");
    Choose(run, *medium, "Steam");
    run.Frames(3);
    const auto attribute =
        std::dynamic_pointer_cast<attributes::ChangeableCustomAttribute>(store->Find("Medium"));
    ASSERT_NE(attribute, nullptr);
    const auto picked = view->SelectedElements();
    ASSERT_EQ(picked.size(), 1U);
    EXPECT_EQ(attribute->GetCustomValue("Pipe", *picked.begin()), "Steam");
    ASSERT_TRUE(run.RunUntil([&] { return Blue(At(300, 274)); })) << Name(At(300, 274));
    EXPECT_TRUE(Blue(At(300, 276.6F))) << "the line-width factor widens the pipe: " << Name(At(300, 276.6F));

    // While the row is edited the sheet greys every element its value does not concern; the pipes keep
    // their colour. The focus moving on ends the editing.
    const auto greyed = [&] {
        std::size_t count = 0;
        for (const pid::SorviPidHighlighter* part : view->ElementContainer->GetSorviPidHighlighters()) {
            count += part->IsModifierSet(pid::ColorModifiers::GreyedOut) ? 1 : 0;
        }
        return count;
    };
    EXPECT_EQ(greyed(), 0U);
    run.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
    // The panel built its rows again for the new value.
    medium = panel->findChild<attributes::CodeListInputItem*>("Edit_Medium");
    ASSERT_NE(medium, nullptr);
    medium->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(run.RunUntil([&] { return greyed() > 0; }));
    const auto parts = view->ElementContainer->GetSorviPidHighlighters();
    EXPECT_LT(greyed(), parts.size()) << "the pipes of the edited value stay as they are";
    for (const pid::SorviPidHighlighter* part :
         view->ElementContainer->GetSorviPidHighlighter(*picked.begin())) {
        EXPECT_FALSE(part->IsModifierSet(pid::ColorModifiers::GreyedOut));
    }
    run.Frames(3);
    EXPECT_TRUE(Blue(At(300, 274))) << Name(At(300, 274));
    picker->ColorModeButton()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(run.RunUntil([&] { return greyed() == 0; }));

    // "None" ends the colouring and the sheet shows its own colours and widths again.
    Choose(run, *picker, "None");
    ASSERT_TRUE(run.RunUntil([&] {
        return !colors->IsEnabled() && Dark(At(300, 274)) && Light(At(300, 276.6F));
    })) << Name(At(300, 274))
        << " " << Name(At(300, 276.6F));
}

// The legend of the colouring attribute: the legend group's attribute switch places a row for each code-list
// value the sheet's elements carry; with "only used values" off every value with a colour gets its row, in
// code-list order; colouring by "None" takes the legend away.
TEST_F(SheetCustomAttributesUiTest, TheAttributeLegendListsTheColouringValuesOfTheSheet) {
    auto* open = run.Window().findChild<QAbstractButton*>("ShowSorvipidCustomAttributePanel");
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return open->isVisible() && open->isEnabled(); }));
    QTest::mouseClick(open, Qt::LeftButton);
    run.Frames(2);
    attributes::CustomAttributesPanel* panel = run.Window().sheetCustomAttributesPanel();
    ASSERT_NE(panel, nullptr);
    attributes::CustomAttributeColorModePicker* picker = panel->ColorModePicker();
    ASSERT_NE(picker, nullptr);
    Choose(run, *picker, "Medium");
    auto* colors = core::InstanceLocator::Resolve<pid::ISorviPidColorController>();
    ASSERT_TRUE(run.RunUntil([&] { return colors->IsEnabled(); }));

    const auto button = [&](const QString& name) -> QToolButton* {
        for (auto* b : run.Window().findChildren<QToolButton*>()) {
            if (b->objectName().endsWith(name)) {
                return b;
            }
        }
        return nullptr;
    };
    QToolButton* header = button("HeaderSorviPidLegend");
    ASSERT_NE(header, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return header->isVisible(); }));
    QTest::mouseClick(header, Qt::LeftButton);
    run.Frames(2);
    QToolButton* place = button("SorviPidCustomAttributePlaceLegend");
    QToolButton* onlyUsed = button("SorviPidCustomAttributeShowOnlyActive");
    ASSERT_NE(place, nullptr);
    ASSERT_NE(onlyUsed, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return place->isVisible() && onlyUsed->isVisible(); }));
    EXPECT_TRUE(onlyUsed->isChecked()) << "only the used values by default";

    pid::annotate::SorviPidLegendManager& legends = pid::annotate::SorviPidLegendManager::Instance();
    const auto rows = [&] {
        std::vector<std::string> names;
        for (auto* row : legends.GetLegendItems(*view)) {
            names.push_back(row->Name() + (row->Visible() ? "" : " (hidden)"));
        }
        return names;
    };
    QTest::mouseClick(place, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return !legends.GetLegendItems(*view).empty(); }));
    EXPECT_EQ(rows(), (std::vector<std::string>{"Process"})) << "every element starts as Process";
    const auto items = legends.GetLegendItems(*view);
    EXPECT_EQ(items.front()->LegendType, pid::sketch::LegendType::CustomAttribute);
    EXPECT_EQ(items.front()->Color, math::types::Color(1, 0, 0, 1));

    QTest::mouseClick(onlyUsed, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return legends.GetLegendItems(*view).size() == 2; }));
    EXPECT_EQ(rows(), (std::vector<std::string>{"Process", "Steam"})) << "Unknown has no colour";

    QTest::mouseClick(place, Qt::LeftButton);
    run.Frames(3);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Process (hidden)", "Steam (hidden)"}));
    QTest::mouseClick(place, Qt::LeftButton);
    run.Frames(3);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Process", "Steam"}));

    Choose(run, *picker, "None");
    ASSERT_TRUE(run.RunUntil([&] { return !colors->IsEnabled(); }));
    run.Frames(3);
    EXPECT_TRUE(legends.GetLegendItems(*view).empty());
}

// A label made from a pipe's code-list row (its attribute row dropped on the sheet) follows the value the
// panel gives the pipe: the comment and its tree row read the new value. A label of an attribute without
// a code list stays as it was written.
TEST_F(SheetCustomAttributesUiTest, ALabelOfACodeListValueFollowsTheValueChosenInThePanel) {
    attributes::CustomAttributesPanel* panel = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenPanelOnAPipe(panel));
    ASSERT_TRUE(run.RunUntil(
        [&] { return panel->findChild<attributes::CodeListInputItem*>("Edit_Medium") != nullptr; }));
    ASSERT_TRUE(annotations::CreateCommentFromAttribute(annotations::RegisteredAttributeCommentServices(),
                                                        attributes::AttributeSource::SorviPid, "Process",
                                                        "Medium"));
    const auto medium = Label("Process");
    ASSERT_NE(medium, nullptr);
    EXPECT_TRUE(medium->FollowsAttributeValue());
    ASSERT_TRUE(annotations::CreateCommentFromAttribute(annotations::RegisteredAttributeCommentServices(),
                                                        attributes::AttributeSource::SorviPid, "Pipe",
                                                        "Type"));
    const auto type = Label("Pipe");
    ASSERT_NE(type, nullptr);
    EXPECT_FALSE(type->FollowsAttributeValue()) << "no code list";

    run.ViewSelection().ClearSelection();
    ClickSheet(300, 250);
    attributes::CodeListInputItem* item = nullptr;
    ASSERT_TRUE(run.RunUntil(
        [&] { return (item = panel->findChild<attributes::CodeListInputItem*>("Edit_Medium")) != nullptr; }));
    Choose(run, *item, "Steam");
    ASSERT_TRUE(run.RunUntil([&] { return medium->Name() == "Steam"; })) << medium->Name();
    ASSERT_NE(medium->SvgComment(), nullptr);
    EXPECT_EQ(medium->SvgComment()->TextContent(), "Steam");
    EXPECT_EQ(type->Name(), "Pipe");
}

// A label of a free-text custom attribute: the value typed for the pipe in the sheets' panel renames the
// label of the pipe that shows it, and a label of another attribute keeps its text.
class SheetFreeTextLabelUiTest : public SheetCustomAttributesUiTest {
protected:
    std::string ExtraDefinitions() const override {
        return "ws.append([2, 'Note', 'Type', None, None, 'FreeText', 'none yet', None, None, None, 'False', "
               "None])\n";
    }
};

TEST_F(SheetFreeTextLabelUiTest, ALabelOfAFreeTextValueTakesTheValueTypedInThePanel) {
    attributes::CustomAttributesPanel* panel = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenPanelOnAPipe(panel));
    QLineEdit* note = nullptr;
    ASSERT_TRUE(run.RunUntil([&] { return (note = panel->findChild<QLineEdit*>("Edit_Note")) != nullptr; }));
    ASSERT_TRUE(annotations::CreateCommentFromAttribute(annotations::RegisteredAttributeCommentServices(),
                                                        attributes::AttributeSource::SorviPid, "none yet",
                                                        "Note"));
    const auto noted = Label("none yet");
    ASSERT_NE(noted, nullptr);
    ASSERT_TRUE(annotations::CreateCommentFromAttribute(annotations::RegisteredAttributeCommentServices(),
                                                        attributes::AttributeSource::SorviPid, "Pipe",
                                                        "Type"));
    const auto type = Label("Pipe");
    ASSERT_NE(type, nullptr);

    run.ViewSelection().ClearSelection();
    ClickSheet(300, 250);
    ASSERT_TRUE(run.RunUntil([&] { return (note = panel->findChild<QLineEdit*>("Edit_Note")) != nullptr; }));
    run.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
    note->setFocus(Qt::MouseFocusReason);
    note->selectAll();
    QTest::keyClicks(note, "drained");
    QTest::keyClick(note, Qt::Key_Return);
    ASSERT_TRUE(run.RunUntil([&] { return noted->Name() == "drained"; })) << noted->Name();
    ASSERT_NE(noted->SvgComment(), nullptr);
    EXPECT_EQ(noted->SvgComment()->TextContent(), "drained");
    EXPECT_EQ(type->Name(), "Pipe");
}

}  // namespace
}  // namespace qzr::app
