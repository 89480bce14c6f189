/*
 * Builds and walks the row of levels of the tree bar. A level takes its entries from an
 * INodesSource, with one source each for the first level, a model folder and a package list. Moves
 * caused by the selection or the tabs meet in ExpandRequest, which starts ExpandToElement to
 * choose one folder after another; new levels are made by CreateNextNodeIfNeeded and
 * CreateNextNode. Loading and walking run as routines over several frames, so code that resumes
 * later checks what still exists. _levels owns the levels while Parent and Child link them, and
 * both have to change together.
 */
#include "trees/ui/TreeBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/state/GuiStateHandler.h"
#include "core/time/FrameUtils.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "shell/TabInfo.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/ElidedLabel.h"
#include "shell/ui/PagingDropdown.h"
#include "shell/ui/TabButtonController.h"
#include "shell/ui/TriStateToggle.h"
#include "trees/hierarchy/AttributeNode.h"
#include "trees/hierarchy/AttributeTree.h"

namespace qzr::trees {

namespace {

// A routine that ends on its first step. Sources with nothing to load return it, so CreateNextNode
// treats them like the others and finishes their level at once.
core::Routine Nothing() {
    co_return;
}

// The first level: "3D", then the package's lists.
class RootNodesSource final : public INodesSource {
public:
    RootNodesSource(AttributeTree& tree, int lists) : _tree(tree), _lists(lists) {}
    TreeBarItem Item(int index) const override {
        // Index 0 is the model's root and index i is list i - 1. With two lists Count() is 3 and
        // Item(2) stands for list 1.
        if (index == 0) {
            return TreeBarItem{TreeBarItem::Kind::Model, _tree.Root(), -1, -1};
        }
        return TreeBarItem{TreeBarItem::Kind::SideList, {0, AttributeNodeType::Folder}, index - 1, -1};
    }
    int Count() const override { return 1 + _lists; }
    int IndexOf(const TreeBarItem& item) const override {
        for (int i = 0; i < Count(); ++i) {
            // The whole item is compared, so code that looks up a list here builds its item with
            // the same filler values as Item(): node {0, Folder} and entry -1.
            if (Item(i) == item) {
                return i;
            }
        }
        return -1;
    }
    core::Routine LoadChildren() override { return Nothing(); }

private:
    AttributeTree& _tree;
    int _lists;
};

// The children of a folder of the model hierarchy.
class NodesSource final : public INodesSource {
public:
    NodesSource(AttributeTree& tree, AttributeNodeIdentifier folder) : _tree(tree), _folder(folder) {}
    TreeBarItem Item(int index) const override {
        // Children are read from the tree on each call and not copied, so a second Fill after
        // LoadChildren shows what the load brought in.
        return TreeBarItem{TreeBarItem::Kind::Model, _tree.GetChildNodeIdentifier(_folder, index), -1, -1};
    }
    int Count() const override { return _tree.ChildCount(_folder); }
    int IndexOf(const TreeBarItem& item) const override {
        if (item.Type != TreeBarItem::Kind::Model) {
            return -1;
        }
        const int count = Count();
        for (int i = 0; i < count; ++i) {
            if (_tree.GetChildNodeIdentifier(_folder, i) == item.Node) {
                return i;
            }
        }
        return -1;
    }
    // The folder's children loaded, shown to the views and the folder marked expanded.
    core::Routine LoadChildren() override {
        std::shared_ptr<AttributeFolderNode> node = _tree.GetFolderNode(_folder);
        // A folder without a node object gets the empty routine, and its level is then finished
        // with whatever the tree reports.
        return node != nullptr ? node->Expand() : Nothing();
    }

private:
    AttributeTree& _tree;
    AttributeNodeIdentifier _folder;
};

// The entries of one of the package's lists.
class SideListSource final : public INodesSource {
public:
    // The count is fixed when the level is made. Entries the list gains later appear only in a
    // level created anew.
    SideListSource(int list, std::size_t count) : _list(list), _count(static_cast<int>(count)) {}
    TreeBarItem Item(int index) const override {
        return TreeBarItem{TreeBarItem::Kind::SideEntry, {0, AttributeNodeType::Folder}, _list, index};
    }
    int Count() const override { return _count; }
    int IndexOf(const TreeBarItem& item) const override {
        // An entry's index is its own position, so no search is needed, only a check that it
        // belongs to this list and lies in 0 to _count - 1.
        return item.Type == TreeBarItem::Kind::SideEntry && item.List == _list && item.Entry >= 0 &&
                       item.Entry < _count
                   ? item.Entry
                   : -1;
    }
    core::Routine LoadChildren() override { return Nothing(); }

private:
    int _list;
    int _count;
};

}  // namespace

// --- The bar ---------------------------------------------------------------------------------------------

TreeBar::TreeBar(TreePanelServices services, AttributeTree& tree, std::vector<HierarchySideList> sideLists,
                 interaction::Selection& selection, QWidget* parent)
    : QWidget(parent),
      _services(std::move(services)),
      _tree(tree),
      _keep(tree.weak_from_this().lock()),
      _sideLists(std::move(sideLists)),
      _scroll(new QScrollArea(this)),
      _nodeParent(new QWidget),
      _nodeLayout(new QHBoxLayout(_nodeParent)),
      _selection(selection) {
    setObjectName("TreeBar");
    setToolTip(QString::fromStdString(shell::ScriptLocalization::Trees_ObjectTree::TXT_TreeBar()));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_scroll);
    _scroll->setObjectName("TreeBarScroll");
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setWidget(_nodeParent);
    _nodeLayout->setContentsMargins(0, 0, 0, 0);
    _nodeLayout->setSpacing(2);
    // The stretch stays the last item of the layout and pushes the levels to the left.
    // CreateNextNode counts on it when it inserts at count() - 1.
    _nodeLayout->addStretch(1);
    // The height is fixed on the bar itself, so it stays the same when SwitchLayout hides the
    // scroll area inside.
    setFixedHeight(_nodeParent->sizeHint().height() + 28);
    _resetToken = _tree.OnReset.Subscribe([this] { ResetTree(); });
    // The shown state of elements changed: the levels that show nodes of the model show it anew, from the
    // first level down to the first that shows something else.
    _syncToken = _tree.OnGuiSynchronizationEnd.Subscribe([this] {
        for (TreeBarNode* level = _rootNode; level != nullptr; level = level->Child) {
            const std::optional<TreeBarItem> node = level->SelectedNode();
            if (!node || node->Type != TreeBarItem::Kind::Model) {
                break;
            }
            level->RefreshCaption();
        }
    });
    _selectionEvents = _selection.SubscribeSelectionChanged(
        [this](const interaction::SelectionChangedEventArgs&) { HandleSelectionChanged(); });
    _guiToken = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& args) {
            // The value is inverted: a visible project tree hides the levels, and a hidden one
            // shows them.
            if (args.Key == core::ConfigKey::ProjectTreeVisible && args.HasNewValue()) {
                SwitchLayout(!args.GetNewValue<bool>());
            }
        });
    // The event reports only later changes, so the present state is read once here.
    if (core::GuiStateHandler* store = Ask(_services.GuiState)) {
        SwitchLayout(!store->GetValue<bool>(core::ConfigKey::ProjectTreeVisible));
    }
    // With an empty tree no level is made yet; the reset event creates the first one through
    // ResetTree when elements have arrived.
    if (_tree.HasElements()) {
        CreateRootNode();
    }
    WatchTabs();
}

