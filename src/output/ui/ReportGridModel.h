#pragma once

// The rows a report grid shows, in the order it shows them (its data source): a table model over the
// report's rows that makes no object per row, so the view draws only the rows in sight.

#include <QAbstractTableModel>
#include <QColor>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "output/reports/ReportResultRow.h"

namespace qzr::output {

class ReportGridModel final : public QAbstractTableModel {
public:
    struct Column {
        std::string Key;
        // A custom attribute's column: its cells are edited in place.
        bool Editable = false;
        // The title takes the filter colour.
        bool FilterActive = false;
    };

    // Text and background of a header title while its column filters, and otherwise.
    static const QColor FilterActiveColor;
    static const QColor FilterInactiveColor;

    explicit ReportGridModel(QObject* parent = nullptr);

    void SetColumns(std::vector<Column> columns);
    const std::vector<Column>& Columns() const { return _columns; }
    void SetFilterActive(int column, bool active);

    // The data source: rows in the order shown. Replacing it is one batch for the views.
    const ReportRows& Source() const { return _source; }
    void SetSource(ReportRows rows);
    void Clear() { SetSource({}); }
    // Keeps the rows but shows them in a new order.
    void Reorder(const std::vector<std::size_t>& order);
    // The cells of rows changed in place: the views draw them again.
    void RefreshVisible();
    void RefreshRow(int row);

    // The text of cell (row, column) of the data source; empty for a missing cell.
    static std::string CellText(const IReportResultRow& row, int column);

    // Called when the user edited an editable cell: the row, the column index and the new value.
    std::function<void(int row, int column, const std::string& value)> CellEdited;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    std::vector<Column> _columns;
    ReportRows _source;
};

}  // namespace qzr::output
