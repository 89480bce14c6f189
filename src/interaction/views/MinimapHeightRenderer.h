#pragma once

// The height bar beside the minimap: a marker shows how high the camera is above the bottom of the
// plant (the plant's height range fills the lower half of the bar, up to twice the range above the
// bottom the upper half), and a click or drag on the bar sets the camera's height. The window's bar
// draws the marker and hands the pointer back; entering or leaving the bar counts as entering or leaving
// the minimap.

#include <limits>

#include "core/jobs/JobScope.h"
#include "engine/scene/Component.h"
#include "interaction/camera/LoadedModelServices.h"

namespace qzr::interaction {
class IMainCameraInterface;
}

namespace qzr::interaction::views {

class MiniMapRenderer;

class MinimapHeightRenderer final : public engine::Component {
public:
    // `camera`: the main camera the installer hands in, `map` the minimap beside the bar (each null
    // without one); both outlive the component.
    MinimapHeightRenderer(IMainCameraInterface* camera, LoadedModelServices model,
                          MiniMapRenderer* map = nullptr);
    ~MinimapHeightRenderer() override;

    // The bar's height in user-interface units; its pivot is its centre.
    float AreaHeight = 50.0F;

    // The marker's distance from the bar's bottom, 0 .. AreaHeight - 1.
    float LinePosition() const { return _linePosition; }
    float MinimalHeight() const { return _minimalHeight; }
    float MaximalHeight() const { return _maximalHeight; }
    // Takes the plant's lowest and highest point (the plant's box); tests set them.
    void SetHeightRange(float minimal, float maximal);
    // The marker for a camera at scene height `height`.
    float LineFor(float height) const;
    // Moves the main camera to the height that `localY` (user-interface units from the bar's centre, up)
    // stands for; its x and z stay.
    void SetLinePosition(float localY);
    void OnPointerEnter();
    void OnPointerExit();

protected:
    void Update() override;
    void OnDestroy() override;

private:
    IMainCameraInterface* _camera;
    LoadedModelServices _model;
    MiniMapRenderer* _map;
    bool Known() const { return _minimalHeight < _maximalHeight; }

    float _minimalHeight = std::numeric_limits<float>::max();
    float _maximalHeight = -std::numeric_limits<float>::max();
    float _linePosition = 0.0F;
    // Works out the plant's box on a worker.
    core::JobScope _jobs;
};

}  // namespace qzr::interaction::views
