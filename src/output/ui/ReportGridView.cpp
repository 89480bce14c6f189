/*
 * Shows a report's rows in a table and keeps selection, sorting and filtering in step with them.
 * Rows enter through SetSource, from UpdateRow or ApplyFilter, which drops the old selection and
 * sorts again if a sort is set. A filter change goes through OnFilterChanged to the controller,
 * which can call back into ApplyFilter with the data. Clicks arrive from the table's mouse
 * handler, edits from the model's CellEdited callback, and the controller does the writing.
 * Selection is held twice, as a flag on each row and as raw pointers in _selected, so both change
 * together and the pointers are dropped before their rows are replaced.
 */
#include "output/ui/ReportGridView.h"

#include <QCollator>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

#include "base/Errors.h"
#include "output/reports/WholeNumberText.h"
#include "output/ui/ReportGridCellFilterDialog.h"
#include "output/ui/ReportGridInputCell.h"
#include "shell/ui/TextOrder.h"

namespace qzr::output {

namespace {

// What the grid reads of its data provider.
std::vector<ReportGridHeader::ColumnSpec> ColumnsOf(IGridDataProvider& provider) {
    std::vector<ReportGridHeader::ColumnSpec> columns;
    for (const auto& descriptor : provider.Columns()) {
        columns.push_back({descriptor.Key, descriptor.customAttribute});
    }
    return columns;
}

// A provider without rows gives an empty list. The list itself is copied, so sorting the grid
// leaves the provider's order alone.
ReportRows RowsOf(IGridDataProvider& provider) {
    const auto& rows = provider.Rows();
    return rows ? *rows : ReportRows();
}

}  // namespace

ReportGridTable::ReportGridTable(ReportGridView& grid, QWidget* parent) : QTableView(parent), _grid(grid) {
    setObjectName("ReportGridTable");
    // Qt's own selection is off because the selected state lives on the rows, where it survives a
    // reorder.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // One fixed height for all rows spares Qt from measuring each of them.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // With this policy Qt delivers the right button to mousePressEvent, which opens the filter
    // dialog there.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

// The grid updates its selection before the base class handles a left click, so a click that goes
// on to edit a cell already has the right rows selected. A right click on a cell stops here and
// does not move the current cell.
void ReportGridTable::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) {
        if (event->button() == Qt::LeftButton) {
            const bool interactable = (model()->flags(index) & Qt::ItemIsEditable) != 0;
            _grid.OnSelectItem(index.row(), interactable, event->modifiers());
        } else if (event->button() == Qt::RightButton) {
            _grid.OpenCellFilterDialog(index.row(), index.column());
            event->accept();
            return;
        }
    }
    QTableView::mousePressEvent(event);
}

ReportGridView::ReportGridView(QWidget* parent) : QWidget(parent) {
    setObjectName("ReportGrid");
    _model = new ReportGridModel(this);
    _table = new ReportGridTable(*this, this);
    Header = new ReportGridHeader(_table);
    _table->setHorizontalHeader(Header);
    _table->setModel(_model);
    _table->setItemDelegate(new ReportGridInputCell(Header, _table));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_table);
    // The model reports an edit by row number; it is turned into the row object here, and a number
    // outside the present source is ignored.
    _model->CellEdited = [this](int row, int column, const std::string& value) {
        if (row >= 0 && row < static_cast<int>(_model->Source().size())) {
            ChangeCellValue(*_model->Source()[static_cast<std::size_t>(row)], column, value);
        }
    };
}

ReportGridView::~ReportGridView() {
    // The rows are shared and can outlive the grid, so their selected flags are reset. The model
    // is a child object and still holds the rows at this point.
    ClearSelection();
}

// Prepares the grid for a provider's columns. The sort goes first, since its column index belongs
// to the old columns and SetSource would apply it to the new rows. Without updateRow the rows
// already shown stay.
void ReportGridView::Init(IGridDataProvider& dataProvider, IGridViewController* controller, bool updateRow) {
    _sort.reset();
    _view = controller;
    const std::vector<ReportGridHeader::ColumnSpec> columns = ColumnsOf(dataProvider);
    Header->Init(columns, this, _model);
    std::vector<ReportGridModel::Column> modelColumns;
    for (const auto& column : columns) {
        // Only a column with a custom attribute is editable.
        modelColumns.push_back({column.Key, column.CustomAttribute != nullptr, false});
    }
    ClearSelection();
    _model->SetColumns(std::move(modelColumns));
    if (updateRow) {
        UpdateRow(dataProvider);
    }
}

void ReportGridView::UpdateRow(IGridDataProvider& dataProvider) {
    SetSource(RowsOf(dataProvider));
    // The widths the first rows need, as a report opens; afterwards the user's.
    _table->resizeColumnsToContents();
}

void ReportGridView::ResetAll() {
    SetSource({});
    Header->ResetAll();
    _model->SetColumns({});
}

