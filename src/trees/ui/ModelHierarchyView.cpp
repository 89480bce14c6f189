#include "trees/ui/ModelHierarchyView.h"

#include <QHeaderView>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/logging/IDebugLogger.h"
#include "trees/hierarchy/AttributeNode.h"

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
      _rows(new ProjectTreeViewComponent(*_model, selection, this)),
      _selection(selection),
      _updater(std::make_unique<AttributeTreeUpdater>(tree)),
      _syncTimer(new QTimer(this)) {
    setObjectName("ModelHierarchyView");
    _syncTimer->setSingleShot(true);
    connect(_syncTimer, &QTimer::timeout, this, &ModelHierarchyView::Synchronize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_view);
    _view->setObjectName("ModelHierarchyTree");
    _view->setModel(_model);
    _view->setItemDelegate(_rows);
    _view->setHeaderHidden(true);
    // Every row is one line: the view need not measure a hundred thousand rows to lay them out.
    _view->setUniformRowHeights(true);
    _view->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(_view, &QTreeView::expanded, this, &ModelHierarchyView::OnExpanded);
    connect(_view, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        const auto node = _model->Node(index);
        if (node && node->NodeType == AttributeNodeType::Folder) {
            _tree.GetFolderNode(*node)->Collapse();
        }
    });
    connect(_view, &QTreeView::doubleClicked, this,
            [this](const QModelIndex& index) { _model->OpenEntry(index); });
    // A row the user clicks selects its element, or every element below its folder, in 3D.
    connect(_view, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        const auto node = _model->Node(index);
        // A click on the check box hides or shows; it selects nothing.
        if (_model->TakeCheckToggled() || !node) {
            return;
        }
        _rows->OnSelect(index);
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
    // The tree tells of the changed nodes the panel has shown, parents first.
    _syncToken = _tree.OnGuiSynchronizationNode.Subscribe([this](const AttributeNodeChangedEventArgs& args) {
        _model->RefreshNode(args.Node->NodeIdentifier());
    });
}

ModelHierarchyView::~ModelHierarchyView() {
    _selectionEvents.Reset();
    _tree.OnGuiSynchronizationNode.Unsubscribe(_syncToken);
    // Its bracket closes while the panel still listens.
    _updater.reset();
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
    _updater->Update();
    if (const auto left = _updater->TimeUntilChangesShow(); left && !_syncTimer->isActive()) {
        _syncTimer->start(std::chrono::duration_cast<std::chrono::milliseconds>(*left) +
                          std::chrono::milliseconds(1));
    }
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
    const auto folderNode = _tree.GetFolderNode(*node);
    if (_model->IsExposed(*node)) {
        folderNode->SetIsExpanded(true);
        return;
    }
    const AttributeNodeIdentifier folder = *node;
    Run(RunCounted(folderNode->Expand(), _running, [this, folder] { _model->Expose(folder); }));
}

void ModelHierarchyView::ExpandTo(AttributeNodeIdentifier element) {
    // The folders from the root down to the element's, each loaded and expanded.
    auto path = std::make_shared<std::vector<AttributeNodeIdentifier>>();
    auto structure = _tree.GetElementNode(element)->GetTreeStructure(
        [path](const std::vector<std::shared_ptr<AttributeNode>>& nodes) {
            for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
                path->push_back(nodes[i]->NodeIdentifier());
            }
        });
    Run(RunCounted(std::move(structure), _running, [this, path, element] { ShowPath(*path, element); }));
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
