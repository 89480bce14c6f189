#pragma once

// What a ticket feed entry says about one revision: its heading and the list of what it changed, the
// values written by the kind of their template property.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json/OrderedJsonFwd.h"
#include "core/time/DateTime.h"

namespace qzr::remote::workflow {

// What the feed needs of the workflow client and the ticket's template.
class IFeedLookup {
public:
    virtual ~IFeedLookup() = default;
    // The account's display name ("Unknown account" when the client does not know it).
    virtual std::string ResolveAccount(std::int32_t accountId) const = 0;
    // The text of the code list entry (empty when it is not known).
    virtual std::string GetCodeListValue(std::int32_t codeListId, std::int32_t entryId) const = 0;
    // The kind number and code list of the template property `key` (letter case aside), or none.
    struct PropertyDefinition {
        int Type = 0;
        std::int32_t CodeListId = 0;
    };
    virtual std::optional<PropertyDefinition> GetProperty(const std::string& key) const = 0;
};

// What a revision changed, as the server sent it.
struct RevisionChanges {
    std::optional<std::string> ChangedName;
    std::optional<std::int32_t> ChangedOwnerAccountId;
    std::vector<std::string> OrganizationStakeholders;  // display names
    std::vector<std::string> AccountStakeholders;       // display names
    // The changed property values: a JSON object, its members in the order received (or null).
    const core::OrderedJson* Properties = nullptr;
};

// A change row: its label and its value (none for a null value).
using FeedChange = std::pair<std::string, std::optional<std::string>>;

// "author - yyyy-MM-dd HH:mm:ss:", the time in local time.
std::string FeedMetadataText(const std::string& author, const core::DateTime& created);

// The text of a property value of kind `type` (code list entries looked up in `codeListId`).
std::optional<std::string> FeedValueText(int type, std::int32_t codeListId, const core::OrderedJson& value,
                                         const IFeedLookup& lookup);

// The change rows of a revision, in the order the feed shows them.
std::vector<FeedChange> BuildFeedChanges(const RevisionChanges& revision, const IFeedLookup& lookup);

}  // namespace qzr::remote::workflow
