// The projection spheres in a scene with the real camera rig: entering and leaving (the half-second flight,
// the frozen camera, the field of view given back), the history of 20 and its walk, one opacity for all,
// zoom, showing and hiding by the GUI state, the search for the spheres that see a clicked point, the
// panorama names, and a picture sphere that loads its picture only while it is entered.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "interaction/InteractionTestSupport.h"
#include "interaction/picking/RaycastManager.h"
#include "model/elements/ElementStorage.h"
#include "model/elements/MasterElementStorage.h"
#include "model/ids/PartInfoData.h"
#include "model/ids/PartLodInfo.h"
#include "model/render/TextureController.h"
#include "shell/Statusbar.h"
#include "tools/ToolsInstaller.h"
#include "tools/projection/ProjectionSphereController.h"
#include "tools/projection/ProjectionSphereTestSupport.h"

namespace qzr::tools {
namespace {

using math::types::Vector3;
namespace SM = model::SerializationModel;

// The view type is set to the 360-degree kind because Initialize makes spheres of that kind alone.
// ObjectUid stays unset, so the panorama belongs to no model element unless a test assigns one.
SM::Panorama PanoramaAt(double x, double y, double z, std::string name = "P") {
    SM::Panorama panorama;
    panorama.Position = {x, y, z};
    panorama.ViewType = SM::ViewType::Three60Degree;
    panorama.Name = std::move(name);
    return panorama;
}

using spheretest::MappedPhoto;

// A wall of model geometry across the X axis at `X`.
class Wall final : public interaction::ICustomRaycaster {
public:
    // The plane has no bounds in Y and Z, so a ray that is not parallel to it meets it somewhere,
    // in front of or behind its origin.
    float X = 0.0F;
    base::Generator<interaction::RayHitInfo> Raycast(math::types::Ray ray) override {
        const Vector3 d = ray.direction();
        // A ray parallel to the wall never meets it, and the division below would have a zero
        // divisor.
        if (d.x == 0.0F) {
            co_return;
        }
        // Solves origin.x + t * d.x = X. From x = 0 with d = (1, 0, 0) and X = 10 this gives t =
        // 10. It is a distance in scene units only when the direction has length 1.
        const float t = (X - ray.origin().x) / d.x;
        // A negative t lies behind the ray's origin and zero is the origin itself. Neither counts
        // as a hit, so a ray that starts on the wall is not blocked by it.
        if (t > 0.0F) {
            interaction::RayHitInfo hit;
            hit.Distance = t;
            hit.Priority = 0;
            co_yield hit;
        }
    }
    // The object filter is ignored: the wall answers each ray the same way. The returned generator
    // works on this wall when it is iterated, so the wall has to outlive it.
    base::Generator<interaction::RayHitInfo> Raycast(math::types::Ray ray, interaction::ObjectInfo) override {
        return Raycast(ray);
    }
    base::Generator<interaction::RayHitInfo> Spherecast(math::types::Ray,
                                                        interaction::RadiusFunction) override {
        // The co_return makes the function a coroutine that yields nothing. With an empty body it
        // would be an ordinary function that ends without returning its generator.
        co_return;
    }
    base::Generator<interaction::RayHitInfo> Spherecast(math::types::Ray, interaction::RadiusFunction,
                                                        interaction::ObjectInfo) override {
        co_return;
    }
};

// Builds a fresh controller for each test on its own management object. Tests enter spheres
// through Enter, which runs the frames of the flight, or call SetActiveSphere themselves when the
// state during the flight matters.
class ProjectionSphereControllerTest : public interaction::testing::InteractionTest {
protected:
    // The base set-up comes first, since the camera and the selection handed to the controller
    // belong to it. The closing frame lets the new component start before the test body uses it.
    void SetUp() override {
        InteractionTest::SetUp();
        management = engine::SceneObject::Create("Spheres");
        controller = management->AddComponent<ProjectionSphereController>(&Main(), rig.Selection, &raycasts,
                                                                          ProgramProjectionSphereServices());
        Frame();
    }

