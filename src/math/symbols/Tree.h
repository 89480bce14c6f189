#pragma once

// The rows of a symbol's node tree in display order, with a lookup by node path kept in step with every
// insertion, removal, replacement and change of a row's Id.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "math/shapes/TreeRow.h"

namespace qzr::math {

class Tree {
public:
    // What a listener hears: the kind of change and the index it happened at (-1 for a reset).
    enum class ListChangedType { Reset, ItemAdded, ItemDeleted, ItemChanged };
    using ListChangedHandler = std::function<void(ListChangedType type, std::int32_t index)>;

    Tree() = default;
    ~Tree();
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    std::size_t Count() const { return _rows.size(); }
    TreeRow& operator[](std::size_t index) const { return *_rows.at(index); }
    auto begin() const { return _rows.begin(); }
    auto end() const { return _rows.end(); }

    // The row with that Id, or null.
    TreeRow* GetById(const std::string& id) const;

    // An Id already present is a base::ArgumentError and leaves the tree as it was.
    TreeRow& Add(std::unique_ptr<TreeRow> row);
    TreeRow& InsertItem(std::size_t index, std::unique_ptr<TreeRow> row);
    void RemoveItem(std::size_t index);
    // Files the new row under its Id; the old row is unfiled when the Ids differ.
    void SetItem(std::size_t index, std::unique_ptr<TreeRow> row);
    void ClearItems();
    // A new empty row cannot be added through the list itself.
    [[noreturn]] void AddNewCore();

    void SetListChanged(ListChangedHandler handler) { _listChanged = std::move(handler); }

private:
    void File(TreeRow& row);
    void Unfile(TreeRow& row);
    // A row whose Id changed is filed under the new Id and its old key dropped.
    void OnRowChanged(const TreeRow& row, const std::string& propertyName);
    void OnListChanged(ListChangedType type, std::int32_t index);

    std::vector<std::unique_ptr<TreeRow>> _rows;
    std::unordered_map<std::string, TreeRow*> _rowLookup;
    std::unordered_map<const TreeRow*, std::string> _idLookup;
    std::unordered_map<const TreeRow*, std::int32_t> _tokens;
    ListChangedHandler _listChanged;
};

}  // namespace qzr::math
