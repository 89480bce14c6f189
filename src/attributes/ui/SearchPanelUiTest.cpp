// The search panel's widgets driven as a user drives them, over search managers that the test answers
// for: runs that overlap, markup in hits, the history in the stored settings, and the P&ID drawing filter.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QProgressBar>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "attributes/search/SearchInputItem.h"
#include "attributes/search/SearchManagerFactory.h"
#include "attributes/ui/AttributesUiInstaller.h"
#include "attributes/ui/SearchPanelController.h"
#include "attributes/ui/SearchPanelDock.h"
#include "attributes/ui/SearchResultsController.h"
#include "attributes/ui/SearchResultsNavigationController.h"
#include "attributes/ui/SearchTerms.h"
#include "attributes/ui/SorviPidSearchResultFilter.h"
#include "core/services/InstanceLocator.h"
#include "interaction/selection/Selection.h"
#include "model/elements/ElementStorage.h"
#include "model/elements/MasterElementStorage.h"
#include "platform/settings/StoredSettings.h"
#include "shell/ui/PagingDropdown.h"
#include "shell/ui/TriStateToggle.h"

namespace qzr::attributes {
namespace {

using model::elements::ElementIdentifier;
using model::elements::ElementSource;

// One search a manager was asked to run, with the callbacks the panel gave it.
struct SearchRun {
    // A run records one StartSearch call. The factory's list shares ownership of it with the
    // manager, so a test can still read it, and call its callbacks, after the panel has destroyed
    // that manager.
    SearchTypes Type = SearchTypes::None;
    std::string Text;
    SearchCategoryCallback Result;
    std::function<void()> Finished;
    ProgressCallback Progress;
    // AbortSearch sets this flag and the manager's destructor sets ManagerGone. The two are kept
    // apart because the reset button asks a running manager to abort, while a new search may
    // simply drop it.
    bool Aborted = false;
    bool ManagerGone = false;
    // Each non-null category the list made active is appended with its chosen value, so the size
    // counts activations. The value is empty when the category was activated without one.
    std::vector<std::pair<std::shared_ptr<SearchCategory>, std::optional<std::string>>> Activated;
    // The view and stepping requests the list made of its manager, in order.
    std::vector<std::string> Requests;
};

// Stands in for a group's search manager without searching: it files the text and the callbacks in
// a SearchRun and returns. The test then decides when hits, progress and the end arrive, and in
// which order, which is what makes overlapping runs reproducible.
class FakeManager final : public ISearchManager {
public:
    // The list of runs belongs to the factory and is held by reference, so the factory must still
    // exist whenever StartSearch is called. The type goes into each run so that a test can tell
    // the groups apart.
    FakeManager(SearchTypes type, std::vector<std::shared_ptr<SearchRun>>& runs) : _type(type), _runs(runs) {}
    ~FakeManager() override {
        // A manager destroyed before any StartSearch has no run to mark.
        if (_run) {
            _run->ManagerGone = true;
        }
    }
    bool AutoZoomActive() const override { return _autoZoom; }
    void SetAutoZoomActive(bool value) override {
        // Only a change is recorded; setting the present value again leaves no entry. The flag
        // starts false, so a "zoom off" among the requests proves that the list had switched auto
        // zoom on before.
        if (_run && value != _autoZoom) {
            _run->Requests.push_back(value ? "zoom on" : "zoom off");
        }
        _autoZoom = value;
    }
    std::int32_t CurrentElementIndex() const override { return -1; }
    // None of the callbacks is called from here, so for the panel the search goes on running until
    // the test calls Finished. A second start on the same manager would make a new run and leave
    // the earlier one in the list.
    void StartSearch(const std::string& text, SearchCategoryCallback result, std::function<void()> finished,
                     ProgressCallback progress) override {
        _run = std::make_shared<SearchRun>();
        _run->Type = _type;
        _run->Text = text;
        _run->Result = std::move(result);
        _run->Finished = std::move(finished);
        _run->Progress = std::move(progress);
        _runs.push_back(_run);
    }
    // Marks the run but does not report its end. The panel therefore stays in its aborted state
    // until the test calls Finished, as it would with a manager that needs time to stop.
    bool AbortSearch() override {
        if (_run) {
            _run->Aborted = true;
        }
        return true;
    }
    void EndSearch() override {}
    void SetActiveCategory(const std::shared_ptr<SearchCategory>& category,
                           const std::optional<std::string>& value) override {
        // A null category is not counted as an activation. For a real one the value is also
        // written into the category, an object shared with whoever reported or shows it, so they
        // see the same choice.
        if (_run && category) {
            _run->Activated.emplace_back(category, value);
            category->AttributeValue = value;
        }
    }
    void HighlightActiveCategory() override { Request("highlight"); }
    void ShowOnlyActiveCategory() override { Request("show only"); }
    void ShowHiddenObjects() override { Request("show all"); }
    void SelectActiveCategory() override {}
    void FocusPrevious() override { Request("previous"); }
    void FocusNext() override { Request("next"); }
    void FitSelection(const SearchResultItem&) override {}

private:
    // The order of the entries is the order of the calls, so a test can take the last entry as the
    // effect of its latest click. Calls before the first search have no run to go to and are
    // dropped.
    void Request(const char* request) {
        if (_run) {
            _run->Requests.emplace_back(request);
        }
    }

    SearchTypes _type;
    std::vector<std::shared_ptr<SearchRun>>& _runs;
    std::shared_ptr<SearchRun> _run;
    bool _autoZoom = false;
};

// Replaces just the making of managers: each one it creates files its runs into the same list,
// whatever its group. The base class gets the selection it asks for, but no search goes through
// it.
class FakeFactory final : public SearchManagerFactory {
public:
    explicit FakeFactory(interaction::Selection& selection) : SearchManagerFactory(selection, nullptr, {}) {}
    std::unique_ptr<ISearchManager> Create(SearchTypes type) const override {
        return std::make_unique<FakeManager>(type, Runs);
    }
    // Holds the runs of every search in the order they started. It is mutable because Create is
    // const and the panel sees the factory through a pointer to const, yet the managers made there
    // must add to the list.
    mutable std::vector<std::shared_ptr<SearchRun>> Runs;

