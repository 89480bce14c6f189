/*
 * Fills a table widget from a data provider and handles clicks on its selection column and its
 * headers. Init sets up icons, columns and connections and has to run before rows are shown.
 * RefreshGrid writes the cells and records which row object stands at which table row, and
 * selection works through that record. A header click sorts a copy of the provider's rows and
 * refreshes with it. The resizer at the end fits a table's height to its content.
 */
#include "shell/ui/TableController.h"

#include <QCollator>
#include <QHeaderView>
#include <QStyle>

#include <algorithm>

#include "base/Errors.h"
#include "shell/ui/TextOrder.h"

namespace qzr::shell {

namespace {

// An icon cannot be asked for its name, so image cells keep the name under this role, where
// CellValue reads it back.
constexpr int kIconNameRole = Qt::UserRole + 1;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// One row's sort key at a column: its kind (0 integers, 1 dates, 2 texts), then the value.
struct SortKey {
    int kind = 2;
    std::int64_t number = 0;
    // Optional because a collator key has no default constructor. It is set whenever kind is 2,
    // and the comparison relies on that when it dereferences it.
    std::optional<QCollatorSortKey> text;
};

}  // namespace

TableController::TableController(QTableWidget* grid, std::shared_ptr<IGridDataProvider> dataProvider)
    : _grid(grid), _dataProvider(std::move(dataProvider)) {}

TableController::~TableController() {
    // The handlers capture this, but their context object is the grid, so Qt alone would drop them
    // only when the grid goes. A grid that lives longer must not call into a destroyed controller.
    for (const auto& connection : _connections) {
        QObject::disconnect(connection);
    }
}

void TableController::Init() {
    QStyle* style = _grid->style();
    _icons = {{ASCENDING, style->standardIcon(QStyle::SP_ArrowUp)},
              {DESCENDING, style->standardIcon(QStyle::SP_ArrowDown)},
              {SELECTED, style->standardIcon(QStyle::SP_DialogApplyButton)},
              {EMPTY, QIcon()},
              {VIEW, style->standardIcon(QStyle::SP_FileDialogContentsView)}};
    SetUpColumns();
    _grid->setIconSize(QSize(8, 8));
    _grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt's own selection is off because the selected state lives in the row objects and is toggled
    // by clicks on the selection column.
    _grid->setSelectionMode(QAbstractItemView::NoSelection);
    _grid->horizontalHeader()->setSectionsClickable(true);
    _connections.push_back(QObject::connect(_grid, &QTableWidget::cellClicked, _grid,
                                            [this](int row, int column) { OnSelect(row, column); }));
    _connections.push_back(QObject::connect(_grid->horizontalHeader(), &QHeaderView::sectionClicked, _grid,
                                            [this](int column) { OnHeaderClicked(column); }));
}

void TableController::SetUpColumns() {
    _grid->clear();
    _grid->setRowCount(0);
    const auto& columns = _dataProvider->Columns();
    _grid->setColumnCount(static_cast<int>(columns.size()));
    // One entry per column, so HeaderIcon can check a column against this list's size.
    _headerIcons.assign(columns.size(), QString());
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const ReportColumn& column = columns[c];
        _grid->setHorizontalHeaderItem(static_cast<int>(c), new QTableWidgetItem(Q(column.Key)));
        if (column.ColumnType == ColumnType::Selection) {
            if (_hasSelectionColumn) {
                throw base::InvalidOperationError("Table can only have one selection column");
            }
            _hasSelectionColumn = true;
            _selectionColumn = static_cast<int>(c);
        }
    }
}

bool TableController::IsImageColumn(int column) const {
    const auto& columns = _dataProvider->Columns();
    if (column < 0 || static_cast<std::size_t>(column) >= columns.size()) {
        return false;
    }
    const ColumnType type = columns[static_cast<std::size_t>(column)].ColumnType;
    return type == ColumnType::Selection || type == ColumnType::Image;
}

void TableController::SetCell(int row, int column, const QString& value) {
    auto* item = new QTableWidgetItem();
    if (IsImageColumn(column)) {
        item->setData(kIconNameRole, value);
        // A name that _icons does not hold gives a null icon, while the name itself stays readable
        // in the cell.
        item->setIcon(_icons.value(value));
    } else {
        item->setText(value);
    }
    // The table takes ownership of the item and deletes the one it replaces, so a cell can be set
    // again without cleaning up.
    _grid->setItem(row, column, item);
}