// The one way in for new rows. The selection is cleared while the model still owns the old rows,
// because _selected holds bare pointers to them, and the Shift anchor is reset because its index
// means nothing in the new list.
void ReportGridView::SetSource(ReportRows rows) {
    ClearSelection();
    _previousIndex = -1;
    _model->SetSource(std::move(rows));
    if (_sort) {
        Sort();
    }
}

// Takes the rows from the provider, not from the grid, so loosening a filter brings rows back. The
// provider's list is not changed.
void ReportGridView::ApplyFilter(IGridDataProvider& dataProvider) {
    const bool anyFilter = Header->HasAnyQuickFilter();
    std::vector<ReportColumnFilter> filters;
    for (const ReportGridHeaderColumn* column : Header->Columns()) {
        // One filter per header column, in header order, including those that filter nothing.
        filters.push_back(*column->Filter());
    }
    ReportRows passing;
    const auto& rows = dataProvider.Rows();
    if (rows) {
        for (const auto& row : *rows) {
            if (!anyFilter || row->MatchFilters(filters, Header->HiddenPhrasesColumnCombineOption)) {
                passing.push_back(row);
            }
        }
    }
    // -1 stands for no filter at all, 0 for a filter that no row passes: five rows filtered by
    // "Z*" with tags A to E give 0, and resetting the filter gives -1.
    dataProvider.SetQuickFilteredCount(anyFilter ? static_cast<std::int32_t>(passing.size()) : -1);
    SetSource(std::move(passing));
}

bool ReportGridView::OnFilterChanged(bool isReady) {
    return _view != nullptr && _view->ApplyFilter(isReady);
}

void ReportGridView::ToggleQuickFilterLine(bool visible) {
    Header->ToggleQuickFilterLine(visible);
}

void ReportGridView::ToggleHiddenPhrasesColumnCombineOption() {
    Header->ToggleHiddenPhrasesColumnCombineOption();
    OnFilterChanged(true);
}

void ReportGridView::AppendFilter(const std::string& columnName, const std::string& filterValue,
                                  bool showOnly) {
    ReportGridHeaderColumn* column = Header->Find(columnName);
    if (column == nullptr) {
        throw base::ArgumentError("Filter column not found: " + columnName);
    }
    auto& phrases = showOnly ? column->Filter()->ShowOnlyPhrases() : column->Filter()->HiddenPhrases();
    phrases.insert(filterValue);
    // The typed text is handed back unchanged; ending an edit is what puts the added phrase into
    // effect.
    column->OnFilterEndEdit(column->QuickFilterText());
}

void ReportGridView::OrderBy(int columnIndex, std::optional<bool> sortAscending,
                             const std::string& /*columnName*/) {
    if (!sortAscending) {
        _sort.reset();
        return;
    }
    _sort = SortFunction{columnIndex, *sortAscending, IsNumericColumn(columnIndex)};
    Sort();
}

// A single missing or unparsable cell makes the column textual. Without rows the answer is true.
bool ReportGridView::IsNumericColumn(int index) const {
    return std::all_of(_model->Source().begin(), _model->Source().end(), [index](const auto& row) {
        const auto cell = row->Get(index);
        return cell && ParseWholeNumber(*cell).has_value();
    });
}

// Needs _sort to be set. It sorts row indices, not rows: keys 30, 10, 20 ascending give the order
// 1, 2, 0, which the model then applies. Keys are computed once per row, as a comparison runs far
// more often than that.
void ReportGridView::Sort() {
    const ReportRows& rows = _model->Source();
    const int column = _sort->Column;
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    const bool ascending = _sort->Ascending;
    if (_sort->Numeric) {
        // By value: the text's length first would put -5 after 3 and 1,000 after 20.
        std::vector<std::int32_t> keys(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            keys[i] = ParseWholeNumber(ReportGridModel::CellText(*rows[i], column)).value_or(0);
        }
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            // Descending swaps the operands instead of negating the result, so equal keys still
            // compare as equal and keep their present order in both directions.
            return ascending ? keys[a] < keys[b] : keys[b] < keys[a];
        });
    } else {
        QCollator collator = shell::InvariantCollator();
        std::vector<QCollatorSortKey> keys;
        keys.reserve(rows.size());
        for (const auto& row : rows) {
            keys.push_back(collator.sortKey(QString::fromStdString(ReportGridModel::CellText(*row, column))));
        }
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return ascending ? keys[a].compare(keys[b]) < 0 : keys[b].compare(keys[a]) < 0;
        });
    }
    _model->Reorder(order);
}

void ReportGridView::ApplyInitialSorting(ReportDefinition& definition) {
    if (!definition.SortColumn || definition.SortColumn->empty()) {
        return;
    }
    Header->SetSorting(*definition.SortColumn, definition.SortAscending);
    // The position in Attributes serves as the column index: with Tag and Note, sorting by Note
    // gives 1. A name not found there leaves the rows unsorted.
    const auto found =
        std::find(definition.Attributes.begin(), definition.Attributes.end(), *definition.SortColumn);
    if (found != definition.Attributes.end()) {
        OrderBy(static_cast<int>(found - definition.Attributes.begin()), definition.SortAscending,
                *definition.SortColumn);
    }
}

