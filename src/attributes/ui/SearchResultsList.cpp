/*
 * Shows the categories of one search as list rows and passes the user's choices on to the search
 * manager. Categories arrive one at a time through OnRetrieveSearchResult, are freed of duplicate
 * and overflowing hits, labelled and inserted in order. A row click, the value dropdown and the
 * group buttons meet in OnSearchCategorySelect, which sets the manager's active category and then
 * brings the dropdown, the info line and the toggle effects up to date. The footer's highlight and
 * show-only toggles exclude each other. A filter change recomputes the rows from their stored
 * copies and clears the selection.
 */
#include "attributes/ui/SearchResultsList.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

#include "attributes/search/SearchManagerFactory.h"
#include "attributes/ui/SearchTerms.h"
#include "attributes/ui/SorviPidSearchResultFilter.h"
#include "core/services/InstanceLocator.h"
#include "engine/scene/Scene.h"
#include "model/render/ColorControllers.h"

namespace qzr::attributes {

namespace {

// Font colours inside the rich text of the info line: ValueColor marks the chosen value and the
// group counter, CountColor the drawing name.
constexpr const char* ValueColor = "#ff9900";
constexpr const char* CountColor = "#66ccff";

bool IsLoose(const SearchValueCollection& collection) {
    return collection.UsedSearchMode() == SearchMode::Loose;
}

// Loose-only items after the others, then by sort order.
bool ComesBefore(const SearchResultRow& x, const SearchResultRow& y) {
    // The kind of match outweighs the sort order: a loose-only row with order 0 still stands below
    // an exact row with order 9.
    if (x.IsLooseSearchOnly != y.IsLooseSearchOnly) {
        return !x.IsLooseSearchOnly;
    }
    return x.SortOrder < y.SortOrder;
}

}  // namespace

// The list edits the entries of Rows directly when a filter changes and reports that through
// Changed. Insert and Clear wrap their changes in the model's begin and end calls, without which
// the view would work with stale indexes.
class SearchResultsModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(Rows.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // A view index can outlive its row, so one beyond the end gives an empty value instead of
        // reading past the vector.
        if (!index.isValid() || index.row() >= static_cast<int>(Rows.size())) {
            return {};
        }
        const auto& row = Rows[static_cast<std::size_t>(index.row())];
        switch (role) {
            case Qt::DisplayRole:
                return row.Label;
            case Qt::ToolTipRole:
                return row.ToolTip;
            case Qt::ForegroundRole:
                if (row.IsLooseSearchOnly) {
                    return QColor(140, 140, 140);
                }
                return {};
            default:
                return {};
        }
    }
    void Insert(int at, SearchResultRow row) {
        beginInsertRows({}, at, at);
        Rows.insert(Rows.begin() + at, std::move(row));
        endInsertRows();
    }
    void Clear() {
        beginResetModel();
        Rows.clear();
        endResetModel();
    }
    void Changed(int first, int last) { emit dataChanged(index(first), index(last)); }

    std::vector<SearchResultRow> Rows;
};

