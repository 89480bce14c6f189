// Copying and setting the custom values of P&ID elements in the sheets' store: a split line's new half
// takes the values of the original, and saved values come back under the element's identifier.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "attributes/customattributes/CustomAttributeTestSupport.h"
#include "attributes/customattributes/CustomAttributeUtilities.h"

namespace qzr::attributes {
namespace {

ElementIdentifier Sheet(std::int32_t index) {
    return ElementIdentifier(index, model::elements::ElementSource::SorviPid);
}

struct SheetStore {
    test::StoreFixture Fixture{AttributeSource::SorviPid};
    // Element 3 is the new half of the split line L-1, known with its own line number.
    std::shared_ptr<ChangeableCustomAttribute> Medium =
        Fixture.Add("Medium", 1, "LineNo", "Water", {{"L-1", {1}}, {"L-2", {2}}, {"L-1b", {3}}});
    std::shared_ptr<ChangeableCustomAttribute> Status =
        Fixture.Add("Status", 2, "SP_ID", "Open", {{"42", {5}}, {"43", {6}}});
    int Notifications = 0;

    SheetStore() {
        Medium->SetCustomValue(nullptr, "L-1", "Gas", {Sheet(1)}, false);
        for (const auto& attribute : {Medium, Status}) {
            attribute->OnCustomValueChanged.Subscribe(
                [this](ChangeableCustomAttribute&, const void* sender, const auto&, const auto&) {
                    EXPECT_EQ(sender, nullptr);
                    ++Notifications;
                });
        }
    }
};

TEST(CustomAttributeUtilitiesTest, ACopyGivesTheNewElementTheOriginalsValueUnderItsNewSourceValue) {
    struct Case {
        const char* Name;
        std::string SourceAttribute;
        std::string OriginalSourceValue;
        std::optional<std::string> Expected;  // Medium of "L-1b" at element 3
        int Notifications;
    };
    const Case cases[] = {
        {"a set value", "LineNo", "L-1", "Gas", 1},
        {"the attribute's name in another case", "lineno", "L-1", "Gas", 1},
        {"an untouched value is its default", "LineNo", "L-2", "Water", 1},
        {"an attribute that reads another source attribute", "Tag", "L-1", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SheetStore sheets;
        const auto before = sheets.Medium->GetCustomValue("L-1b", Sheet(3));
        CustomAttributeUtilities::CopyCustomAttributeValues(c.SourceAttribute, Sheet(1), Sheet(3),
                                                            c.OriginalSourceValue, "L-1b");
        EXPECT_EQ(sheets.Notifications, c.Notifications);
        if (c.Expected) {
            EXPECT_EQ(sheets.Medium->GetCustomValue("L-1b", Sheet(3)), c.Expected);
        } else {
            EXPECT_EQ(sheets.Medium->GetCustomValue("L-1b", Sheet(3)), before);
        }
        EXPECT_EQ(sheets.Medium->GetCustomValue("L-1", Sheet(1)), "Gas") << "the original keeps its value";
    }
}

TEST(CustomAttributeUtilitiesTest, SavedValuesComeBackUnderTheAttributesTheirKeysName) {
    struct Case {
        const char* Name;
        std::unordered_map<std::string, std::string> Values;
        bool CallbackCalled;
        std::optional<std::string> Status42;  // Status of source value "42" at element 5
        std::optional<std::string> Status43;  // Status of source value "43" at element 6
    };
    const Case cases[] = {
        {"nothing saved", {}, true, "Open", "Open"},
        {"a value and its element's identifier",
         {{"SP_ID", "42"}, {"Status", "Done"}},
         false,
         "Done",
         "Open"},
        {"a key in another case", {{"SP_ID", "43"}, {"STATUS", "Hold"}}, false, "Open", "Hold"},
        {"values without the identifier", {{"Status", "Done"}}, true, "Open", "Open"},
        {"a key that names no attribute", {{"SP_ID", "42"}, {"Colour", "Red"}}, false, "Open", "Open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SheetStore sheets;
        const ElementIdentifier element =
            c.Values.contains("SP_ID") && c.Values.at("SP_ID") == "43" ? Sheet(6) : Sheet(5);
        bool called = false;
        CustomAttributeUtilities::UpdateCustomAttributes("SP_ID", element, c.Values, [&] { called = true; });
        EXPECT_EQ(called, c.CallbackCalled);
        EXPECT_EQ(sheets.Status->GetCustomValue("42", Sheet(5)), c.Status42);
        EXPECT_EQ(sheets.Status->GetCustomValue("43", Sheet(6)), c.Status43);
        EXPECT_EQ(sheets.Medium->GetCustomValue("L-1", Sheet(1)), "Gas");
    }
    // Without a callback nothing is saved and nothing fails.
    SheetStore sheets;
    CustomAttributeUtilities::UpdateCustomAttributes("SP_ID", Sheet(5), {}, {});
    EXPECT_EQ(sheets.Notifications, 0);
}

// The store tells its listeners of a set value whether or not anyone follows the attribute itself; a value
// set without notice tells no one.
TEST(CustomAttributeUtilitiesTest, TheStoreTellsOfASetValueEvenWhenNoOneFollowsTheAttribute) {
    test::StoreFixture fixture{AttributeSource::SorviPid};
    auto medium = fixture.Add("Medium", 1, "LineNo", "Water", {{"L-1", {1}}});
    std::vector<std::pair<std::string, std::optional<std::string>>> told;
    fixture.Store->AttributeValueChanged.Subscribe(
        [&](const std::string& name, const std::optional<std::string>& value) {
            told.emplace_back(name, value);
        });
    medium->SetCustomValue(nullptr, "L-1", "Gas", {Sheet(1)}, false);
    EXPECT_TRUE(told.empty());
    medium->SetCustomValue(nullptr, "L-1", "Steam", {Sheet(1)}, true);
    ASSERT_EQ(told.size(), 1U);
    EXPECT_EQ(told.front().first, "Medium");
    EXPECT_EQ(told.front().second, "Steam");
}

}  // namespace
}  // namespace qzr::attributes
