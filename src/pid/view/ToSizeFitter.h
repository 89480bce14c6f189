#pragma once

// A layout element that takes the size of another element, or of that element's text as the text wants
// to be laid out, never smaller than its minimum. It fits once, a second after it starts.

#include "core/jobs/ExecutionController.h"
#include "engine/scene/Component.h"
#include "math/types/Vector2.h"

namespace qzr::engine {
class RectTransform;
class TextGraphic;
}  // namespace qzr::engine

namespace qzr::pid {

class ToSizeFitter final : public engine::Component {
public:
    static constexpr double FitDelaySeconds = 1.0;

    ToSizeFitter();

    engine::RectTransform* ElementToTakeSizeFrom = nullptr;
    float MinimumXSize = 20.0F;
    float MinimumYSize = 10.0F;

    // Takes the source's size now (the fit step calls it).
    void Fit();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    core::Routine FitStep();

    math::types::Vector2 _storedElementSize{-1.0F, -1.0F};
    engine::RectTransform* _ownTransform = nullptr;
    engine::TextGraphic* _textToTakeSizeFrom = nullptr;
    core::RoutineHandle _fitting;
};

}  // namespace qzr::pid
