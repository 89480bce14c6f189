/*
 * Checks the minimap calls of the environment against a real settings store, running store, hide
 * and restore in the order they depend on.
 */
#include "sketches/edit/SketchViewEnvironment.h"

#include <gtest/gtest.h>

#include "core/state/GuiStateHandler.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "sketches/edit/SketchCursorController.h"

namespace qzr::sketches::edit {
namespace {

// A handle drag hides the minimap and puts the setting back as it was when the drag began.
TEST(SketchViewEnvironmentTest, TheMinimapIsHiddenDuringADragAndComesBackAsItWas) {
    core::GuiStateHandler state;
    engine::Scene scene;
    auto* cursor = scene.CreateObject("Cursor")->AddComponent<SketchCursorController>(nullptr, nullptr);
    // The lambda holds state by reference, so state must be declared first and outlive the
    // environment.
    SketchViewEnvironment environment(*cursor, [&state] { return &state; });
    // Both start values are needed: with false alone, a RestoreMinimap that did nothing would
    // pass.
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "minimap shown" : "minimap off");
        state.Set(core::ConfigKey::ShowMiniMap, shown);
        environment.UpdateSettingValues();
        environment.HideMinimap();
        EXPECT_FALSE(core::GuiStateHandler::Is(core::ConfigKey::ShowMiniMap));
        environment.RestoreMinimap();
        EXPECT_EQ(core::GuiStateHandler::Is(core::ConfigKey::ShowMiniMap), shown);
    }
}

}  // namespace
}  // namespace qzr::sketches::edit
