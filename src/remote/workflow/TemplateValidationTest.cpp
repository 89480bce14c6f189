/*
 * Checks how a ticket template validates tickets and finds its properties. The helpers build
 * one-group templates and a ticket whose base fields are filled, so that a test gets errors only
 * from the property it sets up. The expected outcomes cover the order and text of the messages,
 * the value kinds each property type takes, values read from JSON, and lookup by name.
 */
#include <gtest/gtest.h>

#include "remote/workflow/WorkflowDtos.h"

namespace qzr::remote::workflow {
namespace {

// The default group matches the id TemplateOf gives its single group; messages name it, as in
// "G/Title".
TemplateProperty Property(const char* name, PropertyType type, bool required, const char* group = "G") {
    TemplateProperty property;
    property.Name = name;
    property.Type = type;
    property.Required = required;
    property.GroupId = group;
    return property;
}

TemplateDto TemplateOf(std::vector<TemplateProperty> properties) {
    TemplateDto definition;
    definition.Groups = std::vector<Group>{{"G", std::move(properties)}};
    return definition;
}

// Fills the three base fields that an empty ticket is reported for, so validating this one can
// fail only on template properties.
TicketDto CompleteTicket() {
    TicketDto ticket;
    ticket.Name = "Leak";
    ticket.ParentFolderId = 1;
    ticket.OwnerAccountId = 2;
    return ticket;
}

TEST(TemplateValidationTest, AnEmptyTicketReportsTheBaseFieldsFirstThenTheMissingProperty) {
    const TemplateDto definition = TemplateOf({Property("Title", PropertyType::Text, true)});
    const ValidationResult result = definition.Validate(TicketDto{});
    EXPECT_FALSE(result.IsValid());
    EXPECT_EQ(result.ToString(),
              "\n/Base/Name: The field is required\n/Base/ParentFolderId: The field is required"
              "\n/Base/OwnerAccountId: The field is required\nG/Title: The field is required");
    // With the base fields filled, only the missing Title is left of the four errors above.
    EXPECT_EQ(definition.Validate(CompleteTicket()).Properties.size(), 1u);
}

// No value is converted to fit: the text "7" is no integer, and a Decimal property takes neither a
// double nor an integer. An empty value fails only where the property is required.
TEST(TemplateValidationTest, EachPropertyAcceptsTheValueKindsOfItsType) {
    const struct {
        PropertyType Type;
        bool Required;
        LooseValue Value;
        std::optional<ErrorType> Expected;
    } cases[] = {
        {PropertyType::Integer, true, LooseValue("7"), ErrorType::InvalidType},
        {PropertyType::Integer, true, LooseValue(std::int64_t{7}), std::nullopt},
        {PropertyType::Integer, false, LooseValue(4.5), ErrorType::InvalidType},
        {PropertyType::CodeList, true, LooseValue(std::int64_t{3}), std::nullopt},
        {PropertyType::Decimal, true, LooseValue(Decimal{4.5}), std::nullopt},
        {PropertyType::Decimal, true, LooseValue(4.5), ErrorType::InvalidType},
        {PropertyType::Decimal, true, LooseValue(std::int64_t{4}), ErrorType::InvalidType},
        {PropertyType::Date, true, LooseValue(DateTime(2027, 1, 2)), std::nullopt},
        {PropertyType::Text, true, LooseValue(), ErrorType::Required},
        {PropertyType::Text, false, LooseValue(), std::nullopt},
        {PropertyType::Unknown, true, LooseValue(true), std::nullopt},
    };
    for (const auto& c : cases) {
        TicketDto ticket = CompleteTicket();
        // The key is lower case while the property is "Value", so every row also relies on names
        // matching regardless of case.
        ticket.Properties["value"] = c.Value;
        const ValidationResult result = TemplateOf({Property("Value", c.Type, c.Required)}).Validate(ticket);
        // An ASSERT, because the line below reads the first entry, which must exist.
        ASSERT_EQ(result.Properties.size(), c.Expected ? 1u : 0u) << static_cast<int>(c.Type);
        if (c.Expected) {
            EXPECT_EQ(result.Properties[0].ErrorType, *c.Expected) << static_cast<int>(c.Type);
        } else {
            EXPECT_EQ(result.ToString(), "OK");
        }
    }
}

// The date arrives as JSON text and still has to pass as a Date, and 3 as an Integer.
TEST(TemplateValidationTest, ValuesReadFromServerTextPassByTheirKind) {
    const auto ticket = signalling::FromJsonText<TicketDto>(
        R"({"Name":"n","ParentFolderId":1,"OwnerAccountId":2,"Properties":{"due":"2027-01-02T00:00:00Z","count":3}})");
    const TemplateDto definition = TemplateOf(
        {Property("Due", PropertyType::Date, true), Property("Count", PropertyType::Integer, true)});
    EXPECT_TRUE(definition.Validate(ticket).IsValid());
}

TEST(TemplateValidationTest, PropertiesAreFoundByNameWhateverTheCase) {
    TemplateDto definition = TemplateOf({Property("Status", PropertyType::CodeList, false)});
    // A second property whose name differs only in case: the one in the earlier group must win,
    // hence CodeList below.
    definition.Groups->push_back({"H", {Property("status", PropertyType::Text, false, "H")}});
    ASSERT_NE(definition.GetProperty("STATUS"), nullptr);
    EXPECT_EQ(definition.GetProperty("STATUS")->Type, PropertyType::CodeList);
    EXPECT_EQ(definition.GetProperty("nothing"), nullptr);
    // A template without groups finds nothing instead of failing.
    EXPECT_EQ(TemplateDto{}.GetProperty("Status"), nullptr);
}

}  // namespace
}  // namespace qzr::remote::workflow
