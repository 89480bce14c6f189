#include "pid/view/SorviPidDeactivationHandler.h"

#include <vector>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "pid/view/SorviPidLinePath.h"

namespace qzr::pid {

SorviPidDeactivationHandler::SorviPidDeactivationHandler() {
    ElementHighlighter = sceneObject().GetComponentInChildren<SorviPidElementHighlighter>(true);
}

void SorviPidDeactivationHandler::DestroyAllTextMarker() {
    SorviPidElementContainer* container =
        ElementHighlighter != nullptr ? ElementHighlighter->Container() : nullptr;
    if (container == nullptr) {
        return;
    }
    // A copy: each removal changes the container's list.
    const std::vector<SorviPidLinePath*> markers = container->AllTextmarker();
    for (SorviPidLinePath* marker : markers) {
        container->RemoveTextmarker(marker);
        engine::Destroy(&marker->sceneObject());
    }
}

}  // namespace qzr::pid
