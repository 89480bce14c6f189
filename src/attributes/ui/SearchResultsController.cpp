/*
 * Keeps a sorted list of search categories in step with the search manager that acts on them.
 * OnSearchStart swaps in a new manager and empties the list, OnRetrieveSearchResult prunes an
 * arriving category and inserts it at its sorted place, and OnSearchCategorySelect hands the
 * chosen category, with or without a value, to the manager. The selected row, the selected value
 * and the category's CurrentDropdownSelectionIndex describe one choice and have to change
 * together. A changed filter rebuilds the shown hits from the Unfiltered copies and drops that
 * choice. OnSearchCategorySelect does nothing while there is no manager.
 */
#include "attributes/ui/SearchResultsController.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

#include "attributes/search/SearchManagerFactory.h"
#include "attributes/ui/SearchResultsNavigationController.h"
#include "attributes/ui/SearchTerms.h"
#include "attributes/ui/SorviPidSearchResultFilter.h"
#include "core/services/InstanceLocator.h"
#include "engine/scene/Scene.h"
#include "model/render/ColorControllers.h"

namespace qzr::attributes {

namespace {

constexpr const char* ValueColor = "#ff9900";
constexpr const char* CountColor = "#66ccff";

bool IsLoose(const SearchValueCollection& collection) {
    return collection.UsedSearchMode() == SearchMode::Loose;
}

// Loose-only items after the others, then by sort order.
bool ComesBefore(const SearchResultRow& x, const SearchResultRow& y) {
    // An exact row with sort order 5 still comes before a loose-only row with sort order 1,
    // because the flag is compared first and the sort order decides between rows of the same kind.
    if (x.IsLooseSearchOnly != y.IsLooseSearchOnly) {
        return !x.IsLooseSearchOnly;
    }
    return x.SortOrder < y.SortOrder;
}

}  // namespace

// Rows is public: the controller edits a row's category and labels in place and then has to call
// Changed, while adding and clearing go through Insert and Clear so that the view hears of them.
class SearchResultsModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(Rows.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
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
    // Takes a position from 0 to the row count. The begin and end calls must enclose the change of
    // Rows, otherwise the view keeps a wrong row count and stale indexes.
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

SearchResultsController::SearchResultsController(SearchTypes searchType, SearchPanelServices services,
                                                 QWidget* parent)
    : QWidget(parent),
      _searchType(searchType),
      _services(std::move(services)),
      _model(new SearchResultsModel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    if (searchType == SearchTypes::SorviPid) {
        _filterDropdown = new QPushButton(this);
        _filterDropdown->setObjectName("SearchDrawingFilter");
        layout->addWidget(_filterDropdown);
        // Gets the member _services, since the parameter was moved from in the initializer list.
        // The same object is kept under its own type here and under the interface in _filter; for
        // other search types both stay null.
        _drawingFilter = new SorviPidSearchResultFilter(
            _filterDropdown, [this](const QString& counts) { emit TabLabelChanged(counts); }, _services,
            this);
        _filter = _drawingFilter;
        _filter->FilterChanged.Subscribe([this] { OnFilterChanged(); });
    }
    _view = new QListView(this);
    _view->setObjectName("SearchResultItems");
    _view->setModel(_model);
    _view->setUniformItemSizes(true);
    _view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _view->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(_view, 1);
    connect(_view, &QListView::clicked, this, [this](const QModelIndex& index) {
        OnSearchCategorySelect(index.row(), std::nullopt);
        if (_onItemClicked) {
            _onItemClicked(0);
        }
    });
    _values = new QComboBox(this);
    _values->setObjectName("SearchValues");
    // FillValues casts the dropdown's model back to QStringListModel, so no other model type may
    // be set here.
    _values->setModel(new QStringListModel(this));
    layout->addWidget(_values);
    // The activated signal comes from the user's choice and not from setCurrentIndex, so
    // OnValueActivated can set the index itself without being called again.
    connect(_values, QOverload<int>::of(&QComboBox::activated), this,
            &SearchResultsController::OnValueActivated);
    _selectionInfo = new QLabel(this);
    _selectionInfo->setObjectName("SearchSelectionInfo");
    // Rich text carries the colours of UpdateSelectionInfoLabel; it also means that names and
    // values have to pass through Escaped before they are put in.
    _selectionInfo->setTextFormat(Qt::RichText);
    // A long selection text wraps rather than widen the panel.
    _selectionInfo->setWordWrap(true);
    layout->addWidget(_selectionInfo);

    _footer = new SearchResultsNavigationController(this);
    layout->addWidget(_footer);
    _footer->onHighlightToggle.Subscribe([this](bool on) { OnHighlightValueChanged(on); });
    _footer->onFilterSelectionToggle.Subscribe([this](bool on) { OnSelectionValueChanged(on); });
    _footer->onAutoZoomToggle.Subscribe([this](bool on) { OnAutoZoomValueChanged(on); });
    connect(_footer->PreviousGroupButton(), &QToolButton::clicked, this,
            [this] { OnPreviousGroupButtonClick(); });
    connect(_footer->NextGroupButton(), &QToolButton::clicked, this, [this] { OnNextGroupButtonClick(); });
    connect(_footer->NextButton(), &QToolButton::clicked, this, [this] { OnNextButtonClick(); });
    connect(_footer->PreviousButton(), &QToolButton::clicked, this, [this] { OnPreviousButtonClick(); });
    // Has to come last, as it touches the view, the dropdown, the label and the footer.
    Reset();
}

SearchResultsController::~SearchResultsController() = default;

QToolButton* SearchResultsController::NextButton() const {
    return _footer->NextButton();
}

QToolButton* SearchResultsController::PreviousButton() const {
    return _footer->PreviousButton();
}

QToolButton* SearchResultsController::HighlightToggle() const {
    return _footer->Highlight();
}

QToolButton* SearchResultsController::ShowOnlyToggle() const {
    return _footer->FilterSelection();
}

QToolButton* SearchResultsController::AutoZoomToggle() const {
    return _footer->AutoZoom();
}

void SearchResultsController::OnPreviousGroupButtonClick() {
    ShiftSelectedAttributeValueBy(-1);
}

void SearchResultsController::OnNextGroupButtonClick() {
    ShiftSelectedAttributeValueBy(1);
}

void SearchResultsController::OnNextButtonClick() {
    // The manager is null before the first search and after OnEndSearch. The label is refreshed
    // after the step because it shows the manager's current element index.
    if (_searchManager) {
        _searchManager->FocusNext();
        UpdateSelectionInfoLabel();
    }
}

void SearchResultsController::OnPreviousButtonClick() {
    if (_searchManager) {
        _searchManager->FocusPrevious();
        UpdateSelectionInfoLabel();
    }
}

void SearchResultsController::OnAutoZoomValueChanged(bool on) {
    if (_searchManager) {
        _searchManager->SetAutoZoomActive(on);
    }
}

void SearchResultsController::SetSearchManager(std::unique_ptr<ISearchManager> manager) {
    _searchManager = std::move(manager);
}

int SearchResultsController::ItemCount() const {
    return static_cast<int>(_model->Rows.size());
}

const SearchResultRow& SearchResultsController::Item(int row) const {
    return _model->Rows.at(static_cast<std::size_t>(row));
}

void SearchResultsController::OnSearchStart(const SearchManagerFactory& factory) {
    // The old manager goes first: it aborts its search, whose late callbacks then find it gone.
    _searchManager.reset();
    // Created before Reset, so that ResetCategorySelection clears the active category on the new
    // manager.
    _searchManager = factory.Create(_searchType);
    // Reset hides the selection line and the footer, so the calls that show them have to follow
    // it. The footer starts as not interactable because nothing is selected yet.
    Reset();
    _view->show();
    _selectionInfo->show();
    ShowFooter(true, false);
    show();
    if (_filter) {
        _filter->OnStartSearch();
    }
}

void SearchResultsController::Reset() {
    Progress = 0;
    _model->Clear();
    _selectionInfo->hide();
    ResetCategorySelection();
    ShowFooter(false, false);
    _view->scrollToTop();
    _onItemClicked = nullptr;
}

void SearchResultsController::OnEndSearch() {
    _searchManager.reset();
    Reset();
}

void SearchResultsController::OnFinishedSearch() {
    if (_filter) {
        _filter->OnFinishSearch();
    }
}

void SearchResultsController::OnRetrieveSearchResult(std::shared_ptr<SearchCategory> category,
                                                     std::function<void(int)> onItemClicked) {
    if (!category) {
        return;
    }
    _onItemClicked = std::move(onItemClicked);
    SearchResultRow row;
    row.Category = std::move(category);
    // Must run before the copy and the search for the position: it takes out overflowing and
    // duplicate hits, which Unfiltered must not bring back, and its UpdateLabel call sets
    // IsLooseSearchOnly, which ComesBefore reads.
    AppendSearchResult(row);
    row.Unfiltered = row.Category->SearchValueCollections.SearchValueCollections;
    row.SortOrder = row.Category->SortOrder;
    // The first row that compares equal or after takes the new one before it.
    auto& rows = _model->Rows;
    // With sort orders 1, 3, 3 among rows of the same kind, a new 3 gets position 1 and so stands
    // above the older equal rows.
    const auto at = std::lower_bound(rows.begin(), rows.end(), row, ComesBefore) - rows.begin();
    if (_filter) {
        const auto* registry = _services.Elements();
        for (const auto& collection : row.Category->SearchValueCollections.SearchValueCollections) {
            // Collects the distinct drawing names of one collection in the order of first
            // appearance; the set just tells whether a name is new. Elements without a drawing
            // name add nothing, and the next collection may pass the same name again.
            std::vector<std::string> names;
            std::set<std::string> seen;
            for (const auto& [value, hits] : collection.Values()) {
                for (const auto& element : hits) {
                    const std::string name = SorviPidSearchResultFilter::DrawingName(registry, element);
                    if (!name.empty() && seen.insert(name).second) {
                        names.push_back(name);
                    }
                }
            }
            _filter->AppendResult(names);
        }
    }
    const int index = static_cast<int>(at);
    // Keeps the selection on the same category: with row 2 selected, an insert at 1 makes it 3 and
    // an insert at 3 leaves it. With no selection, -1 is below any position.
    if (_selectedRow >= index) {
        ++_selectedRow;
    }
    _model->Insert(index, std::move(row));
}

// Prunes the collections in place, in the shared category, so other holders of it see the reduced
// hits. Overflow is handled first, so that the comparison of loose with exact hits works on what
// is left.
void SearchResultsController::AppendSearchResult(SearchResultRow& item) {
    auto& collections = item.Category->SearchValueCollections.SearchValueCollections;
    for (auto& collection : collections) {
        // A loose collection with a count of 1000 stays whole; with 1001 it loses its values, and
        // the flag and border remain so that the label can show (>1000). Exact collections have no
        // limit here.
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
                // Here the comparison is by element. With A and B found by standard search, loose
                // hits B and C under one value shrink to C, and a value with A alone disappears,
                // so the dropdown gets no value without hits.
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
        // Here the comparison is by value, between one exact and one loose collection. If the
        // exact one holds P1 and P2 and the loose one P2 and P3, the loose one keeps P3. Two
        // collections of the same mode are left as they are.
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

void SearchResultsController::UpdateLabel(SearchResultRow& item) const {
    const auto& category = *item.Category;
    const auto& collections = category.SearchValueCollections.SearchValueCollections;
    const bool anyExactValue = std::any_of(collections.begin(), collections.end(),
                                           [](const auto& c) { return !IsLoose(c) && c.Count() > 0; });
    // A category without collections does not count as loose-only, while one whose exact
    // collections are all empty does.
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
                // Collections add their parts in list order: an exact count of 3 followed by an
                // overflown loose collection gives a label such as "Pump (3) (>1000)". An empty
                // collection without the flag adds nothing.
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
        // Counts are summed by mode, and the number of distinct drawings follows. In a SorviPid
        // list, exact 4, loose 2 and hits in 3 drawings give the label "Pump (4) (2) 3" and the
        // tooltip "Pump (4) (2) (3)". A mode with a sum of zero is left out.
        std::size_t exact = 0;
        std::size_t loose = 0;
        std::set<std::string> drawings;
        for (const auto& collection : collections) {
            (IsLoose(collection) ? loose : exact) += collection.Count();
            if (_searchType == SearchTypes::SorviPid) {
                for (const auto& [value, hits] : collection.Values()) {
                    for (const auto& element : hits) {
                        drawings.insert(
                            SorviPidSearchResultFilter::DrawingName(_services.Elements(), element));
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

bool SearchResultsController::HasResult() const {
    const std::string unmatched = SearchCategory::Unmatched();
    return std::any_of(_model->Rows.begin(), _model->Rows.end(),
                       [&](const SearchResultRow& row) { return row.Category->Name != unmatched; });
}

bool SearchResultsController::FocusFirstResult() {
    if (_model->Rows.empty()) {
        return false;
    }
    OnSearchCategorySelect(0, std::nullopt);
    return true;
}

void SearchResultsController::OnSearchCategorySelect(int row,
                                                     const std::optional<std::string>& attributeValue) {
    if (!_searchManager || row < 0 || row >= ItemCount()) {
        return;
    }
    auto& item = _model->Rows[static_cast<std::size_t>(row)];
    // The active category has to be set before the later calls on the manager, which work on the
    // active one.
    _searchManager->SetActiveCategory(item.Category, attributeValue);
    _searchManager->SelectActiveCategory();
    _selectionInfo->show();
    ShowFooter(true, true);
    // Compared before _selectedRow is overwritten. Stepping through the values of one row must not
    // refill the dropdown, as that would clear its current entry.
    const bool rowChanged = _selectedRow != row;
    _selectedRow = row;
    _selectedValue = attributeValue;
    if (!attributeValue) {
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

// Lists the selected category's values, collection after collection. OnValueActivated uses a
// position in this list as the index for Item, so the two orders must agree: values 10 and 20 in
// the first collection and 30 in the second put 30 at index 2.
void SearchResultsController::FillValues() {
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

void SearchResultsController::OnValueActivated(int index) {
    if (_selectedRow < 0 || index < 0) {
        return;
    }
    auto& category = *_model->Rows[static_cast<std::size_t>(_selectedRow)].Category;
    const auto item = category.SearchValueCollections.Item(index, _services.Elements());
    if (!item) {
        return;
    }
    // Stored before the selection call, because UpdateSelectionInfoLabel reads it there to show
    // the position.
    category.CurrentDropdownSelectionIndex = index;
    OnSearchCategorySelect(_selectedRow, item->AttributeKey);
    _values->setCurrentIndex(index);
    if (_onItemClicked) {
        _onItemClicked(index);
    }
}

void SearchResultsController::ShiftSelectedAttributeValueBy(int offset) {
    if (_selectedRow < 0) {
        return;
    }
    const auto& category = *_model->Rows[static_cast<std::size_t>(_selectedRow)].Category;
    const int n = category.SearchValueCollections.Count();
    if (n == 0) {
        return;
    }
    // With no value chosen yet, both directions start at the first value.
    int next = 0;
    if (_selectedValue) {
        // A negative sum has a negative remainder in C++, so n is added before the second
        // remainder. With 4 values, going back from index 0 gives (-1 + 4) % 4 = 3, and going on
        // from 3 gives 0.
        next = ((category.CurrentDropdownSelectionIndex + offset) % n + n) % n;
    }
    OnValueActivated(next);
}

void SearchResultsController::ResetCategorySelection() {
    if (_selectedRow >= 0 && _selectedRow < ItemCount()) {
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
    // Leaves the footer shown or hidden as it was. Unlike isVisible, isVisibleTo(this) does not
    // depend on whether this widget is itself on screen, so a result tab in the background does
    // not count as a hidden footer and keep its toggles from surviving.
    ShowFooter(_footer->isVisibleTo(this), false);
}

void SearchResultsController::UpdateSelectionInfoLabel() {
    if (!_searchManager || _selectedRow < 0 || _selectedRow >= ItemCount()) {
        return;
    }
    const auto& category = *_model->Rows[static_cast<std::size_t>(_selectedRow)].Category;
    const int count = category.SearchValueCollections.Count();
    // With index 1 chosen out of 5 values this reads 2/5; without a chosen value it is just 5.
    QString group = _selectedValue ? QString("<font color=\"%1\">%2/%3</font>")
                                         .arg(ValueColor)
                                         .arg(category.CurrentDropdownSelectionIndex + 1)
                                         .arg(count)
                                   : QString("<font color=\"%1\">%2</font>").arg(ValueColor).arg(count);
    const auto hits = category.ActiveElementHits();
    const int index = _searchManager->CurrentElementIndex();
    // At -1 the total stands alone; index 2 of 7 hits shows 3/7.
    const QString element =
        index == -1 ? QString::number(hits.size()) : QString("%1/%2").arg(index + 1).arg(hits.size());
    QString text = Escaped(category.Name);
    if (_selectedValue) {
        // Both arguments go in with one arg call, so a value that itself contains %1 is not
        // replaced again.
        text += QString(": <font color=\"%1\">%2</font>").arg(ValueColor, Escaped(*_selectedValue));
    }
    if (_searchType == SearchTypes::SorviPid && category.AttributeValue && !hits.empty()) {
        text +=
            QString("<font color=\"%1\"> %2 </font>")
                .arg(CountColor,
                     Escaped(SorviPidSearchResultFilter::DrawingName(_services.Elements(), hits.front())));
    }
    _selectionInfo->setText(text + " &nbsp; " + group + " &nbsp; " + element);
}

// Applies the footer's toggles to the category that has just become active. Highlight and
// show-only are switched on here but not off, which is left to their handlers.
void SearchResultsController::RefreshVisibilityStates() {
    if (!_searchManager) {
        return;
    }
    if (_footer->IsHighlightActive()) {
        _searchManager->HighlightActiveCategory();
    }
    if (_footer->IsFilterActive()) {
        _searchManager->ShowOnlyActiveCategory();
    }
    _searchManager->SetAutoZoomActive(_footer->IsAutoZoomActive());
}

void SearchResultsController::OnHighlightValueChanged(bool on) {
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

void SearchResultsController::OnSelectionValueChanged(bool on) {
    if (!_searchManager) {
        return;
    }
    if (on) {
        _searchManager->ShowOnlyActiveCategory();
    } else {
        _searchManager->ShowHiddenObjects();
    }
}

void SearchResultsController::ShowFooter(bool shown, bool interactable) {
    if (shown) {
        _footer->Show(interactable);
    } else {
        _footer->Hide();
        _footer->ResetToggles();
    }
}

// Rebuilds each row from Unfiltered and not from the hits shown now, so a filter that is widened
// again gets back what a narrower one took out.
void SearchResultsController::OnFilterChanged() {
    if (_filter) {
        for (auto& row : _model->Rows) {
            SearchValueCollectionPagingListWrapper wrapper(_searchType);
            for (const auto& collection : row.Unfiltered) {
                SearchValueCollection kept(collection.UsedSearchMode());
                kept.SetTextColor(collection.TextColor());
                for (const auto& [value, hits] : collection.Values()) {
                    const auto passed = _filter->Filter(hits.Elements());
                    if (!passed.empty()) {
                        // The index operator makes the entry, so it is used just for values with
                        // passing elements; otherwise a value without hits would appear in the
                        // dropdown.
                        kept[value].AddRange(passed);
                    }
                }
                wrapper.Add(std::move(kept));
            }
            row.Category->SearchValueCollections = std::move(wrapper);
            UpdateLabel(row);
        }
        for (int i = 0; i < ItemCount(); ++i) {
            // Rows are hidden, not removed, so their Unfiltered hits are there for the next filter
            // change. The flag is set both ways, which shows a row again once it has hits.
            _view->setRowHidden(
                i, _model->Rows[static_cast<std::size_t>(i)].Category->SearchValueCollections.Count() == 0);
        }
        if (ItemCount() > 0) {
            _model->Changed(0, ItemCount() - 1);
        }
    }
    // Positions in the value list may have changed with the rebuilt collections, so the old choice
    // is dropped.
    ResetCategorySelection();
    UpdateSelectionInfoLabel();
}

}  // namespace qzr::attributes
