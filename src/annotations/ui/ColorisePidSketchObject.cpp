/*
 * Hands the colour panel's edits to the active sketch and works out the one colour to show for it.
 * Both change handlers and the reset end in ChangeColor, which looks the active sketch up anew at
 * each call, so no sketch is kept between edits. Start and OnDestroy guard the selection
 * subscription with one flag, so repeating either does no harm.
 */
#include "annotations/ui/ColorisePidSketchObject.h"

#include "annotations/sheets/PIDSketchObject.h"
#include "pid/repositories/DrawingState.h"
#include "pid/sketch/BaseSketchItem.h"
#include "pid/sketch/SketchConfiguration.h"

namespace qzr::annotations {

ColorisePidSketchObject::ColorisePidSketchObject(
    std::function<const pid::sketch::SorviPidSketchController*()> sketches)
    : _sketches(std::move(sketches)) {}

ColorisePidSketchObject::~ColorisePidSketchObject() {
    // The subscribed callback holds `this`, so it must be gone before the object is.
    OnDestroy();
}

void ColorisePidSketchObject::Start() {
    if (!_subscribed) {
        _selectionToken = pid::DrawingState::OnSelectionChanged().Subscribe(
            [this](const pid::ElementsChangedEventArgs&) { RaiseOnSourceColorChangedEvent(); });
        _subscribed = true;
    }
}

void ColorisePidSketchObject::OnDestroy() {
    if (_subscribed) {
        pid::DrawingState::OnSelectionChanged().Unsubscribe(_selectionToken);
        _subscribed = false;
    }
}

math::types::Color ColorisePidSketchObject::GetSourceColor() {
    const math::types::Color white(1, 1, 1, 1);
    const pid::sketch::SorviPidSketchController* configs = _sketches ? _sketches() : nullptr;
    if (configs == nullptr) {
        return white;
    }
    // Compares each item with the one before it: red, red, blue ends in white at the third. Layers
    // are skipped, so their colour never counts against the items'.
    std::optional<math::types::Color> shared;
    for (const pid::sketch::BaseSketchItem* item : configs->GetItemsOfSelectedSketch()) {
        if (item->Type == pid::sketch::SketchItemType::SorviPidLayer) {
            continue;
        }
        if (shared && !(*shared == item->Color)) {
            return white;
        }
        shared = item->Color;
    }
    return shared.value_or(white);
}

void ColorisePidSketchObject::ChangeColor(const std::optional<math::types::Color>& color, float opacity) {
    if (const auto& sketch = PIDSketchObject::ActivePIDSketchObject()) {
        sketch->ChangeSketchColor(color, opacity);
    }
}

// The preview flag is not looked at: a previewed colour is applied just as a final one.
void ColorisePidSketchObject::OnColorChange(const std::optional<math::types::Color>& color, bool) {
    if (!color) {
        OnResetClicked();
        return;
    }
    ChangeColor(color, 1.0F);
}

void ColorisePidSketchObject::OnOpacityChange(float opacity, bool) {
    ChangeColor(std::nullopt, opacity);
}

void ColorisePidSketchObject::OnResetClicked() {
    ChangeColor(std::nullopt, 1.0F);
}

}  // namespace qzr::annotations
