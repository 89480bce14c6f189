// The settings panel's own widgets as a user meets them in the window: the unit toggles in their grid,
// which reflows with the page's width, the interface scale's slider and the colour swatches.

#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include "app/ui/SettingsPanelUiTestSupport.h"

#include "core/services/DeviceSpecificSettingsController.h"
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

// Shown again, the page starts at its top, its unit grid sized to the page's width of now.
TEST_F(SettingsPanelUiTest, ThePageShownAgainStartsAtItsTopWithItsGridsSizedToItsWidth) {
    OpenPanel();
    auto* scroll = Find<QScrollArea>("SettingsScrollRect");
    auto* units = Find<shell::GridLayoutGroup>("GlobalMeasureUnit");
    ASSERT_NE(scroll, nullptr);
    ASSERT_NE(units, nullptr);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    ASSERT_GT(scroll->verticalScrollBar()->value(), 0) << "the page scrolls in this window";
    // To the 3D view's tab and back through the menu.
    shell::TabButtonController::Instance()->SwitchTo3DTab();
    ASSERT_TRUE(run->RunUntil([] { return !Shown("SettingsPanel"); }));
    OpenPanel();
    EXPECT_TRUE(run->RunUntil([&] { return scroll->verticalScrollBar()->value() == 0; }))
        << scroll->verticalScrollBar()->value();
    const int fit = std::clamp(static_cast<int>(units->width() / 50), 1, 6);
    EXPECT_TRUE(run->RunUntil([&] { return units->ColumnCount() == fit; }))
        << units->ColumnCount() << " columns in " << units->width();
}

// The user drags the scale's handle: the factor is forced and kept; the reset button gives the device
// class's factor back, and a later drag forces a factor again.
TEST_F(SettingsPanelUiTest, TheScaleDraggedIsForcedAndKeptAndTheResetButtonGivesTheDevicesFactorBack) {
    auto* store = core::GuiStateHandler::Instance();
    ASSERT_EQ(store->GetValue<float>(core::ConfigKey::UIScale), 0.0F) << "the sample follows the device";
    const float device = core::DeviceSpecificSettingsController::GetUIScalingFactor();
    OpenPanel();
    auto* slider = Find<QSlider>("UIScale");
    auto* info = Find<QLabel>("ScaleInfo");
    ASSERT_NE(slider, nullptr);
    ASSERT_NE(info, nullptr);
    Find<QScrollArea>("SettingsScrollRect")->ensureWidgetVisible(slider);
    ASSERT_TRUE(run->RunUntil([&] { return slider->isVisible() && !slider->visibleRegion().isEmpty(); }));
    EXPECT_EQ(slider->value(), static_cast<int>(std::lround(device * 10.0F)));
    EXPECT_EQ(info->text(), QString::number(static_cast<double>(device), 'g', 3));

    const auto drag = [&](int by) {
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        const QRect handle =
            slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
        const QPoint from = handle.center();
        QTest::mousePress(slider, Qt::LeftButton, {}, from);
        QTest::mouseMove(slider, from + QPoint(by / 2, 0));
        QTest::mouseMove(slider, from + QPoint(by, 0));
        QTest::mouseRelease(slider, Qt::LeftButton, {}, from + QPoint(by, 0));
    };
    const int before = slider->value();
    drag(-slider->width() / 3);
    ASSERT_TRUE(run->RunUntil([&] { return store->GetValue<float>(core::ConfigKey::UIScale) != 0.0F; }));
    ASSERT_LT(slider->value(), before);
    const float forced = store->GetValue<float>(core::ConfigKey::UIScale);
    EXPECT_FLOAT_EQ(forced, static_cast<float>(slider->value()) / 10.0F);
    EXPECT_FLOAT_EQ(core::DeviceSpecificSettingsController::GetUIScalingFactor(), forced);
    EXPECT_EQ(info->text(), QString::number(static_cast<double>(forced), 'g', 3));
    // The scale the user's file keeps (-1: none).
    const auto keptScale = [] {
        const auto kept = UserFile();
        const auto data = kept != nullptr ? kept->Settings->GetData(SettingKeys::UIScale) : std::nullopt;
        return data && data->is_number() ? data->get<float>() : -1.0F;
    };
    EXPECT_FLOAT_EQ(keptScale(), forced);

    Click("ResetUIScale");
    ASSERT_TRUE(run->RunUntil([&] {
        return store->GetValue<float>(core::ConfigKey::UIScale) == 0.0F &&
               slider->value() == static_cast<int>(std::lround(device * 10.0F));
    })) << slider->value();
    EXPECT_EQ(info->text(), QString::number(static_cast<double>(device), 'g', 3));
    EXPECT_FLOAT_EQ(keptScale(), 0.0F);

    // Dragged after the reset, the slider forces its value again.
    ASSERT_TRUE(run->RunUntil([&] { return !slider->visibleRegion().isEmpty(); }));
    drag(slider->width() / 4);
    ASSERT_TRUE(run->RunUntil([&] { return store->GetValue<float>(core::ConfigKey::UIScale) != 0.0F; }));
    EXPECT_FLOAT_EQ(store->GetValue<float>(core::ConfigKey::UIScale),
                    static_cast<float>(slider->value()) / 10.0F);

    Click("ResetUIScale");
    ASSERT_TRUE(run->RunUntil([&] { return store->GetValue<float>(core::ConfigKey::UIScale) == 0.0F; }));
}

// The highlight colour's swatch shows the colour typed beside it, and magenta for a text that names none.
TEST_F(SettingsPanelUiTest, TheHighlightColoursSwatchShowsTheColourTypedAndMagentaForNoColour) {
    auto* store = core::GuiStateHandler::Instance();
    const std::string before = store->GetValue<std::string>(core::ConfigKey::HighlightStyle);
    OpenPanel();
    auto* edit = Find<QLineEdit>("HighlightStyle");
    auto* swatch = Find<QLabel>("HighlightStyleSwatch");
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(swatch, nullptr);
    const auto shown = [swatch] {
        const QImage picture = swatch->grab().toImage();
        return picture.pixelColor(picture.width() / 2, picture.height() / 2).rgb();
    };
    Find<QScrollArea>("SettingsScrollRect")->ensureWidgetVisible(edit);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "#FF8000");
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(run->RunUntil([&] { return shown() == QColor(255, 128, 0).rgb(); })) << std::hex << shown();
    EXPECT_EQ(store->GetValue<std::string>(core::ConfigKey::HighlightStyle), "#FF8000");

    // A value that names no colour (a hand-edited configuration): magenta.
    store->Set(core::ConfigKey::HighlightStyle, std::string("orange-ish"));
    ASSERT_TRUE(run->RunUntil([&] { return shown() == QColor(255, 0, 255).rgb(); })) << std::hex << shown();

    store->Set(core::ConfigKey::HighlightStyle, before);
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromStdString(before));
    QTest::keyClick(edit, Qt::Key_Return);
    run->Frames(1);
}

}  // namespace
}  // namespace qzr::app
