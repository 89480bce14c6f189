/*
 * Checks a ticket against its template and reports the outcome as text or JSON.
 * `TemplateDto::Validate` gathers one entry for each failed field; the result's validity is worked
 * out from those entries whenever it is asked for, so the two cannot disagree.
 */
#include "remote/workflow/WorkflowDtos.h"

#include <algorithm>

#include "core/text/Utf8.h"

namespace qzr::remote::workflow {

// True for an empty list, which is what `Validate` returns for a ticket without faults.
bool ValidationResult::IsValid() const {
    return std::all_of(Properties.begin(), Properties.end(),
                       [](const PropertyValidationResult& entry) { return entry.IsValid; });
}

Json WriteValue(const ValidationResult& value, ValidationResult*) {
    Json object = Json::object();
    object["Properties"] = signalling::WriteValue(value.Properties);
    object["IsValid"] = value.IsValid();
    return object;
}

// Takes only the entries. If "Properties" is missing or null, `value` keeps the entries it had;
// anything but an object is reported as the wrong kind.
void ReadValue(const Json& json, std::string_view key, ValidationResult& value, ValidationResult*) {
    if (!json.is_object()) {
        signalling::ThrowWrongKind(key, "an object");
    }
    if (const Json* entries = signalling::FindMember(json, "Properties"); entries && !entries->is_null()) {
        signalling::ReadValue(*entries, "Properties", value.Properties);
    }
}

}  // namespace qzr::remote::workflow

namespace qzr::remote::workflow {
namespace {

// Looks at the kind the value is held in and converts nothing. A code list value is held as an
// integer, so it shares that case.
bool Accepts(PropertyType type, const LooseValue& value) {
    switch (type) {
        case PropertyType::Text:
            return value.Get<std::string>() != nullptr;
        case PropertyType::Integer:
        case PropertyType::CodeList:
            return value.Get<std::int64_t>() != nullptr;
        case PropertyType::Decimal:
            return value.Get<Decimal>() != nullptr;
        case PropertyType::Date:
            return value.Get<DateTime>() != nullptr;
        default:
            return true;  // Unknown, and kinds this client does not know, take any value
    }
}

// `IsValid` stays at its default false, and this alone makes the whole result invalid.
PropertyValidationResult Failure(TemplateProperty property, ErrorType type, const char* message) {
    PropertyValidationResult entry;
    entry.Property = std::move(property);
    entry.ErrorType = type;
    entry.Message = message;
    return entry;
}

// Describes a ticket member that no template lists, so that it can be reported like a template
// property. It has no group, so its text starts with a slash: "/Base/Name: The field is required".
TemplateProperty BaseField(const char* name, PropertyType type) {
    TemplateProperty property;
    property.Name = name;
    property.Required = true;
    property.Type = type;
    return property;
}

}  // namespace

// Goes on after a failure, so the result names all faults at once. Ticket properties that the
// template does not list are not looked at.
ValidationResult TemplateDto::Validate(const TicketDto& ticket) const {
    ValidationResult result;
    if (!ticket.Name || ticket.Name->empty()) {
        result.Properties.push_back(
            Failure(BaseField("Base/Name", PropertyType::Text), ErrorType::Required, Message_Required));
    }
    // Ids start out at 0, which here counts as not filled in.
    if (ticket.ParentFolderId == 0) {
        result.Properties.push_back(Failure(BaseField("Base/ParentFolderId", PropertyType::Integer),
                                            ErrorType::Required, Message_Required));
    }
    if (ticket.OwnerAccountId == 0) {
        result.Properties.push_back(Failure(BaseField("Base/OwnerAccountId", PropertyType::Integer),
                                            ErrorType::Required, Message_Required));
    }
    // A template without groups checks the base fields only.
    for (const Group& group : Groups.value_or(std::vector<Group>{})) {
        for (const TemplateProperty& property : group.Properties) {
            const auto found = ticket.Properties.find(property.Name);
            // A null value counts as missing: it fails a required property and passes an optional
            // one, without a check of its type.
            if (found == ticket.Properties.end() || found->second.IsNull()) {
                if (property.Required) {
                    result.Properties.push_back(Failure(property, ErrorType::Required, Message_Required));
                }
            } else if (!Accepts(property.Type, found->second)) {
                result.Properties.push_back(Failure(property, ErrorType::InvalidType, Message_InvalidType));
            }
        }
    }
    return result;
}

// The pointer leads into `Groups` and is good only while the template lives and its groups stay
// unchanged.
const TemplateProperty* TemplateDto::GetProperty(std::string_view propertyName) const {
    if (!Groups) {
        return nullptr;
    }
    for (const Group& group : *Groups) {
        for (const TemplateProperty& property : group.Properties) {
            if (core::Utf8::EqualsIgnoreCase(property.Name, propertyName)) {
                return &property;
            }
        }
    }
    return nullptr;
}

std::string PropertyValidationResult::ToString() const {
    return Property.GroupId.value_or("") + "/" + Property.Name + ": " + Message;
}

// Each entry is preceded by a line break, so a failure text starts with an empty line. With one
// entry already invalid, the list prints all of them, valid ones too.
std::string ValidationResult::ToString() const {
    if (IsValid()) {
        return "OK";
    }
    std::string text;
    for (const PropertyValidationResult& entry : Properties) {
        text += '\n';
        text += entry.ToString();
    }
    return text;
}

}  // namespace qzr::remote::workflow
