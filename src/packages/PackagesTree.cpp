/*
 * Keeps two parallel structures in step: the folders and packages owned by `_root`, and the rows
 * that show them, which hold plain pointers to those nodes. Structural changes go through
 * `PackagesTree`, which alters the nodes and the rows together and then calls
 * `OnStructureChanged`. Evaluation results arrive separately through `UpdateResult`, which stores
 * a count on a row and calls `OnItemChanged`. The Unassigned package is an ordinary child of
 * `_root` with its own row, which deleting and moving leave in place; it evaluates nothing and
 * hands out the members last stored in it.
 */
#include "packages/PackagesTree.h"

#include <algorithm>

#include "packages/PackageContext.h"
#include "shell/localization/ScriptLocalization.h"

namespace qzr::packages {

base::Generator<std::shared_ptr<PackageDefinitionResult>> ProxyPackageDefinition::ExecuteAsync(
    std::shared_ptr<const IContext> context) const {
    (void)context;
    // There are no conditions to run: one result is yielded with a copy of `Members`, even when
    // that set is empty. `UpdateResult` must therefore have stored the members before a run can
    // find anything.
    auto result = std::make_shared<PackageDefinitionResult>();
    result->FoundObjects() = Members;
    co_yield std::move(result);
}

std::string BasePackageItem::DisplayText() const {
    return DisplayText(_package != nullptr ? _package->Name() : std::string());
}

std::string BasePackageItem::DisplayText(std::string text) const {
    // The test is whether a count exists, not whether it is above zero: "Beams" stays "Beams"
    // before the first evaluation, then becomes "Beams (3)" or "Beams (0)". Folders show no count.
    if (!_isFolder && _count) {
        text += " (" + std::to_string(*_count) + ")";
    }
    return text;
}

bool BasePackageItem::HasChildElements() const {
    // The cast of a null pointer gives null, so a row whose node was deleted reports no children.
    const auto* folder = _isFolder ? dynamic_cast<const PackageFolder*>(_package) : nullptr;
    return folder != nullptr && folder->TotalCount() > 0;
}

void BasePackageItem::Display(ITreeRow& row) {
    row.ShowText(
        _isProxy
            ? DisplayText(shell::ScriptLocalization::UIScripts_Packages_PackagesTreeView::TXT_Unassigned())
            : DisplayText());
    row.ShowIcon(HasChildElements() ? RowIcon::None : _isFolder ? RowIcon::Folder : RowIcon::Package);
}

PackagesTree::PackagesTree(interaction::Selection* selection) : _selection(selection) {
    // `_root` owns the Unassigned package and `_unassigned` merely points to it. The cast holds
    // because the object added is the one created here.
    _unassigned = &static_cast<ProxyPackageDefinition&>(
        _root.AddPackageDefinition(std::make_unique<ProxyPackageDefinition>()));
    _unassignedItem = std::make_shared<BasePackageItem>(_unassigned, false, true);
    // Rows are otherwise only appended to this list, and this one is never erased, so it stays at
    // the front; `HasNonProxyElements` relies on its being there when it compares the size with 1.
    _rootItems.push_back(_unassignedItem);
}

std::vector<std::shared_ptr<BasePackageItem>> PackagesTree::GetChildPackages(
    const BasePackageItem* item) const {
    std::vector<std::shared_ptr<BasePackageItem>> found;
    std::vector<std::shared_ptr<BasePackageItem>> stack;
    if (item != nullptr) {
        // The lookup turns the plain pointer into the shared row held by the tree. An item that
        // isn't found leaves the stack empty and so selects the whole tree, whereas an empty
        // folder is found and gives an empty result.
        if (auto own = FindItem(item->Package())) {
            stack.push_back(own);
        }
    }
    if (stack.empty()) {
        stack.assign(_rootItems.rbegin(), _rootItems.rend());
    }
    while (!stack.empty()) {
        std::shared_ptr<BasePackageItem> next = std::move(stack.back());
        stack.pop_back();
        if (!next->IsFolder()) {
            found.push_back(next);
        }
        // Children are pushed in reverse so that the first one is popped next. With top rows U, F,
        // P and F holding x and y, the result is U, x, y, P.
        stack.insert(stack.end(), next->_children.rbegin(), next->_children.rend());
    }
    return found;
}

std::shared_ptr<BasePackageItem> PackagesTree::FindItem(const IPackageDefinition* node) const {
    // Without this, a null `node` would match a row that has lost its package.
    if (node == nullptr) {
        return nullptr;
    }
    std::vector<std::shared_ptr<BasePackageItem>> stack(_rootItems.rbegin(), _rootItems.rend());
    while (!stack.empty()) {
        std::shared_ptr<BasePackageItem> next = std::move(stack.back());
        stack.pop_back();
        // Only addresses are compared; `node` itself is never dereferenced.
        if (next->Package() == node) {
            return next;
        }
        stack.insert(stack.end(), next->_children.rbegin(), next->_children.rend());
    }
    return nullptr;
}

std::shared_ptr<BasePackageItem> PackagesTree::BuildHierarchy(IPackageDefinition& node,
                                                              BasePackageItem* parent) {
    auto* folder = dynamic_cast<PackageFolder*>(&node);
    auto item = std::make_shared<BasePackageItem>(&node, folder != nullptr, false);
    // The plain parent pointer stays valid as long as the parent row lives, since rows are held by
    // shared pointers and don't move when the lists of children grow.
    item->_parent = parent;
    if (folder != nullptr) {
        // Sub folders come before packages within a folder, unlike the top level, where
        // `AddFromFolder` puts packages first.
        for (PackageFolder* child : folder->ChildFolders()) {
            item->_children.push_back(BuildHierarchy(*child, item.get()));
        }
        for (PackageDefinition* package : folder->PackageDefinitions()) {
            item->_children.push_back(BuildHierarchy(*package, item.get()));
        }
    }
    return item;
}

void PackagesTree::AddFromFolder(PackageFolder& folder) {
    // Sorting in descending order and walking backwards gives ascending names: B, A, C is sorted
    // to C, B, A and taken as A, B, C. Packages with equal names end up in the reverse of their
    // former order.
    const auto byNameDescending = [](const auto* a, const auto* b) { return a->Name() > b->Name(); };
    auto packages = folder.PackageDefinitions();
    std::stable_sort(packages.begin(), packages.end(), byNameDescending);
    for (auto it = packages.rbegin(); it != packages.rend(); ++it) {
        // Ownership passes from `folder` to `_root` one node at a time, and the row is built from
        // the node in its new place. The list being walked is a separate one, so removing from
        // `folder` doesn't disturb the loop.
        PackageDefinition& added = _root.AddPackageDefinition(folder.RemovePackageDefinition(**it));
        _rootItems.push_back(BuildHierarchy(added, nullptr));
    }
    auto folders = folder.ChildFolders();
    std::stable_sort(folders.begin(), folders.end(), byNameDescending);
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        PackageFolder& added = _root.AddChildFolder(folder.RemoveChildFolder(**it));
        _rootItems.push_back(BuildHierarchy(added, nullptr));
    }
    Changed();
}

