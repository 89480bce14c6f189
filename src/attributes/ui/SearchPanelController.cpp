/*
 * Runs one text search over several result lists and shows its progress, tabs and history. Search
 * prepares the lists and enters Mode::Searching, StartSubSearches launches the searches from the
 * event loop, and OnFinishedSearch counts them down until the run is Finished. A run is identified
 * by _generation: the search callbacks keep the number they started with and do nothing once it
 * has moved on. Mode changes go through SetMode, which sets the input and buttons and emits
 * ModeUpdated, the signal that SearchFromPdfViewer and the history drop-down's resizer wait for.
 */
#include "attributes/ui/SearchPanelController.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "attributes/search/SearchManagerFactory.h"
#include "attributes/ui/SearchResultsController.h"
#include "attributes/ui/SearchTerms.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "core/text/Format.h"
#include "platform/settings/StoredSettings.h"
#include "shell/ui/ScrollingTabStrip.h"
#include "shell/ui/UiControls.h"

namespace qzr::attributes {

namespace {

// The row of the input and its buttons. The search and reset buttons come and go with the input's
// state; the row's least width counts them in every state, so that a search started in a panel at its
// least width does not widen it, nor narrow the view beside it.
class SearchRowWidget final : public QWidget {
public:
    explicit SearchRowWidget(QWidget* parent) : QWidget(parent) {}
    void SetButtonsThatComeAndGo(std::vector<QWidget*> buttons) { _buttons = std::move(buttons); }
    // Adds the hint width of a hidden button and one spacing to the layout's own least width. With
    // both buttons hidden, each 24 wide, and a spacing of 6, that is 60 more. A negative spacing
    // counts as 0.
    QSize minimumSizeHint() const override {
        QSize least = QWidget::minimumSizeHint();
        const int spacing = layout() != nullptr ? std::max(layout()->spacing(), 0) : 0;
        for (const QWidget* button : _buttons) {
            // Left out of the layout while hidden.
            if (button->isHidden()) {
                least.rwidth() += button->sizeHint().width() + spacing;
            }
        }
        return least;
    }

private:
    std::vector<QWidget*> _buttons;
};

constexpr char16_t ClearCaption[] = u"\u2715";
constexpr char16_t BusyCaption[] = u"\u25a0";

// The reset button, as wide with the busy caption as with the clear one.
class ResetToolButton final : public QToolButton {
public:
    explicit ResetToolButton(QWidget* parent) : QToolButton(parent) {}
    // Adds what the shown caption lacks to the wider of the two. If they measure 10 and 14 pixels,
    // the narrower one gets 4 more and the wider one none. The outer max keeps a text wider than
    // both from shrinking the button.
    QSize sizeHint() const override {
        QSize hint = QToolButton::sizeHint();
        const QFontMetrics metrics = fontMetrics();
        const int widest = std::max(metrics.horizontalAdvance(QString::fromUtf16(ClearCaption)),
                                    metrics.horizontalAdvance(QString::fromUtf16(BusyCaption)));
        hint.rwidth() += std::max(0, widest - metrics.horizontalAdvance(text()));
        return hint;
    }
};

}  // namespace

std::string SearchHistoryController::Key(int index) {
    return core::Format("{0}{1}", KeyPrefix, index);
}

// Missing indexes are skipped and the rest close up: if only 0 and 2 are stored, they become
// Terms[0] and Terms[1]. The order is oldest first, as AddSearchTerm appends.
void SearchHistoryController::Load(const platform::StoredSettings& settings) {
    Terms.clear();
    for (int i = 0; i < MaxTermCount; ++i) {
        if (auto term = settings.GetString(Key(i))) {
            Terms.push_back(std::move(*term));
        }
    }
}

void SearchHistoryController::Store(platform::StoredSettings& settings) const {
    bool stored = false;
    for (int i = 0; i < MaxTermCount; ++i) {
        if (i < static_cast<int>(Terms.size())) {
            settings.SetString(Key(i), Terms[static_cast<std::size_t>(i)]);
            stored = true;
        } else {
            // Keys beyond the last term are deleted, since Load would otherwise pick up their old
            // values again.
            settings.DeleteKey(Key(i));
        }
    }
    if (stored) {
        settings.Save();
    }
}

// A term that is already known moves to the end instead of appearing twice: a, b, c with a added
// becomes b, c, a. Beyond MaxTermCount the oldest terms go first, from the front. The max with 0
// keeps a negative limit from erasing from an empty vector.
void SearchHistoryController::AddSearchTerm(const std::string& term) {
    std::erase(Terms, term);
    Terms.push_back(term);
    while (static_cast<int>(Terms.size()) > std::max(MaxTermCount, 0)) {
        Terms.erase(Terms.begin());
    }
}

SearchPanelController::SearchPanelController(SearchPanelServices services, platform::StoredSettings* settings,
                                             QWidget* parent)
    : QWidget(parent), _services(std::move(services)), _settings(settings) {
    setObjectName("SearchPanel");
    auto* layout = new QVBoxLayout(this);
    auto* searchRow = new SearchRowWidget(this);
    _searchRow = searchRow;
    _searchRow->setObjectName("SearchRow");
    auto* row = new QHBoxLayout(_searchRow);
    row->setContentsMargins(0, 0, 0, 0);
    _input = new QLineEdit(this);
    _input->setObjectName("SearchInput");
    _input->setPlaceholderText(SearchTerm("RightMenu/Search/TXT_InputPlaceholder"));
    _input->setClearButtonEnabled(false);
    row->addWidget(_input, 1);
    _searchButton = new QToolButton(this);
    _searchButton->setObjectName("SearchButton");
    _searchButton->setText("\u2315");
    _searchButton->setToolTip(SearchTerm("RightMenu/Search/TXT_InputPlaceholder"));
    row->addWidget(_searchButton);
    _resetButton = new ResetToolButton(this);
    _resetButton->setObjectName("SearchResetButton");
    _resetButton->setText(QString::fromUtf16(ClearCaption));
    row->addWidget(_resetButton);
    searchRow->SetButtonsThatComeAndGo({_searchButton, _resetButton});
    _historyDropdown = new QComboBox(this);
    _historyDropdown->setObjectName("SearchHistory");
    _historyDropdown->setToolTip(SearchTerm("RightMenu/Search/TT_History"));
    _historyDropdown->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    _historyDropdown->setMinimumContentsLength(1);
    row->addWidget(_historyDropdown);
    layout->addWidget(_searchRow);
    // Made after the drop-down has joined the row's layout, which makes the row its parent: Resize
    // maps a position from the drop-down to the row, and mapTo needs an ancestor.
    _historyResizer = new SearchHistoryDropdownResizer(*this, *_searchRow, *_historyDropdown);
    _progress = new QProgressBar(this);
    _progress->setRange(0, 100);
    _progress->setTextVisible(false);
    _progress->setMaximumHeight(6);
    _progress->hide();
    layout->addWidget(_progress);
    // The result tabs: a strip of heads, one a results list, over the lists' pages and the no-results page.
    _tabs = new QWidget(this);
    _tabs->setObjectName("SearchResultTabs");
    auto* tabsLayout = new QVBoxLayout(_tabs);
    tabsLayout->setContentsMargins(0, 0, 0, 0);
    // The heads scroll sideways when they do not fit: results coming in never widen the panel, nor
    // narrow the 3D view beside it.
    auto* strip = new shell::ScrollingTabStrip(_tabs);
    _tabHeader = strip;
    _tabHeader->setObjectName("SearchResultTabHeader");
    // The cast is unchecked, so the strip's row must have a QHBoxLayout. The heads below are
    // inserted before its last item, which has to be the stretch.
    auto* heads = static_cast<QHBoxLayout*>(strip->Row()->layout());
    tabsLayout->addWidget(_tabHeader);
    layout->addWidget(_tabs, 1);
    _noResults = new QLabel(SearchTerm("RightMenu/Search/TXT_NoResults"), _tabs);
    _noResults->setObjectName("SearchNoResults");
    _noResults->setAlignment(Qt::AlignCenter);
    _noResults->hide();
    auto* headGroup = new QButtonGroup(this);
    headGroup->setExclusive(true);
    std::vector<shell::TabPageControl::Tab> tabs;
    for (const auto type :
         {SearchTypes::Default, SearchTypes::SorviPid, SearchTypes::Drawings, SearchTypes::Documents}) {
        auto* list = new SearchResultsController(type, _services, _tabs);
        // _lists and _heads grow in step in this loop; Head relies on equal indexes to find the
        // button of a list.
        _lists.push_back(list);
        tabsLayout->addWidget(list, 1);
        auto* head = new QToolButton(strip->Row());
        head->setObjectName(QString("SearchResultTab%1").arg(static_cast<int>(_heads.size())));
        head->setText(TabName(type));
        head->setAutoRaise(true);
        // Before the stretch the row ends in.
        heads->insertWidget(heads->count() - 1, head);
        headGroup->addButton(head);
        _heads.push_back(head);
        tabs.push_back({list, new shell::UiToggle(head), list});
        connect(list, &SearchResultsController::TabLabelChanged, this,
                [this, head, type](const QString& counts) { head->setText(TabName(type) + " " + counts); });
    }
    tabsLayout->addWidget(_noResults, 1);
    // The model's results are the page shown first.
    tabs.front().Head->SetIsOn(true);
    _tabPageControl = std::make_unique<shell::TabPageControl>(std::move(tabs), _noResults);
    _tabs->hide();

    connect(_input, &QLineEdit::returnPressed, this, [this] {
        if (HasValidInput(_input->text())) {
            StartSearch();
        }
    });
    connect(_input, &QLineEdit::textChanged, this, &SearchPanelController::OnTextChanged);
    connect(_searchButton, &QToolButton::clicked, this, &SearchPanelController::StartSearch);
    // One button has two jobs, chosen by the mode at the time of the click: it stops a running
    // search, or clears a finished one. SetMode hides it in the other modes.
    connect(_resetButton, &QToolButton::clicked, this, [this] {
        if (_mode == Mode::Searching) {
            Abort();
        } else if (_mode == Mode::Finished) {
            Reset();
        }
    });
    // The index fits _historyItems because RefreshHistory fills the drop-down and that vector in
    // the same order. `activated` reports a choice by the user, not a change made by code.
    connect(_historyDropdown, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        if (index < 0 || static_cast<std::size_t>(index) >= _historyItems.size()) {
            return;
        }
        // Held while it raises: the search it starts refills the history.
        const std::shared_ptr<SearchHistoryItem> item = _historyItems[static_cast<std::size_t>(index)];
        item->OnClicked.Invoke();
    });

