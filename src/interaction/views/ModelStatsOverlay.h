#pragma once

// The developer overlay of the 3D view: frame time, resolution, selection, triangle and object counts,
// camera data and the load percentage, switched on and off by Left Shift + Caps Lock + S. The component
// builds the text (at once when switched on, then at most once a second); the window shows it over the
// view while ShowStats is set. The same component drives the fill of the loading circle from the model's
// load percentage.

#include <string>

#include "engine/scene/Component.h"
#include "interaction/camera/LoadedModelServices.h"
#include "interaction/selection/Selection.h"

namespace qzr::interaction {
class IMainCameraInterface;
}

namespace qzr::interaction::views {

class ModelStatsOverlay final : public engine::Component {
public:
    // `camera`: the main camera the installer hands in (null without one); it outlives the component.
    // Reports `camera` and the element selected in `selection` (none: no element).
    ModelStatsOverlay(IMainCameraInterface* camera, Selection* selection, LoadedModelServices model)
        : _camera(camera), _selection(selection), _model(std::move(model)) {}
    ~ModelStatsOverlay() override;

    const std::string& Text() const { return _text; }
    float SmoothedFrameTime() const { return deltaTime; }
    // The loading circle's filled part, 0 .. 1: the load percentage as of this frame.
    float LoadingCircleThreshold() const { return _loadingCircleThreshold; }
    // Flips the statistics on or off and rebuilds the text in this frame.
    void Toggle();
    // The text as it stands now.
    std::string BuildText() const;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    IMainCameraInterface* _camera;
    SelectionHandle _selection;
    LoadedModelServices _model;
    float deltaTime = 0.0F;
    double _lastUpdate = 0.0;
    float _loadingCircleThreshold = 0.0F;
    std::string _text;
};

}  // namespace qzr::interaction::views