BasePackageItem& PackagesTree::CreatePackage(BasePackageItem* parent, std::string name) {
    // A missing parent or one that is a package gives null here, and then both the node and its
    // row go to the top level. The same test decides all three places below, which keeps node and
    // row together.
    auto* folder = parent != nullptr ? dynamic_cast<PackageFolder*>(parent->Package()) : nullptr;
    PackageDefinition& package =
        PackageDefinition::Create(std::move(name), folder != nullptr ? *folder : _root);
    auto item = BuildHierarchy(package, folder != nullptr ? parent : nullptr);
    // Set before `Changed`, so that whoever is notified already sees the row as newly created.
    item->_isCreated = true;
    (folder != nullptr ? parent->_children : _rootItems).push_back(item);
    Changed();
    return *item;
}

BasePackageItem& PackagesTree::CreateFolder(BasePackageItem* parent, std::string name) {
    auto* folder = parent != nullptr ? dynamic_cast<PackageFolder*>(parent->Package()) : nullptr;
    PackageFolder& created = PackageFolder::Create(std::move(name), folder != nullptr ? *folder : _root);
    auto item = BuildHierarchy(created, folder != nullptr ? parent : nullptr);
    item->_isCreated = true;
    (folder != nullptr ? parent->_children : _rootItems).push_back(item);
    Changed();
    return *item;
}

