#pragma once

// The display row of a symbol tree node. Every setter that changes a value announces the property by
// name; setting the stored value again announces nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qzr::math {

class TreeCell;

class TreeRow {
public:
    using PropertyChangedHandler =
        std::function<void(const TreeRow& sender, const std::string& propertyName)>;

    TreeRow();
    virtual ~TreeRow();
    TreeRow(const TreeRow&) = delete;
    TreeRow& operator=(const TreeRow&) = delete;

    // Returns a token for RemovePropertyChanged. Handlers may add or remove handlers while called.
    virtual std::int32_t AddPropertyChanged(PropertyChangedHandler handler);
    virtual void RemovePropertyChanged(std::int32_t token);

    // The dotted path of the node ("Project.Symbol.Parameters.L1").
    const std::string& Id() const { return _id; }
    void SetId(const std::string& value) { Set(_id, value, "Id"); }
    // The parent's Id, "0" for the root.
    const std::string& ParentId() const { return _parentId; }
    void SetParentId(const std::string& value) { Set(_parentId, value, "ParentId"); }
    // The last path segment.
    const std::string& Name() const { return _name; }
    void SetName(const std::string& value) { Set(_name, value, "Name"); }
    std::int32_t ImageIndex() const { return _imageIndex; }
    void SetImageIndex(std::int32_t value) { Set(_imageIndex, value, "ImageIndex"); }
    std::int32_t SelectImageIndex() const { return _selectImageIndex; }
    void SetSelectImageIndex(std::int32_t value) { Set(_selectImageIndex, value, "SelectImageIndex"); }
    const std::string& Status() const { return _status; }
    void SetStatus(const std::string& value) { Set(_status, value, "Status"); }
    const std::string& DisplayValue() const { return _displayValue; }
    void SetDisplayValue(const std::string& value) { Set(_displayValue, value, "DisplayValue"); }
    // The row owns the cell it shows.
    TreeCell* AttachedTreeCell() const { return _attachedTreeCell.get(); }
    void SetAttachedTreeCell(std::unique_ptr<TreeCell> value);
    bool Checked() const { return _checked; }
    void SetChecked(bool value) { Set(_checked, value, "Checked"); }
    bool Expanded() const { return _expanded; }
    void SetExpanded(bool value) { Set(_expanded, value, "Expanded"); }
    bool Selected() const { return _selected; }
    void SetSelected(bool value) { Set(_selected, value, "Selected"); }

protected:
    virtual void OnPropertyChanged(const std::string& propertyName);

private:
    template <typename T>
    void Set(T& field, const T& value, const char* propertyName) {
        if (field == value) {
            return;
        }
        field = value;
        OnPropertyChanged(propertyName);
    }

    std::vector<std::pair<std::int32_t, PropertyChangedHandler>> _propertyChanged;
    std::int32_t _nextToken = 1;
    std::string _id;
    std::string _parentId;
    std::string _name;
    std::int32_t _imageIndex = 0;
    std::int32_t _selectImageIndex = 0;
    std::string _status;
    std::string _displayValue;
    std::unique_ptr<TreeCell> _attachedTreeCell;
    bool _checked = false;
    bool _expanded = false;
    bool _selected = false;
};

}  // namespace qzr::math