    // Matches the whole text, case included, and keeps the start order, so index 0 is the group
    // started first. Two searches for the same text come back as one list of eight runs; a test
    // that repeats a text has to clear Runs in between.
    std::vector<std::shared_ptr<SearchRun>> RunsOf(const std::string& text) const {
        std::vector<std::shared_ptr<SearchRun>> found;
        for (const auto& run : Runs) {
            if (run->Text == text) {
                found.push_back(run);
            }
        }
        return found;
    }
};

// Builds one hit as a manager would report it: a category with its values and the elements behind
// each value. The values enter in the map's text order, and sortOrder is handed on to the
// category.
std::shared_ptr<SearchCategory> Category(const std::string& name, SearchTypes type,
                                         const std::map<std::string, std::vector<ElementIdentifier>>& values,
                                         std::int32_t sortOrder = 0) {
    SearchValueCollection collection(SearchMode::Standard);
    for (const auto& [value, elements] : values) {
        collection[value].AddRange(elements);
    }
    auto category = std::make_shared<SearchCategory>(name, std::move(collection), sortOrder, type, false);
    // Set for P&ID categories alone, whose hits the panel can filter by drawing.
    category->HasMultipleInnerCollections = type == SearchTypes::SorviPid;
    return category;
}

// The values P-0, P-1, ... of `count` elements, one each.
std::map<std::string, std::vector<ElementIdentifier>> NumberedValues(int count) {
    std::map<std::string, std::vector<ElementIdentifier>> values;
    for (int i = 0; i < count; ++i) {
        // Element ids start at 1, so P-0 holds element 1 and P-11 element 12. The map orders by
        // text, which puts P-10 and P-11 before P-2; the first two values are P-0 and P-1 either
        // way.
        values["P-" + std::to_string(i)].push_back(ElementIdentifier(i + 1, ElementSource::ThreeD));
    }
    return values;
}

// The panel installed in its dock on the right of a main window 1000 px wide, beside a stand-in for the
// 3D view, shown.
struct DockedPanel {
    // The getter has to be replaced before the installation is made, since the services are moved
    // into the panel there. The lambda keeps a shared pointer, so the factory lives at least as
    // long as the getter.
    explicit DockedPanel(const std::shared_ptr<FakeFactory>& factory) {
        Window.setCentralWidget(View);
        SearchPanelServices services = OpenModelSearchPanelServices();
        services.SearchManagers = [factory]() -> const SearchManagerFactory* { return factory.get(); };
        Installation = std::make_unique<SearchPanelInstallation>(Window, std::move(services));
        // The installation only creates the dock, hidden; giving it a place in the window is the
        // caller's job. Installation->Show then comes after the window is shown, since it also
        // moves the keyboard focus into the search field.
        Window.addDockWidget(Qt::RightDockWidgetArea, &Installation->Dock());
        Window.resize(1000, 700);
        Window.show();
        Installation->Show();
    }

    // Members are destroyed from the last to the first, so the installation goes while the window
    // still exists, which it needs to take its action off the window. The view and the dock are
    // children of the window and go with it.
    QMainWindow Window;
    QWidget* View = new QWidget(&Window);
    std::unique_ptr<SearchPanelInstallation> Installation;
};

// Gives each test a Qt application, a selection, a settings file in a folder of its own and a
// factory of fake managers. Tests normally make a panel with MakePanel, start a search with
// TypeAndSearch and then play the managers' part through the factory's runs.
class SearchPanelTest : public ::testing::Test {
protected:
    SearchPanelTest()
        : _folder(std::filesystem::temp_directory_path() /
                  ("qzr-search-panel-" + std::to_string(::getpid()))) {
        // The folder name carries the process id, so test processes running side by side do not
        // share settings. Ids get reused, so a folder left over from an earlier process is emptied
        // first; otherwise its history would show up in the new panel.
        std::filesystem::remove_all(_folder);
        std::filesystem::create_directories(_folder);
        // Replaces whatever rights the umask left with full access for the owner and none for
        // others.
        std::filesystem::permissions(_folder, std::filesystem::perms::owner_all);
        Settings = std::make_shared<platform::StoredSettings>(_folder / "settings.json");
        Factory = std::make_shared<FakeFactory>(*_selection);
    }
    ~SearchPanelTest() override { std::filesystem::remove_all(_folder); }

    // Makes a panel without a dock, for tests that need only its widgets. The panel gets a plain
    // pointer to the fixture's settings, so it must go before the fixture does; as a local of the
    // test body it does. Panels made one after the other share the stored history.
    std::unique_ptr<SearchPanelController> MakePanel() {
        // The program's getters, with the test's factory.
        SearchPanelServices services = OpenModelSearchPanelServices();
        services.SearchManagers = [factory = Factory]() -> const SearchManagerFactory* {
            return factory.get();
        };
        auto panel = std::make_unique<SearchPanelController>(std::move(services), Settings.get());
        panel->resize(400, 600);
        panel->show();
        return panel;
    }
    // Enters the text key by key and presses Return, so the search goes through the field's own
    // handling rather than a direct call. Pending events are processed before it returns, so runs
    // started from the event loop are in the factory when a test looks for them.
    static void TypeAndSearch(SearchPanelController& panel, const QString& text) {
        panel.Input()->clear();
        QTest::keyClicks(panel.Input(), text);
        QTest::keyClick(panel.Input(), Qt::Key_Return);
        QApplication::processEvents();
    }
    // Reports the end of each run in list order, whether or not it was aborted or ended before.
    // Reports of an older search do no harm to the present one, since the panel drops them by
    // their generation.
    static void FinishAll(const std::vector<std::shared_ptr<SearchRun>>& runs) {
        for (const auto& run : runs) {
            run->Finished();
        }
    }

