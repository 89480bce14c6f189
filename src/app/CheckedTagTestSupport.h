#pragma once

// A custom attribute for the tests: "<tag>-checked" for every element with a Tag.

#include <optional>
#include <string>

#include "attributes/custom/CustomAttributeStore.h"

namespace qzr::app::test {

class CheckedTag final : public attributes::ICustomAttribute {
public:
    CheckedTag() {
        _definition.Name = "Checked tag";
        _definition.SourceDefinitions = {{"tag"}};
    }
    const attributes::CustomAttributeDefinition& Definition() const override { return _definition; }
    std::optional<std::string> GetCustomValue(const std::optional<std::string>& source,
                                              const model::elements::ElementIdentifier&) const override {
        return source ? std::optional<std::string>(*source + "-checked") : std::nullopt;
    }

private:
    attributes::CustomAttributeDefinition _definition;
};

}  // namespace qzr::app::test
