#pragma once

// The services besides the colour controllers that decide an element's colour in the 3D view. Each one
// registers itself under its interface in the service locator; the mesh controller asks those present, in
// a fixed order, and skips the rule of any that is missing.

#include <optional>

#include "math/types/Color.h"
#include "math/types/Color32.h"
#include "model/ids/ElementIdentifier.h"

namespace qzr::model::render {

// The custom attributes of the model while the user edits them: unmarked elements go to the background.
class ICustomAttributeEditing {
public:
    virtual ~ICustomAttributeEditing() = default;
    virtual bool IsInEditingMode() const = 0;
    virtual bool IsMarked(const elements::ElementIdentifier& element) const = 0;
};

// The elements along a traced line, shown in the line's highlight colour.
class ILineTrackingColors {
public:
    virtual ~ILineTrackingColors() = default;
    virtual bool IsAffected(const elements::ElementIdentifier& element) const = 0;
    virtual math::types::Color32 LineHighlightColor() const = 0;
};

// Centres of gravity: while shown, every element takes the colour of its share.
class ICenterOfGravityColors {
public:
    virtual ~ICenterOfGravityColors() = default;
    virtual bool ShowCOG() const = 0;
    virtual math::types::Color GetCenterOfGravityColor(const elements::ElementIdentifier& element) const = 0;
};

// Colours by a custom attribute's value; an element without one goes to the background.
class ICustomAttributeDefaultColors {
public:
    virtual ~ICustomAttributeDefaultColors() = default;
    virtual bool IsEnabled() const = 0;
    virtual std::optional<math::types::Color> GetColor(const elements::ElementIdentifier& element) const = 0;
};

}  // namespace qzr::model::render