    // QApplication keeps references to the argument count and vector for its whole life, so these
    // three are declared ahead of it and outlive it. The name takes 23 characters and the closing
    // zero, which fills the array exactly.
    int _argc = 1;
    char _name[24] = "qzr_attributes_ui_tests";
    char* _argv[2] = {_name, nullptr};
    QApplication _application{_argc, _argv};
    std::filesystem::path _folder;
    // Declared before the factory, which is built on this selection, and so destroyed after it.
    interaction::ScopedSelection _selection;
    std::shared_ptr<platform::StoredSettings> Settings;
    std::shared_ptr<FakeFactory> Factory;
};

// Two searches overlap here: the second starts while all four runs of the first are open. The
// callbacks of the first are then called on purpose after it was replaced, and neither the list,
// the progress bar nor the mode may react.
TEST_F(SearchPanelTest, ANewSearchAbortsTheRunningOneAndItsLateResultsNeverLand) {
    auto panel = MakePanel();
    TypeAndSearch(*panel, "pump");
    const auto first = Factory->RunsOf("pump");
    ASSERT_EQ(first.size(), 4u);  // model, P&ID, drawings, documents
    EXPECT_EQ(panel->GetMode(), SearchPanelController::Mode::Searching);
    first[0]->Result(
        Category("Type", SearchTypes::Default, {{"Pump", {ElementIdentifier(1, ElementSource::ThreeD)}}}));
    auto* model = panel->List(SearchTypes::Default);
    // Hits show as they arrive; the list does not wait for the run to end.
    EXPECT_EQ(model->ItemCount(), 1);

    // A history entry searches at once while the first still runs.
    ASSERT_EQ(panel->HistoryDropdown()->count(), 1);
    panel->Input()->setReadOnly(false);
    panel->Input()->setText("valve");
    panel->Search("valve");
    QApplication::processEvents();
    const auto second = Factory->RunsOf("valve");
    ASSERT_EQ(second.size(), 4u);
    for (const auto& run : first) {
        // The new search destroyed the old managers. Their callbacks can still be called below
        // only because the runs are shared with this test.
        EXPECT_TRUE(run->ManagerGone);
    }
    EXPECT_EQ(model->ItemCount(), 0);

    // The first run reports late: nothing of it lands, and its end reports end nothing.
    first[0]->Result(
        Category("Tag", SearchTypes::Default, {{"P-1", {ElementIdentifier(2, ElementSource::ThreeD)}}}));
    first[0]->Progress(100);
    FinishAll(first);
    EXPECT_EQ(model->ItemCount(), 0);
    EXPECT_EQ(panel->GetMode(), SearchPanelController::Mode::Searching);
    // The late report of 100 would have moved the bar to 25 had it been counted.
    EXPECT_EQ(panel->ProgressBar()->value(), 0);

    second[0]->Result(
        Category("Type", SearchTypes::Default, {{"Valve", {ElementIdentifier(3, ElementSource::ThreeD)}}}));
    second[0]->Progress(100);
    // The bar shows the mean of the four groups: (100 + 0 + 0 + 0) / 4 = 25.
    EXPECT_EQ(panel->ProgressBar()->value(), 25);
    // Three of the four groups have ended, which must not finish the search; the mode changes with
    // the last one.
    FinishAll({second[0], second[1], second[2]});
    EXPECT_EQ(panel->GetMode(), SearchPanelController::Mode::Searching);
    second[3]->Finished();
    EXPECT_EQ(panel->GetMode(), SearchPanelController::Mode::Finished);
    ASSERT_EQ(model->ItemCount(), 1);
    // The number in brackets counts the values of the category, here the single value Valve. The
    // earlier hit for Pump is gone, so the list holds this one item.
    EXPECT_EQ(model->Item(0).Label.toStdString(), "Type (1)");
    // Only the tab with results keeps its head, and its page is the one shown.
    const auto& lists = panel->ResultLists();
    EXPECT_TRUE(panel->Head(lists[0])->isVisibleTo(panel.get()));
    // Index 0 is the model group, the only one that was given a hit. isVisibleTo asks whether a
    // widget would be seen when the panel is shown, so the answer does not depend on the state of
    // the window itself.
    for (std::size_t i = 1; i < lists.size(); ++i) {
        EXPECT_FALSE(panel->Head(lists[i])->isVisibleTo(panel.get())) << i;
        EXPECT_FALSE(lists[i]->isVisibleTo(panel.get())) << i;
    }
    EXPECT_TRUE(lists[0]->isVisibleTo(panel.get()));
    EXPECT_FALSE(panel->findChild<QLabel*>("SearchNoResults")->isVisibleTo(panel.get()));
    EXPECT_EQ(panel->HistoryDropdown()->itemText(0), "valve");
    EXPECT_EQ(panel->HistoryDropdown()->itemText(1), "pump");
}

// Follows the one button through its two meanings: during a search it aborts, and once the search
// has finished it clears the text and the results. In between, while the aborted runs still have
// to report, it is hidden.
TEST_F(SearchPanelTest, TheResetButtonAbortsWhileSearchingAndClearsWhenFinished) {
    auto panel = MakePanel();
    // An empty input starts nothing; a blank one is a search.
    QTest::keyClick(panel->Input(), Qt::Key_Return);
    EXPECT_TRUE(Factory->Runs.empty());
    // Input counts as valid when it is not empty, and it is not trimmed, so a single space is
    // searched in all four groups.
    TypeAndSearch(*panel, " ");
    ASSERT_EQ(Factory->Runs.size(), 4u);
    ASSERT_TRUE(panel->ResetButton()->isVisible());
    panel->ResetButton()->click();
    EXPECT_EQ(panel->GetMode(), SearchPanelController::Mode::Aborted);
    for (const auto& run : Factory->Runs) {
        EXPECT_TRUE(run->Aborted);
    }
    EXPECT_FALSE(panel->ResetButton()->isVisible());
    // Aborted runs still owe their end reports. Only when all four have come does the mode go from
    // Aborted to Finished, which brings the button back.
    FinishAll(Factory->Runs);
    EXPECT_EQ(panel->GetMode(), SearchPanelController::Mode::Finished);
    // Nothing found: the no-results page instead of the tabs' heads and pages.
    for (const auto* list : panel->ResultLists()) {
        EXPECT_FALSE(panel->Head(list)->isVisible());
        EXPECT_FALSE(list->isVisible());
    }
    EXPECT_TRUE(panel->findChild<QLabel*>("SearchNoResults")->isVisible());
    panel->ResetButton()->click();
    EXPECT_EQ(panel->GetMode(), SearchPanelController::Mode::Normal);
    EXPECT_TRUE(panel->Input()->text().isEmpty());
}

// The category name and the value look like HTML and an entity. They must reach the manager
// unchanged but be escaped in the selection info, which would otherwise be able to render them as
// markup.
TEST_F(SearchPanelTest, MarkupInAHitIsShownAsText) {
    auto panel = MakePanel();
    TypeAndSearch(*panel, "x");
    const auto runs = Factory->RunsOf("x");
    runs[0]->Result(Category("<b>Tag</b>", SearchTypes::Default,
                             {{"<img src=x>&amp;", {ElementIdentifier(1, ElementSource::ThreeD)}}}));
    FinishAll(runs);
    auto* model = panel->List(SearchTypes::Default);
    QListView* view = model->View();
    // Item views take their mouse events on the viewport, so the click goes there, at the middle
    // of the first row.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(0, 0)).center());
    ASSERT_EQ(runs[0]->Activated.size(), 1u);
    // The value dropdown picks the value.
    ASSERT_EQ(model->ValueDropdown()->count(), 1);
    QTest::keyClick(model->ValueDropdown(), Qt::Key_Down);
    ASSERT_EQ(runs[0]->Activated.size(), 2u);
    // The manager gets the raw value; escaping belongs to the display alone.
    EXPECT_EQ(runs[0]->Activated.back().second, "<img src=x>&amp;");
    const QString info = model->SelectionInfo()->text();
    EXPECT_TRUE(info.contains("&lt;b&gt;Tag&lt;/b&gt;")) << info.toStdString();
    // Each special character is escaped once, the ampersand included: the text <img src=x>&amp;
    // becomes &lt;img src=x&gt;&amp;amp; and so is shown exactly as it was found.
    EXPECT_TRUE(info.contains("&lt;img src=x&gt;&amp;amp;")) << info.toStdString();
    EXPECT_FALSE(info.contains("<b>"));
    EXPECT_FALSE(info.contains("<img"));
}

TEST_F(SearchPanelTest, TheFirstInstalledPanelIsTheSearchInputWhileItLives) {
    auto first = std::make_unique<QWidget>();
    auto second = std::make_unique<QWidget>();
    auto one = InstallSearchPanel(*first, OpenModelSearchPanelServices());
    auto two = InstallSearchPanel(*second, OpenModelSearchPanelServices());
    // The second installation does not replace the first as the registered search input.
    EXPECT_EQ(core::InstanceLocator::Resolve<ISearchInputItem>(), &one->Panel());
    // The dock and its panel go with their window.
    one.reset();
    // The installation has to go before its window, because its destructor removes an action from
    // that window. Deleting the window then deletes the dock and the panel in it.
    first.reset();
    // The second panel is still alive here, yet it does not take over: it was not registered when
    // it was installed, and nothing registers it later.
    EXPECT_EQ(core::InstanceLocator::Resolve<ISearchInputItem>(), nullptr);
    two.reset();
    second.reset();
}

TEST_F(SearchPanelTest, ThePdfViewerSearchesItsTextAndTheFirstModelHitIsFocusedWhenTheRunEnds) {
    auto panel = MakePanel();
    // As InstallSearchPanel offers it.
    core::InstanceLocator::RegisterInstance<ISearchInputItem>(panel.get(), false);
    TypeAndSearch(*panel, "old");
    auto* input = core::InstanceLocator::Resolve<ISearchInputItem>();
    input->SearchFromPdfViewer("P-101");
    EXPECT_EQ(panel->Input()->text(), "P-101");
    // The mode is already Searching before any event is processed; the runs are looked for only
    // after the event loop has had its turn.
    EXPECT_EQ(panel->GetMode(), SearchPanelController::Mode::Searching);
    QApplication::processEvents();
    const auto runs = Factory->RunsOf("P-101");
    ASSERT_EQ(runs.size(), 4u);
    for (const auto& run : Factory->RunsOf("old")) {
        // Either way of ending the old search is accepted: its manager was asked to abort, or was
        // destroyed.
        EXPECT_TRUE(run->Aborted || run->ManagerGone);
    }
    for (const auto& run : runs) {
        if (run->Type == SearchTypes::Default) {
            run->Result(Category("Tag", SearchTypes::Default,
                                 {{"P-101", {ElementIdentifier(1, ElementSource::ThreeD)}}}));
            // Nothing is focused before the run has ended.
            EXPECT_TRUE(run->Activated.empty());
        }
    }
    FinishAll(runs);
    EXPECT_EQ(panel->GetMode(), SearchPanelController::Mode::Finished);
    for (const auto& run : runs) {
        // Exactly one activation falls to the model group and none to the other three, so the
        // focus is set once, at the end of the search and not for each group that ends.
        EXPECT_EQ(run->Activated.size(), run->Type == SearchTypes::Default ? 1u : 0u);
    }
    panel.reset();
    // The panel was destroyed while registered, and the locator must not hand out a pointer to it
    // afterwards.
    EXPECT_EQ(core::InstanceLocator::Resolve<ISearchInputItem>(), nullptr);
}

TEST_F(SearchPanelTest, AQueryOfTheExternalInterfaceFallsBackToASearchForItsValuesOnlyWhenItFoundNothing) {
    auto panel = MakePanel();
    // Builds a command from a condition and an optional combine mode; without a mode the field
    // stays unset, which is a case of its own in the table below.
    const auto command = [](std::string condition, std::optional<std::string> mode) {
        shared::ApiModel::ApiCommandMessage message;
        message.Condition = std::move(condition);
        message.ConditionCombineMode = std::move(mode);
        return message;
    };
    struct Case {
        shared::ApiModel::ApiCommandMessage Command;
        std::string Text;
    };
    // The search text consists of the values of the condition, joined by | for OR and by & for AND
    // or no mode. The mode is read without regard to case, and "2" counts as OR. A part without a
    // value leaves an empty place, so Name=P-101&Task&Kind=Pump gives P-101||Pump, while a CMD!
    // part is left out altogether.
    const Case cases[] = {
        {command("Name=P-101&Task=A1", "OR"), "P-101|A1"},
        {command("Name=P-101&Task=A1", "or"), "P-101|A1"},
        {command("Name=P-101&Task=A1", "2"), "P-101|A1"},
        {command("Name=P-101&Task=A1", "AND"), "P-101&A1"},
        {command("Name=P-101&Task=A1", std::nullopt), "P-101&A1"},
        {command("Name=P-101&Task&Kind=Pump", "Or"), "P-101||Pump"},
        {command("Name=P-101&CMD!Color=#FF0000", std::nullopt), "P-101"},
        {command("", std::nullopt), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SearchInputUtils::FallbackSearchText(c.Command), c.Text)
            << c.Command.Condition.value_or("");
    }

    // A query that found something: the values stand in the input, not searched, the old hits gone.
    TypeAndSearch(*panel, "old");
    FinishAll(Factory->RunsOf("old"));
    // The last argument says whether the query came back without a hit. With false the text is
    // only placed in the input and the panel returns to Normal; with true, as in the second call,
    // the same step also starts a search.
    SearchInputUtils::SetSearchFallback(*panel, nullptr, command("Name=P-101&Task=A1", "OR"), false);
    EXPECT_EQ(panel->Input()->text(), "P-101|A1");
    EXPECT_EQ(panel->GetMode(), SearchPanelController::Mode::Normal);
    EXPECT_TRUE(Factory->RunsOf("P-101|A1").empty());
    // A query without a hit searches them.
    SearchInputUtils::SetSearchFallback(*panel, nullptr, command("Name=P-101&Task=A1", "AND"), true);
    EXPECT_EQ(panel->Input()->text(), "P-101&A1");
    EXPECT_EQ(panel->GetMode(), SearchPanelController::Mode::Searching);
    QApplication::processEvents();
    EXPECT_EQ(Factory->RunsOf("P-101&A1").size(), 4u);
}

// Checks where the drop-down list really appears on the screen, so the panel has to be exposed
// first; before that its global position is not settled.
TEST_F(SearchPanelTest, TheOpenHistoryIsAsWideAsTheSearchRowAndHangsUnderIt) {
    auto panel = MakePanel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    TypeAndSearch(*panel, "pump");
    FinishAll(Factory->Runs);
    QComboBox* history = panel->HistoryDropdown();
    // A finished search has put one entry into the history; without one there would be no list to
    // measure.
    ASSERT_EQ(history->count(), 1);
    // Without this difference in width the test would prove nothing, since a list as wide as its
    // own button would already match the row.
    ASSERT_LT(history->width() * 2, panel->SearchRow()->width())
        << "the history button is narrower than its row";
    QTest::mouseClick(history, Qt::LeftButton);
    // The list opens in a top-level window of its own, so its geometry is in screen coordinates.
    // The row and the lower edge of the button are mapped to the same coordinates before they are
    // compared.
    QWidget* list = history->view()->window();
    const QRect row(panel->SearchRow()->mapToGlobal(QPoint(0, 0)), panel->SearchRow()->size());
    const int below = history->mapToGlobal(QPoint(0, history->height())).y();
    // The popup may be placed and resized in several steps, so the wanted geometry is polled for
    // up to ten seconds instead of being read once.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QRect shown = list->geometry();
            return list->isVisible() && shown.width() == row.width() && shown.right() == row.right() &&
                   shown.top() == below;
        },
        10000))
        << "the list shows at " << list->geometry().x() << "," << list->geometry().y() << " "
        << list->geometry().width() << " wide; the row is " << row.x() << "," << row.y() << " " << row.width()
        << " wide";
    history->hidePopup();
}

