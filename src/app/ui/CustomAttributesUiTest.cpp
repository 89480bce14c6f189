// The custom attributes as a user meets them in the main window: the package's definition workbook
// (written by openpyxl) defines them, the side menu opens their panel with the load log, the colour
// picker colours the model by a code-list attribute with its legend, a clicked vessel's value is chosen
// from its code list and recolours it, and the attribute state and changesets go out and come back in
// through the panel's buttons: a state workbook that openpyxl reads, a mail link that carries the
// changeset, and the pasted mail body.

#include <unistd.h>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/WindowTestSupport.h"
#include "attributes/custom/CustomAttributeStore.h"
#include "attributes/customattributes/ChangeableCustomAttribute.h"
#include "attributes/customattributes/CustomAttributeColorController.h"
#include "attributes/customattributes/CustomAttributeController.h"
#include "attributes/keys_and_sets/AttributeServices.h"
#include "attributes/panel/LinkHandler.h"
#include "attributes/search/MultiSearchQuery.h"
#include "attributes/ui/CustomAttributesPanel.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "engine/render/Camera.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/selection/SelectionController.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/OctreeRepository.h"
#include "model/render/MeshController.h"
#include "platform/Clipboard.h"
#include "platform/settings/MiscDataRepository.h"
#include "shell/ui/FileBrowser.h"
#include "shell/ui/FileChooserManager.h"
#include "testing/base/RunCommand.h"

namespace qzr::app {
namespace {

namespace fs = std::filesystem;

class RecordingOpener final : public attributes::IUrlOpener {
public:
    bool OpenUrl(const std::string& url) override {
        Opened.push_back(url);
        return true;
    }
    std::vector<std::string> Opened;
};

using test::Choose;
using test::Python;

// Clicks the middle of the vessel with the tag, where it shows in the view.
std::optional<model::elements::ElementIdentifier> ClickVessel(test::SampleWindowRun& run,
                                                              const std::string& tag) {
    const auto plant = testing::SamplePlant::Build();
    std::optional<core::Guid> uid;
    for (const auto& object : plant.Objects) {
        for (const auto& attribute : object.Attributes) {
            if (attribute.Key == "Tag" && attribute.Value == tag) {
                uid = object.Uid;
            }
        }
    }
    auto& elements =
        core::InstanceLocator::Resolve<model::elements::MasterElementStorage>()->GetThreeDElementStorage();
    model::elements::ElementProperties properties;
    if (!uid || !elements.TryGetElementProperties(*uid, properties)) {
        return std::nullopt;
    }
    const engine::Camera& camera = *run.MainCamera().CameraComponent();
    auto& view = run.View();
    const double scale = view.devicePixelRatioF();
    const auto s = camera.WorldToScreenPoint(properties.Bounds().center);
    const QPoint click(static_cast<int>(s.x / scale), view.height() - static_cast<int>(s.y / scale));
    QTest::mouseMove(&view, click);
    run.Frames(2);
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, click);
    run.Frames(2);
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, click);
    run.Frames(3);
    return run.ViewSelection().SelectedObject();
}

std::optional<math::types::Color32> Shown(const model::elements::ElementIdentifier& element) {
    return core::InstanceLocator::Resolve<model::render::MeshController>()->CalculateBaseElementColor(
        element);
}

// The opening of a definition workbook's script, up to the "Definition" sheet's head.
constexpr const char* DefinitionSheet = R"(import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Definition'
ws.append(['Id', 'Name', 'SourceAttribute', 'TargetAttribute', 'Filter', 'DataType', 'DefaultValue',
           'Parameter1', 'Parameter2', 'Parameter3', 'ReadOnly', 'AutoLabeling_Filter'])
)";

// Writes the definition workbook with `rows` (its script's lines after the sheet's head), opens the model
// and gives the 3D store once it holds `name`; null when it never does.
auto DefineAndLoad(test::SampleWindowRun& run, const std::string& rows, const char* name) {
    Python(run.Root, std::string(DefinitionSheet) + rows + "wb.save(sys.argv[1])\n",
           (run.Root / "Data" / "attributes.xlsx").string());
    run.WaitUntilLoaded();
    auto store = attributes::AttributeServices::CustomAttributes()[attributes::AttributeSource::Default];
    const bool defined = run.RunUntil([&] { return store->IsAvailable() && store->Find(name) != nullptr; });
    EXPECT_TRUE(defined) << name << " is not defined";
    return defined ? store : decltype(store){};
}

