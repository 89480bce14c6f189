// The view aids without a picture: the height map's ramp and mode switches, the cube's directions,
// labels and viewport, the stored view record and its container, and the views manager's list and
// restore.

#include <gtest/gtest.h>

#include <optional>

#include <chrono>
#include <limits>
#include <thread>

#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/scene/Scene.h"
#include "engine/text/TextGraphic.h"
#include "interaction/InteractionInstaller.h"
#include "interaction/InteractionTestSupport.h"
#include "interaction/selection/BoundingBoxDrawer.h"
#include "interaction/views/CommonViewsController.h"
#include "interaction/views/FloorController.h"
#include "interaction/views/GuiInteractionController.h"
#include "interaction/views/InputBlocker.h"
#include "interaction/views/MiniMapRenderer.h"
#include "interaction/views/MinimapHeightRenderer.h"
#include "interaction/views/ModelStatsOverlay.h"
#include "interaction/views/MovementVisualizer.h"
#include "interaction/views/RenderModeController.h"
#include "interaction/views/ViewModel.h"
#include "interaction/views/ViewsManager.h"
#include "math/conversions/CoordinateConversions.h"
#include "model/elements/MasterElementStorage.h"
#include "model/elements/SceneElementStorages.h"
#include "model/render/IViewCamera.h"
#include "model/render/RenderController.h"
#include "model/streaming/ModelStats.h"
#include "shared/containers/SerializationContainer.h"