// The results of a search come into the panel without the tab heads widening it: the heads scroll, the
// dock grows at most to what a results page needs, and the 3D view beside it keeps its room.
TEST_F(SearchPanelTest, TheResultTabHeadsScrollRatherThanWidenTheDockAndNarrowTheView) {
    DockedPanel docked(Factory);
    QMainWindow& window = docked.Window;
    QWidget* view = docked.View;
    SearchPanelInstallation& installation = *docked.Installation;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    SearchPanelController& panel = installation.Panel();
    QApplication::processEvents();
    const int windowWidth = window.width();
    TypeAndSearch(panel, "pump");
    const auto runs = Factory->RunsOf("pump");
    ASSERT_EQ(runs.size(), 4u);
    // With 1200 values in each group all four heads stay in use and their labels carry large
    // counts, which makes the strip want much more width than the dock has.
    const auto many = NumberedValues(1200);
    runs[0]->Result(Category("Tag", SearchTypes::Default, many));
    runs[1]->Result(Category("Tag", SearchTypes::SorviPid, many));
    runs[2]->Result(Category("Tag", SearchTypes::Drawings, many));
    runs[3]->Result(Category("Tag", SearchTypes::Documents, many));
    const auto& lists = panel.ResultLists();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(lists.begin(), lists.end(), [&](const auto* list) {
                return panel.Head(list)->isVisible() && list->ItemCount() > 0;
            });
        },
        10000));
    QApplication::processEvents();
    // Together the heads are wider than the dock: they scroll instead of widening it. The dock grows
    // no wider than a results page needs, and the view keeps the rest of the window.
    int heads = 0;
    // Adds up the widths the heads ask for, which is the room the strip would need if it did not
    // scroll.
    for (const auto* list : lists) {
        heads += panel.Head(list)->sizeHint().width();
    }
    // Checked twice, with the results in place and again after the search has finished, because
    // the end of a search changes which tabs are shown and could start another layout.
    const auto roomLeft = [&] {
        EXPECT_LT(installation.Dock().width(), heads);
        EXPECT_EQ(window.width(), windowWidth);
        EXPECT_GT(view->width(), windowWidth / 2) << "the 3D view keeps its room";
    };
    roomLeft();
    FinishAll(runs);
    QApplication::processEvents();
    roomLeft();
    // The heads that do not fit come into sight through the strip's arrow (the strip scrolls by its own
    // steps, a click at a time).
    QAbstractButton* last = panel.Head(lists.back());
    auto* forward = panel.findChild<QToolButton*>("TabStripForward");
    ASSERT_NE(forward, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return forward->isVisible(); }, 10000));
    const QWidget* strip = panel.findChild<QWidget*>("TabStripScroll");
    // Maps the last head into the strip's coordinates, which Qt allows because the strip is an
    // ancestor of it. A partly visible head counts as seen.
    const auto seen = [&] {
        const QRect shown(last->mapTo(strip, QPoint(0, 0)), last->size());
        return strip->rect().intersects(shown);
    };
    // The last head must start out of sight, or the clicks on the arrow would show nothing.
    EXPECT_FALSE(seen());
    // The limit of 20 clicks ends the loop even if the strip does not move; the check after it
    // then fails instead of the test hanging.
    for (int i = 0; i < 20 && !seen(); ++i) {
        QTest::mouseClick(forward, Qt::LeftButton);
    }
    EXPECT_TRUE(seen());
}