// Opens the custom attributes panel from the side menu.
attributes::CustomAttributesPanel* OpenPanel(test::SampleWindowRun& run) {
    auto* open = run.Window().findChild<QToolButton*>("ShowCustomAttributePanel");
    EXPECT_NE(open, nullptr);
    if (open == nullptr || !run.RunUntil([&] { return open->isEnabled(); })) {
        return nullptr;
    }
    if (!open->isVisible()) {
        QTest::mouseClick(run.Window().findChild<QWidget*>("HeaderGeneral"), Qt::LeftButton);
        run.Frames(2);
    }
    QTest::mouseClick(open, Qt::LeftButton);
    run.Frames(2);
    attributes::CustomAttributesPanel* panel = run.Window().customAttributesPanel();
    return panel->isVisible() ? panel : nullptr;
}

TEST(CustomAttributesUiTest, DefineColourEditExportAndExchangeCustomValuesThroughThePanel) {
    test::SampleWindowRun run("qzr-custom-attributes");
    // The package's own definition workbook, as a spreadsheet program writes it.
    Python(
        run.Root,
        std::string(DefinitionSheet) +
            R"(ws.append([1, 'Status', 'Type', None, None, 'CodeList', 'Open', 'Status', None, None, 'False', None])
ws.append([2, 'Note', 'Tag', None, None, 'FreeText', None, '20', None, None, None, None])
ws.append([3, 'Label', None, None, 'Type=Vessel', 'Calculation', 'vessel', 'StaticText', None, None, None, None])
ws.append([4, 'Count', 'Tag', None, None, 'FreeText', None, None, None, None, None, None])
cl = wb.create_sheet('CodeList')
cl.append(['Name', 'Value', 'Color', 'Line_Width_Factor'])
cl.append(['Status', 'Open', '#FF0000', None])
cl.append([None, 'Done', '#00FF00', None])
cl.append([None, 'Hold', None, None])
meta = wb.create_sheet('Meta')
meta.append(['Key', 'Value'])
meta.append(['Email_To', 'team@example.com'])
meta.append(['Email_Subject', 'Plant changes'])
wb.save(sys.argv[1])
)",
        (run.Root / "Data" / "attributes.xlsx").string());
    // And its default attribute state, read once the attributes are made.
    Python(run.Root, R"(import sys, openpyxl
wb = openpyxl.Workbook()
wb.active.append(['Id', 'SourceValue', 'CustomValue', 'User', 'Timestamp'])
wb.active.append(["'2", "'V-102", "'from the package", "'carl", "'2026-04-01 08:00:00"])
wb.save(sys.argv[1])
)",
           (run.Root / "Data" / "attributeData.xlsx").string());
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    const auto store =
        attributes::AttributeServices::CustomAttributes()[attributes::AttributeSource::Default];
    ASSERT_TRUE(run.RunUntil([&] { return store->IsAvailable() && store->Find("Label") != nullptr; }));
    const auto noteAttribute =
        std::dynamic_pointer_cast<attributes::ChangeableCustomAttribute>(store->Find("Note"));
    ASSERT_NE(noteAttribute, nullptr);
    ASSERT_TRUE(run.RunUntil([&] {
        attributes::ChangedCustomValueRef current;
        return noteAttribute->Mappings().front()->TryGetCurrentCustomValue("V-102", current) &&
               current->CustomValue == "from the package";
    }));

    // The side menu opens the panel; its log names what the workbook defined and what it refused.
    attributes::CustomAttributesPanel* panel = OpenPanel(run);
    ASSERT_NE(panel, nullptr);
    RecordingOpener opener;
    panel->SetUrlOpener(&opener);
    const auto* log = panel->findChild<QPlainTextEdit*>("ConfigurationLog");
    const std::string logText = log->toPlainText().toStdString();
    EXPECT_NE(logText.find("Info: Registered attribute \"Status\" with 1 sources"), std::string::npos)
        << logText;
    EXPECT_NE(logText.find("Skipped line 5: Name is reserved for special functionality"), std::string::npos);
    EXPECT_NE(logText.find("\"Label\" initiated"), std::string::npos);
    EXPECT_TRUE(panel->findChild<QPushButton*>("SaveConfigLogButton")->isVisible());

    // Colouring by Status: every element takes its value's colour, the default "Open" in red.
    attributes::CustomAttributeColorModePicker* picker = panel->ColorModePicker();
    ASSERT_TRUE(panel->findChild<QWidget*>("ColorPickerContainer")->isVisible());
    ASSERT_EQ(picker->ColorAttributePagingDropdown()->Items()->Count(), 2U);
    Choose(run, *picker, "Status");
    auto* colors = core::InstanceLocator::Resolve<attributes::DefaultColorController>();
    ASSERT_TRUE(run.RunUntil([&] { return colors->IsEnabled(); }));
    run.Frames(2);
    const auto legend = panel->findChildren<QLabel*>("LegendItem");
    ASSERT_EQ(legend.size(), 3);
    EXPECT_TRUE(legend[2]->text().endsWith("Hold"));

    const auto vessel = ClickVessel(run, "V-101");
    ASSERT_TRUE(vessel.has_value()) << "the click did not select the vessel";
    EXPECT_EQ(Shown(*vessel), math::types::Color32(255, 0, 0, 255));
    // The calculated attribute reaches the vessel through its filter.
    EXPECT_EQ(store->Find("Label")->GetCustomValue(std::nullopt, *vessel), "vessel");

    // The clicked vessel's rows: Status from its code list, the free-text Note.
    attributes::CodeListInputItem* status = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        return (status = panel->findChild<attributes::CodeListInputItem*>("Edit_Status")) != nullptr;
    }));
    EXPECT_EQ(status->CaptionText()->text().toStdString(), "Open");
    Choose(run, *status, "Done");
    run.Frames(3);
    const auto statusAttribute =
        std::dynamic_pointer_cast<attributes::ChangeableCustomAttribute>(store->Find("Status"));
    EXPECT_EQ(statusAttribute->GetCustomValue("Vessel", *vessel), "Done");
    ASSERT_TRUE(run.RunUntil([&] { return Shown(*vessel) == math::types::Color32(0, 255, 0, 255); }))
        << "the vessels turn green";

    // The open list's search field narrows the rows while the user types; the entry shown stays listed
    // and chosen, and nothing is committed.
    ASSERT_TRUE(run.RunUntil([&] {
        status = panel->findChild<attributes::CodeListInputItem*>("Edit_Status");
        return status != nullptr && status->isVisible();
    }));
    QTest::mouseClick(status, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return status->Dropdown()->IsDropdownShown(); })) << "the list opens";
    QLineEdit* search = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        search = status->Dropdown()->GetPagingListView()->scrollArea()->findChild<QLineEdit*>(
            "CodeListSearchField");
        // The window's focus goes to the field (the window itself need not be the active one).
        return search != nullptr && search->isVisible() && search->window()->focusWidget() == search;
    })) << "the search field shows on the open list and takes the keys";
    const auto listedRows = [&] {
        QStringList texts;
        shell::PagingListView* list = status->Dropdown()->GetPagingListView();
        for (QLabel* label : list->scrollArea()->findChildren<QLabel*>()) {
            if (!label->text().isEmpty() && label->isVisibleTo(list->scrollArea())) {
                texts.push_back(label->text());
            }
        }
        texts.sort();
        return texts.join(",").toStdString();
    };
    QTest::keyClicks(search, "HO");
    ASSERT_TRUE(run.RunUntil([&] { return listedRows() == "Done,Hold"; })) << listedRows();
    EXPECT_EQ(status->CaptionText()->text().toStdString(), "Done");
    EXPECT_EQ(statusAttribute->GetCustomValue("Vessel", *vessel), "Done");
    search->clear();
    ASSERT_TRUE(run.RunUntil([&] { return listedRows() == "Done,Hold,Open"; })) << listedRows();
    // An entry's value typed in another case and confirmed is taken as it is.
    QTest::keyClicks(search, "open");
    QTest::keyClick(search, Qt::Key_Return);
    ASSERT_TRUE(run.RunUntil([&] { return statusAttribute->GetCustomValue("Vessel", *vessel) == "Open"; }));
    ASSERT_TRUE(run.RunUntil([&] { return Shown(*vessel) == math::types::Color32(255, 0, 0, 255); }));
    ASSERT_TRUE(run.RunUntil([&] {
        status = panel->findChild<attributes::CodeListInputItem*>("Edit_Status");
        return status != nullptr && status->isVisible() && status->CaptionText()->text() == "Open";
    }));
    EXPECT_TRUE(status->IsValid());
    Choose(run, *status, "Done");
    ASSERT_TRUE(run.RunUntil([&] { return Shown(*vessel) == math::types::Color32(0, 255, 0, 255); }));
    // The search finds the value the panel set.
    std::vector<model::elements::ElementIdentifier> found;
    bool searched = false;
    const attributes::QueryServices queries{
        .Keys = core::InstanceLocator::Resolve<attributes::AttributeKeyManager>(),
        .Elements = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>()};
    run.Executor().EnqueueJob(std::make_shared<attributes::MultiSearchQuery>(
        queries, "Status=Done", attributes::AttributeSource::Default,
        [&](std::vector<model::elements::ElementIdentifier> elements) {
            found = std::move(elements);
            searched = true;
        },
        std::vector<std::string>{}, false, false));
    ASSERT_TRUE(run.RunUntil([&] { return searched; }));
    EXPECT_NE(std::find(found.begin(), found.end(), *vessel), found.end()) << found.size() << " found";
    auto* note = panel->findChild<QLineEdit*>("Edit_Note");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->maxLength(), 20);
    QTest::keyClicks(note, "checked by anna");
    QTest::keyClick(note, Qt::Key_Return);
    run.Frames(2);
    EXPECT_EQ(store->Find("Note")->GetCustomValue("V-101", *vessel), "checked by anna");

    // The state workbook goes out through the export button and the shell's file chooser, where the user
    // types its name; openpyxl reads what was set.
    const fs::path state = run.Root / "state.xlsx";
    auto* files = core::InstanceLocator::Resolve<shell::FileChooserManager>();
    ASSERT_NE(files, nullptr);
    platform::MiscDataRepository::SetLastFileBrowserPath(run.Root.string());
    QTest::mouseClick(panel->findChild<QPushButton*>("ExportValuesButton"), Qt::LeftButton);
    shell::FileBrowser* browser = files->CurrentFileBrowser();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->saveFile);
    EXPECT_EQ(browser->TypeSelector().FileTypeDropDown->currentText(), "*.xlsx");
    QTest::keyClicks(browser->FilenameInput, "state");
    QTest::keyClick(browser->FilenameInput, Qt::Key_Return);
    EXPECT_FALSE(files->IsOpen());
    ASSERT_TRUE(run.RunUntil([&] { return fs::exists(state) && fs::file_size(state) > 0; }));
    run.Frames(3);
    const auto rows = Python(run.Root, R"(import sys, openpyxl
for row in openpyxl.load_workbook(sys.argv[1]).active.iter_rows(values_only=True):
    print('|'.join(str(v) for v in row[:3]))
)",
                             state.string());
    EXPECT_NE(rows.find("Id|SourceValue|CustomValue"), std::string::npos) << rows;
    EXPECT_NE(rows.find("'1|'Vessel|'Done"), std::string::npos) << rows;
    EXPECT_NE(rows.find("'2|'V-101|'checked by anna"), std::string::npos) << rows;

    // The mail link carries the changeset; its pasted body comes back as proposals.
    QTest::mouseClick(panel->findChild<QPushButton*>("SendChangesetMailButton"), Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return !opener.Opened.empty(); }));
    const QUrl mail(QString::fromStdString(opener.Opened.back()));
    EXPECT_EQ(mail.scheme(), "mailto");
    EXPECT_EQ(mail.path(), "team@example.com");
    const QUrlQuery query(mail);
    EXPECT_EQ(query.queryItemValue("Subject", QUrl::FullyDecoded), "Plant changes");
    const QString body = query.queryItemValue("Body", QUrl::FullyDecoded);
    EXPECT_TRUE(body.startsWith("Hello,")) << body.toStdString();
    platform::Clipboard::ToClipboard("\n  " + body.toStdString() + "  \n");
    QTest::mouseClick(panel->findChild<QPushButton*>("LoadChangesetFromClipboardButton"), Qt::LeftButton);
    auto* mapping = statusAttribute->Mappings().front().get();
    ASSERT_TRUE(
        run.RunUntil([&] { return !mapping->GetCustomValueState("Vessel")->IncomingChanges().empty(); }));
    EXPECT_EQ(mapping->GetCustomValueState("Vessel")->MergeType, attributes::MergeTypes::Leave)
        << "the same value came back";
    // The undecided merge waits in the panel; keeping the value in force decides it.
    QPushButton* keep = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        keep = panel->findChild<QPushButton*>("PendingKeep_Status:Vessel");
        return keep != nullptr && keep->isVisible();
    }));
    auto* choice = panel->findChild<QComboBox*>("PendingChoice_Status:Vessel");
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->itemText(0), "Done");
    QTest::mouseClick(keep, Qt::LeftButton);
    ASSERT_TRUE(
        run.RunUntil([&] { return mapping->GetCustomValueState("Vessel")->IncomingChanges().empty(); }));
    EXPECT_EQ(statusAttribute->GetCustomValue("Vessel", *vessel), "Done");
    ASSERT_TRUE(run.RunUntil([&] {
        return panel->findChild<QPushButton*>("PendingKeep_Status:Vessel") == nullptr;
    })) << "its row goes";

    // The changes as text: on the clipboard, tab-separated with the apostrophes, and a mail to paste into.
    const std::size_t mails = opener.Opened.size();
    QTest::mouseClick(panel->findChild<QPushButton*>("SendTextChangesetMailButton"), Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return opener.Opened.size() > mails; }));
    const QUrl textMail(QString::fromStdString(opener.Opened.back()));
    EXPECT_EQ(textMail.scheme(), "mailto");
    EXPECT_EQ(QUrlQuery(textMail).queryItemValue("Body", QUrl::FullyDecoded),
              "--- Please paste body from clipboard ---");
    const std::string pasted = platform::Clipboard::FromClipboard();
    EXPECT_NE(pasted.find("'1\t'Vessel\t'Done"), std::string::npos) << pasted;

    // A state workbook of openpyxl loads through the load button and recolours the vessels.
    Python(run.Root, R"(import sys, openpyxl
wb = openpyxl.Workbook()
wb.active.append(['Id', 'SourceValue', 'CustomValue', 'User', 'Timestamp'])
wb.active.append(["'1", "'Vessel", "'Hold", "'bob", "'2026-05-02 10:00:00"])
wb.save(sys.argv[1])
)",
           state.string());
    QTest::mouseClick(panel->findChild<QPushButton*>("LoadValuesButton"), Qt::LeftButton);
    browser = files->CurrentFileBrowser();
    ASSERT_NE(browser, nullptr);
    EXPECT_FALSE(browser->saveFile);
    const auto items = browser->fileContent->findItems("state.xlsx", Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    QTest::mouseClick(browser->fileContent->viewport(), Qt::LeftButton, Qt::NoModifier,
                      browser->fileContent->visualItemRect(items[0]).center());
    QTest::mouseClick(browser->SelectButton, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return statusAttribute->GetCustomValue("Vessel", *vessel) == "Hold"; }));
    ASSERT_TRUE(run.RunUntil([&] { return Shown(*vessel) != math::types::Color32(0, 255, 0, 255); }));
    run.Frames(2);
    EXPECT_EQ(panel->findChild<attributes::CodeListInputItem*>("Edit_Status")->toolTip().toStdString(),
              "Set by bob at 2026-05-02 10:00:00 (UTC), as the loaded file claims");
    EXPECT_EQ(status->isVisible() ? panel->findChild<attributes::CodeListInputItem*>("Edit_Status")
                                        ->CaptionText()
                                        ->text()
                                        .toStdString()
                                  : "Hold",
              "Hold");

    // A loaded value that the code list does not offer is shown as it is and marks its editor invalid.
    Python(run.Root, R"(import sys, openpyxl
wb = openpyxl.Workbook()
wb.active.append(['Id', 'SourceValue', 'CustomValue', 'User', 'Timestamp'])
wb.active.append(["'1", "'Vessel", "'Scrapped", "'bob", "'2026-05-03 10:00:00"])
wb.save(sys.argv[1])
)",
           state.string());
    QTest::mouseClick(panel->findChild<QPushButton*>("LoadValuesButton"), Qt::LeftButton);
    browser = files->CurrentFileBrowser();
    ASSERT_NE(browser, nullptr);
    const auto again = browser->fileContent->findItems("state.xlsx", Qt::MatchExactly);
    ASSERT_EQ(again.size(), 1);
    QTest::mouseClick(browser->fileContent->viewport(), Qt::LeftButton, Qt::NoModifier,
                      browser->fileContent->visualItemRect(again[0]).center());
    QTest::mouseClick(browser->SelectButton, Qt::LeftButton);
    ASSERT_TRUE(
        run.RunUntil([&] { return statusAttribute->GetCustomValue("Vessel", *vessel) == "Scrapped"; }));
    ASSERT_TRUE(run.RunUntil([&] {
        status = panel->findChild<attributes::CodeListInputItem*>("Edit_Status");
        return status != nullptr && status->CaptionText()->text() == "Scrapped";
    }));
    EXPECT_FALSE(status->IsValid());
    EXPECT_TRUE(status->property("invalid").toBool());

    // Choosing "None" ends the colouring.
    Choose(run, *picker, "None");
    run.Frames(2);
    EXPECT_FALSE(colors->IsEnabled());
    EXPECT_TRUE(panel->findChildren<QLabel*>("LegendItem").isEmpty());
}

