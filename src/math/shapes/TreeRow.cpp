#include "math/shapes/TreeRow.h"

#include <algorithm>

#include "math/shapes/TreeCell.h"

namespace qzr::math {

TreeRow::TreeRow() = default;

TreeRow::~TreeRow() = default;

std::int32_t TreeRow::AddPropertyChanged(PropertyChangedHandler handler) {
    const std::int32_t token = _nextToken++;
    _propertyChanged.emplace_back(token, std::move(handler));
    return token;
}

void TreeRow::RemovePropertyChanged(std::int32_t token) {
    std::erase_if(_propertyChanged, [token](const auto& entry) { return entry.first == token; });
}

void TreeRow::SetAttachedTreeCell(std::unique_ptr<TreeCell> value) {
    if (_attachedTreeCell == value) {
        return;
    }
    _attachedTreeCell = std::move(value);
    OnPropertyChanged("AttachedTreeCell");
}

void TreeRow::OnPropertyChanged(const std::string& propertyName) {
    if (_propertyChanged.empty()) {
        return;
    }
    // A copy, so that handlers may subscribe or unsubscribe while they are called.
    const auto handlers = _propertyChanged;
    for (const auto& [token, handler] : handlers) {
        if (handler) {
            handler(*this, propertyName);
        }
    }
}

}  // namespace qzr::math
