#pragma once

// The colouring of the P&ID sheets' elements by a code-list custom attribute of the sheets' store. While
// it is on, every element of an open sheet takes the colour and line-width factor of its custom value.
// The sheets find the controller in the service locator; without one, or while it is off, they keep their
// own colours.

#include <memory>
#include <optional>

#include "attributes/customattributes/CustomAttributeColorController.h"
#include "core/messages/Event.h"
#include "model/ids/ElementIdentifier.h"
#include "pid/repositories/DisplayStyle.h"

namespace qzr::pid {

class SorviPidRepository;

class ISorviPidColorController {
public:
    virtual ~ISorviPidColorController() = default;
    // Colouring by a custom attribute is on.
    virtual bool IsEnabled() const = 0;
    // The style of the element while colouring is on; none when the attribute gives it no colour.
    virtual std::optional<DisplayStyle> GetColor(const model::elements::ElementIdentifier& id) const = 0;
};

// Off until `ColorBy` is given an attribute with colours; `Reset` turns it off again.
class SorviPidColorController final : public attributes::AbstractColorController,
                                      public ISorviPidColorController {
public:
    // `sheets` (none: no sheet) applies its styles again after each change.
    SorviPidColorController(std::shared_ptr<attributes::CustomAttributeStore> store,
                            std::weak_ptr<SorviPidRepository> sheets);

    bool IsEnabled() const override { return AbstractColorController::IsEnabled(); }
    std::optional<DisplayStyle> GetColor(const model::elements::ElementIdentifier& id) const override;

    // Raised after each change of the colouring, once the open sheets applied their styles again.
    core::Event<>& OnColorsChanged() { return _colorsChanged; }

protected:
    void UpdateColors(bool resetColor) override;

private:
    std::weak_ptr<SorviPidRepository> _sheets;
    core::Event<> _colorsChanged;
};

}  // namespace qzr::pid