SearchResultsList::SearchResultsList(SearchTypes searchType, QWidget* parent)
    : QWidget(parent), _searchType(searchType), _model(new SearchResultsModel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    if (searchType == SearchTypes::SorviPid) {
        _filterDropdown = new QComboBox(this);
        _filterDropdown->setObjectName("SearchDrawingFilter");
        layout->addWidget(_filterDropdown);
        _filter = new SorviPidSearchResultFilter(
            _filterDropdown, [this](const QString& counts) { emit TabLabelChanged(counts); }, this);
        connect(_filter, &SorviPidSearchResultFilter::FilterChanged, this,
                &SearchResultsList::OnFilterChanged);
    }
    _view = new QListView(this);
    _view->setObjectName("SearchResultItems");
    _view->setModel(_model);
    _view->setUniformItemSizes(true);
    _view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _view->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(_view, 1);
    // A click chooses the whole category without a value. The selection is made first, then the
    // stored callback runs with position 0.
    connect(_view, &QListView::clicked, this, [this](const QModelIndex& index) {
        OnSearchCategorySelect(index.row(), std::nullopt);
        if (_onItemClicked) {
            _onItemClicked(0);
        }
    });
    _values = new QComboBox(this);
    _values->setObjectName("SearchValues");
    // The model type matters: FillValues casts the dropdown's model to QStringListModel without a
    // check.
    _values->setModel(new QStringListModel(this));
    layout->addWidget(_values);
    connect(_values, QOverload<int>::of(&QComboBox::activated), this, &SearchResultsList::OnValueActivated);
    _selectionInfo = new QLabel(this);
    _selectionInfo->setObjectName("SearchSelectionInfo");
    _selectionInfo->setTextFormat(Qt::RichText);
    layout->addWidget(_selectionInfo);

    _footer = new QWidget(this);
    auto* footer = new QHBoxLayout(_footer);
    footer->setContentsMargins(0, 0, 0, 0);
    // Makes a footer button and adds it to the layout at once, so the order of the calls is the
    // order on screen. The button belongs to _footer, which deletes it.
    const auto button = [&](const char* name, const char* text, const char* tooltipTerm, bool checkable) {
        auto* b = new QToolButton(_footer);
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(SearchTerm(tooltipTerm));
        b->setCheckable(checkable);
        footer->addWidget(b);
        return b;
    };
    _previousGroup = button("SearchPreviousGroup", "\u00ab", "RightMenu/Search/TT_PreviousGroup", false);
    _previous = button("SearchPrevious", "\u2039", "RightMenu/Search/TT_PreviousObject", false);
    _next = button("SearchNext", "\u203a", "RightMenu/Search/TT_NextObject", false);
    _nextGroup = button("SearchNextGroup", "\u00bb", "RightMenu/Search/TT_NextGroup", false);
    footer->addStretch(1);
    _highlight = button("SearchHighlight", "\u25d0", "RightMenu/Search/TT_HighlightSelection", true);
    _showOnly = button("SearchShowOnly", "\u25a3", "RightMenu/Search/TT_FilterSelection", true);
    _autoZoom = button("SearchAutoZoom", "\u25ce", "RightMenu/Search/TT_AutoZoom", true);
    // Set before the toggled signal is connected, so the handler does not run for this initial
    // state.
    _autoZoom->setChecked(true);
    layout->addWidget(_footer);
    connect(_previousGroup, &QToolButton::clicked, this, [this] { ShiftSelectedAttributeValueBy(-1); });
    connect(_nextGroup, &QToolButton::clicked, this, [this] { ShiftSelectedAttributeValueBy(1); });
    connect(_next, &QToolButton::clicked, this, [this] {
        if (_searchManager) {
            _searchManager->FocusNext();
            UpdateSelectionInfoLabel();
        }
    });
    connect(_previous, &QToolButton::clicked, this, [this] {
        if (_searchManager) {
            _searchManager->FocusPrevious();
            UpdateSelectionInfoLabel();
        }
    });
    connect(_highlight, &QToolButton::toggled, this, &SearchResultsList::OnHighlightToggled);
    connect(_showOnly, &QToolButton::toggled, this, &SearchResultsList::OnShowOnlyToggled);
    connect(_autoZoom, &QToolButton::toggled, this, [this](bool on) {
        if (_searchManager) {
            _searchManager->SetAutoZoomActive(on);
        }
    });
    // Needs the footer buttons and the other widgets to exist, so it ends the constructor.
    Reset();
}

SearchResultsList::~SearchResultsList() = default;

void SearchResultsList::SetSearchManager(std::unique_ptr<ISearchManager> manager) {
    _searchManager = std::move(manager);
}

int SearchResultsList::ItemCount() const {
    return static_cast<int>(_model->Rows.size());
}

const SearchResultRow& SearchResultsList::Item(int row) const {
    return _model->Rows.at(static_cast<std::size_t>(row));
}

void SearchResultsList::OnSearchStart(const SearchManagerFactory& factory) {
    // The old manager goes first: it aborts its search, whose late callbacks then find it gone.
    _searchManager.reset();
    // The new manager is in place before Reset, whose ResetCategorySelection call clears the
    // active category on it.
    _searchManager = factory.Create(_searchType);
    // Comes before the show calls, because it hides the info line and the footer again.
    Reset();
    _view->show();
    _selectionInfo->show();
    ShowFooter(true, false);
    show();
    if (_filter) {
        _filter->OnStartSearch();
    }
}

void SearchResultsList::Reset() {
    Progress = 0;
    // The rows go before the selection is reset, so ResetCategorySelection finds no row at
    // _selectedRow and touches no category.
    _model->Clear();
    _selectionInfo->hide();
    ResetCategorySelection();
    ShowFooter(false, false);
    _view->scrollToTop();
    _onItemClicked = nullptr;
}