TreeBar::~TreeBar() {
    *_alive = false;
    // _keep shares ownership of a tree that is held by a shared_ptr, so such a tree still exists
    // here. A tree owned in another way has to outlive the bar.
    _tree.OnReset.Unsubscribe(_resetToken);
    _tree.OnGuiSynchronizationEnd.Unsubscribe(_syncToken);
    _selectionEvents.Reset();
    core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(_guiToken);
    // The tab strip is touched only if the services still name the same one, because _tabs is a
    // plain pointer that does not notice when the strip goes away.
    if (_tabs != nullptr && Ask(_services.Tabs) == _tabs) {
        _tabs->OnTabChanged.Unsubscribe(_tabToken);
    }
    // The routines hold plain pointers to the bar and its levels, so they are stopped before the
    // levels are freed.
    for (const auto& handle : _routines) {
        core::ExecutionController::StopRoutine(handle);
    }
    _levels.clear();
}

std::vector<TreeBarNode*> TreeBar::Levels() const {
    std::vector<TreeBarNode*> levels;
    // The Child links give the order from left to right and end at the last level.
    for (TreeBarNode* level = _rootNode; level != nullptr; level = level->Child) {
        levels.push_back(level);
    }
    return levels;
}

std::string TreeBar::DisplayName(const TreeBarItem& item) const {
    switch (item.Type) {
        case TreeBarItem::Kind::Model:
            return _tree.DisplayName(item.Node);
        case TreeBarItem::Kind::SideList:
            // An index outside the lists gives an empty name instead of a failure. The same holds
            // for entries below, whose names are fetched anew on each call, so a list that has
            // shrunk is covered too.
            return item.List >= 0 && static_cast<std::size_t>(item.List) < _sideLists.size()
                       ? _sideLists[static_cast<std::size_t>(item.List)].Title().toStdString()
                       : std::string();
        case TreeBarItem::Kind::SideEntry: {
            if (item.List < 0 || static_cast<std::size_t>(item.List) >= _sideLists.size()) {
                return {};
            }
            const auto& list = _sideLists[static_cast<std::size_t>(item.List)];
            const auto entries = list.Entries ? list.Entries() : std::vector<std::string>();
            return item.Entry >= 0 && static_cast<std::size_t>(item.Entry) < entries.size()
                       ? entries[static_cast<std::size_t>(item.Entry)]
                       : std::string();
        }
    }
    return {};
}

