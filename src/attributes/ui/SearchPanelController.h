#pragma once

// The search panel: a search text runs at once through every result group (the 3D model, the P&ID
// sheets, the drawings and the documents), each group's hits fill its own result tab, and the texts
// searched are kept in a history in the stored settings. Each search carries a generation: starting one
// aborts the one before, whose late results and end report are dropped.

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "attributes/search/SearchCategory.h"
#include "attributes/search/SearchInputItem.h"
#include "attributes/ui/SearchPanelServices.h"
#include "core/messages/Event.h"
#include "shell/ui/TabPageControl.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QAbstractButton;
class QToolButton;

namespace qzr::platform {
class StoredSettings;
}

namespace qzr::attributes {

class SearchManagerFactory;
class SearchResultsController;
class SearchPanelController;

// Makes the open history list as wide as the whole search row (field, buttons and the history button) and
// hangs it under that row, right-aligned with the history button; while it is open it follows the row as
// the panel's mode shows or hides the row's buttons.
class SearchHistoryDropdownResizer final : public QObject {
public:
    SearchHistoryDropdownResizer(SearchPanelController& panel, QWidget& row, QComboBox& dropdown);
    void Resize();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SearchPanelController* _panel;
    QWidget* _row;
    QComboBox* _dropdown;
    QMetaObject::Connection _modeChanges;
};

// One entry of the history list: the text it shows and the notification raised when the user picks it
// (the panel then searches the text again). The list is the history drop-down; its rows stand for the
// items' select buttons.
struct SearchHistoryItem {
    QString DisplayText;
    core::Event<> OnClicked;
};

// The searched texts, oldest first, kept under "SearchHistory_0" ... in the stored settings.
class SearchHistoryController {
public:
    static constexpr const char* KeyPrefix = "SearchHistory_";
    static std::string Key(int index);

    explicit SearchHistoryController(int maxTermCount = 10) : MaxTermCount(maxTermCount) {}

    // Missing keys are skipped, so gaps close up.
    void Load(const platform::StoredSettings& settings);
    // Writes the terms under the first indexes and deletes the keys past them; saves when one was written.
    void Store(platform::StoredSettings& settings) const;
    // An equal term (case-sensitive) moves to the newest place; the oldest goes past MaxTermCount.
    void AddSearchTerm(const std::string& term);

    int MaxTermCount;
    std::vector<std::string> Terms;
};

class SearchPanelController : public QWidget, public ISearchInputItem {
    Q_OBJECT
public:
    enum class Mode : std::int32_t { Normal = 0, Typing = 1, Searching = 2, Aborted = 3, Finished = 4 };

    // The services' factory makes each group's manager anew for every search (none: no package is open,
    // nothing is searched); the settings hold the history (without them it lasts as long as the panel).
    SearchPanelController(SearchPanelServices services, platform::StoredSettings* settings,
                          QWidget* parent = nullptr);
    ~SearchPanelController() override;

    static bool HasValidInput(const QString& text) { return !text.isEmpty(); }

    void Search(const QString& text);
    void StartSearch() override;
    void Abort();
    void Reset();
    void ClearResult() override;
    void SetInputText(const std::string& text) override;
    void SearchFromPdfViewer(const std::string& text) override;
    void ResultItemWasClicked();

    Mode GetMode() const { return _mode; }
    std::uint64_t Generation() const { return _generation; }
    const std::vector<SearchResultsController*>& ResultLists() const { return _lists; }
    SearchResultsController* List(SearchTypes type) const;
    const SearchHistoryController& HistoryController() const { return _history; }
    QLineEdit* Input() const { return _input; }
    QToolButton* SearchButton() const { return _searchButton; }
    QToolButton* ResetButton() const { return _resetButton; }
    QComboBox* HistoryDropdown() const { return _historyDropdown; }
    // The row of the search field, its buttons and the history button.
    QWidget* SearchRow() const { return _searchRow; }
    // The result tabs: the strip of heads over the pages (the results lists and the no-results page).
    QWidget* Tabs() const { return _tabs; }
    shell::TabPageControl& TabPages() const { return *_tabPageControl; }
    // The head of a results list's tab.
    QAbstractButton* Head(const SearchResultsController* list) const;
    QProgressBar* ProgressBar() const { return _progress; }

signals:
    void ModeUpdated();

private:
    void SetMode(Mode mode);
    void StartSubSearches(std::uint64_t generation);
    void StartSingleSearch(SearchResultsController* list, std::uint64_t generation);
    void OnFinishedSearch(SearchResultsController* list);
    void UpdateProgress();
    void RefreshHistory();
    void OnTextChanged(const QString& text);
    void ShowOnlyTabsWithResults();
    QString TabName(SearchTypes type) const;

    SearchPanelServices _services;
    platform::StoredSettings* _settings;
    void StoreHistory();
    SearchHistoryController _history;
    // The entries of the history drop-down, newest first, as it shows them.
    std::vector<std::shared_ptr<SearchHistoryItem>> _historyItems;
    std::vector<SearchResultsController*> _lists;
    QLineEdit* _input;
    QToolButton* _searchButton;
    QToolButton* _resetButton;
    QComboBox* _historyDropdown;
    QWidget* _searchRow;
    SearchHistoryDropdownResizer* _historyResizer;
    QProgressBar* _progress;
    QWidget* _tabs;
    QWidget* _tabHeader = nullptr;
    std::vector<QAbstractButton*> _heads;
    std::unique_ptr<shell::TabPageControl> _tabPageControl;
    QLabel* _noResults;
    Mode _mode = Mode::Normal;
    QString _startedText;
    QString _shownText;
    int _runningSearches = 0;
    // Raised by every search start and reset; callbacks of an older one find it changed.
    std::uint64_t _generation = 0;
};

}  // namespace qzr::attributes