void TableController::RefreshGrid() {
    RefreshGrid(_dataProvider->Rows());
}

void TableController::RefreshGrid(const std::vector<std::shared_ptr<IReportResultRow>>& rows) {
    _rowsReference.clear();
    const int columns = static_cast<int>(_dataProvider->Columns().size());
    // Repainting is held back until all cells are in place, so a large table is not drawn while
    // half filled.
    _grid->setUpdatesEnabled(false);
    _grid->clearContents();
    _grid->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i);
        _grid->setVerticalHeaderItem(row, new QTableWidgetItem(QString::number(row)));
        const auto& texts = rows[i]->Attributes();
        for (int c = 0; c < columns; ++c) {
            // A row with fewer texts than columns shows empty cells in the rest.
            const QString text = static_cast<std::size_t>(c) < texts.size()
                                     ? Q(texts[static_cast<std::size_t>(c)])
                                     : QString();
            SetCell(row, c, c == _selectionColumn ? QString(EMPTY) : text);
        }
        // Keyed by the row as shown, so after a sort a click still reaches the row object under
        // the mouse.
        _rowsReference[row] = rows[i];
    }
    _grid->setUpdatesEnabled(true);
}

QString TableController::CellValue(int row, int column) const {
    const QTableWidgetItem* item = _grid->item(row, column);
    if (item == nullptr) {
        return {};
    }
    return IsImageColumn(column) ? item->data(kIconNameRole).toString() : item->text();
}

QString TableController::HeaderIcon(int column) const {
    return column >= 0 && static_cast<std::size_t>(column) < _headerIcons.size()
               ? _headerIcons[static_cast<std::size_t>(column)]
               : QString();
}

void TableController::OnSelect(int datum, int column) {
    if (!_hasSelectionColumn || column != _selectionColumn) {
        return;
    }
    const auto found = _rowsReference.find(datum);
    if (found != _rowsReference.end()) {
        SetSelected(datum, !found->second->Selected());
    }
}

void TableController::SetSelected(int datum, bool selected) {
    const auto found = _rowsReference.find(datum);
    if (found == _rowsReference.end()) {
        return;
    }
    found->second->SetSelected(selected);
    SetCell(datum, _selectionColumn, selected ? SELECTED : EMPTY);
}

// The indexes are positions in the table as now shown, in ascending order. After a sort they
// differ from the provider's order, so they must not be used to index its rows.
std::vector<int> TableController::GetSelectedIndexes() const {
    std::vector<int> selected;
    if (!_hasSelectionColumn) {
        return selected;
    }
    for (int row = 0; row < _grid->rowCount(); ++row) {
        const auto found = _rowsReference.find(row);
        if (found != _rowsReference.end() && found->second->Selected()) {
            selected.push_back(row);
        }
    }
    return selected;
}

void TableController::OnHeaderClicked(int column) {
    const QTableWidgetItem* header = _grid->horizontalHeaderItem(column);
    if (header == nullptr) {
        return;
    }
    const std::string key = header->text().toStdString();
    const auto& columns = _dataProvider->Columns();
    const auto descriptor =
        std::find_if(columns.begin(), columns.end(), [&key](const ReportColumn& c) { return c.Key == key; });
    if (descriptor == columns.end() || !descriptor->IsSortableColumn) {
        return;
    }
    // Repeated clicks on one column go Ascending, Descending, None and round again. A click on
    // another column starts at Ascending, whatever the order was before.
    if (_currentSortColumn == column) {
        SortOrder = SortOrder == SortOrders::None        ? SortOrders::Ascending
                    : SortOrder == SortOrders::Ascending ? SortOrders::Descending
                                                         : SortOrders::None;
    } else {
        SortOrder = SortOrders::Ascending;
    }
    _currentSortColumn = column;
    // All headers are gone through, so the arrow of the column sorted before is cleared as well.
    for (std::size_t c = 0; c < _headerIcons.size(); ++c) {
        QString icon;
        if (static_cast<int>(c) == column && SortOrder != SortOrders::None) {
            icon = SortOrder == SortOrders::Ascending ? ASCENDING : DESCENDING;
        }
        _headerIcons[c] = icon;
        if (QTableWidgetItem* item = _grid->horizontalHeaderItem(static_cast<int>(c))) {
            item->setIcon(_icons.value(icon));
        }
    }
    // Each sort starts from the provider's order and works on a copy of the list, so None brings
    // the original order back.
    auto rows = _dataProvider->Rows();
    if (SortOrder != SortOrders::None) {
        rows = SortRows(std::move(rows), static_cast<std::size_t>(descriptor - columns.begin()), SortOrder);
    }
    RefreshGrid(rows);
}