bool TreeBar::TryGetElement(const TreeBarItem& node, TreeBarItem& element) const {
    if (node.Type == TreeBarItem::Kind::SideEntry ||
        (node.Type == TreeBarItem::Kind::Model && node.Node.NodeType == AttributeNodeType::Element)) {
        element = node;
        return true;
    }
    if (node.Type == TreeBarItem::Kind::Model) {
        const AttributeFolder folder = _tree.GetFolder(node.Node);
        // An unexpanded folder never stands for its element, even with one child. An expanded
        // folder with one element gives that element, while one whose only child is another folder
        // gives false and leaves `element` untouched.
        if (folder.GetIsExpanded() && _tree.ChildCount(node.Node) == 1) {
            const AttributeNodeIdentifier child = _tree.GetChildNodeIdentifier(node.Node, 0);
            if (child.NodeType == AttributeNodeType::Element) {
                element = TreeBarItem{TreeBarItem::Kind::Model, child, -1, -1};
                return true;
            }
        }
    }
    return false;
}

bool TreeBar::IsFolderWithChildren(const TreeBarItem& node) const {
    if (node.Type == TreeBarItem::Kind::SideList) {
        // The list index is not checked here, so a SideList item must come from a valid position
        // in _sideLists.
        const auto& list = _sideLists[static_cast<std::size_t>(node.List)];
        return list.Entries && !list.Entries().empty();
    }
    return node.Type == TreeBarItem::Kind::Model && node.Node.NodeType == AttributeNodeType::Folder &&
           _tree.ChildCount(node.Node) > 0;
}

std::optional<TreeBarItem> TreeBar::CurrentlyShownTreeElement() const {
    if (_rootNode == nullptr) {
        return std::nullopt;
    }
    // Only the last level counts. If its choice is a folder that does not stand for a single
    // element, or there is no choice, the result is empty.
    const TreeBarNode* last = Levels().back();
    const auto chosen = last->SelectedNode();
    TreeBarItem element;
    if (chosen && TryGetElement(*chosen, element)) {
        return element;
    }
    return std::nullopt;
}

void TreeBar::Run(core::Routine routine) {
    // The handle is kept so that ClearTree and the destructor can stop the routine if it is still
    // running.
    _routines.push_back(core::ExecutionController::StartRoutine(std::move(routine)));
}

