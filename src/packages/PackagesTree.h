#pragma once

// The data behind the packages panel: the root folder of the loaded packages, the package of the objects
// no package finds ("Unassigned"), and the items of the tree in display order with their object counts.
// Execution jobs share it with the panel, so it lives as long as the last of them.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "model/ids/ElementIdentifier.h"
#include "packages/BaseTreeItem.h"
#include "packages/PackageModel.h"

namespace qzr::interaction {
class Selection;
}

namespace qzr::packages {

using IdSet = std::unordered_set<model::elements::ElementIdentifier>;

// The package of the objects that no other package of the tree finds; never written to files.
class ProxyPackageDefinition final : public PackageDefinition {
public:
    ProxyPackageDefinition() : PackageDefinition("Unassigned") {}
    bool IsSerialisable() const override { return false; }
    base::Generator<std::shared_ptr<PackageDefinitionResult>> ExecuteAsync(
        std::shared_ptr<const IContext> context) const override;

    GuidSet Members;
};

// The item of a row of the packages tree: a folder, a package or the Unassigned package.
class IPackageItem : public IBaseTreeItem<ITreeRow> {
public:
    // The folder or package the row stands for; none after the row was deleted.
    virtual IPackageDefinition* Package() const = 0;
    // The row is the Unassigned row.
    virtual bool IsProxy() const = 0;
};

// One row of the tree.
class BasePackageItem final : public IPackageItem {
public:
    BasePackageItem(IPackageDefinition* package, bool isFolder, bool isProxy, bool isCreated = false)
        : _package(package), _isFolder(isFolder), _isProxy(isProxy), _isCreated(isCreated) {}

    IPackageDefinition* Package() const override { return _package; }
    bool IsFolder() const override { return _isFolder; }
    bool IsProxy() const override { return _isProxy; }
    bool IsCreated() const override { return _isCreated; }
    void SetIsCreated(bool created) override { _isCreated = created; }
    // A folder with at least one package or sub folder.
    bool HasChildElements() const override;
    // Choosing a row changes nothing of its package.
    void Select(bool) override {}
    // The text (the Unassigned row in the user's language) and the icon, hidden while the row has
    // children so that only its toggle shows.
    void Display(ITreeRow& row) override;
    BasePackageItem* ParentItem() const { return _parent; }
    const std::vector<std::shared_ptr<BasePackageItem>>& Children() const { return _children; }
    // The number of 3D objects found by the last evaluation; none before the first.
    const std::optional<std::int32_t>& Count() const { return _count; }
    std::string DisplayText() const override;
    // The row's text with `name` in place of the package's name (the Unassigned row in the user's language).
    std::string DisplayText(std::string name) const;

private:
    friend class PackagesTree;
    IPackageDefinition* _package;
    bool _isFolder;
    bool _isProxy;
    bool _isCreated;
    BasePackageItem* _parent = nullptr;
    std::vector<std::shared_ptr<BasePackageItem>> _children;
    std::optional<std::int32_t> _count;
};

class PackagesTree {
public:
    // A package's run of the select mode selects in `selection` (none: it selects nothing), which
    // outlives the tree's runs.
    explicit PackagesTree(interaction::Selection* selection);
    PackagesTree(const PackagesTree&) = delete;
    PackagesTree& operator=(const PackagesTree&) = delete;

    interaction::Selection* Selection() const { return _selection; }
    PackageFolder& Root() { return _root; }
    const PackageFolder& Root() const { return _root; }
    ProxyPackageDefinition& Unassigned() { return *_unassigned; }
    const std::shared_ptr<BasePackageItem>& UnassignedItem() const { return _unassignedItem; }
    // The top-level rows: the Unassigned row first.
    const std::vector<std::shared_ptr<BasePackageItem>>& RootItems() const { return _rootItems; }
    // Whether the tree holds a package or folder besides the Unassigned row.
    bool HasNonProxyElements() const { return _rootItems.size() > 1; }

    // The items that are not folders at or below `item`, in pre-order; of the whole tree (the Unassigned
    // item included) when `item` is none or not in the tree.
    std::vector<std::shared_ptr<BasePackageItem>> GetChildPackages(const BasePackageItem* item) const;
    // The item that holds `node`; none when no row shows it.
    std::shared_ptr<BasePackageItem> FindItem(const IPackageDefinition* node) const;

    // Takes the packages and sub folders of `folder` into the root, packages first, each group in
    // ascending name order, and gives them rows.
    void AddFromFolder(PackageFolder& folder);
    // A new package or folder in the folder of `parent` (a folder item), or in the root.
    BasePackageItem& CreatePackage(BasePackageItem* parent, std::string name);
    BasePackageItem& CreateFolder(BasePackageItem* parent, std::string name);
    // Removes the item's node and row; the Unassigned row stays.
    void DeletePackageItem(BasePackageItem& item);
    void DeleteAllPackages();
    // Moves a row into a folder row, or to the top level when `target` is none.
    bool Reparent(BasePackageItem& item, BasePackageItem* target);

    // Shows an evaluation's count on an item; the Unassigned item also keeps the objects as its members.
    void UpdateResult(BasePackageItem& item, const IdSet& ids, const GuidSet* guids = nullptr);

    // The visibility recorded before the last show-only with backup: the GUIDs of the enabled objects.
    std::optional<GuidSet> PreviousElementStates;
    // Called on the main thread whenever an item's count changes.
    std::function<void(const BasePackageItem&)> OnItemChanged;
    // Called when rows come or go.
    std::function<void()> OnStructureChanged;

private:
    std::shared_ptr<BasePackageItem> BuildHierarchy(IPackageDefinition& node, BasePackageItem* parent);
    void Changed();

    interaction::Selection* _selection;
    PackageFolder _root{"Packages"};
    ProxyPackageDefinition* _unassigned = nullptr;
    std::unique_ptr<ProxyPackageDefinition> _ownedUnassigned;
    std::shared_ptr<BasePackageItem> _unassignedItem;
    std::vector<std::shared_ptr<BasePackageItem>> _rootItems;
};

}  // namespace qzr::packages
