/*
 * Checks the feed rows from the heading over single values up to whole revisions. Read builds the
 * values and revisions from JSON, so the cases also cover which alternative of LooseValue a JSON
 * value ends up in. FakeLookup stands in for the workflow client and Template for the ticket's
 * template; both are small enough that hits and misses can be read off their literals.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/json/OrderedJson.h"
#include "remote/workflow/WorkflowDtos.h"
#include "remote/workflow/FeedChanges.h"

namespace qzr::remote::workflow {
namespace {

// Knows account 1 and entry 7 of list 11 and nothing else. Account 99 and entry 8 in the tests
// therefore take the miss branches, which answer as IFeedLookup describes.
class FakeLookup final : public IFeedLookup {
public:
    std::string ResolveAccount(std::int32_t accountId) const override {
        const auto found = accounts.find(accountId);
        return found == accounts.end() ? "Unknown account" : found->second;
    }
    std::string GetCodeListValue(std::int32_t codeListId, std::int32_t entryId) const override {
        const auto found = codes.find({codeListId, entryId});
        return found == codes.end() ? std::string() : found->second;
    }
    std::map<std::int32_t, std::string> accounts{{1, "Field team"}};
    std::map<std::pair<std::int32_t, std::int32_t>, std::string> codes{{{11, 7}, "Waiting for parts"}};
};

// ReadValue fills an object that already exists, so T must be default constructible.
template <class T>
T Read(const char* json) {
    T value{};
    signalling::ReadValue(Json::parse(json), "value", value);
    return value;
}

// The names are in lower case on purpose of the order test, whose revision writes "State" and
// "Due": its rows come out right only if the property lookup ignores case.
TemplateDto Template() {
    return Read<TemplateDto>(R"({"TemplateId":3,"Groups":[{"Id":null,"Properties":[
        {"Name":"due","Type":4},{"Name":"state","Type":5,"CodeListId":11},{"Name":"count","Type":2},
        {"Name":"note","Type":1},{"Name":"odd","Type":9}]}]})");
}

TEST(FeedChangesTest, TheHeadingNamesTheAuthorAndTheTime) {
    EXPECT_EQ(
        FeedMetadataText("Field team", core::DateTime(2021, 3, 4, 10, 15, 0, core::DateTimeKind::Local)),
        "Field team - 2021-03-04 10:15:00:");
}

// Type is a plain int so that the table can hold numbers without a known kind. Value is JSON
// source, so a text value needs its own quotes inside the raw string. Expected tells no value
// (nullopt) from empty text.
struct ValueCase {
    int Type;
    const char* Value;
    std::optional<std::string> Expected;
};

TEST(FeedChangesTest, AValueIsWrittenByTheKindOfItsProperty) {
    const FakeLookup lookup;
    const std::vector<ValueCase> cases = {
        {1, R"("Pump")", "Pump"},
        {1, "null", std::nullopt},
        {2, "12", "12"},
        {3, "2.5", "2.5"},
        {0, "true", "True"},
        {4, R"("2021-03-04T23:30:00Z")", "2021-03-04"},  // the day as sent, not the local one
        {4, R"("2021-03-04T23:30:00+05:00")", "2021-03-04"},
        {4, R"("soon")", ""},
        {4, "20210304", ""},
        {4, "null", ""},
        {5, "7", "Waiting for parts"},
        {5, R"(" 7 ")", "Waiting for parts"},
        {5, R"("")", ""},
        {5, R"("  ")", ""},
        {5, "null", ""},
        {5, "8", ""},             // an entry the client has not cached
        {5, "4294967303", ""},    // beyond 32 bits: not entry 7
        {5, R"("7 parts")", ""},  // not an entry number
        {6, R"("Pump")", ""},     // a kind this program does not know
    };
    for (const auto& c : cases) {
        // List 11 is passed in each case, but only the code list kind reads it. The kind and the
        // JSON are added to the message because the loop would not show which case failed.
        EXPECT_EQ(FeedValueText(static_cast<PropertyType>(c.Type), 11, Read<LooseValue>(c.Value), lookup),
                  c.Expected)
            << c.Type << " " << c.Value;
    }
}

TEST(FeedChangesTest, TheChangesComeInTheOrderTheFeedShowsThem) {
    const FakeLookup lookup;
    const auto ticketTemplate = Template();
    // Keys in an order that is not sorted, so that a sorted map would show.
    const auto revision = Read<RevisionDto>(R"({"ChangedName":"Pump","ChangedOwnerAccountId":99,
        "RevisionAccountStakeholder":[{"DisplayName":"C"}],
        "RevisionOrganizationStakeholder":[{"DisplayName":"A"},{"DisplayName":"B"}],
        "Properties":{"State": 7, "note": null, "Due": "2021-03-04T23:30:00Z", "extra": 3}})");
    // The organizations come before the account although the JSON names the account first, and
    // account 99 is not in the fake lookup.
    const std::vector<FeedChange> expected = {
        {"Name", "Pump"},
        {"Assigned", "Unknown account"},
        {"Stakeholders", "A; B; C"},
        {"State", "Waiting for parts"},  // the key as the revision spells it
        {"note", std::nullopt},
        {"Due", "2021-03-04"},
        {"extra", "3"},  // a key the template does not define
    };
    // Name, Assigned and Stakeholders fill the rows 0 to 2, so index 3 below is the first
    // property, "State".
    EXPECT_EQ(BuildFeedChanges(revision, &ticketTemplate, lookup), expected);
    // Without a template every value is written as its text.
    EXPECT_EQ(BuildFeedChanges(revision, nullptr, lookup)[3], (FeedChange{"State", "7"}));
    // A revision written again keeps that order.
    EXPECT_EQ(signalling::WriteValue(revision)["Properties"].dump(),
              R"({"State":7,"note":null,"Due":"2021-03-04T23:30:00Z","extra":3})");
}

TEST(FeedChangesTest, ARevisionThatChangedNothingHasNoRows) {
    const FakeLookup lookup;
    const auto ticketTemplate = Template();
    RevisionDto revision;
    EXPECT_TRUE(BuildFeedChanges(revision, &ticketTemplate, lookup).empty());
    // A map read from an empty JSON object has to behave like the one a new RevisionDto starts
    // with.
    revision.Properties = Read<OrderedPropertyMap>("{}");
    EXPECT_TRUE(BuildFeedChanges(revision, &ticketTemplate, lookup).empty());
    revision.RevisionAccountStakeholder = std::vector<AccountDto>{{1, "C"}};
    // A single stakeholder has no separator, and the empty property map adds nothing after it.
    EXPECT_EQ(BuildFeedChanges(revision, &ticketTemplate, lookup),
              (std::vector<FeedChange>{{"Stakeholders", "C"}}));
    // The author comes from the revision's Account alone; the account among the stakeholders does
    // not count.
    EXPECT_EQ(FeedAuthor(revision), "Unknown account");
}

}  // namespace
}  // namespace qzr::remote::workflow