    // Settings are optional: without them the history lasts as long as the panel.
    if (_settings != nullptr) {
        _history.Load(*_settings);
    }
    RefreshHistory();
    SetMode(Mode::Normal);
    OnTextChanged(_input->text());
}

SearchPanelController::~SearchPanelController() {
    // InstallSearchPanel may have offered it to the PDF viewer and the external interface.
    core::InstanceLocator::UnregisterInstance<ISearchInputItem>(this);
    // Makes the callbacks of searches that still run outdated before the members go.
    ++_generation;
    StoreHistory();
}

// Written after every search as well as at the end, so that a program that ends abruptly keeps it.
void SearchPanelController::StoreHistory() {
    if (_settings == nullptr) {
        return;
    }
    // The destructor calls this too, where an escaping exception would end the program. A failure
    // is logged, and the terms stay in memory.
    try {
        _history.Store(*_settings);
    } catch (const std::exception& e) {
        core::Logger().LogError(std::string("The search history cannot be saved: ") + e.what());
    }
}

QString SearchPanelController::TabName(SearchTypes type) const {
    switch (type) {
        case SearchTypes::Default:
            return SearchTerm("RightMenu/Search/TXT_TabModel");
        case SearchTypes::SorviPid:
            // Qt reads a single ampersand in a button's text as the mark of a shortcut key;
            // doubled, it is shown as a character. "A&B" becomes "A&&B" and appears as "A&B".
            return SearchTerm("RightMenu/Search/TXT_TabSorviPid").replace("&", "&&");
        case SearchTypes::Drawings:
            return SearchTerm("RightMenu/Search/TXT_TabDrawings");
        case SearchTypes::Documents:
            return SearchTerm("RightMenu/Search/TXT_TabDocuments");
        default:
            return {};
    }
}

