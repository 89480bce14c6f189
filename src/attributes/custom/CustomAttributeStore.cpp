#include "attributes/custom/CustomAttributeStore.h"

#include "base/Errors.h"

namespace qzr::attributes {

void CheckAttributeSource(AttributeSource source) {
    if (source != AttributeSource::Default && source != AttributeSource::SorviPid) {
        throw base::KeyNotFoundError("The given key '" + std::to_string(static_cast<std::int32_t>(source)) +
                                     "' was not present in the dictionary.");
    }
}

void CustomAttributeStore::SetCustomAttributes(std::vector<std::shared_ptr<ICustomAttribute>> attributes) {
    _attributes = std::move(attributes);
    InitSourceAttributesToCustomAttributes();
    DefinitionChanged();
}

void CustomAttributeStore::InitSourceAttributesToCustomAttributes() {
    _sourceAttributesToCustomAttributes.clear();
    for (const auto& attribute : _attributes) {
        for (const auto& source : attribute->Definition().SourceDefinitions) {
            auto& users = _sourceAttributesToCustomAttributes[source.SourceAttribute];
            if (users.empty() || users.back() != attribute.get()) {
                users.push_back(attribute.get());
            }
        }
    }
}

void CustomAttributeStore::Register(const std::string& attributeName,
                                    const std::optional<std::string>& value) {
    InitSourceAttributesToCustomAttributes();
    auto it = _sourceAttributesToCustomAttributes.find(attributeName);
    if (it == _sourceAttributesToCustomAttributes.end() || !value) {
        return;
    }
    for (auto* attribute : it->second) {
        attribute->RegisterValue(*value);
    }
}

CustomAttributeRepositoryManager::CustomAttributeRepositoryManager() {
    for (auto source : AllAttributeSources) {
        _stores[source] = std::make_shared<CustomAttributeStore>(source);
    }
}

std::shared_ptr<CustomAttributeStore> CustomAttributeRepositoryManager::operator[](
    AttributeSource source) const {
    CheckAttributeSource(source);
    return _stores.at(source);
}

void CustomAttributeRepositoryManager::Replace(AttributeSource source,
                                               std::shared_ptr<CustomAttributeStore> store) {
    CheckAttributeSource(source);
    _stores[source] = std::move(store);
}

}  // namespace qzr::attributes
