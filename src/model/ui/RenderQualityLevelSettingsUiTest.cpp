/*
 * Runs the dropdown with a real quality controller and GUI state store, checking that a pick
 * reaches both while a change in the store moves only the selection.
 */
#include "model/ui/RenderQualityLevelSettings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>

#include "core/state/GuiStateHandler.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace qzr::model::ui {
namespace {

using Level = render::QualityController::QualityLevel;

TEST(RenderQualityLevelSettingsUiTest, PickingALevelSetsItAndGuiStateChangesOnlyShowIt) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name};
    // Qt needs the application object before any widget is made, and it keeps referring to argc
    // and argv, so these stay in scope.
    QApplication application(argc, argv);
    engine::Scene scene;
    core::GuiStateHandler store;
    auto* quality = engine::SceneObject::Create("Quality")->AddComponent<render::QualityController>();
    QComboBox dropdown;
    RenderQualityLevelSettings settings(&dropdown, [quality] { return quality; });
    ASSERT_EQ(dropdown.count(), 3);
    EXPECT_EQ(dropdown.itemText(0), "Low");
    EXPECT_EQ(dropdown.itemText(1), "Medium");
    EXPECT_EQ(dropdown.itemText(2), "High");

    dropdown.setCurrentIndex(1);  // the user picks "Medium"
    EXPECT_EQ(quality->QualityMode(), Level::Medium);
    // The settings object does not write to the store itself; the level arrives there by way of
    // the controller.
    EXPECT_EQ(store.GetValue<Level>(core::ConfigKey::RenderQualityLevel), Level::Medium);

    // A change in the GUI state moves the selection without setting the level again.
    store.Set(core::ConfigKey::RenderQualityLevel, Level::High);
    EXPECT_EQ(dropdown.currentIndex(), 2);
    // Still the level picked before, which shows that moving the selection to High did not count
    // as a pick.
    EXPECT_EQ(quality->QualityMode(), Level::Medium);
}

}  // namespace
}  // namespace qzr::model::ui
