#pragma once

// The picture-in-picture view of the animated camera in the animation editor: the 3D view drawn from the
// camera item's place into a picture Height pixels high and as wide as the view's render resolution keeps
// its aspect, drawn again whenever the camera item moves and when the resolution changes. A QLabel shows
// it; it fades in when the camera's preview is switched on and fades out before it hides
// (SimpleFadeController, over frame time).

#include <QImage>
#include <QLabel>

#include "core/jobs/ExecutionController.h"
#include "core/jobs/Routine.h"
#include "core/messages/Event.h"
#include "shell/ui/PopupDialog.h"

namespace qzr::tools {

namespace animation {
class AnimatedCameraController;
}

class CameraPreview final : public QLabel {
public:
    static constexpr int DefaultHeight = 120;

    explicit CameraPreview(QWidget* parent);
    ~CameraPreview() override;

    int Width() const { return width(); }
    int Height() const { return height(); }
    // Setting the height draws the picture again; the width alone does not.
    void SetWidth(int value);
    void SetHeight(int value);

    bool Shown() const { return _shown; }
    // Follows the camera controller (none: nothing is shown); it outlives the binding.
    void Bind(animation::AnimatedCameraController* control);
    void RenderController_OnResolutionChanged() { Refresh(); }
    // Draws the picture again in the next frame.
    void Refresh();

    // The picture shown (null before the first).
    const QImage& Picture() const { return _picture; }
    shell::SimpleFadeController& Fade() { return _fade; }

private:
    void Follow();
    core::Routine CoRefreshResolution();
    core::Routine CoFade();

    animation::AnimatedCameraController* _control = nullptr;
    core::Event<>::Token _changed = 0;
    core::ScopedSubscription<> _resolution;
    shell::SimpleFadeController _fade{this};
    QImage _picture;
    core::RoutineHandle _refresh;
    core::RoutineHandle _fading;
    // Shown or fading in (not fading out).
    bool _shown = false;
};

}  // namespace qzr::tools
