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
#include "pid/annotate/LegendManager.h"
#include "pid/annotate/LegendPositions.h"
#include "pid/controller/SorviPidController.h"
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
    pid::SorviPidView* view = pid::SorviPidController::Instance()->CurrentView();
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

    QTest::mouseClick(layerLegend, Qt::LeftButton);
    run.Frames(5);
    EXPECT_LE(MagentaPixels(run.Window(), run.View()), before + 2) << "the switch off hides the legend";
    ASSERT_EQ(legends.GetLegendItems(*view).size(), 1U) << "hidden, not deleted";
    QTest::mouseClick(layerLegend, Qt::LeftButton);
    run.Frames(5);
    EXPECT_GT(MagentaPixels(run.Window(), run.View()), before + 20) << "and on again at its place";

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
    run.Frames(3);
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

}  // namespace
}  // namespace qzr::app
