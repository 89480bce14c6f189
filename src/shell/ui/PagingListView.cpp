#include "shell/ui/PagingListView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace qzr::shell {

namespace {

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

}  // namespace

PagingListViewItem::PagingListViewItem(QWidget* content, int rowHeight) {
    Root = new QWidget(content);
    Root->setObjectName("PagingListViewItem");
    Root->setFixedHeight(rowHeight);
    auto* layout = new QHBoxLayout(Root);
    layout->setContentsMargins(4, 0, 4, 0);
    Checkmark = new QCheckBox(Root);
    Checkmark->setTristate(true);
    Checkmark->setAttribute(Qt::WA_TransparentForMouseEvents);
    QSizePolicy keep = Checkmark->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    Checkmark->setSizePolicy(keep);
    Label = new QLabel(Root);
    Label->setTextFormat(Qt::PlainText);
    layout->addWidget(Checkmark);
    layout->addWidget(Label, 1);
    ItemSelector = new QPushButton(Root);
    ItemSelector->setFlat(true);
    ItemSelector->setStyleSheet("background: transparent; border: none;");
}

PagingListViewItem::~PagingListViewItem() {
    delete Root.data();
}

void PagingListViewItem::Initialise(PagingListViewTypes::IListViewItem& listItem) {
    Label->setText(QString::fromStdString(listItem.DisplayText()));
    Refresh(listItem);
}

void PagingListViewItem::Refresh(PagingListViewTypes::IListViewItem& listItem) {
    Checkmark->setVisible(listItem.HasCheckbox());
    Checkmark->setCheckState(ToQt(listItem.Checked()));
    Label->setText(QString::fromStdString(listItem.DisplayText()));
    if (const auto color = listItem.Color()) {
        Root->setAutoFillBackground(true);
        QPalette palette = Root->palette();
        palette.setColor(QPalette::Window, QColor::fromRgbF(color->r, color->g, color->b, color->a));
        Root->setPalette(palette);
    } else {
        Root->setAutoFillBackground(false);
    }
    listItem.SetDirty(false);
}

PagingListView::PagingListView(QWidget* parent, int rowHeight) : _rowHeight(std::max(rowHeight, 1)) {
    _scroll = new QScrollArea(parent);
    _scroll->setObjectName("PagingListView");
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setWidgetResizable(false);
    _content = new QWidget();
    _scroll->setWidget(_content);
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

void PagingListView::Rebuild() {
    _updateNeeded = false;
    const std::size_t count = _items ? _items->Count() : 0;
    const int width = _scroll->viewport()->width();
    _content->resize(width, static_cast<int>(std::min<std::size_t>(count * _rowHeight, 16'000'000)));
    if (count == 0) {
        _placedItems.clear();
        return;
    }
    const int offset = _scroll->verticalScrollBar()->value();
    const std::size_t first = static_cast<std::size_t>(std::max(0, offset / _rowHeight));
    const double last =
        static_cast<double>(first) + static_cast<double>(_scroll->viewport()->height()) / _rowHeight + 2.0;
    std::erase_if(_placedItems, [&](const auto& entry) {
        return entry.first < first || static_cast<double>(entry.first) > last || entry.first >= count;
    });
    for (std::size_t index = first; static_cast<double>(index) <= last && index < count; ++index) {
        IListViewItem& model = _items->Item(index);
        auto placed = _placedItems.find(index);
        if (placed != _placedItems.end()) {
            if (model.Dirty()) {
                placed->second->Refresh(model);
            }
            continue;
        }
        auto row = std::make_unique<PagingListViewItem>(_content, _rowHeight);
        row->Root->setGeometry(0, static_cast<int>(index) * _rowHeight, width, _rowHeight);
        row->ItemSelector->setGeometry(0, 0, width, _rowHeight);
        row->Initialise(model);
        QObject::connect(row->ItemSelector, &QPushButton::clicked, row->ItemSelector,
                         [this, index] { OnItemSelected.Invoke(index); });
        row->Root->show();
        _placedItems.emplace(index, std::move(row));
    }
}

}  // namespace qzr::shell
