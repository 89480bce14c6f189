/*
 * Drives the property editors with real key presses and compares their values and indicator
 * colours after each step. The editors come from the factory, so the choice of template is covered
 * along with the conversion and the list search.
 */
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/Errors.h"
#include "remote/ui/RemoteUiTestSupport.h"
#include "remote/ui/WorkflowProperty.h"

namespace qzr::remote::ui {
namespace {

using testing::App;
using PropertyValue = workflow::LooseValue;
using workflow::PropertyType;

QColor Indicator(const WorkflowProperty& editor) {
    return editor.ValidationIndicator->palette().color(QPalette::Window);
}

// Selects and deletes the old text first, since keyClicks would otherwise type on to it. The final
// Return makes the line edit emit editingFinished, which is what triggers the check.
void Retype(WorkflowInput& editor, const char* text) {
    editor.Input->selectAll();
    QTest::keyClick(editor.Input, Qt::Key_Backspace);
    QTest::keyClicks(editor.Input, text);
    QTest::keyClick(editor.Input, Qt::Key_Return);
}

TEST(WorkflowPropertyUiTest, AnInputKeepsTheValueOfItsLastValidText) {
    App();
    // Must be declared before the editors. Adding them to the layout makes them children of the
    // window, so they have to be destroyed first, or the window would delete widgets their
    // unique_ptrs also own.
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto integer = WorkflowPropertyFactory::Create(static_cast<PropertyType>(2));
    auto decimal = WorkflowPropertyFactory::Create(static_cast<PropertyType>(3));
    auto date = WorkflowPropertyFactory::Create(static_cast<PropertyType>(4));
    column->addWidget(integer.get());
    column->addWidget(decimal.get());
    column->addWidget(date.get());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto& whole = dynamic_cast<WorkflowInput&>(*integer);
    EXPECT_EQ(whole.GetValue(), std::nullopt);  // never checked

    Retype(whole, " -12 ");
    EXPECT_EQ(whole.GetValue(), std::optional<PropertyValue>(std::int32_t{-12}));
    EXPECT_EQ(Indicator(whole), whole.ValidColor);
    Retype(whole, "1,000");
    EXPECT_EQ(Indicator(whole), whole.InvalidColor);
    EXPECT_EQ(whole.GetValue(), std::optional<PropertyValue>(std::int32_t{-12}));
    whole.ResetInput();
    EXPECT_EQ(whole.Value(), "");
    EXPECT_EQ(Indicator(whole), whole.ValidColor);
    // An empty optional field passes its check but converts nothing, so the value of " -12 "
    // outlives both the reset and this check.
    EXPECT_TRUE(whole.Validate());  // optional and empty
    EXPECT_EQ(whole.GetValue(), std::optional<PropertyValue>(std::int32_t{-12}));
    whole.Required = true;
    EXPECT_FALSE(whole.Validate());

    // One editor kind serves whole and decimal numbers; its kind tells them apart.
    auto& number = dynamic_cast<WorkflowInput&>(*decimal);
    // The text refused above as a whole number is accepted here, with the comma read as a
    // thousands separator.
    Retype(number, "1,000");
    EXPECT_TRUE(number.ShownValid());
    EXPECT_EQ(number.GetValue(), std::optional<PropertyValue>(workflow::Decimal{1000.0}));
    auto& day = dynamic_cast<WorkflowInput&>(*date);
    // February has no day 30, and with no earlier valid date there is no value to fall back on.
    Retype(day, "2024-02-30");
    EXPECT_FALSE(day.ShownValid());
    EXPECT_EQ(day.GetValue(), std::nullopt);
}

TEST(WorkflowPropertyUiTest, ARequiredListIsValidOnlyWithAnEntryPicked) {
    App();
    auto editor = WorkflowPropertyFactory::Create(static_cast<PropertyType>(5));
    auto& list = dynamic_cast<WorkflowDropdown&>(*editor);
    list.Required = true;
    list.SetOptions({{3, "Open"}, {7, "Waiting for parts"}});
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    EXPECT_EQ(list.Dropdown->currentText(), "No selection");
    EXPECT_EQ(list.GetValue(), std::nullopt);
    EXPECT_FALSE(list.Validate());

    list.Dropdown->setFocus();
    list.Dropdown->lineEdit()->selectAll();
    // The word stands at the end of "Waiting for parts", so it is found only because the completer
    // matches anywhere in an entry.
    QTest::keyClicks(list.Dropdown, "parts");
    auto* found = list.Dropdown->completer()->popup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return found->isVisible(); }, 5000));
    QTest::keyClick(found, Qt::Key_Down);
    QTest::keyClick(found, Qt::Key_Return);
    EXPECT_EQ(list.GetValue(), std::optional<PropertyValue>(std::int32_t{7}));
    EXPECT_TRUE(list.Validate());
    EXPECT_EQ(Indicator(list), list.ValidColor);

    // A reset shows the field as valid although it is required and empty, because it runs no
    // check.
    list.ResetInput();
    EXPECT_EQ(list.GetValue(), std::nullopt);
    EXPECT_EQ(Indicator(list), list.ValidColor);
}

TEST(WorkflowPropertyUiTest, TheFactoryMakesAnEditorPerKindAndRefusesOthers) {
    App();
    for (const int type : {0, 1, 2, 3, 4}) {
        const auto editor = WorkflowPropertyFactory::Create(static_cast<PropertyType>(type));
        EXPECT_NE(dynamic_cast<WorkflowInput*>(editor.get()), nullptr) << type;
        EXPECT_EQ(editor->Type, static_cast<PropertyType>(type));
    }
    EXPECT_NE(dynamic_cast<WorkflowDropdown*>(WorkflowPropertyFactory::Create(PropertyType::CodeList).get()),
              nullptr);
    try {
        // The cast makes a kind without a template. Its number has to appear in the error text,
        // and ADD_FAILURE catches the case that nothing is thrown.
        WorkflowPropertyFactory::Create(static_cast<PropertyType>(6));
        ADD_FAILURE() << "no error";
    } catch (const base::NotImplementedError& error) {
        EXPECT_STREQ(error.what(), "No prefab specified: 6");
    }
}

}  // namespace
}  // namespace qzr::remote::ui
