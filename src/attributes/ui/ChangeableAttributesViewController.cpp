#include "attributes/ui/ChangeableAttributesViewController.h"

#include <QTimer>

#include <algorithm>

#include "attributes/custom/CustomAttributeStore.h"

namespace qzr::attributes {

ChangeableAttributesViewController::ChangeableAttributesViewController(
    CustomAttributeEditController& edits, std::function<void(QTreeWidgetItem&)> applyFontSize)
    : _edits(edits), _applyFontSize(std::move(applyFontSize)) {}

ChangeableAttributesViewController::~ChangeableAttributesViewController() {
    *_alive = false;
}

void ChangeableAttributesViewController::Register(QTreeWidgetItem* item,
                                                  std::optional<std::size_t> customRow) {
    _activeItems.push_back(item);
    if (_applyFontSize) {
        _applyFontSize(*item);
    }
    if (_shouldClear && customRow && *customRow < _edits.Rows().size() && StillEdited() &&
        static_cast<const ICustomAttribute*>(_edits.Rows()[*customRow].Attribute.get()) == _editedAttribute) {
        // The attribute under edit is in the new view again: its row goes on with the edit.
        _edits.SetEditedRow(*customRow);
        _shouldClear = false;
    }
}

void ChangeableAttributesViewController::Forget(QTreeWidgetItem* item) {
    std::erase(_activeItems, item);
}

void ChangeableAttributesViewController::Clear() {
    _activeItems.clear();
}

void ChangeableAttributesViewController::UpdateFontSize() {
    if (!_applyFontSize) {
        return;
    }
    for (QTreeWidgetItem* item : _activeItems) {
        _applyFontSize(*item);
    }
}

void ChangeableAttributesViewController::ClearEditMode(bool waitForViewUpdateEnd) {
    // The store knows the attribute under edit also when the rows were made again meanwhile.
    const auto store = _edits.Services().Store(_edits.Source());
    if (store == nullptr || !store->IsEditing()) {
        return;
    }
    _editedAttribute = store->EditedCustomAttribute().get();
    _shouldClear = true;
    if (!waitForViewUpdateEnd) {
        OnViewUpdateEnd();
    }
}

void ChangeableAttributesViewController::OnViewUpdateEnd() {
    if (!_shouldClear) {
        return;
    }
    // After the update's own events: a row made for the attribute meanwhile still takes the edit over.
    QTimer::singleShot(0, [this, alive = std::weak_ptr<bool>(_alive)] {
        if (const auto living = alive.lock(); living && *living) {
            DelayedClear();
        }
    });
}

bool ChangeableAttributesViewController::StillEdited() const {
    const auto store = _edits.Services().Store(_edits.Source());
    return store != nullptr && _editedAttribute != nullptr &&
           store->EditedCustomAttribute().get() == _editedAttribute;
}

void ChangeableAttributesViewController::DelayedClear() {
    if (!_shouldClear) {
        return;
    }
    _shouldClear = false;
    // An edit its editor ended meanwhile (the editor lost the focus), or another one begun, stays as it is.
    if (StillEdited()) {
        _edits.SetEditedRow(std::nullopt);
    }
    _editedAttribute = nullptr;
}

}  // namespace qzr::attributes
