// The search panel in the running window over the sample plant: typed and searched with Return, a result
// clicked and its objects seen selected in the 3D picture, and a search typed while another runs, whose
// lists then hold nothing of the first.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDockWidget>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <set>

#include "app/ui/WindowTestSupport.h"
#include "attributes/ui/SearchPanelController.h"
#include "attributes/ui/SearchResultsController.h"
#include "attributes/ui/SorviPidSearchResultFilter.h"
#include "engine/render/Camera.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/selection/SelectionController.h"
#include "core/services/InstanceLocator.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/OctreeRepository.h"
#include "platform/settings/StoredSettings.h"

namespace qzr::app {
namespace {

using attributes::SearchPanelController;
using attributes::SearchResultsController;
using attributes::SearchTypes;
using model::elements::ElementIdentifier;

// The history goes to a settings file of the test's own, in a folder only this user may read.
class SearchSettings {
public:
    SearchSettings()
        : _folder(std::filesystem::temp_directory_path() /
                  ("qzr-search-settings-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(_folder);
        std::filesystem::create_directories(_folder);
        std::filesystem::permissions(_folder, std::filesystem::perms::owner_all);
        Settings = std::make_shared<platform::StoredSettings>(_folder / "settings.json");
        platform::StoredSettings::SetCurrent(Settings);
    }
    ~SearchSettings() {
        platform::StoredSettings::SetCurrent(nullptr);
        std::filesystem::remove_all(_folder);
    }

    std::shared_ptr<platform::StoredSettings> Settings;

private:
    std::filesystem::path _folder;
};

void TypeAndSearch(QLineEdit* input, const QString& text) {
    input->selectAll();
    QTest::keyClicks(input, text);
    QTest::keyClick(input, Qt::Key_Return);
}

int RowNamed(const SearchResultsController& list, const std::string& name) {
    for (int i = 0; i < list.ItemCount(); ++i) {
        if (list.Item(i).Category->Name == name) {
            return i;
        }
    }
    return -1;
}

std::set<std::string> ValuesOf(const SearchResultsController& list) {
    std::set<std::string> values;
    for (int i = 0; i < list.ItemCount(); ++i) {
        if (list.Item(i).Category->Name == attributes::SearchCategory::Unmatched()) {
            continue;
        }
        for (const auto& collection : list.Item(i).Category->SearchValueCollections.SearchValueCollections) {
            for (const auto& [value, hits] : collection.Values()) {
                values.insert(value);
            }
        }
    }
    return values;
}

QImage ViewImage(MainWindow& window) {
    auto* view = window.view();
    return window.grab().toImage().copy(QRect(view->mapTo(&window, QPoint(0, 0)), view->size()));
}

TEST(SearchPanelUiTest, ATypedSearchListsItsHitsAndAClickedResultIsSelectedInThePicture) {
    SearchSettings settings;
    test::SampleWindowRun run("qzr-search-panel-ui");
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    MainWindow& window = run.Window();
    SearchPanelController* panel = window.searchPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible());

    // Ctrl+F shows the panel with the keyboard in its input.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    run.Frames(2);
    ASSERT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->Input()->hasFocus());

    TypeAndSearch(panel->Input(), "vessel|drum");
    EXPECT_EQ(panel->GetMode(), SearchPanelController::Mode::Searching);
    ASSERT_TRUE(run.RunUntil([&] { return panel->GetMode() == SearchPanelController::Mode::Finished; }));
    auto* model = panel->List(SearchTypes::Default);
    ASSERT_NE(model, nullptr);
    const int typeRow = RowNamed(*model, "Type");
    ASSERT_GE(typeRow, 0);
    EXPECT_EQ(model->Item(typeRow).Label.toStdString(), "Type (2)");
    EXPECT_TRUE(model->isVisible()) << "the model's results are the page shown";
    EXPECT_TRUE(panel->Head(model)->isChecked());
    // The history holds the text, newest first.
    ASSERT_GE(panel->HistoryDropdown()->count(), 1);
    EXPECT_EQ(panel->HistoryDropdown()->itemText(0), "vessel|drum");

    // The expected hits: the plant's vessels and drums.
    std::set<ElementIdentifier> expected;
    auto& registry = *core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    for (const auto& object : testing::SamplePlant::Build().Objects) {
        for (const auto& attribute : object.Attributes) {
            if (attribute.Key == "Type" && (attribute.Value == "Vessel" || attribute.Value == "Drum")) {
                ElementIdentifier element;
                ASSERT_TRUE(
                    registry.GetThreeDElementStorage().TryGetElementStorageIdentifier(object.Uid, element));
                expected.insert(element);
            }
        }
    }
    ASSERT_GE(expected.size(), 2u);

