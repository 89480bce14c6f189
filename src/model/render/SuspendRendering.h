#pragma once

#include "core/messages/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "math/types/Vector3.h"
#include "model/render/QualityController.h"

namespace qzr::model::render {

// Lets the renderer go idle when nobody uses the program: rendering stays on for 5 seconds after every
// sign of activity (pointer movement over the focused window, scrolling, keys, touches, a requested
// picture, or ForceRunning), and otherwise the quality controller may slow the frame rate down.
class SuspendRendering : public engine::Component {
public:
    static constexpr double IgnoreStaticMousePositionAfter = 10.0;
    static constexpr double UnpauseTimeFrame = 5.0;

    // `quality`: the quality controller whose frame rate this slows down (nothing is slowed once it is
    // gone).
    explicit SuspendRendering(QualityController* quality);

    // Keeps rendering on for the next 5 seconds (a playing video calls it every frame).
    static void ForceRunning();

protected:
    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    engine::Ref<QualityController> _quality;
    math::types::Vector3 _lastMousePosition;
    double _forceRunningByMousePositionUntil = 0.0;
    core::Event<>::Token _rendered = 0;
};

}  // namespace qzr::model::render
