/*
 * Checks which template each property type and popup gets, that a template is loaded only once,
 * and what the widgets built from it can do. The static managers are asked for resource paths and
 * the factories for finished widgets, while the cache is also driven alone with a counting loader.
 * Lookups are compared by address, because callers hold references into the cache. The last test
 * goes on from a filter row's template to the value the row reads. Qt widgets need a running
 * QApplication, so App() comes first in each test.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/Errors.h"
#include "remote/ui/FilterProperty.h"
#include "remote/ui/RemoteUiTestSupport.h"
#include "remote/ui/WorkflowPopups.h"
#include "remote/ui/WorkflowProperty.h"
#include "remote/ui/WorkflowUiTemplates.h"

namespace qzr::remote::ui {
namespace {

using testing::App;
using workflow::PropertyType;

// Error has to be named by the caller, while Call is deduced. An exception of another type is not
// caught here and fails the test in GoogleTest. Without an exception the result is "no error",
// which matches no expected message.
template <class Error, class Call>
std::string ErrorOf(Call call) {
    try {
        call();
    } catch (const Error& error) {
        return error.what();
    }
    return "no error";
}

TEST(WorkflowUiTemplatesUiTest, EachPropertyTypeHasItsEditorAndFilterTemplate) {
    App();
    struct Case {
        PropertyType Type;
        const char* Editor;
        const char* Filter;
        bool CodeList;
    };
    for (const Case& c : {
             Case{PropertyType::Unknown, "WorkflowTextInput", "Properties/FilterPropertyString", false},
             Case{PropertyType::Text, "WorkflowTextInput", "Properties/FilterPropertyString", false},
             Case{PropertyType::Integer, "WorkflowNumberInput", "Properties/FilterPropertyNumber", false},
             Case{PropertyType::Decimal, "WorkflowNumberInput", "Properties/FilterPropertyNumber", false},
             Case{PropertyType::Date, "WorkflowDateInput", "Properties/FilterPropertyDate", false},
             Case{PropertyType::CodeList, "WorkflowDropdown", "Properties/FilterPropertyDropdown", true},
         }) {
        const std::string prefix = "Prefabs/UI/Ticketing/";
        const auto& editor = WorkflowPropertyUiTemplateManager::GetUiTemplate(c.Type);
        // The cache writes Path from the path it was asked for, so this compares the manager's
        // table entry and not something the resource says about itself.
        EXPECT_EQ(editor.Path, prefix + c.Editor);
        // Loaded once: the second lookup finds the same template.
        EXPECT_EQ(&WorkflowPropertyUiTemplateManager::GetUiTemplate(c.Type), &editor);
        EXPECT_EQ(WorkflowPropertyFilterUiTemplateManager::GetUiTemplate(c.Type).Path, prefix + c.Filter);

        const auto made = WorkflowPropertyFactory::Create(c.Type);
        EXPECT_EQ(made->Type, c.Type);
        // The smart pointer owns the editor, so it must come without a Qt parent, which would
        // delete it a second time.
        EXPECT_EQ(made->parent(), nullptr);
        // With the next check this proves that an editor is exactly one of the two classes: a
        // dropdown for CodeList, an input for the other types.
        EXPECT_EQ(dynamic_cast<WorkflowDropdown*>(made.get()) != nullptr, c.CodeList);
        EXPECT_EQ(dynamic_cast<WorkflowInput*>(made.get()) != nullptr, !c.CodeList);

        const auto row = WorkflowPropertyFilterFactory::Create(c.Type);
        // A filter row fills only the pointer of its own kind and leaves the other null, so code
        // using a row has to test before it dereferences.
        EXPECT_EQ(row->Dropdown != nullptr, c.CodeList);
        EXPECT_EQ(row->Text != nullptr, !c.CodeList);
    }
    EXPECT_EQ(WorkflowPropertyUiTemplateManager::GetGroupUiTemplate().Path, "Prefabs/UI/Ticketing/WorkflowGroup");
    EXPECT_NE(WorkflowPropertyFactory::CreateGroup()->Title, nullptr);
    // Neither number has a template or a name, so the message ends with the number itself, as in
    // "No prefab specified: -1". Both factories must fail with the same text.
    for (const auto number : {6, -1}) {
        const auto type = static_cast<PropertyType>(number);
        const std::string expected = "No prefab specified: " + std::to_string(number);
        EXPECT_EQ(ErrorOf<base::NotImplementedError>([&] { WorkflowPropertyFactory::Create(type); }), expected);
        EXPECT_EQ(ErrorOf<base::NotImplementedError>([&] { WorkflowPropertyFilterFactory::Create(type); }), expected);
    }
}

TEST(WorkflowUiTemplatesUiTest, ATemplateLoadsOnceAndAMissingResourceIsNamed) {
    App();
    int loads = 0;
    UiTemplateCache<int> cache([&loads](std::string_view path) -> std::optional<WorkflowUiTemplate> {
        ++loads;
        if (path == "Prefabs/Gone") {
            return std::nullopt;
        }
        // Path is left empty on purpose: Get overwrites it with the requested path, which the
        // check on first.Path below relies on.
        return WorkflowUiTemplate{{}, [](QWidget* parent) { return new QWidget(parent); }};
    });
    const auto& first = cache.Get(1, "Prefabs/Here");
    // The map holds its templates through unique_ptr, so a reference handed out earlier stays good
    // while further keys are added.
    EXPECT_EQ(&cache.Get(1, "Prefabs/Here"), &first);
    EXPECT_EQ(first.Path, "Prefabs/Here");
    EXPECT_EQ(loads, 1);
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(ErrorOf<base::KeyNotFoundError>([&] { cache.Get(2, "Prefabs/Gone"); }),
                  "Prefab not found: Prefabs/Gone");
    }
    // A failed load keeps nothing: each lookup tries again.
    EXPECT_EQ(loads, 3);
    // Get throws before it touches the map, so not even an empty entry is left under key 2. The
    // count of 3 is one load for key 1 and two failed ones for key 2.
    EXPECT_FALSE(cache.Contains(2));

    // Every popup of the table has its resource, each making its own window class.
    const auto makes = [](const WorkflowUiTemplate& popup, const char* path, const char* className) {
        EXPECT_EQ(popup.Path, path);
        std::unique_ptr<QWidget> made(popup.Instantiate());
        // metaObject() is virtual, so it names the class really built, namespace included,
        // although the pointer is a plain QWidget.
        EXPECT_STREQ(made->metaObject()->className(), className) << path;
    };
    makes(WorkflowPopupUiTemplateManager::GetLinkPopupUiTemplate(), "Prefabs/UI/Ticketing/WorkflowLinkPopup",
          "qzr::remote::ui::WorkflowLinkPopup");
    makes(WorkflowPopupUiTemplateManager::GetPdfViewerPopupUiTemplate(),
          "Prefabs/UI/Ticketing/Viewer/PdfViewerPopup", "qzr::remote::ui::PdfViewerPopup");
    EXPECT_EQ(&WorkflowPopupUiTemplateManager::GetErrorPopupUiTemplate(),
              &WorkflowPopupUiTemplateManager::GetErrorPopupUiTemplate());
    std::unique_ptr<WorkflowAttachment> row(WorkflowPopupFactory::Create());
    EXPECT_NE(row->RemoveButton, nullptr);
}

TEST(WorkflowUiTemplatesUiTest, AFilterRowFromItsTemplateReadsTheKindOfThePropertyItIsGiven) {
    App();
    const auto row = WorkflowPropertyFilterFactory::Create(PropertyType::Integer);
    workflow::TemplateProperty property;
    property.Name = "Pressure";
    property.Type = PropertyType::Integer;
    row->SetProperty(property);
    // A fixed locale keeps the reading of the number independent of the machine's settings.
    row->Locale = QLocale::c();
    EXPECT_EQ(row->Name(), "Pressure");
    // Blanks around the number are ignored, so " 42 " reads as 42. The "x" typed later is appended
    // to this text, which is then no number, and the row's value becomes null.
    QTest::keyClicks(row->Text, " 42 ");
    EXPECT_EQ(row->GetValue(), workflow::LooseValue(std::int32_t{42}));
    QTest::keyClicks(row->Text, "x");
    EXPECT_TRUE(row->GetValue().IsNull());

    const auto list = WorkflowPropertyFilterFactory::Create(PropertyType::CodeList);
    list->SetChoices({{7, "Open"}, {9, "Closed"}});
    EXPECT_TRUE(list->GetValue().IsNull());
    // Index 1 is the second choice, {9, "Closed"}, so the list has no blank entry in front, and
    // the value is the choice's key 9, not its position or label. Before a choice is made the
    // value is null.
    list->Dropdown->setCurrentIndex(1);
    EXPECT_EQ(list->GetValue(), workflow::LooseValue(std::int32_t{9}));
}

}  // namespace
}  // namespace qzr::remote::ui
