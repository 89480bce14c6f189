#pragma once

// The row and list models of paging lists: a list that makes row widgets only for the rows in view.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Errors.h"
#include "math/types/Color.h"

namespace qzr::shell {

// The state of a tree node's or row's check box.
enum class CheckState : std::int32_t { Checked = 0, Unchecked = 1, Mixed = 2 };

// The row and list interfaces, reached as PagingListViewTypes::IListViewItem and
// PagingListViewTypes::IReadonlyListViewList through the view that derives from this.
struct PagingListViewTypes {
    class IListViewItem {
    public:
        virtual ~IListViewItem() = default;
        virtual const std::string& DisplayText() const = 0;
        virtual CheckState Checked() const = 0;
        virtual void SetChecked(CheckState value) = 0;
        virtual std::optional<math::types::Color> Color() const = 0;
        virtual void SetColor(std::optional<math::types::Color> value) = 0;
        virtual bool HasCheckbox() const = 0;
        virtual void Select() = 0;
        virtual bool Dirty() const = 0;
        virtual void SetDirty(bool value) = 0;
    };

    class IReadonlyListViewList {
    public:
        virtual ~IReadonlyListViewList() = default;
        // An index outside 0..Count-1 is an out-of-range error.
        virtual IListViewItem& Item(std::size_t index) const = 0;
        virtual std::size_t Count() const = 0;
    };
};

class BasicPagingList final : public PagingListViewTypes::IReadonlyListViewList {
public:
    void Add(std::shared_ptr<PagingListViewTypes::IListViewItem> entry) {
        _itemSource.push_back(std::move(entry));
    }
    void Clear() { _itemSource.clear(); }
    void Reset() { _itemSource.clear(); }
    PagingListViewTypes::IListViewItem& Item(std::size_t index) const override {
        if (index >= _itemSource.size()) {
            throw base::ArgumentOutOfRangeError("index");
        }
        return *_itemSource[index];
    }
    std::size_t Count() const override { return _itemSource.size(); }
    std::size_t EntryCount() const { return _itemSource.size(); }
    auto begin() const { return _itemSource.begin(); }
    auto end() const { return _itemSource.end(); }

private:
    std::vector<std::shared_ptr<PagingListViewTypes::IListViewItem>> _itemSource;
};

// A row with a label that runs an action with its item when selected.
template <typename T>
class ActionListViewItem : public PagingListViewTypes::IListViewItem {
public:
    ActionListViewItem(std::string displayText, std::function<void(const T&)> onSelected, T item)
        : OnSelected(std::move(onSelected)), Item(std::move(item)), _displayText(std::move(displayText)) {}

    std::function<void(const T&)> OnSelected;
    T Item;

    const std::string& DisplayText() const override { return _displayText; }
    void SetDisplayText(std::string text) { _displayText = std::move(text); }
    CheckState Checked() const override { return _checkedValue; }
    void SetChecked(CheckState value) override { _checkedValue = value; }
    std::optional<math::types::Color> Color() const override { return _color; }
    void SetColor(std::optional<math::types::Color> value) override { _color = value; }
    bool HasCheckbox() const override { return _hasCheckbox; }
    void Select() override {
        if (OnSelected) {
            OnSelected(Item);
        }
    }
    bool Dirty() const override { return _dirty; }
    void SetDirty(bool value) override { _dirty = value; }

protected:
    bool _hasCheckbox = false;

private:
    std::string _displayText;
    CheckState _checkedValue = CheckState::Checked;
    std::optional<math::types::Color> _color;
    bool _dirty = false;
};

// A row with a check box; changing the check runs the action (when there is one) with the item.
template <typename T>
class CheckActionListViewItem final : public ActionListViewItem<T> {
public:
    CheckActionListViewItem(std::string displayText, std::function<void(const T&)> onSelectionChanged, T item)
        : ActionListViewItem<T>(std::move(displayText), std::move(onSelectionChanged), std::move(item)) {
        this->_hasCheckbox = true;
    }

    CheckState Checked() const override { return _checked; }
    void SetChecked(CheckState value) override {
        if (value == _checked) {
            return;
        }
        _checked = value;
        this->SetDirty(true);
        if (this->OnSelected) {
            this->OnSelected(this->Item);
        }
    }
    // Stores the state for the row to show, without running the action.
    void SetCheckedWithoutUpdate(CheckState value) {
        _checked = value;
        this->SetDirty(true);
    }
    void Select() override {
        SetChecked(_checked == CheckState::Checked ? CheckState::Unchecked : CheckState::Checked);
    }

private:
    CheckState _checked = CheckState::Checked;
};

}  // namespace qzr::shell
