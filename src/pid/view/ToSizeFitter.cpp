#include "pid/view/ToSizeFitter.h"

#include <algorithm>

#include "core/logging/IDebugLogger.h"
#include "engine/scene/SceneObject.h"
#include "engine/text/FontFace.h"
#include "engine/text/TextGraphic.h"
#include "engine/ui2d/RectTransform.h"

namespace qzr::pid {

ToSizeFitter::ToSizeFitter() = default;

void ToSizeFitter::Start() {
    if (ElementToTakeSizeFrom == nullptr) {
        core::Logger().LogError("Trying to use ToSizeFitter without elementToTakeSizeFrom...");
        setEnabled(false);
        return;
    }
    _ownTransform = GetComponent<engine::RectTransform>();
    _textToTakeSizeFrom = ElementToTakeSizeFrom->GetComponent<engine::TextGraphic>();
    _fitting = core::ExecutionController::StartRoutine(FitStep());
}

void ToSizeFitter::OnDestroy() {
    core::ExecutionController::StopRoutine(_fitting);
}

core::Routine ToSizeFitter::FitStep() {
    const core::OwnerToken alive = lifetimeToken();
    co_yield core::WaitForSeconds{FitDelaySeconds};
    if (core::OwnerAlive(alive) && !isDestroyed()) {
        Fit();
    }
}

void ToSizeFitter::Fit() {
    if (_ownTransform == nullptr || ElementToTakeSizeFrom == nullptr) {
        return;
    }
    math::types::Vector2 size;
    if (_textToTakeSizeFrom != nullptr) {
        const auto& face = _textToTakeSizeFrom->face();
        size = {
            _textToTakeSizeFrom->preferredWidth(),
            face ? face->lineHeight() * _textToTakeSizeFrom->fontSize() : _textToTakeSizeFrom->fontSize()};
    } else {
        const auto rect = ElementToTakeSizeFrom->rect();
        size = {rect.width, rect.height};
    }
    if (size == _storedElementSize) {
        return;
    }
    _ownTransform->SetSizeWithCurrentAnchors(
        {std::max(size.x, MinimumXSize), std::max(size.y, MinimumYSize)});
    _storedElementSize = size;
}

}  // namespace qzr::pid
