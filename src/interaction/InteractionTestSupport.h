#pragma once

// A 3D view for the interaction tests: a test clock, a scene with an 800 x 600 screen and a camera at the
// origin looking along +z, scripted input and the interaction added to the camera. Frame() advances the
// clock and runs one frame.

#include <gtest/gtest.h>

#include <optional>

#include "core/jobs/ExecutionController.h"
#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/Application.h"
#include "engine/input/InputProviders.h"
#include "engine/input/ScriptedInputProvider.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/text/FontLibrary.h"
#include "interaction/InteractionRig.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/camera/ViewRaycast.h"
#include "interaction/input/GestureController.h"
#include "testing/core/TestClock.h"

namespace qzr::interaction::testing {

// Hits a plane z = `depth` in front of the camera, or nothing when `depth` is none.
class PlaneRaycaster final : public IViewRaycaster {
public:
    std::optional<float> depth;
    std::optional<ViewHit> Raycast(const math::types::Ray& ray) override {
        if (!depth || ray.direction().z <= 0.0F) {
            return std::nullopt;
        }
        const float t = (*depth - ray.origin().z) / ray.direction().z;
        if (t < 0.0F) {
            return std::nullopt;
        }
        return ViewHit{ray.GetPoint(t), t};
    }
};

class InteractionTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::InputProviderFactory::EnableLegacyInputProvider();
        GestureController::ResetState();
        engine::Screen::SetSize(800, 600);
        engine::Screen::setDpi(0.0F);
        eye = engine::SceneObject::Create("Eye");
        camera = eye->AddComponent<engine::Camera>();
        eye->setTag("MainCamera");
        rig = AddInteraction(*camera);
        Frame();
    }
    void TearDown() override {
        core::InstanceLocator::ClearAll();
        core::InitializationObserver::Clear();
        engine::InputProviderFactory::EnableLegacyInputProvider();
        GestureController::ResetState();
    }

    void Frame(double seconds = 1.0 / 60.0) {
        clock.Advance(seconds);
        engine::Application::Frame(executor);
    }
    IMainCameraInterface& Main() { return *rig.Camera; }
    void UseRaycaster() { core::InstanceLocator::RegisterInstance<IViewRaycaster>(&raycaster, true); }

    qzr::testing::TestClock clock;
    core::ExecutionController executor;
    core::GuiStateHandler guiState;
    // The faces of the scene's texts, which outlive them.
    engine::FontLibrary fonts;
    // Before the scene: the scene's components use the rig's services until they are torn down.
    InteractionRig rig;
    engine::Scene scene;
    engine::ScriptedInputProvider input;
    engine::SceneObject* eye = nullptr;
    engine::Camera* camera = nullptr;
    PlaneRaycaster raycaster;
};

}  // namespace qzr::interaction::testing
