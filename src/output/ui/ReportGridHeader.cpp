/*
 * Runs the quick filters, sorting and column order of a report grid. Each column object owns a
 * small filter cell and turns typing, clicks and clears into changes of its filter or sort
 * direction, then reports them to the header. The header passes these on to the view, which
 * filters and orders the rows, and to the model, which colours the titles. The same state can be
 * written into a post-processing configuration and read back from one. Init has to run before
 * columns exist, and a column's index equals its place in the header's list, which the model and
 * the configuration rely on.
 */
#include "output/ui/ReportGridHeader.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

#include <algorithm>
#include <numeric>

#include "core/logging/IDebugLogger.h"
#include "output/ui/ReportGridModel.h"
#include "output/ui/ReportGridView.h"
#include "output/ui/SpecialPhrasesDialogController.h"
#include "shell/Statusbar.h"
#include "shell/Texts.h"

namespace qzr::output {

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// A quick-filter text that mixes "&" and "|" filters nothing; the report tabs say why.
void TellMixedCombinations(const std::string& text) {
    if (ReportColumnFilter::MixesCombinations(text)) {
        shell::Statusbar::Register(ReportColumnFilter::CombinationsNotPossible,
                                   std::vector<shell::TabViewType>{shell::TabViewType::Report}, 10.0, true);
    }
}

}  // namespace

ReportGridHeaderColumn::ReportGridHeaderColumn(ReportGridHeader& header, int index)
    : QObject(&header), _header(header), _index(index) {
    _quickFilterCell = new QWidget(&header);
    _quickFilterCell->setObjectName("QuickFilterCell");
    auto* layout = new QHBoxLayout(_quickFilterCell);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(1);
    _quickFilter = new QLineEdit(_quickFilterCell);
    _quickFilter->setObjectName("QuickFilter");
    _quickFilter->setClearButtonEnabled(false);
    layout->addWidget(_quickFilter, 1);
    _specialPhrasesButton = new QToolButton(_quickFilterCell);
    _specialPhrasesButton->setObjectName("SpecialPhrasesButton");
    _specialPhrasesButton->setToolTip(
        Q(shell::Localize("UiScripts/ReportPanel/TT_OpenSpecialPhrasesDialog")));
    layout->addWidget(_specialPhrasesButton);
    _clearButton = new QToolButton(_quickFilterCell);
    _clearButton->setObjectName("ClearFilterButton");
    _clearButton->setText(QStringLiteral("\u00D7"));
    _clearButton->setToolTip(Q(shell::Localize("UiScripts/ReportPanel/TT_ClearFilter")));
    layout->addWidget(_clearButton);
    _quickFilterCell->hide();

    // textEdited fires only for the user's typing, so setText and clear elsewhere in this class do
    // not start a filter run. editingFinished comes with Return or when the input loses focus.
    QObject::connect(_quickFilter, &QLineEdit::textEdited, this,
                     [this](const QString& text) { OnFilterValueChanged(text.toStdString()); });
    QObject::connect(_quickFilter, &QLineEdit::editingFinished, this,
                     [this] { OnFilterEndEdit(_quickFilter->text().toStdString()); });
    QObject::connect(_specialPhrasesButton, &QToolButton::clicked, this,
                     [this] { OpenSpecialPhrasesDialog(); });
    QObject::connect(_clearButton, &QToolButton::clicked, this, [this] { ResetFilter(); });
}

// The cell is a child of the header, not of this object, so it has to be deleted here. If the
// header has already deleted it, the QPointer is null and the delete does nothing.
ReportGridHeaderColumn::~ReportGridHeaderColumn() {
    delete _quickFilterCell.data();
}

// Starts the column with an empty filter, an empty input and no sort direction. The phrase count
// is refreshed after the filter is replaced, because it is read from the filter.
void ReportGridHeaderColumn::Init(std::shared_ptr<attributes::ICustomAttribute> customAttribute,
                                  const std::string& name) {
    _filter = std::make_shared<ReportColumnFilter>();
    _quickFilter->clear();
    ShowPhraseCount();
    _customAttribute = std::move(customAttribute);
    _key = name;
    _sortAscending.reset();
}