void ReportGridView::ApplyPostProcessorConfig(ReportGeneratorResult& result) {
    ReportPostProcessorConfig& config = result.PostProcessorConfig();
    Header->ApplyPostProcessorConfig(config);
    // Rows are filtered again only when the configuration changes the result; otherwise the header
    // alone takes it over.
    if (config.HasResultModifications()) {
        ApplyFilter(result);
    }
}

// The flag check keeps a row from entering _selected twice, so its size is the true count passed
// to OnSelect.
void ReportGridView::Select(IReportResultRow& row) {
    if (!row.Selected()) {
        row.SetSelected(true);
        _selected.push_back(&row);
    }
}

void ReportGridView::Deselect(IReportResultRow& row) {
    if (row.Selected()) {
        row.SetSelected(false);
        std::erase(_selected, &row);
    }
}

void ReportGridView::ClearSelection() {
    for (IReportResultRow* row : _selected) {
        row->SetSelected(false);
    }
    _selected.clear();
}

// Applies the click rules, Control before Shift when both are held. The Shift range starts at the
// last clicked row, not at the first one of a series.
void ReportGridView::OnSelectItem(int index, bool isInteractable, Qt::KeyboardModifiers modifiers) {
    const ReportRows& rows = _model->Source();
    if (index < 0 || index >= static_cast<int>(rows.size())) {
        return;
    }
    IReportResultRow& row = *rows[static_cast<std::size_t>(index)];
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier) || modifiers.testFlag(Qt::MetaModifier);
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    if (ctrl) {
        // On an editable cell Control never deselects, so that an edit can still go to the whole
        // selection.
        if (row.Selected() && !isInteractable) {
            Deselect(row);
            if (_view != nullptr) {
                _view->OnDeselect();
            }
        } else {
            Select(row);
        }
    } else if (shift) {
        // If the last clicked row has since been deselected, Shift adds nothing.
        if (_previousIndex >= 0 && _previousIndex < static_cast<int>(rows.size()) &&
            rows[static_cast<std::size_t>(_previousIndex)]->Selected()) {
            const int from = std::min(_previousIndex, index);
            const int to = std::max(_previousIndex, index);
            // Works upwards too: after a click on row 4, Shift on row 2 runs from 2 to 4. Row 4 is
            // already selected, so the list becomes 4, 2, 3.
            for (int i = from; i <= to; ++i) {
                Select(*rows[static_cast<std::size_t>(i)]);
            }
        }
    } else if (!isInteractable || !row.Selected()) {
        // A copy, because Deselect erases from _selected during the loop.
        const std::vector<IReportResultRow*> previous = _selected;
        for (IReportResultRow* selected : previous) {
            Deselect(*selected);
            if (_view != nullptr) {
                _view->OnDeselect();
            }
        }
        Select(row);
    }
    _previousIndex = index;
    // The flags changed on the rows behind the model's back, so the views must be told to redraw.
    _model->RefreshVisible();
    if (_view != nullptr) {
        _view->OnSelect(static_cast<std::int32_t>(_selected.size()));
    }
}

// Passes an edit to the controller, the edited row first, then the other selected rows if the
// edited one is selected too. With A, B and D selected, an edit in B is written to B, A, D. The
// sort is dropped, so the rows do not move under the user.
void ReportGridView::ChangeCellValue(IReportResultRow& row, int i, const std::string& cellValue) {
    _sort.reset();
    const bool wasSelected = row.Selected();
    // Collected before the controller is called, so the loop below does not depend on _selected
    // staying the same meanwhile.
    std::vector<IReportResultRow*> others;
    for (IReportResultRow* selected : _selected) {
        if (selected != &row) {
            others.push_back(selected);
        }
    }
    if (_view != nullptr) {
        _view->ChangeCellValue(row, i, cellValue);
        if (wasSelected) {
            for (IReportResultRow* other : others) {
                _view->ChangeCellValue(*other, i, cellValue);
            }
        }
    }
    _model->RefreshVisible();
}

void ReportGridView::OpenCellFilterDialog(int row, int column) {
    const ReportRows& rows = _model->Source();
    ReportGridHeaderColumn* headerColumn = Header->At(column);
    if (row < 0 || row >= static_cast<int>(rows.size()) || headerColumn == nullptr) {
        return;
    }
    // The header's quick-filter line shows what the dialog changes; the view's toggle stays as it is.
    Header->ToggleQuickFilterLine(true);
    ReportGridCellFilterDialog::Show(
        headerColumn->Key(), ReportGridModel::CellText(*rows[static_cast<std::size_t>(row)], column), this);
}

}  // namespace qzr::output