// A linked code list offers what its predecessor's value allows; when the predecessor is changed in the
// panel, a successor whose value is no longer allowed goes back to its default, and one still allowed
// keeps its value.
// Each row of the panel holds its attribute's editor: what is typed is checked as it is typed (an invalid
// entry turns the whole row red and Return commits nothing), and a valid entry is committed on Return and
// read back from the attribute.
TEST(CustomAttributesUiTest, EachRowChecksWhatIsTypedInItsEditorAndCommitsOnlyAValidValue) {
    test::SampleWindowRun run("qzr-custom-rows");
    const auto store = DefineAndLoad(
        run,
        R"(ws.append([1, 'Pressure', 'Tag', None, None, 'Numeric', None, '0', '10', '1', 'False', None])
ws.append([2, 'Shade', 'Tag', None, None, 'Color', None, '9', None, None, 'False', None])
ws.append([3, 'Note', 'Tag', None, None, 'FreeText', None, '5', None, None, 'False', None])
)",
        "Note");
    ASSERT_NE(store, nullptr);
    attributes::CustomAttributesPanel* panel = OpenPanel(run);
    ASSERT_NE(panel, nullptr);
    const auto vessel = ClickVessel(run, "V-101");
    ASSERT_TRUE(vessel.has_value()) << "the click did not select the vessel";

    struct Case {
        const char* Attribute;
        const char* Typed;
        // What the attribute holds after Return; none: the typed text is refused.
        std::optional<std::string> Committed;
    };
    const std::vector<Case> cases{
        {"Pressure", "12", std::nullopt},  // above the maximum
        {"Pressure", "abc", std::nullopt},
        {"Pressure", "7.25", "7.2"},  // rounded to one decimal, halves to even
        {"Shade", "notacolour", std::nullopt},
        {"Shade", "#00ff00", "#00ff00"},
        {"Note", "pump room", "pump "},  // the field takes five characters
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Attribute) + " <- " + c.Typed);
        const auto attribute = store->Find(c.Attribute);
        ASSERT_NE(attribute, nullptr);
        const auto before = attribute->GetCustomValue("V-101", *vessel);
        const QString name = QString("Row_") + c.Attribute;
        attributes::ChangeableAttributeListItem* row = nullptr;
        ASSERT_TRUE(run.RunUntil([&] {
            row = panel->findChild<attributes::ChangeableAttributeListItem*>(name);
            return row != nullptr && row->isVisible();
        }));
        EXPECT_EQ(row->KeyLabel()->text().toStdString(), c.Attribute);
        auto* field = qobject_cast<QLineEdit*>(row->ValueInput());
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, c.Typed);
        const QColor background = row->palette().color(QPalette::Window);
        if (c.Committed) {
            EXPECT_EQ(background.alpha(), 0) << "a valid entry leaves the row clear";
        } else {
            EXPECT_EQ(background, attributes::ChangeableAttributeListItem::ErrorBackgroundColor());
        }
        QTest::keyClick(field, Qt::Key_Return);
        run.Frames(2);
        if (c.Committed) {
            EXPECT_TRUE(run.RunUntil([&] {
                return attribute->GetCustomValue("V-101", *vessel) == c.Committed;
            })) << attribute->GetCustomValue("V-101", *vessel).value_or("(none)");
        } else {
            EXPECT_EQ(attribute->GetCustomValue("V-101", *vessel), before);
        }
    }
    // A value changed elsewhere (by another sender than the panel) shows in the row's editor at once.
    const auto pressure = store->Find("Pressure");
    ASSERT_NE(pressure, nullptr);
    const int elsewhere = 0;
    QLineEdit* field = nullptr;
    pressure->SetCustomValue(&elsewhere, "V-101", "4.5", {*vessel}, true);
    ASSERT_TRUE(run.RunUntil([&] {
        field = panel->findChild<QLineEdit*>("Edit_Pressure");
        return field != nullptr && field->text() == "4.5";
    })) << "the row shows the value set elsewhere";
}