// In a dock at its least width the first results change nothing of the window's layout: the footer's
// buttons go on to a second row rather than widen the dock, so the 3D view beside it keeps its size, and
// each of them is in sight and does its work when clicked.
TEST_F(SearchPanelTest, InANarrowDockTheFooterWrapsAndTheFirstResultsKeepTheViewsSize) {
    DockedPanel docked(Factory);
    QMainWindow& window = docked.Window;
    const QWidget* view = docked.View;
    SearchPanelInstallation& installation = *docked.Installation;
    QDockWidget& dock = installation.Dock();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // A width of 1 cannot be granted, so the layout gives the dock its least width, whatever that
    // is with the present fonts and style.
    window.resizeDocks({&dock}, {1}, Qt::Horizontal);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dock.width() <= dock.minimumSizeHint().width(); }, 10000));
    const QSize viewSize = view->size();
    const int dockWidth = dock.width();
    SearchPanelController& panel = installation.Panel();
    SearchResultsController* list = panel.ResultLists().front();
    SearchResultsNavigationController* footer = list->Footer();
    // The precondition of the whole test: if the buttons fitted on one row, nothing would have to
    // wrap.
    ASSERT_LT(dockWidth, footer->sizeHint().width()) << "the footer's buttons do not fit on one row";

    TypeAndSearch(panel, "pump");
    const auto runs = Factory->RunsOf("pump");
    ASSERT_EQ(runs.size(), 4u);
    runs[0]->Result(Category("Tag", SearchTypes::Default, NumberedValues(12)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->ItemCount() > 0 && footer->isVisible(); }, 10000));
    // Compares with the sizes taken before the search. It runs after each step that could trigger
    // a new layout, and the text names the step that failed.
    const auto unchanged = [&](const char* when) {
        EXPECT_EQ(view->width(), viewSize.width()) << when;
        EXPECT_EQ(view->height(), viewSize.height()) << when;
        EXPECT_EQ(dock.width(), dockWidth) << when;
    };
    unchanged("the first results");
    FinishAll(runs);
    QApplication::processEvents();
    unchanged("the search finished");

    // A click on the category selects it and makes the footer's buttons usable.
    QListView* items = list->View();
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {},
                      items->visualRect(items->model()->index(0, 0)).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return footer->NextButton()->isEnabled(); }, 10000));
    QApplication::processEvents();
    unchanged("a category selected");
    // Taller than a single button means that the footer has taken a second row.
    EXPECT_GT(footer->height(), footer->NextButton()->height()) << "two rows of buttons";
    // Describes what one click must cause. The group buttons have a null request, since they make
    // another value active instead of sending a request; the others are checked by the request
    // they send.
    struct Case {
        QToolButton* button;
        const char* request;
        std::optional<std::string> value;  // the value the list made active, for the group buttons
    };
    SearchRun& run = *runs[0];
    // The order matters, as each click starts from the state the one before left. The
    // previous-group button makes P-0 active and the next-group button goes on to P-1. Highlight
    // comes before show-only, and switching show-only on takes highlight off again. Auto zoom is
    // on at the start, so its click turns it off.
    for (const Case& c :
         {Case{footer->PreviousGroupButton(), nullptr, "P-0"}, Case{footer->PreviousButton(), "previous", {}},
          Case{footer->NextButton(), "next", {}}, Case{footer->NextGroupButton(), nullptr, "P-1"},
          Case{footer->Highlight(), "highlight", {}}, Case{footer->FilterSelection(), "show only", {}},
          Case{footer->AutoZoom(), "zoom off", {}}}) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        const QRect shown(c.button->mapTo(&dock, QPoint(0, 0)), c.button->size());
        EXPECT_TRUE(c.button->isVisible());
        // The button must lie wholly inside the dock; one cut off at the edge would still count as
        // visible for Qt.
        EXPECT_TRUE(dock.rect().contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width()
                                                 << " wide in a dock " << dock.width() << " wide";
        // The counts taken before the click prove that this click added an entry. They may grow by
        // more than one, because one toggle can switch off another, so only the last entry is
        // compared.
        const auto requests = run.Requests.size();
        const auto activated = run.Activated.size();
        QTest::mouseClick(c.button, Qt::LeftButton);
        if (c.request != nullptr) {
            ASSERT_GT(run.Requests.size(), requests);
            EXPECT_EQ(run.Requests.back(), c.request);
        } else {
            ASSERT_GT(run.Activated.size(), activated);
            EXPECT_EQ(run.Activated.back().second, c.value);
        }
    }
    unchanged("every footer button clicked");
}

