/*
 * Keeps an item's attributes as one value provider per key. CreateAttribute adds providers, Set
 * changes only existing ones, and Get and Serialize copy the values out. Each provider holds the
 * store it was made with, and RegisterCustomValue turns a stored value into the ValueStored event.
 */
#include "sketches/properties/SketchProperties.h"

#include <memory>
#include <utility>

namespace qzr::sketches::properties {

// --- Attribute store --------------------------------------------------------------------------------

attributes::AttributeValues SketchItemAttributeStore::Get() const {
    attributes::AttributeValues values;
    for (const auto& [key, provider] : _attributes) {
        values.insert_or_assign(key, provider->Value());
    }
    return values;
}

// An unknown key is ignored without a message; call CreateAttribute first.
void SketchItemAttributeStore::Set(const std::string& key, const std::optional<std::string>& value) {
    if (IAttributeValueProvider* attribute = Find(key)) {
        attribute->SetValue(value);
    }
}

IAttributeValueProvider& SketchItemAttributeStore::CreateAttribute(const std::string& key) {
    if (IAttributeValueProvider* found = Find(key)) {
        return *found;
    }
    auto provider = std::make_shared<attributes::AttributeValueProvider>(*this, key);
    // Taken before the move, which leaves the shared pointer empty.
    IAttributeValueProvider& made = *provider;
    _attributes.insert_or_assign(key, std::move(provider));
    return made;
}

attributes::AttributeValues SketchItemAttributeStore::Serialize() const {
    attributes::AttributeValues values;
    for (const auto& [key, provider] : _attributes) {
        if (!provider->SerializeDisabled()) {
            values.insert_or_assign(key, provider->Value());
        }
    }
    return values;
}

// Listeners get only the key and must read the value themselves.
void SketchItemAttributeStore::RegisterCustomValue(const std::string& key,
                                                   const std::optional<std::string>&) {
    ValueStored.Invoke(key);
}

IAttributeValueProvider* SketchItemAttributeStore::Find(const std::string& key) const {
    const auto found = _attributes.find(key);
    return found == _attributes.end() ? nullptr : found->second.get();
}

bool SketchItemAttributeStore::TryRemoveAttribute(const std::string& key) {
    const auto found = _attributes.find(key);
    if (found == _attributes.end()) {
        return false;
    }
    // Keeps the provider alive, so references handed out by CreateAttribute stay valid. Creating
    // the key again makes a different provider.
    _removed.push_back(found->second);
    _attributes.erase(key);
    return true;
}

}  // namespace qzr::sketches::properties