    // Runs frames until the flight into `sphere` has ended and it is entered.
    void Enter(ProjectionSphere* sphere, bool addToList = true) {
        controller->SetActiveSphere(sphere, addToList, false);
        FinishFlight();
    }
    // Steps of 0.1 against a MoveDuration of 0.5 end a flight after about five frames. The limit
    // of 60 frames turns a flight that never ends into a failed test instead of an endless loop.
    // With no flight under way it runs no frame at all.
    void FinishFlight() {
        for (int i = 0; i < 60 && controller->Moving(); ++i) {
            Frame(0.1);
        }
        // A fatal assertion leaves only the function it stands in, so after a failure here the
        // calling test still runs on.
        ASSERT_FALSE(controller->Moving());
    }
    // The panoramas stand 3 apart, far more than the 0.1 at which an entered sphere is left, so no
    // two share a centre. The returned pointers do not own the spheres and go stale once a sphere
    // is removed or destroyed.
    std::vector<PanoramaProjectionSphere*> AddPanoramas(int count) {
        std::vector<PanoramaProjectionSphere*> spheres;
        for (int i = 0; i < count; ++i) {
            spheres.push_back(
                controller->AddProjectionSphere(PanoramaAt(3.0 * i, 0, 1, "P" + std::to_string(i))));
        }
        return spheres;
    }

