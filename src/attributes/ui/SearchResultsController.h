#pragma once

// One result tab of the search panel: the result items of one kind of search (one per category, sorted),
// the value dropdown of the selected item, the selection info line and the footer that steps through the
// hits and switches highlight, show-only and zoom. The items are rows of one list view, so a search of
// any size keeps the same few widgets alive.

#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "attributes/search/SearchCategory.h"
#include "attributes/search/SearchManagers.h"
#include "attributes/ui/SearchPanelServices.h"
#include "shell/ui/TabPageControl.h"

class QComboBox;
class QPushButton;
class QLabel;
class QListView;
class QToolButton;

namespace qzr::attributes {

class SearchManagerFactory;
class SearchResultFilter;
class SearchResultsModel;
class SearchResultsNavigationController;
class SorviPidSearchResultFilter;

// One row: a category as it arrived and as the filter shows it.
struct SearchResultRow {
    std::shared_ptr<SearchCategory> Category;
    // The category's value collections as they arrived, so that filters never accumulate.
    std::vector<SearchValueCollection> Unfiltered;
    std::int32_t SortOrder = 0;
    bool IsLooseSearchOnly = false;
    QString Label;
    QString ToolTip;
};

class SearchResultsController : public QWidget, public shell::IResultsController {
    Q_OBJECT
public:
    static constexpr std::int32_t OverflowBorder = 1000;

    // The P&ID list filters its hits by the drawings of the elements and sheets `services` give.
    SearchResultsController(SearchTypes searchType, SearchPanelServices services, QWidget* parent = nullptr);
    ~SearchResultsController() override;

    SearchTypes SearchType() const { return _searchType; }
    ISearchManager* SearchManager() const { return _searchManager.get(); }
    void SetSearchManager(std::unique_ptr<ISearchManager> manager);
    std::int32_t Progress = 0;

    // A search starts: a new manager from the factory (None is a base::NotSupportedError), the list empty.
    void OnSearchStart(const SearchManagerFactory& factory);
    void OnRetrieveSearchResult(std::shared_ptr<SearchCategory> category,
                                std::function<void(int)> onItemClicked);
    void OnFinishedSearch();
    void OnEndSearch();
    void Reset();
    bool HasResult() const override;
    bool FocusFirstResult();
    void OnSearchCategorySelect(int row, const std::optional<std::string>& attributeValue);
    void ResetCategorySelection();
    void UpdateSelectionInfoLabel();
    void RefreshVisibilityStates();
    void OnFilterChanged();
    void ShiftSelectedAttributeValueBy(int offset);
    // The footer's controls.
    void OnHighlightValueChanged(bool on);
    void OnSelectionValueChanged(bool on);
    void OnAutoZoomValueChanged(bool on);
    void OnPreviousGroupButtonClick();
    void OnNextGroupButtonClick();
    void OnPreviousButtonClick();
    void OnNextButtonClick();

    // Read by the panel and by tests.
    int ItemCount() const;
    const SearchResultRow& Item(int row) const;
    QListView* View() const { return _view; }
    QComboBox* ValueDropdown() const { return _values; }
    QLabel* SelectionInfo() const { return _selectionInfo; }
    // The P&ID list's filter by drawing; none for the other lists.
    attributes::SearchResultFilter* SearchResultFilter() const { return _filter; }
    // The drawing filter's drop-down button (P&ID results only).
    QPushButton* FilterDropdown() const { return _filterDropdown; }
    SorviPidSearchResultFilter* DrawingFilter() const { return _drawingFilter; }
    SearchResultsNavigationController* Footer() const { return _footer; }
    QToolButton* NextButton() const;
    QToolButton* PreviousButton() const;
    QToolButton* HighlightToggle() const;
    QToolButton* ShowOnlyToggle() const;
    QToolButton* AutoZoomToggle() const;
    int SelectedRow() const { return _selectedRow; }

signals:
    // The tab head's text changed (the P&ID list counts its checked drawings).
    void TabLabelChanged(const QString& text);

private:
    void AppendSearchResult(SearchResultRow& item);
    void UpdateLabel(SearchResultRow& item) const;
    void ShowFooter(bool shown, bool interactable);
    void OnValueActivated(int index);
    void FillValues();

    SearchTypes _searchType;
    SearchPanelServices _services;
    std::unique_ptr<ISearchManager> _searchManager;
    SearchResultsModel* _model;
    QListView* _view;
    QComboBox* _values;
    QLabel* _selectionInfo;
    SearchResultsNavigationController* _footer;
    QPushButton* _filterDropdown = nullptr;
    attributes::SearchResultFilter* _filter = nullptr;
    SorviPidSearchResultFilter* _drawingFilter = nullptr;
    std::function<void(int)> _onItemClicked;
    int _selectedRow = -1;
    std::optional<std::string> _selectedValue;
};

}  // namespace qzr::attributes
