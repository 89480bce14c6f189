#pragma once

#include <optional>

#include "engine/scene/Component.h"
#include "math/types/Color.h"

namespace qzr::sketches::items {

// The owner of one render object's colour: every colour and opacity change of an item reaches its render
// objects through it.
class ISketchItemMaterialBehaviour : public engine::Component {
public:
    virtual math::types::Color CurrentColor() const = 0;
    virtual void ChangeOpacity(float opacity) = 0;
    virtual void OverwriteBackupColor(const std::optional<math::types::Color>& color, bool keepOpacity) = 0;
    virtual void ResetTemporaryColor() = 0;
    virtual void SetColor(const std::optional<math::types::Color>& color, bool keepOpacity) = 0;
    virtual void SetTemporaryColor(const math::types::Color& color) = 0;
    // Whether the item's colour reaches this object and is read from it (a symbol's markers keep their own).
    virtual bool FollowsItemColor() const { return true; }
};

}  // namespace qzr::sketches::items
