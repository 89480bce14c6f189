#include "remote/workflow/FeedChanges.h"

#include <cctype>
#include <charconv>
#include <limits>

#include "core/json/OrderedJson.h"
#include "core/time/TimeExtensions.h"

namespace qzr::remote::workflow {
namespace {

// The property kinds by their numbers on the wire.
constexpr int kUnknown = 0;
constexpr int kDecimal = 3;
constexpr int kDate = 4;
constexpr int kCodeList = 5;

bool IsBlank(const std::string& text) {
    for (const unsigned char c : text) {
        if (!std::isspace(c)) {
            return false;
        }
    }
    return true;
}

// A received date-time: the ISO 8601 text the server writes, its zone kept as given.
std::optional<core::DateTime> AsDateTime(const core::OrderedJson& value) {
    if (!value.is_string()) {
        return std::nullopt;
    }
    const auto& text = value.get_ref<const std::string&>();
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    return core::DateTime::TryParse(text, core::DateTimeStyles::RoundtripKind);
}

std::optional<std::int32_t> AsInt32(const core::OrderedJson& value) {
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number < std::numeric_limits<std::int32_t>::min() ||
            number > std::numeric_limits<std::int32_t>::max()) {
            return std::nullopt;
        }
        return static_cast<std::int32_t>(number);
    }
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        std::size_t start = 0;
        while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) {
            ++start;
        }
        std::size_t end = text.size();
        while (end > start && std::isspace(static_cast<unsigned char>(text[end - 1]))) {
            --end;
        }
        std::int32_t number = 0;
        const auto [at, error] = std::from_chars(text.data() + start, text.data() + end, number);
        if (error == std::errc{} && at == text.data() + end) {
            return number;
        }
    }
    return std::nullopt;
}

std::string PlainText(const core::OrderedJson& value) {
    if (value.is_string()) {
        return value.get<std::string>();
    }
    if (value.is_boolean()) {
        return value.get<bool>() ? "True" : "False";
    }
    return value.dump();
}

}  // namespace

std::string FeedMetadataText(const std::string& author, const core::DateTime& created) {
    return author + " - " + core::Extensions::AsUserDisplay(created) + ":";
}

std::optional<std::string> FeedValueText(int type, std::int32_t codeListId, const core::OrderedJson& value,
                                         const IFeedLookup& lookup) {
    if (type >= kUnknown && type <= kDecimal) {
        if (value.is_null()) {
            return std::nullopt;
        }
        return PlainText(value);
    }
    if (type == kDate) {
        const auto date = AsDateTime(value);
        return date ? core::Extensions::AsUserDisplayDay(*date) : std::string();
    }
    if (type == kCodeList) {
        if (value.is_null() || IsBlank(PlainText(value))) {
            return std::string();
        }
        // A value that is no entry number shows as nothing rather than a wrong entry.
        const auto entry = AsInt32(value);
        return entry ? lookup.GetCodeListValue(codeListId, *entry) : std::string();
    }
    return std::string();
}

std::vector<FeedChange> BuildFeedChanges(const RevisionChanges& revision, const IFeedLookup& lookup) {
    std::vector<FeedChange> changes;
    if (revision.ChangedName) {
        changes.emplace_back("Name", *revision.ChangedName);
    }
    if (revision.ChangedOwnerAccountId) {
        changes.emplace_back("Assigned", lookup.ResolveAccount(*revision.ChangedOwnerAccountId));
    }
    std::string stakeholders;
    for (const auto* names : {&revision.OrganizationStakeholders, &revision.AccountStakeholders}) {
        for (const auto& name : *names) {
            stakeholders += stakeholders.empty() ? name : "; " + name;
        }
    }
    if (!revision.OrganizationStakeholders.empty() || !revision.AccountStakeholders.empty()) {
        changes.emplace_back("Stakeholders", stakeholders);
    }
    if (revision.Properties && revision.Properties->is_object()) {
        for (const auto& [key, value] : revision.Properties->items()) {
            // A key the template does not define is written as received text.
            const auto definition = lookup.GetProperty(key);
            const auto text = definition
                                  ? FeedValueText(definition->Type, definition->CodeListId, value, lookup)
                                  : FeedValueText(kUnknown, 0, value, lookup);
            changes.emplace_back(key, text);
        }
    }
    return changes;
}

}  // namespace qzr::remote::workflow