int ReportGridHeaderColumn::CurrentPosition() const {
    return _header.visualIndex(_index);
}

// Stores the direction, or none for nullopt, and redraws the indicator. It neither orders the rows
// nor clears other columns; OnColumnSorted does both.
void ReportGridHeaderColumn::SetSortAscending(std::optional<bool> value) {
    _sortAscending = value;
    SetSortIndicatorStatus();
}

// A null filter becomes an empty one, so _filter is never null and the other methods use it
// without a check. Setting the text does not report a filter change to the header.
void ReportGridHeaderColumn::SetFilter(std::shared_ptr<ReportColumnFilter> filter) {
    _filter = filter ? std::move(filter) : std::make_shared<ReportColumnFilter>();
    _quickFilter->setText(Q(_filter->FilterText()));
    ShowPhraseCount();
}

std::string ReportGridHeaderColumn::QuickFilterText() const {
    return _quickFilter->text().toStdString();
}

// Changes only the visible text; the filter's expressions stay as they are until
// OnFilterValueChanged or OnFilterEndEdit runs.
void ReportGridHeaderColumn::SetQuickFilterText(const std::string& text) {
    _quickFilter->setText(Q(text));
}

// Looks at the text in the input rather than at the parsed expressions, so a column with text but
// no phrases counts as filtered, and so does one with phrases but no text.
bool ReportGridHeaderColumn::HasFilter() const {
    return !_quickFilter->text().isEmpty() || !_filter->ShowOnlyPhrases().empty() ||
           !_filter->HiddenPhrases().empty();
}

void ReportGridHeaderColumn::ShowQuickFilter(bool visible) {
    if (_quickFilterCell) {
        _quickFilterCell->setVisible(visible);
    }
}

// Drops the text and the special phrases together by taking a new filter object, then ends the
// edit with an empty text so that the view filters again and the count returns to 0.
void ReportGridHeaderColumn::ResetFilter() {
    _quickFilter->clear();
    _filter = std::make_shared<ReportColumnFilter>();
    OnFilterEndEdit(std::string());
}

void ReportGridHeaderColumn::OnSortButtonClick() {
    // An unsorted or descending column becomes ascending, an ascending one descending: successive
    // clicks give true, false, true. A click never leads back to unsorted; that happens when
    // another column is sorted.
    const bool ascending = !_sortAscending || !*_sortAscending;
    SetSortAscending(ascending);
    _header.OnColumnSorted(*this, ascending);
}

// Runs on each keystroke and passes false to the header, as the text may still be incomplete;
// OnFilterEndEdit passes true.
void ReportGridHeaderColumn::OnFilterValueChanged(const std::string& text) {
    _filter->UpdateExpressions(text);
    TellMixedCombinations(text);
    _header.OnFilterChanged(false);
}

void ReportGridHeaderColumn::OnFilterEndEdit(const std::string& text) {
    _filter->UpdateExpressions(text);
    TellMixedCombinations(text);
    _header.OnFilterChanged(true);
    ShowPhraseCount();
}

void ReportGridHeaderColumn::ShowPhraseCount() {
    _specialPhrasesButton->setText(SpecialPhrasesCountText());
}

// Adds both lists: 2 show-only and 3 hidden phrases show as "5", and a column without phrases
// shows "0".
QString ReportGridHeaderColumn::SpecialPhrasesCountText() const {
    return QString::number(_filter->ShowOnlyPhrases().size() + _filter->HiddenPhrases().size());
}

void ReportGridHeaderColumn::UpdateFilteringStatus() {
    _header.SetTitleFilterActive(_index, HasFilter());
}