// A reset gives up only the width the dock took during the search: dragged wider before it, the dock
// keeps that width through a reset while no search is shown (the PDF viewer's and the external
// interface's searches clear the panel before they search), and the 3D view keeps its size; dragged
// wider for the results, it is as wide again as when the search began once the search is reset.
TEST_F(SearchPanelTest, AResetGivesUpOnlyTheWidthTheDockTookDuringTheSearch) {
    DockedPanel docked(Factory);
    QMainWindow& window = docked.Window;
    const QWidget* view = docked.View;
    QDockWidget& dock = docked.Installation->Dock();
    SearchPanelController& panel = docked.Installation->Panel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const int own = dock.sizeHint().width();
    // Stands for a user dragging the border. The layout need not grant the exact width, so up to
    // 20 pixels less is accepted, and the test goes on with the width the dock really got.
    const auto dragTo = [&](int width) {
        window.resizeDocks({&dock}, {width}, Qt::Horizontal);
        return QTest::qWaitFor([&] { return dock.width() >= width - 20; }, 10000);
    };
    ASSERT_TRUE(dragTo(own + 200)) << dock.width();
    const int wide = dock.width();
    const int viewWidth = view->width();

    // No search is shown, so the mode was Normal before and stays so; the dock's handler changes
    // the width only on the way back from another mode to Normal.
    panel.ClearResult();
    // The layout a reset asks for is applied with the events it posts.
    QApplication::sendPostedEvents();
    QApplication::processEvents();
    EXPECT_EQ(dock.width(), wide);
    EXPECT_EQ(view->width(), viewWidth);

    // As the mode leaves Normal, the dock's handler notes the present width as the one to go back
    // to. Later mode changes within the same search do not overwrite it.
    TypeAndSearch(panel, "pump");
    FinishAll(Factory->RunsOf("pump"));
    ASSERT_EQ(panel.GetMode(), SearchPanelController::Mode::Finished);
    EXPECT_EQ(dock.width(), wide) << "the search keeps the width";
    ASSERT_TRUE(dragTo(wide + 150)) << dock.width();
    QTest::mouseClick(panel.ResetButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dock.width() == wide; }, 10000))
        << dock.width() << " after the reset of the search, " << wide << " when it began";
    // The window kept its size, so the width the dock gave up goes back to the view.
    EXPECT_EQ(view->width(), viewWidth);
}

TEST_F(SearchPanelTest, PickingAHistoryEntrySearchesItsTextAgain) {
    auto panel = MakePanel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    TypeAndSearch(*panel, "pump");
    FinishAll(Factory->Runs);
    TypeAndSearch(*panel, "valve");
    // The list still holds the ended runs of the first search, so they report their end a second
    // time; the panel drops those as belonging to an older generation.
    FinishAll(Factory->Runs);
    QComboBox* history = panel->HistoryDropdown();
    ASSERT_EQ(history->count(), 2);
    // Forgets the first search for the same text, so that a run found for "pump" below can only
    // come from picking the entry.
    Factory->Runs.clear();
    QTest::mouseClick(history, Qt::LeftButton);
    QAbstractItemView* list = history->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 10000));
    // The older entry, second in the list, chosen with the keyboard; its search refills the history while
    // the pick is handled.
    list->setCurrentIndex(list->model()->index(1, 0));
    QTest::keyClick(list, Qt::Key_Return);
    // Two things are awaited: the new search has started its runs, and the list has closed.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !Factory->RunsOf("pump").empty() && !list->isVisible(); }, 10000));
    EXPECT_EQ(panel->Input()->text(), "pump");
    // The box keeps no current entry after a pick, so it goes on looking like a button.
    EXPECT_EQ(history->currentIndex(), -1);
    EXPECT_EQ(history->itemText(0), "pump") << "the picked text is the newest again";
}

