#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/resources/IMaterialStorage.h"
#include "engine/scene/Templates.h"
#include "engine/scene/Transform.h"
#include "interaction/InteractionTestSupport.h"
#include "interaction/camera/WalkCameraController.h"
#include "interaction/clipping/ClippingController.h"
#include "interaction/picking/RaycastColliders.h"
#include "interaction/picking/RaycastManager.h"
#include "interaction/selection/Selection.h"
#include "model/streaming/MeshStorage.h"
#include "shell/IObjectImporter.h"
#include "shell/overlays/LineOverlays.h"
#include "testing/core/CapturingLogger.h"
#include "tools/walking/AvatarButtonBehaviours.h"
#include "tools/walking/AvatarController.h"
#include "tools/walking/AvatarInputController.h"
#include "tools/walking/AvatarSelection.h"

namespace qzr::tools {
namespace {

using core::ConfigKey;
using interaction::RayHitInfo;
using math::types::Quaternion;
using math::types::Ray;
using math::types::Vector2;
using math::types::Vector3;
using model::streaming::MeshStorage;

// Quads of a walkable site, each as two triangles (corners in order round the quad).
struct Quad {
    Vector3 a, b, c, d;
};

// Stands for the loaded model: the triangles of the site through the real mesh colliders, every hit of
// every mesh merged nearest first.
class SiteRaycaster final : public interaction::ICustomRaycaster {
public:
    explicit SiteRaycaster(const std::vector<Quad>& quads) {
        std::vector<Vector3> vertices;
        std::vector<std::int32_t> indices;
        for (const Quad& q : quads) {
            const auto base = static_cast<std::int32_t>(vertices.size());
            vertices.insert(vertices.end(), {q.a, q.b, q.c, q.d});
            indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
        auto mesh = MeshStorage::Mesh::Create(*_storage);
        mesh->SetVertices(vertices);
        mesh->SetIndices(indices);
        const interaction::ObjectInfo part(
            model::streaming::PartIdentifier({1, model::elements::ElementSource::ThreeD}, 0));
        _collider = std::make_shared<interaction::MeshRaycastCollider>(mesh, part,
                                                                       math::types::Matrix4x4::identity, 0);
    }
    base::Generator<RayHitInfo> Raycast(Ray ray) override { return _collider->Raycast(ray); }
    base::Generator<RayHitInfo> Raycast(Ray ray, interaction::ObjectInfo) override { return Raycast(ray); }
    base::Generator<RayHitInfo> Spherecast(Ray ray, interaction::RadiusFunction radius) override {
        return _collider->Spherecast(ray, std::move(radius));
    }
    base::Generator<RayHitInfo> Spherecast(Ray ray, interaction::RadiusFunction radius,
                                           interaction::ObjectInfo) override {
        return Spherecast(ray, std::move(radius));
    }

private:
    std::shared_ptr<MeshStorage> _storage = std::make_shared<MeshStorage>();
    std::shared_ptr<interaction::MeshRaycastCollider> _collider;
};

// A floor at height 0 across x from -2 to 2 and z from -5 to 20.
void AddFloor(std::vector<Quad>& quads) {
    quads.push_back({{-2, 0, -5}, {-2, 0, 20}, {2, 0, 20}, {2, 0, -5}});
}

// Steps of `rise` and a run of 0.3 from z = 1 on.
std::vector<Quad> Stairs(float rise, int steps) {
    std::vector<Quad> quads;
    AddFloor(quads);
    for (int i = 0; i < steps; ++i) {
        const float z0 = 1.0F + 0.3F * static_cast<float>(i);
        const float y0 = rise * static_cast<float>(i);
        const float y1 = y0 + rise;
        quads.push_back({{-2, y0, z0}, {-2, y1, z0}, {2, y1, z0}, {2, y0, z0}});
        quads.push_back({{-2, y1, z0}, {-2, y1, z0 + 0.3F}, {2, y1, z0 + 0.3F}, {2, y1, z0}});
    }
    return quads;
}

// A ramp of `degrees` from z = 1 to z = 11.
std::vector<Quad> Ramp(float degrees) {
    std::vector<Quad> quads;
    AddFloor(quads);
    const float top = 10.0F * std::tan(degrees * 3.14159265F / 180.0F);
    quads.push_back({{-2, 0, 1}, {-2, top, 11}, {2, top, 11}, {2, 0, 1}});
    return quads;
}

// A wall across the way at z = `at`, `height` high.
std::vector<Quad> Wall(float at, float height) {
    std::vector<Quad> quads;
    AddFloor(quads);
    quads.push_back({{-2, 0, at}, {-2, height, at}, {2, height, at}, {2, 0, at}});
    return quads;
}

class WalkingTest : public interaction::testing::InteractionTest {
protected:
    void SetUp() override {
        InteractionTest::SetUp();
        // Looking down at the site from above and behind.
        Main().SetPosition({0, 6, -6});
        Main().SetRotation(Quaternion::Euler(35, 0, 0));
        management = engine::SceneObject::Create("ManagementObject");
        core::InstanceLocator::RegisterInstance<interaction::RaycastManager>(&raycasts, false);
        const auto materials = []() -> const engine::IMaterialStorage* {
            return core::InstanceLocator::Resolve<engine::IMaterialStorage>();
        };
        avatars = management->AddComponent<AvatarController>(
            &Main(), &raycasts, rig.Selection,
            [] { return core::InstanceLocator::Resolve<shell::IObjectImporter>(); }, materials);
        AvatarController::RegisterTemplates(materials);
        avatarInput = management->AddComponent<AvatarInputController>(*avatars, &raycasts);
        Frame();
    }
    void TearDown() override {
        if (site) {
            raycasts.RemoveRaycaster(site.get());
        }
        AvatarController::UnregisterTemplates();
        InteractionTest::TearDown();
    }
    void UseSite(const std::vector<Quad>& quads) {
        if (site) {
            raycasts.RemoveRaycaster(site.get());
        }
        site = std::make_unique<SiteRaycaster>(quads);
        raycasts.AddRaycaster(site.get());
    }
    // A worker placed at `at`, looking along +z, and focused.
    AvatarSelection& PlaceWorker(const Vector3& at) {
        avatars->ActivatePickup(CharacterType::Worker);
        engine::SceneObject* figure = avatars->TemporaryAvatarObject();
        avatars->OnPointerDown({-1, -1});
        figure->transform().SetPositionAndRotation(at, Quaternion::identity);
        avatars->OnPointerUp({-1, -1});
        return *figure->GetComponent<AvatarSelection>();
    }
    // A worker put at `start` on `site` walks `steps` steps of `step` (negative: backwards) and then one
    // sideways step of `strafe`; where it ends, once it is removed again.
    Vector3 WalkOn(const std::vector<Quad>& quads, const Vector3& start, int steps, float step,
                   float strafe) {
        UseSite(quads);
        AvatarSelection& figure = PlaceWorker(start);
        for (int i = 0; i < std::abs(steps); ++i) {
            avatarInput->MoveAvatar({0.0F, steps < 0 ? -step : step}, true);
        }
        avatarInput->Strafe({strafe, 0.0F});
        const Vector3 at = figure.transform().position();
        avatars->DeleteAvatar(&figure);
        Frame();
        return at;
    }
    static void ExpectAt(const Vector3& at, const Vector3& expected, const char* name) {
        EXPECT_NEAR(at.x, expected.x, 1e-3F) << name;
        EXPECT_NEAR(at.y, expected.y, 1e-3F) << name;
        EXPECT_NEAR(at.z, expected.z, 1e-3F) << name;
    }