namespace qzr::interaction::views {
namespace {

using math::types::Bounds;
using math::types::Quaternion;
using math::types::Vector3;

// Adds nothing of its own: `eye`, `rig`, `guiState`, `fonts`, `Main()` and `Frame()` come from the
// base fixture. It gives the tests of this folder their own suite name.
class ViewsTest : public testing::InteractionTest {};

// A point of interest standing for the user's own objects in the plant's box.
class Marker final : public model::elements::IPointOfInterestElement {
public:
    explicit Marker(const math::types::Bounds& bounds) : _bounds(bounds) {}
    // The token comes from `_lifetime`, a member, so it ends together with the marker.
    core::OwnerToken LifetimeToken() const override { return _lifetime.Token(); }
    math::types::Bounds Bounds() const override { return _bounds; }
    bool Enabled() const override { return true; }
    // The setter is ignored and `Enabled` stays true, so the marker's box belongs to the plant
    // whatever a test does to element states.
    void SetEnabled(bool) override {}
    math::types::Color32 Color() const override { return {}; }
    void SetColor(const math::types::Color32&) override {}

private:
    math::types::Bounds _bounds;
    core::Lifetime _lifetime;
};

// A registered plant of a few elements and one point of interest, whose box is worked out by hand.
struct SmallPlant {
    // `Bounds` takes centre and size. The three parts and the marker together span x from -3.5 to
    // 5.5, y from -5 to 20.5 and z from -1 to 4: the lowest point is -3 - 2 of the second part,
    // the highest 20 + 0.5 of the marker.
    SmallPlant() {
        std::vector<model::elements::ElementData> rows;
        auto parts = std::make_shared<std::vector<model::streaming::PartInfoData>>();
        for (const Bounds& box :
             {Bounds({0, 2, 0}, {2, 2, 2}), Bounds({5, -3, 1}, {1, 4, 1}), Bounds({-2, 7, 3}, {3, 1, 2})}) {
            // Reads the size of `parts` before the next line adds to it, so rows 0, 1 and 2 point
            // at parts 0, 1 and 2. Swapping the two lines would shift every index by one.
            rows.emplace_back(core::Guid::NewGuid(), static_cast<std::int32_t>(parts->size()), 1, u'/');
            parts->emplace_back().Bounds = box;
            // The first box starts the union and later ones grow it in place. The comma expression
            // is needed because the result of `Encapsulate` is not used; the grown box is assigned
            // to itself.
            expected = expected ? (expected->Encapsulate(box), *expected) : box;
        }
        expected->Encapsulate(marker.Bounds());
        model::elements::MasterElementStorage::OwnStorages own;
        auto points = std::make_shared<model::elements::PointOfInterestElementStorage>();
        points->Register(&marker);
        own.PointOfInterest = points;
        registry = std::make_shared<model::elements::MasterElementStorage>(
            std::make_shared<model::elements::ElementStorage>(
                std::move(rows), std::move(parts),
                std::make_shared<std::vector<model::streaming::PartLodInfo>>(), std::nullopt, std::nullopt),
            nullptr, own);
        // The floor controller keeps the plant's box in static state. It is dropped before the new
        // store is registered, so that a box from an earlier test is not taken for this plant.
        FloorController::Reset();
        core::InstanceLocator::RegisterInstance(registry, true);
    }
    ~SmallPlant() {
        // Unregisters first and resets second, so a box of this plant is not left behind for the
        // next test.
        core::InstanceLocator::UnregisterInstance(registry.get());
        FloorController::Reset();
    }
    // Members are destroyed in reverse order: the registry's reference goes first and the marker,
    // to which the point storage was given a plain pointer, goes last.
    Marker marker{Bounds({1, 20, 1}, {1, 1, 1})};
    std::optional<Bounds> expected;
    std::shared_ptr<model::elements::MasterElementStorage> registry;
};

TEST_F(ViewsTest, TheRampRunsFromBlueToRedAndTheModeFollowsBothKeysOnce) {
    // The 768 pixels have pure green at index 256, a third of the way up. The last pixel still
    // holds a green of 1, one step short of pure red.
    const auto ramp = RenderModeController::RampPixels();
    ASSERT_EQ(ramp.size(), 768U);
    EXPECT_EQ(ramp.front(), (math::types::Color32{0, 0, 255, 255}));
    EXPECT_EQ(ramp.back(), (math::types::Color32{255, 1, 0, 255}));
    EXPECT_EQ(ramp[256], (math::types::Color32{0, 255, 0, 255}));

    auto* controller = eye->AddComponent<RenderModeController>(RegisteredLoadedModelServices());
    int events = 0;
    controller->OnRenderModeUpdated().Subscribe([&] { ++events; });
    // Two GUI keys describe one mode. Setting the boolean key has to carry the controller along
    // and write 1 into the numeric key.
    guiState.Set(core::ConfigKey::RenderModeHeightMap, true);
    EXPECT_EQ(controller->renderMode(), RenderMode::HeightMap);
    EXPECT_EQ(guiState.GetValue<std::int32_t>(core::ConfigKey::RenderMode), 1);
    // The first switch may raise more than one event, so the test fixes no exact number. It keeps
    // the count and requires that neither the other key nor the setter adds to it.
    const int once = events;
    EXPECT_GE(once, 1);
    guiState.Set(core::ConfigKey::RenderMode, 1);
    controller->setRenderMode(RenderMode::HeightMap);
    EXPECT_EQ(events, once) << "the mode it already has raises nothing";

    engine::Material material("Custom/SpecularWithoutCulling");
    controller->UpdateMaterial(material);
    EXPECT_EQ(material.GetInt("RenderHeightMap"), 1);
    EXPECT_TRUE(material.HasProperty("_HeightMapColorTexture"));
    guiState.Set(core::ConfigKey::RenderModeHeightMap, false);
    EXPECT_EQ(controller->renderMode(), RenderMode::Normal);
    // The material is written again after the mode changed, because the check reads what
    // `UpdateMaterial` puts into it for the current mode.
    controller->UpdateMaterial(material);
    EXPECT_EQ(material.GetInt("RenderHeightMap"), 0);
}

TEST_F(ViewsTest, AClippingBoxAwayFromTheModelSpansNothingAndEndingItSpansTheModelAgain) {
    auto* controller = eye->AddComponent<RenderModeController>(RegisteredLoadedModelServices());
    // The model spans y from 0 to 10. The clip box around 100 reaches from 99.5 to 100.5 on each
    // axis and so has no point in common with it.
    controller->SetModelBounds(Bounds({0, 5, 0}, {10, 10, 10}));
    std::optional<Bounds> clip = Bounds({100, 100, 100}, {1, 1, 1});
    // The lambda holds `clip` by reference, so the test moves or ends the clipping by assigning to
    // the variable and letting a frame pass.
    controller->SetClippingBoxSource([&] { return clip; });
    controller->setRenderMode(RenderMode::HeightMap);
    Frame();
    EXPECT_TRUE(controller->HeightMapLimits().Equals(Bounds())) << "no overlap: the all-zero box";
    int events = 0;
    // Subscribed after the empty overlap has been taken, so the count covers two changes: the box
    // that overlaps and the end of the clipping.
    controller->OnRenderModeUpdated().Subscribe([&] { ++events; });
    // The box spans y from 8 - 5 = 3 to 8 + 5 = 13. Cut with the model's 0 to 10 this leaves 3 to
    // 10.
    clip = Bounds({0, 8, 0}, {1, 10, 1});
    Frame();
    EXPECT_FLOAT_EQ(controller->HeightMapLimits().min().y, 3.0F) << "the overlap of clip box and model";
    EXPECT_FLOAT_EQ(controller->HeightMapLimits().max().y, 10.0F);
    clip.reset();
    Frame();
    // The second frame changes nothing and must raise nothing; an event for every frame without a
    // clip box would push the count past 2.
    Frame();
    EXPECT_TRUE(controller->HeightMapLimits().Equals(controller->ModelBounds())) << "clipping ended";
    EXPECT_EQ(events, 2) << "each change of the limits is announced once";
}

// A clicked point on the cube is read as a place to look from, so the expected forward is the
// point's direction reversed and normalised. The edge point (0, 0.5, 0.5) gives (0, -0.707,
// -0.707), the corner gives -0.577 on each axis. Face, edge, corner and the straight downward view
// are covered.
TEST_F(ViewsTest, TheCubeTurnsTheCameraToEachClickedPointKeepingTargetAndDistance) {
    struct Case {
        Vector3 point;
        Vector3 forward;
    };
    const float r2 = 1.0F / std::sqrt(2.0F);
    const float r3 = 1.0F / std::sqrt(3.0F);
    const Case cases[] = {
        {{0.5F, 0, 0}, {-1, 0, 0}},
        {{0, 0.5F, 0.5F}, {0, -r2, -r2}},
        {{0.5F, 0.5F, 0.5F}, {-r3, -r3, -r3}},
        {{0, 0.5F, 0}, {0, -1, 0}},
    };
    auto* cube = CommonViewsCube::Create(rig.Camera, fonts);
    Frame();
    for (const Case& c : cases) {
        // Each case starts from the same pose, 10 units in front of the target and looking along
        // z, so no case inherits the direction of the one before.
        Main().SetPosition({3, 4, -10});
        Main().SetTarget({3, 4, 0});
        Main().SetRotation(Quaternion::LookRotation({0, 0, 1}));
        Frame();
        engine::SceneObject* point = engine::SceneObject::Create("Point", &cube->sceneObject());
        // The point is a child of the cube, so its local position is the place on the cube that
        // the click refers to.
        point->transform().setLocalPosition(c.point);
        cube->OnPlaneClicked(*point);
        Frame();
        EXPECT_LT((Main().Forward() - c.forward).magnitude(), 1e-3F) << c.point.ToString();
        EXPECT_LT((Main().Target() - Vector3(3, 4, 0)).magnitude(), 1e-3F);
        EXPECT_NEAR(Vector3::Distance(Main().Position(), Main().Target()), 10.0F, 1e-3F);
        // Removed at once rather than at the end of a frame, so the next case does not run with
        // this point still under the cube.
        engine::Scene::current().DestroyImmediate(point);
    }
}

TEST_F(ViewsTest, LabelsNeedSixPiecesAndTheViewportSitsInTheTopRightCorner) {
    auto* cube = CommonViewsCube::Create(rig.Camera, fonts);
    // The pieces are assigned by position: the third goes to the back label and the first to the
    // right one, as the checks below show.
    cube->RefreshLabels("A|B|C|D|E|F");
    // Five or seven pieces are refused as a whole. The back label keeps "C" from the valid text
    // instead of showing "3".
    for (const char* bad : {"1|2|3|4|5", "1|2|3|4|5|6|7"}) {
        cube->RefreshLabels(bad);
        EXPECT_EQ(cube->BackLabel->text(), "C") << bad;
    }
    // An empty piece between two bars still counts, so this text has six and is accepted; the back
    // label becomes empty.
    cube->RefreshLabels("E|U||W|D|S");
    EXPECT_EQ(cube->BackLabel->text(), "");
    EXPECT_EQ(cube->RightLabel->text(), "E");
    EXPECT_EQ(cube->RightLabel->fontSize(), cube->FrontLabel->fontSize()) << "one size on every face";

    engine::Camera& camera = *cube->sceneObject().AddComponent<engine::Camera>();
    cube->SetRightOffset(0.0F);
    cube->UpdateCameraViewPort(camera, 1920, 1080, true);
    // The camera's rectangle is given in fractions of the picture, so the test multiplies back to
    // pixels. Here x is 1770 / 1920 = 0.921875 and the width 150 / 1920 = 0.078125; the upper edge
    // lies 20 pixels below the top.
    EXPECT_NEAR(camera.rect().x * 1920.0F, 1920.0F - 150.0F, 1e-2F);
    EXPECT_NEAR(camera.rect().width * 1920.0F, 150.0F, 1e-2F);
    EXPECT_NEAR((camera.rect().y + camera.rect().height) * 1080.0F, 1080.0F - 20.0F, 1e-2F);
    // An anchor of -211 means the menu takes 211 pixels from the right. The cube moves left by
    // that much, to 1920 - 150 - 211 = 1559.
    cube->OnRightMenuAnchorChanged(-211.0F);
    cube->UpdateCameraViewPort(camera, 1920, 1080, true);
    EXPECT_NEAR(camera.rect().x * 1920.0F, 1920.0F - 150.0F - 211.0F, 1e-2F);
    cube->UpdateCameraViewPort(camera, 320, 240, true);
    EXPECT_EQ(camera.rect().width, 0.0F) << "no cube over most of a small picture";
}

// Sets some members and leaves others empty, so that one record shows both how values are written
// and how absent ones are.
TEST_F(ViewsTest, TheStoredRecordWritesEveryMemberInOrderAndReadsItBack) {
    persistence::ViewModel record;
    record.Name = "North";
    record.CameraPosition = math::Vector3D(10, 20, 30);
    record.CameraRotation = Quaternion(0, 0.5F, 0, 0.8660254F);
    record.VolumeClippingBounds = math::BoundsD({1, 2, 3}, {4, 6, 8});
    record.ActiveAspects = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"Piping"});
    record.ObjectProperties = std::make_shared<ElementStateMap>();
    (*record.ObjectProperties)[core::Guid::NewGuid()] = {false, math::types::Color32{255, 0, 16, 128}, {}};
    // Parsed with the ordered JSON type because the order of the keys is part of what is checked;
    // a sorting parser would hide it.
    const auto json = core::OrderedJson::parse(record.ToJson());
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"Name", "VolumeClippingBounds", "VolumeClippingActive",
                                              "CutoutPosition", "CutoutActive", "CameraPosition",
                                              "CameraRotation", "CameraTarget", "ActiveAspects",
                                              "ObjectProperties", "HighlightEnabled", "HighlightedElements",
                                              "DayNightCycleTimeMultiplier", "DayNightCycleStartTime"}));
    // A member without a value is written as null and not left out, which is why the key list
    // above has all members.
    EXPECT_TRUE(json["CutoutActive"].is_null());
    EXPECT_EQ(json["CameraPosition"]["Y"], 20.0);
    // The box is built from centre and size but stored with its corners: 3 + 8 / 2 = 7 for the
    // upper z.
    EXPECT_EQ(json["VolumeClippingBounds"]["Max"]["Z"], 7.0);
    // Colours are written as red, green, blue, alpha in hexadecimal: 255, 0, 16, 128 become FF,
    // 00, 10, 80.
    EXPECT_EQ(json["ObjectProperties"].begin()->at("Color"), "#FF001080");

    const auto back = persistence::ViewModel::FromJson(record.ToJson());
    EXPECT_EQ(back.CameraPosition->Y, 20.0);
    EXPECT_FLOAT_EQ(back.CameraRotation->w, 0.8660254F);
    EXPECT_EQ(back.VolumeClippingBounds->Size().Z, 8.0);
    EXPECT_EQ(*back.ObjectProperties, *record.ObjectProperties);
    // Null must come back as "no value" and not as false, since applying a view treats the two
    // differently.
    EXPECT_FALSE(back.CutoutActive.has_value());
}

