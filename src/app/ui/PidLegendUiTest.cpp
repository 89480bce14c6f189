// A sheet's legend as a user meets it: a sketch layer with an item on the sheet, the side menu's legend group
// opened and its layer-legend switch pressed; the legend row's colour square shows in the window's picture,
// goes with the switch and comes back with it. The legend's place is saved with the project: moved after
// saving, it jumps back when the project is opened again.

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QToolButton>

#include <filesystem>

#include "app/ui/WindowTestSupport.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/render/Camera.h"
#include "pid/annotate/LegendManager.h"
#include "pid/annotate/LegendPositions.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/ViewLoadManager.h"
#include "pid/repositories/SorviPidRepository.h"
#include "pid/sketch/SketchEditing.h"
#include "pid/sketch/SorviPidLayerManager.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidView.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"

namespace qzr::app {
namespace {

using pid::annotate::SorviPidLegendManager;
using pid::annotate::SorviPidLegendPersistenceManager;

// Pixels of the 3D/sheet view close to pure magenta.
int MagentaPixels(MainWindow& window, QWidget& view) {
    const QImage picture = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint origin = view.mapTo(&window, QPoint(0, 0));
    const qreal scale = picture.devicePixelRatio();
    int count = 0;
    for (int y = 0; y < view.height(); ++y) {
        for (int x = 0; x < view.width(); ++x) {
            const QColor c = picture.pixelColor(static_cast<int>((origin.x() + x) * scale),
                                                static_cast<int>((origin.y() + y) * scale));
            count += c.red() > 200 && c.blue() > 200 && c.green() < 60 ? 1 : 0;
        }
    }
    return count;
}

QToolButton* MenuButton(MainWindow& window, const QString& name) {
    for (auto* button : window.findChildren<QToolButton*>()) {
        if (button->objectName().endsWith(name)) {
            return button;
        }
    }
    return nullptr;
}

TEST(PidLegendUiTest, TheLayerLegendShowsOnTheSheetAndItsPlaceTravelsWithTheProject) {
    test::SampleWindowRun run("qzr-pid-legend-ui");
    run.WaitUntilLoaded();
    const auto sheet = run.OpenFirstSheet();
    ASSERT_NE(sheet, nullptr);
    run.Frames(5);
    pid::SorviPidView* view = core::InstanceLocator::Resolve<pid::SorviPidController>()->CurrentView();
    ASSERT_NE(view, nullptr);
    core::GuiStateHandler::Instance()->Set(core::ConfigKey::SorviPidLegendTextFontSize, 40);

    // A magenta layer with one item on it; the item stays far from where the legend will stand.
    auto* layers = pid::sketch::SorviPidLayerManager::GetLayerManager(view);
    ASSERT_NE(layers, nullptr);
    ASSERT_NE(layers->Create("Pumps", math::types::Color(1, 0, 1, 1)), nullptr);
    auto* controller = pid::sketch::SketchController::Current();
    ASSERT_NE(controller, nullptr);
    const auto bounds = view->ElementContainer->CalculatePidSize();
    ASSERT_TRUE(bounds.has_value());
    ASSERT_NE(
        controller->CreateSketchItem(pid::sketch::SketchItemType::Rectangle,
                                     {bounds->x + bounds->width * 0.1F, bounds->y + bounds->height * 0.1F}),
        nullptr);
    run.Frames(3);
    const int before = MagentaPixels(run.Window(), run.View());

    // The legend group of the side menu, opened, and its layer switch.
    QToolButton* header = MenuButton(run.Window(), "HeaderSorviPidLegend");
    ASSERT_NE(header, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return header->isVisible(); }));
    QTest::mouseClick(header, Qt::LeftButton);
    run.Frames(2);
    QToolButton* layerLegend = MenuButton(run.Window(), "SorviPidLayerPlaceLegend");
    ASSERT_NE(layerLegend, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return layerLegend->isVisible(); }));
    QTest::mouseClick(layerLegend, Qt::LeftButton);
    run.Frames(3);
    SorviPidLegendManager& legends = SorviPidLegendManager::Instance();
    auto rows = legends.GetLegendItems(*view);
    ASSERT_EQ(rows.size(), 1U) << "the layer holding an item has its row";
    EXPECT_EQ(rows.front()->Name(), "Pumps");
    // Into the middle of the sheet, as a drag would put it.
    const pid::annotate::Vector2 middle(bounds->x + bounds->width / 2, bounds->y + bounds->height / 2);
    legends.MoveLegends(*rows.front(), middle, *view, true);
    run.Frames(5);
    const int shown = MagentaPixels(run.Window(), run.View());
    EXPECT_GT(shown, before + 20) << "the colour square is drawn";

    const std::size_t texts = view->ElementContainer->AllTexts().size();
    const std::size_t paths = view->ElementContainer->AllPaths().size();
    QTest::mouseClick(layerLegend, Qt::LeftButton);
    run.Frames(5);
    EXPECT_LE(MagentaPixels(run.Window(), run.View()), before + 2) << "the switch off hides the legend";
    ASSERT_EQ(legends.GetLegendItems(*view).size(), 1U) << "hidden, not deleted";
    QTest::mouseClick(layerLegend, Qt::LeftButton);
    run.Frames(5);
    EXPECT_GT(MagentaPixels(run.Window(), run.View()), before + 20) << "and on again at its place";
    // On again, the legend is made anew: the old row's text and colour square left the sheet.
    EXPECT_EQ(view->ElementContainer->AllTexts().size(), texts);
    EXPECT_EQ(view->ElementContainer->AllPaths().size(), paths);

    // Saved, moved, opened again: the legend stands where the file puts it.
    auto* projects = core::InstanceLocator::Resolve<trees::SaveLoadManager>();
    auto* tree = core::InstanceLocator::Resolve<trees::TreeManager>();
    ASSERT_NE(projects, nullptr);
    ASSERT_NE(tree, nullptr);
    const auto path = std::filesystem::temp_directory_path() /
                      ("qzr_pid_legend_ui_" + std::to_string(::getpid()) + ".qzrf");
    ASSERT_TRUE(projects->Save(path.string(), tree->DocumentRoot()));
    rows = legends.GetLegendItems(*view);
    ASSERT_EQ(rows.size(), 1U);
    legends.MoveLegends(*rows.front(), middle + pid::annotate::Vector2(bounds->width / 4, 0), *view, true);
    EXPECT_NE(rows.front()->Anchor(), middle);
    bool loaded = false;
    projects->Load(path.string(), tree->DocumentRoot(), [&](bool ok) { loaded = ok; });
    std::filesystem::remove(path);
    ASSERT_TRUE(loaded);
    // The legend comes back once its position object is in the tree again.
    ASSERT_TRUE(run.RunUntil([&] { return legends.GetLegendItems(*view).size() == 1U; }));
    run.Frames(2);
    rows = legends.GetLegendItems(*view);
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_NEAR(rows.front()->Anchor().x, middle.x, 1e-3);
    EXPECT_NEAR(rows.front()->Anchor().y, middle.y, 1e-3);
    const auto* stored = SorviPidLegendPersistenceManager::GetLegendPositions().Find(*sheet);
    ASSERT_NE(stored, nullptr);
    EXPECT_NEAR(stored->x, middle.x, 1e-3);
    int positionObjects = 0;
    for (const auto& object : tree->GetObjectList()) {
        positionObjects += object->Type() == trees::ObjectTypes::SorviPIDLegendPosition ? 1 : 0;
    }
    EXPECT_EQ(positionObjects, 1);
}