void SearchResultsList::OnEndSearch() {
    _searchManager.reset();
    Reset();
}

void SearchResultsList::OnFinishedSearch() {
    if (_filter) {
        _filter->OnFinishSearch();
    }
}

void SearchResultsList::OnRetrieveSearchResult(std::shared_ptr<SearchCategory> category,
                                               std::function<void(int)> onItemClicked) {
    if (!category) {
        return;
    }
    // One callback serves the whole list, so the latest one passed replaces the earlier one.
    _onItemClicked = std::move(onItemClicked);
    SearchResultRow row;
    row.Category = std::move(category);
    // The order matters: this prunes the hits before they are copied to Unfiltered, and its
    // UpdateLabel call sets the IsLooseSearchOnly flag that the search for the position compares.
    AppendSearchResult(row);
    row.Unfiltered = row.Category->SearchValueCollections.SearchValueCollections;
    row.SortOrder = row.Category->SortOrder;
    // The first row that compares equal or after takes the new one before it.
    auto& rows = _model->Rows;
    // Among rows of the same kind with sort orders 2, 4, 4, a new 4 gets position 1, above the
    // older equal rows.
    const auto at = std::lower_bound(rows.begin(), rows.end(), row, ComesBefore) - rows.begin();
    if (_filter) {
        for (const auto& collection : row.Category->SearchValueCollections.SearchValueCollections) {
            // The drawing names of one collection, each once and in the order of first appearance.
            // An empty name is skipped.
            std::vector<std::string> names;
            std::set<std::string> seen;
            for (const auto& [value, hits] : collection.Values()) {
                for (const auto& element : hits) {
                    const std::string name = SorviPidSearchResultFilter::DrawingName(element);
                    if (!name.empty() && seen.insert(name).second) {
                        names.push_back(name);
                    }
                }
            }
            _filter->AppendResult(names);
        }
    }
    const int index = static_cast<int>(at);
    // An insert at or above the selected row pushes it down: selected row 4 becomes 5 for an
    // insert at 4 and stays 4 for an insert at 5.
    if (_selectedRow >= index) {
        ++_selectedRow;
    }
    _model->Insert(index, std::move(row));
}

// Works on the shared category itself, so other holders of it see the pruned collections.
// UpdateLabel comes last because it counts what is left.
void SearchResultsList::AppendSearchResult(SearchResultRow& item) {
    auto& collections = item.Category->SearchValueCollections.SearchValueCollections;
    for (auto& collection : collections) {
        // A count equal to OverflowBorder is still kept; one more empties the loose collection,
        // and the flag and the border stay behind for the label.
        if (IsLoose(collection) && collection.Count() > static_cast<std::size_t>(OverflowBorder)) {
            collection.SetValues({});
            collection.OverflowBorder = OverflowBorder;
            collection.HasOverflown = true;
        }
    }
    if (item.Category->HasMultipleInnerCollections) {
        const bool anyLoose = std::any_of(collections.begin(), collections.end(), IsLoose);
        if (anyLoose) {
            std::set<ElementIdentifier> standard;
            for (const auto& collection : collections) {
                if (collection.UsedSearchMode() == SearchMode::Standard) {
                    for (const auto& [value, hits] : collection.Values()) {
                        standard.insert(hits.begin(), hits.end());
                    }
                }
            }
            for (auto& collection : collections) {
                if (!IsLoose(collection)) {
                    continue;
                }
                // Drops loose hits that standard search has found too. If standard search found
                // E1, a loose value with E1 and E2 keeps E2, and a loose value with E1 alone goes
                // away completely.
                SearchValueCollection::Map kept;
                for (const auto& [value, hits] : collection.Values()) {
                    HitSet left;
                    for (const auto& element : hits) {
                        if (!standard.contains(element)) {
                            left.Add(element);
                        }
                    }
                    if (!left.empty()) {
                        kept.emplace(value, std::move(left));
                    }
                }
                collection.SetValues(std::move(kept));
            }
        }
    } else {
        const auto withValues = std::count_if(collections.begin(), collections.end(),
                                              [](const auto& c) { return c.Count() > 0; });
        // Values, not elements, are compared here, and just when two collections have any. An
        // exact V1 removes V1 from the loose collection together with its hits; without both an
        // exact and a loose collection nothing is removed.
        if (withValues == 2) {
            const auto exact = std::find_if(collections.begin(), collections.end(),
                                            [](const auto& c) { return !IsLoose(c); });
            const auto loose = std::find_if(collections.begin(), collections.end(), IsLoose);
            if (exact != collections.end() && loose != collections.end()) {
                for (const auto& [value, hits] : exact->Values()) {
                    loose->Remove(value);
                }
            }
        }
    }
    UpdateLabel(item);
}

