#pragma once

// One level of the tree bar (TreeBar.h): its button and drop-down, and the entries the drop-down lists.

#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Ref.h"
#include "shell/PagingList.h"
#include "trees/ui/TreeBarItem.h"

class QLabel;
class QWidget;

namespace qzr::engine {
class SceneObject;
}

namespace qzr::shell {
class PagingDropdown;
class TriStateToggle;
}  // namespace qzr::shell

namespace qzr::trees {

class TreeBar;

// The entry of a level's drop-down that stands for a node: its name, and for a node of the model its check
// box, which shows and sets whether the node's elements are shown.
class NodeItemWrapper final : public shell::PagingListViewTypes::IListViewItem {
public:
    NodeItemWrapper(TreeBar& bar, TreeBarItem node);

    const TreeBarItem& Node() const { return _node; }
    const std::string& DisplayText() const override;
    shell::CheckState Checked() const override;
    void SetChecked(shell::CheckState value) override;
    std::optional<math::types::Color> Color() const override { return std::nullopt; }
    void SetColor(std::optional<math::types::Color>) override {}
    bool HasCheckbox() const override { return _node.Type == TreeBarItem::Kind::Model; }
    // Opens what the node stands for (a sheet of a list).
    void Select() override;
    bool Dirty() const override { return _dirty; }
    void SetDirty(bool value) override { _dirty = value; }

private:
    TreeBar& _bar;
    TreeBarItem _node;
    mutable std::string _name;
    bool _dirty = false;
};

// The "..." entry a level shows before anything is chosen at it.
class DummyItem final : public shell::PagingListViewTypes::IListViewItem {
public:
    const std::string& DisplayText() const override;
    shell::CheckState Checked() const override { return _checked; }
    void SetChecked(shell::CheckState value) override { _checked = value; }
    std::optional<math::types::Color> Color() const override { return _color; }
    void SetColor(std::optional<math::types::Color> value) override { _color = value; }
    bool HasCheckbox() const override { return false; }
    void Select() override {}
    bool Dirty() const override { return _dirty; }
    void SetDirty(bool value) override { _dirty = value; }

private:
    shell::CheckState _checked = shell::CheckState::Checked;
    std::optional<math::types::Color> _color;
    bool _dirty = false;
};

// A level's entries as its drop-down lists them: one wrapper per entry of the source, made when first asked
// for; the count is the source's as it is now.
class ItemList : public shell::PagingListViewTypes::IReadonlyListViewList {
public:
    ItemList(TreeBar& bar, const INodesSource& itemSource);

    shell::PagingListViewTypes::IListViewItem& Item(std::size_t index) const override;
    std::size_t Count() const override;

protected:
    TreeBar& _bar;
    const INodesSource& _itemSource;

private:
    mutable std::vector<std::unique_ptr<NodeItemWrapper>> _wrappers;
};

// The entries with "..." before them.
class ItemListWithDummyItem final : public ItemList {
public:
    using ItemList::ItemList;

    shell::PagingListViewTypes::IListViewItem& Item(std::size_t index) const override;
    std::size_t Count() const override { return ItemList::Count() + 1; }

private:
    mutable DummyItem _dummy;
};

// One level: its drop-down with "..." before anything is chosen, then the plain entries.
class TreeBarNode final : public QObject {
    Q_OBJECT
public:
    // The level's button is made under `parent`; its drop-down lives on a scene object of its own.
    TreeBarNode(TreeBar& bar, std::unique_ptr<INodesSource> source, QWidget* parent);
    ~TreeBarNode() override;

    TreeBar& Bar;
    std::unique_ptr<INodesSource> NodeSource;
    TreeBarNode* Parent = nullptr;
    TreeBarNode* Child = nullptr;

    shell::PagingDropdown* DropDown() const;
    // The button that opens the drop-down, with the chosen entry's check box and name on it.
    QPushButton* Control() const { return _control; }
    QString CaptionText() const;
    shell::TriStateToggle* CaptionToggle() const;
    bool HasSelectedValue() const { return _hasSelectedValue; }
    std::optional<TreeBarItem> SelectedNode() const;
    void SetSelectedNode(const TreeBarItem& node);
    void SelectIndex(std::optional<int> index, bool fromDropDownSelection);
    // Fills the drop-down from the source ("..." first while nothing is chosen).
    void Fill();
    // The caption shows the chosen entry as it is now: its name and, for a node of the model, whether its
    // elements are shown, hidden or partly shown.
    void RefreshCaption();

private:
    QPointer<QPushButton> _control;
    QPointer<QLabel> _caption;
    QPointer<shell::TriStateToggle> _toggle;
    engine::Ref<engine::SceneObject> _object;
    engine::Ref<shell::PagingDropdown> _dropDown;
    bool _hasSelectedValue = false;
    bool _filling = false;
};

}  // namespace qzr::trees