// Starts from a container that reads correctly and spoils one property at a time, so each refusal
// has a single cause.
TEST_F(ViewsTest, TheContainerCarriesFeatureTypeAndVersionAndOtherOnesAreRefused) {
    persistence::ViewModel record;
    record.Name = "In content";
    auto container = record.ToContainer();
    EXPECT_EQ(container->Info->FeatureType, shared::FeatureTypes::View);
    EXPECT_EQ(container->Info->MajorVersion, 1);
    EXPECT_EQ(container->Info->Identifier, core::Guid());
    container->Info->Name = "From metadata";
    // A higher minor version is still read; the major version decides about refusal.
    container->Info->MinorVersion = 7;
    container->Info->Identifier = core::Guid::NewGuid();
    const auto read = persistence::ViewModel::Parse(container.get());
    EXPECT_EQ(read.Name, "From metadata") << "the container's name wins";
    EXPECT_EQ(read.Identifier, container->Info->Identifier);

    container->Info->MajorVersion = 2;
    // Written with try and catch because the message counts as well: it has to name both numbers,
    // 2 and 7. `FAIL` is reached just when nothing was thrown.
    try {
        persistence::ViewModel::Parse(container.get());
        FAIL();
    } catch (const base::ArgumentError& error) {
        EXPECT_STREQ(error.what(), "Unsupported version: 2.7");
    }
    // The major version is put back to 1 first, otherwise the wrong feature type would not be what
    // causes the error.
    container->Info->MajorVersion = 1;
    container->Info->FeatureType = shared::FeatureTypes::Folder;
    EXPECT_THROW(persistence::ViewModel::Parse(container.get()), base::ArgumentError);
    EXPECT_THROW(persistence::ViewModel::Parse(nullptr), base::ArgumentNullError);
    container->Info->FeatureType = shared::FeatureTypes::View;
    // Valid JSON, but an array where the record needs an object. The feature type was restored
    // above, so the error comes from the content.
    container->Content = "[1, 2]";
    EXPECT_THROW(persistence::ViewModel::Parse(container.get()), base::FormatError);
}