// The indicator belongs to the whole header, so it is drawn from whichever column is sorted, not
// necessarily from this one. Section -1 stands for no column.
void ReportGridHeaderColumn::SetSortIndicatorStatus() {
    const ReportGridHeaderColumn* sorted = _header.GetSortingColumn();
    if (sorted == nullptr) {
        _header.setSortIndicatorShown(false);
        _header.setSortIndicator(-1, Qt::AscendingOrder);
        return;
    }
    _header.setSortIndicatorShown(true);
    _header.setSortIndicator(sorted->Index(),
                             *sorted->SortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// The dialog works on this column's own filter object, so phrases edited there take part in
// HasFilter and in the saved configuration. It belongs to the header's window and is shown without
// blocking.
void ReportGridHeaderColumn::OpenSpecialPhrasesDialog() {
    auto* dialog = new SpecialPhrasesDialogController(_header.window());
    dialog->Header = this;
    dialog->Filter = _filter;
    dialog->Refresh();
    dialog->show();
    dialog->raise();
}

ReportGridHeader::ReportGridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setObjectName("ReportGridHeader");
    setSectionsMovable(true);
    setSectionsClickable(true);
    setSectionResizeMode(QHeaderView::Interactive);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    setStretchLastSection(false);
    setDefaultSectionSize(120);
    QObject::connect(this, &QHeaderView::sectionClicked, this, [this](int logical) {
        if (ReportGridHeaderColumn* column = At(logical)) {
            column->OnSortButtonClick();
        }
    });
    QObject::connect(this, &QHeaderView::sectionResized, this, [this] { ResizeHeader(); });
    QObject::connect(this, &QHeaderView::sectionMoved, this, [this] { ResizeHeader(); });
    QObject::connect(this, &QHeaderView::geometriesChanged, this, [this] { ResizeHeader(); });
}

ReportGridHeader::~ReportGridHeader() = default;

// Rebuilds all columns, so pointers to earlier columns are invalid afterwards. The filter line
// starts hidden and the combine option returns to OR.
void ReportGridHeader::Init(const std::vector<ColumnSpec>& columns, ReportGridView* view,
                            ReportGridModel* model) {
    _view = view;
    _model = model;
    ResetAll();
    for (const ColumnSpec& spec : columns) {
        // The size before push_back is the new column's index: the first column gets 0, the second
        // 1.
        auto* column = new ReportGridHeaderColumn(*this, static_cast<int>(_columns.size()));
        column->setObjectName(Q("HeaderColumn (" + spec.Key + ")"));
        _columns.push_back(column);
        column->Init(spec.CustomAttribute, spec.Key);
        column->ShowQuickFilter(false);
    }
    _quickFilterLine = false;
    HiddenPhrasesColumnCombineOption = CombineOption::OR;
}

// Deleting a column also deletes its filter cell. The list is cleared right after, so no dangling
// pointers remain in it.
void ReportGridHeader::ResetAll() {
    for (ReportGridHeaderColumn* column : _columns) {
        delete column;
    }
    _columns.clear();
}

ReportGridHeaderColumn* ReportGridHeader::At(int i) const {
    return i >= 0 && i < Count() ? _columns[static_cast<std::size_t>(i)] : nullptr;
}

ReportGridHeaderColumn* ReportGridHeader::Find(const std::string& key) const {
    const auto found = std::find_if(_columns.begin(), _columns.end(),
                                    [&](const ReportGridHeaderColumn* c) { return c->Key() == key; });
    return found == _columns.end() ? nullptr : *found;
}

bool ReportGridHeader::HasAnyQuickFilter() const {
    return std::any_of(_columns.begin(), _columns.end(),
                       [](const ReportGridHeaderColumn* c) { return c->HasFilter(); });
}

// ShowQuickFilter shows the cells of hidden sections too; the ResizeHeader call below hides those
// again. It runs after the relayout because it places the cells by the header's current height.
void ReportGridHeader::ToggleQuickFilterLine(bool visible) {
    _quickFilterLine = visible;
    for (ReportGridHeaderColumn* column : _columns) {
        column->ShowQuickFilter(visible);
    }
    updateGeometry();
    if (_view != nullptr) {
        _view->RelayoutTable();
    }
    ResizeHeader();
    viewport()->update();
}

// Only flips the option; no filtering is started here. Configurations created afterwards carry the
// new value.
void ReportGridHeader::ToggleHiddenPhrasesColumnCombineOption() {
    HiddenPhrasesColumnCombineOption =
        HiddenPhrasesColumnCombineOption == CombineOption::AND ? CombineOption::OR : CombineOption::AND;
}

// Clears the direction of every other column before the view orders the rows, which keeps a single
// column sorted. The caller has already set the direction on the given column.
void ReportGridHeader::OnColumnSorted(ReportGridHeaderColumn& column, std::optional<bool> sortAscending) {
    for (ReportGridHeaderColumn* other : _columns) {
        if (other != &column && other->SortAscending()) {
            other->SetSortAscending(std::nullopt);
        }
    }
    // Drawn once more after the loop, since GetSortingColumn takes the first sorted column and
    // could find an old one while two still had a direction.
    column.SetSortIndicatorStatus();
    if (_view != nullptr) {
        _view->OrderBy(column.Index(), sortAscending, column.Key());
    }
}

// The titles are recoloured only if the view reports true for the change. All columns are updated,
// not just the edited one.
void ReportGridHeader::OnFilterChanged(bool isReady) {
    if (_view != nullptr && _view->OnFilterChanged(isReady)) {
        for (ReportGridHeaderColumn* column : _columns) {
            column->UpdateFilteringStatus();
        }
    }
}

// The order is the visual one from left to right, not the sorting of rows. With columns A, B, C
// and C dragged to the front, the result is C, A, B.
std::vector<std::string> ReportGridHeader::GetColumnsInCurrentSortOrder() const {
    std::vector<ReportGridHeaderColumn*> ordered = _columns;
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto* a, const auto* b) {
        return a->CurrentPosition() < b->CurrentPosition();
    });
    std::vector<std::string> keys;
    keys.reserve(ordered.size());
    for (const ReportGridHeaderColumn* column : ordered) {
        keys.push_back(column->Key());
    }
    return keys;
}

