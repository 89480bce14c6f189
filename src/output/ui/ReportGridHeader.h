#pragma once

// The header of a report grid: one column per report column with its title, sort direction, quick-filter
// input and special phrases. The user resizes and moves the columns; the header reads their visual order
// back, keeps at most one column sorted, and turns its state into a post-processing configuration (for
// saving and regenerating a report) or takes one over.

#include <QHeaderView>
#include <QPointer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "output/reports/ReportColumnFilter.h"
#include "output/reports/ReportPostProcessorConfig.h"

class QLineEdit;
class QToolButton;

namespace qzr::attributes {
class ICustomAttribute;
}

namespace qzr::output {

class ReportGridHeader;
class ReportGridModel;
class ReportGridView;

class ReportGridHeaderColumn final : public QObject {
public:
    ReportGridHeaderColumn(ReportGridHeader& header, int index);
    ~ReportGridHeaderColumn() override;

    void Init(std::shared_ptr<attributes::ICustomAttribute> customAttribute, const std::string& name);

    // The title; every lookup of a column by name compares with it.
    const std::string& Key() const { return _key; }
    const std::shared_ptr<attributes::ICustomAttribute>& CustomAttribute() const { return _customAttribute; }
    // Its place in the report's columns.
    int Index() const { return _index; }
    // Its visual place, after the user moved columns.
    int CurrentPosition() const;

    const std::optional<bool>& SortAscending() const { return _sortAscending; }
    void SetSortAscending(std::optional<bool> value);

    // The column's own filter object: the special phrases dialog edits it.
    const std::shared_ptr<ReportColumnFilter>& Filter() const { return _filter; }
    // Replaces the filter and shows its text in the quick-filter input.
    void SetFilter(std::shared_ptr<ReportColumnFilter> filter);
    std::string QuickFilterText() const;
    void SetQuickFilterText(const std::string& text);
    bool HasFilter() const;

    void ShowQuickFilter(bool visible);
    void ResetFilter();
    void OnSortButtonClick();
    void OnFilterValueChanged(const std::string& text);
    void OnFilterEndEdit(const std::string& text);
    void UpdateFilteringStatus();
    void SetSortIndicatorStatus();
    void OpenSpecialPhrasesDialog();

    QWidget* QuickFilterCell() const { return _quickFilterCell; }
    QLineEdit* QuickFilterInput() const { return _quickFilter; }
    QToolButton* SpecialPhrasesButton() const { return _specialPhrasesButton; }
    // The number of special phrases, as shown.
    QString SpecialPhrasesCountText() const;

private:
    void ShowPhraseCount();

    ReportGridHeader& _header;
    int _index;
    std::string _key;
    std::shared_ptr<attributes::ICustomAttribute> _customAttribute;
    std::optional<bool> _sortAscending;
    std::shared_ptr<ReportColumnFilter> _filter = std::make_shared<ReportColumnFilter>();
    QPointer<QWidget> _quickFilterCell;
    QLineEdit* _quickFilter = nullptr;
    QToolButton* _specialPhrasesButton = nullptr;
    QToolButton* _clearButton = nullptr;
};

class ReportGridHeader final : public QHeaderView {
public:
    struct ColumnSpec {
        std::string Key;
        std::shared_ptr<attributes::ICustomAttribute> CustomAttribute;
    };

    explicit ReportGridHeader(QWidget* parent = nullptr);
    ~ReportGridHeader() override;

    CombineOption HiddenPhrasesColumnCombineOption = CombineOption::OR;

    void Init(const std::vector<ColumnSpec>& columns, ReportGridView* view, ReportGridModel* model);
    void ResetAll();

    const std::vector<ReportGridHeaderColumn*>& Columns() const { return _columns; }
    int Count() const { return static_cast<int>(_columns.size()); }
    // Column i, or null outside the columns.
    ReportGridHeaderColumn* At(int i) const;
    ReportGridHeaderColumn* Find(const std::string& key) const;
    bool HasAnyQuickFilter() const;
    bool QuickFilterLineVisible() const { return _quickFilterLine; }

    void ToggleQuickFilterLine(bool visible);
    void ToggleHiddenPhrasesColumnCombineOption();
    void OnColumnSorted(ReportGridHeaderColumn& column, std::optional<bool> sortAscending);
    void OnFilterChanged(bool isReady);
    std::vector<std::string> GetColumnsInCurrentSortOrder() const;
    ReportPostProcessorConfig CreatePostProcessorConfig() const;
    ReportPostProcessorConfig CreatePostProcessorConfig(
        const std::vector<std::string>& previousColumnsInGridSortOrder,
        const std::vector<std::string>& newConfigActiveKeys) const;
    void ApplyPostProcessorConfig(ReportPostProcessorConfig& config);
    void SetFilters(const std::vector<ReportColumnFilter>& filters);
    void SetSorting(const std::string& columnKey, bool sortAscending);
    ReportGridHeaderColumn* GetSortingColumn() const;

    // The filter colour of a column's title.
    void SetTitleFilterActive(int index, bool active);
    // Lines the header up with its columns: each quick-filter cell under its title, as wide as its column,
    // hidden with it.
    void ResizeHeader();

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;

private:
    int QuickFilterHeight() const;
    void ShowSortIndicator();

    ReportGridView* _view = nullptr;
    ReportGridModel* _model = nullptr;
    std::vector<ReportGridHeaderColumn*> _columns;
    bool _quickFilterLine = false;
};

}  // namespace qzr::output
