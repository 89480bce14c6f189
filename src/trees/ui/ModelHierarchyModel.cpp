/*
 * Presents the attribute tree and the side lists to a Qt view as one item model. Each index
 * carries a packed id that tells the kind of row and its target, so index, parent, rowCount and
 * data can work out their answers from the tree, the factory and the side entries. Unexposed
 * folders and unread side lists have a single loading row, which Expose and ExposeSideList replace
 * by the real ones. A toggled check box goes to the tree first, and then the shown rows are
 * announced as changed.
 */
#include "trees/ui/ModelHierarchyModel.h"

#include <QColor>

#include "shell/localization/ScriptLocalization.h"
#include "trees/hierarchy/AttributeNode.h"

namespace qzr::trees {

namespace {

using Texts = shell::ScriptLocalization::Trees_ModelHierarchy;

// The low 31 bits, 0x7fffffff. Two such fields and two bits for the kind fill the 64-bit id
// exactly.
constexpr quint64 kMask = (quint64(1) << 31) - 1;

}  // namespace

// A state that is neither checked nor unchecked shows as partially checked.
Qt::CheckState ToQt(CheckState state) {
    switch (state) {
        case CheckState::Checked:
            return Qt::Checked;
        case CheckState::Unchecked:
            return Qt::Unchecked;
        default:
            return Qt::PartiallyChecked;
    }
}

// Puts the kind in bits 62 and 63, b in bits 31 to 61 and a in bits 0 to 30, and cuts off what
// does not fit. Folder 5 has kind 0, b 1 and a 5, which gives 2147483648 + 5 = 2147483653. The
// layout needs a 64-bit quintptr, and code that reads an id must shift and mask in the same way.
quintptr ModelHierarchyModel::Pack(Kind kind, quint32 a, quint32 b) {
    return static_cast<quintptr>((static_cast<quint64>(kind) << 62) | ((b & kMask) << 31) | (a & kMask));
}

ModelHierarchyModel::ModelHierarchyModel(AttributeTree& tree, std::vector<HierarchySideList> sideLists,
                                         QObject* parent)
    : QAbstractItemModel(parent), _tree(tree), _sideLists(std::move(sideLists)) {
    // An empty optional means the list has not been read and shows a loading row; an empty vector
    // means it was read and has no entries.
    _sideEntries.resize(_sideLists.size());
    // A root that exists already is shown at once; otherwise row 0 becomes the tree with the next
    // reset.
    _showsTree = _tree.HasRoot();
    _resetToken = _tree.OnReset.Subscribe([this] { Reset(); });
}

ModelHierarchyModel::~ModelHierarchyModel() {
    // The subscribed lambda holds this, so it must not outlive the model.
    _tree.OnReset.Unsubscribe(_resetToken);
}

void ModelHierarchyModel::Reset() {
    beginResetModel();
    _factory.Reset();
    // Showing the tree for the first time moves every side list down one row, so the flag changes
    // inside the reset bracket. Side entries already read are kept.
    _showsTree = true;
    endResetModel();
}

int ModelHierarchyModel::ChildRows(AttributeNodeIdentifier folder) const {
    // An exposed folder may have 0 rows. An unexposed one has exactly 1, however many children the
    // tree reports.
    return IsExposed(folder) ? _tree.ChildCount(folder) : 1;
}

QModelIndex ModelHierarchyModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column != 0) {
        return {};
    }
    if (!parent.isValid()) {
        if (row == 0 && _showsTree) {
            return createIndex(0, 0, Pack(Kind::Node, 0, 1));
        }
        // With the tree shown, row 2 is side list 1; without it, row 2 is side list 2.
        const int side = row - (_showsTree ? 1 : 0);
        if (side < 0 || side >= static_cast<int>(_sideLists.size())) {
            return {};
        }
        return createIndex(row, 0, Pack(Kind::SideList, static_cast<quint32>(side)));
    }
    const quintptr id = parent.internalId();
    if (KindOf(id) == Kind::SideList) {
        const auto side = static_cast<std::size_t>(id & kMask);
        const auto& entries = _sideEntries[side];
        const int count = entries ? static_cast<int>(entries->size()) : 1;
        if (row >= count) {
            return {};
        }
        // The loading row of a side list carries 0x7fffffff in b, while that of a folder carries
        // 0. parent() tells the two apart by this value.
        return createIndex(row, 0,
                           Pack(entries ? Kind::SideEntry : Kind::Loading, static_cast<quint32>(side),
                                entries ? static_cast<quint32>(row) : 0x7fffffff));
    }
    const auto folder = Node(parent);
    if (!folder || folder->NodeType != AttributeNodeType::Folder || row >= ChildRows(*folder)) {
        return {};
    }
    if (!IsExposed(*folder)) {
        return createIndex(0, 0, Pack(Kind::Loading, static_cast<quint32>(folder->_id)));
    }
    const auto child = _tree.GetChildNodeIdentifier(*folder, row);
    return createIndex(row, 0,
                       Pack(Kind::Node, static_cast<quint32>(child._id),
                            child.NodeType == AttributeNodeType::Folder ? 1 : 0));
}

