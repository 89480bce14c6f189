// The properties view of a sketch item in a small window of its own, fed by a provider of the test's: one
// editor per visible property, made by its type; typed values, chosen rows and pressed buttons reach the
// property's change, a refused value gives way to the item's own, and a new list updates the editors in
// place.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "pid/sketch/SketchItemProperties.h"
#include "pid/ui/SketchItemPropertiesView.h"
#include "shell/localization/TranslationManager.h"
#include "shell/ui/ShellUiTestSupport.h"

namespace qzr::pid {
namespace {

using sketch::SketchItemProperty;
using sketch::SketchItemPropertyType;

// A sketch item's properties as the test sets them; every change is recorded, and accepted unless refused.
class FakeProperties final : public sketch::ISketchPropertiesProvider {
public:
    std::shared_ptr<SketchItemProperty> Add(const std::string& id, SketchItemPropertyType type,
                                            std::string value, bool editable = true) {
        auto property = std::make_shared<SketchItemProperty>();
        property->ID = id;
        property->Caption = "Caption" + id;
        property->Type = type;
        property->IsEditable = editable;
        property->Value = std::move(value);
        property->Apply = [this, id](const std::string& text) {
            Changes.push_back(id + "=" + text);
            return !Refuse;
        };
        List->Items.push_back(property);
        return property;
    }
    std::shared_ptr<sketch::SketchPropertiesList> GetProperties() override { return List; }

    std::shared_ptr<sketch::SketchPropertiesList> List = std::make_shared<sketch::SketchPropertiesList>();
    std::vector<std::string> Changes;
    bool Refuse = false;
};

class SketchItemPropertiesUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.resize(480, 360);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    void Show() {
        view->UpdateContent(&properties);
        view->show();
        QApplication::processEvents();
    }
    template <typename T>
    T* Editor(const std::string& id) const {
        auto* editor = qobject_cast<T*>(view->EditorOf(id));
        EXPECT_NE(editor, nullptr) << id;
        return editor;
    }
    // Types the text into the input and ends the editing with Return.
    void Type(QLineEdit* input, const QString& text) const {
        input->setFocus();
        input->selectAll();
        QTest::keyClick(input, Qt::Key_Backspace);
        QTest::keyClicks(input, text);
        QTest::keyClick(input, Qt::Key_Return);
    }

    QApplication& application = shell::testing::App();
    QWidget host;
    SketchItemPropertiesView* view = new SketchItemPropertiesView(&host, PidWindowServices{});
    FakeProperties properties;
};

// Each visible property gets the editor of its type, showing its value; a hidden one gets none.
TEST_F(SketchItemPropertiesUiTest, EachVisiblePropertyGetsTheEditorOfItsType) {
    properties.Add("Type", SketchItemPropertyType::Label, "Rectangle");
    properties.Add("Name", SketchItemPropertyType::Input, "Pump room");
    properties.Add("Width", SketchItemPropertyType::InputUnsignedFloat, "2.5");
    properties.Add("Count", SketchItemPropertyType::InputInt, "3", false);
    auto thickness = properties.Add("Thickness", SketchItemPropertyType::DropdownIntList, "2");
    thickness->Choices = {{1, "Thin"}, {2, "Medium"}, {4, "Thick"}};
    properties.Add("Finish", SketchItemPropertyType::FinishButton, "");
    properties.Add("Secret", SketchItemPropertyType::Input, "hidden")->Visible = false;
    Show();

    EXPECT_EQ(view->EditorCount(), 6U);
    EXPECT_EQ(view->EditorOf("Secret"), nullptr);
    EXPECT_EQ(Editor<QLabel>("Type")->text(), "Rectangle");
    EXPECT_EQ(Editor<QLineEdit>("Name")->text(), "Pump room");
    EXPECT_FALSE(Editor<QLineEdit>("Name")->isReadOnly());
    EXPECT_EQ(Editor<QLineEdit>("Width")->text(), "2.5");
    EXPECT_TRUE(Editor<QLineEdit>("Count")->isReadOnly()) << "a property that cannot be edited";
    auto* list = Editor<QComboBox>("Thickness");
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentIndex(), 1) << "the row of the value 2";
    EXPECT_TRUE(list->isEnabled());
    EXPECT_NE(view->PropertiesPanel->findChild<QPushButton*>("SketchPropertyFinish"), nullptr)
        << "the editors stand in the properties column";
    EXPECT_EQ(view->EditorOf("Name")->parentWidget(), view->PropertiesPanel);
    EXPECT_TRUE(properties.Changes.empty()) << "showing changes nothing";
}

