/*
 * Writes custom values of single elements into the P&ID store, with a null sender and with
 * notification on. Copying reads a value under one source value and sets it under another, while
 * updating finds the source value in a map of saved values and then sets its pairs one by one.
 * Nothing is kept between calls.
 */
#include "attributes/customattributes/CustomAttributeUtilities.h"

#include "attributes/keys_and_sets/AttributeServices.h"

namespace qzr::attributes {

namespace {

CustomAttributeStore& SheetStore() {
    return *AttributeServices::CustomAttributes()[AttributeSource::SorviPid];
}

}  // namespace

void CustomAttributeUtilities::CopyCustomAttributeValues(const std::string& sourceAttributeName,
                                                         const ElementIdentifier& originalId,
                                                         const ElementIdentifier& newId,
                                                         const std::string& originalSourceValue,
                                                         const std::string& newSourceValue) {
    for (ICustomAttribute* attribute : SheetStore().SourceAttributeToCustomAttributes(sourceAttributeName)) {
        // An element without an edit still yields the attribute's default, which is then set on
        // the new element. With "Gas" on element 1 under "L-1", element 3 gets "Gas" under "L-1b".
        const auto value = attribute->GetCustomValue(originalSourceValue, originalId);
        if (value) {
            attribute->SetCustomValue(nullptr, newSourceValue, value, {newId}, true);
        }
    }
}

void CustomAttributeUtilities::SetCustomAttributeValues(const std::string&,
                                                        const ElementIdentifier& identifier,
                                                        const std::string& originalSourceValue,
                                                        const std::string& newValue,
                                                        const std::string& newValueKey) {
    if (const auto attribute = SheetStore().Find(newValueKey)) {
        attribute->SetCustomValue(nullptr, originalSourceValue, newValue, {identifier}, true);
    }
}

void CustomAttributeUtilities::UpdateCustomAttributes(
    const std::string& customAttributeName, const ElementIdentifier& identifier,
    const std::unordered_map<std::string, std::string>& customAttributes,
    const std::function<void()>& callback) {
    // This lookup is exact in letter case, unlike the search for attribute names in the store.
    const auto source = customAttributes.find(customAttributeName);
    if (source == customAttributes.end()) {
        if (callback) {
            callback();
        }
        return;
    }
    const std::string sourceValue = source->second;
    // The pair that holds the source value goes through as well and has no effect unless an
    // attribute bears its name. With SP_ID=42 and Status=Done, Status becomes "Done" for source
    // value "42".
    for (const auto& [key, value] : customAttributes) {
        SetCustomAttributeValues(value, identifier, sourceValue, value, key);
    }
}

}  // namespace qzr::attributes
