#include "shared/api/ChangeSet.h"

#include <string>

#include "base/Errors.h"
#include "shared/api/CustomAttributeSourceDefinition.h"
#include "shared/api/JsonFields.h"

namespace qzr::shared::ApiModel {

using detail::Get;
using detail::Put;

namespace {

// A member looked up in an array or a number finds nothing: such a text would read as no changes.
void RequireObject(const core::OrderedJson& json, const char* what) {
    if (!json.is_object()) {
        throw base::FormatError(std::string(what) + " is a JSON object, not " + json.type_name());
    }
}

}  // namespace

void from_json(const core::OrderedJson& json, ChangeSetLine& value) {
    RequireObject(json, "A changeset line");
    Get(json, "Id", value.Id);
    Get(json, "SourceValue", value.SourceValue);
    Get(json, "CustomValue", value.CustomValue);
    Get(json, "User", value.User);
    Get(json, "Timestamp", value.Timestamp);
    Get(json, "IsSessionChange", value.IsSessionChange);
}

void to_json(core::OrderedJson& json, const ChangeSetLine& value) {
    json = core::OrderedJson::object();
    Put(json, "Id", value.Id);
    Put(json, "SourceValue", value.SourceValue);
    Put(json, "CustomValue", value.CustomValue);
    Put(json, "User", value.User);
    Put(json, "Timestamp", value.Timestamp);
    Put(json, "IsSessionChange", value.IsSessionChange);
}

void from_json(const core::OrderedJson& json, ChangeSet& value) {
    RequireObject(json, "A changeset");
    Get(json, "Changes", value.Changes);
}

void to_json(core::OrderedJson& json, const ChangeSet& value) {
    json = core::OrderedJson::object();
    Put(json, "Changes", value.Changes);
}

void from_json(const core::OrderedJson& json, CustomAttributeSourceDefinition& value) {
    Get(json, "Id", value.Id);
    Get(json, "SourceAttribute", value.SourceAttribute);
    Get(json, "Filter", value.Filter);
    Get(json, "DefaultValue", value.DefaultValue);
}

void to_json(core::OrderedJson& json, const CustomAttributeSourceDefinition& value) {
    json = core::OrderedJson::object();
    Put(json, "Id", value.Id);
    Put(json, "SourceAttribute", value.SourceAttribute);
    Put(json, "Filter", value.Filter);
    Put(json, "DefaultValue", value.DefaultValue);
}

}  // namespace qzr::shared::ApiModel
