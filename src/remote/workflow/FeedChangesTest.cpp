#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/json/OrderedJson.h"
#include "remote/workflow/FeedChanges.h"

namespace qzr::remote::workflow {
namespace {

std::string Lower(std::string text) {
    std::ranges::transform(text, text.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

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
    std::optional<PropertyDefinition> GetProperty(const std::string& key) const override {
        const auto found = properties.find(Lower(key));
        return found == properties.end() ? std::nullopt : std::optional(found->second);
    }
    std::map<std::int32_t, std::string> accounts{{1, "Field team"}};
    std::map<std::pair<std::int32_t, std::int32_t>, std::string> codes{{{11, 7}, "Waiting for parts"}};
    std::map<std::string, PropertyDefinition> properties{
        {"due", {4, 0}}, {"state", {5, 11}}, {"count", {2, 0}}, {"note", {1, 0}}, {"odd", {9, 0}}};
};

TEST(FeedChangesTest, TheHeadingNamesTheAuthorAndTheTime) {
    EXPECT_EQ(
        FeedMetadataText("Field team", core::DateTime(2021, 3, 4, 10, 15, 0, core::DateTimeKind::Local)),
        "Field team - 2021-03-04 10:15:00:");
}

struct ValueCase {
    int Type;
    const char* Json;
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
        EXPECT_EQ(FeedValueText(c.Type, 11, core::OrderedJson::parse(c.Json), lookup), c.Expected)
            << c.Type << " " << c.Json;
    }
}

TEST(FeedChangesTest, TheChangesComeInTheOrderTheFeedShowsThem) {
    FakeLookup lookup;
    const auto properties =
        core::OrderedJson::parse(R"({"State": 7, "note": null, "Due": "2021-03-04T23:30:00Z", "extra": 3})");
    RevisionChanges revision;
    revision.ChangedName = "Pump";
    revision.ChangedOwnerAccountId = 99;
    revision.OrganizationStakeholders = {"A", "B"};
    revision.AccountStakeholders = {"C"};
    revision.Properties = &properties;
    const std::vector<FeedChange> expected = {
        {"Name", "Pump"},
        {"Assigned", "Unknown account"},
        {"Stakeholders", "A; B; C"},
        {"State", "Waiting for parts"},  // the key as the revision spells it
        {"note", std::nullopt},
        {"Due", "2021-03-04"},
        {"extra", "3"},  // a key the template does not define
    };
    EXPECT_EQ(BuildFeedChanges(revision, lookup), expected);
}

TEST(FeedChangesTest, ARevisionThatChangedNothingHasNoRows) {
    const FakeLookup lookup;
    const auto empty = core::OrderedJson::object();
    RevisionChanges revision;
    EXPECT_TRUE(BuildFeedChanges(revision, lookup).empty());
    revision.Properties = &empty;
    EXPECT_TRUE(BuildFeedChanges(revision, lookup).empty());
    revision.AccountStakeholders = {"C"};
    EXPECT_EQ(BuildFeedChanges(revision, lookup), (std::vector<FeedChange>{{"Stakeholders", "C"}}));
}

}  // namespace
}  // namespace qzr::remote::workflow