void TreeBar::ClearTree() {
    // Routines are stopped first, since they would otherwise go on with levels that are removed
    // next.
    for (const auto& handle : _routines) {
        core::ExecutionController::StopRoutine(handle);
    }
    _routines.clear();
    if (_rootNode != nullptr) {
        RemoveNode(_rootNode);
    }
    _rootNode = nullptr;
    // The folder routine of CreateNextNodeIfNeeded enables the bar only at its end, so a stop
    // midway would leave it disabled without this line.
    setEnabled(true);
    _nextElementToExpand.reset();
    _isExpandingSelection = false;
}

void TreeBar::ResetTree() {
    ClearTree();
    CreateRootNode();
}

void TreeBar::CreateRootNode() {
    // May be called at any time: an existing first level is kept, and an empty tree gets none.
    if (_rootNode != nullptr || !_tree.HasElements()) {
        return;
    }
    _rootNode = CreateNextNode(
        nullptr, std::make_unique<RootNodesSource>(_tree, static_cast<int>(_sideLists.size())), false);
}

TreeBarNode* TreeBar::CreateNextNode(TreeBarNode* parent, std::unique_ptr<INodesSource> source,
                                     bool openDropDown) {
    auto level = std::make_unique<TreeBarNode>(*this, std::move(source), _nodeParent);
    _nodeLayout->insertWidget(_nodeLayout->count() - 1, level->Control());
    TreeBarNode* raw = level.get();
    _levels.push_back(std::move(level));
    if (parent != nullptr) {
        raw->Parent = parent;
        parent->Child = raw;
    }
    // The level is filled with what is known now and stays disabled until the load ends, when
    // `finished` fills it again and enables it.
    raw->Fill();
    raw->Control()->setEnabled(false);
    auto finished = [raw, openDropDown, alive = std::weak_ptr<bool>(_alive), this] {
        if (alive.expired()) {
            return;
        }
        // The load can end many frames later, after another choice has removed the level. The
        // pointer is therefore looked up among the owned levels before it is used.
        const bool exists =
            std::any_of(_levels.begin(), _levels.end(), [raw](const auto& l) { return l.get() == raw; });
        if (!exists) {
            return;
        }
        raw->Fill();
        raw->Control()->setEnabled(true);
        if (openDropDown && raw->Parent != nullptr) {
            // The drop-down opens from the event loop, after the current event has been handled.
            // The level's control is the timer's context, so Qt drops the call if the control is
            // destroyed first, and the level is looked up once more. The first level has no parent
            // and never opens by itself.
            QTimer::singleShot(0, raw->Control(), [this, raw, alive = std::weak_ptr<bool>(_alive)] {
                const bool stillThere =
                    !alive.expired() && std::any_of(_levels.begin(), _levels.end(),
                                                    [raw](const auto& l) { return l.get() == raw; });
                if (stillThere && raw->Control()->isVisible() && raw->DropDown() != nullptr) {
                    raw->DropDown()->Show();
                }
            });
        }
    };
    core::Routine load = raw->NodeSource->LoadChildren();
    // A load that ends in its first step is finished right here, so the caller gets a level
    // already filled and enabled. Otherwise the routine below takes the remaining steps.
    if (!load.Step()) {
        finished();
        return raw;
    }
    // The load and the callback are passed as parameters because a coroutine keeps its parameters
    // in its own frame. Captures would stay in the temporary lambda, which is gone before the
    // routine resumes.
    Run([](core::Routine inner, std::function<void()> done) -> core::Routine {
        try {
            while (inner.Step()) {
                co_yield nullptr;
            }
        } catch (const std::exception& error) {
            core::Logger().LogError(std::string("A level of the tree bar cannot be loaded: ") + error.what());
        }
        // Runs after a failed load as well, so the level does not stay disabled but shows the
        // children that are there.
        done();
    }(std::move(load), finished));
    return raw;
}