    // Without zooming, so that the picture changes only where the selection is.
    model->AutoZoomToggle()->click();
    ASSERT_FALSE(model->AutoZoomToggle()->isChecked());
    run.Frames(5);
    const QImage before = ViewImage(window);
    QListView* items = model->View();
    const QRect rect = items->visualRect(items->model()->index(typeRow, 0));
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, rect.center());
    const auto selected = run.ViewSelection().SelectedObjectIds();
    EXPECT_EQ(std::set<ElementIdentifier>(selected.begin(), selected.end()), expected);
    EXPECT_TRUE(model->NextButton()->isEnabled());
    EXPECT_TRUE(model->SelectionInfo()->text().contains("Type"));
    run.Frames(20);
    // The footer's buttons show signs their font draws: no box for a missing glyph.
    for (const QAbstractButton* button : model->findChildren<QAbstractButton*>()) {
        const QFontMetrics metrics(button->font());
        for (const char32_t c : button->text().toUcs4()) {
            EXPECT_TRUE(metrics.inFontUcs4(c))
                << button->objectName().toStdString() << " U+" << std::hex << static_cast<unsigned>(c);
        }
    }
    const QImage after = ViewImage(window);
    ASSERT_EQ(before.size(), after.size());

    // Each selected object's middle shows in another colour now; the view's corner (sky) is as it was.
    const auto* viewCamera = &run.MainCamera();
    ASSERT_NE(viewCamera, nullptr);
    const engine::Camera* camera = viewCamera->CameraComponent();
    ASSERT_NE(camera, nullptr);
    const double ratio = window.devicePixelRatioF();
    const auto* octree = core::InstanceLocator::Resolve<model::OctreeRepository>();
    ASSERT_NE(octree, nullptr);
    int changed = 0;
    int seen = 0;
    for (const auto& part : octree->Octree()->Items()) {
        if (!expected.contains(part.ElementIdentifier)) {
            continue;
        }
        const auto bounds = registry.GetThreeDElementStorage()
                                .GetElementProperties(part.ElementIdentifier)
                                .GetPartBounds(part.PartId);
        const auto screen = camera->WorldToScreenPoint(bounds.center);
        const int x = static_cast<int>(screen.x / ratio);
        const int y = before.height() - 1 - static_cast<int>(screen.y / ratio);
        if (screen.z <= 0 || x < 0 || y < 0 || x >= before.width() || y >= before.height()) {
            continue;
        }
        ++seen;
        // Around the part's centre: a thin part seen at a slant may leave its very centre to another.
        bool differs = false;
        for (int dy = -3; dy <= 3 && !differs; ++dy) {
            for (int dx = -3; dx <= 3 && !differs; ++dx) {
                const QPoint at(std::clamp(x + dx, 0, before.width() - 1),
                                std::clamp(y + dy, 0, before.height() - 1));
                differs = before.pixelColor(at) != after.pixelColor(at);
            }
        }
        changed += differs ? 1 : 0;
    }
    ASSERT_GE(seen, 1);
    EXPECT_GE(changed, 1);
    EXPECT_EQ(before.pixelColor(2, 2), after.pixelColor(2, 2));

    // Stepping selects one hit at a time.
    model->NextButton()->click();
    EXPECT_EQ(run.ViewSelection().SelectedObjectIds().size(), 1u);

    // The reset button clears the finished search.
    panel->ResetButton()->click();
    EXPECT_EQ(panel->GetMode(), SearchPanelController::Mode::Normal);
    EXPECT_EQ(model->ItemCount(), 0);
}

// The panel dragged wider for a search's results takes its own width again when the search is reset.
TEST(SearchPanelUiTest, APanelDraggedWideForItsResultsGivesUpThatWidthWhenTheSearchIsReset) {
    SearchSettings settings;
    test::SampleWindowRun run("qzr-search-panel-width-ui");
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    MainWindow& window = run.Window();
    window.resize(1400, 800);
    SearchPanelController* panel = window.searchPanel();
    ASSERT_NE(panel, nullptr);
    auto* dock = window.findChild<QDockWidget*>("SearchDock");
    ASSERT_NE(dock, nullptr);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(run.RunUntil([&] { return dock->isVisible() && !dock->isFloating(); }));
    run.Frames(2);
    const int before = dock->width();

    TypeAndSearch(panel->Input(), "vessel|drum");
    ASSERT_TRUE(run.RunUntil([&] { return panel->GetMode() == SearchPanelController::Mode::Finished; }));
    // The user drags the panel's edge 300 pixels to the left.
    window.resizeDocks({dock}, {before + 300}, Qt::Horizontal);
    ASSERT_TRUE(run.RunUntil([&] { return dock->width() >= before + 250; })) << dock->width();

    QTest::mouseClick(panel->ResetButton(), Qt::LeftButton);
    EXPECT_EQ(panel->GetMode(), SearchPanelController::Mode::Normal);
    EXPECT_TRUE(run.RunUntil([&] { return dock->width() <= before; }))
        << dock->width() << " after reset, " << before << " before the search";
}