// Builds one key per row, sorts positions by those keys and then moves the rows into that order,
// so texts are not collated anew at each comparison.
std::vector<std::shared_ptr<IReportResultRow>> TableController::SortRows(
    std::vector<std::shared_ptr<IReportResultRow>> rows, std::size_t k, SortOrders order) {
    QCollator collator = InvariantCollator();
    // Digits in texts compare as characters, so the text "10" comes before "9". Columns that
    // should sort by number need integer reference values.
    collator.setNumericMode(false);
    std::vector<SortKey> keys;
    keys.reserve(rows.size());
    for (const auto& row : rows) {
        SortKey key;
        const auto& references = row->ReferenceValues();
        const ReferenceValue* value = references && k < references->size() ? &(*references)[k] : nullptr;
        if (value != nullptr && std::holds_alternative<std::int64_t>(*value)) {
            key.kind = 0;
            key.number = std::get<std::int64_t>(*value);
        } else if (value != nullptr && std::holds_alternative<core::DateTime>(*value)) {
            key.kind = 1;
            key.number = std::get<core::DateTime>(*value).Ticks();
        } else {
            // A text reference, or none: the cell's text.
            const std::string text = value != nullptr && std::holds_alternative<std::string>(*value)
                                         ? std::get<std::string>(*value)
                                     : k < row->Attributes().size() ? row->Attributes()[k]
                                                                    : std::string();
            key.text = collator.sortKey(Q(text));
        }
        keys.push_back(std::move(key));
    }
    std::vector<std::size_t> positions(rows.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        positions[i] = i;
    }
    const auto less = [&keys](std::size_t a, std::size_t b) {
        const SortKey& x = keys[a];
        const SortKey& y = keys[b];
        // In a mixed column integers come before dates and dates before texts when ascending, so
        // values of different kinds are never compared with each other.
        if (x.kind != y.kind) {
            return x.kind < y.kind;
        }
        if (x.kind != 2) {
            return x.number < y.number;
        }
        return x.text->compare(*y.text) < 0;
    };
    // Swapping the arguments keeps equal rows in their given order, which reversing an ascending
    // result would not. Keys 5, 7, 5 at positions 0, 1, 2 give 0, 2, 1 ascending and 1, 0, 2
    // descending; reversed it would be 1, 2, 0.
    if (order == SortOrders::Descending) {
        std::stable_sort(positions.begin(), positions.end(),
                         [&less](std::size_t a, std::size_t b) { return less(b, a); });
    } else {
        std::stable_sort(positions.begin(), positions.end(), less);
    }
    std::vector<std::shared_ptr<IReportResultRow>> sorted;
    sorted.reserve(rows.size());
    for (const std::size_t i : positions) {
        // Each position occurs once, so no row is taken after it has been moved out.
        sorted.push_back(std::move(rows[i]));
    }
    return sorted;
}

std::optional<int> TableResizer::NeededHeight() const {
    // Qt reports a header as not visible while a parent is hidden too, so a table on a hidden page
    // gives no height and Resize leaves it alone.
    if (!Table || !Table->horizontalHeader()->isVisible()) {
        return std::nullopt;
    }
    int rows = 0;
    for (int row = 0; row < Table->rowCount(); ++row) {
        rows += Table->rowHeight(row);
    }
    float height =
        static_cast<float>(Table->horizontalHeader()->height()) + Offset + static_cast<float>(rows);
    // The cap needs a positive MaxSizeOffset and a reference widget. A header of 30, an Offset of
    // 2 and four rows of 20 make 112; with a reference 600 high and a MaxSizeOffset of 520 the
    // limit is 80, which wins.
    if (MaxSizeOffset > 0 && FullScreenReference) {
        const float limit = static_cast<float>(FullScreenReference->height()) - MaxSizeOffset;
        height = std::min(height, limit);
    }
    return static_cast<int>(height);
}

void TableResizer::Resize() {
    if (const auto height = NeededHeight()) {
        Table->setFixedHeight(*height);
    }
}

}  // namespace qzr::shell
