#pragma once

#include <QAbstractItemModel>

#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "shell/TabInfo.h"
#include "trees/hierarchy/AttributeTree.h"
#include "trees/ui/TreeNodeFactory.h"

namespace qzr::trees {

// A check state of the hierarchy as the check boxes of Qt show it.
Qt::CheckState ToQt(CheckState state);

// A list of the package's files shown as one top-level folder beside the model hierarchy (drawings,
// P&ID sheets, documents): its entries are read when the folder is expanded.
struct HierarchySideList {
    // The list's name in the language in force.
    std::function<QString()> Title;
    std::function<std::vector<std::string>()> Entries;
    // Opens entry number n, when the list can.
    std::function<void(int)> Open;
    // The kind of tab that shows the list's entries, and the entry a tab of that kind shows (-1 for none).
    std::optional<shell::TabViewType> TabType;
    std::function<int(const shell::TabInfo&)> IndexOfTab;
};

// The rows of the hierarchy view: "3D" with the model hierarchy below it, then the side lists. A folder
// shows one row "Loading ..." until its rows are exposed, which happens once it is loaded and someone
// asks for its rows (Expose). The check box of a row shows whether its elements are shown.
class ModelHierarchyModel final : public QAbstractItemModel {
    Q_OBJECT
public:
    ModelHierarchyModel(AttributeTree& tree, std::vector<HierarchySideList> sideLists,
                        QObject* parent = nullptr);
    ~ModelHierarchyModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& = {}) const override { return 1; }
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    AttributeTree& Tree() const { return _tree; }
    // The hierarchy node of a row; nothing for the loading rows and the side lists.
    std::optional<AttributeNodeIdentifier> Node(const QModelIndex& index) const;
    QModelIndex IndexOf(AttributeNodeIdentifier node) const;
    bool IsLoadingRow(const QModelIndex& index) const;
    bool IsExposed(AttributeNodeIdentifier folder) const { return _factory.HasChildNodes(folder); }
    // Which nodes have rows, and their rows.
    const TreeNodeFactory& Factory() const { return _factory; }
    // The tree has been built since the model came: row 0 is "3D".
    bool ShowsTree() const { return _showsTree; }
    // Replaces the loading row of a loaded folder, whose own row is shown, by its children.
    void Expose(AttributeNodeIdentifier folder);
    // A side list's entries are read again; true when `index` is a side list.
    bool ExposeSideList(const QModelIndex& index);
    // The check boxes read the elements' shown state again.
    void RefreshCheckStates();
    // The node's row, when it has one, is drawn again.
    void RefreshNode(AttributeNodeIdentifier node);
    void OpenEntry(const QModelIndex& index) const;
    // Whether a check box was toggled since the last call.
    bool TakeCheckToggled() { return std::exchange(_checkToggled, false); }

private:
    enum class Kind : quint64 { Node = 0, Loading = 1, SideList = 2, SideEntry = 3 };
    static quintptr Pack(Kind kind, quint32 a, quint32 b = 0);
    static Kind KindOf(quintptr id) { return static_cast<Kind>(id >> 62); }

    void Reset();
    int ChildRows(AttributeNodeIdentifier folder) const;

    AttributeTree& _tree;
    std::vector<HierarchySideList> _sideLists;
    std::vector<std::optional<std::vector<std::string>>> _sideEntries;
    TreeNodeFactory _factory{_tree, *this};
    std::uint64_t _resetToken = 0;
    // The tree has been built since the model came: row 0 is "3D".
    bool _showsTree = false;
    bool _checkToggled = false;
};

}  // namespace qzr::trees
