/*
 * Turns items of the package and condition models into tree rows and turns clicks, drops and
 * control edits back into model changes. The shared base view checks a drop and hands it to a
 * callback without moving rows itself. The conditions tree follows one cycle: its data source
 * changes the package, `Rebuild` throws the rows away and makes them anew, the affected condition
 * is chosen again by address, and listeners are told where the change counts. Row and item
 * pointers therefore last no longer than the next rebuild, while the conditions belong to the
 * package.
 */
#include "packages/ui/PackageTreeViews.h"

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyle>

#include <sstream>

#include "shell/localization/ScriptLocalization.h"

namespace qzr::packages {

namespace {

using Own = shell::ScriptLocalization::Packages_PackagesPanel;

}  // namespace

void BasePackageTreeViewComponent::ShowText(const std::string& text) {
    setText(0, QString::fromStdString(text));
}

// Several kinds share one of the style's standard icons, so the icon alone does not tell a group
// from a radius condition.
void BasePackageTreeViewComponent::ShowIcon(RowIcon icon) {
    QStyle* style = QApplication::style();
    switch (icon) {
        case RowIcon::None:
            setIcon(0, QIcon());
            break;
        case RowIcon::Folder:
        case RowIcon::GroupCondition:
        case RowIcon::SorviCondition:
            setIcon(0, style->standardIcon(QStyle::SP_DirIcon));
            break;
        case RowIcon::Package:
        case RowIcon::AttributeCondition:
            setIcon(0, style->standardIcon(QStyle::SP_FileIcon));
            break;
        case RowIcon::VolumeCondition:
            setIcon(0, style->standardIcon(QStyle::SP_DriveHDIcon));
            break;
    }
}

// A new `QTreeWidgetItem` has both the drag and the drop flag set, so a row that must refuse
// either has to clear it explicitly. The other flags are kept.
void BasePackageTreeViewComponent::SetSupportsDragging(bool supports) {
    setFlags(supports ? flags() | Qt::ItemIsDragEnabled : flags() & ~Qt::ItemIsDragEnabled);
}

void BasePackageTreeViewComponent::SetSupportsDropping(bool supports) {
    setFlags(supports ? flags() | Qt::ItemIsDropEnabled : flags() & ~Qt::ItemIsDropEnabled);
}

BasePackageTreeView::BasePackageTreeView(QWidget* parent) : QTreeWidget(parent) {
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setHeaderHidden(true);
}

// `scrollToItem` would expand closed ancestors to reach the row. The walk up the parents gives up
// at the first closed one, so folders the user has closed stay closed.
void BasePackageTreeView::ScrollToNode(QTreeWidgetItem* node) {
    for (QTreeWidgetItem* parent = node != nullptr ? node->parent() : nullptr; parent != nullptr;
         parent = parent->parent()) {
        if (!parent->isExpanded()) {
            return;
        }
    }
    if (node != nullptr) {
        scrollToItem(node);
    }
}

BasePackageTreeViewComponent* BasePackageTreeView::GetDragItem(const QDropEvent* event) const {
    if (event == nullptr || !IsOwnRow(event)) {
        return nullptr;
    }
    // The view drags its selected row.
    auto* row = dynamic_cast<BasePackageTreeViewComponent*>(currentItem());
    return row != nullptr && row->SupportsDragging() ? row : nullptr;
}

void BasePackageTreeView::mousePressEvent(QMouseEvent* event) {
    // The event position is in viewport coordinates, as `itemAt` expects. The current row is
    // cleared along with the selection because Qt tracks them separately, and code such as
    // `CurrentItem` reads the current row.
    if (itemAt(event->position().toPoint()) == nullptr) {
        clearSelection();
        setCurrentItem(nullptr);
    }
    QTreeWidget::mousePressEvent(event);
}

// Only rows of this tree are taken; a drag from another widget moves nothing.
bool BasePackageTreeView::IsOwnRow(const QDropEvent* event) const {
    // The first entry of `mimeTypes()` is the format in which the tree widget encodes its own
    // dragged rows.
    return (event->source() == nullptr || event->source() == this) && event->mimeData() != nullptr &&
           event->mimeData()->hasFormat(mimeTypes().front());
}

void BasePackageTreeView::dragEnterEvent(QDragEnterEvent* event) {
    if (!IsOwnRow(event)) {
        event->ignore();
        return;
    }
    QTreeWidget::dragEnterEvent(event);
    // Accepting after the base call overrides its own verdict.
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void BasePackageTreeView::dragMoveEvent(QDragMoveEvent* event) {
    if (!IsOwnRow(event)) {
        event->ignore();
        return;
    }
    // The view draws the drop indicator and scrolls; whether the drop moves anything the owner says.
    QTreeWidget::dragMoveEvent(event);
    // The base class refuses a position over a row without the drop flag. Accepting afterwards
    // keeps the drag alive there, so `dropEvent` can receive such a row as target and the
    // `Dropped` handler must decide about it.
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void BasePackageTreeView::dropEvent(QDropEvent* event) {
    // The base `dropEvent` is not called, since it would move rows itself. These three lines do
    // the tidying it would have done: end the auto-scroll, leave the dragging state and repaint to
    // remove the drop indicator.
    stopAutoScroll();
    setState(QAbstractItemView::NoState);
    viewport()->update();
    if (!IsOwnRow(event)) {
        event->ignore();
        return;
    }
    // Both rows are looked up before `Dropped` runs. The handler may rebuild the tree and delete
    // them, so neither may be used after that call.
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    BasePackageTreeViewComponent* dragged = GetDragItem(event);
    // The rows are rebuilt from the model; the view must not remove the dragged rows afterwards.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (Dropped && dragged != nullptr) {
        Dropped(target, dragged);
    }
}

PackageTreeViewComponent::PackageTreeViewComponent(BasePackageItem* item, QTreeWidget* tree)
    : BasePackageTreeViewComponent(tree, RowType), _item(item) {
    Display();
}

PackageTreeViewComponent::PackageTreeViewComponent(BasePackageItem* item, QTreeWidgetItem* parent)
    : BasePackageTreeViewComponent(parent, RowType), _item(item) {
    Display();
}

// Sets the flags afresh on each call, so a row follows its item when it is shown again. A proxy
// can be neither dragged nor renamed, but it still takes drops if it is a folder. A row without an
// item is blank and refuses all three.
void PackageTreeViewComponent::Display() {
    if (_item == nullptr) {
        ShowText({});
        ShowIcon(RowIcon::None);
    } else {
        _item->Display(*this);
    }
    const bool movable = _item != nullptr && !_item->IsProxy();
    SetSupportsDragging(movable);
    SetSupportsDropping(_item != nullptr && _item->IsFolder());
    setFlags(movable ? flags() | Qt::ItemIsEditable : flags() & ~Qt::ItemIsEditable);
}

// The row type stands in for a run-time type check: both constructors pass `RowType`, which makes
// the static cast valid. A new row class therefore needs a type number of its own.
BasePackageItem* PackageTreeViewComponent::ItemOf(const QTreeWidgetItem* row) {
    return row != nullptr && row->type() == RowType
               ? static_cast<const PackageTreeViewComponent*>(row)->Item()
               : nullptr;
}

PackagesTreeView::PackagesTreeView(QWidget* parent) : BasePackageTreeView(parent) {
    setObjectName("PackagesTree");
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing starts with the platform's edit key or a click on a row that is already selected,
    // and it needs the editable flag that `PackageTreeViewComponent::Display` sets.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
}

ConditionTreeViewComponent::ConditionTreeViewComponent(std::unique_ptr<IConditionItem> item,
                                                       QTreeWidget* tree)
    : BasePackageTreeViewComponent(tree, RowType), _item(std::move(item)) {
    Attach();
}

ConditionTreeViewComponent::ConditionTreeViewComponent(std::unique_ptr<IConditionItem> item,
                                                       QTreeWidgetItem* parent)
    : BasePackageTreeViewComponent(parent, RowType), _item(std::move(item)) {
    Attach();
}

void ConditionTreeViewComponent::Attach() {
    SetSupportsDragging(true);
    SetSupportsDropping(true);
    if (_item != nullptr) {
        // The row owns the item and the item owns this callback, so the captured `this` stays
        // valid as long as the callback can run.
        _item->OnChange = [this] { Display(); };
    }
    Display();
}

// The label comes from the item's own `Display`, and the tooltip repeats its `DisplayText`, which
// helps when the column is too narrow for the label.
void ConditionTreeViewComponent::Display() {
    if (_item == nullptr) {
        ShowText({});
        ShowIcon(RowIcon::None);
        return;
    }
    _item->Display(*this);
    setToolTip(0, QString::fromStdString(_item->DisplayText()));
}

IConditionItem* ConditionTreeViewComponent::ItemOf(const QTreeWidgetItem* row) {
    return row != nullptr && row->type() == RowType
               ? static_cast<const ConditionTreeViewComponent*>(row)->Item()
               : nullptr;
}

// `_actions` is completed here, before any rows exist, because `Rebuild` passes it to each item it
// creates. A `ConditionChanged` set by the caller is replaced. The controls are children of
// `parent`, not of the tree, so the owner can lay them out separately.
ConditionsTreeView::ConditionsTreeView(QWidget* parent, ConditionItemActions actions)
    : BasePackageTreeView(parent), _actions(std::move(actions)) {
    setObjectName("ConditionsTree");
    // A change an item records is announced by the tree.
    _actions.ConditionChanged = [this] { RaiseConditionChangedEvent(); };
    // The old item is deselected before the new one is selected, so what the old one showed can be
    // taken back first. `Select(false)` marks a plain change of row; `mousePressEvent` passes true
    // for a repeated click. `Rebuild` blocks this signal while it clears the rows.
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                if (IConditionItem* item = ConditionTreeViewComponent::ItemOf(previous)) {
                    item->Deselect();
                }
                if (IConditionItem* item = ConditionTreeViewComponent::ItemOf(current)) {
                    item->Select(false);
                }
                ShowControls();
            });