void PackagesTree::DeletePackageItem(BasePackageItem& item) {
    if (item.IsProxy() || item.Package() == nullptr) {
        return;
    }
    // The list is picked from the row's parent, because a top-level row has no parent row although
    // its node has `_root` as parent.
    auto& siblings = item._parent != nullptr ? item._parent->_children : _rootItems;
    IPackageDefinition* node = item.Package();
    if (PackageFolder* folder = node->Parent()) {
        if (auto* asFolder = dynamic_cast<PackageFolder*>(node)) {
            folder->RemoveChildFolder(*asFolder);
        } else {
            folder->RemovePackageDefinition(static_cast<PackageDefinition&>(*node));
        }
    }
    // The rows forget their nodes first: a job still holding one reads it as gone.
    std::vector<BasePackageItem*> stack{&item};
    while (!stack.empty()) {
        BasePackageItem* next = stack.back();
        stack.pop_back();
        for (const auto& child : next->_children) {
            stack.push_back(child.get());
        }
        next->_package = nullptr;
        next->_children.clear();
    }
    std::erase_if(siblings, [&](const auto& sibling) { return sibling.get() == &item; });
    Changed();
}

void PackagesTree::DeleteAllPackages() {
    for (PackageFolder* folder : _root.ChildFolders()) {
        _root.RemoveChildFolder(*folder);
    }
    for (PackageDefinition* package : _root.PackageDefinitions()) {
        // The Unassigned package is the one that isn't serialisable, so it survives here just as
        // its row survives the filter on `IsProxy` below; `_unassigned` would dangle otherwise.
        if (package->IsSerialisable()) {
            _root.RemovePackageDefinition(*package);
        }
    }
    for (const auto& item : _rootItems) {
        if (!item->IsProxy()) {
            item->_package = nullptr;
        }
    }
    std::erase_if(_rootItems, [](const auto& item) { return !item->IsProxy(); });
    Changed();
}

bool PackagesTree::Reparent(BasePackageItem& item, BasePackageItem* target) {
    if (item.IsProxy() || item.Package() == nullptr || (target != nullptr && !target->IsFolder())) {
        return false;
    }
    // Walks from the target to the top, so a folder can go neither into itself nor below itself.
    // With B inside A, moving A into B meets A on the second step and is refused.
    for (const BasePackageItem* up = target; up != nullptr; up = up->_parent) {
        if (up == &item) {
            return false;
        }
    }
    auto& siblings = item._parent != nullptr ? item._parent->_children : _rootItems;
    const auto it =
        std::find_if(siblings.begin(), siblings.end(), [&](const auto& s) { return s.get() == &item; });
    if (it == siblings.end()) {
        return false;
    }
    // Holds the row while it is in no list; erasing the last shared pointer would destroy `item`
    // in the middle of the move.
    std::shared_ptr<BasePackageItem> keep = *it;
    siblings.erase(it);
    PackageFolder& to = target != nullptr ? static_cast<PackageFolder&>(*target->Package()) : _root;
    PackageFolder* from = item.Package()->Parent();
    if (auto* folder = dynamic_cast<PackageFolder*>(item.Package())) {
        // The node changes owner without being recreated, so the row's pointer to it, and those of
        // all rows below, remain right.
        to.AddChildFolder(from->RemoveChildFolder(*folder));
    } else {
        auto* package = static_cast<PackageDefinition*>(item.Package());
        to.AddPackageDefinition(from->RemovePackageDefinition(*package));
    }
    // Only the moved row needs a new parent, since its children still point to the same row
    // object. It is appended last, even when the target is the folder it came from.
    keep->_parent = target;
    (target != nullptr ? target->_children : _rootItems).push_back(keep);
    Changed();
    return true;
}

void PackagesTree::UpdateResult(BasePackageItem& item, const IdSet& ids, const GuidSet* guids) {
    item._count = static_cast<std::int32_t>(ids.size());
    // Without `guids` the Unassigned package keeps its former members and only the count changes;
    // for other rows `guids` is ignored.
    if (item.IsProxy() && guids != nullptr) {
        _unassigned->Members = *guids;
    }
    if (OnItemChanged) {
        OnItemChanged(item);
    }
}

void PackagesTree::Changed() {
    if (OnStructureChanged) {
        OnStructureChanged();
    }
}

}  // namespace qzr::packages
