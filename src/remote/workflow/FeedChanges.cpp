/*
 * Turns one revision into the rows of a ticket feed entry. BuildFeedChanges takes the changed
 * fields first and then walks the property map; each property value goes through FeedValueText,
 * which picks a rendering by the kind of the template property and asks the IFeedLookup for code
 * list texts. PlainText is the shared rendering for values without a special form, and
 * LooseValueText offers it to other code. The functions keep no state of their own.
 */
#include "remote/workflow/FeedChanges.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/json/OrderedJson.h"
#include "core/time/TimeExtensions.h"

namespace qzr::remote::workflow {
namespace {

// Empty text counts as blank too. The loop variable is an unsigned char because std::isspace is
// undefined for the negative values a plain char can hold, for example in UTF-8 text.
bool IsBlank(const std::string& text) {
    for (const unsigned char c : text) {
        if (!std::isspace(c)) {
            return false;
        }
    }
    return true;
}

// Takes an integer or a string holding one integer between white space; a bool, a double or
// another alternative gives none. " 7 " is narrowed to "7" and gives 7.
std::optional<std::int32_t> AsInt32(const LooseValue& value) {
    std::optional<std::int64_t> number;
    if (const auto* whole = value.Get<std::int64_t>()) {
        number = *whole;
    } else if (const auto* text = value.Get<std::string>()) {
        std::size_t start = 0;
        while (start < text->size() && std::isspace(static_cast<unsigned char>((*text)[start]))) {
            ++start;
        }
        std::size_t end = text->size();
        while (end > start && std::isspace(static_cast<unsigned char>((*text)[end - 1]))) {
            --end;
        }
        std::int64_t parsed = 0;
        const auto [at, error] = std::from_chars(text->data() + start, text->data() + end, parsed);
        // from_chars stops at the first character that does not fit and reports no error, so the
        // end position counts as well: "7 parts" reads 7 but leaves " parts" over.
        if (error == std::errc{} && at == text->data() + end) {
            number = parsed;
        }
    }
    // Compared in 64 bits, before the cast: 4294967303 is 2^32 + 7 and would narrow to 7, the
    // number of another entry.
    if (!number || *number < std::numeric_limits<std::int32_t>::min() ||
        *number > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(*number);
}

// The JSON writer gives the short form, 2.5, where std::to_string would give 2.500000.
std::string NumberText(double number) {
    return Json(number).dump();
}

std::string PlainText(const LooseValue& value) {
    // The branch is chosen at compile time for each alternative of the variant. The last one takes
    // whatever is left and needs it to have dump(), so a new alternative without that needs its
    // own branch.
    return std::visit(
        [](const auto& item) -> std::string {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return {};
            } else if constexpr (std::is_same_v<T, std::string>) {
                return item;
            } else if constexpr (std::is_same_v<T, bool>) {
                return item ? "True" : "False";
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return std::to_string(item);
            } else if constexpr (std::is_same_v<T, double>) {
                return NumberText(item);
            } else if constexpr (std::is_same_v<T, Decimal>) {
                return NumberText(item.Value);
            } else if constexpr (std::is_same_v<T, DateTime>) {
                return core::Extensions::AsUserDisplay(item);
            } else {
                return item.dump();
            }
        },
        value.Data);
}

}  // namespace

std::string LooseValueText(const LooseValue& value) {
    return PlainText(value);
}

std::string FeedMetadataText(const std::string& author, const core::DateTime& created) {
    return author + " - " + core::Extensions::AsUserDisplay(created) + ":";
}

std::string FeedAuthor(const RevisionDto& revision) {
    return revision.Account ? revision.Account->DisplayName.str() : std::string("Unknown account");
}

// The two empty results differ: nullopt stands for a null value of a plain kind, an empty string
// for a date or code list value with nothing to show.
std::optional<std::string> FeedValueText(PropertyType type, std::int32_t codeListId, const LooseValue& value,
                                         const IFeedLookup& lookup) {
    switch (type) {
        case PropertyType::Unknown:
        case PropertyType::Text:
        case PropertyType::Integer:
        case PropertyType::Decimal:
            if (value.IsNull()) {
                return std::nullopt;
            }
            return PlainText(value);
        case PropertyType::Date: {
            // Only a value that already holds a DateTime is shown; text or a number in a date
            // property is not parsed here and gives empty text.
            const auto* date = value.Get<DateTime>();
            return date ? core::Extensions::AsUserDisplayDay(*date) : std::string();
        }
        case PropertyType::CodeList: {
            if (value.IsNull() || IsBlank(PlainText(value))) {
                return std::string();
            }
            // A value that is no entry number shows as nothing rather than a wrong entry.
            const auto entry = AsInt32(value);
            return entry ? lookup.GetCodeListValue(codeListId, *entry) : std::string();
        }
    }
    // The switch has no default, so a kind it does not list, such as the number 6 cast to
    // PropertyType, ends here.
    return std::string();
}

std::vector<FeedChange> BuildFeedChanges(const RevisionDto& revision, const TemplateDto* ticketTemplate,
                                         const IFeedLookup& lookup) {
    std::vector<FeedChange> changes;
    if (revision.ChangedName) {
        changes.emplace_back("Name", *revision.ChangedName);
    }
    if (revision.ChangedOwnerAccountId) {
        changes.emplace_back("Assigned", lookup.ResolveAccount(*revision.ChangedOwnerAccountId));
    }
    std::string stakeholders;
    // Shared by both loops, so that the accounts continue the list of the organizations: "A; B"
    // becomes "A; B; C". It also decides on the row, so absent or empty lists give none.
    bool any = false;
    if (revision.RevisionOrganizationStakeholder) {
        for (const auto& organization : *revision.RevisionOrganizationStakeholder) {
            stakeholders += any ? "; " + organization.DisplayName : organization.DisplayName.str();
            any = true;
        }
    }
    if (revision.RevisionAccountStakeholder) {
        for (const auto& account : *revision.RevisionAccountStakeholder) {
            stakeholders += any ? "; " + account.DisplayName : account.DisplayName.str();
            any = true;
        }
    }
    if (any) {
        changes.emplace_back("Stakeholders", stakeholders);
    }
    // The rows follow the order of the map and keep the revision's spelling of the key, even where
    // GetProperty finds "State" under the template's "state".
    for (const auto& [key, value] : revision.Properties) {
        // A key the template does not define is written as received text.
        const TemplateProperty* definition = ticketTemplate ? ticketTemplate->GetProperty(key) : nullptr;
        const auto text = definition ? FeedValueText(definition->Type, definition->CodeListId.value_or(0), value,
                                                     lookup)
                                     : FeedValueText(PropertyType::Unknown, 0, value, lookup);
        // A null value still gets its row, with no text, so a property that was emptied stays
        // visible in the feed.
        changes.emplace_back(key, text);
    }
    return changes;
}

}  // namespace qzr::remote::workflow
