// The settings panel's own widgets as a user meets them in the window: the unit toggles in their grid,
// which reflows with the page's width.

#include "app/ui/SettingsPanelUiTestSupport.h"
#include "core/units/UnitSystemConverter.h"
#include "shell/ui/GridLayoutGroup.h"

namespace qzr::app {
namespace {

using namespace settings_panel_ui;

TEST_F(SettingsPanelUiTest, TheUnitTogglesReflowWithThePageAndTheOneClickedBecomesTheUnitOfLengths) {
    auto* store = core::GuiStateHandler::Instance();
    const std::string before = store->GetValue<std::string>(core::ConfigKey::GlobalMeasureUnit);
    const QSize size = run->Window().size();
    auto* attributes = Find<QDockWidget>("AttributesDock");
    const bool attributesShown = attributes->isVisible();
    run->Window().SetAttributesPanelVisible(false);
    run->Window().resize(1280, 720);
    ASSERT_TRUE(run->RunUntil([&] { return run->Window().width() >= 1200; }));
    OpenPanel();
    auto* units = Find<shell::GridLayoutGroup>("GlobalMeasureUnit");
    ASSERT_NE(units, nullptr);
    const QList<QAbstractButton*> toggles = units->findChildren<QAbstractButton*>();
    ASSERT_EQ(toggles.size(), 6) << "one toggle for each unit";
    // Each toggle lies whole in the grid, in a cell of its own.
    const auto inCells = [&] {
        QRegion taken;
        for (const QAbstractButton* toggle : toggles) {
            if (!units->rect().contains(toggle->geometry()) || taken.intersects(toggle->geometry())) {
                return false;
            }
            taken += toggle->geometry();
        }
        return true;
    };
    ASSERT_TRUE(run->RunUntil([&] { return units->ColumnCount() == 6 && inCells(); }))
        << "a wide page has a row of all units: " << units->ColumnCount() << " columns in " << units->width();

    // Narrowed, the page puts the units in rows of fewer columns, and the grid grows as high as its rows.
    run->Window().SetAttributesPanelVisible(true);
    run->Window().resize(640, 500);
    ASSERT_TRUE(run->RunUntil([&] { return units->ColumnCount() < 6 && inCells(); }))
        << units->ColumnCount() << " columns in " << units->width();
    const int rows = (6 + units->ColumnCount() - 1) / units->ColumnCount();
    EXPECT_GE(units->height(), rows * toggles.front()->height());
    EXPECT_GE(units->CellSize().width(), 50.0) << "no cell narrower than the toggles' width";
    ExpectThePageFitsSideways(attributes);

    // Wide again: one row.
    run->Window().SetAttributesPanelVisible(false);
    run->Window().resize(1280, 720);
    ASSERT_TRUE(run->RunUntil([&] { return units->ColumnCount() == 6 && inCells(); }))
        << units->ColumnCount();

    // The user clicks a unit: it is the unit of every length shown, and the user's file keeps it.
    const auto toggleOf = [&](const char* unit) {
        return units->findChild<QAbstractButton*>(QString("MeasureUnit_") + unit);
    };
    const char* chosen = before == "mm" ? "ft" : "mm";
    ASSERT_NE(toggleOf(chosen), nullptr);
    QTest::mouseClick(toggleOf(chosen), Qt::LeftButton);
    ASSERT_TRUE(run->RunUntil(
        [&] { return store->GetValue<std::string>(core::ConfigKey::GlobalMeasureUnit) == chosen; }));
    EXPECT_EQ(std::string(core::ToString(core::UnitSystemConverter::Unit())), chosen);
    for (const QAbstractButton* toggle : toggles) {
        EXPECT_EQ(toggle->isChecked(), toggle == toggleOf(chosen)) << toggle->objectName().toStdString();
    }
    auto kept = UserFile();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->Settings->GetData(SettingKeys::GlobalMeasureUnit), shell::settings::Json(chosen));
    // A click on the unit in force changes nothing.
    QTest::mouseClick(toggleOf(chosen), Qt::LeftButton);
    run->Frames(1);
    EXPECT_TRUE(toggleOf(chosen)->isChecked());
    EXPECT_EQ(store->GetValue<std::string>(core::ConfigKey::GlobalMeasureUnit), chosen);

    // A unit set elsewhere (a configuration, the command API) switches its toggle on and the others off;
    // the user's file keeps what the user chose.
    store->Set(core::ConfigKey::GlobalMeasureUnit, std::string("yd"));
    ASSERT_TRUE(run->RunUntil([&] { return toggleOf("yd")->isChecked(); }));
    EXPECT_FALSE(toggleOf(chosen)->isChecked());
    kept = UserFile();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->Settings->GetData(SettingKeys::GlobalMeasureUnit), shell::settings::Json(chosen));

    QTest::mouseClick(toggleOf(before.c_str()), Qt::LeftButton);
    ASSERT_TRUE(run->RunUntil(
        [&] { return store->GetValue<std::string>(core::ConfigKey::GlobalMeasureUnit) == before; }));
    run->Window().SetAttributesPanelVisible(attributesShown);
    run->Window().resize(size);
    run->Frames(2);
}

}  // namespace
}  // namespace qzr::app
