#pragma once

// What an item of either tree of the packages panel (the packages and the conditions of one package)
// offers its row: the text, whether it groups other items, whether a user command just made it, whether
// it has children, what a selection of its row does, and how it fills the row. The row is any type that
// shows a text and an icon (the panel's Qt rows).

#include <string>

namespace qzr::packages {

// The icon a row shows beside its text; None hides it (an item with children shows only its toggle).
enum class RowIcon {
    None,
    Folder,
    Package,
    AttributeCondition,
    VolumeCondition,
    GroupCondition,
    SorviCondition
};

// A row as an item fills it.
class ITreeRow {
public:
    virtual ~ITreeRow() = default;
    virtual void ShowText(const std::string& text) = 0;
    virtual void ShowIcon(RowIcon icon) = 0;
};

template <class Component>
class IBaseTreeItem {
public:
    virtual ~IBaseTreeItem() = default;
    virtual std::string DisplayText() const = 0;
    virtual bool IsFolder() const = 0;
    // A user command made the item; its row reacts the first time it shows it (a new package is renamed,
    // a new attribute condition opens its pop-up).
    virtual bool IsCreated() const = 0;
    virtual void SetIsCreated(bool created) = 0;
    virtual bool HasChildElements() const = 0;
    // The item's row was selected; `isSelectedAlready`: it was selected before (a second click).
    virtual void Select(bool isSelectedAlready) = 0;
    virtual void Display(Component& component) = 0;
};

}  // namespace qzr::packages
