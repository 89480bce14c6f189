#pragma once

// The grid of a report view: the rows of one report result in a table that draws only the rows in sight
// (10^6 rows scroll without an object per row). It owns the row selection (Control adds or removes a
// row, Shift adds a range), copies an edit to every selected row, sorts by one column (numerically when
// every value is a whole number), filters its rows through the column filters of its header, and takes
// over a carried post-processing configuration.

#include <QTableView>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "output/reports/ReportDefinition.h"
#include "output/reports/ReportGeneratorResult.h"
#include "output/ui/IGridViewController.h"
#include "output/ui/ReportGridHeader.h"
#include "output/ui/ReportGridModel.h"

namespace qzr::output {

class ReportGridView;

// The table widget: it hands clicks to the grid, which keeps the selection on the rows themselves.
class ReportGridTable final : public QTableView {
public:
    ReportGridTable(ReportGridView& grid, QWidget* parent);
    void Relayout() { updateGeometries(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    ReportGridView& _grid;
};

class ReportGridView final : public QWidget {
public:
    explicit ReportGridView(QWidget* parent = nullptr);
    ~ReportGridView() override;

    ReportGridHeader* Header = nullptr;

    void Init(IGridDataProvider& dataProvider, IGridViewController* controller, bool updateRow);
    void UpdateRow(IGridDataProvider& dataProvider);
    void ResetAll();

    void ApplyFilter(IGridDataProvider& dataProvider);
    bool OnFilterChanged(bool isReady);
    void ToggleQuickFilterLine(bool visible);
    void ToggleHiddenPhrasesColumnCombineOption();
    // Adds a cell value to a column's show-only or hidden phrases; a column that is not there is a
    // base::ArgumentError "Filter column not found: " and the name.
    void AppendFilter(const std::string& columnName, const std::string& filterValue, bool showOnly);

    // No direction: sorting off, the rows stay where they are.
    void OrderBy(int columnIndex, std::optional<bool> sortAscending, const std::string& columnName);
    bool IsNumericColumn(int index) const;
    bool IsSorting() const { return _sort.has_value(); }
    void SwitchSortingOff() { _sort.reset(); }
    void ApplyInitialSorting(ReportDefinition& definition);
    void ApplyPostProcessorConfig(ReportGeneratorResult& result);

    ReportPostProcessorConfig CreatePostProcessorConfig() const {
        return Header->CreatePostProcessorConfig();
    }
    ReportPostProcessorConfig CreatePostProcessorConfig(
        const std::vector<std::string>& previousColumnsInGridSortOrder,
        const std::vector<std::string>& newConfigActiveKeys) const {
        return Header->CreatePostProcessorConfig(previousColumnsInGridSortOrder, newConfigActiveKeys);
    }
    std::vector<std::string> GetColumnsInCurrentSortOrder() const {
        return Header->GetColumnsInCurrentSortOrder();
    }

    // A click on row `index` of the data source; isInteractable: on an editable cell.
    void OnSelectItem(int index, bool isInteractable, Qt::KeyboardModifiers modifiers);
    void ChangeCellValue(IReportResultRow& row, int i, const std::string& cellValue);
    // Opens the cell filter dialog on a cell (the right click on it).
    void OpenCellFilterDialog(int row, int column);

    // The selected rows, in the order they were selected.
    const std::vector<IReportResultRow*>& SelectedRows() const { return _selected; }
    // The data source's rows in their order.
    const ReportRows& Rows() const { return _model->Source(); }
    void RefreshVisibleRows() { _model->RefreshVisible(); }

    ReportGridTable* Table() const { return _table; }
    ReportGridModel* Model() const { return _model; }
    void RelayoutTable() { _table->Relayout(); }

private:
    struct SortFunction {
        int Column = 0;
        bool Ascending = true;
        bool Numeric = false;
    };

    void SetSource(ReportRows rows);
    void Sort();
    void Select(IReportResultRow& row);
    void Deselect(IReportResultRow& row);
    void ClearSelection();

    ReportGridModel* _model = nullptr;
    ReportGridTable* _table = nullptr;
    IGridViewController* _view = nullptr;
    int _previousIndex = -1;
    std::optional<SortFunction> _sort;
    std::vector<IReportResultRow*> _selected;
};

}  // namespace qzr::output