// Captures the current state for the present columns. Filters stays empty if no column filters;
// otherwise it holds one entry per column in index order, including empty ones, because SetFilters
// matches them by position.
ReportPostProcessorConfig ReportGridHeader::CreatePostProcessorConfig() const {
    ReportPostProcessorConfig config(Count());
    if (HasAnyQuickFilter()) {
        for (const ReportGridHeaderColumn* column : _columns) {
            config.Filters.push_back(*column->Filter());
        }
        config.FiltersCombineOption = HiddenPhrasesColumnCombineOption;
    }
    for (int i = 0; i < Count(); ++i) {
        // Maps index to visual place: with A, B, C and C dragged to the front, the values are 1,
        // 2, 0.
        config.ColumnOrder[i] = _columns[static_cast<std::size_t>(i)]->CurrentPosition();
    }
    if (const ReportGridHeaderColumn* sorted = GetSortingColumn()) {
        config.SortColumn = sorted->Index();
        config.SortAscending = *sorted->SortAscending();
    }
    return config;
}

// Carries filters and sorting over to another set of columns, matched by key. The positions in the
// result follow newConfigActiveKeys, not the current columns.
ReportPostProcessorConfig ReportGridHeader::CreatePostProcessorConfig(
    const std::vector<std::string>& /*previousColumnsInGridSortOrder*/,
    const std::vector<std::string>& newConfigActiveKeys) const {
    ReportPostProcessorConfig config(static_cast<std::int32_t>(newConfigActiveKeys.size()));
    for (const std::string& key : newConfigActiveKeys) {
        const ReportGridHeaderColumn* column = Find(key);
        if (column != nullptr && column->HasFilter()) {
            config.Filters.push_back(*column->Filter());
            config.FiltersCombineOption = HiddenPhrasesColumnCombineOption;
        } else {
            // An empty filter holds the place of a key that is new or unfiltered, so that later
            // filters stay aligned with their keys.
            config.Filters.emplace_back();
        }
    }
    if (const ReportGridHeaderColumn* sorted = GetSortingColumn()) {
        // The sort column is translated to its place among the new keys: with keys B, C and
        // sorting by C it becomes 1. If the sorted column is dropped, the configuration keeps its
        // initial sort settings.
        const auto found = std::find(newConfigActiveKeys.begin(), newConfigActiveKeys.end(), sorted->Key());
        if (found != newConfigActiveKeys.end()) {
            config.SortColumn = static_cast<std::int32_t>(found - newConfigActiveKeys.begin());
            config.SortAscending = *sorted->SortAscending();
        }
    }
    return config;
}