TEST_F(SearchPanelTest, TheHistoryKeepsTenTermsInTheStoredSettingsAndClosesGaps) {
    // Index 1 is left out on purpose. Loading skips the missing key, so the history starts with
    // two terms, "oldest" and "newer".
    Settings->SetString("SearchHistory_0", "oldest");
    Settings->SetString("SearchHistory_2", "newer");
    {
        auto panel = MakePanel();
        ASSERT_EQ(panel->HistoryDropdown()->count(), 2);
        EXPECT_EQ(panel->HistoryDropdown()->itemText(0), "newer");
        // With the two stored terms the history is full at "term 7". "term 8" then pushes out
        // "oldest", "term 9" pushes out "newer", and "Term 9" further down pushes out "term 0".
        for (int i = 0; i < 10; ++i) {
            TypeAndSearch(*panel, QString("term %1").arg(i));
            FinishAll(Factory->Runs);
            Factory->Runs.clear();
        }
        TypeAndSearch(*panel, "Term 9");  // another term: case counts
        FinishAll(Factory->Runs);
        // This search is not finished before the checks, which shows that a term enters the
        // history when its search starts and not when it ends.
        TypeAndSearch(*panel, "term 5");  // moves up without a copy
        EXPECT_EQ(panel->HistoryDropdown()->count(), 10);
        EXPECT_EQ(panel->HistoryDropdown()->itemText(0), "term 5");
        EXPECT_EQ(panel->HistoryDropdown()->itemText(1), "Term 9");
    }
    // Opens the same file as a second settings object, so the checks read what was written to disk
    // and not what the first object holds in memory. The keys run from the oldest at 0 to the
    // newest at 9.
    platform::StoredSettings reread(Settings->File());
    EXPECT_EQ(reread.GetString("SearchHistory_9"), "term 5");
    // The two stored terms and "term 0" made room.
    EXPECT_EQ(reread.GetString("SearchHistory_0"), "term 1");
    EXPECT_EQ(reread.GetString("SearchHistory_8"), "Term 9");
    EXPECT_FALSE(reread.HasKey("SearchHistory_10"));
}

// P&ID elements on three drawings, registered where the filter finds their drawings.
class SheetElements {
public:
    // The master storage takes a model storage along with the drawing storage, so an empty one is
    // passed; only the drawings matter here. Registering the result lets the filter look up the
    // drawing of a hit.
    SheetElements() {
        auto parts = std::make_shared<std::vector<model::streaming::PartInfoData>>();
        auto lods = std::make_shared<std::vector<model::streaming::PartLodInfo>>();
        auto model = std::make_shared<model::elements::ElementStorage>(
            std::vector<model::elements::ElementData>(), parts, lods, std::nullopt, std::nullopt);
        _sheets = std::make_shared<Sheets>();
        _registry = std::make_shared<model::elements::MasterElementStorage>(model, _sheets);
        core::InstanceLocator::RegisterInstance(_registry, false);
    }
    // The registration is taken back before the members go, so the locator holds no pointer to a
    // storage that is being destroyed. The test declares this object ahead of its panel, so the
    // panel is already gone by then.
    ~SheetElements() { core::InstanceLocator::UnregisterInstance(_registry.get()); }

    // Each call makes a new element, while elements on the same drawing share one drawing object.
    // The calls for PID-b, PID-a, PID-C and PID-a give the ids 0 to 3 on three drawings.
    ElementIdentifier On(const std::string& drawingName) {
        auto& drawing = _drawings[drawingName];
        if (!drawing) {
            auto element = std::make_shared<model::SerializationModel::DrawingElement>();
            element->FileName = drawingName;
            element->DisplayName = drawingName;
            drawing = element;
        }
        _sheets->Drawings.push_back(drawing);
        // The id is the index of the entry just added, which is how GetSorviPid finds it again.
        return ElementIdentifier(static_cast<std::int32_t>(_sheets->Drawings.size() - 1),
                                 ElementSource::SorviPid);
    }

private:
    // Answers only the question which drawing an element lies on; the lookups by unique id find
    // nothing. An id that On did not give out makes at() throw instead of returning a wrong
    // drawing.
    class Sheets final : public model::elements::IDrawingElementStorage {
    public:
        std::vector<Drawing> Drawings;
        core::Guid GetUid(std::int32_t) override { return {}; }
        Drawing GetSorviPid(std::int32_t id) override { return Drawings.at(static_cast<std::size_t>(id)); }
        bool TryGetElementStorageIdentifier(const core::Guid&, const Drawing&, ElementIdentifier&) override {
            return false;
        }
        model::elements::ElementIdentifierEnumerator::Handle GetElementStorageIdentifier(
            const core::Guid& uid) override {
            return model::elements::ElementIdentifierEnumerator::Create(*this, uid);
        }
        std::int32_t InternalGetElementCount(const core::Guid&) override { return 0; }
        ElementIdentifier InternalGetValueAt(const core::Guid&, std::int32_t) override {
            return ElementIdentifier::Empty;
        }
        void InternalEnterReadLock() override {}
        void InternalExitReadLock() override {}
        base::Generator<ElementIdentifier> Ids() const override {
            for (std::size_t i = 0; i < Drawings.size(); ++i) {
                co_yield ElementIdentifier(static_cast<std::int32_t>(i), ElementSource::SorviPid);
            }
        }
        bool IsInitialized() const override { return true; }
    };

    std::shared_ptr<Sheets> _sheets;
    std::shared_ptr<model::elements::MasterElementStorage> _registry;
    std::map<std::string, model::elements::IDrawingElementStorage::Drawing> _drawings;
};

