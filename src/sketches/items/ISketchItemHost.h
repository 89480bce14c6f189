#pragma once

// What sketch items need of the sketch that shows them: the edit mode, the selection, the handles and
// screen updates. The sketch controller implements it and hands it to each view's items controller; an
// items controller without a host (as in tests of the items alone) selects nothing and requests nothing.

#include "sketches/items/SketchItemType.h"

namespace qzr::sketches::items {

class SketchItem;

class ISketchItemHost {
public:
    virtual ~ISketchItemHost() = default;

    virtual SketchEditMode EditMode() const = 0;
    virtual bool IsSelected(const SketchItem& item) const = 0;
    virtual void ClearSelection() = 0;
    // Makes the item the only selected one.
    virtual void SelectExclusively(SketchItem& item) = 0;
    // Tells the sketch that this item is now the selected one (null: none is), for the property panel and
    // the sketch tree.
    virtual void ItemSelectionChanged(SketchItem* item) = 0;
    // The handles drawn for the selection go.
    virtual void DestroyHandles() = 0;
    // One responsive screen update for a visible change.
    virtual void RequestResponsiveUpdate() = 0;
};

}  // namespace qzr::sketches::items
