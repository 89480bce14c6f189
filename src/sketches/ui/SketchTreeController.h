#pragma once

// The controller of the sketch panel's tree: keeps the tree and the 3D selection in step and acts on the
// four buttons below the tree (create a container, make a container the active one, show hidden model
// objects again, delete), and on drops of rows into containers.

#include <QObject>
#include <QPointer>
#include <QPushButton>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "interaction/selection/Selection.h"
#include "math/types/Bounds.h"
#include "sketches/ui/SketchTree.h"

namespace qzr::sketches {

class SketchTreeView;
class SketchView;
class SketchViewsController;

class SketchTreeController final : public QObject {
    Q_OBJECT
public:
    SketchTreeController(SketchViewsController& views, SketchTreeView& tree, QPushButton& createContainer,
                         QPushButton& setActiveContainer, QPushButton& restoreHidden,
                         QPushButton& deleteItems);
    ~SketchTreeController() override;

    // Once: follows the sketches (a root for each, made now for those already open), shows the roots in
    // the tree and keeps the tree's and the 3D selection in step.
    void Init();
    SketchTreeModel& Model() { return *rootNodes; }
    // The rules of what may be dragged and where it may be dropped.
    const SketchTreeDNDStrategy& DndStrategy() const { return _dndStrategy; }
    // Follows the open sketches: a root per view, shown while its sketch is in front, named as it is.
    void Sync();

    // The sketch panel's buttons for model objects: hide the selected ones in this sketch, and show the
    // hidden ones (half transparent) while the toggle is on.
    void SetModelObjectButtons(QPushButton& hideSelected, QPushButton& showHidden);
    void HideSelectedModelObjects();
    void ShowHiddenModelObjects(bool show);

    // The camera looks at the bounds (scene axes) from where it looks now, near enough to see them whole.
    void FitCamera(const math::types::Bounds& bounds);

    void CreateContainer();
    void SetActiveContainer();
    void Restore3DObject();
    void DeleteSelection();
    void UpdateButtons();
    // The effect of a drop: the items go into the container, into the piping group or out of every
    // container; one undo step.
    void Reparent(ISketchTreeNode& newParent, const std::vector<ISketchTreeNode*>& nodes);
    // The parts of a drop, each giving the items whose change the undo step keeps: out of every container;
    // into a container (out of its old one); into a piping run through its routing model (the run alone).
    static std::vector<items::SketchItem*> ClearContainer(const std::vector<items::SketchItem*>& dragged);
    static std::vector<items::SketchItem*> MoveElementsToContainer(
        items::SketchItemContainer& target, const std::vector<items::SketchItem*>& dragged);
    static std::vector<items::SketchItem*> MovePipingElements(items::SketchItemContainer& container,
                                                              const std::vector<items::SketchItem*>& dragged);
    static bool CanCreateContainer(const std::vector<ISketchTreeNode*>& nodes);
    // A container's node, with `ignoreLocked` only an unlocked one's.
    static bool IsContainer(const ISketchTreeNode* node, bool ignoreLocked);
    // A sketch's root.
    static bool IsSketch(const ISketchTreeNode* node);
    // A sketch item's node, containers' included.
    static bool IsSketchItem(const ISketchTreeNode* node);
    // An item of a routing system (pipes, ducts, trays and their containers).
    static bool IsRouting(const ISketchTreeNode* node);
    // The identities of the selected nodes, without empty ones.
    std::vector<model::elements::ElementIdentifier> GetSelectedItemsId() const;

    // The items selected in the tree, for the property view.
    std::vector<items::SketchItem*> SelectedItems() const;
    // Raised after the tree's selection changed (from either side).
    std::function<void()> SelectionChanged;

private:
    // A new sketch gets its root at once and is followed as it comes to the front or goes behind; a
    // closed one loses its root.
    void ViewsControllerOnSketchCreated(SketchView& view);
    void ViewsControllerOnSketchRemoved(SketchView& view);
    void ViewOnStatusChanged(bool active);
    // The tree's selection goes to the 3D selection, and the 3D selection to the tree; while one is
    // applied the other side's echo is ignored.
    void OnSelectionChanged();
    void SelectionControllerOnOnSelectionChanged();
    SketchView* CurrentView() const;

    SketchViewsController& _views;
    SketchTreeView& _tree;
    QPushButton& _btnCreateContainer;
    QPushButton& _btnSetActiveContainer;
    QPushButton& _btnRestoreHidden;
    QPushButton& _btnDelete;
    QPointer<QPushButton> _btnHideSelected;
    QPointer<QPushButton> _btnShowHidden;
    // The roots, one per sketch in the order the sketches were made, and the rows below them.
    std::unique_ptr<SketchTreeModel> rootNodes;
    SketchTreeDNDStrategy _dndStrategy;
    interaction::SelectionSubscription _selectionChanges;
    interaction::Selection* _subscribedSelection = nullptr;
    std::vector<std::weak_ptr<SketchView>> _known;
    std::uint64_t _createdToken = 0;
    std::uint64_t _closingToken = 0;
    // The sketches whose StatusChanged the tree hears, with its tokens there.
    std::vector<std::pair<std::weak_ptr<SketchView>, std::uint64_t>> _statusTokens;
    core::OwnerToken _viewsAlive;
    bool _applying = false;
    bool _initialised = false;
    SketchView* _shown = nullptr;
};

// Which of two panels the sketch panel shows for the selection: the item's property view when a sketch
// item is selected (with properties of its own), the program's attributes panel when model objects are;

}  // namespace qzr::sketches
