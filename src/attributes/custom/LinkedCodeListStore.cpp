/*
 * Keeps a list of callbacks by attribute key and calls the ones whose key matches that of a
 * changed attribute. Register hands out the shared pointer that Deregister needs later, since
 * registrations are told apart by pointer and not by key.
 */
#include "attributes/custom/LinkedCodeListStore.h"

#include <algorithm>
#include <utility>

#include "core/text/Utf8.h"

namespace qzr::attributes {

std::shared_ptr<LinkedCodeListStore::Registration> LinkedCodeListStore::Register(
    std::string attributeKey, std::function<void(const std::string&)> callback) {
    auto registration =
        std::make_shared<Registration>(Registration{std::move(attributeKey), std::move(callback)});
    _valueChangeRegistrations.push_back(registration);
    return registration;
}

void LinkedCodeListStore::Deregister(const std::shared_ptr<Registration>& registration) {
    std::erase(_valueChangeRegistrations, registration);
}

void LinkedCodeListStore::Notify(const std::string& changerAttributeKey) {
    const std::string key = core::Utf8::ToLowerInvariant(changerAttributeKey);
    std::vector<std::shared_ptr<Registration>> called;
    for (const auto& registration : _valueChangeRegistrations) {
        if (core::Utf8::ToLowerInvariant(registration->AttributeKey) == key) {
            called.push_back(registration);
        }
    }
    // Callbacks may change the member vector, which would invalidate an iterator over it. `called`
    // holds shared pointers of its own, so a registration withdrawn midway stays alive while its
    // callback runs.
    for (const auto& registration : called) {
        // One that an earlier callback withdrew is not called.
        if (std::find(_valueChangeRegistrations.begin(), _valueChangeRegistrations.end(), registration) !=
            _valueChangeRegistrations.end()) {
            registration->CallbackAction(changerAttributeKey);
        }
    }
}

}  // namespace qzr::attributes