    _controls = new QWidget(parent);
    _controls->setObjectName("ConditionControls");
    auto* layout = new QHBoxLayout(_controls);
    layout->setContentsMargins(0, 0, 0, 0);
    _consolidation = new QComboBox(_controls);
    _consolidation->setObjectName("ConsolidationDropDown");
    // Entry i stands for the mode i + 1 (And Not, Or, And).
    for (const std::string& text : {Own::TXT_AndNot(), Own::TXT_Or(), Own::TXT_And()}) {
        _consolidation->addItem(QString::fromStdString(text));
    }
    _consolidation->setToolTip(QString::fromStdString(Own::TT_Consolidation()));
    // `activated` fires on a user's choice and not on `setCurrentIndex`, so `ShowControls` can set
    // either combo box without starting a change.
    connect(_consolidation, &QComboBox::activated, this,
            [this](int index) { OnConsolidationModeChange(index); });
    _volumeType = new QComboBox(_controls);
    _volumeType->setObjectName("VolumeTypeDropDown");
    // Entry i stands for the mode i (Includes, Overlaps, NotIncludes, NotOverlaps).
    for (const std::string& text :
         {Own::TXT_Includes(), Own::TXT_Overlaps(), Own::TXT_NotIncludes(), Own::TXT_NotOverlaps()}) {
        _volumeType->addItem(QString::fromStdString(text));
    }
    connect(_volumeType, &QComboBox::activated, this, [this](int index) { OnVolumeTypeChange(index); });
    _radius = new QLineEdit(_controls);
    _radius->setObjectName("SorviVolumeRadius");
    _radius->setToolTip(QString::fromStdString(Own::TT_Radius()));
    // `editingFinished` comes on Return and also when the field loses focus, but not from the
    // `setText` in `ShowControls`.
    connect(_radius, &QLineEdit::editingFinished, this, [this] { OnEndEditSorviRadius(); });
    layout->addWidget(_consolidation);
    layout->addWidget(_volumeType);
    layout->addWidget(_radius);
    layout->addStretch(1);
    ShowControls();
}