QModelIndex ModelHierarchyModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) {
        return {};
    }
    const quintptr id = child.internalId();
    switch (KindOf(id)) {
        case Kind::SideList:
            return {};
        case Kind::SideEntry:
            // Reverses the shift made in index(): an entry of side list 1 has its parent at row 2
            // while the tree is shown.
            return createIndex(static_cast<int>(id & kMask) + (_showsTree ? 1 : 0), 0,
                               Pack(Kind::SideList, static_cast<quint32>(id & kMask)));
        case Kind::Loading:
            if (((id >> 31) & kMask) == 0x7fffffff) {
                return createIndex(static_cast<int>(id & kMask) + (_showsTree ? 1 : 0), 0,
                                   Pack(Kind::SideList, static_cast<quint32>(id & kMask)));
            }
            return IndexOf({static_cast<std::int32_t>(id & kMask), AttributeNodeType::Folder});
        case Kind::Node: {
            const auto node = *Node(child);
            if (node.NodeType == AttributeNodeType::Folder) {
                // A folder without a parent is the top-level tree row, hence the invalid index.
                const auto parent = _tree.GetFolder(node).Parent();
                return parent ? IndexOf(*parent) : QModelIndex();
            }
            return IndexOf(_tree.GetElement(node).GetParent());
        }
    }
    return {};
}

QModelIndex ModelHierarchyModel::IndexOf(AttributeNodeIdentifier node) const {
    if (node.NodeType == AttributeNodeType::Folder) {
        const AttributeFolder folder = _tree.GetFolder(node);
        const int row = folder.Parent() ? folder.IndexWithinParentFolders() : 0;
        return createIndex(row, 0, Pack(Kind::Node, static_cast<quint32>(node._id), 1));
    }
    const AttributeElement element = _tree.GetElement(node);
    const AttributeFolder parent = _tree.GetFolder(element.GetParent());
    // Child folders come before elements: with 3 child folders, the element at position 2 among
    // the items is row 5. This has to match the order in which index() gets children from the
    // tree, or parent() would return wrong rows.
    return createIndex(parent.GetChildFoldersCount() + element.GetIndexWithinParentItems(), 0,
                       Pack(Kind::Node, static_cast<quint32>(node._id), 0));
}

int ModelHierarchyModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) {
        return (_showsTree ? 1 : 0) + static_cast<int>(_sideLists.size());
    }
    const quintptr id = parent.internalId();
    if (KindOf(id) == Kind::SideList) {
        const auto& entries = _sideEntries[static_cast<std::size_t>(id & kMask)];
        return entries ? static_cast<int>(entries->size()) : 1;
    }
    const auto node = Node(parent);
    if (!node || node->NodeType != AttributeNodeType::Folder) {
        return 0;
    }
    return ChildRows(*node);
}

std::optional<AttributeNodeIdentifier> ModelHierarchyModel::Node(const QModelIndex& index) const {
    if (!index.isValid() || KindOf(index.internalId()) != Kind::Node) {
        return std::nullopt;
    }
    const quintptr id = index.internalId();
    // Bit 31 is the lowest bit of b and is set for folders, so a folder and an element may share
    // the same number without being confused.
    return AttributeNodeIdentifier{static_cast<std::int32_t>(id & kMask), ((id >> 31) & 1) != 0
                                                                              ? AttributeNodeType::Folder
                                                                              : AttributeNodeType::Element};
}

bool ModelHierarchyModel::IsLoadingRow(const QModelIndex& index) const {
    return index.isValid() && KindOf(index.internalId()) == Kind::Loading;
}

QVariant ModelHierarchyModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const quintptr id = index.internalId();
    switch (KindOf(id)) {
        case Kind::Loading:
            if (role == Qt::DisplayRole) {
                return QString::fromStdString(Texts::TXT_Loading());
            }
            if (role == Qt::ForegroundRole) {
                return QColor::fromRgbF(0.5f, 0.5f, 0.5f);
            }
            return {};
        case Kind::SideList:
            if (role == Qt::DisplayRole) {
                return _sideLists[static_cast<std::size_t>(id & kMask)].Title();
            }
            return {};
        case Kind::SideEntry:
            if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
                const auto& entries = _sideEntries[static_cast<std::size_t>(id & kMask)];
                const auto row = static_cast<std::size_t>((id >> 31) & kMask);
                // An index made before the list was read again may point past its present end.
                if (!entries || row >= entries->size()) {
                    return {};
                }
                const QString text = QString::fromStdString((*entries)[row]);
                // A tool tip that looks like markup would be drawn as rich text.
                return role == Qt::ToolTipRole ? text.toHtmlEscaped() : text;
            }
            return {};
        case Kind::Node: {
            const auto node = *Node(index);
            if (role == Qt::DisplayRole) {
                return QString::fromStdString(_tree.DisplayName(node));
            }
            if (role == Qt::ToolTipRole) {
                return QString::fromStdString(_tree.DisplayName(node)).toHtmlEscaped();
            }
            if (role == Qt::CheckStateRole) {
                return ToQt(const_cast<AttributeTree&>(_tree).GetCheckState(node));
            }
            return {};
        }
    }
    return {};
}

