#pragma once

// Menu widgets of the camera: the camera position picker (the camera's position and view target as six
// numbers in engineering coordinates and the user's unit, and a button that moves the camera there) and
// the clipping plane range slider (the near and far clip distances on one pair of handles, on a square
// root scale so that short distances get more of its length).

#include <QPointer>

#include <array>
#include <cstdint>

#include "core/state/GuiStateHandler.h"
#include "engine/scene/Component.h"
#include "shell/ModelSources.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QWidget;

namespace qzr::interaction {
class IMainCameraInterface;
}

namespace qzr::shell {

class CameraPositionPicker final : public engine::Component {
public:
    // CamX, CamY, CamZ, TargetX, TargetY, TargetZ, bound to the keys CamX to CamTargetZ; they show and
    // move `camera`, the main camera (none: nothing shows or moves), which outlives the component.
    // The keys are those of `guiState`.
    CameraPositionPicker(std::array<QLineEdit*, 6> inputs, QPushButton* apply,
                         interaction::IMainCameraInterface* camera, GuiStateSource guiState);

    void InitializePosition();
    void ApplyStoredPosition();
    // Shows the length (metres) in the user's unit and stores it under the input's key.
    void SetValue(int input, double value);

protected:
    void Start() override;

private:
    interaction::IMainCameraInterface* _camera;
    GuiStateSource _guiState;
    std::array<QPointer<QLineEdit>, 6> _inputs;
};

class ClippingPlaneRangeSlider final : public engine::Component {
public:
    // The clip planes are the keys NearClipPlane and FarClipPlane of `guiState`.
    ClippingPlaneRangeSlider(QSlider* lower, QSlider* upper, QLabel* nearDisplay, QLabel* farDisplay,
                             GuiStateSource guiState);

    // The slider's limits, in slider positions.
    std::int32_t LowerLimit = 0;
    std::int32_t UpperLimit = 10000;

    std::int32_t ToInternalValue(float distance) const;
    float FromInternalValue(std::int32_t position) const;
    void OnChange();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void OnGuiStateChanged(const core::GuiStateChangedEventArgs& args);

    QPointer<QSlider> _lower;
    QPointer<QSlider> _upper;
    QPointer<QLabel> _nearDisplay;
    QPointer<QLabel> _farDisplay;
    GuiStateSource _guiState;
    bool _silent = false;
};

// Builds both into `parent` (whose layout they join), their components under `object`, bound to the keys of
// `guiState`.
void CreateCameraWidgets(QWidget* parent, engine::SceneObject* object,
                         interaction::IMainCameraInterface* camera, const GuiStateSource& guiState);

}  // namespace qzr::shell