void SearchResultsList::UpdateLabel(SearchResultRow& item) const {
    const auto& category = *item.Category;
    const auto& collections = category.SearchValueCollections.SearchValueCollections;
    const bool anyExactValue = std::any_of(collections.begin(), collections.end(),
                                           [](const auto& c) { return !IsLoose(c) && c.Count() > 0; });
    // Empty exact collections do not count as a match, so a row can become loose-only when a
    // filter takes its last exact hit.
    item.IsLooseSearchOnly = !anyExactValue && !collections.empty();
    // The list shows plain text: a name or value is never read as markup.
    QString label = QString::fromStdString(category.Name);
    QString tip = label;
    if (const auto* pdf = dynamic_cast<const PdfSearchCategory*>(&category)) {
        tip = QString::fromStdString(pdf->PdfFilePath);
    }
    if (!category.HasMultipleInnerCollections) {
        if (category.Name != SearchCategory::Unmatched()) {
            for (const auto& collection : collections) {
                if (collection.HasOverflown) {
                    label += QString(" (>%1)").arg(collection.OverflowBorder);
                    tip += QString("(>%1)").arg(collection.OverflowBorder);
                } else if (collection.Count() > 0) {
                    label += QString(" (%1)").arg(collection.Count());
                    tip += QString(" (%1)").arg(collection.Count());
                }
            }
        }
    } else {
        // For a SorviPid list with exact sum 5, loose sum 0 and hits in 2 drawings, the label ends
        // in " (5) 2" and the tooltip in " (5) (2)": zero sums are left out, and the set counts a
        // drawing once however many hits it has.
        std::size_t exact = 0;
        std::size_t loose = 0;
        std::set<std::string> drawings;
        for (const auto& collection : collections) {
            (IsLoose(collection) ? loose : exact) += collection.Count();
            if (_searchType == SearchTypes::SorviPid) {
                for (const auto& [value, hits] : collection.Values()) {
                    for (const auto& element : hits) {
                        drawings.insert(SorviPidSearchResultFilter::DrawingName(element));
                    }
                }
            }
        }
        for (const auto count : {exact, loose}) {
            if (count > 0) {
                label += QString(" (%1)").arg(count);
                tip += QString(" (%1)").arg(count);
            }
        }
        const auto places = QString::number(drawings.size());
        label += " " + places;
        tip += " (" + places + ")";
    }
    item.Label = label;
    item.ToolTip = tip;
}

bool SearchResultsList::HasResult() const {
    const std::string unmatched = SearchCategory::Unmatched();
    return std::any_of(_model->Rows.begin(), _model->Rows.end(),
                       [&](const SearchResultRow& row) { return row.Category->Name != unmatched; });
}

bool SearchResultsList::FocusFirstResult() {
    if (_model->Rows.empty()) {
        return false;
    }
    OnSearchCategorySelect(0, std::nullopt);
    return true;
}

void SearchResultsList::OnSearchCategorySelect(int row, const std::optional<std::string>& attributeValue) {
    if (!_searchManager || row < 0 || row >= ItemCount()) {
        return;
    }
    auto& item = _model->Rows[static_cast<std::size_t>(row)];
    // Comes first, since selecting, highlighting and showing only the category all refer to the
    // manager's active one.
    _searchManager->SetActiveCategory(item.Category, attributeValue);
    _searchManager->SelectActiveCategory();
    _selectionInfo->show();
    ShowFooter(true, true);
    // Has to be read before _selectedRow changes. Within the same row the dropdown is not
    // refilled, because FillValues would reset its current entry.
    const bool rowChanged = _selectedRow != row;
    _selectedRow = row;
    _selectedValue = attributeValue;
    if (!attributeValue) {
        // Here -1 stands for no chosen value. For a chosen value, OnValueActivated has stored the
        // index before it calls this method.
        item.Category->CurrentDropdownSelectionIndex = -1;
    }
    _view->setCurrentIndex(_model->index(row));
    if (rowChanged) {
        FillValues();
    }
    UpdateSelectionInfoLabel();
    RefreshVisibilityStates();
    _searchManager->FitSelection(SearchResultItem{item.Category});
}

