/*
 * Maps camera height to a marker and a pointer position back to camera height, using the plant's
 * height range. Update keeps asking for that range until the minimum lies below the maximum, then
 * leaves it alone and just moves the marker. LineFor and SetLinePosition are inverse to each other
 * apart from clamping and the origin, bottom against centre, so a change to one needs the same
 * change in the other.
 */
#include "interaction/views/MinimapHeightRenderer.h"

#include <algorithm>

#include "core/services/InstanceLocator.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/views/FloorController.h"
#include "interaction/views/MiniMapRenderer.h"
#include "model/elements/MasterElementStorage.h"
#include "model/render/RenderController.h"

namespace qzr::interaction::views {

MinimapHeightRenderer::MinimapHeightRenderer(IMainCameraInterface* camera, LoadedModelServices model,
                                             MiniMapRenderer* map)
    : _camera(camera), _model(std::move(model)), _map(map) {
    // Registered on construction, so the bar can be found before its first Update.
    core::InstanceLocator::RegisterInstance<MinimapHeightRenderer>(this, false);
}

MinimapHeightRenderer::~MinimapHeightRenderer() {
    core::InstanceLocator::UnregisterInstance<MinimapHeightRenderer>(this);
}

void MinimapHeightRenderer::OnDestroy() {
    // The plant box job runs in this scope and must end before the component goes.
    _jobs.StopAndWait();
    core::InstanceLocator::UnregisterInstance<MinimapHeightRenderer>(this);
}

void MinimapHeightRenderer::SetHeightRange(float minimal, float maximal) {
    _minimalHeight = minimal;
    _maximalHeight = maximal;
}

float MinimapHeightRenderer::LineFor(float height) const {
    // A plant without height (none loaded yet, or a flat one) keeps the marker at the bottom.
    if (!Known()) {
        return 0.0F;
    }
    // A camera below the plant counts as standing at its bottom.
    const float h = std::max(height, _minimalHeight);
    // For a range of 0 to 20 and a bar of 50, height 10 gives 12.5 and height 20 gives 25, the
    // middle.
    const float y = AreaHeight * ((h - _minimalHeight) / (_maximalHeight - _minimalHeight) * 0.5F);
    // The inner max keeps the upper limit from dropping below 0 on a bar shorter than one unit, as
    // clamp requires.
    return std::clamp(y, 0.0F, std::max(AreaHeight - 1.0F, 0.0F));
}

void MinimapHeightRenderer::Update() {
    if (!Known()) {
        const auto* elements = LoadedModelServices::Ask(_model.Elements);
        bool any = false;
        if (elements != nullptr) {
            // One element is enough to know that a plant is loaded, so the loop stops at the
            // first.
            for ([[maybe_unused]] const auto& id : elements->AllThreeDElements()) {
                any = true;
                break;
            }
        }
        // The box of a large plant takes a worker a few frames.
        if (any && FloorController::PreparePlantBounds(_jobs)) {
            const math::types::Bounds plant = FloorController::GetPlantBounds();
            SetHeightRange(plant.min().y, plant.max().y);
        }
    }
    if (const auto* camera = _camera) {
        _linePosition = LineFor(camera->Position().y);
    }
}

void MinimapHeightRenderer::SetLinePosition(float localY) {
    auto* camera = _camera;
    if (camera == nullptr || !Known()) {
        return;
    }
    const float half = AreaHeight * 0.5F;
    // For the same range and bar, localY -25 gives 0, the centre 20 and +25 gives 40.
    const float height = _minimalHeight + (localY + half) / half * (_maximalHeight - _minimalHeight);
    math::types::Vector3 position = camera->Position();
    position.y = height;
    camera->SetPosition(position);
    // Set at once so the marker does not wait for the next Update.
    _linePosition = LineFor(height);
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
}

void MinimapHeightRenderer::OnPointerEnter() {
    if (auto* map = _map) {
        map->OnPointerEnter();
    }
}

void MinimapHeightRenderer::OnPointerExit() {
    if (auto* map = _map) {
        map->OnPointerExit();
    }
}

}  // namespace qzr::interaction::views
