/*
 * Feeds mouse input through the rig's event system to a selection controller and checks what a
 * click, long press or double click leaves selected, centred on or activated. FixedRaycaster
 * answers the picks, so a test changes its hit and element between clicks and reads its cast count
 * to see how often a ray was cast. The input helpers run a frame after changing a button, and the
 * checks follow that frame. Services are found through the static InstanceLocator, so a test that
 * registers its own there also unregisters it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/services/DeviceSpecificSettingsController.h"
#include "interaction/InteractionTestSupport.h"
#include "interaction/camera/IVrController.h"
#include "interaction/picking/RaycastManager.h"
#include "interaction/selection/DelayedEventSystem.h"
#include "interaction/selection/IProjectionSphereController.h"
#include "interaction/selection/SelectionController.h"
#include "model/elements/ElementStorage.h"
#include "model/elements/MasterElementStorage.h"
#include "model/render/DemoPlantTestSupport.h"

namespace qzr::interaction {
namespace {

using model::elements::ElementIdentifier;
using model::elements::ElementSource;

// Must exist in the demo plant tables, because the plain double-click test reads this element's
// bounds from them.
const ElementIdentifier kPicked(3, ElementSource::ThreeD);

// Hits part 0 of one model element 5 units along any ray, at selection priority 2.
class FixedRaycaster final : public ICustomRaycaster {
public:
    bool hit = true;
    ElementIdentifier element = kPicked;
    int casts = 0;
    base::Generator<RayHitInfo> Raycast(math::types::Ray ray) override {
        // Counted before hit is tested, so a cast that finds nothing counts too.
        ++casts;
        if (hit) {
            co_yield RayHitInfo(5.0F, ray.GetPoint(5.0F), -ray.direction(), RayHitType::Surface, nullptr,
                                ObjectInfo(model::streaming::PartIdentifier(element, 0)), 2, 0);
        }
    }
    // This overload and the sphere casts ignore the radius and the object they are given and
    // forward to the plain cast, so one query adds one to casts whichever overload is used.
    base::Generator<RayHitInfo> Raycast(math::types::Ray ray, ObjectInfo) override { return Raycast(ray); }
    base::Generator<RayHitInfo> Spherecast(math::types::Ray ray, RadiusFunction) override {
        return Raycast(ray);
    }
    base::Generator<RayHitInfo> Spherecast(math::types::Ray ray, RadiusFunction, ObjectInfo) override {
        return Raycast(ray);
    }
};

class SelectionClickTest : public testing::InteractionTest {
protected:
    // Registers the element storage and the raycast manager before adding the controller, so both
    // can be found from its first moment on. The selection is then emptied without raising events,
    // and one frame runs before the test body.
    void SetUp() override {
        InteractionTest::SetUp();
        registry = std::make_shared<model::elements::MasterElementStorage>(tables.Elements, nullptr);
        core::InstanceLocator::RegisterInstance(registry, true);
        manager = std::make_shared<RaycastManager>();
        manager->AddRaycaster(&fixed);
        core::InstanceLocator::RegisterInstance(manager, true);
        controller =
            engine::SceneObject::Create("ManagementObject")->AddComponent<SelectionController>(rig.Camera, rig.Model);
        rig.Selection->ClearSelection(false);
        Frame();
    }
    // Clears the selection while the rig still exists, then resets the forced touch input, which
    // is static and would otherwise carry over into later tests.
    void TearDown() override {
        rig.Selection->ClearSelection(false);
        core::DeviceSpecificSettingsController::SetForceTouchInput(false);
        InteractionTest::TearDown();
    }
    // Presses at the same point that the tests put in their own PointerEventData. The press gets a
    // frame of its own, so press and release are never seen in the same frame.
    void Press() {
        input.MoveMouse({400, 300});
        input.PressMouseButton(0);
        Frame();
    }
    void Release() {
        input.ReleaseMouseButton(0);
        Frame();
    }
    const SelectedObjectSet& Selected() { return rig.Selection->SelectedObjectIds(); }
    void DoubleClick() {
        input.MoveMouse({400, 300});
        // Five seconds pass first, so that a click from an earlier call does not pair with the
        // first click here.
        Frame(5.0);
        input.ClickMouseButton(0);
        Frame();
        input.ClickMouseButton(0);
        Frame(0.1);
    }

    model::render::test::DemoPlantTables tables;
    std::shared_ptr<model::elements::MasterElementStorage> registry;
    std::shared_ptr<RaycastManager> manager;
    FixedRaycaster fixed;
    SelectionController* controller = nullptr;
};

// Covers the controller's answer as a raycast target, then the click that relies on it: a miss
// still yields an entry, so a click on empty space reaches the controller and can clear the
// selection.
TEST_F(SelectionClickTest, AClickSelectsThePickedElementAndTheEventSystemSeesTheManagementObject) {
    PointerEventData data;
    data.position = {400, 300};
    const auto result = rig.EventSystem->RaycastAll(data);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->gameObject, &controller->sceneObject());
    EXPECT_EQ(result->module, controller);
    EXPECT_FLOAT_EQ(result->depth, 2.0F) << "the hit's priority";
    // The 5 units are measured from the ray's start on the near clip plane, so that plane's
    // distance is added to get the distance from the camera.
    EXPECT_NEAR(result->distance, 5.0F + camera->nearClipPlane(), 1e-3F) << "from the camera itself";

    fixed.hit = false;
    std::vector<RaycastResult> results;
    controller->Raycast(data, results);
    ASSERT_EQ(results.size(), 1U) << "also without a hit";
    EXPECT_EQ(results[0].distance, std::numeric_limits<float>::max());
    // The list is not emptied in between: the one entry counted below is the miss from above, and
    // another one would make the size 2.
    data.position = {900, 300};
    controller->Raycast(data, results);
    EXPECT_EQ(results.size(), 1U) << "outside the view: nothing";

    fixed.hit = true;
    Press();
    Release();
    EXPECT_EQ(Selected(), SelectedObjectSet{kPicked});
    fixed.hit = false;
    Press();
    Release();
    EXPECT_TRUE(Selected().empty()) << "a click on empty space clears";
}

TEST_F(SelectionClickTest, AClickCastsOneRayAndSelectsWithItsHit) {
    fixed.casts = 0;
    Press();
    EXPECT_EQ(fixed.casts, 0) << "a press picks nothing";
    Release();
    EXPECT_EQ(fixed.casts, 1) << "the release's pick is the selection's";
    EXPECT_EQ(Selected(), SelectedObjectSet{kPicked});
    // What the pick found is selected, even when the model under the pointer has changed since.
    PointerEventData data;
    data.position = {400, 300};
    data.pointerCurrentRaycast = rig.EventSystem->RaycastAll(data);
    fixed.element = {4, ElementSource::ThreeD};
    // Reset after RaycastAll, whose own cast would otherwise be counted against PerformSelection.
    fixed.casts = 0;
    controller->PerformSelection(data, SelectOperation::Exclusive);
    EXPECT_EQ(fixed.casts, 0);
    EXPECT_EQ(Selected(), SelectedObjectSet{kPicked});
    // A click that did not come through the event system is picked by the selection itself.
    data.pointerCurrentRaycast.reset();
    controller->PerformSelection(data, SelectOperation::Exclusive);
    EXPECT_EQ(fixed.casts, 1);
    EXPECT_EQ(Selected(), SelectedObjectSet{ElementIdentifier(4, ElementSource::ThreeD)});
}

TEST_F(SelectionClickTest, ALongPressOnATouchScreenTogglesAndTheClickEndingItSelectsNothing) {
    core::DeviceSpecificSettingsController::SetForceTouchInput(true);
    Press();
    // Forty frames of 0.02 s make 0.8 s, just past the 0.75 s threshold; the loop ends early once
    // something is selected.
    for (int i = 0; i < 40 && Selected().empty(); ++i) {
        Frame(0.02);
    }
    EXPECT_EQ(Selected(), SelectedObjectSet{kPicked}) << "toggled on after 0.75 s";
    Release();
    EXPECT_EQ(Selected(), SelectedObjectSet{kPicked}) << "the releasing click did not select again";
    // A short tap selects exclusively; a press released early toggles nothing.
    Press();
    // 0.2 s stays below the threshold. As the element is already selected, a toggle would remove
    // it, while an exclusive selection keeps it.
    Frame(0.2);
    Release();
    EXPECT_EQ(Selected(), SelectedObjectSet{kPicked});
    Press();
    Frame(0.8);
    // Here the ignored click shows: had the release selected as well, the element would be back in
    // the set.
    Release();
    EXPECT_TRUE(Selected().empty()) << "the second long press toggles off";
}

// Only the change to enabled clears: the same event with false leaves the selection as it was. The
// VR controller is registered after the selection controller was created, so the latter has to
// notice a late arrival.
TEST_F(SelectionClickTest, SwitchingVrOnClearsTheSelection) {
    auto vr = std::make_shared<NoHeadsetVrController>();
    core::InstanceLocator::RegisterInstance<IVrController>(std::static_pointer_cast<IVrController>(vr), true);
    rig.Selection->SetSelection(kPicked, SelectOperation::Exclusive);
    vr->OnEnabledChanged().Invoke(false);
    EXPECT_FALSE(Selected().empty());
    vr->OnEnabledChanged().Invoke(true);
    EXPECT_TRUE(Selected().empty());
    core::InstanceLocator::UnregisterInstance<IVrController>(vr.get());
}

TEST_F(SelectionClickTest, ADoubleClickCentresOnWhatLiesUnderThePointer) {
    // Starts from a distant target, so that centring on the element's bounds is a visible change.
    Main().SetTarget({0, 0, 100});
    DoubleClick();
    EXPECT_EQ(Selected(), SelectedObjectSet{kPicked});
    EXPECT_TRUE(Main().Target() == tables.Elements->GetElementProperties(kPicked).Bounds().center);
}

// Spheres see every point; each activation is noted.
class Spheres final : public IProjectionSphereController {
public:
    std::vector<ProjectionSphereInfo> LookForVisibleSpheres(const HitInfo& hit) override {
        looked.push_back(hit.Location);
        // Two spheres are offered so that the test can tell which one is chosen; an empty list
        // means that none sees the point.
        return visible ? std::vector<ProjectionSphereInfo>{{1.0F, 1.0F, &first}, {2.0F, 1.0F, &second}}
                       : std::vector<ProjectionSphereInfo>{};
    }
    void SetActiveSphere(IProjectionSphere* sphere, bool addToList, bool lookAtClick) override {
        active = sphere;
        // True only when both flags were passed as true.
        options = addToList && lookAtClick;
    }
    bool visible = true;
    std::vector<math::types::Vector3> looked;
    IProjectionSphere first;
    IProjectionSphere second;
    IProjectionSphere* active = nullptr;
    bool options = false;
};

TEST_F(SelectionClickTest, ADoubleClickOnALaserScanActivatesTheFirstSphereThatSeesThePoint) {
    // Element 0 is scanned (aspect 3, the laser-scan aspect), element 1 is not.
    auto parts = std::make_shared<std::vector<model::streaming::PartInfoData>>(2);
    (*parts)[0].Aspect = 3;
    (*parts)[1].Aspect = 1;
    (*parts)[0].Bounds = math::types::Bounds({0, 0, 20}, {2, 2, 2});
    (*parts)[1].Bounds = math::types::Bounds({0, 0, 30}, {2, 2, 2});
    std::vector<model::elements::ElementData> rows;
    rows.emplace_back(core::Guid::NewGuid(), 0, 1, u'/');
    rows.emplace_back(core::Guid::NewGuid(), 1, 1, u'/');
    auto scan = std::make_shared<model::elements::ElementStorage>(
        std::move(rows), parts, std::make_shared<std::vector<model::streaming::PartLodInfo>>(), std::nullopt,
        3);
    // Unregistered before the member is reassigned, since the old pointer is needed to remove the
    // old storage.
    core::InstanceLocator::UnregisterInstance(registry.get());
    registry = std::make_shared<model::elements::MasterElementStorage>(scan, nullptr);
    core::InstanceLocator::RegisterInstance(registry, true);
    Spheres spheres;
    // Registered by address, so this local object has to be unregistered before it goes out of
    // scope.
    core::InstanceLocator::RegisterInstance<IProjectionSphereController>(&spheres, true);

    fixed.element = {0, ElementSource::ThreeD};
    Main().SetTarget({0, 0, 100});
    DoubleClick();
    EXPECT_EQ(spheres.active, &spheres.first);
    EXPECT_TRUE(spheres.options);
    ASSERT_FALSE(spheres.looked.empty());
    // The hit lies 5 units along the ray; the tolerance of 0.5 leaves room for where the ray
    // starts.
    EXPECT_NEAR(spheres.looked.back().z, 5.0F, 0.5F) << "at the clicked point";
    EXPECT_TRUE(Main().Target() == math::types::Vector3(0, 0, 100)) << "the camera stays";

    // Cleared so that a null afterwards proves that this double click activated nothing.
    spheres.active = nullptr;
    spheres.visible = false;
    DoubleClick();
    EXPECT_EQ(spheres.active, nullptr) << "no sphere sees it: nothing";
    EXPECT_TRUE(Main().Target() == math::types::Vector3(0, 0, 100));

    fixed.element = {1, ElementSource::ThreeD};
    DoubleClick();
    // The target moves from z = 100 to 30, the centre of the second part's bounds, although a
    // sphere controller is still registered.
    EXPECT_TRUE(Main().Target() == math::types::Vector3(0, 0, 30)) << "not scanned: centred on the selection";

    // The sphere controller goes with its model; the next model's is the one asked.
    core::InstanceLocator::UnregisterInstance<IProjectionSphereController>(&spheres);
    Spheres next;
    core::InstanceLocator::RegisterInstance<IProjectionSphereController>(&next, true);
    // Back to the scanned element, so the double click asks for spheres again instead of centring.
    fixed.element = {0, ElementSource::ThreeD};
    DoubleClick();
    EXPECT_EQ(next.active, &next.first);
    EXPECT_EQ(spheres.active, nullptr) << "the controller that went is never called";
    core::InstanceLocator::UnregisterInstance<IProjectionSphereController>(&next);
}

}  // namespace
}  // namespace qzr::interaction