// Joins the values of the collections into one list without separators. Its positions serve as
// indexes for Item in OnValueActivated, so both must run through the values in the same order:
// after 3 values in the first collection, the second starts at index 3.
void SearchResultsList::FillValues() {
    QStringList values;
    if (_selectedRow >= 0 && _selectedRow < ItemCount()) {
        const auto& category = *_model->Rows[static_cast<std::size_t>(_selectedRow)].Category;
        for (const auto& collection : category.SearchValueCollections.SearchValueCollections) {
            for (const auto& [value, hits] : collection.Values()) {
                values << QString::fromStdString(value);
            }
        }
        _values->setVisible(!category.DropdownDisabled);
    }
    static_cast<QStringListModel*>(_values->model())->setStringList(values);
    _values->setCurrentIndex(-1);
}

void SearchResultsList::OnValueActivated(int index) {
    if (_selectedRow < 0 || index < 0) {
        return;
    }
    auto& category = *_model->Rows[static_cast<std::size_t>(_selectedRow)].Category;
    const auto item = category.SearchValueCollections.Item(index);
    if (!item) {
        return;
    }
    category.CurrentDropdownSelectionIndex = index;
    OnSearchCategorySelect(_selectedRow, item->AttributeKey);
    // Needed when the call comes from the group buttons, which do not move the dropdown
    // themselves.
    _values->setCurrentIndex(index);
    if (_onItemClicked) {
        _onItemClicked(index);
    }
}

void SearchResultsList::ShiftSelectedAttributeValueBy(int offset) {
    if (_selectedRow < 0) {
        return;
    }
    const auto& category = *_model->Rows[static_cast<std::size_t>(_selectedRow)].Category;
    const int n = category.SearchValueCollections.Count();
    // Also keeps the remainder below from dividing by zero.
    if (n == 0) {
        return;
    }
    int next = 0;
    if (_selectedValue) {
        // Wraps around at both ends. With 3 values, index 2 and offset 1 give 0, while index 0 and
        // offset -1 give (-1 + 3) % 3 = 2; without the added n the result would be -1.
        next = ((category.CurrentDropdownSelectionIndex + offset) % n + n) % n;
    }
    OnValueActivated(next);
}

void SearchResultsList::ResetCategorySelection() {
    if (_selectedRow >= 0 && _selectedRow < ItemCount()) {
        // Done while _selectedRow still names the row, or the category would keep an index that is
        // no longer chosen.
        _model->Rows[static_cast<std::size_t>(_selectedRow)].Category->CurrentDropdownSelectionIndex = -1;
    }
    if (_searchManager) {
        _searchManager->SetActiveCategory(nullptr, std::nullopt);
    }
    _selectedRow = -1;
    _selectedValue.reset();
    _view->clearSelection();
    FillValues();
    _values->hide();
    _selectionInfo->setText(Escaped(SearchTerm("RightMenu/Search/TXT_SelectionInfo").toStdString()));
    // Disables the buttons that need a selection and leaves the footer shown or hidden as it was.
    // The visibility is asked relative to this widget, so it holds even when the widget itself is
    // not on screen.
    ShowFooter(_footer->isVisibleTo(this), false);
}

void SearchResultsList::UpdateSelectionInfoLabel() {
    if (!_searchManager || _selectedRow < 0 || _selectedRow >= ItemCount()) {
        return;
    }
    const auto& category = *_model->Rows[static_cast<std::size_t>(_selectedRow)].Category;
    const int count = category.SearchValueCollections.Count();
    // Positions are shown from 1: index 0 of 4 values gives 1/4. Without a chosen value the number
    // of values stands alone.
    QString group = _selectedValue ? QString("<font color=\"%1\">%2/%3</font>")
                                         .arg(ValueColor)
                                         .arg(category.CurrentDropdownSelectionIndex + 1)
                                         .arg(count)
                                   : QString("<font color=\"%1\">%2</font>").arg(ValueColor).arg(count);
    const auto hits = category.ActiveElementHits();
    const int index = _searchManager->CurrentElementIndex();
    const QString element =
        index == -1 ? QString::number(hits.size()) : QString("%1/%2").arg(index + 1).arg(hits.size());
    QString text = Escaped(category.Name);
    if (_selectedValue) {
        // A single arg call fills both places at once, so a percent sign and digit inside the
        // value are not taken for a place to fill.
        text += QString(": <font color=\"%1\">%2</font>").arg(ValueColor, Escaped(*_selectedValue));
    }
    if (_searchType == SearchTypes::SorviPid && category.AttributeValue && !hits.empty()) {
        text += QString("<font color=\"%1\"> %2 </font>")
                    .arg(CountColor, Escaped(SorviPidSearchResultFilter::DrawingName(hits.front())));
    }
    _selectionInfo->setText(text + " &nbsp; " + group + " &nbsp; " + element);
}

