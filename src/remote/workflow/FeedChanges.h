#pragma once

// What a ticket feed entry says about one revision: its heading and the list of what it changed, the
// values written by the kind of their template property.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/time/DateTime.h"
#include "remote/workflow/WorkflowDtos.h"

namespace qzr::remote::workflow {

// What the feed needs of the workflow client.
class IFeedLookup {
public:
    virtual ~IFeedLookup() = default;
    // The account's display name ("Unknown account" when the client does not know it).
    virtual std::string ResolveAccount(std::int32_t accountId) const = 0;
    // The text of the code list entry (empty when it is not known).
    virtual std::string GetCodeListValue(std::int32_t codeListId, std::int32_t entryId) const = 0;
};

// A change row: its label and its value (none for a null value).
using FeedChange = std::pair<std::string, std::optional<std::string>>;

// "author - yyyy-MM-dd HH:mm:ss:", the time in local time.
std::string FeedMetadataText(const std::string& author, const core::DateTime& created);
// The author of a revision as its heading names it ("Unknown account" for a revision without one).
std::string FeedAuthor(const RevisionDto& revision);

// A value as text: numbers as written in JSON, booleans "True"/"False", dates "yyyy-MM-dd HH:mm:ss" in
// local time, null as empty text.
std::string LooseValueText(const LooseValue& value);

// The text of a property value of kind `type` (code list entries looked up in `codeListId`).
std::optional<std::string> FeedValueText(PropertyType type, std::int32_t codeListId, const LooseValue& value,
                                         const IFeedLookup& lookup);

// The change rows of a revision, in the order the feed shows them; its property values written by the kinds
// `ticketTemplate` gives them (as text for a key it does not define, or without a template).
std::vector<FeedChange> BuildFeedChanges(const RevisionDto& revision, const TemplateDto* ticketTemplate,
                                         const IFeedLookup& lookup);

}  // namespace qzr::remote::workflow