TEST_F(SearchPanelTest, TheSheetResultsAreFilteredByDrawing) {
    SheetElements elements;
    const auto a1 = elements.On("PID-b");
    const auto a2 = elements.On("PID-a");
    const auto b1 = elements.On("PID-C");
    const auto c1 = elements.On("PID-a");
    auto panel = MakePanel();
    TypeAndSearch(*panel, "line");
    const auto runs = Factory->RunsOf("line");
    ASSERT_EQ(runs[1]->Type, SearchTypes::SorviPid);
    // The sort orders 1 and 2 keep "Line number" in row 0 and "Tag" in row 1. Its three elements
    // lie on PID-b, PID-a and PID-C, while the tag's only element lies on PID-a.
    runs[1]->Result(Category("Line number", SearchTypes::SorviPid, {{"L-1", {a1, a2}}, {"L-2", {b1}}}, 1));
    runs[1]->Result(Category("Tag", SearchTypes::SorviPid, {{"T-1", {c1}}}, 2));
    auto* sheets = panel->List(SearchTypes::SorviPid);
    QAbstractButton* tab = panel->Head(sheets);
    ASSERT_EQ(sheets->ItemCount(), 2);
    // Each drawing once, in arrival order until the search ends, then sorted ordinally.
    shell::PagingDropdown* filter = sheets->DrawingFilter()->PagingDropdown();
    ASSERT_NE(filter, nullptr);
    // Turns the drop-down into plain texts. The rows with actions have no checkbox and get no
    // mark, so a drawing row cannot be mistaken for one of them.
    const auto rows = [&] {
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < filter->Items()->Count(); ++i) {
            const auto& item = filter->Items()->Item(i);
            texts.push_back(item.DisplayText() + (!item.HasCheckbox()                            ? ""
                                                  : item.Checked() == shell::CheckState::Checked ? " [x]"
                                                                                                 : " [ ]"));
        }
        return texts;
    };
    std::vector<std::string> expected;
    for (const char* action :
         {"TXT_SelectAll", "TXT_DeselectAll", "TXT_OnlyActiveDrawing", "TXT_AllOpenDrawings"}) {
        expected.push_back(
            SearchTerm(std::string("UIScripts/Menu/Search/SorviPidPagingList/") + action).toStdString());
    }
    expected.insert(expected.end(), {"PID-b [x]", "PID-a [x]", "PID-C [x]"});
    EXPECT_EQ(rows(), expected);
    FinishAll(runs);
    // Keeps the four action rows and replaces the drawings by the sorted order. Ordinal means by
    // character code, where capitals come first, so PID-C stands before PID-a.
    expected.resize(4);
    expected.insert(expected.end(), {"PID-C [x]", "PID-a [x]", "PID-b [x]"});
    EXPECT_EQ(rows(), expected);
    // The head shows the checked drawings over all drawings that have hits.
    EXPECT_TRUE(tab->text().endsWith("3/3")) << tab->text().toStdString();
    EXPECT_EQ(sheets->FilterDropdown()->text(), "3/3");
    // The number in brackets counts the values, L-1 and L-2; the one after it counts the hits on
    // checked drawings, here all three.
    EXPECT_EQ(sheets->Item(0).Label.toStdString(), "Line number (2) 3");

    // What a click on a row of the open list does: the drop-down reports the row, the filter acts on it.
    const auto click = [&](int row) { filter->onItemClicked.Invoke(row); };
    // Unchecking PID-a hides its hits: the tag item, whose only hit lies there, leaves the list.
    click(5);
    EXPECT_TRUE(tab->text().endsWith("2/3"));
    EXPECT_EQ(filter->Items()->Item(5).Checked(), shell::CheckState::Unchecked);
    // The element of L-1 on PID-a is filtered out. One hit is left for L-1 and one for L-2, so
    // both values stay and the hits drop from 3 to 2.
    EXPECT_EQ(sheets->Item(0).Label.toStdString(), "Line number (2) 2");
    EXPECT_FALSE(sheets->View()->isRowHidden(0));
    EXPECT_TRUE(sheets->View()->isRowHidden(1));
    EXPECT_FALSE(sheets->NextButton()->isEnabled());

    // Select all brings it back; with no sheet open, "only the active drawing" unchecks every drawing.
    click(0);
    EXPECT_TRUE(tab->text().endsWith("3/3"));
    EXPECT_FALSE(sheets->View()->isRowHidden(1));
    EXPECT_EQ(sheets->Item(0).Label.toStdString(), "Line number (2) 3");
    click(2);
    EXPECT_TRUE(tab->text().endsWith("0/3"));
    EXPECT_TRUE(sheets->View()->isRowHidden(0));

    // A new search starts a new list: one click still toggles once.
    TypeAndSearch(*panel, "again");
    // The drawings of the earlier search are gone and only the four action rows remain.
    EXPECT_EQ(filter->Items()->Count(), 4u);
    EXPECT_TRUE(tab->text().endsWith("0/0"));
    const auto again = Factory->RunsOf("again");
    again[1]->Result(Category("Tag", SearchTypes::SorviPid, {{"T-1", {c1}}}, 2));
    // Row 4 is now the single drawing, PID-a. One toggle takes it from 1/1 to 0/1; if the new list
    // had left a second handler on the click, the two toggles would cancel out and the head would
    // read 1/1 again.
    click(4);
    EXPECT_TRUE(tab->text().endsWith("0/1"));
}

// Highlight and show-only exclude each other: the one switched off reports first; a reset sets the
// toggles back without reporting.
TEST_F(SearchPanelTest, TheFootersHighlightAndShowOnlyExcludeEachOtherAndAResetReportsNothing) {
    QWidget window;
    auto* footer = new SearchResultsNavigationController(&window);
    std::vector<std::string> reports;
    // The three handlers write into one list, so the order of reports across different toggles can
    // be checked as well.
    footer->onHighlightToggle.Subscribe(
        [&](bool on) { reports.push_back(on ? "highlight on" : "highlight off"); });
    footer->onFilterSelectionToggle.Subscribe(
        [&](bool on) { reports.push_back(on ? "only on" : "only off"); });
    footer->onAutoZoomToggle.Subscribe([&](bool on) { reports.push_back(on ? "zoom on" : "zoom off"); });
    window.show();
    EXPECT_FALSE(footer->Highlight()->isEnabled()) << "made without a selection";
    EXPECT_TRUE(footer->AutoZoom()->isEnabled());
    // Tells the footer that there is a selection, which enables the buttons that act on one; auto
    // zoom can be used without it.
    footer->Show(true);
    QTest::mouseClick(footer->Highlight(), Qt::LeftButton);
    QTest::mouseClick(footer->FilterSelection(), Qt::LeftButton);
    // The first click gives "highlight on". The second gives two reports, "highlight off" and then
    // "only on", so a listener has left the old state before it enters the new one.
    EXPECT_EQ(reports, (std::vector<std::string>{"highlight on", "highlight off", "only on"}));
    EXPECT_FALSE(footer->IsHighlightActive());
    EXPECT_TRUE(footer->IsFilterActive());
    reports.clear();
    QTest::mouseClick(footer->AutoZoom(), Qt::LeftButton);
    // At this point show-only is on and auto zoom off. The reset puts both back, yet the list
    // still holds only the "zoom off" of the click before it.
    footer->ResetToggles();
    EXPECT_EQ(reports, std::vector<std::string>{"zoom off"});
    EXPECT_FALSE(footer->IsFilterActive());
    EXPECT_TRUE(footer->IsAutoZoomActive());
}

}  // namespace
}  // namespace qzr::attributes