// The legend dragged with the mouse: a press on one row's colour square and a drag move every row by the
// same offset, and the drawing's stored place with them; a press without a move leaves it; Delete over a
// layer row turns the layer legend's switch off, which hides the rows.
TEST(PidLegendUiTest, DraggingARowMovesTheWholeLegendAndDeleteOverItTurnsItsSwitchOff) {
    test::SampleWindowRun run("qzr-pid-legend-drag-ui");
    run.Window().SetAttributesPanelVisible(false);
    run.WaitUntilLoaded();
    const auto sheet = run.OpenFirstSheet();
    ASSERT_NE(sheet, nullptr);
    run.Frames(2);
    pid::SorviPidView* view = core::InstanceLocator::Resolve<pid::SorviPidController>()->CurrentView();
    ASSERT_NE(view, nullptr);
    core::GuiStateHandler::Instance()->Set(core::ConfigKey::SorviPidLegendTextFontSize, 12);
    auto* layers = pid::sketch::SorviPidLayerManager::GetLayerManager(view);
    auto* controller = pid::sketch::SketchController::Current();
    ASSERT_NE(layers, nullptr);
    ASSERT_NE(controller, nullptr);
    const auto bounds = view->ElementContainer->CalculatePidSize();
    ASSERT_TRUE(bounds.has_value());
    for (const auto& [name, x] : {std::pair{"Pumps", 0.1F}, std::pair{"Valves", 0.2F}}) {
        ASSERT_NE(layers->Create(name, math::types::Color(1, 0, 1, 1)), nullptr);
        ASSERT_NE(
            controller->CreateSketchItem(pid::sketch::SketchItemType::Rectangle,
                                         {bounds->x + bounds->width * x, bounds->y + bounds->height * 0.1F}),
            nullptr);
    }
    QToolButton* header = MenuButton(run.Window(), "HeaderSorviPidLegend");
    ASSERT_NE(header, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return header->isVisible(); }));
    QTest::mouseClick(header, Qt::LeftButton);
    run.Frames(2);
    QToolButton* layerLegend = MenuButton(run.Window(), "SorviPidLayerPlaceLegend");
    ASSERT_NE(layerLegend, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return layerLegend->isVisible(); }));
    QTest::mouseClick(layerLegend, Qt::LeftButton);
    run.Frames(3);
    SorviPidLegendManager& legends = SorviPidLegendManager::Instance();
    auto rows = legends.GetLegendItems(*view);
    ASSERT_EQ(rows.size(), 2U);
    const pid::annotate::Vector2 middle(bounds->x + bounds->width / 2, bounds->y + bounds->height / 2);
    legends.MoveLegends(*rows.front(), middle, *view, true);
    run.Frames(3);

    const auto toView = [&](pid::annotate::Vector2 p) {
        const auto s = view->SorviPidCamera->WorldToScreenPoint({p.x, p.y, 0});
        return QPoint(static_cast<int>(s.x), run.View().height() - 1 - static_cast<int>(s.y));
    };
    const auto toSheet = [&](QPoint q) {
        const auto w = view->SorviPidCamera->ScreenToWorldPoint(
            {static_cast<float>(q.x()), static_cast<float>(run.View().height() - 1 - q.y()), 0});
        return pid::annotate::Vector2(w.x, w.y);
    };
    const float fs = rows.front()->FontSize;
    const pid::annotate::Vector2 before0 = rows[0]->Anchor();
    const pid::annotate::Vector2 before1 = rows[1]->Anchor();
    // The second row's colour square.
    const QPoint grip = toView(before1 + pid::annotate::Vector2(-1.5F * fs, 0.5F * fs));
    QTest::mouseMove(&run.View(), grip);
    run.Frames(2);
    QTest::mousePress(&run.View(), Qt::LeftButton, Qt::NoModifier, grip);
    run.Frames(2);
    QTest::mouseRelease(&run.View(), Qt::LeftButton, Qt::NoModifier, grip);
    run.Frames(2);
    EXPECT_EQ(rows[0]->Anchor(), before0) << "a press without a move moves nothing";

    QTest::mousePress(&run.View(), Qt::LeftButton, Qt::NoModifier, grip);
    run.Frames(2);
    const QPoint drop = grip + QPoint(60, 40);
    for (int i = 1; i <= 6; ++i) {
        QTest::mouseMove(&run.View(), grip + (drop - grip) * i / 6);
        run.Frames(2);
    }
    QTest::mouseRelease(&run.View(), Qt::LeftButton, Qt::NoModifier, drop);
    run.Frames(3);
    // The dragged row's anchor ends under the pointer.
    const pid::annotate::Vector2 offset = rows[1]->Anchor() - before1;
    EXPECT_NEAR(rows[1]->Anchor().x, toSheet(drop).x, 1.0F) << "the dragged row follows the pointer";
    EXPECT_NEAR(rows[1]->Anchor().y, toSheet(drop).y, 1.0F);
    EXPECT_GT(offset.magnitude(), 2 * fs);
    EXPECT_NEAR((rows[0]->Anchor() - before0 - offset).magnitude(), 0.0F, 1e-3) << "the column moves as one";
    const auto* stored = SorviPidLegendPersistenceManager::GetLegendPositions().Find(*sheet);
    ASSERT_NE(stored, nullptr);
    EXPECT_NEAR(stored->x, rows[0]->Anchor().x, 1e-3);
    EXPECT_NEAR(stored->y, rows[0]->Anchor().y, 1e-3);

    // Delete over a layer row: the switch goes off and the rows are hidden, not deleted.
    const QPoint over = toView(rows[0]->Anchor() + pid::annotate::Vector2(-1.5F * fs, 0.5F * fs));
    QTest::mouseMove(&run.View(), over);
    run.Frames(2);
    QTest::keyClick(&run.View(), Qt::Key_Delete);
    run.Frames(3);
    EXPECT_FALSE(
        core::GuiStateHandler::Instance()->GetValue<bool>(core::ConfigKey::SorviPidLayerPlaceLegend));
    EXPECT_FALSE(layerLegend->isChecked());
    rows = legends.GetLegendItems(*view);
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_FALSE(rows[0]->Visible());
}

