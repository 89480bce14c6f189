#pragma once

// An item of an animation that keeps its own attributes: the animated camera of the editor (its
// "Position X/Y/Z" and "Rotation X/Y/Z" in engineering coordinates and degrees), and items made in tests.

#include <memory>
#include <string>

#include "attributes/changeable/ElementAttributeStore.h"
#include "core/ids/Guid.h"
#include "tools/animation/AnimationTimeline.h"

namespace qzr::tools::animation {

// Attributes by name, without a repository behind them.
class ItemAttributeStore final : public attributes::IElementAttributeProvider {
public:
    explicit ItemAttributeStore(attributes::ElementIdentifier element = {}) : _objectId(element) {}

    const attributes::ElementIdentifier& ObjectId() const override { return _objectId; }
    attributes::AttributeValues Get() const override;
    // A key the store lacks is made.
    void Set(const std::string& key, const std::optional<std::string>& value) override;
    attributes::IAttributeValueProvider& CreateAttribute(const std::string& key) override;
    const attributes::AttributeProviderMap& Attributes() const override { return _attributes; }
    attributes::AttributeSource GetAttributeSource() const override {
        return attributes::AttributeSource::Default;
    }
    attributes::AttributeValues Serialize() const override { return Get(); }
    void RegisterCustomValue(const std::string&, const std::optional<std::string>&) override {}
    void Delete(const attributes::IAttributeValueProvider& provider) override;

private:
    attributes::ElementIdentifier _objectId;
    attributes::AttributeProviderMap _attributes;
};

class AnimatableItem final : public IAnimatableItem {
public:
    AnimatableItem(core::Guid uid, std::string name, std::string label = {})
        : _uid(uid), _name(std::move(name)), _label(std::move(label)) {}

    core::Guid Uid() const override { return _uid; }
    std::string Name() const override { return _name; }
    void SetName(const std::string& name) override { _name = name; }
    std::string Label() const override { return _label.empty() ? _name : _label; }
    ItemAttributeStore& Attributes() override { return _attributes; }

    // The camera item: "AnimatedCamera" with the variant "Camera", at the given place.
    static std::unique_ptr<AnimatableItem> MakeCamera(const core::Guid& uid,
                                                      const std::array<double, 6>& place);

private:
    core::Guid _uid;
    std::string _name;
    std::string _label;
    ItemAttributeStore _attributes;
};

}  // namespace qzr::tools::animation
