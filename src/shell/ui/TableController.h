#pragma once

// A report result in a table grid (QTableWidget): text and image columns, an optional selection column
// whose cells switch a row's selected flag, and sorting by a click on a sortable column's header
// (ascending, descending, unsorted). Values of mixed kinds in one column sort by kind first (integers,
// then dates, then texts), then by value, so a sort never fails on what a report holds.
// TableResizer gives the table the height its header and rows need, at most that of a reference.

#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QTableWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/scene/Component.h"
#include "shell/TableGridData.h"

namespace qzr::shell {

class TableController : public engine::Component {
public:
    enum class SortOrders : std::int32_t { None = 0, Ascending = 1, Descending = 2 };

    static constexpr const char* ASCENDING = "ASC";
    static constexpr const char* DESCENDING = "DESC";
    static constexpr const char* SELECTED = "SELECT";
    static constexpr const char* EMPTY = "EMPTY";
    static constexpr const char* VIEW = "VIEW";

    TableController(QTableWidget* grid, std::shared_ptr<IGridDataProvider> dataProvider);
    ~TableController() override;

    SortOrders SortOrder = SortOrders::None;

    // Sets the columns up and connects the grid. A second selection column is an InvalidOperationError
    // "Table can only have one selection column".
    virtual void Init();
    virtual void OnSelect(int datum, int column);
    void RefreshGrid();
    virtual void RefreshGrid(const std::vector<std::shared_ptr<IReportResultRow>>& rows);
    void SetSelected(int datum, bool selected);
    std::vector<int> GetSelectedIndexes() const;
    void OnHeaderClicked(int column);

    QTableWidget* grid() const { return _grid.data(); }
    // The icon name a cell shows (image columns), or its text.
    QString CellValue(int row, int column) const;
    // The header icon name of a column, empty for none.
    QString HeaderIcon(int column) const;

    // The rows in the order of a sort by column `k`; the sort the header click runs.
    static std::vector<std::shared_ptr<IReportResultRow>> SortRows(
        std::vector<std::shared_ptr<IReportResultRow>> rows, std::size_t k, SortOrders order);

private:
    void SetUpColumns();
    void SetCell(int row, int column, const QString& value);
    bool IsImageColumn(int column) const;

    QPointer<QTableWidget> _grid;
    std::shared_ptr<IGridDataProvider> _dataProvider;
    std::optional<int> _currentSortColumn;
    std::unordered_map<int, std::shared_ptr<IReportResultRow>> _rowsReference;
    bool _hasSelectionColumn = false;
    int _selectionColumn = -1;
    QHash<QString, QIcon> _icons;
    std::vector<QString> _headerIcons;
    std::vector<QMetaObject::Connection> _connections;
};

class TableResizer : public engine::Component {
public:
    explicit TableResizer(QTableWidget* table) : Table(table) {}

    QPointer<QTableWidget> Table;
    float Offset = 0.0F;
    float MaxSizeOffset = -1.0F;
    QPointer<QWidget> FullScreenReference;

    // The height the table needs, limited as set; none while the table shows no header.
    std::optional<int> NeededHeight() const;
    void Resize();

protected:
    void OnEnable() override { Resize(); }
};

}  // namespace qzr::shell
