#include "remote/workflow/WorkflowDtos.h"

#include <algorithm>

namespace qzr::remote::workflow {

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

void ReadValue(const Json& json, std::string_view key, ValidationResult& value, ValidationResult*) {
    if (!json.is_object()) {
        signalling::ThrowWrongKind(key, "an object");
    }
    if (const Json* entries = signalling::FindMember(json, "Properties"); entries && !entries->is_null()) {
        signalling::ReadValue(*entries, "Properties", value.Properties);
    }
}

}  // namespace qzr::remote::workflow
