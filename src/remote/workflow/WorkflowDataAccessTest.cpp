/*
 * Checks the parts of the workflow client that need no server: how addresses are put together,
 * which addresses may receive the sign-in, and how cached lists turn into dropdown items and back
 * into a ticket's stakeholders. The lists are filled by hand in place of a pull.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Errors.h"
#include "remote/workflow/WorkflowDataAccess.h"

namespace qzr::remote::workflow {
namespace {

TEST(WorkflowDataAccessTest, ParametersFollowTheSeparatorRule) {
    struct Case {
        std::string Url;
        std::string Expected;
    };
    // The separator depends on how the address ends: "?" if it has no query yet, nothing after a
    // closing "?" or "&", else "&". The value "a b&c" is escaped to "a%20b%26c", so its "&" cannot
    // start a new parameter.
    const std::vector<Case> cases = {
        {"https://t/api/tickets", "https://t/api/tickets?k=a%20b%26c"},
        {"https://t/api/tickets?", "https://t/api/tickets?k=a%20b%26c"},
        {"https://t/api/tickets?x=1", "https://t/api/tickets?x=1&k=a%20b%26c"},
        {"https://t/api/tickets?x=1&", "https://t/api/tickets?x=1&k=a%20b%26c"},
    };
    // Taken by value, since `AddParameter` changes the address in place and `cases` is const.
    for (auto c : cases) {
        WorkflowDataAccess::AddParameter(c.Url, "k", "a b&c");
        EXPECT_EQ(c.Url, c.Expected);
    }
    std::string url = "https://t/api/tickets?details=false";
    WorkflowDataAccess::AddQuery(url, "state=open&x=a b");  // a view's expression goes as it is
    EXPECT_EQ(url, "https://t/api/tickets?details=false&state=open&x=a b");
}

TEST(WorkflowDataAccessTest, TheSignInGoesOnlyOverHttpsOrToThisMachine) {
    // The host has to match as a whole: "127.0.0.1.evil.example" starts like the loopback address
    // but is another machine.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"https://work.example", true},   {"http://127.0.0.1:5000", true}, {"http://localhost:80", true},
        {"http://[::1]:81", true},        {"http://work.example", false},  {"ftp://work.example", false},
        {"work.example", false},          {"", false},                     {"http://127.0.0.1.evil.example", false},
    };
    for (const auto& [address, allowed] : cases) {
        EXPECT_EQ(!WorkflowDataAccess::RefuseAddress(address).has_value(), allowed) << address;
    }
}

TEST(WorkflowDataAccessTest, CachedListsBecomeDropdownItems) {
    // No downloader source is needed, as the calls below work on the lists alone.
    WorkflowDataAccess client(nullptr);
    client.Accounts = {{1, "Ann"}, {2, "Bo"}};
    OrganizationDto field;
    field.OrganizationId = 5;
    field.DisplayName = "Field team";
    client.Organizations = {field};
    CodeListDto states;
    states.CodeListId = 11;
    // The braces follow the member order of `CodeListEntryDto`: entry 3 of list 11, shown as
    // "Open".
    states.CodeListEntries = std::vector<CodeListEntryDto>{{3, 11, "Open", "", std::nullopt}};
    client.CodeLists = {states};
    const auto stakeholders = client.GetStakeholders();
    ASSERT_EQ(stakeholders.Organizations.size(), 1u);
    EXPECT_EQ(stakeholders.Organizations[0].Label, "Field team");
    ASSERT_EQ(stakeholders.Accounts.size(), 2u);
    EXPECT_EQ(stakeholders.Accounts[1].Account.DisplayName, "Bo");
    EXPECT_EQ(client.GetCodeList(11).at(0).Label, "Open");
    // An unknown entry gives an empty text, while an unknown list, as 12 below, throws.
    EXPECT_EQ(client.GetCodeListValue(11, 4), "");
    EXPECT_THROW(client.GetCodeList(12), base::ArgumentError);

    TicketDto ticket;
    // The way back: the chosen items, Bo and the field team, become the ticket's records with ids
    // 2 and 5.
    WorkflowDataAccess::UpdateStakeholders(ticket, {{stakeholders.Organizations[0]}, {stakeholders.Accounts[1]}});
    ASSERT_TRUE(ticket.AccountStakeholders && ticket.OrganizationStakeholders);
    EXPECT_EQ(ticket.AccountStakeholders->at(0).AccountId, 2);
    EXPECT_EQ(ticket.OrganizationStakeholders->at(0).OrganizationId, 5);
}

}  // namespace
}  // namespace qzr::remote::workflow