void TreeBar::CreateNextNodeIfNeeded(TreeBarNode* parent, const TreeBarItem& node, bool openDropDown) {
    TreeBarItem element;
    if (node.Type == TreeBarItem::Kind::SideList) {
        const auto& list = _sideLists[static_cast<std::size_t>(node.List)];
        const auto entries = list.Entries ? list.Entries() : std::vector<std::string>();
        // An empty list gets no further level, as there would be nothing to choose.
        if (!entries.empty()) {
            CreateNextNode(parent, std::make_unique<SideListSource>(node.List, entries.size()), openDropDown);
        }
        return;
    }
    // Elements, entries of lists and folders that stand for their single element end the path
    // here.
    if (node.Type != TreeBarItem::Kind::Model || node.Node.NodeType != AttributeNodeType::Folder ||
        TryGetElement(node, element)) {
        return;
    }
    const AttributeNodeIdentifier folder = node.Node;
    auto make = [this, parent, folder, openDropDown] {
        TreeBarItem single;
        // The test is repeated after the load because expanding can change its outcome. A folder
        // with one element fails TryGetElement while closed and passes once expanded, so it ends
        // up without a level of its own.
        if (_tree.ChildCount(folder) == 0 ||
            TryGetElement(TreeBarItem{TreeBarItem::Kind::Model, folder, -1, -1}, single)) {
            return;
        }
        CreateNextNode(parent, std::make_unique<NodesSource>(_tree, folder), openDropDown);
    };
    // A folder not expanded yet is expanded first (its children loaded and shown to the views).
    std::shared_ptr<AttributeFolderNode> folderNode = _tree.GetFolderNode(folder);
    core::Routine load =
        folderNode != nullptr && !folderNode->IsExpanded() ? folderNode->Expand() : Nothing();
    // When nothing is left to load, the next level exists before this method returns.
    // ExpandToElement needs this, since it looks for the Child right after choosing a folder.
    if (!load.Step()) {
        make();
        return;
    }
    // The whole bar is disabled while the folder loads, so the user cannot choose another entry
    // meanwhile.
    setEnabled(false);
    Run([](core::Routine inner, std::function<void()> done, QPointer<TreeBar> bar) -> core::Routine {
        try {
            while (inner.Step()) {
                co_yield nullptr;
            }
            // The QPointer turns null when the bar is destroyed during the load. After an error no
            // level is added, but the bar is enabled again below.
            if (bar) {
                done();
            }
        } catch (const std::exception& error) {
            core::Logger().LogError(std::string("A folder of the tree bar cannot be loaded: ") +
                                    error.what());
        }
        if (bar) {
            bar->setEnabled(true);
        }
    }(std::move(load), make, QPointer<TreeBar>(this)));
}

void TreeBar::RemoveNode(TreeBarNode* level) {
    if (level == nullptr) {
        return;
    }
    // Levels go from the last to this one, so a removed level never leaves a Child behind in the
    // row.
    if (level->Child != nullptr) {
        RemoveNode(level->Child);
    }
    if (level->Parent != nullptr) {
        level->Parent->Child = nullptr;
    }
    if (level == _rootNode) {
        _rootNode = nullptr;
    }
    // This frees the level, so `level` and other pointers to it must not be used afterwards.
    std::erase_if(_levels, [level](const auto& l) { return l.get() == level; });
}

void TreeBar::ExpandRequest(const TreeBarItem& node) {
    OnExpandToNode.Invoke(node);
    if (_isExpandingSelection) {
        // Only the newest waiting request is kept: if B and then C arrive while A runs, C follows
        // A and B is never shown, although all three were announced.
        _nextElementToExpand = node;
        return;
    }
    if (CurrentlyShownTreeElement() == node) {
        return;
    }
    Run(ExpandToElement(node));
}