// Brings the three controls in line with the current row, and hides them all when there is none.
// Handlers call it after a change so that the controls show what the item really holds, which may
// differ from what was entered.
void ConditionsTreeView::ShowControls() {
    IConditionItem* item = CurrentItem();
    const bool combines = item != nullptr && item->GetConsolidationMode() != ConsolidationMode::Base;
    if (combines) {
        // The inverse of the step in `OnConsolidationModeChange`: Or is mode 2 and entry 1. `Base`
        // has no entry, so it must be ruled out first.
        _consolidation->setCurrentIndex(static_cast<int>(item->GetConsolidationMode()) - 1);
    }
    _consolidation->setVisible(combines);
    auto* volume = dynamic_cast<VolumeConditionItem*>(item);
    if (volume != nullptr && volume->SpecificCondition() != nullptr) {
        _volumeType->setCurrentIndex(static_cast<int>(volume->SpecificCondition()->Mode));
        _volumeType->setToolTip(QString::fromStdString(volume->DisplayText()));
    }
    _volumeType->setVisible(volume != nullptr);
    auto* radius = dynamic_cast<SorviVolumeConditionItem*>(item);
    if (radius != nullptr && radius->SpecificCondition() != nullptr) {
        std::ostringstream text;
        // The classic locale writes a radius of 2.5 as "2.5" even where the global locale would
        // use a comma.
        text.imbue(std::locale::classic());
        text << radius->SpecificCondition()->Radius;
        _radius->setText(QString::fromStdString(text.str()));
    }
    _radius->setVisible(radius != nullptr);
}