// A double click on a row colours the model by its attribute and turns its key red; a second one ends
// the colouring and the key takes the edit-mode colour again, like the keys of the other rows.
TEST(CustomAttributesUiTest, ADoubleClickOnARowColoursByItsAttributeAndItsKeyTurnsRed) {
    test::SampleWindowRun run("qzr-custom-row-colours");
    const auto store = DefineAndLoad(
        run,
        R"(ws.append([1, 'Status', 'Type', None, None, 'CodeList', 'Open', 'Status', None, None, 'False', None])
ws.append([2, 'Note', 'Tag', None, None, 'FreeText', None, '20', None, None, 'False', None])
ws.append([3, 'Locked', 'Tag', None, None, 'FreeText', None, '20', None, None, 'True', None])
cl = wb.create_sheet('CodeList')
cl.append(['Name', 'Value', 'Color', 'Line_Width_Factor'])
cl.append(['Status', 'Open', '#FF0000', None])
cl.append([None, 'Done', '#00FF00', None])
)",
        "Note");
    ASSERT_NE(store, nullptr);
    attributes::CustomAttributesPanel* panel = OpenPanel(run);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(ClickVessel(run, "V-101").has_value());
    const auto rowOf = [&](const char* name) {
        attributes::ChangeableAttributeListItem* row = nullptr;
        EXPECT_TRUE(run.RunUntil([&] {
            row = panel->findChild<attributes::ChangeableAttributeListItem*>(QString("Row_") + name);
            return row != nullptr && row->isVisible();
        })) << name;
        return row;
    };
    const auto keyColour = [&](const char* name) {
        auto* row = rowOf(name);
        return row != nullptr ? row->KeyLabel()->palette().color(QPalette::WindowText) : QColor();
    };
    const auto& edit = attributes::CustomAttributeController::EditModeColor;
    const QColor editColour = QColor::fromRgbF(edit.r, edit.g, edit.b, edit.a);
    auto* colours = core::InstanceLocator::Resolve<attributes::DefaultColorController>();
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(keyColour("Status"), editColour);
    EXPECT_EQ(keyColour("Note"), editColour);
    // A read-only attribute's key is greyed as disabled text.
    EXPECT_EQ(keyColour("Locked"), panel->palette().color(QPalette::Disabled, QPalette::WindowText));

    struct Step {
        const char* Expected;  // the attribute colouring the model afterwards, or none
        QColor Status;
    };
    for (const Step& step : {Step{"Status", QColor::fromRgbF(1, 0, 0, 1)}, Step{nullptr, editColour}}) {
        SCOPED_TRACE(step.Expected != nullptr ? step.Expected : "(none)");
        auto* row = rowOf("Status");
        ASSERT_NE(row, nullptr);
        QTest::mouseDClick(row->KeyLabel(), Qt::LeftButton);
        ASSERT_TRUE(run.RunUntil([&] {
            const auto current = colours->CurrentAttribute();
            return step.Expected != nullptr ? current != nullptr && current->Key() == step.Expected
                                            : current == nullptr;
        }));
        EXPECT_EQ(keyColour("Status"), step.Status);
        EXPECT_EQ(keyColour("Note"), editColour);
    }
}