    // It holds no wall at first. The search test adds one for part of its run and takes it out
    // again.
    interaction::RaycastManager raycasts;
    engine::SceneObject* management = nullptr;
    ProjectionSphereController* controller = nullptr;
};

TEST_F(ProjectionSphereControllerTest, EnteringFliesInFreezesTheCameraAndLeavingGivesTheViewBack) {
    auto spheres = AddPanoramas(2);
    // 45 differs from the 60 that a newly entered sphere sets, so the check after leaving can tell
    // the restored value from the sphere's own.
    Main().SetVerticalFov(45.0F);
    Main().SetPosition({10, 10, 10});
    controller->SetActiveSphere(spheres[0], true, false);
    // During the flight no sphere is entered.
    EXPECT_EQ(controller->ActiveSphere(), nullptr);
    FinishFlight();
    EXPECT_EQ(controller->ActiveSphere(), spheres[0]);
    EXPECT_TRUE(Main().CameraLocked());
    EXPECT_LT(Vector3::Distance(Main().Position(), spheres[0]->WorldPosition()), 1e-4F);
    EXPECT_FLOAT_EQ(Main().VerticalFov(), 60.0F);
    EXPECT_TRUE(core::GuiStateHandler::Is(core::ConfigKey::ProjectionSphereShowUi));
    ASSERT_TRUE(spheres[0]->StatusMessage());
    EXPECT_EQ(spheres[0]->StatusMessage()->Message, "Locked on panorama P0");

    // From one sphere into the next: the view of before the first is what comes back.
    Enter(spheres[1]);
    EXPECT_EQ(controller->ActiveSphere(), spheres[1]);
    EXPECT_FALSE(spheres[0]->StatusMessage());
    // Read before leaving, because leaving lifts the camera by 0.4 and the check below measures
    // that lift from the sphere's centre.
    const Vector3 centre = Main().Position();
    controller->ExitActiveSphere();
    EXPECT_EQ(controller->ActiveSphere(), nullptr);
    EXPECT_FALSE(Main().CameraLocked());
    // The value of before the first sphere comes back, not the 60 that was set when the second one
    // was entered. Going from sphere to sphere must therefore not overwrite the remembered field
    // of view.
    EXPECT_FLOAT_EQ(Main().VerticalFov(), 45.0F);
    EXPECT_NEAR(Main().Position().y, centre.y + 0.4F, 1e-4F);
    EXPECT_FALSE(core::GuiStateHandler::Is(core::ConfigKey::ProjectionSphereShowUi));
}

TEST_F(ProjectionSphereControllerTest, LeavingDuringTheFlightEntersNothing) {
    auto spheres = AddPanoramas(1);
    controller->SetActiveSphere(spheres[0], true, false);
    // One step of 0.1 leaves the flight about a fifth done, so the exit below meets a flight under
    // way and no entered sphere.
    Frame(0.1);
    controller->ExitActiveSphere();
    // Ten steps make 1.0, more than the 0.4 still to fly. A flight that had not been stopped would
    // have entered the sphere and locked the camera by the end of the loop.
    for (int i = 0; i < 10; ++i) {
        Frame(0.1);
    }
    EXPECT_EQ(controller->ActiveSphere(), nullptr);
    EXPECT_FALSE(Main().CameraLocked());
}

TEST_F(ProjectionSphereControllerTest, TheHistoryKeepsTheLastTwentyAndIsWalkedFromTheOldest) {
    // One more than _recentListLimit, so the last entry pushes out exactly one sphere.
    auto spheres = AddPanoramas(21);
    for (auto* sphere : spheres) {
        Enter(sphere);
    }
    ASSERT_EQ(controller->RecentSpheres.size(), 20U);
    EXPECT_EQ(controller->RecentSpheres.front(), spheres[1]) << "the first one entered is gone";
    EXPECT_EQ(controller->RecentSpheres.back(), spheres[20]);
    // Adding to the history sets the index to -1, before the oldest entry, and a step forward from
    // there gives index 0.
    EXPECT_EQ(controller->RecentSphereIndex(), -1);

    // Entering one again moves it to the end; it is never there twice.
    Enter(spheres[5]);
    // The list was spheres 1 to 20. It is now 1 to 4, then 6 to 20, then 5, so its length stays at
    // 20 and the walk below starts with spheres 1 and 2.
    EXPECT_EQ(controller->RecentSpheres.back(), spheres[5]);
    EXPECT_EQ(std::count(controller->RecentSpheres.begin(), controller->RecentSpheres.end(), spheres[5]), 1);

    controller->LastSphere();
    EXPECT_FALSE(controller->Moving()) << "at index -1 there is nothing before";
    controller->NextSphere();
    FinishFlight();
    EXPECT_EQ(controller->ActiveSphere(), controller->RecentSpheres[0]);
    controller->NextSphere();
    FinishFlight();
    EXPECT_EQ(controller->ActiveSphere(), controller->RecentSpheres[1]);
    controller->LastSphere();
    FinishFlight();
    EXPECT_EQ(controller->ActiveSphere(), controller->RecentSpheres[0]);
    // The sphere entered last is spheres[1], yet spheres[5] is still at the end. If walking added
    // to the history, each step would reorder the list being walked and set the index back.
    EXPECT_EQ(controller->RecentSpheres.back(), spheres[5]) << "walking does not change the history";
}

TEST_F(ProjectionSphereControllerTest, OneOpacityForAllSpheresClampedToPercent) {
    auto spheres = AddPanoramas(3);
    std::vector<float> raised;
    controller->OnOpacityChanged.Subscribe([&](float value) { raised.push_back(value); });
    EXPECT_EQ(controller->Opacity(), 100.0F);
    // A new sphere starts at its own alpha of 0.6, although the controller's opacity is 100. The
    // shared value reaches the spheres only when it changes.
    EXPECT_FLOAT_EQ(spheres[0]->Alpha(), 0.6F);
    // 100 + 20 is clamped back to 100. As nothing changes, no event is raised and the alpha stays
    // at 0.6 instead of going to 1.
    controller->ChangeOpacityStep(true);
    EXPECT_TRUE(raised.empty()) << "100 clamps to 100";
    EXPECT_FLOAT_EQ(spheres[0]->Alpha(), 0.6F);
    // 100 - 20 gives 80 percent, which each sphere gets as an alpha of 0.8.
    controller->ChangeOpacityStep(false);
    for (auto* sphere : spheres) {
        EXPECT_FLOAT_EQ(sphere->Alpha(), 0.8F);
    }
    controller->ChangeOpacity(-30.0F);
    // The event carries the clamped value, so the request for -30 is reported as 0. The step up at
    // the start left no entry.
    EXPECT_EQ(raised, (std::vector<float>{80.0F, 0.0F}));
    EXPECT_FLOAT_EQ(spheres[2]->Alpha(), 0.0F);
}

TEST_F(ProjectionSphereControllerTest, ZoomStaysBetweenTwentyAndSixtyAndIsRemembered) {
    auto spheres = AddPanoramas(2);
    Enter(spheres[0]);
    // The field of view is set behind the controller's back to show that Zoom counts from the
    // camera's present value: 25 - 10 = 15, raised to the lower limit of 20. Counted from the
    // sphere's first 60, the result would be 50.
    Main().SetVerticalFov(25.0F);
    controller->Zoom(true);
    EXPECT_FLOAT_EQ(Main().VerticalFov(), 20.0F);
    Main().SetVerticalFov(55.0F);
    // Zooming out widens the view by the same step: 55 + 10 = 65, cut to 60.
    controller->Zoom(false);
    EXPECT_FLOAT_EQ(Main().VerticalFov(), 60.0F);
    controller->Zoom(true);
    // The zoom is kept by the sphere, not by the controller, so the second sphere opens at 60 and
    // the first one reopens at 50.
    EXPECT_FLOAT_EQ(spheres[0]->ZoomValue(), 50.0F);
    Enter(spheres[1]);
    EXPECT_FLOAT_EQ(Main().VerticalFov(), 60.0F);
    Enter(spheres[0]);
    EXPECT_FLOAT_EQ(Main().VerticalFov(), 50.0F);
}

TEST_F(ProjectionSphereControllerTest, TheSphereKeysWorkOnlyWhileASphereIsEntered) {
    auto spheres = AddPanoramas(2);
    // Each tap gets two frames to be taken in and acted on before the result is read.
    const auto tap = [this](engine::KeyCode key) {
        input.TapKey(key);
        Frame();
        Frame();
    };
    Enter(spheres[0]);
    Enter(spheres[1]);
    Frame();
    tap(engine::KeyCode::LeftArrow);
    EXPECT_EQ(controller->Opacity(), 80.0F);
    tap(engine::KeyCode::RightArrow);
    EXPECT_EQ(controller->Opacity(), 100.0F);
    tap(engine::KeyCode::KeypadPlus);
    EXPECT_FLOAT_EQ(Main().VerticalFov(), 50.0F);
    // From the end of the history (-1) Up walks from the oldest entry.
    tap(engine::KeyCode::UpArrow);
    // The Up key only starts a flight, so the active sphere can be checked once the flight has
    // ended.
    FinishFlight();
    EXPECT_EQ(controller->ActiveSphere(), spheres[0]);
    tap(engine::KeyCode::Escape);
    EXPECT_EQ(controller->ActiveSphere(), nullptr);
    // Left, the keys are gone.
    tap(engine::KeyCode::LeftArrow);
    // The last tap in the sphere brought the opacity back to 100. A Left key still registered
    // would have lowered it to 80.
    EXPECT_EQ(controller->Opacity(), 100.0F);
}

TEST_F(ProjectionSphereControllerTest, MovingTheCameraAwayLeavesTheSphere) {
    auto spheres = AddPanoramas(1);
    Enter(spheres[0]);
    // The camera is locked, so the test moves the sphere from under it; what counts is the
    // distance between the two.
    spheres[0]->transform().setPosition(spheres[0]->WorldPosition() + Vector3{0.05F, 0, 0});
    Frame();
    EXPECT_EQ(controller->ActiveSphere(), spheres[0]) << "less than 0.1 away";
    // The shift adds to the first one: 0.05 + 0.1 = 0.15, which is past the limit of 0.1.
    spheres[0]->transform().setPosition(spheres[0]->WorldPosition() + Vector3{0.1F, 0, 0});
    Frame();
    EXPECT_EQ(controller->ActiveSphere(), nullptr);
}

TEST_F(ProjectionSphereControllerTest, SpheresShowWithTheGuiStateAndPictureSpheresAlways) {
    auto spheres = AddPanoramas(2);
    MappedPhoto pictures;
    auto* picture = controller->AddPictureProjectionSphere({}, &pictures, nullptr);
    core::GuiStateHandler::Instance()->Set(core::ConfigKey::ProjectionSphere, true);
    EXPECT_TRUE(spheres[0]->sceneObject().activeSelf());
    EXPECT_TRUE(spheres[1]->sceneObject().activeSelf());
    Enter(spheres[1]);
    // Switching the state off has to leave the entered panorama as well as hide it, or the camera
    // would stay locked in a sphere that is no longer shown.
    core::GuiStateHandler::Instance()->Set(core::ConfigKey::ProjectionSphere, false);
    EXPECT_FALSE(spheres[0]->sceneObject().activeSelf());
    EXPECT_FALSE(spheres[1]->sceneObject().activeSelf()) << "the entered sphere was left and hidden";
    EXPECT_EQ(controller->ActiveSphere(), nullptr);
    EXPECT_TRUE(picture->sceneObject().activeSelf()) << "a picture sphere is always shown";
    // A picture sphere stays entered when spheres are switched off.
    Enter(picture);
    // The state is already off here, so it is switched on first to make the next line a real
    // change to off.
    core::GuiStateHandler::Instance()->Set(core::ConfigKey::ProjectionSphere, true);
    core::GuiStateHandler::Instance()->Set(core::ConfigKey::ProjectionSphere, false);
    EXPECT_EQ(controller->ActiveSphere(), picture);
}

TEST_F(ProjectionSphereControllerTest, TheSearchFindsAtMostFiveSpheresInFrontOfTheSurfaceNearestFirst) {
    const Vector3 clicked{0, 0, 0};
    const Vector3 normal{1, 0, 0};
    struct Case {
        Vector3 Position;
        bool Found;
    };
    // The cases sit on the limits of the search around the origin: a distance of exactly 20 still
    // counts, while an angle of exactly 90 degrees to the normal does not.
    const Case cases[] = {
        {{20.0F, 0, 0}, true},    // 20 units away
        {{20.01F, 0, 0}, false},  // beyond 20
        {{0, 5, 0}, false},       // exactly 90 degrees from the normal
        {{-3, 0, 0}, false},      // behind the surface
        {{4, 4, 0}, true},
    };
    std::vector<PanoramaProjectionSphere*> spheres;
    for (const auto& c : cases) {
        spheres.push_back(controller->AddProjectionSphere(PanoramaAt(0, 0, 0)));
        // The position is set on the transform, so distances and angles are measured in scene
        // coordinates whatever becomes of the panorama's own coordinates.
        spheres.back()->transform().setPosition(c.Position);
    }
    std::vector<ProjectionSphere*> found;
    // The generator yields the spheres in order of quality, and a lower value is better: about
    // 0.042 for (4, 4, 0) against 0.111 for (20, 0, 0).
    for (const auto& info : controller->CheckSpheres(clicked, normal)) {
        found.push_back(info.Sphere);
    }
    // (4, 4, 0) at 45 degrees: 5.66 / 135 before 20 / 180.
    EXPECT_EQ(found, (std::vector<ProjectionSphere*>{spheres[4], spheres[0]}));

    // Geometry between the point and a sphere hides it.
    Wall wall;
    // At x = 10 the wall cuts the line from the origin to (20, 0, 0). The line to (4, 4, 0) ends
    // at x = 4, before the wall, so that sphere stays visible.
    wall.X = 10.0F;
    raycasts.AddRaycaster(&wall);
    found.clear();
    for (const auto& info : controller->CheckSpheres(clicked, normal)) {
        found.push_back(info.Sphere);
    }
    EXPECT_EQ(found, (std::vector<ProjectionSphere*>{spheres[4]}));
    // The manager was given the address of a local object, so the wall is taken out before it goes
    // out of scope.
    raycasts.RemoveRaycaster(&wall);

    // Six visible spheres give five.
    for (int i = 0; i < 6; ++i) {
        // These stand at x = 2 to 7, almost straight in front of the surface. The two spheres
        // found earlier are still there, so eight could be found and the limit of five has to cut
        // the list.
        controller->AddProjectionSphere(PanoramaAt(0, 0, 0))->transform().setPosition({2.0F + i, 0.5F, 0});
    }
    std::size_t count = 0;
    for (const auto& info : controller->CheckSpheres(clicked, normal)) {
        (void)info;
        ++count;
    }
    EXPECT_EQ(count, 5U);
    // The quality is the distance divided by 180 minus the angle: 3 / (180 - 30) = 0.02. A sphere
    // straight in front of the surface therefore beats one equally far away at a slant.
    EXPECT_FLOAT_EQ(ProjectionSphereController::CalculateQuality(30.0F, 3.0F), 3.0F / 150.0F);
    // At 150 degrees the distance comes back undivided, 3 and not 3 / 30 = 0.1, which ranks such a
    // sphere far behind.
    EXPECT_FLOAT_EQ(ProjectionSphereController::CalculateQuality(150.0F, 3.0F), 3.0F);
}

TEST_F(ProjectionSphereControllerTest, PanoramaNamesFallBackToTheGuidAndTheCoordinates) {
    SM::Panorama named = PanoramaAt(1, 2, 3, "North deck");
    // The name is present but empty, and an empty name counts as no name. The next panorama has no
    // name value at all, so both forms are covered.
    SM::Panorama byGuid = PanoramaAt(1, 2, 3, "");
    byGuid.ObjectUid = core::Guid::Parse("0f8fad5b-d9cb-469f-a165-70867728950e");
    SM::Panorama byPlace = PanoramaAt(1, 2, 3, "");
    byPlace.Name.reset();
    EXPECT_EQ(controller->AddProjectionSphere(named)->Name(), "North deck");
    EXPECT_EQ(controller->AddProjectionSphere(byGuid)->Name(), "0f8fad5b d9cb 469f a165 70867728950e");
    const std::string place = controller->AddProjectionSphere(byPlace)->Name();
    // For the position (1, 2, 3) north is taken from Z, east from X and elevation from Y. A result
    // of 0 from rfind means that the text begins with the north part.
    EXPECT_EQ(place.rfind("N: 3", 0), 0U) << place;
    EXPECT_NE(place.find(" E: 1"), std::string::npos) << place;
    EXPECT_NE(place.find(" EL: 2"), std::string::npos) << place;
}

TEST_F(ProjectionSphereControllerTest, APictureSphereLoadsItsPictureWhileEnteredAndDropsItWhenLeft) {
    shell::Statusbar::SetActiveTab(shell::TabViewType::Root);
    // The registry that takes the picture of the entered sphere. The test keeps the pointer to ask
    // by id whether the texture is still held.
    auto* textures = management->AddComponent<model::render::TextureController>(
        nullptr, model::render::TextureController::Services{nullptr, nullptr, &executor, {}});
    // The picture's 8 by 4 pixels match the size given to the camera below and lead to the aspect
    // ratio of 8 / 4 = 2 checked later.
    MappedPhoto pictures(spheretest::SolidPng(8, 4, {200, 200, 200, 255}));
    CameraDefinition camera = spheretest::ForwardCamera(50.0F, 8, 4);
    camera.Position = {4, 5, 6};
    auto* sphere = static_cast<PictureProjectionSphere*>(
        controller->AddPictureProjectionSphere(camera, &pictures, nullptr));
    EXPECT_EQ(sphere->Name(), "Pump photo");
    EXPECT_EQ(controller->RecentSpheres, (std::vector<ProjectionSphere*>{sphere}))
        << "in the history from the start";
    EXPECT_EQ(sphere->TextureIdentifier(), nullptr);
    EXPECT_EQ(pictures.Walks, 0) << "nothing is loaded before the sphere is entered";

    Enter(sphere);
    // The picture may still be loading when the flight has ended, so a few more frames are run,
    // ten at most.
    for (int i = 0; i < 10 && sphere->Loading(); ++i) {
        Frame();
    }
    // Fatal on purpose, because the following lines read through this pointer.
    ASSERT_NE(sphere->TextureIdentifier(), nullptr);
    // The number is copied now, since the sphere has no texture identifier any more once it is
    // left.
    const std::int32_t id = sphere->TextureIdentifier()->TextureId();
    EXPECT_NE(textures->GetTextureState(id), nullptr);
    EXPECT_EQ(sphere->StatusMessage()->Message, "Locked on Pump photo");
    // The entered sphere draws the picture on a plane at the camera's field of view.
    const auto& config = sphere->TextureIdentifier()->Configuration();
    EXPECT_EQ(config.ProjectionType, model::render::TextureProjectionType::Plane);
    // The camera's field of view is in degrees and the projection's in radians: 50 * 0.017453292
    // is about 0.8727.
    EXPECT_NEAR(config.VerticalFieldOfView, 50.0F * 0.017453292F, 1e-6F);
    EXPECT_FLOAT_EQ(config.AspectRatio, 2.0F);

    controller->ExitActiveSphere();
    EXPECT_EQ(sphere->TextureIdentifier(), nullptr);
    // The registry drops a removed texture in its next update, which begins once the update that loads the
    // picture on a worker (in real time) has ended.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    // Frames alone do not wait for the worker, so each turn also sleeps for a millisecond of real
    // time. If the minute runs out, the loop ends and the check after it fails.
    while (textures->GetTextureState(id) != nullptr && std::chrono::steady_clock::now() < deadline) {
        Frame(0.1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(textures->GetTextureState(id), nullptr) << "the sphere's own texture goes when it is left";

    // A picture that does not arrive: the message, and no picture.
    pictures.Photo.clear();
    Enter(sphere);
    for (int i = 0; i < 10 && sphere->Loading(); ++i) {
        Frame();
    }
    EXPECT_EQ(sphere->TextureIdentifier(), nullptr);
    const auto messages = shell::Statusbar::GetMessages(false);
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Couldn't load the image"), messages.end());
    controller->ExitActiveSphere();
    // A failed load still enters the sphere, so leaving must free the camera here too.
    EXPECT_FALSE(Main().CameraLocked());
}

TEST_F(ProjectionSphereControllerTest, RemovedAndDestroyedSpheresLeaveEveryList) {
    auto spheres = AddPanoramas(3);
    Enter(spheres[0]);
    Enter(spheres[1]);
    // The sphere is the entered one, so removing it must also leave it, besides taking it out of
    // the history and the list of spheres.
    controller->RemoveProjectionSphere(spheres[1]);
    EXPECT_EQ(controller->ActiveSphere(), nullptr);
    EXPECT_EQ(controller->RecentSpheres, (std::vector<ProjectionSphere*>{spheres[0]}));
    EXPECT_EQ(controller->Spheres().size(), 2U);
    // Destroys the scene object without asking the controller, which still has to drop the sphere
    // from its list.
    engine::Destroy(&spheres[2]->sceneObject());
    Frame();
    EXPECT_EQ(controller->Spheres(), (std::vector<ProjectionSphere*>{spheres[0]}));
    // A sphere the attribute panel listed before it went is not entered.
    interaction::IProjectionSphereController& seen = *controller;
    seen.SetActiveSphere(static_cast<interaction::IProjectionSphere*>(spheres[2]), true, true);
    EXPECT_FALSE(controller->Moving());
    // The same call with a sphere still listed does start a flight, so the refusal above is due to
    // the sphere being gone and not to the call itself.
    seen.SetActiveSphere(static_cast<interaction::IProjectionSphere*>(spheres[0]), true, true);
    EXPECT_TRUE(controller->Moving());
}

TEST_F(ProjectionSphereControllerTest, ThePackagesPanoramasBecomeSpheresHiddenWithTheirModelObjects) {
    // A model of two objects, the first with a panorama of its own.
    const core::Guid tank = core::Guid::NewGuid();
    std::vector<model::elements::ElementData> rows;
    rows.emplace_back(tank, 0, 1, u'/');
    rows.emplace_back(core::Guid::NewGuid(), 1, 1, u'/');
    auto storage = std::make_shared<model::elements::ElementStorage>(
        std::move(rows), std::make_shared<std::vector<model::streaming::PartInfoData>>(2),
        std::make_shared<std::vector<model::streaming::PartLodInfo>>(), std::nullopt, 3);
    auto master = std::make_shared<model::elements::MasterElementStorage>(storage, nullptr);
    core::InstanceLocator::RegisterInstance(master, true);
    // The loaded model's controller, which finds the store as it starts.
    engine::Destroy(management);
    Frame();
    management = engine::SceneObject::Create("Spheres");
    controller = management->AddComponent<ProjectionSphereController>(&Main(), rig.Selection, &raycasts,
                                                                      ProgramProjectionSphereServices());
    core::GuiStateHandler::Instance()->Set(core::ConfigKey::ProjectionSphere, true);
    // Starts the new controller before the panoramas are registered, so the test covers an index
    // that arrives later.
    Frame();

    // The package's panorama index arrives: only the 360-degree panoramas become spheres.
    auto panoramas = std::make_shared<SM::PanoramaCollection>();
    panoramas->Panoramas = {PanoramaAt(1, 2, 3, "Tank"), PanoramaAt(4, 5, 6, "Flat"),
                            PanoramaAt(7, 8, 9, "Yard")};
    // The shared id ties the first panorama to the tank. "Yard" has none and follows the GUI state
    // alone.
    panoramas->Panoramas[0].ObjectUid = tank;
    panoramas->Panoramas[1].ViewType = SM::ViewType::None;
    // No frame runs between this call and the check, so the spheres have to be made during the
    // registration itself.
    core::InstanceLocator::RegisterInstance(panoramas, true);
    // Fatal, because the next two lines index the list. The order is that of the package, with the
    // flat panorama left out.
    ASSERT_EQ(controller->Spheres().size(), 2U);
    ProjectionSphere* ofTank = controller->Spheres()[0];
    ProjectionSphere* yard = controller->Spheres()[1];
    EXPECT_EQ(ofTank->Name(), "Tank");
    EXPECT_EQ(yard->Name(), "Yard");
    EXPECT_TRUE(controller->RecentSpheres.empty()) << "panoramas are not in the history until entered";

    // Hiding the tank hides its panorama, and showing it shows it again.
    model::elements::ElementIdentifier id;
    ASSERT_TRUE(storage->TryGetElementStorageIdentifier(tank, id));
    // The change takes effect at once, again without a frame, and touches the sphere of this
    // element only.
    storage->GetElementProperties(id).SetEnabled(false);
    EXPECT_FALSE(ofTank->sceneObject().activeSelf());
    EXPECT_TRUE(yard->sceneObject().activeSelf());
    storage->GetElementProperties(id).SetEnabled(true);
    EXPECT_TRUE(ofTank->sceneObject().activeSelf());
    // While spheres are off, a change of the object leaves them hidden.
    core::GuiStateHandler::Instance()->Set(core::ConfigKey::ProjectionSphere, false);
    storage->GetElementProperties(id).SetEnabled(false);
    // The element ends up enabled, so the GUI state alone keeps its sphere hidden. Without that
    // check, the change back to enabled would show the sphere while spheres are off.
    storage->GetElementProperties(id).SetEnabled(true);
    EXPECT_FALSE(ofTank->sceneObject().activeSelf());
    EXPECT_FALSE(yard->sceneObject().activeSelf());
    // The locator is reached through static calls, so what is registered here would otherwise
    // still be found by the tests that follow.
    core::InstanceLocator::UnregisterInstance(panoramas.get());
    core::InstanceLocator::UnregisterInstance(master.get());
}

}  // namespace
}  // namespace qzr::tools
