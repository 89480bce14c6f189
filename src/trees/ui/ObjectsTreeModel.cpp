/*
 * Serves a tree of row nodes to Qt, with each model index carrying a pointer to its node. Reading
 * goes from index to node to object, so texts, icons and flags are taken from the object at the
 * time Qt asks and are not stored here. Edits and ticks are handed to callbacks instead of being
 * written to the object. Rows change through Insert and Take, which tell Qt about the change and
 * keep the lookup from object to node in step with the rows.
 */
#include "trees/ui/ObjectsTreeModel.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QStyle>

#include "trees/BaseQZRObject.h"
#include "trees/ModelObject.h"
#include "trees/ui/ObjectsTreeViewComponent.h"

namespace qzr::trees {

namespace {

QString RowText(const IBaseQZRObject& obj) {
    return QString::fromStdString(obj.GetTreeNodeName(obj.Name(), std::string()));
}

}  // namespace

// The position is searched for on each call, so inserting or removing a sibling leaves no stale
// number behind; the cost grows with the number of siblings. A node without a parent answers 0,
// and one its parent does not hold answers -1.
int ObjectsTreeNode::Row() const {
    if (Parent == nullptr) {
        return 0;
    }
    const auto& siblings = Parent->Children;
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

ObjectsTreeModel::ObjectsTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

ObjectsTreeModel::~ObjectsTreeModel() = default;

// The pointer was put into the index by createIndex, so an index must not be used after its node
// is destroyed. An invalid index gives null and not the root, which callers choose themselves.
ObjectsTreeNode* ObjectsTreeModel::NodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<ObjectsTreeNode*>(index.internalPointer()) : nullptr;
}

// The invisible root and a node taken out of the tree both give an invalid index. For the root
// that is what Qt expects as the parent of top-level rows.
QModelIndex ObjectsTreeModel::IndexOf(const ObjectsTreeNode* node) const {
    if (node == nullptr || node == &_root || node->Parent == nullptr) {
        return {};
    }
    const int row = node->Row();
    return row < 0 ? QModelIndex() : createIndex(row, 0, const_cast<ObjectsTreeNode*>(node));
}

ObjectsTreeNode* ObjectsTreeModel::Find(const IBaseQZRObject* object) const {
    const auto found = _nodes.find(object);
    return found == _nodes.end() ? nullptr : found->second;
}

QModelIndex ObjectsTreeModel::index(int row, int column, const QModelIndex& parent) const {
    const ObjectsTreeNode* node = parent.isValid() ? NodeOf(parent) : &_root;
    if (column != 0 || row < 0 || node == nullptr || static_cast<std::size_t>(row) >= node->Children.size()) {
        return {};
    }
    return createIndex(row, 0, node->Children[static_cast<std::size_t>(row)].get());
}

QModelIndex ObjectsTreeModel::parent(const QModelIndex& child) const {
    const ObjectsTreeNode* node = NodeOf(child);
    if (node == nullptr || node->Parent == nullptr || node->Parent == &_root) {
        return {};
    }
    return IndexOf(node->Parent);
}

int ObjectsTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0) {
        return 0;
    }
    const ObjectsTreeNode* node = parent.isValid() ? NodeOf(parent) : &_root;
    return node == nullptr ? 0 : static_cast<int>(node->Children.size());
}

bool ObjectsTreeModel::BoxShows(const IBaseQZRObject& object) const {
    bool shown = object.Selected() && object.CanExportFromTree();
    const auto parent = object.Parent();
    if (parent && parent->Type() != ObjectTypes::Model) {
        shown = shown && parent->CanExportFromTree();
    }
    return shown;
}

// A box can be changed when the object and its parent can both be exported, but a parent of type
// Model does not count. An exportable object in a folder that cannot be exported is fixed, while
// the same object directly below the Model is changeable.
bool ObjectsTreeModel::BoxChangeable(const IBaseQZRObject& object) const {
    bool changeable = object.CanExportFromTree();
    const auto parent = object.Parent();
    if (parent && parent->Type() != ObjectTypes::Model) {
        changeable = changeable && parent->CanExportFromTree();
    }
    return changeable;
}

