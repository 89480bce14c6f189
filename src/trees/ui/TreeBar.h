#pragma once

// The tree bar: the breadcrumb of the main window. It shows the path from a root of the trees ("3D", the
// package's drawings, P&ID sheets, documents) down to the node that is shown, as a row of levels; each level
// is a drop-down of the children of the node chosen in the level before it. Choosing an entry removes the
// levels to its right and, for a folder with children, adds the next level and opens it. The bar follows
// the single 3D selection, the 3D tab and the tabs of P&ID sheets, and announces every such move first
// (OnExpandToNode), which the model hierarchy panel follows; while the object tree panel is shown its
// levels are hidden.

#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "core/messages/Event.h"
#include "engine/scene/Ref.h"
#include "interaction/selection/Selection.h"
#include "shell/PagingList.h"
#include "trees/ui/ModelHierarchyModel.h"

class QHBoxLayout;
class QLabel;
class QScrollArea;

namespace qzr::engine {
class SceneObject;
}

namespace qzr::shell {
class PagingDropdown;
struct TabInfo;
class TabButtonController;
class TriStateToggle;
}  // namespace qzr::shell

namespace qzr::trees {

// A node the bar shows: a node of the model hierarchy, one of the package's lists, or an entry of one.
struct TreeBarItem {
    enum class Kind { Model, SideList, SideEntry };
    Kind Type = Kind::Model;
    AttributeNodeIdentifier Node{0, AttributeNodeType::Folder};
    int List = -1;
    int Entry = -1;

    friend bool operator==(const TreeBarItem& a, const TreeBarItem& b);
};

// One level's entries.
class INodesSource {
public:
    virtual ~INodesSource() = default;
    virtual TreeBarItem Item(int index) const = 0;
    virtual int Count() const = 0;
    virtual int IndexOf(const TreeBarItem& item) const = 0;
    // Makes the entries ready (a folder of the hierarchy is grouped first), one step per frame.
    virtual core::Routine LoadChildren() = 0;
};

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

class TreeBar final : public QWidget {
    Q_OBJECT
public:
    // Follows `selection`, which outlives the bar.
    TreeBar(AttributeTree& tree, std::vector<HierarchySideList> sideLists, interaction::Selection& selection,
            QWidget* parent = nullptr);
    ~TreeBar() override;

    // Raised at the start of every expand request.
    core::Event<const TreeBarItem&> OnExpandToNode;

    AttributeTree& Tree() const { return _tree; }
    const std::vector<HierarchySideList>& SideLists() const { return _sideLists; }
    TreeBarNode* RootNode() const { return _rootNode; }
    // The levels from the first to the last.
    std::vector<TreeBarNode*> Levels() const;
    std::optional<TreeBarItem> CurrentlyShownTreeElement() const;
    bool IsExpandingSelection() const { return _isExpandingSelection; }
    std::string DisplayName(const TreeBarItem& item) const;
    // The single-element rule: an element stands for itself; an expanded hierarchy folder that holds
    // exactly one element stands for that element.
    bool TryGetElement(const TreeBarItem& node, TreeBarItem& element) const;
    bool IsFolderWithChildren(const TreeBarItem& node) const;

    void ResetTree();
    void CreateRootNode();
    TreeBarNode* CreateNextNode(TreeBarNode* parent, std::unique_ptr<INodesSource> source, bool openDropDown);
    void CreateNextNodeIfNeeded(TreeBarNode* parent, const TreeBarItem& node, bool openDropDown);
    void RemoveNode(TreeBarNode* level);
    // The entry point of every move: announces it, then shows the node's path (one run at a time; the
    // latest request waits while one runs).
    void ExpandRequest(const TreeBarItem& node);
    // The levels are hidden while the object tree panel is shown.
    void SwitchLayout(bool visible);
    // Follows the tab in front: the 3D tab shows the first selected element or the root, a P&ID sheet's tab
    // its sheet in its list.
    void OnTabChanged(const shell::TabInfo& tab);
    // Subscribes to the tab strip once it has started (called every frame until then).
    void WatchTabs();
    // A choice of an entry that stands for something to open (a sheet of a list) opens it.
    void OnElementClicked(const TreeBarItem& node);

    // A document view name as a sheet name: "Plan(3).sha" -> "Plan-Sheet3", "Plan.sha" -> "Plan-Sheet1",
    // "Plan.igr" -> "Plan".
    static std::string ConvertPdfName(const std::optional<std::string>& name);
    // The width a label of preferred width `textWidth` gets within `maxLength` when a cut shows an ellipsis
    // of `ellipsisWidth`, and whether the ellipsis shows.
    static std::pair<float, bool> TextOverflowEllipsis(float textWidth, float maxLength, float ellipsisWidth);

private:
    void Run(core::Routine routine);
    core::Routine ExpandToElement(TreeBarItem element);
    void FinishExpand();
    void HandleSelectionChanged();
    void ClearTree();

    AttributeTree& _tree;
    std::shared_ptr<AttributeTree> _keep;
    std::vector<HierarchySideList> _sideLists;
    QScrollArea* _scroll;
    QWidget* _nodeParent;
    QHBoxLayout* _nodeLayout;
    TreeBarNode* _rootNode = nullptr;
    std::vector<std::unique_ptr<TreeBarNode>> _levels;
    bool _isExpandingSelection = false;
    std::optional<TreeBarItem> _nextElementToExpand;
    std::vector<core::RoutineHandle> _routines;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    std::uint64_t _resetToken = 0;
    std::uint64_t _syncToken = 0;
    interaction::Selection& _selection;
    interaction::SelectionSubscription _selectionEvents;
    std::uint64_t _guiToken = 0;
    shell::TabButtonController* _tabs = nullptr;
    std::uint64_t _tabToken = 0;
};

}  // namespace qzr::trees
