/*
 * Shows a long list through a small window of row widgets that are created and deleted as the user
 * scrolls. Scrolling, SetItems and UpdateView just set _updateNeeded, and LateUpdate then does a
 * single Rebuild for the frame. Rebuild works out which indexes are in view, drops the placed rows
 * outside them, refreshes the dirty ones and creates those that are missing. _placedItems maps
 * each index to its row and owns it, so erasing an entry deletes the row's widgets.
 */
#include "shell/ui/PagingListView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <vector>

#include "shell/ui/TooltipManager.h"
#include "shell/ui/TriStateToggle.h"
#include "shell/ui/UIUtils.h"

namespace qzr::shell {

PagingListViewItem::PagingListViewItem(QWidget* content, int rowHeight) {
    Root = new QWidget(content);
    Root->setObjectName("PagingListViewItem");
    Root->setFixedHeight(rowHeight);
    Background = Root;
    auto* layout = new QHBoxLayout(Root);
    layout->setContentsMargins(4, 0, 4, 0);
    const QMargins margins = layout->contentsMargins();
    // The left and right margins together, 8 pixels here, which TotalWidth adds to the label and
    // the check mark.
    _padding = margins.left() + margins.right();
    ItemSelector = new QPushButton(Root);
    ItemSelector->setObjectName("Item Selector");
    ItemSelector->setFlat(true);
    ItemSelector->setStyleSheet("background: transparent; border: none;");
    Checkmark = new TriStateToggle(Root);
    QSizePolicy keep = Checkmark->sizePolicy();
    // A hidden check mark keeps its place, so labels line up between rows with and without a box,
    // and ToggleWidth can be counted for both.
    keep.setRetainSizeWhenHidden(true);
    Checkmark->setSizePolicy(keep);
    Label = new QLabel(Root);
    Label->setTextFormat(Qt::PlainText);
    // The label lies above the selector, so it must let the mouse through for a click on the text
    // to select the row.
    Label->setAttribute(Qt::WA_TransparentForMouseEvents);
    Tooltip = new TooltipTrigger(ItemSelector);
    layout->addWidget(Checkmark);
    layout->addWidget(Label, 1);
    // Above the selector, so that its box takes its own clicks.
    Checkmark->raise();
}

// Deleting Root takes the row's child widgets and their connections with it. Root is a QPointer,
// so if the content widget has already deleted its children this deletes null, which is harmless.
PagingListViewItem::~PagingListViewItem() {
    delete Root.data();
}

// Uses the size hint, the width the whole text wants, so it can be measured before layout and for
// a label that is cut.
int PagingListViewItem::LabelWidth() const {
    return Label->sizeHint().width();
}

int PagingListViewItem::ToggleWidth() const {
    return Checkmark->sizeHint().width();
}

void PagingListViewItem::Initialise(PagingListViewTypes::IListViewItem& listItem) {
    Label->setText(QString::fromStdString(listItem.DisplayText()));
    Refresh(listItem);
}

// The old subscription goes before the new one is made, so a row that is refreshed often still
// writes each change to its model once. The callback keeps a reference to the model, which must
// therefore outlive the row's use.
void PagingListViewItem::Refresh(PagingListViewTypes::IListViewItem& listItem) {
    Checkmark->setVisible(listItem.HasCheckbox());
    Checkmark->onCheckStateChanged.Unsubscribe(_checkToken);
    Checkmark->SetStateSilently(listItem.Checked());
    _checkToken = Checkmark->onCheckStateChanged.Subscribe(
        [&listItem](CheckState state) { listItem.SetChecked(state); });
    Label->setText(QString::fromStdString(listItem.DisplayText()));
    if (const auto color = listItem.Color()) {
        Background->setAutoFillBackground(true);
        QPalette palette = Background->palette();
        palette.setColor(QPalette::Window, QColor::fromRgbF(color->r, color->g, color->b, color->a));
        Background->setPalette(palette);
    } else {
        Background->setAutoFillBackground(false);
    }
    // Cleared last, once the widgets match the model; Rebuild then leaves the row alone until the
    // model is dirty again.
    listItem.SetDirty(false);
}

// The padding is the one Rebuild computes for the view, not the row's own margins. With a limit of
// 480, a check mark of 20 and a padding of 1, a label wider than 459 gets the tooltip. Once the
// tooltip is deleted, later calls stop at the null check.
void PagingListViewItem::FitText(int maxTotalWidth, int padding) {
    if (maxTotalWidth < TotalWidth()) {
        Root->resize(maxTotalWidth, Root->height());
        ItemSelector->resize(maxTotalWidth, Root->height());
    }
    if (Tooltip == nullptr) {
        return;
    }
    if (LabelWidth() > maxTotalWidth - ToggleWidth() - padding) {
        Tooltip->text = Label->text().toStdString();
    } else {
        delete Tooltip;
        Tooltip = nullptr;
    }
}

// The row height is held to at least 1 because Rebuild divides by it.
PagingListView::PagingListView(QWidget* parent, int rowHeight) : _rowHeight(std::max(rowHeight, 1)) {
    _scroll = new QScrollArea(parent);
    _scroll->setObjectName("PagingListView");
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setWidgetResizable(false);
    _content = new QWidget();
    _scroll->setWidget(_content);
    // Only marks the view, so many scroll steps within one frame cost one Rebuild.
    QObject::connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, _scroll,
                     [this](int) { _updateNeeded = true; });
    SetWidget(_scroll, false);
}

