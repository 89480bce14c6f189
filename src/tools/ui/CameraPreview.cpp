/*
 * Turns the camera controller's PreviewChanged events into a picture: Follow switches visibility
 * and fading, then Refresh queues a capture for the next frame. The capture borrows the view's own
 * camera, moves its container to the camera item, takes the picture and puts the container back.
 * The handles _refresh and _fading tell whether a routine is pending; each routine clears its own
 * handle so that a later request can start a new one.
 */
#include "tools/ui/CameraPreview.h"

#include <QPixmap>

#include "core/jobs/ExecutionController.h"
#include "core/time/Time.h"
#include "engine/scene/Transform.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "model/render/RenderController.h"
#include "shell/localization/ScriptLocalization.h"
#include "tools/animation/AnimatedCameraController.h"
#include "tools/ui/PrintingController.h"

namespace qzr::tools {

CameraPreview::CameraPreview(QWidget* parent) : QLabel(parent) {
    setObjectName("CameraPreview");
    setToolTip(QString::fromStdString(shell::ScriptLocalization::Animation_Editor::TT_CameraPreview()));
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::Box);
    setFixedHeight(DefaultHeight);
    hide();
    _resolution = core::ScopedSubscription<>(model::render::RenderController::OnResolutionChanged(),
                                             [this] { RenderController_OnResolutionChanged(); });
}

// Binding to none unsubscribes and stops both routines, which use this widget's members and must
// not resume after it is gone.
CameraPreview::~CameraPreview() {
    Bind(nullptr);
}

// Must not call Refresh: the capture itself sets the width, so it would queue another capture each
// frame.
void CameraPreview::SetWidth(int value) {
    setFixedWidth(std::max(1, value));
}

void CameraPreview::SetHeight(int value) {
    setFixedHeight(std::max(1, value));
    Refresh();
}

void CameraPreview::Bind(animation::AnimatedCameraController* control) {
    if (_control != nullptr) {
        _control->PreviewChanged.Unsubscribe(_changed);
    }
    core::ExecutionController::StopRoutine(_refresh);
    core::ExecutionController::StopRoutine(_fading);
    _refresh = {};
    _fading = {};
    _control = control;
    _changed = _control != nullptr ? _control->PreviewChanged.Subscribe([this] { Follow(); }) : 0;
    // With no active preview the label hides at once, without the fade that Follow uses.
    if (_control == nullptr || !_control->PreviewActive()) {
        _shown = false;
        hide();
        return;
    }
    Follow();
}

void CameraPreview::Follow() {
    const bool active = _control != nullptr && _control->PreviewActive();
    if (active && !_shown) {
        _shown = true;
        show();
        _fade.FadeIn();
    } else if (!active && _shown) {
        _shown = false;
        _fade.FadeOut();
    }
    // A fade that is already running is carried on by its routine, even when its direction has
    // just been reversed.
    if (_fade.Fading() && !_fading) {
        _fading = core::ExecutionController::StartRoutine(CoFade());
    }
    if (active) {
        Refresh();
    }
}

void CameraPreview::Refresh() {
    // One pending capture serves any number of requests, because it reads the item's place only
    // when it runs.
    if (_control == nullptr || !_control->PreviewActive() || _refresh) {
        return;
    }
    _refresh = core::ExecutionController::StartRoutine(CoRefreshResolution());
}

core::Routine CameraPreview::CoRefreshResolution() {
    // In a frame, with the device current.
    co_yield nullptr;
    // Cleared before the early return below, which would otherwise leave Refresh blocked for good.
    _refresh = {};
    animation::IAnimatableItem* item = _control != nullptr ? _control->CameraSketchItem() : nullptr;
    interaction::IMainCameraInterface* camera = _control != nullptr ? _control->MainCamera() : nullptr;
    const auto place = item != nullptr ? _control->ItemPlace(*item) : std::nullopt;
    if (camera == nullptr || !place) {
        co_return;
    }
    const auto [w, h] = model::render::RenderController::CurrentRenderResolution();
    // At a height of 120 and a resolution of 1920 x 1080 the width is 120 * 1920 / 1080 = 213.3,
    // cut to 213.
    SetWidth(static_cast<int>(static_cast<double>(Height()) * w / h));
    // The view's camera stands at the camera item for the one picture, then goes back.
    engine::Transform& container = camera->CameraContainer();
    const math::types::Vector3 position = container.position();
    const math::types::Quaternion rotation = container.rotation();
    container.setPosition(place->Position);
    container.setRotation(place->Rotation);
    // A failed capture must also put the container back, or the user's view would stay at the
    // camera item.
    try {
        _picture = ScreenshotBuilder::Capture(Width(), Height());
    } catch (...) {
        container.setPosition(position);
        container.setRotation(rotation);
        throw;
    }
    container.setPosition(position);
    container.setRotation(rotation);
    setPixmap(QPixmap::fromImage(_picture));
}

core::Routine CameraPreview::CoFade() {
    while (_fade.Fading()) {
        co_yield nullptr;
        // The _shown check keeps a preview visible that was switched on again during its fade-out.
        if (_fade.Step(core::Time::DeltaTime()) && !_shown) {
            hide();
        }
    }
    _fading = {};
}

}  // namespace qzr::tools