// Null when no list has the type, so callers check the result.
SearchResultsController* SearchPanelController::List(SearchTypes type) const {
    const auto found =
        std::find_if(_lists.begin(), _lists.end(), [type](auto* l) { return l->SearchType() == type; });
    return found != _lists.end() ? *found : nullptr;
}

void SearchPanelController::StartSearch() {
    // SetMode and OnTextChanged compare the input with this text and hide the search button while
    // the two are equal.
    _startedText = _input->text();
    if (HasValidInput(_startedText)) {
        Search(_startedText);
    }
}

// Without a factory, or when a list fails to prepare, this returns before the mode changes.
// SearchFromPdfViewer, which resets the panel first, can therefore tell from _mode whether a run
// has begun.
void SearchPanelController::Search(const QString& text) {
    // The searches of the run before end here: each list's new manager replaces (and aborts) the old one,
    // and the old run's callbacks carry a generation that no longer counts.
    const std::uint64_t generation = ++_generation;
    _runningSearches = 0;
    const SearchManagerFactory* factory = _services.SearchManagers();
    if (factory == nullptr) {
        // No package is loaded yet: nothing to search.
        return;
    }
    try {
        for (auto* list : _lists) {
            list->OnSearchStart(*factory);
        }
    } catch (const std::exception& e) {
        core::Logger().LogError(std::string("The search cannot start: ") + e.what());
        return;
    }
    _tabPageControl->ResetTabs();
    _shownText = text;
    SetMode(Mode::Searching);
    // The searches start once the panel has shown its empty lists.
    QTimer::singleShot(0, this, [this, generation] { StartSubSearches(generation); });
    _history.AddSearchTerm(text.toStdString());
    RefreshHistory();
    StoreHistory();
}

