#pragma once

// The close button of the sheet menu's sketch group: it ends the editing of the sketch open for editing
// (hidden, no longer edited) and collapses the group. The sketch itself stays the one open for editing,
// so that the next item drawn goes into it again.

#include <QPointer>

#include "engine/scene/Component.h"

class QAbstractButton;

namespace qzr::annotations {

class PIDSketchUiController final : public engine::Component {
public:
    explicit PIDSketchUiController(QAbstractButton* closeSketch);

    QPointer<QAbstractButton> CloseSketch;

    // Nothing happens while no sketch is open for editing.
    void OnButtonClose();
};

}  // namespace qzr::annotations
