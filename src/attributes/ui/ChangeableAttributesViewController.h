#pragma once

// The editable rows of one attributes panel's view (the selection's custom values, the editors of the
// user's own values, the add-attribute row), in registration order, each given the panel's font size.
// When the view is built again while a custom value is under edit, the row of that attribute in the new
// view takes the edit over; when the new view has no such row, the edit ends (its boxes in the 3D view,
// its greying of a sheet) once the view update is over.

#include <QTreeWidgetItem>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "attributes/customattributes/CustomAttributeEditController.h"

namespace qzr::attributes {

class ChangeableAttributesViewController {
public:
    // `edits` holds the rows' values and the edit; `applyFontSize` gives a row the panel's font. Both
    // outlive the controller.
    ChangeableAttributesViewController(CustomAttributeEditController& edits,
                                       std::function<void(QTreeWidgetItem&)> applyFontSize);
    ~ChangeableAttributesViewController();
    ChangeableAttributesViewController(const ChangeableAttributesViewController&) = delete;
    ChangeableAttributesViewController& operator=(const ChangeableAttributesViewController&) = delete;

    // Adds a row of the view; `customRow` is the row of `edits` a custom value row edits. The row of the
    // attribute under edit takes the edit over.
    void Register(QTreeWidgetItem* item, std::optional<std::size_t> customRow = std::nullopt);
    // A row that goes.
    void Forget(QTreeWidgetItem* item);
    // Forgets every row (the list deletes them).
    void Clear();
    const std::vector<QTreeWidgetItem*>& ActiveItems() const { return _activeItems; }
    // Gives every row the panel's font again.
    void UpdateFontSize();

    // Asks the edit to end: at once, or, when `waitForViewUpdateEnd`, at the end of the view update
    // unless a row of its attribute comes back meanwhile.
    void ClearEditMode(bool waitForViewUpdateEnd);
    // The panel has finished a view update: a pending end of the edit happens once the update is over.
    void OnViewUpdateEnd();
    bool ShouldClear() const { return _shouldClear; }

private:
    void DelayedClear();
    // The attribute the end was asked for is still the one under edit.
    bool StillEdited() const;

    CustomAttributeEditController& _edits;
    std::function<void(QTreeWidgetItem&)> _applyFontSize;
    std::vector<QTreeWidgetItem*> _activeItems;
    bool _shouldClear = false;
    // The attribute under edit (its store's) when the end was asked for; only compared.
    const ICustomAttribute* _editedAttribute = nullptr;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace qzr::attributes