// Runs from a queued timer, so another Search or a Reset may have come in between; the number then
// no longer matches and this start is dropped.
void SearchPanelController::StartSubSearches(std::uint64_t generation) {
    if (generation != _generation) {
        return;
    }
    UpdateProgress();
    _progress->show();
    _tabPageControl->RefreshTabState();
    _tabs->show();
    // Every search counts before the first starts, so that one that ends at once does not end the run.
    _runningSearches = static_cast<int>(std::count_if(
        _lists.begin(), _lists.end(), [](auto* list) { return list->SearchManager() != nullptr; }));
    for (auto* list : _lists) {
        StartSingleSearch(list, generation);
        // A search may call back while it is being started, and what follows from that can begin
        // another run or reset the panel. The remaining lists then no longer belong to this run.
        if (generation != _generation) {
            return;
        }
    }
    // OnFinishedSearch hides the bar when the last search ends, which can happen inside the loop
    // above. It is shown here only if a search is still counted.
    if (_runningSearches > 0) {
        _progress->show();
    }
    UpdateProgress();
}

// A list without a manager is skipped here and was not counted in _runningSearches either. The
// callbacks check two things: the QPointer covers a panel that is gone, the generation a run that
// has been replaced or reset.
void SearchPanelController::StartSingleSearch(SearchResultsController* list, std::uint64_t generation) {
    auto* manager = list->SearchManager();
    if (manager == nullptr) {
        return;
    }
    const QPointer<SearchPanelController> self(this);
    const auto current = [self, generation] { return self && self->_generation == generation; };
    manager->StartSearch(
        _shownText.toStdString(),
        [current, self, list](std::shared_ptr<SearchCategory> category) {
            if (current()) {
                // The click handler checks that the panel exists but not the generation, because
                // results can be clicked long after their run. ResultItemWasClicked goes by the
                // mode at the time of the click.
                list->OnRetrieveSearchResult(std::move(category), [self](int) {
                    if (self) {
                        self->ResultItemWasClicked();
                    }
                });
            }
        },
        [current, self, list] {
            if (current()) {
                self->OnFinishedSearch(list);
            }
        },
        [current, self, list](std::int32_t percent) {
            if (current()) {
                list->Progress = percent;
                self->UpdateProgress();
            }
        });
}

