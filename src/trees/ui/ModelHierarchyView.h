#pragma once

#include <QWidget>

#include <memory>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "interaction/selection/Selection.h"
#include "trees/hierarchy/AttributeTreeUpdater.h"
#include "trees/ui/ModelHierarchyModel.h"
#include "trees/ui/ProjectTreeViewComponent.h"

class QTimer;
class QTreeView;

namespace qzr::trees {

// The panel of the model hierarchy: "3D" and its folders by the active attribute keys, then the
// package's drawings, P&ID sheets and documents. A folder loads its level the first time it is
// expanded (the work runs frame by frame while "Loading ..." stands in for its rows); a check box hides or
// shows every element below its row; a single element selected in 3D is expanded to and selected. The
// panel works through the hierarchy's node objects (expanding, the path to an element, selecting) and
// refreshes the rows of the nodes the tree reports changed, in batches of its AttributeTreeUpdater.
class ModelHierarchyView final : public QWidget {
    Q_OBJECT
public:
    // A clicked row selects in `selection`, which the panel follows and which outlives it.
    ModelHierarchyView(AttributeTree& tree, std::vector<HierarchySideList> sideLists,
                       interaction::Selection& selection, QWidget* parent = nullptr);
    ~ModelHierarchyView() override;

    QTreeView* TreeView() const { return _view; }
    ModelHierarchyModel* Model() const { return _model; }
    // Expands down to the element and selects its row, loading the folders on the way.
    void ExpandTo(AttributeNodeIdentifier element);
    // Selects the node's row and scrolls it into sight; false when the node has no row yet.
    bool ScrollToNode(AttributeNodeIdentifier node);
    // Whether a single element selected in 3D is expanded to by the panel itself (on unless a tree bar
    // sends the panel its requests).
    void SetFollowsSelection(bool follows) { _followsSelection = follows; }
    // True while a folder load or an expansion to an element runs.
    bool IsBusy() const { return *_running > 0; }

public slots:
    // Once a frame: builds the tree once the model is there and lets element changes reach the rows (at
    // most ten times a second; a change waiting then asks for a later call by itself).
    void Synchronize();

private:
    void OnExpanded(const QModelIndex& index);
    void Run(core::Routine routine);
    void ShowPath(const std::vector<AttributeNodeIdentifier>& path, AttributeNodeIdentifier element);

    // A panel keeps its tree (where one owns it) until the panel and its model have gone: a tree withdrawn
    // by the start-up may leave while its panel still waits to be deleted.
    std::shared_ptr<AttributeTree> _keep;
    AttributeTree& _tree;
    QTreeView* _view;
    ModelHierarchyModel* _model;
    ProjectTreeViewComponent* _rows;
    std::vector<core::RoutineHandle> _routines;
    std::shared_ptr<int> _running = std::make_shared<int>(0);
    interaction::Selection& _selection;
    interaction::SelectionSubscription _selectionEvents;
    std::uint64_t _syncToken = 0;
    std::unique_ptr<AttributeTreeUpdater> _updater;
    QTimer* _syncTimer;
    bool _followsSelection = true;
};

}  // namespace qzr::trees
