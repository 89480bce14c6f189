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
#include "trees/ui/TreeBarNode.h"
#include "trees/ui/TreePanelServices.h"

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

class TreeBar final : public QWidget {
    Q_OBJECT
public:
    // Follows `selection`, which outlives the bar, and the tab strip and GUI state of `services`.
    TreeBar(TreePanelServices services, AttributeTree& tree, std::vector<HierarchySideList> sideLists,
            interaction::Selection& selection, QWidget* parent = nullptr);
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

    TreePanelServices _services;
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
