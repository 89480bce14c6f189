#pragma once

// The edit marks that an editable tree object keeps: whether the user is editing it and whether it has
// changes not yet saved. An object edits alone unless it says otherwise; it says when it can be edited and
// what editing and finishing do.

#include "trees/IBaseQZRObject.h"

namespace qzr::trees {

class EditableState : public IEditable {
public:
    bool ParallelEditingAllowed() const override { return false; }
    bool CurrentlyEdited() const override { return _currentlyEdited; }
    void SetCurrentlyEdited(bool value) override { _currentlyEdited = value; }
    bool HasChanges() const override { return _hasChanges; }
    void SetHasChanges(bool value) override { _hasChanges = value; }

protected:
    bool _currentlyEdited = false;
    bool _hasChanges = false;
};

}  // namespace qzr::trees