// An item type shows by its term's text, not its code name, and the captions, the type and a drop-down's
// rows follow a change of language at once.
TEST_F(SketchItemPropertiesUiTest, CaptionsTheTypeAndChoicesShowInTheLanguageChosenAndFollowAChange) {
    struct English {
        ~English() { shell::TranslationManager::SetLanguage("en"); }
    } english;
    shell::TranslationManager::SetLanguage("de");
    auto type = properties.Add("Type", SketchItemPropertyType::Label, "Rectangle");
    type->Caption = "App/SketchProperties/TXT_Type";
    type->ValueTerm = "App/SketchProperties/TXT_TypeRectangle";
    properties.Add("Width", SketchItemPropertyType::InputUnsignedFloat, "2.5")->Caption =
        "App/SketchProperties/TXT_Width";
    auto thickness = properties.Add("Thickness", SketchItemPropertyType::DropdownIntList, "1");
    thickness->Choices = {{1, "App/SketchProperties/TXT_Height"}, {2, "App/SketchProperties/TXT_Radius"}};
    Show();
    const auto caption = [&](const char* id) {
        auto* label = qobject_cast<QLabel*>(
            qobject_cast<QFormLayout*>(view->PropertiesPanel->layout())->labelForField(view->EditorOf(id)));
        return label != nullptr ? label->text() : QString();
    };
    EXPECT_EQ(Editor<QLabel>("Type")->text(), "Rechteck");
    EXPECT_EQ(caption("Type"), "Typ");
    EXPECT_EQ(caption("Width"), "Breite");
    EXPECT_EQ(Editor<QComboBox>("Thickness")->itemText(0), "Höhe");
    EXPECT_EQ(view->accessibleName(), "Skizzenelement");

    shell::TranslationManager::SetLanguage("en");
    EXPECT_EQ(Editor<QLabel>("Type")->text(), "Rectangle");
    EXPECT_EQ(caption("Type"), "Type");
    EXPECT_EQ(caption("Width"), "Width");
    EXPECT_EQ(Editor<QComboBox>("Thickness")->itemText(0), "Height");
    EXPECT_EQ(Editor<QLineEdit>("Width")->text(), "2.5") << "values stay";
    EXPECT_EQ(view->accessibleName(), "Sketch item");
    EXPECT_TRUE(properties.Changes.empty()) << "a change of language changes nothing of the item";
}

// Typing a value and Return, choosing a row and pressing a button each reach the property's change.
TEST_F(SketchItemPropertiesUiTest, TypedChosenAndPressedValuesReachTheItem) {
    properties.Add("Name", SketchItemPropertyType::Input, "Pump room");
    properties.Add("Radius", SketchItemPropertyType::InputFloat, "1");
    auto thickness = properties.Add("Thickness", SketchItemPropertyType::DropdownIntList, "1");
    thickness->Choices = {{1, "Thin"}, {4, "Thick"}};
    properties.Add("Finish", SketchItemPropertyType::FinishButton, "");
    Show();

    Type(Editor<QLineEdit>("Name"), "Boiler house");
    Type(Editor<QLineEdit>("Radius"), "0.75");
    // Return on an unchanged value changes nothing.
    Type(Editor<QLineEdit>("Radius"), "1");
    auto* list = Editor<QComboBox>("Thickness");
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    QTest::mouseClick(Editor<QPushButton>("Finish"), Qt::LeftButton);

    EXPECT_EQ(properties.Changes,
              (std::vector<std::string>{"Name=Boiler house", "Radius=0.75", "Thickness=4", "Finish="}));
    EXPECT_TRUE(properties.List->IsDirty) << "the list is to be read again";
}

// A value the item refuses gives way to the item's own; a sign the editor does not take is not typed.
TEST_F(SketchItemPropertiesUiTest, ARefusedValueGivesWayToTheItemsOwn) {
    properties.Add("Width", SketchItemPropertyType::InputUnsignedFloat, "2.5");
    properties.Add("Count", SketchItemPropertyType::InputInt, "3");
    Show();

    properties.Refuse = true;
    auto* width = Editor<QLineEdit>("Width");
    Type(width, "9");
    EXPECT_EQ(properties.Changes, std::vector<std::string>{"Width=9"});
    EXPECT_EQ(width->text(), "2.5");

    properties.Refuse = false;
    properties.Changes.clear();
    Type(width, "-4");
    Type(Editor<QLineEdit>("Count"), "1.5");
    EXPECT_EQ(properties.Changes, (std::vector<std::string>{"Width=4", "Count=15"}))
        << "no negative width, no fraction of a count";
}

// A new list of the same item updates the editors in place; no selection removes them.
TEST_F(SketchItemPropertiesUiTest, ANewListUpdatesTheEditorsInPlaceAndNoneRemovesThem) {
    properties.Add("Name", SketchItemPropertyType::Input, "Pump room");
    properties.Add("Width", SketchItemPropertyType::InputFloat, "2");
    Show();
    QWidget* name = view->EditorOf("Name");

    FakeProperties changed;
    changed.Add("Name", SketchItemPropertyType::Input, "Boiler house", false);
    changed.Add("Width", SketchItemPropertyType::InputFloat, "3");
    changed.Add("Height", SketchItemPropertyType::InputFloat, "1");
    view->UpdateContent(&changed);
    QApplication::processEvents();
    EXPECT_EQ(view->EditorOf("Name"), name) << "the same editor";
    EXPECT_EQ(Editor<QLineEdit>("Name")->text(), "Boiler house");
    EXPECT_TRUE(Editor<QLineEdit>("Name")->isReadOnly());
    EXPECT_EQ(Editor<QLineEdit>("Width")->text(), "3");
    EXPECT_EQ(view->EditorCount(), 3U);

    // The edited editor now changes the new list's property.
    Type(Editor<QLineEdit>("Width"), "5");
    EXPECT_TRUE(properties.Changes.empty());
    EXPECT_EQ(changed.Changes, std::vector<std::string>{"Width=5"});

    view->UpdateContent(nullptr);
    EXPECT_EQ(view->EditorCount(), 0U);
    EXPECT_EQ(view->EditorOf("Name"), nullptr);
}

}  // namespace
}  // namespace qzr::pid