void ConditionsTreeView::OnConsolidationModeChange(int index) {
    IConditionItem* item = CurrentItem();
    const auto mode = static_cast<ConsolidationMode>(index + 1);
    // Choosing the mode already set is no change and announces nothing. A `Base` item keeps its
    // mode, since that marks a condition that is not combined with an earlier one.
    if (item == nullptr || item->GetConsolidationMode() == ConsolidationMode::Base ||
        item->GetConsolidationMode() == mode) {
        return;
    }
    item->SetConsolidationMode(mode);
    // The cast holds because `CurrentItem` has returned an item, which it does for rows of this
    // type alone.
    static_cast<ConditionTreeViewComponent*>(currentItem())->Display();
    RaiseConditionChangedEvent();
}

void ConditionsTreeView::OnVolumeTypeChange(int index) {
    if (auto* volume = dynamic_cast<VolumeConditionItem*>(CurrentItem())) {
        // The item announces its change when its row shows it.
        volume->OnVolumeTypeChange(index);
        ShowControls();
    }
}

void ConditionsTreeView::OnEndEditSorviRadius() {
    if (auto* radius = dynamic_cast<SorviVolumeConditionItem*>(CurrentItem())) {
        // The text goes to the item as typed. `ShowControls` then rewrites the field from the
        // stored radius, and the change is announced even if the radius is the same as before.
        radius->OnEndEditSorviRadius(_radius->text().toStdString());
        ShowControls();
        RaiseConditionChangedEvent();
    }
}

// The volume box goes before the package is swapped, as it belongs to a condition of the old one.
// The result tells whether there is a package to show.
bool ConditionsTreeView::ChangePackageData(PackageDefinition* package) {
    HideVolume();
    _dataSource.SetPackageDefinition(package);
    Rebuild(nullptr);
    return package != nullptr;
}

void ConditionsTreeView::HideVolume() {
    if (_actions.ShowVolume) {
        _actions.ShowVolume(nullptr);
    }
}

// Replaces all rows with new ones made from the data source. `RowsGone` runs first, while the
// items still exist, so holders of item pointers can let go of them. `select` is compared by
// address after the rows are built; null leaves no row chosen.
void ConditionsTreeView::Rebuild(const IPackageCondition* select) {
    if (RowsGone) {
        RowsGone();
    }
    // The items go with their rows; no row change is reported on the way.
    blockSignals(true);
    clear();
    blockSignals(false);
    if (ConditionList* conditions = _dataSource.Conditions()) {
        // A `std::function` lets the lambda call itself for sub conditions. Rows follow list
        // order, with each condition's children added right after it.
        std::function<void(ConditionList&, QTreeWidgetItem*)> add = [&](ConditionList& list,
                                                                        QTreeWidgetItem* parent) {
            for (const auto& condition : list) {
                auto item = CreateConditionItem(*condition, _actions);
                if (item == nullptr) {
                    // A condition for which no item is made gets no row, and its sub conditions
                    // are left out with it.
                    continue;
                }
                // Conditions that came with the package are no new ones.
                item->SetIsCreated(false);
                auto* row = parent != nullptr ? new ConditionTreeViewComponent(std::move(item), parent)
                                              : new ConditionTreeViewComponent(std::move(item), this);
                if (ConditionList* sub = condition->SubConditions()) {
                    add(*sub, row);
                }
                // Expanding has an effect only on a row that is already in a tree, which its
                // constructor has seen to. With all rows open, `ScrollToNode` can reach the chosen
                // one.
                row->setExpanded(true);
            }
        };
        add(*conditions, nullptr);
    }
    // Signals are on again here, so choosing a row runs the `currentItemChanged` handler and
    // selects its item.
    SelectTreeNode(select);
    // The rows went without a report; the controls follow the chosen row anew.
    ShowControls();
}

IConditionItem* ConditionsTreeView::CurrentItem() const {
    return ConditionTreeViewComponent::ItemOf(currentItem());
}

IPackageCondition* ConditionsTreeView::CurrentCondition() const {
    IConditionItem* item = CurrentItem();
    return item != nullptr ? item->Condition() : nullptr;
}

// Walks the rows from top to bottom and compares conditions by address, not by content, so equal
// conditions stay distinct. A null condition skips the loop, and one without a row runs through
// it; both end with no row chosen.
void ConditionsTreeView::SelectTreeNode(const IPackageCondition* condition) {
    for (QTreeWidgetItemIterator it(this); condition != nullptr && *it != nullptr; ++it) {
        if (IConditionItem* item = ConditionTreeViewComponent::ItemOf(*it);
            item != nullptr && item->Condition() == condition) {
            setCurrentItem(*it);
            ScrollToNode(*it);
            return;
        }
    }
    clearSelection();
    setCurrentItem(nullptr);
}