// The element is taken by value because the routine outlives the call, and a reference could refer
// to an item that no longer exists.
core::Routine TreeBar::ExpandToElement(TreeBarItem element) {
    std::weak_ptr<bool> alive = _alive;
    _isExpandingSelection = true;
    setEnabled(false);
    // The destructor runs on every way out of the routine, including the early co_return and
    // exceptions, so the bar is enabled and a waiting request started without repeating the call
    // at each exit.
    struct Finish {
        std::weak_ptr<bool> Alive;
        TreeBar* Bar;
        ~Finish() {
            if (!Alive.expired()) {
                Bar->FinishExpand();
            }
        }
    } finish{alive, this};
    std::vector<TreeBarItem> path;
    if (element.Type == TreeBarItem::Kind::Model) {
        // The model expands the element's ancestors; the path is then the chain of its parents, from the
        // root down to the element's folder.
        std::shared_ptr<AttributeNode> node = _tree.GetAttributeNode(element.Node);
        if (node != nullptr) {
            core::Routine expand = AttributeTreeExtensions::ExpandParentNodes(node);
            while (expand.Step()) {
                co_yield nullptr;
                // The bar can be destroyed between two frames, so no member may be used after a
                // co_yield before this check.
                if (alive.expired()) {
                    co_return;
                }
            }
            // The parents are collected from the bottom up and then reversed: an element in folder
            // B below root A gives B, A and finally A, B. The element itself is not part of the
            // path.
            for (auto folder = node->Parent(); folder != nullptr; folder = folder->Parent()) {
                path.push_back(TreeBarItem{TreeBarItem::Kind::Model, folder->NodeIdentifier(), -1, -1});
            }
            std::reverse(path.begin(), path.end());
        }
    } else if (element.Type == TreeBarItem::Kind::SideEntry) {
        // An entry has one ancestor, its list, which is chosen in the first level.
        path.push_back(
            TreeBarItem{TreeBarItem::Kind::SideList, {0, AttributeNodeType::Folder}, element.List, -1});
    }
    TreeBarNode* level = _rootNode;
    if (level == nullptr) {
        co_return;
    }
    for (const TreeBarItem& folder : path) {
        level->SetSelectedNode(folder);
        // If the choice was not taken or brought no next level, the walk ends and the bar shows
        // the path as far as it got.
        if (level->SelectedNode() != folder || level->Child == nullptr) {
            co_return;
        }
        level = level->Child;
        // A deep path is walked over several frames, so that the window stays responsive.
        if (core::FrameUtils::CurrentFrameNeedsABreak()) {
            co_yield nullptr;
            if (alive.expired()) {
                co_return;
            }
        }
    }
    // With an empty path, as for the model's root, `level` is still the first level and the item
    // is chosen there.
    level->SetSelectedNode(element);
}

void TreeBar::FinishExpand() {
    // The flag is cleared before the waiting request is passed on; otherwise ExpandRequest would
    // only queue it again. The request is announced a second time when it starts.
    _isExpandingSelection = false;
    setEnabled(true);
    if (_nextElementToExpand) {
        const TreeBarItem next = *_nextElementToExpand;
        _nextElementToExpand.reset();
        ExpandRequest(next);
    }
}

void TreeBar::HandleSelectionChanged() {
    const auto selected = _selection.SelectedObjects();
    // Several selected objects, or a single one from another source, leave the bar where it is.
    if (selected.size() != 1 || selected.front().Source != model::elements::ElementSource::ThreeD ||
        !_tree.HasElements()) {
        return;
    }
    _tree.ForceInitializationOfRootNode();
    CreateRootNode();
    const AttributeNodeIdentifier node = _tree.GetAttributeNodeIdentifier(selected.front());
    // An identifier that is not an element's is ignored, so the bar moves only for objects found
    // as elements.
    if (node.NodeType == AttributeNodeType::Element) {
        ExpandRequest(TreeBarItem{TreeBarItem::Kind::Model, node, -1, -1});
    }
}

void TreeBar::OnTabChanged(const shell::TabInfo& tab) {
    if (!_tree.HasElements()) {
        return;
    }
    if (tab.TabViewType == shell::TabViewType::Root) {
        _tree.ForceInitializationOfRootNode();
        CreateRootNode();
        std::optional<TreeBarItem> node;
        // The first 3D element is taken even from a multiple selection, unlike in
        // HandleSelectionChanged, which needs exactly one.
        for (const auto& element : _selection.SelectedObjects()) {
            if (element.Source == model::elements::ElementSource::ThreeD) {
                node =
                    TreeBarItem{TreeBarItem::Kind::Model, _tree.GetAttributeNodeIdentifier(element), -1, -1};
                break;
            }
        }
        if (!node) {
            node = TreeBarItem{TreeBarItem::Kind::Model, _tree.Root(), -1, -1};
        }
        // CurrentlyShownTreeElement gives elements and list entries but no folders, so a request
        // for a root folder goes through even when that folder is already chosen.
        if (CurrentlyShownTreeElement() != node) {
            ExpandRequest(*node);
        }
        return;
    }
    for (std::size_t i = 0; i < _sideLists.size(); ++i) {
        const auto& list = _sideLists[i];
        // A list follows tabs only if it names a tab type and can find a tab's entry. A negative
        // index means that the tab is not one of its entries.
        if (list.TabType && *list.TabType == tab.TabViewType && list.IndexOfTab) {
            const int entry = list.IndexOfTab(tab);
            if (entry >= 0) {
                ExpandRequest(TreeBarItem{TreeBarItem::Kind::SideEntry,
                                          {0, AttributeNodeType::Folder},
                                          static_cast<int>(i),
                                          entry});
            }
        }
    }
}