TEST(CustomAttributesUiTest, ALinkedListGoesBackToItsDefaultWhenItsPredecessorNoLongerAllowsIt) {
    test::SampleWindowRun run("qzr-linked-code-lists");
    const auto store = DefineAndLoad(
        run,
        R"(ws.append([1, 'Area', 'Type', None, None, 'CodeList', 'North', 'Area', None, None, 'False', None])
ws.append([2, 'Unit', 'Type', None, None, 'CodeList', 'U1', 'Unit', 'Area', None, 'False', None])
linked = wb.create_sheet('LinkedCodeList1')
linked.append(['Area', 'Unit'])
linked.append(['North', 'U1'])
linked.append(['North', 'U2'])
linked.append(['South', 'U2'])
linked.append(['South', 'U3'])
)",
        "Unit");
    ASSERT_NE(store, nullptr);
    const auto unit = std::dynamic_pointer_cast<attributes::ChangeableCustomAttribute>(store->Find("Unit"));
    ASSERT_NE(unit, nullptr);

    attributes::CustomAttributesPanel* panel = OpenPanel(run);
    ASSERT_NE(panel, nullptr);
    const auto vessel = ClickVessel(run, "V-101");
    ASSERT_TRUE(vessel.has_value()) << "the click did not select the vessel";
    const auto editor = [&](const char* name, const char* caption) {
        attributes::CodeListInputItem* item = nullptr;
        const bool shown = run.RunUntil([&] {
            item = panel->findChild<attributes::CodeListInputItem*>(name);
            return item != nullptr && item->isVisible() && item->CaptionText()->text() == caption;
        });
        return shown ? item : nullptr;
    };

    attributes::CodeListInputItem* area = editor("Edit_Area", "North");
    ASSERT_NE(area, nullptr);
    attributes::CodeListInputItem* successor = editor("Edit_Unit", "U1");
    ASSERT_NE(successor, nullptr);
    const auto offered = [](const attributes::CodeListInputItem& item) {
        std::string values;
        for (const auto& entry : item.AvailableEntries()) {
            values += (values.empty() ? "" : ",") + entry->Value;
        }
        return values;
    };
    EXPECT_EQ(offered(*successor), "U1,U2");
    Choose(run, *successor, "U2");
    ASSERT_TRUE(run.RunUntil([&] { return unit->GetCustomValue("Vessel", *vessel) == "U2"; }));

    // South allows U2 too: the value stays.
    ASSERT_NE(area = editor("Edit_Area", "North"), nullptr);
    Choose(run, *area, "South");
    ASSERT_NE(successor = editor("Edit_Unit", "U2"), nullptr);
    EXPECT_TRUE(successor->IsValid());
    EXPECT_EQ(offered(*successor), "U2,U3");
    EXPECT_EQ(unit->GetCustomValue("Vessel", *vessel), "U2");
    Choose(run, *successor, "U3");
    ASSERT_TRUE(run.RunUntil([&] { return unit->GetCustomValue("Vessel", *vessel) == "U3"; }));

    // North does not allow U3: the unit goes back to its default, which North allows.
    ASSERT_NE(area = editor("Edit_Area", "South"), nullptr);
    Choose(run, *area, "North");
    ASSERT_NE(successor = editor("Edit_Unit", "U1"), nullptr) << "the default shows";
    EXPECT_TRUE(successor->IsValid());
    EXPECT_EQ(unit->GetCustomValue("Vessel", *vessel), "U1");
}

}  // namespace
}  // namespace qzr::app