// Repeats the toggles' effects for a newly active category. Since the handlers let at most one of
// highlight and show-only be checked, the two calls do not meet.
void SearchResultsList::RefreshVisibilityStates() {
    if (!_searchManager) {
        return;
    }
    if (_highlight->isChecked()) {
        _searchManager->HighlightActiveCategory();
    }
    if (_showOnly->isChecked()) {
        _searchManager->ShowOnlyActiveCategory();
    }
    _searchManager->SetAutoZoomActive(_autoZoom->isChecked());
}

void SearchResultsList::OnHighlightToggled(bool on) {
    // Runs before the manager check, so the toggles exclude each other without a manager too.
    // Unchecking calls OnShowOnlyToggled(false) at once, so hidden objects are shown again before
    // the highlight is set. That nested call does not come back here, as it unchecks nothing.
    if (on && _showOnly->isChecked()) {
        _showOnly->setChecked(false);
    }
    if (!_searchManager) {
        return;
    }
    if (on) {
        _searchManager->HighlightActiveCategory();
    } else if (auto* background =
                   engine::Scene::current().FindObjectOfType<model::render::BackgroundColorController>()) {
        background->ClearHighlight();
    }
}

void SearchResultsList::OnShowOnlyToggled(bool on) {
    // The mirror case: OnHighlightToggled(false) clears the highlight before the show-only view is
    // applied.
    if (on && _highlight->isChecked()) {
        _highlight->setChecked(false);
    }
    if (!_searchManager) {
        return;
    }
    if (on) {
        _searchManager->ShowOnlyActiveCategory();
    } else {
        _searchManager->ShowHiddenObjects();
    }
}

void SearchResultsList::ShowFooter(bool shown, bool interactable) {
    _footer->setVisible(shown);
    for (auto* control : {_previousGroup, _nextGroup, _previous, _next, _highlight, _showOnly}) {
        control->setEnabled(interactable);
    }
    // Auto zoom is a setting and needs no selection, so it stays usable while the other controls
    // are disabled.
    _autoZoom->setEnabled(true);
    if (!shown) {
        // Set without their handlers: the model keeps what they did.
        for (auto* toggle : {_highlight, _showOnly, _autoZoom}) {
            const QSignalBlocker block(toggle);
            // The comparison gives each toggle its starting state: highlight and show-only off,
            // auto zoom on.
            toggle->setChecked(toggle == _autoZoom);
        }
    }
}

// Starts from Unfiltered each time, so hits that an earlier choice removed can return. The
// collections are replaced inside the existing category object, which the row and any other holder
// go on sharing.
void SearchResultsList::OnFilterChanged() {
    if (_filter) {
        for (auto& row : _model->Rows) {
            SearchValueCollectionPagingListWrapper wrapper(_searchType);
            for (const auto& collection : row.Unfiltered) {
                SearchValueCollection kept(collection.UsedSearchMode());
                kept.SetTextColor(collection.TextColor());
                for (const auto& [value, hits] : collection.Values()) {
                    const auto passed = _filter->Filter(hits.Elements());
                    // A value is taken over with at least one passing element, since kept[value]
                    // would otherwise leave an empty entry in the dropdown.
                    if (!passed.empty()) {
                        kept[value].AddRange(passed);
                    }
                }
                wrapper.Add(std::move(kept));
            }
            row.Category->SearchValueCollections = std::move(wrapper);
            UpdateLabel(row);
        }
        for (int i = 0; i < ItemCount(); ++i) {
            // Hiding keeps the row and its stored hits, so a later filter change can show it again
            // at the same position.
            _view->setRowHidden(
                i, _model->Rows[static_cast<std::size_t>(i)].Category->SearchValueCollections.Count() == 0);
        }
        if (ItemCount() > 0) {
            _model->Changed(0, ItemCount() - 1);
        }
    }
    // A stored index could point to a different value in the rebuilt collections, so the choice is
    // dropped.
    ResetCategorySelection();
    UpdateSelectionInfoLabel();
}

}  // namespace qzr::attributes
