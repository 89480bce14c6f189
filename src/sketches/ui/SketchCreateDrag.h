#pragma once

// Create kinds dragged from the sketch panel into the 3D view: over the view a half-transparent preview
// of the kind follows the pointer, the drop places the item there as a click in create mode does, and a
// drag that leaves the view or is cancelled with Escape places nothing and ends create mode.

#include <functional>
#include <optional>

#include <QPoint>

#include "sketches/items/SketchItemType.h"

class QWidget;

namespace qzr::sketches {

class SketchViewsController;

// The sketch workspace while it is there, else null.
using SketchWorkspaceGetter = std::function<SketchViewsController*()>;

// A press on `source` moved past the drag distance drags the kind `kindAt` gives for the press point
// (none: no drag there). A click still acts as one; a right press during the drag cancels it and the
// preview of `views`.
void DragCreateKinds(QWidget& source, SketchWorkspaceGetter views,
                     std::function<std::optional<items::SketchItemType>(QPoint)> kindAt);
// The view takes the dragged kinds, through the preview of the sketch workspace `views` gives.
void AcceptCreateKindDrops(QWidget& view, SketchWorkspaceGetter views);

}  // namespace qzr::sketches
