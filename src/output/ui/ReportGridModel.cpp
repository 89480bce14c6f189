/*
 * Holds the rows and columns of a report and serves them to Qt's table view. Columns are set first
 * and rows after them, because setting columns discards the rows. Selection is read from the rows
 * themselves and shown through colours, and edits are handed to the CellEdited callback instead of
 * being stored here.
 */
#include "output/ui/ReportGridModel.h"

#include <QBrush>
#include <QPalette>

namespace qzr::output {

namespace {

// Placeholders of cells whose value the row does not have: they cannot be edited.
bool IsPlaceholder(const std::optional<std::string>& value) {
    // The comparison is exact. An empty string is not a placeholder, so an empty cell can still be
    // edited.
    return !value || *value == "-n.a.-" || *value == "<does not exist>";
}

}  // namespace

const QColor ReportGridModel::FilterActiveColor{191, 191, 255, 255};
const QColor ReportGridModel::FilterInactiveColor{255, 255, 255, 255};

ReportGridModel::ReportGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void ReportGridModel::SetColumns(std::vector<Column> columns) {
    beginResetModel();
    _columns = std::move(columns);
    // Rows are read by column number, so rows made for the former columns must not outlive them.
    _source.clear();
    endResetModel();
}

// An index out of range or an unchanged state returns early, so the header is repainted only for a
// real change.
void ReportGridModel::SetFilterActive(int column, bool active) {
    if (column < 0 || column >= static_cast<int>(_columns.size()) ||
        _columns[static_cast<std::size_t>(column)].FilterActive == active) {
        return;
    }
    _columns[static_cast<std::size_t>(column)].FilterActive = active;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void ReportGridModel::SetSource(ReportRows rows) {
    beginResetModel();
    _source = std::move(rows);
    endResetModel();
}

// order[k] names the present row that moves to place k: rows A, B, C with order 2, 0, 1 become C,
// A, B. Rows are moved out of the old list, so each index must be valid and occur once; a row left
// out is dropped.
void ReportGridModel::Reorder(const std::vector<std::size_t>& order) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    ReportRows sorted;
    sorted.reserve(order.size());
    for (const std::size_t i : order) {
        sorted.push_back(std::move(_source[i]));
    }
    _source = std::move(sorted);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ReportGridModel::RefreshVisible() {
    // Without rows or columns there is no valid corner index to report.
    if (!_source.empty() && !_columns.empty()) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
}

void ReportGridModel::RefreshRow(int row) {
    if (row >= 0 && row < rowCount() && !_columns.empty()) {
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
}

std::string ReportGridModel::CellText(const IReportResultRow& row, int column) {
    return row.Get(column).value_or(std::string());
}

int ReportGridModel::rowCount(const QModelIndex& parent) const {
    // A valid parent has no children, as this is a table and not a tree.
    return parent.isValid() ? 0 : static_cast<int>(_source.size());
}

int ReportGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_columns.size());
}

QVariant ReportGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const IReportResultRow& row = *_source[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
        case Qt::ToolTipRole:
            return QString::fromStdString(CellText(row, index.column()));
        case Qt::BackgroundRole:
            // The highlight comes from the row's own flag, and the active palette group keeps it
            // the same when the window loses focus.
            if (row.Selected()) {
                return QPalette().brush(QPalette::Active, QPalette::Highlight);
            }
            return {};
        case Qt::ForegroundRole:
            if (row.Selected()) {
                return QPalette().brush(QPalette::Active, QPalette::HighlightedText);
            }
            return {};
        default:
            return {};
    }
}

QVariant ReportGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        // Rows are numbered from 1, so section 0 shows 1.
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    }
    if (section < 0 || section >= columnCount()) {
        return {};
    }
    const Column& column = _columns[static_cast<std::size_t>(section)];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return QString::fromStdString(column.Key);
        case Qt::BackgroundRole:
            return column.FilterActive ? QBrush(FilterActiveColor) : QVariant();
        default:
            return {};
    }
}

Qt::ItemFlags ReportGridModel::flags(const QModelIndex& index) const {
    // Cells are enabled but not selectable for Qt, since the selection is kept in the rows.
    // Editing needs an editable column and a real value in this row, so one column can mix
    // editable and fixed cells.
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (index.isValid() && index.row() < rowCount() && index.column() < columnCount() &&
        _columns[static_cast<std::size_t>(index.column())].Editable &&
        !IsPlaceholder(_source[static_cast<std::size_t>(index.row())]->Get(index.column()))) {
        flags |= Qt::ItemIsEditable;
    }
    return flags;
}

// Checks the flags again, so a placeholder cannot be overwritten by a direct call. The row is not
// changed here and no dataChanged is emitted; RefreshRow does that for a single row.
bool ReportGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) {
        return false;
    }
    if (CellEdited) {
        CellEdited(index.row(), index.column(), value.toString().toStdString());
    }
    return true;
}

}  // namespace qzr::output
