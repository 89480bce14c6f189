#pragma once

// The two trees of the packages panel and their rows, on Qt's item views: `BasePackageTreeView` (a
// `QTreeWidget`) is what both share, `BasePackageTreeViewComponent` (a `QTreeWidgetItem`) the row that
// shows one item (`IBaseTreeItem`). The packages tree (`PackagesTreeView`) shows a `BasePackageItem` of
// the `PackagesTree` in each `PackageTreeViewComponent`; the conditions tree (`ConditionsTreeView`) the
// conditions of one package, each in a `ConditionTreeViewComponent` with its `IConditionItem`.

#include <QTreeWidget>

#include <functional>
#include <memory>

#include "packages/ConditionEditing.h"
#include "packages/ConditionItems.h"
#include "packages/PackagesTree.h"

class QComboBox;
class QDropEvent;
class QLineEdit;

namespace qzr::packages {

// A row: it shows its item's text and icon; it may be dragged and dropped on as its flags say.
class BasePackageTreeViewComponent : public QTreeWidgetItem, public ITreeRow {
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    void ShowText(const std::string& text) override;
    void ShowIcon(RowIcon icon) override;
    bool SupportsDragging() const { return (flags() & Qt::ItemIsDragEnabled) != 0; }
    void SetSupportsDragging(bool supports);
    bool SupportsDropping() const { return (flags() & Qt::ItemIsDropEnabled) != 0; }
    void SetSupportsDropping(bool supports);
};

// What both trees share: rows the user drags onto other rows or onto the empty area (the owner decides
// what a drop does and rebuilds the rows from its model, so the view itself moves nothing), a click on
// the empty area that leaves no row chosen, and scrolling to a row that shows.
class BasePackageTreeView : public QTreeWidget {
public:
    explicit BasePackageTreeView(QWidget* parent);

    // The row dropped on (none: the empty area) and the row dragged there.
    std::function<void(QTreeWidgetItem* target, BasePackageTreeViewComponent* dragged)> Dropped;

    // Scrolls to the row, unless it lies in a closed folder.
    void ScrollToNode(QTreeWidgetItem* node);
    // The row of this tree that the drag carries; none when the drag comes from elsewhere or its row may
    // not be dragged.
    BasePackageTreeViewComponent* GetDragItem(const QDropEvent* event) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool IsOwnRow(const QDropEvent* event) const;
};

// A row of the packages tree: every row but the Unassigned one may be renamed and dragged.
class PackageTreeViewComponent final : public BasePackageTreeViewComponent {
public:
    static constexpr int RowType = QTreeWidgetItem::UserType + 1;

    PackageTreeViewComponent(BasePackageItem* item, QTreeWidget* tree);
    PackageTreeViewComponent(BasePackageItem* item, QTreeWidgetItem* parent);

    BasePackageItem* Item() const { return _item; }
    void Display();
    // The item of a row of the packages tree; none for no row or another kind of row.
    static BasePackageItem* ItemOf(const QTreeWidgetItem* row);

private:
    BasePackageItem* _item;
};

// The tree of package folders and packages, the Unassigned row first.
class PackagesTreeView final : public BasePackageTreeView {
public:
    explicit PackagesTreeView(QWidget* parent);
};

// A row of the conditions tree, owning the item of its condition.
class ConditionTreeViewComponent final : public BasePackageTreeViewComponent {
public:
    static constexpr int RowType = QTreeWidgetItem::UserType + 2;

    ConditionTreeViewComponent(std::unique_ptr<IConditionItem> item, QTreeWidget* tree);
    ConditionTreeViewComponent(std::unique_ptr<IConditionItem> item, QTreeWidgetItem* parent);

    IConditionItem* Item() const { return _item.get(); }
    void Display();
    static IConditionItem* ItemOf(const QTreeWidgetItem* row);

private:
    void Attach();
    std::unique_ptr<IConditionItem> _item;
};

// The tree of the conditions of one package. It changes the package's lists through its data source and
// shows each condition's row through its item; every change of a condition is announced through
// `OnConditionChanged`.
class ConditionsTreeView final : public BasePackageTreeView {
public:
    // `actions` open the attribute pop-up and show or hide the box of a volume condition.
    ConditionsTreeView(QWidget* parent, ConditionItemActions actions);

    ConditionsDataSource& DataSource() { return _dataSource; }
    // The controls of the chosen condition, shown under the tree as its kind asks:
    // `ConsolidationDropDown` (how it combines with those before it; not for the first of a list),
    // `VolumeTypeDropDown` (a volume condition's mode) and `SorviVolumeRadius` (a radius condition's
    // radius, with a point as decimal separator).
    QWidget* Controls() const { return _controls; }
    std::function<void()> OnConditionChanged;
    // Called before the rows (and the items they hold) go.
    std::function<void()> RowsGone;

    // Shows the package's conditions (none: an empty tree); the box of a volume condition goes.
    bool ChangePackageData(PackageDefinition* package);
    void HideVolume();
    IPackageCondition* CurrentCondition() const;
    IConditionItem* CurrentItem() const;
    // Chooses the row of `condition` and scrolls to it; none leaves no row chosen.
    void SelectTreeNode(const IPackageCondition* condition);
    void RaiseConditionChangedEvent();

    // A new condition at the place of the chosen one (the first of a chosen group or radius condition,
    // else right after the chosen one, else at the end). The group and the radius condition are not
    // announced: they find nothing until they hold a condition.
    void CreateGroupCondition();
    void CreateSorviCondition();
    void CreateVolumeCondition(const math::BoundsD& volume);
    // Returns the new condition's item, chosen; `selectedUid`: the Uid of the one selected object.
    AttributeConditionItem* CreateAttributeCondition(std::optional<std::string> selectedUid);
    // Removes the chosen condition with its sub conditions.
    void DeleteCondition(const IPackageCondition& condition);
    // A dragged condition dropped onto `target` (none: the empty area).
    void MoveOnto(const IPackageCondition& dragged, QTreeWidgetItem* target);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    editing::ListPosition CalculateCreatePosition() const;
    void ShowControls();
    void OnConsolidationModeChange(int index);
    void OnVolumeTypeChange(int index);
    void OnEndEditSorviRadius();
    void Rebuild(const IPackageCondition* select);

    ConditionsDataSource _dataSource;
    ConditionItemActions _actions;
    QWidget* _controls = nullptr;
    QComboBox* _consolidation = nullptr;
    QComboBox* _volumeType = nullptr;
    QLineEdit* _radius = nullptr;
};

}  // namespace qzr::packages