// Shows the mean over the lists, including those without a manager. Progress of 100, 50, 0 and 0
// gives 37.5 and shows 38; in the default rounding mode halves go to the even number, so 2.5 shows
// 2.
void SearchPanelController::UpdateProgress() {
    if (_lists.empty()) {
        return;
    }
    double sum = 0;
    for (const auto* list : _lists) {
        sum += list->Progress;
    }
    _progress->setValue(static_cast<int>(std::nearbyint(sum / static_cast<double>(_lists.size()))));
}

// The list is told of its end in any case, but the run ends only when the count drops from 1 to 0.
// With nothing counted the mode stays as it is, and the count cannot become negative.
void SearchPanelController::OnFinishedSearch(SearchResultsController* list) {
    list->OnFinishedSearch();
    if (_runningSearches <= 0) {
        return;
    }
    if (--_runningSearches == 0) {
        SetMode(Mode::Finished);
        _progress->hide();
        ShowOnlyTabsWithResults();
    }
}

void SearchPanelController::ShowOnlyTabsWithResults() {
    _tabPageControl->ShowOnlyTabsWithResults();
}

// Finds the button by the list's index and returns null for a list that is not one of this
// panel's.
QAbstractButton* SearchPanelController::Head(const SearchResultsController* list) const {
    const auto found = std::find(_lists.begin(), _lists.end(), list);
    return found != _lists.end() ? _heads[static_cast<std::size_t>(found - _lists.begin())] : nullptr;
}

// Leaves _generation alone, so the finish callbacks of the stopped searches still count down and
// bring the panel to Mode::Finished. Until then the input is read-only and the reset button
// hidden. The mode is set before the managers are told, so a callback that comes during
// AbortSearch already finds Aborted.
void SearchPanelController::Abort() {
    SetMode(Mode::Aborted);
    _progress->hide();
    for (auto* list : _lists) {
        if (auto* manager = list->SearchManager()) {
            manager->AbortSearch();
        }
    }
}

// Raising the generation silences the callbacks of the run before. Their finishes will no longer
// be counted, so the count is cleared here as well.
void SearchPanelController::Reset() {
    ++_generation;
    _runningSearches = 0;
    _input->clear();
    for (auto* list : _lists) {
        list->OnEndSearch();
    }
    _tabs->hide();
    _noResults->hide();
    _progress->hide();
    _shownText.clear();
    SetMode(Mode::Normal);
}

// Stops a running search before the reset, because Reset itself does not call AbortSearch.
void SearchPanelController::ClearResult() {
    _input->clear();
    if (_mode == Mode::Searching) {
        Abort();
    }
    Reset();
}

void SearchPanelController::SetInputText(const std::string& text) {
    _input->setText(QString::fromStdString(text));
}

// Clearing first takes the panel out of Mode::Searching, so the check after StartSearch is true
// only for a run begun here. Text that is not valid, or a missing factory, ends the method at that
// check.
void SearchPanelController::SearchFromPdfViewer(const std::string& text) {
    ClearResult();
    SetInputText(text);
    StartSearch();
    if (_mode != Mode::Searching) {
        return;
    }
    // The first model hit is focused when this run ends; a later run or a reset takes its place.
    const std::uint64_t generation = _generation;
    // Shared because the slot has to disconnect itself, while the handle exists only after connect
    // returns. A handle captured by value would still be the empty one.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(this, &SearchPanelController::ModeUpdated, this, [this, generation, connection] {
        // A different generation means the awaited run was replaced or reset, so the slot removes
        // itself without moving the focus.
        if (_generation != generation) {
            disconnect(*connection);
        } else if (_mode == Mode::Finished) {
            disconnect(*connection);
            if (SearchResultsController* models = List(SearchTypes::Default)) {
                models->FocusFirstResult();
            }
        }
    });
}

// Opening a result while others are still coming in stops the search; in the other modes a click
// changes nothing here.
void SearchPanelController::ResultItemWasClicked() {
    if (_mode == Mode::Searching) {
        Abort();
    }
}

// Validity decides whether the button is enabled; mode and text decide whether it is seen. Text
// equal to _startedText hides it, yet the Return key can still search for the same text again.
void SearchPanelController::OnTextChanged(const QString& text) {
    _searchButton->setEnabled(HasValidInput(text));
    _searchButton->setVisible((_mode == Mode::Normal || _mode == Mode::Finished) && text != _startedText);
}