void ConditionsTreeView::RaiseConditionChangedEvent() {
    if (OnConditionChanged) {
        OnConditionChanged();
    }
}

// Must be read before a change, while the current row still shows where the user is; `Rebuild`
// replaces that row. Without a package it gives a default position.
editing::ListPosition ConditionsTreeView::CalculateCreatePosition() const {
    PackageDefinition* package = _dataSource.Package();
    return package != nullptr ? editing::CalculateListPosition(*package, CurrentCondition())
                              : editing::ListPosition{};
}

void ConditionsTreeView::CreateGroupCondition() {
    const editing::ListPosition to = CalculateCreatePosition();
    // A null result means nothing was created, so the rows and the current choice stay.
    if (auto* created = _dataSource.CreateGroupCondition(to.Parent, to.Index)) {
        Rebuild(created);
    }
}

void ConditionsTreeView::CreateSorviCondition() {
    const editing::ListPosition to = CalculateCreatePosition();
    if (auto* created = _dataSource.CreateSorviVolumeCondition(to.Parent, to.Index)) {
        Rebuild(created);
    }
}

void ConditionsTreeView::CreateVolumeCondition(const math::BoundsD& volume) {
    const editing::ListPosition to = CalculateCreatePosition();
    if (auto* created = _dataSource.CreateVolumeCondition(to.Parent, to.Index, volume)) {
        Rebuild(created);
        // A volume condition can match objects at once, so unlike the two above it is announced.
        RaiseConditionChangedEvent();
    }
}

AttributeConditionItem* ConditionsTreeView::CreateAttributeCondition(std::optional<std::string> selectedUid) {
    const editing::ListPosition to = CalculateCreatePosition();
    auto* created = _dataSource.CreateAttributeCondition(to.Parent, to.Index, selectedUid);
    if (created == nullptr) {
        return nullptr;
    }
    Rebuild(created);
    RaiseConditionChangedEvent();
    // `Rebuild` has made the new condition current, so its item is found through the current row.
    // It is fetched after the announcement, so a listener that changes the rows does not leave the
    // caller with an old pointer. The result can be null.
    return dynamic_cast<AttributeConditionItem*>(CurrentItem());
}

void ConditionsTreeView::DeleteCondition(const IPackageCondition& condition) {
    PackageDefinition* package = _dataSource.Package();
    if (package == nullptr) {
        return;
    }
    // The box is hidden while the condition still exists, as it may be showing that very
    // condition.
    HideVolume();
    // `condition` is not used after this call, since it may have been destroyed. Its parent has to
    // be worked out beforehand, while it is still in the package's lists.
    if (_dataSource.DeleteCondition(condition, editing::ParentOf(*package, condition))) {
        Rebuild(nullptr);
        RaiseConditionChangedEvent();
    }
}

void ConditionsTreeView::MoveOnto(const IPackageCondition& dragged, QTreeWidgetItem* target) {
    PackageDefinition* package = _dataSource.Package();
    IConditionItem* onto = ConditionTreeViewComponent::ItemOf(target);
    // A null target is the empty area and is passed on as null. A row that carries no condition
    // item is different and ends the move, so it is not mistaken for the empty area.
    if (package == nullptr || (target != nullptr && onto == nullptr)) {
        return;
    }
    if (editing::MoveOnto(*package, dragged, onto != nullptr ? onto->Condition() : nullptr)) {
        // The moved condition is chosen again by its address. A refused move leaves the rows alone
        // and announces nothing.
        Rebuild(&dragged);
        RaiseConditionChangedEvent();
    }
}

void ConditionsTreeView::mousePressEvent(QMouseEvent* event) {
    QTreeWidgetItem* row = itemAt(event->position().toPoint());
    // Must be worked out before the base handler runs, as that makes the clicked row current and
    // each click would then look like a repeated one. The first click on a row gives
    // `Select(false)` through `currentItemChanged`; the next one gives `Select(true)` here.
    const bool selectedAlready = row != nullptr && row == currentItem();
    BasePackageTreeView::mousePressEvent(event);
    // A second click on the chosen row: an attribute condition opens its pop-up again.
    if (IConditionItem* item = selectedAlready ? ConditionTreeViewComponent::ItemOf(row) : nullptr) {
        item->Select(true);
    }
}

}  // namespace qzr::packages
