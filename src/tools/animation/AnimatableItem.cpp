/*
 * Stores attributes as shared providers under their keys, each made with a reference back to its
 * store, and builds the camera item out of six numbers, one for each entry of CameraAttributeKeys.
 */
#include "tools/animation/AnimatableItem.h"

#include "math/text/NumberText.h"

namespace qzr::tools::animation {

attributes::AttributeValues ItemAttributeStore::Get() const {
    attributes::AttributeValues values;
    for (const auto& [key, provider] : _attributes) {
        values.insert_or_assign(key, provider->Value());
    }
    return values;
}

void ItemAttributeStore::Set(const std::string& key, const std::optional<std::string>& value) {
    CreateAttribute(key).SetValue(value);
}

attributes::IAttributeValueProvider& ItemAttributeStore::CreateAttribute(const std::string& key) {
    auto it = _attributes.find(key);
    if (it != _attributes.end()) {
        return *it->second;
    }
    auto provider = std::make_shared<attributes::AttributeValueProvider>(*this, key);
    // The reference is taken before the pointer moves into the map, whose share then keeps the
    // provider alive.
    auto& result = *provider;
    _attributes.insert_or_assign(key, std::move(provider));
    return result;
}

void ItemAttributeStore::Delete(const attributes::IAttributeValueProvider& provider) {
    // Copied first, since the erase may destroy the very provider that was passed in.
    const std::string key = provider.AttributeKey();
    _attributes.erase(key);
}

std::unique_ptr<AnimatableItem> AnimatableItem::MakeCamera(const core::Guid& uid,
                                                           const std::array<double, 6>& place) {
    auto camera = std::make_unique<AnimatableItem>(uid, "AnimatedCamera", "Camera");
    for (std::size_t i = 0; i < 6; ++i) {
        // The cast holds because CreateAttribute puts nothing but AttributeValueProvider objects
        // into the map.
        auto& provider = static_cast<attributes::AttributeValueProvider&>(
            camera->Attributes().CreateAttribute(CameraAttributeKeys[i]));
        provider.Definition().Mode = attributes::CustomAttributeDataType::Numeric;
        provider.SetValueSilently(math::FormatDouble(place[i]));
    }
    return camera;
}

}  // namespace qzr::tools::animation