bool ModelHierarchyModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const auto node = Node(index);
    if (!node || role != Qt::CheckStateRole) {
        return false;
    }
    const auto state = static_cast<Qt::CheckState>(value.toInt());
    // Anything other than Unchecked, a partial state included, is passed on as Checked.
    _tree.GetAttributeNode(*node)->SetCheckstate(state == Qt::Unchecked ? CheckState::Unchecked
                                                                        : CheckState::Checked);
    // The view's click handler takes this flag, so that a click on the check box does not also
    // select the row's elements.
    _checkToggled = true;
    RefreshCheckStates();
    return true;
}

Qt::ItemFlags ModelHierarchyModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (Node(index)) {
        flags |= Qt::ItemIsUserCheckable;
    }
    // Side entries yield no node and elements are leaves, so both are marked childless. Folders,
    // side lists and loading rows go without the mark.
    if (KindOf(index.internalId()) == Kind::SideEntry || KindOf(index.internalId()) == Kind::Node) {
        const auto node = Node(index);
        if (!node || node->NodeType == AttributeNodeType::Element) {
            flags |= Qt::ItemNeverHasChildren;
        }
    }
    return flags;
}

void ModelHierarchyModel::Expose(AttributeNodeIdentifier folder) {
    // Showing a path calls this for folders that may be open already, so a second call changes
    // nothing. A folder that is not loaded keeps its loading row.
    if (IsExposed(folder) || !_tree.GetFolder(folder).GetIsLoaded()) {
        return;
    }
    const QModelIndex parent = IndexOf(folder);
    beginRemoveRows(parent, 0, 0);
    endRemoveRows();
    const int count = _tree.ChildCount(folder);
    // With no children the last row would be -1, which is no valid range to insert. The factory is
    // still called, so that the folder counts as exposed and has 0 rows instead of the loading
    // row.
    if (count == 0) {
        _factory.CreateChildNodes(folder);
        return;
    }
    beginInsertRows(parent, 0, count - 1);
    _factory.CreateChildNodes(folder);
    endInsertRows();
}

// Every call reads the list anew, so expanding it again picks up changed entries. The result tells
// the view's expand handler whether the row has been dealt with or may be a hierarchy folder.
bool ModelHierarchyModel::ExposeSideList(const QModelIndex& index) {
    if (!index.isValid() || KindOf(index.internalId()) != Kind::SideList) {
        return false;
    }
    const auto side = static_cast<std::size_t>(index.internalId() & kMask);
    const int old = rowCount(index);
    beginRemoveRows(index, 0, old - 1);
    // An empty vector, not an empty optional: rowCount must give 0 here, where an unread list
    // would give 1.
    _sideEntries[side] = std::vector<std::string>();
    endRemoveRows();
    auto entries = _sideLists[side].Entries ? _sideLists[side].Entries() : std::vector<std::string>();
    if (!entries.empty()) {
        beginInsertRows(index, 0, static_cast<int>(entries.size()) - 1);
        _sideEntries[side] = std::move(entries);
        endInsertRows();
    }
    return true;
}

// One toggle can alter the state of folders above and of nodes below, so the rows of each exposed
// folder are announced. The root lies in no folder's range and gets a signal of its own. Without
// the tree, row 0 would be a side list, which has no check box.
void ModelHierarchyModel::RefreshCheckStates() {
    if (!_showsTree) {
        return;
    }
    const QModelIndex root = index(0, 0);
    emit dataChanged(root, root, {Qt::CheckStateRole});
    for (const std::int32_t folder : _factory.FoldersWithChildNodes()) {
        const QModelIndex parent = IndexOf({folder, AttributeNodeType::Folder});
        const int count = rowCount(parent);
        // An exposed folder can be empty, and then there is no last row to name.
        if (count > 0) {
            emit dataChanged(index(0, 0, parent), index(count - 1, 0, parent), {Qt::CheckStateRole});
        }
    }
}

void ModelHierarchyModel::RefreshNode(AttributeNodeIdentifier node) {
    // A node without a row needs no signal, since data() reads its name and state from the tree
    // once it is shown.
    if (const QModelIndex row = _factory.GetTreeNode(node); row.isValid()) {
        emit dataChanged(row, row, {Qt::CheckStateRole, Qt::DisplayRole});
    }
}

void ModelHierarchyModel::OpenEntry(const QModelIndex& index) const {
    // Double clicks on any row arrive here; those on other kinds of row are ignored.
    if (!index.isValid() || KindOf(index.internalId()) != Kind::SideEntry) {
        return;
    }
    const auto side = static_cast<std::size_t>(index.internalId() & kMask);
    if (_sideLists[side].Open) {
        // The entry's number was packed as b, so it is taken from bits 31 to 61.
        _sideLists[side].Open(static_cast<int>((index.internalId() >> 31) & kMask));
    }
}

}  // namespace qzr::trees
