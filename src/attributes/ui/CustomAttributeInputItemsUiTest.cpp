// The free-text, number and colour editors of custom values, typed into as a user does: what they accept,
// what they commit on Return, and that an unchanged or invalid entry commits nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "attributes/customattributes/ChangeableCustomAttribute.h"
#include "attributes/ui/CustomAttributeInputItems.h"

namespace qzr::attributes {
namespace {

struct Case {
    CustomAttributeDataType Mode;
    std::string Parameter1, Parameter2, Parameter3;
    const char* Typed;
    bool Valid;
    // What Return commits; none: nothing.
    std::optional<std::string> Committed;
};

std::unique_ptr<CustomAttributeBaseInputItem> Make(const Case& c, const std::optional<std::string>& value) {
    CustomAttributeDefinition definition;
    definition.Name = "Value";
    definition.Mode = c.Mode;
    definition.Parameter1 = c.Parameter1;
    definition.Parameter2 = c.Parameter2;
    definition.Parameter3 = c.Parameter3;
    CustomAttributeEditRow row;
    row.Attribute = std::make_shared<ChangeableCustomAttribute>(
        definition, std::vector<std::shared_ptr<BaseGroupValueToCustomValueMapping>>{}, nullptr);
    row.Value = value;
    switch (c.Mode) {
        case CustomAttributeDataType::Numeric:
            return std::make_unique<NumericInputItem>(nullptr, row);
        case CustomAttributeDataType::Color:
            return std::make_unique<ColorInputItem>(nullptr, row);
        default:
            return std::make_unique<FreeTextInputItem>(nullptr, row);
    }
}

TEST(CustomAttributeInputItemsUiTest, EachKindChecksWhatIsTypedAndCommitsOnlyAValidChangedValue) {
    int argc = 1;
    char name[] = "qzr_attributes_ui_tests";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    using T = CustomAttributeDataType;
    const std::vector<Case> cases{
        {T::FreeText, "", "", "", "pump room", true, "pump room"},
        {T::FreeText, "4", "", "", "abcdef", true, "abcd"},    // the field takes 4 characters
        {T::FreeText, "x", "", "", "abcdef", true, "abcdef"},  // a limit that is no number is not applied
        {T::FreeText, "", "", "", "old", true, std::nullopt},  // unchanged: nothing to commit
        {T::Numeric, "0", "10", "", "7.5", true, "7.5"},
        {T::Numeric, "0", "10", "", "10", true, "10"},
        {T::Numeric, "0", "10", "", "10.5", false, std::nullopt},
        {T::Numeric, "0", "10", "", "-1", false, std::nullopt},
        {T::Numeric, "", "", "", "pump", false, std::nullopt},
        {T::Numeric, "", "", "", "inf", false, std::nullopt},
        {T::Numeric, "", "", "1", "2.25", true, "2.2"},  // halves to even
        {T::Numeric, "", "", "1", "2.35", true, "2.4"},
        {T::Numeric, "0", "10", "0", "10.4", true, "10"},  // rounded before it is compared
        {T::Color, "", "", "", "#ff8800", true, "#ff8800"},
        {T::Color, "", "", "", "red", true, "red"},
        {T::Color, "", "", "", "#ff88z", false, std::nullopt},
        {T::Color, "", "", "", "#f80", true, "#f80"},  // the short form
        {T::Color, "", "", "", "", true, ""},
    };
    for (const auto& c : cases) {
        // The row's value the item starts from, valid for its kind.
        const std::string initial = c.Mode == T::Numeric ? "3" : c.Mode == T::Color ? "#000000" : "old";
        auto item = Make(c, initial);
        std::vector<std::string> committed;
        int validityChanges = 0;
        item->OnCustomValueChanged.Subscribe([&](const std::string& value) { committed.push_back(value); });
        item->OnValidityChanged.Subscribe([&] { ++validityChanges; });
        item->show();
        item->selectAll();
        // Typing replaces the selected text; nothing typed is a Backspace over it.
        if (*c.Typed == '\0') {
            QTest::keyClick(item.get(), Qt::Key_Backspace);
        }
        QTest::keyClicks(item.get(), c.Typed);
        EXPECT_EQ(item->IsValid(), c.Valid) << c.Typed;
        EXPECT_EQ(item->property("invalid").toBool(), !c.Valid) << c.Typed;
        QTest::keyClick(item.get(), Qt::Key_Return);
        EXPECT_EQ(committed,
                  c.Committed ? std::vector<std::string>{*c.Committed} : std::vector<std::string>{})
            << c.Typed;
        // A second Return commits nothing more.
        QTest::keyClick(item.get(), Qt::Key_Return);
        EXPECT_EQ(committed.size(), c.Committed ? 1u : 0u) << c.Typed;
        if (!c.Valid) {
            EXPECT_GT(validityChanges, 0) << c.Typed;
        }
        if (c.Committed) {
            EXPECT_EQ(item->CurrentStoredValue(), c.Committed);
            // Reset enters the first value again and commits it.
            item->ResetChange();
            EXPECT_EQ(item->text().toStdString(), initial);
            EXPECT_EQ(committed.back(), initial) << c.Typed;
        }
    }
}

}  // namespace
}  // namespace qzr::attributes
