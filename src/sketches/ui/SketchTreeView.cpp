/*
 * Shows a sketch's nodes in a Qt tree view and lets rows be dragged onto other rows. For painting,
 * the item delegate looks up a row's node in the model and fills in its name, weight and icon. A
 * drag begins in startDrag, which fills the model's DraggedNodes and then blocks in Qt's drag
 * loop; the enter, move and drop handlers run inside that loop and read the same list. A permitted
 * drop is handed to the model's Dropped callback, and DestroyDraggingObject clears the shared drag
 * state. The drag handlers rely on a SketchTreeModel being set, so SetNodes comes first.
 */
#include "sketches/ui/SketchTreeView.h"

#include <QApplication>
#include <QDockWidget>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "core/logging/IDebugLogger.h"
#include "interaction/selection/ISelectable.h"
#include "math/conversions/CoordinateConversions.h"
#include "sketches/edit/SketchUtils.h"
#include "sketches/items/SketchItemContainer.h"
#include "sketches/items/SketchItemPicking.h"
#include "sketches/items/SketchItemsController.h"
#include "sketches/sketchrouting/SketchRoutingItems.h"
#include "sketches/ui/PropertiesViewController.h"
#include "sketches/ui/SketchTexts.h"
#include "sketches/ui/SketchViewsController.h"
namespace qzr::sketches {

using model::elements::ElementIdentifier;

// --- The drag image and the rows ------------------------------------------------------------------

TwoModeDragItem::TwoModeDragItem(QPixmap acceptImage, QPixmap declineImage)
    : _acceptImage(std::move(acceptImage)), _declineImage(std::move(declineImage)) {}

// Qt picks the cursor from the drop action in force, so the accept or ignore in dragMoveEvent
// decides which image shows. SetMode only records the same verdict.
void TwoModeDragItem::Install(QDrag& drag) const {
    drag.setDragCursor(_acceptImage, Qt::MoveAction);
    drag.setDragCursor(_declineImage, Qt::IgnoreAction);
}

SketchTreeViewComponent::SketchTreeViewComponent(SketchTreeView& treeView, QIcon defaultIcon)
    : QStyledItemDelegate(&treeView), _treeView(treeView), _defaultIcon(std::move(defaultIcon)) {}

std::string SketchTreeViewComponent::ToString(const ISketchTreeNode* node) {
    return "Component: " + (node != nullptr ? node->DisplayName() : std::string("(null)"));
}

SketchTreeFolder* SketchTreeViewComponent::GetSketchViewNode(ISketchTreeNode* node) {
    return node != nullptr ? node->Root() : nullptr;
}

void SketchTreeViewComponent::OnDblClick(const QModelIndex& index) {
    SketchTreeModel* model = _treeView.TreeModel();
    // A missing model or node ends up as a null cast result, so the double click then does
    // nothing.
    if (auto* handler =
            dynamic_cast<INodeDoubleClickHandler*>(model != nullptr ? model->Node(index) : nullptr)) {
        handler->OnDoubleClick();
    }
}

QStyleOptionViewItem SketchTreeViewComponent::RowOption(const QModelIndex& index) const {
    QStyleOptionViewItem option;
    // The viewport supplies palette, direction and widget state. The option's rect is the
    // viewport's as well, not the row's.
    option.initFrom(_treeView.viewport());
    initStyleOption(&option, index);
    return option;
}

QSize SketchTreeViewComponent::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // As high as the row's text: the icon is drawn within it.
    QStyleOptionViewItem plain = option;
    // The qualified call goes past this class's override, which would look up the node and put an
    // icon back in.
    QStyledItemDelegate::initStyleOption(&plain, index);
    plain.features &= ~QStyleOptionViewItem::HasDecoration;
    plain.icon = QIcon();
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    const QSize size = style->sizeFromContents(QStyle::CT_ItemViewItem, &plain, QSize(), widget);
    // The style measured the row without an icon, so the icon's width and a 4 pixel gap are added
    // back. A 60 wide row with a 14 wide icon becomes 78 wide, with its height unchanged.
    return QSize(size.width() + option.decorationSize.width() + 4, size.height());
}

void SketchTreeViewComponent::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    ISketchTreeNode* node = _treeView.TreeModel() != nullptr ? _treeView.TreeModel()->Node(index) : nullptr;
    if (node == nullptr) {
        return;
    }
    option->text = QString::fromStdString(node->DisplayName());
    // The active container, or the sketch when none is active, is bold.
    SketchTreeFolder* root = GetSketchViewNode(node);
    option->font.setBold(root != nullptr && root->IsActiveContainer(*node));
    const QIcon icon = node->Icon();
    option->icon = icon.isNull() ? _defaultIcon : icon;
    // The style draws the icon only when this flag is set, and the base class sets it only if the
    // model itself supplies a decoration.
    option->features |= QStyleOptionViewItem::HasDecoration;
}