// Expects Init to have created the columns the configuration was made for. Sorting goes through
// OnColumnSorted, so other columns are cleared and the view orders its rows.
void ReportGridHeader::ApplyPostProcessorConfig(ReportPostProcessorConfig& config) {
    if (config.HasFilter()) {
        SetFilters(config.Filters);
    }
    if (config.IsSorted()) {
        // A sort column past the end, such as 4 with 4 columns, is reset to -1 in the caller's
        // configuration, which is why the parameter is not const.
        if (config.SortColumn >= Count()) {
            config.SortColumn = -1;
            return;
        }
        ReportGridHeaderColumn& column = *_columns[static_cast<std::size_t>(config.SortColumn)];
        column.SetSortAscending(config.SortAscending);
        OnColumnSorted(column, config.SortAscending);
    }
}

// Filters are matched by position, so a list of a different length is refused as a whole and the
// present filters stay.
void ReportGridHeader::SetFilters(const std::vector<ReportColumnFilter>& filters) {
    if (filters.size() != _columns.size()) {
        core::Logger().LogWarning("Filters and colums do not match");
        return;
    }
    for (std::size_t i = 0; i < _columns.size(); ++i) {
        // Each column gets its own copy, so later edits in the header do not change the list
        // passed in.
        _columns[i]->SetFilter(std::make_shared<ReportColumnFilter>(filters[i]));
        _columns[i]->UpdateFilteringStatus();
    }
}

void ReportGridHeader::SetSorting(const std::string& columnKey, bool sortAscending) {
    ReportGridHeaderColumn* column = Find(columnKey);
    if (column == nullptr) {
        core::Logger().LogDebug("Sort column [" + columnKey + "] not found");
        return;
    }
    column->SetSortAscending(sortAscending);
}

// A returned column always has a direction, which lets callers dereference SortAscending without a
// check.
ReportGridHeaderColumn* ReportGridHeader::GetSortingColumn() const {
    const auto found = std::find_if(_columns.begin(), _columns.end(), [](const ReportGridHeaderColumn* c) {
        return c->SortAscending().has_value();
    });
    return found == _columns.end() ? nullptr : *found;
}

void ReportGridHeader::SetTitleFilterActive(int index, bool active) {
    if (_model != nullptr) {
        _model->SetFilterActive(index, active);
    }
}

// The first cell stands for all, since every column builds its cell in the same way. Without
// columns the height is 0.
int ReportGridHeader::QuickFilterHeight() const {
    return _columns.empty() ? 0 : _columns.front()->QuickFilterCell()->sizeHint().height();
}

QSize ReportGridHeader::sizeHint() const {
    QSize size = QHeaderView::sizeHint();
    if (_quickFilterLine) {
        size.setHeight(size.height() + QuickFilterHeight());
    }
    return size;
}

// With the filter line shown, the title is painted only in the upper part and the strip below is
// filled with the window colour. In a section 50 high with a filter height of 26, the title gets
// the top 24.
void ReportGridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (!_quickFilterLine) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    const int filterHeight = QuickFilterHeight();
    QHeaderView::paintSection(painter, rect.adjusted(0, 0, 0, -filterHeight), logicalIndex);
    painter->fillRect(rect.adjusted(0, rect.height() - filterHeight, 0, 0), palette().window());
}

void ReportGridHeader::resizeEvent(QResizeEvent* event) {
    QHeaderView::resizeEvent(event);
    ResizeHeader();
}

void ReportGridHeader::updateGeometries() {
    QHeaderView::updateGeometries();
    ResizeHeader();
}

// Runs on every resize, move, geometry change and toggle, because the cells are plain child
// widgets that do not follow the sections by themselves.
void ReportGridHeader::ResizeHeader() {
    const int filterHeight = QuickFilterHeight();
    for (ReportGridHeaderColumn* column : _columns) {
        QWidget* cell = column->QuickFilterCell();
        if (cell == nullptr) {
            continue;
        }
        const int size = sectionSize(column->Index());
        // The cell is hidden explicitly, as it would otherwise stay at its last place when its
        // section disappears.
        if (!_quickFilterLine || size <= 0 || isSectionHidden(column->Index())) {
            cell->hide();
            continue;
        }
        cell->setGeometry(sectionViewportPosition(column->Index()), height() - filterHeight, size,
                          filterHeight);
        cell->show();
    }
}

}  // namespace qzr::output