    engine::SceneObject* management = nullptr;
    interaction::RaycastManager raycasts;
    std::unique_ptr<SiteRaycaster> site;
    AvatarController* avatars = nullptr;
    AvatarInputController* avatarInput = nullptr;
};

TEST_F(WalkingTest,
       AFigureClimbsAndDescendsStepsUpToItsStepHeightFollowsSlopesAndKeepsItsHeightOverHigherOnes) {
    struct Case {
        const char* name;
        std::vector<Quad> site;
        Vector3 start;
        // Forward steps of 0.1 each (negative: backwards).
        int steps;
        float step;
        Vector3 expected;
    } cases[] = {
        // Risers of 0.2 (under the step height of 0.4) are climbed: at z 2.05 the fourth step's top, 0.8.
        {"up low stairs", Stairs(0.2F, 6), {0, 0, 0}, 41, 0.05F, {0, 0.8F, 2.05F}},
        // Walking back down from the top of the sixth step to the floor.
        {"down low stairs", Stairs(0.2F, 6), {0, 1.2F, 2.75F}, -55, 0.05F, {0, 0.0F, 0.0F}},
        // A riser of 0.5 is higher than the step height: the figure goes on at its height.
        {"high step", Stairs(0.5F, 3), {0, 0, 0}, 15, 0.1F, {0, 0.0F, 1.5F}},
        // From the top of a 0.5 step the drop is too large to follow.
        {"off a high step", Stairs(0.5F, 1), {0, 0.5F, 1.15F}, 5, 0.1F, {0, 0.5F, 1.65F}},
        // A 20 degree ramp: 3 m along it the floor is 3 tan 20 higher.
        {"up a ramp",
         Ramp(20.0F),
         {0, 0, 0},
         40,
         0.1F,
         {0, 3.0F * std::tan(20.0F * 3.14159265F / 180.0F), 4.0F}},
        // A 60 degree ramp rises 0.17 per 0.1 step: still within the step height, so it is climbed.
        {"steep ramp",
         Ramp(60.0F),
         {0, 0, 0},
         12,
         0.1F,
         {0, 0.2F * std::tan(60.0F * 3.14159265F / 180.0F), 1.2F}},
    };
    for (const Case& c : cases) {
        ExpectAt(WalkOn(c.site, c.start, c.steps, c.step, 0.0F), c.expected, c.name);
    }
}

TEST_F(WalkingTest, InCollisionModeAWallStopsWalkingAndSteppingSidewaysButNotTurningOrLifting) {
    struct Case {
        const char* name;
        std::vector<Quad> site;
        bool collision;
        // Forward steps of 0.25 from the origin, then one sideways step of 0.25.
        int steps;
        float strafe;
        Vector3 expected;
    } cases[] = {
        // The body is 0.3 wide: the step to 1.25 would put it 0.25 from the wall.
        {"wall", Wall(1.5F, 3.0F), true, 8, 0.0F, {0, 0, 1.0F}},
        {"wall without collision", Wall(1.5F, 3.0F), false, 8, 0.0F, {0, 0, 2.0F}},
        // A kerb of 0.3 lies in the step zone: no collision, and the figure steps onto it.
        {"kerb", Stairs(0.3F, 1), true, 5, 0.0F, {0, 0.3F, 1.25F}},
        // A wall ahead does not stop a sideways step along it.
        {"along a wall", Wall(1.5F, 3.0F), true, 4, 0.25F, {0.25F, 0, 1.0F}},
    };
    for (const Case& c : cases) {
        avatars->SetCollisionModeActive(c.collision);
        ExpectAt(WalkOn(c.site, Vector3::zero, c.steps, 0.25F, c.strafe), c.expected, c.name);
    }
    // Facing the wall, turning and lifting still work.
    UseSite(Wall(1.2F, 3.0F));
    avatars->SetCollisionModeActive(true);
    AvatarSelection& figure = PlaceWorker({0, 0, 1.0F});
    avatarInput->MoveAvatar({90.0F, 0.0F}, true);
    EXPECT_NEAR(figure.transform().eulerAngles().y, 90.0F, 1e-2F);
    avatarInput->Elevate(1.0F);
    EXPECT_NEAR(figure.transform().position().y, 1.0F, 1e-4F);
}

TEST_F(WalkingTest, LeftShiftWithCShowsThePillarOfTheUpperBodyTestAndWhatItRunsInto) {
    const auto shown = [](const shell::LineRendererWrapper* line) {
        return line != nullptr && line->Renderer() != nullptr && line->Renderer()->enabled();
    };
    UseSite(Wall(1.5F, 3.0F));
    avatars->SetCollisionModeActive(true);
    AvatarSelection& figure = PlaceWorker(Vector3::zero);
    shell::LineRendererWrapper* pillar = avatarInput->PillarLine();
    shell::LineRendererWrapper* collision = avatarInput->CollisionLine();
    ASSERT_NE(pillar, nullptr);
    ASSERT_NE(collision, nullptr);
    EXPECT_EQ(pillar->Name(), "PillarCast");
    EXPECT_EQ(collision->Name(), "DebugCollisions");
    // Off until the user asks: a blocked step draws nothing.
    avatarInput->MoveAvatar({0.0F, 1.25F}, true);
    EXPECT_FALSE(shown(pillar));
    EXPECT_FALSE(shown(collision));

    engine::ScriptedInputProvider& keys = InteractionTest::input;
    keys.PressKey(engine::KeyCode::LeftShift);
    keys.TapKey(engine::KeyCode::C);
    Frame();
    keys.ReleaseKey(engine::KeyCode::LeftShift);
    ASSERT_TRUE(avatarInput->DebugModeActive());
    // The step into the wall: the pillar stands where the foot would be, the collision line leads from
    // the foot to the wall.
    avatarInput->MoveAvatar({0.0F, 1.25F}, true);
    EXPECT_NEAR(figure.transform().position().z, 0.0F, 1e-4F);
    ASSERT_TRUE(shown(pillar));
    engine::LineRenderer* pillarLine = pillar->Renderer();
    ExpectAt(pillarLine->GetPosition(0), {0, 0, 1.25F}, "pillar foot");
    ExpectAt(pillarLine->GetPosition(pillarLine->positionCount() - 1), {0, figure.CollisionHeight, 1.25F},
             "pillar top");
    ASSERT_TRUE(shown(collision));
    engine::LineRenderer* collisionLine = collision->Renderer();
    ExpectAt(collisionLine->GetPosition(0), {0, 0, 1.25F}, "collision foot");
    EXPECT_NEAR(collisionLine->GetPosition(collisionLine->positionCount() - 1).z, 1.5F, 0.31F);
    // A free step moves the pillar and drops the collision line.
    avatarInput->MoveAvatar({0.0F, 0.5F}, true);
    EXPECT_NEAR(figure.transform().position().z, 0.5F, 1e-4F);
    ExpectAt(pillarLine->GetPosition(0), {0, 0, 0.5F}, "free foot");
    EXPECT_FALSE(shown(collision));
    // C without Shift changes nothing; Shift with C again hides both lines.
    keys.TapKey(engine::KeyCode::C);
    Frame();
    EXPECT_TRUE(avatarInput->DebugModeActive());
    keys.PressKey(engine::KeyCode::LeftShift);
    keys.TapKey(engine::KeyCode::C);
    Frame();
    keys.ReleaseKey(engine::KeyCode::LeftShift);
    EXPECT_FALSE(avatarInput->DebugModeActive());
    EXPECT_FALSE(shown(pillar));
    EXPECT_FALSE(shown(collision));
}

TEST_F(WalkingTest, TheMoveHandlePutsTheFigureOnTheGroundUnderThePointerAndTheTurnHandleTurnsItThere) {
    UseSite(Stairs(0.2F, 3));
    const engine::Camera& camera = *Main().CameraComponent();
    const auto screenOf = [&camera](const Vector3& world) {
        const Vector3 screen = camera.WorldToScreenPoint(world);
        return Vector2(screen.x, screen.y);
    };
    enum class Handle { Move, Turn };
    struct Case {
        const char* name;
        Handle handle;
        // The pointer is dragged to where this point shows.
        Vector3 to;
        Vector3 position;
        // The figure then looks along this direction.
        Vector3 looking;
    } cases[] = {
        {"move on the floor", Handle::Move, {1, 0, 0.5F}, {1, 0, 0.5F}, Vector3::forward},
        {"move onto the second step",
         Handle::Move,
         {-0.5F, 0.4F, 1.45F},
         {-0.5F, 0.4F, 1.45F},
         Vector3::forward},
        {"turn to the front right", Handle::Turn, {2, 0, 2}, Vector3::zero, Vector3(1, 0, 1).normalized()},
        {"turn round", Handle::Turn, {0, 0, -3}, Vector3::zero, Vector3::back},
        {"turn left", Handle::Turn, {-2, 0, 0}, Vector3::zero, Vector3::left},
    };
    for (const Case& c : cases) {
        AvatarSelection& figure = PlaceWorker(Vector3::zero);
        Frame();
        AvatarButtonBehaviour* handle = c.handle == Handle::Move
                                            ? static_cast<AvatarButtonBehaviour*>(avatars->MoveHandle())
                                            : static_cast<AvatarButtonBehaviour*>(avatars->RotateHandle());
        ASSERT_NE(handle, nullptr) << c.name;
        ASSERT_TRUE(handle->sceneObject().activeInHierarchy()) << c.name;
        EXPECT_EQ(handle->SelectionPriority(), 3U);
        const Vector2 from = screenOf(handle->transform().position());
        // A press away from both handles takes neither.
        EXPECT_FALSE(avatars->HandlePointerDown(from + Vector2(200, 200))) << c.name;
        ASSERT_TRUE(avatars->HandlePointerDown(from)) << c.name;
        EXPECT_EQ(handle->ActiveAvatar(), &figure);
        EXPECT_FALSE(figure.GetComponentInChildren<engine::Collider>(true)->enabled()) << c.name;
        const Vector2 to = screenOf(c.to);
        avatars->HandleDrag((from + to) * 0.5F);
        avatars->HandleDrag(to);
        avatars->HandlePointerUp();
        EXPECT_FALSE(avatars->DraggingHandle());
        EXPECT_TRUE(figure.GetComponentInChildren<engine::Collider>(true)->enabled()) << c.name;
        ExpectAt(figure.transform().position(), c.position, c.name);
        EXPECT_NEAR(Vector3::Angle(figure.transform().forward(), c.looking), 0.0F, 0.5F) << c.name;
        EXPECT_NEAR(Vector3::Angle(figure.transform().up(), Vector3::up), 0.0F, 0.01F) << c.name;
        avatars->DeleteAvatar(&figure);
        Frame();
    }
    // Walk mode steers the figure itself: no handles while walking.
    AvatarSelection& walker = PlaceWorker(Vector3::zero);
    Frame();
    EXPECT_TRUE(avatars->MoveHandle()->sceneObject().activeInHierarchy());
    guiState.Set(ConfigKey::FlightMode, std::string("walk"));
    Frame();
    EXPECT_FALSE(avatars->MoveHandle()->sceneObject().activeInHierarchy());
    EXPECT_FALSE(avatars->RotateHandle()->sceneObject().activeInHierarchy());
    avatars->DeleteAvatar(&walker);
    Frame();
    // Without a focused figure the handles are gone and a press takes nothing.
    EXPECT_FALSE(avatars->MoveHandle()->sceneObject().activeInHierarchy());
    EXPECT_FALSE(avatars->HandlePointerDown(screenOf(Vector3::up * 2.3F)));
}

TEST_F(WalkingTest, WalkModeSteersTheFocusedFigureWithTheKeysAndKeepsTheCameraBehindIt) {
    UseSite(Stairs(0.2F, 6));
    AvatarSelection& figure = PlaceWorker(Vector3::zero);
    ASSERT_EQ(avatars->FocusedAvatar(), &figure);
    guiState.Set(ConfigKey::FlightMode, std::string("walk"));
    ASSERT_EQ(Main().CurrentCameraController()->Name(), "walk");
    interaction::GestureController::SetIsKeyboardNavigationAllowed(true);
    // One second of the forward key walks 5 units in steps of 0.1: up the six steps (1.2 high) and on at
    // their top.
    engine::ScriptedInputProvider& keys = InteractionTest::input;
    keys.SetAxis("Vertical", 1.0F);
    for (int i = 0; i < 50; ++i) {
        Frame(0.02);
    }
    keys.SetAxis("Vertical", 0.0F);
    Frame(0.0);
    const Vector3 at = figure.transform().position();
    EXPECT_NEAR(at.z, 5.0F, 0.3F);
    EXPECT_NEAR(at.y, 1.2F, 1e-3F);
    // The camera is 2 (the worker's distance) behind the anchor at eye height, looking along the figure.
    const Vector3 anchor = figure.MovementAnchor().position();
    EXPECT_NEAR(Vector3::Distance(Main().Position(), anchor - Vector3::forward * 2.0F), 0.0F, 1e-3F);
    EXPECT_NEAR(Vector3::Angle(Main().Forward(), Vector3::forward), 0.0F, 0.1F);
    // The model between camera and figure is cut away, above the floor under the figure.
    auto& clipping = interaction::clipping::ClippingController::Instance().Graphics();
    auto* walk = dynamic_cast<interaction::WalkCameraController*>(Main().CurrentCameraController());
    ASSERT_NE(walk, nullptr);
    ASSERT_TRUE(clipping.IsInvertedVolumeClippingEnabled());
    ASSERT_TRUE(clipping.InvertedBounds.has_value());
    EXPECT_TRUE(clipping.InvertedBounds->Equals(walk->GetClippingBounds()));
    // From the camera (on the box's face) to the figure's anchor.
    EXPECT_LT(clipping.InvertedBounds->SqrDistance(Main().Position()), 1e-6F);
    EXPECT_LT(clipping.InvertedBounds->SqrDistance(anchor), 1e-6F);
    EXPECT_NEAR(clipping.InvertedBounds->min().y, at.y + 0.3F, 1e-4F);
    // Deselecting the figure while walking keeps it focused; deleting it returns to the previous mode,
    // which sees the whole model.
    rig.Selection->ClearSelection();
    EXPECT_EQ(avatars->FocusedAvatar(), &figure);
    avatars->DeleteAvatar();
    Frame();
    EXPECT_EQ(avatars->FocusedAvatar(), nullptr);
    EXPECT_EQ(Main().CurrentCameraController()->Name(), "orbit");
    EXPECT_FALSE(clipping.IsInvertedVolumeClippingEnabled());
}

TEST(WalkCutAwayTest, TheBoxReachesFromTheCameraPastTheFigureWithinItsLimitsAndKeepsTheFloor) {
    using math::types::Bounds;
    struct Case {
        const char* what;
        std::optional<Bounds> collider;
        Vector3 camera;
        float farClip;
        Vector3 min;
        Vector3 max;
    } cases[] = {
        {"no collider: from the camera to the figure, a unit thick", std::nullopt, {0, 1.6F, -2}, 1000,
         {-0.5F, 0.3F, -2}, {0.5F, 1.6F, 0}},
        {"a collider: past its centre by its size, as thick as its largest side",
         Bounds({0, 1, 0}, {0.6F, 2, 0.4F}), {0, 1, -4}, 1000, {-1, 0.3F, -4}, {1, 2, 0.4F}},
        {"no longer than the far clip plane, about its centre", std::nullopt, {0, 0, -100}, 10,
         {-0.5F, 0.3F, -55}, {0.5F, 0.5F, -45}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bounds box =
            interaction::WalkCameraController::GetClippingBounds(c.collider, Vector3::zero, c.camera, c.farClip);
        EXPECT_NEAR(Vector3::Distance(box.min(), c.min), 0.0F, 1e-4F) << box.ToString();
        EXPECT_NEAR(Vector3::Distance(box.max(), c.max), 0.0F, 1e-4F) << box.ToString();
    }
}

TEST_F(WalkingTest, TheWheelChangesTheCameraDistanceLessCloseToTheFigureAndWithinItsLimits) {
    struct Case {
        float distance;
        float factor;
    } cases[] = {{10.0F, 1.0F},
                 {5.0F, 0.290979F * 5 - 0.0191826F * 25 + 0.00243004F},
                 {0.0F, 0.01F},
                 {1.0F, 0.274226F}};
    for (const Case& c : cases) {
        EXPECT_NEAR(interaction::WalkCameraController::ZoomFactor(c.distance), c.factor, 1e-4F) << c.distance;
    }
    UseSite(Stairs(0.2F, 1));
    AvatarSelection& figure = PlaceWorker(Vector3::zero);
    guiState.Set(ConfigKey::FlightMode, std::string("walk"));
    auto* camera = dynamic_cast<interaction::WalkCameraController*>(Main().CurrentCameraController());
    ASSERT_NE(camera, nullptr);
    camera->DistanceFromCamera = 10.0F;
    camera->SetAvatarCameraPosition(interaction::Gesture(0, 0, 3.0F, {}, {}, {}, {}, true, false));
    EXPECT_NEAR(camera->DistanceFromCamera, 7.0F, 1e-4F);
    EXPECT_NEAR(figure.InitialDistanceToCamera(), 7.0F, 1e-4F);
    camera->SetAvatarCameraPosition(interaction::Gesture(0, 0, -100.0F, {}, {}, {}, {}, true, false));
    EXPECT_NEAR(camera->DistanceFromCamera, camera->MaximalZoomLevel, 1e-4F);
    // A wheel turn in a frame of walk mode changes the distance once, however often the camera is placed.
    camera->DistanceFromCamera = 10.0F;
    InteractionTest::input.MoveMouse({400, 300});
    InteractionTest::input.Scroll({0, 2});
    Frame();
    const float zoom = interaction::GestureController::GetGesture().Zoom;
    ASSERT_NE(zoom, 0.0F);
    EXPECT_NEAR(camera->DistanceFromCamera, 10.0F - zoom, 1e-4F);
    camera->DistanceFromCamera = 0.5F;
    camera->SetAvatarCameraPosition(interaction::Gesture(0, 0, 100.0F, {}, {}, {}, {}, true, false));
    EXPECT_NEAR(camera->DistanceFromCamera, camera->MinimalZoomLevel, 1e-4F);
}

TEST_F(WalkingTest, TheJoystickIgnoresTheDeadZoneReachesOneAtTheZoneEdgeAndKeepsTheKnobOnTheCircle) {
    guiState.Set(ConfigKey::FlightMode, std::string("walk"));
    auto* camera = dynamic_cast<interaction::WalkCameraController*>(Main().CurrentCameraController());
    ASSERT_NE(camera, nullptr);
    const float r = camera->ZoneRadius;
    const float dead = camera->DeadZone;
    struct Case {
        Vector2 offset;
        Vector2 axis;
    } cases[] = {
        {{dead, -dead}, {0, 0}}, {{r, -r}, {1, -1}}, {{(r + dead) / 2, 0}, {0.5F, 0}}, {{3 * r, 0}, {1, 0}}};
    for (const Case& c : cases) {
        const Vector2 axis = camera->AxisValue(c.offset);
        EXPECT_NEAR(axis.x, c.axis.x, 1e-5F);
        EXPECT_NEAR(axis.y, c.axis.y, 1e-5F);
    }
    // A left press over the model starts mode 1; beyond the zone the knob stays on its circle.
    interaction::GestureController::SetPointerIsOverModel(true);
    InteractionTest::input.MoveMouse({400, 300});
    InteractionTest::input.PressMouseButton(0);
    Frame();
    EXPECT_EQ(camera->JoystickIndex(), 1);
    InteractionTest::input.MoveMouse({400, 300 + 3 * r});
    Frame();
    EXPECT_NEAR((camera->JoystickPosition() - camera->JoystickCenter()).magnitude(), r, 1e-3F);
    InteractionTest::input.ReleaseMouseButton(0);
    Frame();
    EXPECT_EQ(camera->JoystickIndex(), -1);
}

TEST_F(WalkingTest, OneTwoOrThreeFingersWalkLiftOrTiltTheCameraAndMoreFingersDoNothing) {
    guiState.Set(ConfigKey::FlightMode, std::string("walk"));
    auto* camera = dynamic_cast<interaction::WalkCameraController*>(Main().CurrentCameraController());
    ASSERT_NE(camera, nullptr);
    const float r = camera->ZoneRadius;
    engine::ScriptedInputProvider& input = InteractionTest::input;
    // The fingers start side by side and are all dragged up the screen by the zone's radius: full
    // input on the vertical axis for a tenth of a second.
    enum class Moves { Forward, Up, TiltsUp, Nothing };
    struct Case {
        int fingers;
        int mode;
        Moves moves;
    } cases[] = {{1, 1, Moves::Forward}, {2, 2, Moves::Up}, {3, 3, Moves::TiltsUp}, {4, 4, Moves::Nothing}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fingers);
        Main().SetPosition({0, 6, -6});
        Main().SetRotation(Quaternion::Euler(35, 0, 0));
        Frame();
        Vector2 mean;
        for (int f = 0; f < c.fingers; ++f) {
            const Vector2 at(400.0F + 20.0F * static_cast<float>(f), 300.0F);
            input.BeginTouch(f, at);
            mean += at / static_cast<float>(std::min(c.fingers, 3));
        }
        Frame();
        EXPECT_EQ(camera->JoystickIndex(), c.mode);
        if (c.fingers <= 3) {
            EXPECT_NEAR((camera->JoystickCenter() - mean).magnitude(), 0.0F, 1e-3F);
        }
        const Vector3 position = Main().Position();
        const Vector3 forward = Main().Forward();
        for (int f = 0; f < c.fingers; ++f) {
            input.MoveTouch(f, {400.0F + 20.0F * static_cast<float>(f), 300.0F + r});
        }
        Frame(0.1);
        const Vector3 step = Main().Position() - position;
        switch (c.moves) {
            case Moves::Forward:
                EXPECT_GT(step.z, 0.1F) << step.ToString();
                EXPECT_NEAR(step.y, 0.0F, 1e-4F) << "the height is kept";
                break;
            case Moves::Up:
                EXPECT_GT(step.y, 0.1F) << step.ToString();
                break;
            case Moves::TiltsUp:
                EXPECT_GT(Main().Forward().y, forward.y + 0.01F) << Main().Forward().ToString();
                EXPECT_NEAR(step.magnitude(), 0.0F, 1e-4F);
                break;
            case Moves::Nothing:
                EXPECT_FALSE(camera->JoystickEnabled()) << "no joystick shows";
                EXPECT_NEAR(step.magnitude(), 0.0F, 1e-5F);
                EXPECT_NEAR(Vector3::Angle(Main().Forward(), forward), 0.0F, 1e-3F);
                break;
        }
        for (int f = 0; f < c.fingers; ++f) {
            input.EndTouch(f);
        }
        Frame();
        EXPECT_EQ(camera->JoystickIndex(), -1);
        EXPECT_FALSE(camera->JoystickEnabled());
        Frame();
    }

    // Lifting one of two fingers walks on with the other, from where it is; a finger held in the dead zone
    // moves nothing; lifting the last one ends the input.
    Main().SetPosition({0, 6, -6});
    Main().SetRotation(Quaternion::Euler(35, 0, 0));
    input.BeginTouch(7, {400, 300});
    input.BeginTouch(8, {500, 300});
    Frame();
    ASSERT_EQ(camera->JoystickIndex(), 2);
    input.EndTouch(8);
    Frame();
    EXPECT_EQ(camera->JoystickIndex(), 1);
    EXPECT_NEAR((camera->JoystickCenter() - Vector2(400, 300)).magnitude(), 0.0F, 1e-3F);
    const Vector3 held = Main().Position();
    input.MoveTouch(7, {400, 300 + camera->DeadZone});
    Frame(0.1);
    EXPECT_NEAR((Main().Position() - held).magnitude(), 0.0F, 1e-5F) << "inside the dead zone";
    input.MoveTouch(7, {400, 300 + r});
    Frame(0.1);
    EXPECT_GT(Main().Position().z, held.z + 0.1F);
    input.EndTouch(7);
    Frame();
    EXPECT_EQ(camera->JoystickIndex(), -1);
    const Vector3 left = Main().Position();
    Frame(0.1);
    EXPECT_NEAR((Main().Position() - left).magnitude(), 0.0F, 1e-5F);
}

TEST_F(WalkingTest, APlacementSelectsAndFocusesTheDroppedFigureOnceAndIgnoresASecondPickup) {
    int focusChanges = 0;
    avatars->OnFocusedAvatarChanged().Subscribe([&](bool) { ++focusChanges; });
    // Without a placement the pointer's release changes nothing.
    avatars->OnPointerUp({0, 0});
    EXPECT_EQ(focusChanges, 0);
    avatars->ActivatePickup(CharacterType::Truck1);
    engine::SceneObject* truck = avatars->TemporaryAvatarObject();
    avatars->ActivatePickup(CharacterType::Worker);
    EXPECT_EQ(avatars->TemporaryAvatarObject(), truck);
    EXPECT_FALSE(truck->activeSelf()) << "hidden until the pointer comes down";
    avatars->OnPointerDown({400, 300});
    EXPECT_TRUE(truck->activeSelf());
    avatars->OnPointerUp({400, 300});
    ASSERT_EQ(avatars->PlacedAvatars().size(), 1U);
    EXPECT_EQ(avatars->PlacedAvatars()[0].Type(), CharacterType::Truck1);
    EXPECT_EQ(focusChanges, 1);
    EXPECT_EQ(&avatars->FocusedAvatar()->sceneObject(), truck);
    EXPECT_TRUE(avatars->FocusedAvatar()->IsSelected());
    avatars->SetFocusedAvatar(avatars->FocusedAvatar());
    EXPECT_EQ(focusChanges, 1);
    // Equal avatars: the same object and kind, whatever their names.
    EXPECT_TRUE(Avatar(truck, "a", "x") == Avatar(truck, "b", "y"));
    EXPECT_FALSE(Avatar(truck, CharacterType::Truck1) == Avatar(truck, CharacterType::Truck2));
    // Outside walk mode deselecting clears the focus.
    rig.Selection->ClearSelection();
    EXPECT_EQ(avatars->FocusedAvatar(), nullptr);
    EXPECT_EQ(focusChanges, 2);
}

TEST_F(WalkingTest, SettingOnTheGroundLandsOnTheFirstSurfaceBelowOrOnTheMinimumFloor) {
    UseSite(Stairs(0.2F, 3));
    AvatarSelection& figure = PlaceWorker({0, 5.0F, 1.45F});
    avatars->MoveAvatarToGround();
    EXPECT_NEAR(figure.transform().position().y, 0.4F, 1e-4F) << "the second step's top";
    guiState.Set(ConfigKey::AdditionalObjectsMinimumElevation, -3.0F);
    figure.transform().setPosition({0, 5.0F, 40.0F});
    avatars->MoveAvatarToGround();
    EXPECT_NEAR(figure.transform().position().y, -3.0F, 1e-4F);
    EXPECT_NEAR(figure.transform().position().z, 40.0F, 1e-4F);
}

}  // namespace
}  // namespace qzr::tools

namespace qzr::tools {
namespace {

// Makes every import a crate 2 wide, 3 high and 1 deep under a root named as the importer names it.
class CrateImporter final : public shell::IObjectImporter {
public:
    std::vector<std::string> requests;