QVariant ObjectsTreeModel::data(const QModelIndex& index, int role) const {
    const ObjectsTreeNode* node = NodeOf(index);
    if (node == nullptr || !node->Item) {
        return {};
    }
    const IBaseQZRObject& obj = *node->Item;
    const bool placeholder = obj.IsPlaceholder();
    // During a drag the placeholder borrows the text and icon of the dragged row, so the user sees
    // what would land there. Font and colour below still come from the placeholder itself.
    const IBaseQZRObject* shown = placeholder && DraggedNode != nullptr ? DraggedNode->Item.get() : &obj;
    switch (role) {
        case Qt::DisplayRole:
            return RowText(*shown);
        // The rename field starts from the bare name, not from the text GetTreeNodeName makes for
        // the row.
        case Qt::EditRole:
            return QString::fromStdString(obj.Name());
        case Qt::ToolTipRole:
            // Plain text: a name may hold what a rich-text label would take for markup.
            return "<qt>" + RowText(*shown).toHtmlEscaped() + "</qt>";
        case Qt::DecorationRole:
            if (obj.Loading()) {
                return QApplication::style()->standardIcon(QStyle::SP_BrowserReload);
            }
            return Icon ? Icon(shown->Type()) : QIcon();
        case Qt::FontRole:
            return ObjectsTreeViewComponent::ResolveFontStyle(obj);
        case Qt::ForegroundRole: {
            const auto* showable = dynamic_cast<const IShowable*>(&obj);
            const bool dragged = DraggedNode != nullptr && node == DraggedNode;
            if ((showable != nullptr && !showable->CurrentlyShowable()) || dragged) {
                return QColor::fromRgbF(0.5, 0.5, 0.5, 1.0);
            }
            return {};
        }
        case Qt::CheckStateRole:
            if (!SelectionMode || placeholder) {
                // An empty value makes Qt draw no box at all, which differs from an unchecked one.
                return {};
            }
            return obj.Selected() ? Qt::Checked : Qt::Unchecked;
        default:
            return {};
    }
}

// Nothing is stored here: the new text or tick goes to the view's callback, which changes the
// object and refreshes the row. The index must belong to a row with an object.
bool ObjectsTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    ObjectsTreeNode* node = NodeOf(index);
    if (node == nullptr || !node->Item) {
        return false;
    }
    if (role == Qt::EditRole) {
        if (OnEndRenaming) {
            OnEndRenaming(*node, value.toString());
        }
        return true;
    }
    if (role == Qt::CheckStateRole && SelectionMode && BoxChangeable(*node->Item)) {
        if (OnCheckChanged) {
            OnCheckChanged(*node, value.toInt() == Qt::Checked);
        }
        return true;
    }
    return false;
}

Qt::ItemFlags ObjectsTreeModel::flags(const QModelIndex& index) const {
    const ObjectsTreeNode* node = NodeOf(index);
    if (node == nullptr || !node->Item) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Selection mode and renaming exclude each other: a row offers either its text for editing or
    // its box for ticking.
    if (!node->Item->IsPlaceholder() && !node->Item->IsLocked() && !SelectionMode) {
        flags |= Qt::ItemIsEditable;
    }
    if (SelectionMode && BoxChangeable(*node->Item)) {
        flags |= Qt::ItemIsUserCheckable;
    }
    return flags;
}

// Covers the whole subtree, because a row moves together with everything below it. Find thus stops
// returning any node of a subtree as soon as it is taken out.
void ObjectsTreeModel::Index(ObjectsTreeNode& node, bool add) {
    if (node.Item) {
        if (add) {
            _nodes[node.Item.get()] = &node;
        } else {
            _nodes.erase(node.Item.get());
        }
    }
    for (const auto& child : node.Children) {
        Index(*child, add);
    }
}

ObjectsTreeNode* ObjectsTreeModel::Add(ObjectsTreeNode& parent, const ObjectPtr& object, int index) {
    auto node = std::make_unique<ObjectsTreeNode>();
    node->Item = object;
    // The plain pointer is kept because Insert takes over the ownership; the node stays at the
    // same address inside its parent's list.
    ObjectsTreeNode* raw = node.get();
    Insert(parent, std::move(node), index);
    return raw;
}

void ObjectsTreeModel::Insert(ObjectsTreeNode& parent, std::unique_ptr<ObjectsTreeNode> node, int index) {
    const int count = static_cast<int>(parent.Children.size());
    // Any index outside the present children means the end. With three children, 1 inserts at row
    // 1, while -1, 3 and 7 all give row 3.
    const int row = index >= 0 && index < count ? index : count;
    beginInsertRows(IndexOf(&parent), row, row);
    node->Parent = &parent;
    Index(*node, true);
    parent.Children.insert(parent.Children.begin() + row, std::move(node));
    endInsertRows();
}

std::unique_ptr<ObjectsTreeNode> ObjectsTreeModel::Take(ObjectsTreeNode& node) {
    ObjectsTreeNode* parent = node.Parent;
    if (parent == nullptr) {
        return nullptr;
    }
    // The row is looked up before the node is moved out, since Row compares the pointers held in
    // the parent's list and the moved slot is empty.
    const int row = node.Row();
    beginRemoveRows(IndexOf(parent), row, row);
    std::unique_ptr<ObjectsTreeNode> taken = std::move(parent->Children[static_cast<std::size_t>(row)]);
    parent->Children.erase(parent->Children.begin() + row);
    taken->Parent = nullptr;
    Index(*taken, false);
    endRemoveRows();
    return taken;
}

void ObjectsTreeModel::Refresh(const ObjectsTreeNode& node) {
    const QModelIndex index = IndexOf(&node);
    if (index.isValid()) {
        emit dataChanged(index, index);
    }
}

void ObjectsTreeModel::RefreshAll() {
    // Qt repaints what is in sight; rows out of sight are read again when they come into it.
    emit layoutChanged();
}

}  // namespace qzr::trees