PagingListView::~PagingListView() {
    _placedItems.clear();
}

void PagingListView::SetItems(std::shared_ptr<IReadonlyListViewList> items) {
    _items = std::move(items);
    // Rows in view would otherwise keep the labels of the old list.
    _placedItems.clear();
    _updateNeeded = true;
}

void PagingListView::Start() {
    _scroll->verticalScrollBar()->setValue(0);
    Rebuild();
}

void PagingListView::LateUpdate() {
    if (_updateNeeded) {
        Rebuild();
    }
}

// Clears the flag first: the resizing below can move the scroll bar, and the update that this asks
// for must survive for the next frame.
void PagingListView::Rebuild() {
    _updateNeeded = false;
    const std::size_t count = _items ? _items->Count() : 0;
    // isVisibleTo asks whether the field would show along with its parent, so its height also
    // counts while the window itself is still hidden.
    const int filterHeight =
        SearchFilter && SearchFilter->isVisibleTo(SearchFilter->parentWidget()) ? SearchFilter->height() : 0;
    // The product is limited before the cast, which keeps it within int and the height below Qt's
    // widget limit of 16,777,215.
    const int contentHeight =
        count == 0 ? filterHeight
                   : static_cast<int>(std::min<std::size_t>(count * _rowHeight, 16'000'000)) + filterHeight;
    const int frame = 2 * _scroll->frameWidth();
    // The list never grows past the bottom of its screen, but keeps at least 40 pixels (or its whole
    // content when that is less).
    if (const QWidget* screen = UIUtils::ScreenOf(_scroll); screen != nullptr && count > 0) {
        const int room = screen->height() - _scroll->mapTo(screen, QPoint(0, 0)).y() - frame;
        // On a screen 600 high with the list at 500 and a frame of 2, the room is 98, so a content
        // of 240 gives a height of 98. At 590 the room is 8 and the height becomes 40; a content
        // of 24 gets 24.
        const int height = std::min(contentHeight, std::max(room, std::min(contentHeight, 40)));
        _scroll->resize(_scroll->width(), height + frame);
    }
    const int width = _scroll->viewport()->width();
    _content->resize(width, contentHeight);
    if (count == 0) {
        _placedItems.clear();
        return;
    }
    const int offset = std::max(0, _scroll->verticalScrollBar()->value() - filterHeight);
    const std::size_t first = static_cast<std::size_t>(offset / _rowHeight);
    // With rows of 24, a scroll value of 100 and no filter, the first row is 4; a viewport of 240
    // adds 10 and the margin 2, so rows 4 to 16 are placed. The sum stays fractional so that a
    // partly visible row is counted.
    const double last =
        static_cast<double>(first) + static_cast<double>(_scroll->viewport()->height()) / _rowHeight + 2.0;
    // The last test drops rows whose index no longer exists after the list has become shorter.
    std::erase_if(_placedItems, [&](const auto& entry) {
        return entry.first < first || static_cast<double>(entry.first) > last || entry.first >= count;
    });
    const QScrollBar* bar = _scroll->verticalScrollBar();
    // The scroll bar takes its width from the rows, so the list has to be that much wider for the
    // text to fit.
    const int viewPadding = 1 + (bar->isVisible() ? bar->width() : 0);
    int widest = 0;
    std::vector<PagingListViewItem*> created;
    for (std::size_t index = first; static_cast<double>(index) <= last && index < count; ++index) {
        IListViewItem& model = _items->Item(index);
        auto placed = _placedItems.find(index);
        if (placed != _placedItems.end()) {
            // A placed row is kept as it is unless its model has changed, which keeps scrolling
            // cheap.
            if (model.Dirty()) {
                placed->second->Refresh(model);
            }
            widest = std::max(widest, placed->second->TotalWidth() + viewPadding);
            continue;
        }
        auto row = std::make_unique<PagingListViewItem>(_content, _rowHeight);
        const int top = static_cast<int>(index) * _rowHeight + filterHeight;
        row->Root->setGeometry(0, top, width, _rowHeight);
        // The selector is not in the row's layout, so it has to be sized by hand to cover the row.
        row->ItemSelector->setGeometry(0, 0, width, _rowHeight);
        row->Root->setObjectName(QString::number(index));
        row->Initialise(model);
        // Capturing the index is enough because a placed row stays at its index for life, and
        // SetItems discards the rows when the list changes.
        QObject::connect(row->ItemSelector, &QPushButton::clicked, row->ItemSelector,
                         [this, index] { OnItemSelected.Invoke(index); });
        row->Root->show();
        widest = std::max(widest, row->TotalWidth() + viewPadding);
        // The plain pointer is taken before the row moves into the map. It stays valid for the
        // loop below, since nothing is erased in between.
        created.push_back(row.get());
        _placedItems.emplace(index, std::move(row));
    }
    if (widest > 0) {
        // With limits of 80 and 480, a widest row of 600 gives 480 and one of 50 gives 80. The
        // inner max keeps the clamp valid when MaxListItemWidth is below MinTextWidth. New rows
        // are fitted only now, because the width depends on all the rows in view.
        const int clamped = std::clamp(widest, MinTextWidth, std::max(MinTextWidth, MaxListItemWidth));
        for (PagingListViewItem* row : created) {
            row->FitText(clamped, viewPadding);
        }
        _scroll->resize(clamped + frame, _scroll->height());
    }
}

}  // namespace qzr::shell
