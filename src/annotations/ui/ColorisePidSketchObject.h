#pragma once

// The colour target of the sketch open for editing: the colour panel of the sheet menu's sketch group
// shows the colour its items share and gives the sketch (its layer and items) the colour or opacity the
// user chooses. It reads the colour again after each selection change on a sheet.

#include <optional>

#include <functional>
#include "core/messages/Event.h"

#include "math/types/Color.h"
#include "shell/ui/ColorSetter.h"

namespace qzr::pid::sketch {
class SorviPidSketchController;
}

namespace qzr::annotations {

class ColorisePidSketchObject final : public shell::ColoriseObject {
public:
    // `sketches`: the sketches of the sheets (none while there is no model).
    explicit ColorisePidSketchObject(std::function<const pid::sketch::SorviPidSketchController*()> sketches);
    ~ColorisePidSketchObject() override;

    void OnColorChange(const std::optional<math::types::Color>& color, bool preview) override;
    void OnOpacityChange(float opacity, bool preview) override;
    void OnResetClicked() override;
    void OnResetAllClicked() override { OnResetClicked(); }
    // The colour every item of the sketch open for editing has; white when two differ or there is none.
    math::types::Color GetSourceColor() override;
    void ChangeColor(const std::optional<math::types::Color>& color, float opacity);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    std::function<const pid::sketch::SorviPidSketchController*()> _sketches;
    core::Event<>::Token _selectionToken = 0;
    bool _subscribed = false;
};

}  // namespace qzr::annotations
