#include "trees/ui/ModelHierarchyView.h"

#include <QHeaderView>
#include <QTreeView>
#include <QVBoxLayout>

#include <span>

#include "core/logging/IDebugLogger.h"

namespace qzr::trees {

namespace {

// Runs `inner` to its end, then `done`, unless the view went meanwhile (the counter is then the only
// thing left to touch, and it is shared).
core::Routine RunCounted(core::Routine inner, std::shared_ptr<int> running, std::function<void()> done) {
    struct Count {
        std::shared_ptr<int> Running;
        ~Count() { --*Running; }
    } count{running};
    try {
        while (inner.Step()) {
            co_yield nullptr;
        }
    } catch (const std::exception& error) {
        core::Logger().LogError(std::string("A folder of the model hierarchy cannot be loaded: ") +
                                error.what());
        co_return;
    }
    done();
}

}  // namespace

ModelHierarchyView::ModelHierarchyView(AttributeTree& tree, std::vector<HierarchySideList> sideLists,
                                       interaction::Selection& selection, QWidget* parent)
    : QWidget(parent),
      _keep(tree.weak_from_this().lock()),
      _tree(tree),
      _view(new QTreeView(this)),
      _model(new ModelHierarchyModel(tree, std::move(sideLists), this)),
      _selection(selection) {
    setObjectName("ModelHierarchyView");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_view);
    _view->setObjectName("ModelHierarchyTree");
    _view->setModel(_model);
    _view->setHeaderHidden(true);
    // Every row is one line: the view need not measure a hundred thousand rows to lay them out.
    _view->setUniformRowHeights(true);
    _view->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(_view, &QTreeView::expanded, this, &ModelHierarchyView::OnExpanded);
    connect(_view, &QTreeView::doubleClicked, this,
            [this](const QModelIndex& index) { _model->OpenEntry(index); });
    // A row the user clicks selects its element, or every element below its folder, in 3D.
    connect(_view, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        const auto node = _model->Node(index);
        // A click on the check box hides or shows; it selects nothing.
        if (_model->TakeCheckToggled() || !node) {
            return;
        }
        const core::Guid uid = _tree.Uid(*node);
        _selection.SetSelection(std::span<const core::Guid>(&uid, 1),
                                interaction::SelectOperation::Exclusive);
    });
    _selectionEvents =
        _selection.SubscribeSelectionChanged([this](const interaction::SelectionChangedEventArgs& args) {
            if (!_followsSelection || args.SelectedObjects.size() != 1 || !_tree.HasElements()) {
                return;
            }
            const auto& element = *args.SelectedObjects.begin();
            if (element.Source != model::elements::ElementSource::ThreeD) {
                return;
            }
            _tree.ForceInitializationOfRootNode();
            ExpandTo(_tree.GetAttributeNodeIdentifier(element));
        });
    _syncToken = _tree.OnGuiSynchronizationEnd.Subscribe([this] { _model->RefreshCheckStates(); });
}

ModelHierarchyView::~ModelHierarchyView() {
    _selectionEvents.Reset();
    _tree.OnGuiSynchronizationEnd.Unsubscribe(_syncToken);
    for (const auto& handle : _routines) {
        core::ExecutionController::StopRoutine(handle);
    }
    // The model unsubscribes from the tree: it goes now, while the tree is still kept.
    _view->setModel(nullptr);
    delete _model;
}

void ModelHierarchyView::Synchronize() {
    if (_tree.HasElements()) {
        _tree.ForceInitializationOfRootNode();
    }
    _tree.SynchronizeWithGui();
}

void ModelHierarchyView::Run(core::Routine routine) {
    ++*_running;
    _routines.push_back(core::ExecutionController::StartRoutine(std::move(routine)));
}

void ModelHierarchyView::OnExpanded(const QModelIndex& index) {
    if (_model->ExposeSideList(index)) {
        return;
    }
    const auto node = _model->Node(index);
    if (!node || node->NodeType != AttributeNodeType::Folder) {
        return;
    }
    _tree.SetIsExpanded(*node, true);
    if (_model->IsExposed(*node)) {
        return;
    }
    const AttributeNodeIdentifier folder = *node;
    Run(RunCounted(_tree.LoadChildren(folder), _running, [this, folder] { _model->Expose(folder); }));
}

void ModelHierarchyView::ExpandTo(AttributeNodeIdentifier element) {
    auto path = std::make_shared<std::vector<AttributeNodeIdentifier>>();
    Run(RunCounted(_tree.LoadPathTo(element, path), _running,
                   [this, path, element] { ShowPath(*path, element); }));
}

void ModelHierarchyView::ShowPath(const std::vector<AttributeNodeIdentifier>& path,
                                  AttributeNodeIdentifier element) {
    for (const auto& folder : path) {
        _model->Expose(folder);
        _view->expand(_model->IndexOf(folder));
    }
    ScrollToNode(element);
}

bool ModelHierarchyView::ScrollToNode(AttributeNodeIdentifier node) {
    const QModelIndex row = _model->Factory().GetTreeNode(node);
    if (!row.isValid()) {
        return false;
    }
    _view->setCurrentIndex(row);
    _view->scrollTo(row);
    return true;
}

}  // namespace qzr::trees