// --- The view ---------------------------------------------------------------------------------------

SketchTreeView::~SketchTreeView() {
    // The scrolling routine is a member coroutine that reads _scrollSpeed on every step, so it
    // must not outlive the view.
    StopScrollCoroutine();
}

SketchTreeView::SketchTreeView(QWidget* parent) : QTreeView(parent) {
    setObjectName("SketchTreeView");
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    // The view scrolls itself while rows are dragged to its edges, by pixels so that a row under the
    // pointer slides away gently.
    setAutoScroll(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setUniformRowHeights(true);
    // Without tracking, Qt emits entered only while a mouse button is held, and the highlighted
    // row would not follow a plain hover.
    setMouseTracking(true);
    // The delegate passes the view to its base class as parent, which is what deletes it;
    // setItemDelegate does not take ownership.
    _rows = new SketchTreeViewComponent(*this, style()->standardIcon(QStyle::SP_FileIcon));
    setItemDelegate(_rows);
    connect(this, &QAbstractItemView::doubleClicked, _rows, &SketchTreeViewComponent::OnDblClick);
    connect(this, &QAbstractItemView::entered, this,
            [this](const QModelIndex& row) { RegisterHighlightedItem(row); });
    connect(this, &QAbstractItemView::viewportEntered, this,
            [this] { UnregisterHighlightedItem(_highlightedItem); });
    // Every row shows an icon, within the height of its text.
    const int text = std::max(8, fontMetrics().height() - 2);
    // A font height of 20 gives 18 pixel icons, and a height of 9 gives 8 because of the lower
    // limit.
    setIconSize(QSize(text, text));
}

// The view does not take ownership of the model, so the caller has to keep it alive while it is
// shown.
void SketchTreeView::SetNodes(SketchTreeModel& rootNodes) {
    setModel(&rootNodes);
    RefreshDisplay();
}

void SketchTreeView::RefreshDisplay() {
    doItemsLayout();
    updateGeometries();
}

void SketchTreeView::RegisterHighlightedItem(const QModelIndex& row) {
    _highlightedItem = row;
}

void SketchTreeView::UnregisterHighlightedItem(const QModelIndex& row) {
    // The comparison keeps a late call for a row already left from clearing the row entered since.
    // Callers that pass _highlightedItem itself clear whatever is highlighted.
    if (_highlightedItem == row) {
        _highlightedItem = QPersistentModelIndex();
    }
}

void SketchTreeView::leaveEvent(QEvent* event) {
    UnregisterHighlightedItem(_highlightedItem);
    QTreeView::leaveEvent(event);
}

QModelIndex SketchTreeView::GetDragOverComponent(const QPoint& pointer) const {
    // A row spans the view's width, its branch lines included.
    const auto onRow = [&](const QModelIndex& row) {
        // The rectangle is worked out afresh because scrolling may have moved the highlighted row
        // from under the pointer. Both ends count: a row with top 40 and height 20 has bottom 59,
        // so y = 59 hits it and y = 60 does not.
        const QRect rect = visualRect(row);
        return row.isValid() && viewport()->rect().contains(pointer) && pointer.y() >= rect.top() &&
               pointer.y() <= rect.bottom();
    };
    if (onRow(_highlightedItem)) {
        return _highlightedItem;
    }
    const QModelIndex nearest = indexAt(pointer);
    return onRow(nearest) ? nearest : QModelIndex();
}

bool SketchTreeView::Scrolling() const {
    // A routine that ends by itself leaves _scroll set, but its `running` pointer dies with it.
    // Testing both lets AutoScroll start a new routine after that.
    return _scroll && !_scrolling.expired();
}

void SketchTreeView::StopScrollCoroutine() {
    if (_scroll) {
        core::ExecutionController::StopRoutine(_scroll);
        _scroll = core::RoutineHandle();
        _scrolling.reset();
    }
}

core::Routine SketchTreeView::ScrollToAnimatedCoroutine(std::function<int()> targetPosition,
                                                        bool /*unscaledTime*/,
                                                        std::shared_ptr<const bool> /*running*/) {
    QScrollBar* bar = verticalScrollBar();
    // The position is kept as a float so that steps below one unit add up. At speed 0.25 from 10
    // it goes 10.25, 10.5, and the bar moves to 11 on the second step.
    float current = static_cast<float>(bar->value());
    // The target is read once, at the start, so a later change of the bar's range does not alter
    // where this run ends.
    const float target = static_cast<float>(targetPosition());
    const float direction = target > current ? 1.0F : -1.0F;
    // From 5 towards 0 at speed 2, current becomes 3, 1, then -1, where the product in the
    // condition is no longer positive and the loop ends. The speed must be above zero for the
    // target to be reached.
    do {
        current += _scrollSpeed * direction;
        bar->setValue(static_cast<int>(std::lround(current)));
        co_yield nullptr;
    } while ((target - current) * direction > 0.0F);
    // The last step may pass the target or round beside it, so the exact value is set at the end.
    bar->setValue(static_cast<int>(target));
}

void SketchTreeView::AutoScroll(const QPoint& pointer) {
    const int margin = autoScrollMargin();
    QScrollBar* bar = verticalScrollBar();
    // With a margin of 16 and a viewport 300 high, y below 16 scrolls up, y from 284 scrolls down,
    // and anything between stops the scrolling.
    if (pointer.y() < margin) {
        // Drag moves keep arriving while the pointer stays in the band; without this test each
        // would start another routine on the same bar.
        if (!Scrolling()) {
            auto running = std::make_shared<const bool>(true);
            // The weak pointer is taken before the move below empties `running`; afterwards the
            // routine holds the owning reference.
            _scrolling = running;
            _scroll = core::ExecutionController::StartRoutine(
                ScrollToAnimatedCoroutine([bar] { return bar->minimum(); }, true, std::move(running)));
        }
    } else if (pointer.y() >= viewport()->height() - margin) {
        if (!Scrolling()) {
            auto running = std::make_shared<const bool>(true);
            _scrolling = running;
            _scroll = core::ExecutionController::StartRoutine(
                ScrollToAnimatedCoroutine([bar] { return bar->maximum(); }, true, std::move(running)));
        }
    } else {
        StopScrollCoroutine();
    }
}

// May be called twice for one drag: after a permitted drop, dropEvent calls it, and startDrag
// calls it again when the drag loop returns. The second call finds nothing left to undo.
void SketchTreeView::DestroyDraggingObject() {
    if (_draggingObject != nullptr) {
        StopScrollCoroutine();
    }
    _draggingObject.reset();
    if (TreeModel() != nullptr) {
        TreeModel()->DraggedNodes.clear();
    }
}

std::vector<ISketchTreeNode*> SketchTreeView::SelectedNodes() const {
    std::vector<ISketchTreeNode*> nodes;
    if (selectionModel() == nullptr) {
        return nodes;
    }
    QModelIndexList rows = selectionModel()->selectedRows();
    // selectedRows promises no order, so the rows are sorted by their position in the view. Rows
    // scrolled off the top have negative positions and still sort correctly.
    std::sort(rows.begin(), rows.end(), [this](const QModelIndex& a, const QModelIndex& b) {
        return visualRect(a).top() < visualRect(b).top();
    });
    for (const QModelIndex& row : rows) {
        if (ISketchTreeNode* node = TreeModel()->Node(row)) {
            nodes.push_back(node);
        }
    }
    return nodes;
}

void SketchTreeView::DeselectTree() {
    if (selectionModel() != nullptr) {
        selectionModel()->clearSelection();
    }
}

ISketchTreeNode* SketchTreeView::DropTarget(const QPoint& position) const {
    const QModelIndex at = GetDragOverComponent(position);
    if (at.isValid()) {
        return TreeModel()->Node(at);
    }
    if (!viewport()->rect().contains(position)) {
        return nullptr;
    }
    for (int row = 0; row < model()->rowCount(); ++row) {
        if (!isRowHidden(row, {})) {
            return TreeModel()->Node(model()->index(row, 0));
        }
    }
    return nullptr;
}

void SketchTreeView::startDrag(Qt::DropActions supportedActions) {
    const std::vector<ISketchTreeNode*> selected = SelectedNodes();
    SketchTreeModel* tree = TreeModel();
    // Cleared before the checks, so a refused drag leaves no old nodes behind for dragEnterEvent
    // to accept.
    tree->DraggedNodes.clear();
    if (selected.empty() || !std::all_of(selected.begin(), selected.end(), [](const ISketchTreeNode* node) {
            return SketchTreeDNDStrategy::CanDrag(*node);
        })) {
        return;
    }
    // A container together with something below it does not start a drag.
    const std::unordered_set<const ISketchTreeNode*> chosen(selected.begin(), selected.end());
    for (const ISketchTreeNode* node : selected) {
        // With a container and its child both selected, the walk up from the child meets the
        // container in the set and the drag is given up.
        for (const ISketchTreeNode* above = node->Parent(); above != nullptr; above = above->Parent()) {
            if (chosen.contains(above)) {
                return;
            }
        }
    }
    // Must be filled before exec, because the enter, move and drop handlers read it while exec is
    // still running.
    tree->DraggedNodes = selected;
    QModelIndexList rows;
    for (const ISketchTreeNode* node : selected) {
        rows.push_back(tree->IndexOf(node));
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(tree->mimeData(rows));
    drag->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(16, 16));
    _draggingObject = std::make_unique<TwoModeDragItem>(
        style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(24, 24),
        style()->standardIcon(QStyle::SP_DialogCancelButton).pixmap(24, 24));
    _draggingObject->Install(*drag);
    drag->exec(supportedActions, Qt::MoveAction);
    // Reached after every finished drag, so cancelled and refused drags are cleaned up here too.
    DestroyDraggingObject();
}

void SketchTreeView::dragEnterEvent(QDragEnterEvent* event) {
    // Only rows of this tree are dropped here (DraggedNodes is filled while they are dragged).
    if (TreeModel()->DraggedNodes.empty() || event->mimeData() == nullptr ||
        !event->mimeData()->hasFormat(TreeModel()->mimeTypes().front())) {
        // After an ignored enter event, Qt sends this view no move events for the drag.
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void SketchTreeView::dragMoveEvent(QDragMoveEvent* event) {
    // The base class runs first because it sets its own verdict on the event; the accept or ignore
    // below then replaces it.
    QTreeView::dragMoveEvent(event);
    const QPoint pointer = event->position().toPoint();
    // Ordinary hover signals do not arrive during a drag, so the highlighted row is tracked from
    // the drag position here.
    if (const QModelIndex under = indexAt(pointer); under.isValid()) {
        RegisterHighlightedItem(under);
    } else {
        UnregisterHighlightedItem(_highlightedItem);
    }
    const ISketchTreeNode* target = DropTarget(pointer);
    const bool accept = TreeModel()->CanDropAll(target, TreeModel()->DraggedNodes);
    if (accept) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
    // The image exists only while a drag started by this view is running, so edge scrolling is
    // tied to that as well.
    if (_draggingObject != nullptr) {
        _draggingObject->SetMode(accept);
        AutoScroll(pointer);
    }
}

void SketchTreeView::dropEvent(QDropEvent* event) {
    SketchTreeModel* tree = TreeModel();
    ISketchTreeNode* target = DropTarget(event->position().toPoint());
    // A copy is needed: DestroyDraggingObject empties DraggedNodes before the callback receives
    // the nodes.
    const std::vector<ISketchTreeNode*> nodes = tree->DraggedNodes;
    // The rows never move by Qt's own hand: the tree follows the items' changes.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    // The base dropEvent is not called, so the view's dragging state is reset by hand.
    setState(NoState);
    viewport()->update();
    if (target == nullptr || !tree->CanDropAll(target, nodes)) {
        return;
    }
    DestroyDraggingObject();
    DeselectTree();
    if (tree->Dropped) {
        tree->Dropped(*target, nodes);
    }
}

void SketchTreeView::dragLeaveEvent(QDragLeaveEvent* event) {
    // A running scroll is not stopped here. It goes on after the pointer leaves across an edge,
    // until it reaches its end, the pointer comes back to the middle, or the drag is over.
    UnregisterHighlightedItem(_highlightedItem);
    QTreeView::dragLeaveEvent(event);
}

QItemSelectionModel::SelectionFlags SketchTreeView::selectionCommand(const QModelIndex& index,
                                                                     const QEvent* event) const {
    const QItemSelectionModel::SelectionFlags command = QTreeView::selectionCommand(index, event);
    // The event may be null or of another kind; both casts then give null and no modifiers are
    // assumed, so Qt's own command stands.
    const auto* mouse = dynamic_cast<const QMouseEvent*>(event);
    const auto* keys = dynamic_cast<const QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = mouse != nullptr  ? mouse->modifiers()
                                            : keys != nullptr ? keys->modifiers()
                                                              : Qt::KeyboardModifiers();
    if (!(modifiers & (Qt::ShiftModifier | Qt::ControlModifier))) {
        return command;
    }
    // Several rows only of nodes that may be selected together; folders are always selected alone.
    const ISketchTreeNode* node = TreeModel()->Node(index);
    const std::vector<ISketchTreeNode*> selected = SelectedNodes();
    // The first selected node stands for the whole selection. Ctrl-clicking an item while a folder
    // is selected fails on the folder, so the command below drops the folder and selects the item
    // alone.
    const bool multiple = node != nullptr && node->MultiSelectable() &&
                          (selected.empty() || selected.front()->MultiSelectable());
    if (multiple) {
        return command;
    }
    return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
}

}  // namespace qzr::sketches
