/*
 * Turns each box into global shader values and then asks the render controller for a new picture.
 * The global switch decides whether a slot counts as on, while the optional box on the object only
 * remembers what was last set. The setters and the disabling methods change both together, so the
 * two agree as long as changes go through them.
 */
#include "model/render/GraphicsClipping.h"

#include "engine/render/Shader.h"
#include "model/render/RenderController.h"

namespace qzr::model::render {

namespace {

// Shared by all four changes, so that a new clipping state shows without waiting for the camera to
// move.
void RequestUpdate() {
    RenderController::ForceScreenUpdate(RenderController::UpdateType::Responsive);
}

}  // namespace

// Reads the shader's switch, not VolumeBounds, so assigning that field directly does not change
// the answer.
bool GraphicsClipping::IsVolumeClippingEnabled() const {
    return engine::Shader::GetGlobalInt(VolumeClippingSwitch) != 0;
}

bool GraphicsClipping::IsInvertedVolumeClippingEnabled() const {
    return engine::Shader::GetGlobalInt(InvertedVolumeClippingSwitch) != 0;
}

void GraphicsClipping::ClipVolume(const math::types::Bounds& bounds) {
    VolumeBounds = bounds;
    const math::types::Vector3 min = bounds.min();
    const math::types::Vector3 max = bounds.max();
    engine::Shader::SetGlobalFloat(_volumeClippingMinX, min.x);
    engine::Shader::SetGlobalFloat(_volumeClippingMinY, min.y);
    engine::Shader::SetGlobalFloat(_volumeClippingMinZ, min.z);
    engine::Shader::SetGlobalFloat(_volumeClippingMaxX, max.x);
    engine::Shader::SetGlobalFloat(_volumeClippingMaxY, max.y);
    engine::Shader::SetGlobalFloat(_volumeClippingMaxZ, max.z);
    engine::Shader::SetGlobalInt(VolumeClippingSwitch, 1);
    RequestUpdate();
}

// Leaves the other slot alone, so both can be on: with clipping from x = 0 to 10 and an inverted
// box from 4 to 6, the model is drawn between 0 and 4 and between 6 and 10.
void GraphicsClipping::ClipInvertedVolume(const math::types::Bounds& bounds) {
    InvertedBounds = bounds;
    const math::types::Vector3 min = bounds.min();
    const math::types::Vector3 max = bounds.max();
    engine::Shader::SetGlobalFloat(_invertedVolumeClippingMinX, min.x);
    engine::Shader::SetGlobalFloat(_invertedVolumeClippingMinY, min.y);
    engine::Shader::SetGlobalFloat(_invertedVolumeClippingMinZ, min.z);
    engine::Shader::SetGlobalFloat(_invertedVolumeClippingMaxX, max.x);
    engine::Shader::SetGlobalFloat(_invertedVolumeClippingMaxY, max.y);
    engine::Shader::SetGlobalFloat(_invertedVolumeClippingMaxZ, max.z);
    engine::Shader::SetGlobalInt(InvertedVolumeClippingSwitch, 1);
    RequestUpdate();
}

void GraphicsClipping::DisableVolumeClipping() {
    VolumeBounds.reset();
    engine::Shader::SetGlobalInt(VolumeClippingSwitch, 0);
    RequestUpdate();
}

void GraphicsClipping::DisableInvertedVolumeClipping() {
    InvertedBounds.reset();
    engine::Shader::SetGlobalInt(InvertedVolumeClippingSwitch, 0);
    RequestUpdate();
}

}  // namespace qzr::model::render