void TreeBar::WatchTabs() {
    shell::TabButtonController* tabs = Ask(_services.Tabs);
    // Repeated calls end here while there is no tab strip, or once it is the one already followed,
    // so the handler is not added twice.
    if (tabs == nullptr || tabs == _tabs) {
        return;
    }
    _tabs = tabs;
    _tabToken = tabs->OnTabChanged.Subscribe([this](const shell::TabChangedEventArgs& args) {
        if (args.NewValue != nullptr) {
            OnTabChanged(args.NewValue->TabIdentifier);
        }
    });
}

void TreeBar::OnElementClicked(const TreeBarItem& node) {
    // Choosing a model node opens nothing here; only entries of lists have an Open function, and
    // it is optional.
    if (node.Type == TreeBarItem::Kind::SideEntry) {
        const auto& list = _sideLists[static_cast<std::size_t>(node.List)];
        if (list.Open) {
            list.Open(node.Entry);
        }
    }
}

void TreeBar::SwitchLayout(bool visible) {
    _scroll->setVisible(visible);
}

std::string TreeBar::ConvertPdfName(const std::optional<std::string>& name) {
    if (!name) {
        return {};
    }
    std::string text = *name;
    auto replaceAll = [&text](const std::string& what, const std::string& with) {
        // The search goes on behind the inserted text, so a replacement that contained the
        // searched text could not cause an endless loop.
        for (std::size_t at = text.find(what); at != std::string::npos;
             at = text.find(what, at + with.size())) {
            text.replace(at, what.size(), with);
        }
    };
    if (text.ends_with(".sha")) {
        const std::size_t open = text.rfind('(');
        if (text.ends_with(").sha") && open != std::string::npos) {
            // The 5 is the length of ").sha". In "Plan(3).sha" the bracket is at 4 and the size is
            // 11, so 11 - 5 - 4 - 1 = 1 character, "3", is read. The last bracket counts:
            // "A(1)(2).sha" becomes "A(1)-Sheet2".
            const std::string number = text.substr(open + 1, text.size() - 5 - open - 1);
            int sheet = 0;
            try {
                std::size_t used = 0;
                sheet = std::stoi(number, &used);
                // std::stoi stops at the first character that is not a digit, so "3a" would pass
                // as 3. Comparing the used length turns it into sheet 0, like empty or non-numeric
                // brackets, which throw: "Plan(x).sha" becomes "Plan-Sheet0".
                if (used != number.size()) {
                    sheet = 0;
                }
            } catch (const std::exception&) {
                sheet = 0;
            }
            return text.substr(0, open) + "-Sheet" + std::to_string(sheet);
        }
        replaceAll(".sha", "-Sheet1");
        return text;
    }
    if (text.ends_with(".igr")) {
        replaceAll(".igr", "");
    }
    return text;
}

std::pair<float, bool> TreeBar::TextOverflowEllipsis(float textWidth, float maxLength, float ellipsisWidth) {
    // A text that just fits is not cut. With a limit of 100 and an ellipsis of 10, a width of 100
    // gives {100, false} and 120 gives {90, true}; a limit smaller than the ellipsis gives 0
    // instead of a negative width.
    if (textWidth <= maxLength) {
        return {textWidth, false};
    }
    return {std::max(maxLength - ellipsisWidth, 0.0F), true};
}

}  // namespace qzr::trees
