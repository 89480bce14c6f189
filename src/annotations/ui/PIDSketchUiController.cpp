/*
 * A click on the close button runs OnButtonClose, which looks up the active sketch at that moment,
 * hides it, clears its edited state and then switches off the UI value of the sketch objects
 * panel.
 */
#include "annotations/ui/PIDSketchUiController.h"

#include <QAbstractButton>

#include "annotations/sheets/PIDSketchObject.h"
#include "interaction/input/UiIds.h"
#include "shell/UIMapping.h"

namespace qzr::annotations {

PIDSketchUiController::PIDSketchUiController(QAbstractButton* closeSketch) : CloseSketch(closeSketch) {
    if (CloseSketch) {
        // The button is the connection's context, so the connection ends with it; the lifetime
        // token covers the other case, a button that outlives this controller.
        QObject::connect(CloseSketch, &QAbstractButton::clicked, CloseSketch,
                         [this, alive = lifetimeToken()] {
                             if (!alive.expired()) {
                                 OnButtonClose();
                             }
                         });
    }
}

void PIDSketchUiController::OnButtonClose() {
    const std::shared_ptr<PIDSketchObject>& sketch = PIDSketchObject::ActivePIDSketchObject();
    if (!sketch) {
        return;
    }
    sketch->Show(false, false);
    sketch->SetCurrentlyEdited(false);
    shell::UIMapping::SetValue(interaction::UIID::SorviPidShowSketchObjectsPanel, false);
}

}  // namespace qzr::annotations