    void ImportFile(const std::string& path, bool, ResultCallback callback, bool) override {
        requests.push_back("path " + path);
        callback(Crate("Avatar"));
    }
    void ImportByName(const std::string& name, bool, ResultCallback callback) override {
        requests.push_back("name " + name);
        callback(Crate(name + ".obj"));
    }
    static engine::SceneObject* Crate(const std::string& name) {
        engine::SceneObject* root = engine::SceneObject::Create(name);
        engine::SceneObject* model = engine::SceneObject::Create("Obj Model", root);
        auto mesh = std::make_shared<engine::Mesh>();
        mesh->SetVertices({{-1, 0, 0}, {1, 3, 1}, {1, 0, 0}});
        model->AddComponent<engine::MeshFilter>()->setSharedMesh(mesh);
        return root;
    }
};

class ImportedAvatarsTest : public WalkingTest {
protected:
    void SetUp() override {
        WalkingTest::SetUp();
        core::InstanceLocator::RegisterInstance<shell::IObjectImporter>(&importer, false);
    }
    void TearDown() override {
        core::InstanceLocator::UnregisterInstance<shell::IObjectImporter>(&importer);
        WalkingTest::TearDown();
    }
    CrateImporter importer;
};

TEST_F(ImportedAvatarsTest, APackageObjectBecomesACustomAvatarStandingOnItsOriginThatTheUserPlaces) {
    avatars->ImportAndPickUp("Crate");
    EXPECT_EQ(importer.requests, std::vector<std::string>{"name Crate"});
    engine::SceneObject* crate = avatars->TemporaryAvatarObject();
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->name(), "Crate.obj");
    auto* selection = crate->GetComponent<AvatarSelection>();
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->InitialDistanceToCamera(), 1.0F);
    ExpectAt(selection->MovementAnchorObject->transform().localPosition(), {0, 3, 0}, "anchor");
    ExpectAt(crate->transform().GetChild(0)->localPosition(), {0, 1.5F, 0}, "mesh");
    auto* box = crate->GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    ExpectAt(box->center, {0, 1.5F, 0}, "collider centre");
    ExpectAt(box->size, {2, 3, 1}, "collider size");