// The input can be edited in Normal and Finished only. Tooltip and caption are set just for the
// two modes in which the reset button is visible.
void SearchPanelController::SetMode(Mode mode) {
    const bool editable = mode == Mode::Normal || mode == Mode::Finished;
    _searchButton->setVisible(editable && _input->text() != _startedText);
    _input->setReadOnly(!editable);
    _resetButton->setVisible(mode == Mode::Searching || mode == Mode::Finished);
    if (mode == Mode::Finished) {
        _resetButton->setToolTip(SearchTerm("RightMenu/Search/TT_ResetButtonFinished"));
        _resetButton->setText(QString::fromUtf16(ClearCaption));
    } else if (mode == Mode::Searching) {
        _resetButton->setToolTip(SearchTerm("RightMenu/Search/TT_ResetButtonSearching"));
        _resetButton->setText(QString::fromUtf16(BusyCaption));
    }
    // Stored before the signal, so that slots reading _mode see the new value. The signal is also
    // sent when the mode is set to what it already was.
    _mode = mode;
    emit ModeUpdated();
}

// Walks the terms backwards to list the newest first: a, b, c appears as c, b, a. Signals are
// blocked so that refilling the drop-down does not look like a change of its selection.
void SearchPanelController::RefreshHistory() {
    const QSignalBlocker block(_historyDropdown);
    _historyDropdown->clear();
    _historyItems.clear();
    for (auto term = _history.Terms.rbegin(); term != _history.Terms.rend(); ++term) {
        auto item = std::make_shared<SearchHistoryItem>();
        item->DisplayText = QString::fromStdString(*term);
        // The closure owns a copy of the text, because Search goes on to clear and rebuild both
        // the terms' entries and _historyItems.
        item->OnClicked.Subscribe([this, text = item->DisplayText] {
            _input->setText(text);
            Search(text);
            _historyDropdown->setCurrentIndex(-1);
        });
        _historyDropdown->addItem(item->DisplayText);
        _historyItems.push_back(std::move(item));
    }
    // A combo box makes the first entry added to an empty list current; -1 leaves none shown, so
    // the closed drop-down displays no term.
    _historyDropdown->setCurrentIndex(-1);
}

SearchHistoryDropdownResizer::SearchHistoryDropdownResizer(SearchPanelController& panel, QWidget& row,
                                                           QComboBox& dropdown)
    : QObject(&dropdown), _panel(&panel), _row(&row), _dropdown(&dropdown) {
    // The list's window is made with the view and stays for the life of the drop-down.
    _dropdown->view()->window()->installEventFilter(this);
}

bool SearchHistoryDropdownResizer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        // The drop-down places its list once it shows: the row's place is set after that.
        QMetaObject::invokeMethod(this, &SearchHistoryDropdownResizer::Resize, Qt::QueuedConnection);
        // A change of mode shows or hides the buttons beside the drop-down and can move it while
        // its list is open. The new place is therefore computed again, queued so that the row can
        // be laid out first. Hide ends the connection, so closed lists are not placed.
        _modeChanges = connect(_panel, &SearchPanelController::ModeUpdated, this, [this] {
            QMetaObject::invokeMethod(this, &SearchHistoryDropdownResizer::Resize, Qt::QueuedConnection);
        });
    } else if (event->type() == QEvent::Hide) {
        disconnect(_modeChanges);
    }
    // The events are only observed; the base class returns false, and the window handles them as
    // usual.
    return QObject::eventFilter(watched, event);
}

// Makes the list span from the row's left edge to the drop-down's right edge, just below it. If
// the drop-down starts at 260 in the row and is 40 wide, the width is 300; with its right edge at
// 900 on the screen, the list begins at 600. A queued call can arrive after the list has closed,
// hence the check for visibility.
void SearchHistoryDropdownResizer::Resize() {
    QWidget* list = _dropdown->view()->window();
    if (!list->isVisible()) {
        return;
    }
    const QPoint rowRight = _dropdown->mapToGlobal(QPoint(_dropdown->width(), _dropdown->height()));
    const int width = _dropdown->mapTo(_row, QPoint(_dropdown->width(), 0)).x();
    list->setGeometry(rowRight.x() - width, rowRight.y(), width, list->height());
}

}  // namespace qzr::attributes