TEST_F(ViewsTest, StoredCoordinatesAreEngineeringOnesWithYAndZSwapped) {
    // The translation of the geometry is shared state. With one left from elsewhere the converted
    // position would be shifted and the plain swap of axes could not be compared exactly.
    math::Extensions::ResetGeometryTranslation();
    persistence::ViewModel record;
    record.CameraPosition = math::Vector3D(10, 20, 30);
    const ViewPtr view = ViewsPersistenceManager::ToModelView(record);
    // The stored height 30 is the third number and becomes y in the scene: (10, 20, 30) turns into
    // (10, 30, 20). Converting back puts it in Z again.
    EXPECT_EQ(*view->CameraPosition, Vector3(10, 30, 20));
    const auto again = ViewsPersistenceManager::ToPersistenceView(*view);
    EXPECT_EQ(again.CameraPosition->Z, 30.0);
    EXPECT_EQ(again.Identifier, core::Guid()) << "a record of a runtime view has no identifiers yet";
}

TEST_F(ViewsTest, AStartTimeInUtcIsWrittenInUtcAndReadBackTheSame) {
    // Both texts name the same instant, as 08:00 at two hours ahead of UTC is 06:00 UTC. They must
    // therefore produce the same written text, with seven decimal places and a Z.
    for (const char* stored : {"2024-05-01T06:00:00Z", "2024-05-01T08:00:00+02:00"}) {
        SCOPED_TRACE(stored);
        const auto record =
            persistence::ViewModel::FromJson(std::string(R"({"DayNightCycleStartTime":")") + stored + "\"}");
        const std::string written = record.ToJson();
        EXPECT_NE(written.find(R"("DayNightCycleStartTime": "2024-05-01T06:00:00.0000000Z")"),
                  std::string::npos)
            << written;
        // Reading the written text again must give an equal time, so repeated saving does not move
        // it.
        EXPECT_EQ(persistence::ViewModel::FromJson(written).DayNightCycleStartTime,
                  record.DayNightCycleStartTime);
    }
}

// Walks through the life of the list: create, replace, cancel, apply and remove. The counts below
// depend on this order.
TEST_F(ViewsTest, TheManagerNamesReplacesAndRestoresViews) {
    auto* manager = eye->AddComponent<ViewsManager>(rig.Camera, RegisteredViewSceneServices());
    EXPECT_EQ(manager->DefaultName(), "View 1");
    Main().SetPosition({1, 2, 3});
    Frame();
    ViewPtr first;
    // No save dialog answers here, so the callback runs inside `CreateView` and `first` is set by
    // the next line.
    manager->CreateView([&](ViewPtr view) { first = view; });
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Name, "View 1");
    EXPECT_EQ(manager->DefaultName(), "View 2");
    // "Plant" replaces "plant", so the list holds "View 1" and "Plant". The survivor is the later
    // one, with its own spelling, at the end.
    manager->CreateFromAnswer(ViewAreas{}, "plant");
    manager->CreateFromAnswer(ViewAreas{}, "Plant");
    ASSERT_EQ(manager->Views().size(), 2U) << "a view of the same name, case aside, is replaced";
    EXPECT_EQ(manager->Views().back()->Name, "Plant");
    EXPECT_EQ(manager->CreateFromAnswer(std::nullopt, "Cancelled"), nullptr);

    // Moves the camera away from the captured place; otherwise the check after `ApplyView` would
    // pass even if nothing had been restored.
    Main().SetPosition({50, 60, 70});
    Frame();
    manager->ApplyView(first, true);
    Frame();
    EXPECT_LT((Main().Position() - Vector3(1, 2, 3)).magnitude(), 1e-3F);
    // A null view must be ignored. The removal after it leaves just "Plant".
    manager->ApplyView(nullptr, true);
    manager->RemoveView(first);
    EXPECT_EQ(manager->Views().size(), 1U);
}

