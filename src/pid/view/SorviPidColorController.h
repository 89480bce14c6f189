#pragma once

// The colouring of the P&ID sheets' elements by a custom attribute. While it is on, the elements of a
// sheet take the styles the controller gives them. The sheets find the controller in the service
// locator; without one, or while it is off, they keep their own colours.

#include <optional>
#include <string>
#include <unordered_map>

#include "core/messages/Event.h"
#include "model/ids/ElementIdentifier.h"
#include "pid/repositories/DisplayStyle.h"

namespace qzr::pid {

class ISorviPidColorController {
public:
    virtual ~ISorviPidColorController() = default;
    // Colouring by a custom attribute is on.
    virtual bool IsEnabled() const = 0;
    // The style of the element while colouring is on; none when the attribute gives it no colour.
    virtual std::optional<DisplayStyle> GetColor(const model::elements::ElementIdentifier& id) const = 0;
};

// Off until an attribute's colours are given; `Reset` turns it off again.
class SorviPidColorController final : public ISorviPidColorController {
public:
    using ColorMap = std::unordered_map<model::elements::ElementIdentifier, DisplayStyle>;

    bool IsEnabled() const override { return _currentAttribute.has_value(); }
    std::optional<DisplayStyle> GetColor(const model::elements::ElementIdentifier& id) const override;

    // Colours the sheets by `attribute`, with the style of each element that has one.
    void ColorBy(std::string attribute, ColorMap colors);
    void Reset();
    const std::optional<std::string>& CurrentAttribute() const { return _currentAttribute; }

    // Raised when colouring starts, changes or ends; the open sheets apply their colours again.
    core::Event<>& OnColorsChanged() { return _colorsChanged; }

private:
    std::optional<std::string> _currentAttribute;
    ColorMap _colors;
    core::Event<> _colorsChanged;
};

}  // namespace qzr::pid
