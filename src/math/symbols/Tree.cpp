/*
 * Owns the rows and keeps three side tables in step with them: Id to row, row to the Id it was
 * filed under, and row to its change subscription. Insertions, removals and replacements go
 * through File and Unfile, and the listener is told once list and tables agree. A row that changes
 * its own Id reaches OnRowChanged through the subscription, which moves its key.
 */
#include "math/symbols/Tree.h"

#include "base/Errors.h"

namespace qzr::math {

Tree::~Tree() {
    for (auto& row : _rows) {
        row->RemovePropertyChanged(_tokens[row.get()]);
    }
}

TreeRow* Tree::GetById(const std::string& id) const {
    const auto it = _rowLookup.find(id);
    return it == _rowLookup.end() ? nullptr : it->second;
}

void Tree::File(TreeRow& row) {
    if (_rowLookup.contains(row.Id())) {
        throw base::ArgumentError("The tree already holds a node '" + row.Id() + "'");
    }
    _rowLookup.emplace(row.Id(), &row);
    _idLookup[&row] = row.Id();
    _tokens[&row] = row.AddPropertyChanged([this](const TreeRow& sender, const std::string& propertyName) {
        OnRowChanged(sender, propertyName);
    });
}

// The key to erase comes from _idLookup rather than row.Id(), because it is the Id the row was
// filed under that has to leave _rowLookup.
void Tree::Unfile(TreeRow& row) {
    const auto id = _idLookup.find(&row);
    if (id != _idLookup.end()) {
        _rowLookup.erase(id->second);
        _idLookup.erase(id);
    }
    const auto token = _tokens.find(&row);
    if (token != _tokens.end()) {
        row.RemovePropertyChanged(token->second);
        _tokens.erase(token);
    }
}

TreeRow& Tree::Add(std::unique_ptr<TreeRow> row) {
    return InsertItem(_rows.size(), std::move(row));
}

TreeRow& Tree::InsertItem(std::size_t index, std::unique_ptr<TreeRow> row) {
    if (row == nullptr || index > _rows.size()) {
        throw base::ArgumentOutOfRangeError("No row can be inserted at " + std::to_string(index));
    }
    // Filing comes first: a duplicate Id throws here, before the list has changed.
    File(*row);
    auto& inserted = **_rows.insert(_rows.begin() + static_cast<std::ptrdiff_t>(index), std::move(row));
    OnListChanged(ListChangedType::ItemAdded, static_cast<std::int32_t>(index));
    return inserted;
}

void Tree::RemoveItem(std::size_t index) {
    // Must precede the erase, which destroys the row that Unfile still uses.
    Unfile(*_rows.at(index));
    _rows.erase(_rows.begin() + static_cast<std::ptrdiff_t>(index));
    OnListChanged(ListChangedType::ItemDeleted, static_cast<std::int32_t>(index));
}

void Tree::SetItem(std::size_t index, std::unique_ptr<TreeRow> row) {
    auto& old = _rows.at(index);
    if (row == nullptr) {
        throw base::ArgumentNullError("row");
    }
    // Checked before anything is unfiled, so a clash leaves the old row in place. A replacement
    // carrying the old row's own Id is allowed.
    if (old->Id() != row->Id() && _rowLookup.contains(row->Id())) {
        throw base::ArgumentError("The tree already holds a node '" + row->Id() + "'");
    }
    Unfile(*old);
    File(*row);
    old = std::move(row);
    OnListChanged(ListChangedType::ItemChanged, static_cast<std::int32_t>(index));
}

void Tree::ClearItems() {
    // The subscriptions end while the rows and their tokens still exist; clearing either first
    // would leave nothing to unsubscribe with.
    for (auto& row : _rows) {
        row->RemovePropertyChanged(_tokens[row.get()]);
    }
    _rows.clear();
    _rowLookup.clear();
    _idLookup.clear();
    _tokens.clear();
    OnListChanged(ListChangedType::Reset, -1);
}

void Tree::AddNewCore() {
    throw base::NotSupportedError("Rows are added to the tree by the node loader only");
}

void Tree::OnRowChanged(const TreeRow& row, const std::string& propertyName) {
    const auto filed = _idLookup.find(&row);
    // The property name is not consulted; comparing the filed key with the current Id tells
    // whether anything has to move.
    if (filed == _idLookup.end() || filed->second == row.Id()) {
        return;
    }
    if (_rowLookup.contains(row.Id())) {
        throw base::ArgumentError("The tree already holds a node '" + row.Id() + "'");
    }
    _rowLookup.emplace(row.Id(), const_cast<TreeRow*>(&row));
    _rowLookup.erase(filed->second);
    filed->second = row.Id();
    // The tables hold no positions, so the linear search below is spent only when a listener is
    // set.
    if (!_listChanged) {
        return;
    }
    for (std::size_t i = 0; i < _rows.size(); ++i) {
        if (_rows[i].get() == &row) {
            OnListChanged(ListChangedType::ItemChanged, static_cast<std::int32_t>(i));
            break;
        }
    }
}

void Tree::OnListChanged(ListChangedType type, std::int32_t index) {
    if (_listChanged) {
        _listChanged(type, index);
    }
}

}  // namespace qzr::math