    avatars->OnPointerDown({400, 300});
    avatars->OnPointerUp({400, 300});
    ASSERT_EQ(avatars->PlacedAvatars().size(), 1U);
    const Avatar& placed = avatars->PlacedAvatars()[0];
    EXPECT_EQ(placed.Type(), CharacterType::Custom);
    EXPECT_EQ(placed.CustomName(), "Crate");
    EXPECT_EQ(placed.CustomPath(), std::nullopt);
}

TEST_F(ImportedAvatarsTest, SavedCustomAvatarsAreImportedAgainWhereTheyStood) {
    model::AvatarDataModel byPath;
    byPath.CharacterType = "Custom";
    byPath.CustomPath = std::make_shared<platform::RequestPath>("/objects/crate.obj");
    byPath.Position = Vector3(4, 0, 2);
    model::AvatarDataModel byName;
    byName.CharacterType = "Custom";
    byName.CustomName = "Pump";
    model::AvatarDataModel neither;
    neither.CharacterType = "Custom";
    avatars->Config = {byPath, byName, neither};
    qzr::testing::ScopedLogCapture log;
    avatars->LoadAvatarsFromConfig();
    EXPECT_EQ(importer.requests, (std::vector<std::string>{"path file:///objects/crate.obj", "name Pump"}));
    ASSERT_EQ(avatars->PlacedAvatars().size(), 2U);
    ExpectAt(avatars->PlacedAvatars()[0].AvatarObject()->transform().position(), {4, 0, 2}, "restored");
    EXPECT_EQ(avatars->PlacedAvatars()[0].CustomPath(), "file:///objects/crate.obj");
    EXPECT_EQ(avatars->PlacedAvatars()[1].CustomName(), "Pump");
    EXPECT_TRUE(log->Contains("No CustomPath and CustomName defined for Avatar. Skipping"));
}

}  // namespace
}  // namespace qzr::tools