TEST(SearchPanelUiTest, ASearchTypedWhileAnotherRunsGetsOnlyItsOwnResults) {
    SearchSettings settings;
    test::SampleWindowRun run("qzr-search-panel-rerun-ui");
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    MainWindow& window = run.Window();
    window.ShowSearchPanel();
    SearchPanelController* panel = window.searchPanel();

    TypeAndSearch(panel->Input(), "vessel");
    ASSERT_TRUE(run.RunUntil([&] { return panel->GetMode() == SearchPanelController::Mode::Finished; }));
    TypeAndSearch(panel->Input(), "beam");
    // The second search has started its jobs and stepped once; meanwhile the input is not editable.
    run.Frames(1);
    EXPECT_EQ(panel->GetMode(), SearchPanelController::Mode::Searching);
    EXPECT_TRUE(panel->Input()->isReadOnly());
    // A history entry searches at once, also while a search runs: the older text, now second.
    ASSERT_EQ(panel->HistoryDropdown()->itemText(1), "vessel");
    panel->HistoryDropdown()->setCurrentIndex(0);
    QTest::keyClick(panel->HistoryDropdown(), Qt::Key_Down);
    EXPECT_EQ(panel->HistoryDropdown()->currentIndex(), -1);
    EXPECT_EQ(panel->Input()->text(), "vessel");
    ASSERT_TRUE(run.RunUntil([&] { return panel->GetMode() == SearchPanelController::Mode::Finished; }));
    // A few more frames for anything late of the first search.
    run.Frames(20);
    const auto values = ValuesOf(*panel->List(SearchTypes::Default));
    EXPECT_FALSE(values.empty());
    for (const auto& value : values) {
        QString text = QString::fromStdString(value).toLower();
        EXPECT_FALSE(text.contains("beam")) << value;
        EXPECT_TRUE(text.contains("vessel")) << value;
    }
    EXPECT_EQ(panel->GetMode(), SearchPanelController::Mode::Finished);
    EXPECT_EQ(panel->HistoryDropdown()->itemText(0), "vessel");
    EXPECT_EQ(panel->HistoryDropdown()->itemText(1), "beam");
    EXPECT_EQ(panel->HistoryDropdown()->count(), 2);
}

}  // namespace
}  // namespace qzr::app

namespace qzr::app {
namespace {

TEST(SearchPanelUiTest, ASheetSearchFindsTheSheetsElementsAndFiltersThemByDrawing) {
    SearchSettings settings;
    test::SampleWindowRun run("qzr-search-panel-pid-ui");
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    MainWindow& window = run.Window();
    window.ShowSearchPanel();
    SearchPanelController* panel = window.searchPanel();
    // The sheets' elements are numbered once their mapping is read.
    auto* registry = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    ASSERT_TRUE(run.RunUntil([&] { return registry->GetSorviPidElementStorage()->IsInitialized(); }));

    // Both sheets show pipes; the drums' sheet shows the drums.
    TypeAndSearch(panel->Input(), "D-10*");
    ASSERT_TRUE(run.RunUntil([&] { return panel->GetMode() == SearchPanelController::Mode::Finished; }));
    auto* sheets = panel->List(SearchTypes::SorviPid);
    ASSERT_NE(sheets, nullptr);
    const int tagRow = RowNamed(*sheets, "Tag");
    ASSERT_GE(tagRow, 0) << sheets->ItemCount();
    const auto tagHits = sheets->Item(tagRow).Category->SearchValueCollections.GetMergedIds();
    ASSERT_EQ(tagHits.size(), 2u);
    for (const auto& hit : tagHits) {
        EXPECT_EQ(hit.Source, model::elements::ElementSource::SorviPid);
        EXPECT_EQ(attributes::SorviPidSearchResultFilter::DrawingName(
                      core::InstanceLocator::Resolve<model::elements::MasterElementStorage>(), hit),
                  "PID-200 Drums");
    }
    shell::PagingDropdown* filter = sheets->DrawingFilter()->PagingDropdown();
    ASSERT_NE(filter, nullptr);
    ASSERT_GE(filter->Items()->Count(), 5u);
    QAbstractButton* tab = panel->Head(sheets);
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(tab->isVisible());
    // Its head shows the sheets' page in place of the model's.
    QTest::mouseClick(tab, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return sheets->isVisible(); }));
    EXPECT_FALSE(panel->List(SearchTypes::Default)->isVisible());
    const auto listed = filter->Items()->Count() - 4;
    EXPECT_EQ(sheets->FilterDropdown()->text(), QString("%1/%1").arg(listed));

    // Unchecking the drums' sheet in the opened list hides the tag item: its hits all lie there.
    ASSERT_NO_FATAL_FAILURE(test::ChooseInDropdown(run, sheets->FilterDropdown(), filter, "PID-200 Drums"));
    EXPECT_TRUE(tab->text().endsWith(QString("%1/%2").arg(listed - 1).arg(listed)))
        << tab->text().toStdString();
    EXPECT_TRUE(sheets->View()->isRowHidden(tagRow));
}

}  // namespace
}  // namespace qzr::app