// The legend group's "Default position" makes the place of the sheet's legend the default of every sheet:
// the switch of the setting goes on, and the legend of a sheet that has no place of its own yet is put
// there when its layer legend is switched on.
TEST(PidLegendUiTest, DefaultPositionPutsTheLegendOfAnotherSheetWhereThisSheetsStands) {
    test::SampleWindowRun run("qzr-pid-legend-default-ui");
    run.Window().SetAttributesPanelVisible(false);
    run.WaitUntilLoaded();
    const auto first = run.OpenFirstSheet();
    ASSERT_NE(first, nullptr);
    auto* sheets = core::InstanceLocator::Resolve<pid::SorviPidController>();
    pid::SorviPidView* view = sheets->CurrentView();
    ASSERT_NE(view, nullptr);
    core::GuiStateHandler& state = *core::GuiStateHandler::Instance();
    ASSERT_FALSE(state.GetValue<bool>(core::ConfigKey::SorviPidDefaultLegendPositionActive));
    // A layer with an item on the sheet in front, so that its layer legend has a row.
    const auto layerWithItem = [](pid::SorviPidView* sheet) {
        auto* layers = pid::sketch::SorviPidLayerManager::GetLayerManager(sheet);
        auto* controller = pid::sketch::SketchController::Current();
        const auto bounds = sheet->ElementContainer->CalculatePidSize();
        ASSERT_NE(layers, nullptr);
        ASSERT_NE(controller, nullptr);
        ASSERT_TRUE(bounds.has_value());
        ASSERT_NE(layers->Create("Pumps", math::types::Color(1, 0, 1, 1)), nullptr);
        ASSERT_NE(controller->CreateSketchItem(
                      pid::sketch::SketchItemType::Rectangle,
                      {bounds->x + bounds->width * 0.1F, bounds->y + bounds->height * 0.1F}),
                  nullptr);
    };
    const auto click = [&](const char* name) {
        QToolButton* button = MenuButton(run.Window(), name);
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(run.RunUntil([&] { return button->isVisible(); })) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    };
    ASSERT_NO_FATAL_FAILURE(layerWithItem(view));
    ASSERT_NO_FATAL_FAILURE(click("HeaderSorviPidLegend"));
    ASSERT_NO_FATAL_FAILURE(click("SorviPidLayerPlaceLegend"));
    SorviPidLegendManager& legends = SorviPidLegendManager::Instance();
    ASSERT_TRUE(run.RunUntil([&] { return legends.GetLegendItems(*view).size() == 1U; }));
    // Into the middle of the sheet, as a drag would put it.
    const auto bounds = view->ElementContainer->CalculatePidSize();
    ASSERT_TRUE(bounds.has_value());
    const pid::annotate::Vector2 middle(bounds->x + bounds->width / 2, bounds->y + bounds->height / 2);
    legends.MoveLegends(*legends.GetLegendItems(*view).front(), middle, *view, true);

    ASSERT_NO_FATAL_FAILURE(click("SorviPidSetDefaultLegendPosition"));
    ASSERT_TRUE(run.RunUntil([&] {
        return state.GetValue<bool>(core::ConfigKey::SorviPidDefaultLegendPositionActive);
    })) << "the command switches the default position on";
    EXPECT_EQ(SorviPidLegendPersistenceManager::DefaultLegendPosition(), middle);

    // Another sheet, whose legend has no place of its own: its legend stands at the default.
    auto* repository = core::InstanceLocator::Resolve<pid::SorviPidRepository>();
    ASSERT_GE(repository->GetAllDrawings().size(), 2U);
    const auto second = repository->GetAllDrawings()[1];
    bool opened = false;
    sheets->ViewLoadManager()->OpenPid(
        second, [&] { opened = true; }, std::nullopt);
    ASSERT_TRUE(run.RunUntil([&] { return opened && sheets->CurrentView() != view; }));
    pid::SorviPidView* other = sheets->CurrentView();
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(SorviPidLegendPersistenceManager::GetLegendPositions().Find(*second), nullptr);
    ASSERT_NO_FATAL_FAILURE(layerWithItem(other));
    QToolButton* layerLegend = MenuButton(run.Window(), "SorviPidLayerPlaceLegend");
    ASSERT_NE(layerLegend, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return layerLegend->isVisible() && !layerLegend->isChecked(); }))
        << "the other sheet's legend is off until its switch is pressed";
    QTest::mouseClick(layerLegend, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return legends.GetLegendItems(*other).size() == 1U; }));
    EXPECT_NEAR(legends.GetLegendItems(*other).front()->Anchor().x, middle.x, 1e-3);
    EXPECT_NEAR(legends.GetLegendItems(*other).front()->Anchor().y, middle.y, 1e-3);
    const auto* stored = SorviPidLegendPersistenceManager::GetLegendPositions().Find(*second);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(*stored, middle) << "the sheet keeps the place it took";
}

}  // namespace
}  // namespace qzr::app