TEST_F(ViewsTest, TheFloorIsHitByRaysWhateverItsFlagsAndFollowsTheMinimumElevation) {
    FloorController::Reset();
    EXPECT_TRUE(FloorController::GetPlantBounds().Equals(Bounds())) << "no elements: the all-zero box";
    FloorController::SetFloorCollider(true, false);
    ASSERT_NE(FloorController::Floor(), nullptr);
    EXPECT_TRUE(FloorController::Floor()->activeSelf());
    EXPECT_FALSE(FloorController::MinimumSetFloor()->activeSelf());
    // The first flag switches the floor. The second one, set by itself here, does not make the
    // minimum floor active.
    FloorController::SetFloorCollider(false, true);
    EXPECT_FALSE(FloorController::Floor()->activeSelf());
    EXPECT_FALSE(FloorController::MinimumSetFloor()->activeSelf());

    // Minus infinity is the marker for "no minimum set". The height then comes from the plant's
    // box, whose lowest point is 0 without elements.
    guiState.Set(core::ConfigKey::AdditionalObjectsMinimumElevation, -std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(FloorController::MinHeight(), 0.0F) << "not set: the plant's lowest point";
    // No frame runs between this change and the check, so the floor has to move in the handler of
    // the key itself.
    guiState.Set(core::ConfigKey::AdditionalObjectsMinimumElevation, -4.5F);
    EXPECT_FLOAT_EQ(FloorController::MinimumSetFloor()->transform().position().y, -4.5F) << "moved at once";

    engine::RaycastHit hit;
    // Planes of zero extent catch nothing; give the ground a plant-sized scale as a model would.
    FloorController::Floor()->transform().setLocalScale({10, 1, 10});
    // The floor was switched off above, yet the ray from y = 10 downwards must hit it at y = 0.
    // The check after it makes sure that the cast leaves the floor inactive.
    ASSERT_TRUE(FloorController::Raycast(math::types::Ray({0, 10, 0}, {0, -1, 0}), hit, 100.0F));
    EXPECT_NEAR(hit.point.y, 0.0F, 1e-4F);
    EXPECT_FALSE(FloorController::Floor()->activeSelf()) << "the flags stay as they were";
}

TEST_F(ViewsTest, TheRaycastHelperFallsBackToTheTargetDistanceOnTheStartRay) {
    // With no hit available the helper has to take the given distance: the point lies 12 units
    // along the start ray from the camera. All three values must be filled, as the checks below
    // dereference them.
    const RaycastHelper helper({400, 300}, 12.0F, *camera, nullptr);
    ASSERT_TRUE(helper.StartRay && helper.HitWorldPosition && helper.WorldToCameraDistance);
    EXPECT_FLOAT_EQ(*helper.WorldToCameraDistance, 12.0F);
    EXPECT_LT(
        (*helper.HitWorldPosition - (camera->transform().position() + helper.StartRay->direction() * 12.0F))
            .magnitude(),
        1e-4F);
}

TEST_F(ViewsTest, IndicatorsStayHiddenWhileTheGuiStateHidesThem) {
    auto* visualizer = eye->AddComponent<MovementVisualizer>(&Main());
    Frame();
    ASSERT_NE(visualizer->RotationIndicator(), nullptr);
    EXPECT_FALSE(visualizer->RotationIndicator()->activeSelf());
    EXPECT_FALSE(visualizer->PanIndicator()->activeSelf());
    // The key is set before the camera moves, so the move happens while the indicators are
    // suppressed and must not bring them up.
    guiState.Set(core::ConfigKey::HideMovementIndicators, true);
    Main().SetPosition({5, 5, 5});
    Frame();
    EXPECT_FALSE(visualizer->RotationIndicator()->activeSelf());
    EXPECT_FALSE(visualizer->PanIndicator()->activeSelf());
}

TEST_F(ViewsTest, TheMinimapZoomsWithinItsTableAndItsWedgeFadesLookingStraightDown) {
    auto* map = eye->AddComponent<MiniMapRenderer>(&Main(), RegisteredLoadedModelServices());
    Frame();
    // Lower levels are closer: `ZoomIn` counts down and stops at 0, `ZoomOut` counts up and stops
    // at 9. The start is level 6.
    EXPECT_EQ(map->ZoomLevel(), 6);
    EXPECT_EQ(map->TextureWidth(), 1200) << "four windows wide at two pixels per unit";
    map->SetZoomLevel(0);
    map->ZoomIn();
    EXPECT_EQ(map->ZoomLevel(), 0);
    map->SetZoomLevel(9);
    map->ZoomOut();
    EXPECT_EQ(map->ZoomLevel(), 9);
    // Scrolling by a positive amount zooms in by one level, from 9 to 8; an amount of zero leaves
    // the level alone.
    map->OnScroll(1.0F);
    EXPECT_EQ(map->ZoomLevel(), 8);
    map->OnScroll(0.0F);
    EXPECT_EQ(map->ZoomLevel(), 8);

    Main().SetRotation(Quaternion::LookRotation({0, 0, 1}));
    Frame();
    EXPECT_FLOAT_EQ(map->FovFade(), 1.0F);
    // Looking straight down makes the usual up axis parallel to the view direction, so another one
    // is passed to keep the rotation defined.
    Main().SetRotation(Quaternion::LookRotation({0, -1, 0}, {0, 0, 1}));
    Frame();
    EXPECT_FLOAT_EQ(map->FovFade(), 0.0F) << "no wedge looking straight down";

    // Nothing in range: a transparent picture.
    std::vector<math::types::Color32> pixels(16 * 16);
    std::array<std::int32_t, 256> histogram{};
    // The background goes in with alpha 255 and must come out with alpha 0 on all 256 pixels,
    // while its red, green and blue are kept.
    MiniMapRenderer::BuildPicture({0, 0, 0}, 1.0F, 16, 16, 8.0F, 8.0F, {10, 20, 30, 255}, pixels, histogram,
                                  RegisteredLoadedModelServices());
    for (const auto& pixel : pixels) {
        ASSERT_EQ(pixel, (math::types::Color32{10, 20, 30, 0}));
    }
    // The factor 0.5 scales both picture coordinates, and the second one becomes z: (2, 3) gives
    // (1, 0, 1.5) with a height of 0.
    EXPECT_EQ(MiniMapRenderer::ConvertMiniMapSpaceToWorldSpace({2, 3}, 0.5F), Vector3(1, 0, 1.5F));
}

TEST_F(ViewsTest, TheHeightBarShowsAndSetsTheCameraHeightOverThePlant) {
    auto* map = eye->AddComponent<MiniMapRenderer>(&Main(), RegisteredLoadedModelServices());
    auto* bar = eye->AddComponent<MinimapHeightRenderer>(&Main(), RegisteredLoadedModelServices(), map);
    Frame();
    EXPECT_FLOAT_EQ(bar->LineFor(30.0F), 0.0F) << "before the plant is known the marker stays at the bottom";
    // The lower half of the bar, 25 units, covers the plant's 10 to 20, so one unit of height is
    // 2.5 on the bar. A camera at 15 gives (15 - 10) * 2.5 = 12.5.
    bar->SetHeightRange(10.0F, 20.0F);
    struct Case {
        float CameraHeight;
        float Marker;
    };
    // The values are held between 0 and 49: a camera at 0 would give -25 and is raised to 0, one
    // at 30 would give 50 and is cut to 49.
    for (const Case& c : {Case{10.0F, 0.0F}, Case{0.0F, 0.0F}, Case{15.0F, 12.5F}, Case{20.0F, 25.0F},
                          Case{30.0F, 49.0F}, Case{500.0F, 49.0F}}) {
        EXPECT_FLOAT_EQ(bar->LineFor(c.CameraHeight), c.Marker) << c.CameraHeight;
    }
    Main().SetPosition({3, 40, 4});
    Frame();
    EXPECT_FLOAT_EQ(bar->LinePosition(), 49.0F);
    // `SetLinePosition` counts from the middle of the bar, while `LineFor` counts from its lower
    // end. Position 0 is thus 25 from below, height 20, and -25 is the lower end, height 10. The
    // camera's x and z must not change.
    bar->SetLinePosition(0.0F);
    EXPECT_FLOAT_EQ(Main().Position().y, 20.0F) << "the middle of the bar is the plant's top";
    EXPECT_FLOAT_EQ(Main().Position().x, 3.0F);
    EXPECT_FLOAT_EQ(Main().Position().z, 4.0F);
    bar->SetLinePosition(-25.0F);
    EXPECT_FLOAT_EQ(Main().Position().y, 10.0F) << "the lower edge is the plant's bottom";

    EXPECT_FLOAT_EQ(map->ZoomButtonAlpha(), 0.2F);
    // The bar was given the map at creation, so hovering over the bar also makes the map's zoom
    // buttons opaque.
    bar->OnPointerEnter();
    EXPECT_FLOAT_EQ(map->ZoomButtonAlpha(), 1.0F);
    EXPECT_FLOAT_EQ(map->HeightPanelBackgroundAlpha(), 0.8F);
    bar->OnPointerExit();
    EXPECT_FLOAT_EQ(map->HeightPanelBackgroundAlpha(), 0.01F);
}

TEST(InputBlockerTest, AMouseIsCaughtOnlyAfterHalfASecondsRestATouchDeviceAlways) {
    struct Case {
        bool mouse;
        std::optional<double> entered;
        double now;
        bool blocks;
    };
    // The limit is strict: a rest of exactly 0.5 seconds, from 10.0 to 10.5, does not block yet,
    // while 0.51 does. For touch the time plays no part, not even when the pointer never entered.
    for (const Case& c : {Case{true, std::nullopt, 10.0, false}, Case{true, 10.0, 10.0, false},
                          Case{true, 10.0, 10.5, false}, Case{true, 10.0, 10.51, true},
                          Case{false, std::nullopt, 10.0, true}, Case{false, 10.0, 10.1, true}}) {
        InputBlocker blocker;
        // Cases without a time leave the call out, which is how a pointer that has never entered
        // is represented.
        if (c.entered) {
            blocker.OnPointerEnter(*c.entered);
        }
        EXPECT_EQ(blocker.BlocksRaycasts(c.now, c.mouse), c.blocks)
            << c.mouse << " " << c.entered.value_or(-1) << " " << c.now;
    }
    InputBlocker left;
    left.OnPointerEnter(1.0);
    left.OnPointerExit();
    // Four seconds have passed since the pointer entered, enough to block if leaving had not
    // cleared the time.
    EXPECT_FALSE(left.BlocksRaycasts(5.0, true)) << "leaving clears the time";
}

TEST_F(ViewsTest, ThePlantsBoxWorkedOutOnAWorkerIsTheBoxWorkedOutInOneGo) {
    const SmallPlant plant;
    // The direct calculation is checked against the box worked out by hand, then serves as the
    // reference for both worker runs.
    const Bounds inOneGo = FloorController::GetPlantBounds();
    EXPECT_TRUE(inOneGo.Equals(*plant.expected)) << "the model's elements and the user's own objects";
    FloorController::Reset();
    // Declared after `plant` and so destroyed before it, while the elements that a job reads are
    // still registered.
    core::JobScope jobs;
    bool ready = FloorController::PreparePlantBounds(jobs);
    EXPECT_FALSE(ready) << "the first call only starts the worker";
    // Polls for up to 2000 rounds with a pause of a millisecond, so a worker that never finishes
    // fails the test instead of hanging it.
    for (int i = 0; i < 2000 && !ready; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ready = FloorController::PreparePlantBounds(jobs);
    }
    ASSERT_TRUE(ready);
    EXPECT_TRUE(FloorController::GetPlantBounds().Equals(inOneGo));
    EXPECT_TRUE(FloorController::PreparePlantBounds(jobs)) << "kept";

    // A worker stopped before it ran leaves no box: the next call starts another.
    FloorController::Reset();
    {
        core::JobScope stopped;
        // The scope is stopped before the request, so the job given to it cannot deliver a box.
        // The next loop uses the live scope and must succeed in spite of the abandoned attempt.
        stopped.StopAndWait();
        EXPECT_FALSE(FloorController::PreparePlantBounds(stopped));
    }
    ready = false;
    for (int i = 0; i < 2000 && !ready; ++i) {
        ready = FloorController::PreparePlantBounds(jobs);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(ready);
    EXPECT_TRUE(FloorController::GetPlantBounds().Equals(inOneGo));
}

TEST_F(ViewsTest, TheHeightBarAndTheHeightMapTakeThePlantsBoxOnceItIsWorkedOut) {
    // Both components exist before the plant does, so they have to notice the store when it
    // appears and not just read it at creation.
    auto* bar = eye->AddComponent<MinimapHeightRenderer>(&Main(), RegisteredLoadedModelServices());
    auto* controller = eye->AddComponent<RenderModeController>(RegisteredLoadedModelServices());
    const SmallPlant plant;
    // A minimum above the maximum is the bar's state while no range is known, which makes it the
    // condition to wait on. Frames must run in the loop because the components fetch the box
    // during them.
    for (int i = 0; i < 2000 && bar->MinimalHeight() > bar->MaximalHeight(); ++i) {
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The expected range is -5 to 20.5: the bottom of the second part and the top of the marker.
    EXPECT_FLOAT_EQ(bar->MinimalHeight(), plant.expected->min().y);
    EXPECT_FLOAT_EQ(bar->MaximalHeight(), plant.expected->max().y);
    EXPECT_TRUE(controller->ModelBounds().Equals(*plant.expected));

    // The height map asked for in the same frame as the store appears does not wait for a worker.
    FloorController::Reset();
    auto* other = engine::SceneObject::Create("Other")->AddComponent<RenderModeController>(
        RegisteredLoadedModelServices());
    Frame();
    // The box was dropped above and there is no polling here, so the limits have to be right as
    // soon as the mode is set.
    other->setRenderMode(RenderMode::HeightMap);
    EXPECT_TRUE(other->HeightMapLimits().Equals(*plant.expected));
}

TEST_F(ViewsTest, TheLoadingCircleFillsWithTheLoadPercentage) {
    auto* overlay = eye->AddComponent<ModelStatsOverlay>(&Main(), nullptr, RegisteredLoadedModelServices());
    // The percentage is static and shared with other tests, so its old value is kept here and
    // written back at the end.
    const float before = model::streaming::ModelStats::LoadPercent;
    model::streaming::ModelStats::LoadPercent = 37.5F;
    Frame();
    // The overlay turns percent into a fraction: 37.5 / 100 = 0.375, and 100 fills the circle with
    // 1.
    EXPECT_FLOAT_EQ(overlay->LoadingCircleThreshold(), 0.375F);
    model::streaming::ModelStats::LoadPercent = 100.0F;
    Frame();
    EXPECT_FLOAT_EQ(overlay->LoadingCircleThreshold(), 1.0F);
    model::streaming::ModelStats::LoadPercent = before;
}

// A second main camera controller in the scene (it wakes after the rig's) is not the one a view keeps and
// puts back: the manager acts on the camera it was handed.
TEST_F(ViewsTest, AViewKeepsAndPutsBackTheCameraItsManagerWasGivenBesideAnotherMainCamera) {
    engine::SceneObject* other = engine::SceneObject::Create("OtherEye");
    other->AddComponent<engine::Camera>();
    auto* second = other->AddComponent<MainCameraController>(engine::SceneObject::Create("OtherTarget"),
                                                             RegisteredLoadedModelServices());
    Frame();
    auto* manager = eye->AddComponent<ViewsManager>(rig.Camera, RegisteredViewSceneServices());
    Main().SetPosition({1, 2, 3});
    // Places the second camera far from the first, so a view captured from the wrong one would
    // show in the position check.
    second->SetPosition({40, 50, 60});
    Frame();
    ViewPtr kept;
    manager->CreateView([&](ViewPtr view) { kept = view; });
    ASSERT_NE(kept, nullptr);
    ASSERT_TRUE(kept->CameraPosition.has_value());
    EXPECT_LT(Vector3::Distance(*kept->CameraPosition, {1, 2, 3}), 1e-3F);
    Main().SetPosition({7, 8, 9});
    Frame();
    // Applied after the rig's camera has moved to (7, 8, 9); the second camera gets no new
    // position and must still be at (40, 50, 60).
    manager->ApplyView(kept, false);
    Frame();
    EXPECT_LT(Vector3::Distance(Main().Position(), {1, 2, 3}), 1e-3F);
    EXPECT_LT(Vector3::Distance(second->Position(), {40, 50, 60}), 1e-3F) << "the other camera stays";
}

TEST_F(ViewsTest, TheCustomAttributeDrawerIsFoundThroughTheServiceLocator) {
    // Nothing in the test registers the drawer. Adding it as a component has to be enough for the
    // locator to find it.
    auto* custom = eye->AddComponent<CustomAttributeBoundingBoxDrawer>(rig.Camera);
    EXPECT_EQ(core::InstanceLocator::Resolve<CustomAttributeBoundingBoxDrawer>(), custom);
    EXPECT_FALSE(custom->Active()) << "off at start";
}

// Stands in for the sheet viewer and records just what the test below reads. Colours keep the last
// value, so they show which call came last; background opacities keep the full sequence.
class RecordingPidColors final : public IPidViewerColors {
public:
    std::optional<math::types::Color> Marker;
    std::optional<math::types::Color> BackgroundElement;
    std::vector<float> BackgroundOpacities;
    // A count is enough, because the test requires that no marker opacity gets through at all.
    int MarkerOpacities = 0;
    void SetBackgroundColor(const math::types::Color&) override {}
    void SetSelectionColor(const math::types::Color&) override {}
    void SetHighlightingColor(const math::types::Color&) override {}
    void SetMarkerColor(const math::types::Color& color, bool) override { Marker = color; }
    void SetBackgroundElementColor(const math::types::Color& color) override { BackgroundElement = color; }
    void SetBackgroundOpacity(float opacity) override { BackgroundOpacities.push_back(opacity); }
    void SetMarkerOpacity(float) override { ++MarkerOpacities; }
    void SetHighlightingOpacity(float) override {}
    void SetSelectionOpacity(float) override {}
};

TEST_F(ViewsTest, GuiStateChangesReachTheToolsAndTheSheetViewerWithTheirDefaults) {
    // The controller is created before the viewer is registered, so it must look the viewer up
    // later and not once at creation.
    eye->AddComponent<GuiInteractionController>(&Main(), RegisteredLoadedModelServices().PidViewerColors);
    RecordingPidColors pid;
    core::InstanceLocator::RegisterInstance<IPidViewerColors>(&pid, false);
    Frame();

    int seen = 0;
    bool allAtOnce = false;
    const auto token = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [&](core::GuiStateHandler& gui, const core::GuiStateChangedEventArgs& args) {
            // Looks at another of the five keys while the change of the first is being announced.
            // If the keys were set and announced one by one, that other key could still be false
            // at this point.
            if (args.Key == core::ConfigKey::FitDisabled) {
                allAtOnce = gui.GetValue<bool>(core::ConfigKey::GridMeasureDisabled);
            }
            ++seen;
        });
    // The key is switched on first so that switching it off is a real change; the tool keys are
    // checked after the second call.
    guiState.Set(core::ConfigKey::Mode3D, true);
    guiState.Set(core::ConfigKey::Mode3D, false);
    EXPECT_TRUE(allAtOnce) << "the five keys change in one transaction";
    // The handler refers to local variables and hangs on a static event, so it is removed before
    // they go.
    core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(token);
    for (const auto key :
         {core::ConfigKey::FitDisabled, core::ConfigKey::CenterDisabled, core::ConfigKey::MeasureDisabled,
          core::ConfigKey::CameraToggleDisabled, core::ConfigKey::GridMeasureDisabled}) {
        EXPECT_TRUE(guiState.GetValue<bool>(key));
    }

    guiState.Set(core::ConfigKey::SorviPidMarkerColor, "#00ff00ff");
    // Clearing the key restores a default in two places that differ: the GUI state gets red with
    // alpha hexadecimal 32, the viewer ends with fully opaque red. The recorder keeps the last
    // call, which makes the order visible.
    guiState.Set(core::ConfigKey::SorviPidMarkerColor, std::nullopt);
    EXPECT_EQ(guiState.GetValue<std::string>(core::ConfigKey::SorviPidMarkerColor), "#ff000032");
    EXPECT_EQ(*pid.Marker, math::types::Color(1, 0, 0, 1)) << "the built-in opaque red comes last";
    guiState.Set(core::ConfigKey::SorviPidBackgroundElementColor, "#000000ff");
    guiState.Set(core::ConfigKey::SorviPidBackgroundElementColor, std::nullopt);
    // Here too the stored default, a light grey, is not what the viewer is given, which is white.
    EXPECT_EQ(guiState.GetValue<std::string>(core::ConfigKey::SorviPidBackgroundElementColor), "#c0c0c0ff");
    EXPECT_EQ(*pid.BackgroundElement, math::types::Color(1, 1, 1, 1));

    // 50 percent becomes 0.5. Both 5 and 150 end at 0.1, so a value above the range takes the low
    // fallback and is not cut to 1.
    for (const int percent : {5, 50, 150}) {
        guiState.Set(core::ConfigKey::SorviPidBackgroundColorOpacity, percent);
    }
    ASSERT_EQ(pid.BackgroundOpacities.size(), 3U);
    EXPECT_FLOAT_EQ(pid.BackgroundOpacities[0], 0.1F);
    EXPECT_FLOAT_EQ(pid.BackgroundOpacities[1], 0.5F);
    EXPECT_FLOAT_EQ(pid.BackgroundOpacities[2], 0.1F);
    // Unlike the background's, a marker opacity outside the range is dropped: 101 and -1 lead to
    // no call on the viewer.
    guiState.Set(core::ConfigKey::SorviPidMarkerOpacity, 101);
    guiState.Set(core::ConfigKey::SorviPidMarkerOpacity, -1);
    EXPECT_EQ(pid.MarkerOpacities, 0);

    guiState.Set(core::ConfigKey::DrawingBackgroundColor, "#123456");
    guiState.Set(core::ConfigKey::DrawingBackgroundColor, std::nullopt);
    EXPECT_EQ(guiState.GetValue<std::string>(core::ConfigKey::DrawingBackgroundColor), "#ffffff");
    // One background colour has to spread to both sky and floor, so the two derived keys are read
    // back.
    guiState.Set(core::ConfigKey::BackgroundColor, "#ff0000ff");
    EXPECT_EQ(guiState.GetValue<std::string>(core::ConfigKey::SkyColor), "#ff0000ff");
    EXPECT_EQ(guiState.GetValue<std::string>(core::ConfigKey::FloorColor), "#ff0000ff");
    // The viewer is a local object registered by address, so it must leave the locator before the
    // test returns.
    core::InstanceLocator::UnregisterInstance<IPidViewerColors>(&pid);
}

}  // namespace
}  // namespace qzr::interaction::views
