/*
 * Runs the clipping modes end to end against the demo plant. The fixture registers the demo tables
 * and a fake message box, installs clipping on a management object and records each GUI state
 * change as a key=value text. The tests drive the controller, the owners and the handles, and
 * compare hidden parts with sets worked out by going through all elements. The controller and its
 * shader state are process-wide, so teardown has to switch them off. In the two box modes the
 * hidden parts come from a walk on a worker, so a test either waits for it or runs frames until
 * its result lands.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <optional>
#include <string>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "core/services/Registrations.h"
#include "core/state/GuiStateHandler.h"
#include "core/units/UnitSystemConverter.h"
#include "engine/Application.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "interaction/clipping/ClippingController.h"
#include "interaction/clipping/ClippingInstaller.h"
#include "interaction/clipping/GridMeasurementController.h"
#include "interaction/clipping/HiddenPartsWalk.h"
#include "interaction/clipping/SorviClippingManager.h"
#include "interaction/clipping/VolumeClippingManager.h"
#include "math/conversions/CoordinateConversions.h"
#include "model/elements/MasterElementStorage.h"
#include "model/meshes/ClippedPartSet.h"
#include "model/render/DemoPlantTestSupport.h"
#include "model/render/GraphicsClipping.h"
#include "platform/access/IMessageBoxService.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::interaction::clipping {
namespace {

using math::types::Bounds;
using math::types::Vector3;
using model::elements::ElementIdentifier;
using model::elements::ElementSource;
using model::render::GraphicsClipping;
using model::streaming::PartIdentifier;

// Keeps the question and its callback in place of a window; a test answers by calling pending.
// Title and text are joined with a colon, which is the form the expectations compare.
class FakeMessageBoxes final : public platform::IMessageBoxService {
public:
    void ShowYesNo(const std::string& text, const std::string& title, platform::MessageBoxResult preselected,
                   platform::MessageBoxResult,
                   std::function<void(platform::MessageBoxResult)> onClosed) override {
        texts.push_back(title + ": " + text);
        this->preselected = preselected;
        pending = std::move(onClosed);
    }
    void ShowError(const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
    platform::MessageBoxResult preselected = platform::MessageBoxResult::None;
    std::function<void(platform::MessageBoxResult)> pending;
};

class ClippingTest : public ::testing::Test {
protected:
    void SetUp() override {
        registry = std::make_shared<model::elements::MasterElementStorage>(tables.Elements, nullptr);
        core::InstanceLocator::RegisterInstance(registry, true);
        core::InstanceLocator::RegisterInstance<model::OctreeRepository>(&tables.Octree, true);
        core::InstanceLocator::RegisterInstance<platform::IMessageBoxService>(&boxes, true);
        management = engine::SceneObject::Create("ManagementObject");
        // With no camera, selection or fitting, the tests call the controller, the owners and the
        // handles themselves in place of going through screen positions.
        InstallClipping(installed, *management, nullptr, nullptr, nullptr);
        // Subscribed after the installation, so what that publishes stays out of changes and each
        // test starts with an empty list. The value is stored as text: a flag reads True or False.
        core::GuiStateHandler::OnGuiStateChanged().Subscribe(
            [this](core::GuiStateHandler& store, const core::GuiStateChangedEventArgs& args) {
                changes.push_back(std::string(core::ToString(args.Key)) + "=" +
                                  store.GetValue<std::string>(args.Key));
            },
            lifetime.Token());
    }
    void TearDown() override {
        installed.Uninstall();
        engine::DestroyImmediate(management);
        // Both shader slots belong to the process-wide controller and would carry over into the
        // next test.
        ClippingController::Instance().Graphics().DisableVolumeClipping();
        ClippingController::Instance().Graphics().DisableInvertedVolumeClipping();
        core::InstanceLocator::ClearAll();
    }

    ClippingController& Controller() { return ClippingController::Instance(); }
    // This and the next two dereference the owner unchecked, so they may be called only while an
    // installation's management object lives.
    SorviClippingManager& Sorvi() { return *Controller().SorviClippingManager(); }
    VolumeClippingManager& Volume() { return *Controller().VolumeClippingManager(); }
    GridMeasurementController& Grid() { return *Controller().GridMeasurementController(); }
    model::elements::ElementStorage& Elements() { return *tables.Elements; }
    static ElementIdentifier Model(std::int32_t index) { return {index, ElementSource::ThreeD}; }

    // Every part of every element whose parts satisfy `hidden`.
    std::unordered_set<PartIdentifier> PartsWhere(const std::function<bool(const PartIdentifier&)>& hidden) {
        // Works without the octree and without any owner, so it gives an independent answer to
        // compare the hidden sets with.
        std::unordered_set<PartIdentifier> parts;
        for (const auto properties : Elements().AllElementProperties()) {
            for (std::int32_t part = 0; part < properties.PartsCount(); ++part) {
                if (hidden({properties.Id(), part})) {
                    parts.emplace(properties.Id(), part);
                }
            }
        }
        return parts;
    }
    // A model element with parts, and its bounds.
    ElementIdentifier ElementWithParts(std::int32_t skip = 0) {
        for (const auto properties : Elements().AllElementProperties()) {
            // skip counts just elements that have parts, as && stops before the decrement for the
            // others: 0 gives the first such element, 1 the second.
            if (properties.PartsCount() > 0 && skip-- == 0) {
                return properties.Id();
            }
        }
        ADD_FAILURE() << "the plant has too few elements with parts";
        // ADD_FAILURE marks the test as failed but lets it go on, so some identifier has to be
        // returned.
        return Model(0);
    }
    bool Changed(const std::string& change) const {
        return std::find(changes.begin(), changes.end(), change) != changes.end();
    }

    core::GuiStateHandler gui;
    core::ExecutionController executor;
    engine::Scene scene;
    model::render::test::DemoPlantTables tables;
    std::shared_ptr<model::elements::MasterElementStorage> registry;
    FakeMessageBoxes boxes;
    engine::SceneObject* management = nullptr;
    core::Registrations installed;
    std::vector<std::string> changes;
    // Members are destroyed in reverse order, so lifetime goes before changes, which the
    // subscribed callback writes to.
    core::Lifetime lifetime;
};

// The blocks build on each other: the controller goes from None to grid, volume and selection and
// back to None, and each block expects the mode the one before it left.
TEST_F(ClippingTest, TheControllerSwitchesTheOldModeOffOnlyWhenADifferentOneStarts) {
    // Off in mode None calls no owner.
    Controller().DisableClipping();
    EXPECT_EQ(Controller().ActiveClippingMode(), ClippingMode::None);
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(Controller().GetClippedPartIdentifiersCopy().empty());
    EXPECT_TRUE(Controller().GetClippedObjectIdsCopy().empty());

    Controller().SetGridMeasureClipping(tables.Octree.ViewBounds().center);
    EXPECT_TRUE(Grid().Active());
    EXPECT_EQ(Controller().ActiveClippingMode(), ClippingMode::GridMeasure);
    EXPECT_TRUE(Controller().ClippingBounds().ToVector().empty()) << "the inverted box bounds nothing";

    // Volume clipping removes the measurement planes first.
    const ElementIdentifier element = ElementWithParts();
    Controller().SetVolumeClipping(std::vector{element});
    EXPECT_FALSE(Grid().Active());
    EXPECT_FALSE(ClippingController::Instance().Graphics().IsInvertedVolumeClippingEnabled());
    EXPECT_TRUE(Volume().Active());
    const auto boxes = Controller().ClippingBounds().ToVector();
    ASSERT_EQ(boxes.size(), 1U);
    Bounds expected = registry->GetBounds(element);
    expected.Expand(0.001F);
    // A box made from elements is 0.001 larger than their bounds; the tolerance of 1e-4 is finer
    // than that, so a box without the margin fails.
    EXPECT_NEAR((boxes[0].size() - expected.size()).magnitude(), 0.0F, 1e-4F);

    // The same mode again: the volume is not switched off in between.
    changes.clear();
    Controller().SetVolumeClipping(tables.Octree.ViewBounds(), false);
    Controller().SetVolumeClipping(tables.Octree.ViewBounds(), false);
    EXPECT_FALSE(Changed("VolumeClippingApply=False"));
    EXPECT_TRUE(Volume().Active());

    // An edit flag of another mode changes only that flag.
    Controller().SetGridMeasureEditMode(true);
    EXPECT_TRUE(Grid().EditModeActive());
    EXPECT_EQ(Controller().ActiveClippingMode(), ClippingMode::Volume);

    // Switching to the selection mode outside the menu: the box goes off before the selection clips.
    changes.clear();
    Controller().SetSorviVolumeClipping(std::vector{element});
    const auto off = std::find(changes.begin(), changes.end(), "VolumeClippingApply=False");
    const auto on = std::find(changes.begin(), changes.end(), "SorviClippingApply=True");
    // Were the second flag absent, on would be the end iterator and the order check below would
    // pass all the same.
    ASSERT_NE(off, changes.end());
    ASSERT_NE(on, changes.end());
    EXPECT_LT(off, on);
    EXPECT_FALSE(ClippingController::Instance().Graphics().IsVolumeClippingEnabled());

    // Each copy is a new set of the caller's.
    auto copy = Controller().GetClippedPartIdentifiersCopy();
    EXPECT_FALSE(copy.empty());
    copy.clear();
    EXPECT_FALSE(Controller().GetClippedPartIdentifiersCopy().empty());
    EXPECT_EQ(model::meshes::ClippedPartRegistry::Copy(), Controller().GetClippedPartIdentifiersCopy())
        << "the load order leaves out what the controller reports";
    Controller().DisableClipping();
    // Ending the clipping has to empty the shared registry too, or the load order would go on
    // leaving parts out.
    EXPECT_TRUE(model::meshes::ClippedPartRegistry::Copy().empty());
}

TEST_F(ClippingTest, TheInstallationWithdrawsItsRegistrationSoThatAnotherStartUpInstallsAgain) {
    EXPECT_EQ(core::InstanceLocator::Resolve<IClippingVolumes>(), &Controller());
    // TearDown calls Uninstall on installed once more, so a second call has to be allowed.
    installed.Uninstall();
    EXPECT_EQ(core::InstanceLocator::Resolve<IClippingVolumes>(), nullptr);

    // The next model's start-up in the same run: a second registration would be refused.
    engine::DestroyImmediate(management);
    // Stored in the fixture's member, so that TearDown destroys this object in place of the one
    // already gone.
    management = engine::SceneObject::Create("ManagementObject");
    core::Registrations next;
    EXPECT_NO_THROW(InstallClipping(next, *management, nullptr, nullptr, nullptr));
    EXPECT_EQ(core::InstanceLocator::Resolve<IClippingVolumes>(), &Controller());
    Controller().SetVolumeClipping(tables.Octree.ViewBounds(), false);
    EXPECT_TRUE(Volume().Active()) << "the controller forwards to the new owners";
    Controller().DisableClipping();
    next.Uninstall();
    EXPECT_EQ(core::InstanceLocator::Resolve<IClippingVolumes>(), nullptr);
}

// Three offsets are compared: -1 keeps just the selected element, 0 also what touches its bounds,
// and 1.0e6 the whole plant.
TEST_F(ClippingTest, ClipToTheSelectionKeepsTheSelectedElementsAndWithAnOffsetTheirNeighbours) {
    const ElementIdentifier selected = ElementWithParts();
    // An empty selection keeps the state and hides nothing.
    Sorvi().StartClipping({});
    EXPECT_FALSE(Sorvi().Active());
    EXPECT_TRUE(Sorvi().GetClippedPartIdentifiersCopy().empty());

    Controller().SetSorviVolumeClipping(std::vector{selected});
    EXPECT_TRUE(Sorvi().Active());
    EXPECT_EQ(Sorvi().ClippingOffset(), -1.0F);
    EXPECT_EQ(Sorvi().GetClippedPartIdentifiersCopy(),
              PartsWhere([&](const PartIdentifier& part) { return part.ElementIdentifier != selected; }));
    const auto hiddenElements = Sorvi().GetClippedObjectIdsCopy();
    EXPECT_FALSE(hiddenElements.contains(selected));
    std::size_t others = 0;
    for (const auto properties : Elements().AllElementProperties()) {
        // An element without parts has nothing to hide and so does not count.
        others += properties.PartsCount() > 0 && properties.Id() != selected ? 1 : 0;
    }
    EXPECT_EQ(hiddenElements.size(), others) << "each hidden element once";

    // Offset 0: every element with a part whose bounds touch the selected element's bounds stays too.
    Controller().SetSorviVolumeClippingOffset(0.0F);
    const Bounds box = registry->GetBounds(selected);
    const auto* octree = tables.Octree.Octree();
    // The octree gives possible hits, so each part's own bounds are tested too. One touching part
    // keeps its whole element: if part 2 of an element touches the box, its parts 0 and 1 stay as
    // well.
    std::unordered_set<ElementIdentifier> kept;
    for (const PartIdentifier& part : octree->FindPossibleItemsIntersectingBounds(box)) {
        if (Elements()
                .GetElementProperties(part.ElementIdentifier)
                .GetPartBounds(part.PartId)
                .Intersects(box)) {
            kept.insert(part.ElementIdentifier);
        }
    }
    EXPECT_EQ(Sorvi().GetClippedPartIdentifiersCopy(),
              PartsWhere([&](const PartIdentifier& part) { return !kept.contains(part.ElementIdentifier); }));
    // A large offset keeps the whole plant.
    Controller().SetSorviVolumeClippingOffset(1.0e6F);
    EXPECT_TRUE(Sorvi().GetClippedPartIdentifiersCopy().empty());

    Controller().DisableClipping();
    EXPECT_FALSE(Sorvi().Active());
    EXPECT_TRUE(Sorvi().GetClippedPartIdentifiersCopy().empty());
    // The 1.0e6 does not outlast the clipping: ending it puts the published offset back to -1.
    EXPECT_EQ(gui.GetValue<float>(core::ConfigKey::SorviClippingOffset), -1.0F);
    // Changing the offset while inactive only stores and publishes it.
    Sorvi().SetClippingOffset(3.0F);
    EXPECT_EQ(gui.GetValue<float>(core::ConfigKey::SorviClippingOffset), 3.0F);
    EXPECT_TRUE(Sorvi().GetClippedPartIdentifiersCopy().empty());
}

TEST_F(ClippingTest, ClippingToMoreThanAThousandElementsAsksFirst) {
    std::vector<ElementIdentifier> many;
    for (std::int32_t i = 0; i < SorviClippingManager::_partLimit; ++i) {
        many.push_back(Model(i));
    }
    // Exactly the limit clips at once.
    Sorvi().StartClipping(many);
    EXPECT_TRUE(Sorvi().Active());
    EXPECT_TRUE(boxes.texts.empty());
    Sorvi().DisableClipping();

    // Identifier 1000 makes 1001 elements, the number the question shows.
    many.push_back(Model(SorviClippingManager::_partLimit));
    // Yes comes second because it leaves the clipping on, while each round expects to find it off.
    for (const auto answer : {platform::MessageBoxResult::No, platform::MessageBoxResult::Yes}) {
        boxes.texts.clear();
        Sorvi().StartClipping(many);
        EXPECT_FALSE(Sorvi().Active());
        ASSERT_TRUE(boxes.texts.empty()) << "the question waits for a later frame";
        engine::Application::Frame(executor);
        engine::Application::Frame(executor);
        ASSERT_EQ(boxes.texts.size(), 1U);
        EXPECT_EQ(
            boxes.texts[0],
            "Warning: Over 1000 parts selected (1001). Clipping might be slow. Do you want to proceed?");
        EXPECT_EQ(boxes.preselected, platform::MessageBoxResult::Yes);
        boxes.pending(answer);
        EXPECT_EQ(Sorvi().Active(), answer == platform::MessageBoxResult::Yes);
        EXPECT_EQ(Sorvi().SelectedObjects().size(), many.size()) << "the selection stays stored";
    }
}

TEST_F(ClippingTest, VolumeOffsetsWidenTheReferenceBoxWithoutAccumulating) {
    // The first vector is the centre and the second the size, so this box runs from (-1, -1, -1)
    // to (3, 5, 7).
    const Bounds reference({1, 2, 3}, {4, 6, 8});
    Controller().SetVolumeClipping(reference, false);
    struct Case {
        float Offset;
        Vector3 Size;
    };
    // Each offset is added to x and z of the reference, 4 by 6 by 8, and y stays: 3 gives 7 by 6
    // by 11. The cases run on the same box, so if offsets piled up, the 5 after the 3 would give
    // 12 in place of 9 on x.
    for (const Case& c :
         {Case{-5, {4, 6, 8}}, Case{0, {4, 6, 8}}, Case{3, {7, 6, 11}}, Case{5, {9, 6, 13}}}) {
        Controller().SetVolumeClippingOffset(c.Offset);
        const Bounds box = Volume().VolumeClippingBounds();
        EXPECT_EQ(box.size(), c.Size) << "offset " << c.Offset;
        EXPECT_EQ(box.center, reference.center);
        // A negative offset is held at 0: -5 leaves the reference box as it is.
        EXPECT_EQ(Volume().Offset(), std::max(c.Offset, 0.0F));
        EXPECT_EQ(ClippingController::Instance().Graphics().VolumeBounds->size(), c.Size)
            << "the shaders cut by the box";
    }
    EXPECT_EQ(gui.GetValue<float>(core::ConfigKey::VolumeClippingOffset), 5.0F);

    // Parts whose bounds miss the box are hidden; a part that touches or crosses a face stays.
    const Bounds model = tables.Octree.ViewBounds();
    Bounds west = model;
    west.SetMax({model.center.x, model.max().y, model.max().z});
    Controller().SetVolumeClipping(west, false);
    // The walk over the model runs on a worker; until it ends the shaders alone cut.
    Volume().WaitForHiddenParts();
    const auto hidden = Volume().GetClippedPartIdentifiersCopy();
    EXPECT_EQ(hidden, PartsWhere([&](const PartIdentifier& part) {
                  return !Elements()
                              .GetElementProperties(part.ElementIdentifier)
                              .GetPartBounds(part.PartId)
                              .Intersects(west);
              }));
    // These two checks rule out a comparison of trivial sets: some parts are hidden, but not all.
    EXPECT_FALSE(hidden.empty());
    EXPECT_LT(hidden.size(), PartsWhere([](const PartIdentifier&) { return true; }).size());

    // Ending clipping before a new box's walk has landed drops its result.
    Controller().SetVolumeClipping(Bounds(model.center, model.size() * 0.25F), false);
    EXPECT_TRUE(ClippingController::Instance().Graphics().IsVolumeClippingEnabled())
        << "the shaders cut at once";
    Controller().DisableClipping();
    // Waiting after the end shows that the late result is dropped and not merely still on its way.
    Volume().WaitForHiddenParts();
    EXPECT_FALSE(Volume().Active());
    EXPECT_TRUE(Volume().GetClippedPartIdentifiersCopy().empty());
    EXPECT_FALSE(ClippingController::Instance().Graphics().IsVolumeClippingEnabled());
    EXPECT_FALSE(ClippingController::Instance().Graphics().VolumeBounds.has_value());
}

TEST_F(ClippingTest, TheClipboardLineHoldsTheBoxInEngineeringCoordinates) {
    // Scene y is engineering z: the box from (0, 0, 0) to (1, 2, 3) in engineering coordinates.
    Bounds scene;
    // The upper corner has scene y = 3 and z = 2, which swap places to give the engineering corner
    // (1, 2, 3).
    scene.SetMinMax({0, 0, 0}, {1, 3, 2});
    Controller().SetVolumeClipping(scene, false);
    const auto translation = math::Extensions::GeometryTranslation();
    // A translation would shift the printed coordinates, so the fixed text below holds just where
    // there is none.
    if (translation && (translation->X != 0 || translation->Y != 0 || translation->Z != 0)) {
        GTEST_SKIP() << "the demo plant carries a geometry translation";
    }
    EXPECT_EQ(Volume().VolumeClipboardText(), "NewVolume\t0\t0\t0\t1\t2\t3");
}

TEST_F(ClippingTest, DraggingTheBoxHandlesResizesOrMovesItAndTheEndRecomputes) {
    const Bounds start({0, 0, 0}, {2, 2, 2});
    Controller().SetVolumeClipping(start, false);
    // The box, and the handles taken from it below, are used across later SetVolumeClipping calls,
    // so the test also needs the box object to live on through them.
    VolumeBehaviour& box = *Volume().Box();
    ASSERT_EQ(box.Points().size(), 8U);
    ASSERT_EQ(box.Planes().size(), 6U);
    ASSERT_EQ(box.MovementHandles().size(), 6U);

    // A corner drag by (1, 2, 3) moves the corners sharing each of its coordinates; the opposite one stays.
    VolumePointBehaviour& corner = *box.Points()[0];  // (min, max, min)
    corner.BeginDrag();
    corner.Drag({1, 2, 3});
    const Bounds dragged = Volume().VolumeClippingBounds();
    // x: the min face moved by 1 to 0; y: the max face by 2 to 3; z: the min face by 3, past the max face.
    EXPECT_EQ(dragged.min(), Vector3(0, -1, 1));
    // On z the corner lands at -1 + 3 = 2, beyond the other face at 1; the box takes the two in
    // order, from 1 to 2.
    EXPECT_EQ(dragged.max(), Vector3(1, 3, 2));
    EXPECT_EQ(ClippingController::Instance().Graphics().VolumeBounds->center, dragged.center)
        << "the picture follows";
    EXPECT_EQ(Volume().CurrentReferenceBounds().center, start.center) << "no recomputation while dragging";
    corner.EndDrag();
    // The end makes the dragged box the new reference, from which later offsets are measured.
    EXPECT_EQ(Volume().CurrentReferenceBounds().center, dragged.center);
    EXPECT_EQ(Volume().Offset(), 0.0F);

    // A face drag along x moves only that face's corners; with moveAll the face moves the box in its plane.
    Controller().SetVolumeClipping(start, false);
    VolumePointBehaviour& left = *box.GetChild(BaseVolumeBehaviour::_quadLeftName);
    left.BeginDrag();
    left.Drag({2, 5, 5});
    left.EndDrag();
    // Onto the opposite face: a box 0.2 thick where the two faces meet.
    EXPECT_NEAR(Volume().VolumeClippingBounds().min().x, 0.9F, 1e-5F);
    // The left face goes from -1 to -1 + 2 = 1, just where the right face is; the flat box is then
    // widened by 0.1 to each side.
    EXPECT_NEAR(Volume().VolumeClippingBounds().max().x, 1.1F, 1e-5F);
    EXPECT_EQ(Volume().VolumeClippingBounds().size().y, 2.0F) << "only the left corners moved, along x";
    Controller().SetVolumeClipping(start, false);
    left.BeginDrag(true);
    left.Drag({2, 5, 5}, true);
    left.EndDrag(true);
    // Of (2, 5, 5) the x lies along the face's normal and is dropped; the rest moves the centre.
    EXPECT_EQ(Volume().VolumeClippingBounds().center, Vector3(0, 5, 5));
    EXPECT_EQ(Volume().VolumeClippingBounds().size(), start.size());
    // A corner drag that moves the whole box moves nothing.
    Controller().SetVolumeClipping(start, false);
    corner.BeginDrag(true);
    corner.Drag({1, 2, 3}, true);
    corner.EndDrag(true);
    EXPECT_EQ(Volume().VolumeClippingBounds().center, start.center);
    EXPECT_EQ(Volume().VolumeClippingBounds().size(), start.size());
    // A movement handle moves the whole box along its face normal.
    VolumeMovementHandleBehaviour& top = *box.MovementHandles()[1];  // (c.x, max.y, c.z)
    EXPECT_EQ(top.LookDirection(), Vector3(0, 1, 0));
    top.BeginDrag();
    top.Drag({3, 4, 5});
    top.EndDrag();
    // Just the 4 of (3, 4, 5) lies along the normal (0, 1, 0).
    EXPECT_EQ(Volume().VolumeClippingBounds().center, Vector3(0, 4, 0));
}

TEST_F(ClippingTest, TheFaceUnderThePointerTakesTheHoverLookAndTheOtherFacesTheSideLook) {
    Controller().SetVolumeClipping(Bounds({0, 0, 0}, {2, 2, 2}), false);
    VolumeBehaviour& box = *Volume().Box();
    std::vector<engine::Renderer*> renderers;
    for (VolumePointBehaviour* face : box.Planes()) {
        // Each face shows as a quad of its own.
        renderers.push_back(face->sceneObject().GetComponent<engine::Renderer>());
        ASSERT_NE(renderers.back(), nullptr);
        EXPECT_EQ(renderers.back()->sharedMaterial(), face->DefaultMaterial());
    }
    VolumePointBehaviour& any = *box.Planes()[0];
    ASSERT_NE(any.DefaultMaterial(), nullptr);
    EXPECT_EQ(any.DefaultMaterial()->name(), "Materials/VolumeClippingBoxMaterial");
    EXPECT_EQ(any.MouseOverMaterial()->name(), "Materials/VolumeClippingBoxHoverMaterial");
    EXPECT_EQ(any.MouseOverSideMaterial()->name(), "Materials/VolumeClippingBoxHoverSideMaterial");
    // Pointers are compared, so the faces must share one material object, not equal copies.
    EXPECT_EQ(box.Planes()[3]->DefaultMaterial(), any.DefaultMaterial()) << "one material for every handle";

    VolumePointBehaviour& left = *box.GetChild(BaseVolumeBehaviour::_quadLeftName);
    VolumePointBehaviour& corner = *box.Points()[0];
    struct Case {
        VolumePointBehaviour* hovered;  // null: the pointer left
        const char* what;
    };
    // The rounds build on each other: the null round takes the hover off the face of the first
    // round. In the corner round no face is the hovered one, so all six show the side look.
    for (const Case& c : {Case{&left, "a face"}, Case{nullptr, "none"}, Case{&corner, "a corner"}}) {
        if (c.hovered != nullptr) {
            c.hovered->SetHovered(true);
        } else {
            left.SetHovered(false);
        }
        for (std::size_t i = 0; i < renderers.size(); ++i) {
            VolumePointBehaviour* face = box.Planes()[i];
            const auto expected = c.hovered == nullptr ? any.DefaultMaterial()
                                  : face == c.hovered  ? any.MouseOverMaterial()
                                                       : any.MouseOverSideMaterial();
            EXPECT_EQ(renderers[i]->sharedMaterial(), expected) << c.what << ", face " << i;
        }
    }
    // A drag shows the dragged face as hovered from its start.
    left.BeginDrag();
    // The corner is still hovered from the last round, so the drag has to take the look over.
    // Index 0 is the left face.
    EXPECT_EQ(renderers[0]->sharedMaterial(), any.MouseOverMaterial());
    EXPECT_EQ(renderers[1]->sharedMaterial(), any.MouseOverSideMaterial());
    left.EndDrag();
    left.SetHovered(false);

    // A handle without a renderer takes no material and does not fail.
    corner.SetMaterial(any.MouseOverMaterial());
    EXPECT_EQ(corner.sceneObject().GetComponent<engine::Renderer>(), nullptr);

    // A handle that belongs to no box only says so.
    testing::ScopedLogCapture log;
    auto* loose = VolumePointBehaviour::CreatePoint<VolumePointBehaviour>(
        *engine::SceneObject::Create("Loose"), Vector3{0, 0, 0});
    loose->SetHovered(true);
    loose->BeginDrag();
    loose->Drag({1, 0, 0});
    loose->EndDrag();
    EXPECT_FALSE(loose->Hovered());
    EXPECT_FALSE(loose->IsDragging());
    // Four calls give three messages, so they do not log one each.
    EXPECT_EQ(log->Count(core::LogLevel::Error, "Volume is not set correctly!"), 3);
}

TEST_F(ClippingTest, TheGridLabelNamesTheDirectionsAndTheTextureScaleStepsByTen) {
    // The unit is a process-wide setting that the label's numbers depend on.
    core::UnitSystemConverter::SetUnit(core::UnitType::m);
    // Both numbers come from the converter, so the test does not depend on how it formats them.
    const std::string east = core::UnitSystemConverter::ConvertToUserDefinedUnitString(3);
    const std::string north = core::UnitSystemConverter::ConvertToUserDefinedUnitString(12);
    // x gives East or West and z North or South; the sign picks the word and the number is written
    // without it, so z = -12 becomes South with the text of 12.
    EXPECT_EQ(Grid().BuildCoordinateText({3, 0, 12}), "(East: " + east + " | North: " + north + ")");
    EXPECT_EQ(Grid().BuildCoordinateText({0, 0, -12}), "(South: " + north + ")");
    EXPECT_EQ(Grid().BuildCoordinateText({-3, 0.0005F, 0}), "(West: " + east + " | )");
    // The height comes last in the label although it is the second coordinate: y = -3 stands
    // behind North as Down.
    EXPECT_EQ(Grid().BuildCoordinateText({0, -3, 12}), "(North: " + north + " | Down: " + east + ")");

    struct Case {
        float Distance;
        std::optional<float> Scale;
    };
    // The scale is the largest power of ten below the distance, from 1 to 100 in these cases: 37
    // gives 10 and 999 gives 100. A distance of 0.5 is raised to the smallest scale, 1, while 0
    // and 12000 get none.
    for (const Case& c : {Case{0.5F, 1.0F}, Case{37.0F, 10.0F}, Case{999.0F, 100.0F},
                          Case{0.0F, std::nullopt}, Case{12000.0F, std::nullopt}}) {
        EXPECT_EQ(GridMeasurementController::ScaleForDistance(c.Distance), c.Scale) << c.Distance;
    }
}

TEST_F(ClippingTest, TheGridPlanesAreMetOnlyWhereTheyAreDrawn) {
    const Vector3 crossing(100, 200, 300);
    Grid().CreateGrid(crossing);
    MeasureGridBehaviour* grid = Grid().MeasurementGrid();
    ASSERT_NE(grid, nullptr);
    const float reach = Grid().PlaneReach();
    ASSERT_GT(reach, 0.0F);
    ASSERT_LT(reach, 100.0F) << "the planes reach far less than the cut-out corner";

    struct Case {
        const char* What;
        Vector3 From;  // from the crossing point
        Vector3 Direction;
        std::optional<Vector3> Hit;  // from the crossing point
    };
    // in lies within a plane and out beyond its edge: with a reach of 50 they are 30 and 80.
    const float in = reach * 0.6F;
    const float out = reach * 1.6F;
    // Meets the floor plane's extension 10 units in front of the east plane's edge, then the east plane.
    const float nearZ = in / ((out + 10) / 10 - 1);
    // For the ray past one edge onto another plane, a reach of 50 gives nearZ = 30 / (90 / 10 - 1)
    // = 3.75. The ray falls by 0.375 for each step in x: after 10 steps it is at x = 80 and z = 0,
    // off the floor plane's edge, and after 90 at x = 0 and z = 3.75 - 33.75 = -30, on the east
    // plane.
    const Case cases[] = {
        {"down onto the floor plane", {in, -in, 500}, {0, 0, -1}, Vector3(in, -in, 0)},
        {"up onto the floor plane from below", {-in, in, -500}, {0, 0, 1}, Vector3(-in, in, 0)},
        {"down past the floor plane's edge", {out, in, 500}, {0, 0, -1}, std::nullopt},
        {"down past its other edge", {in, -out, 500}, {0, 0, -1}, std::nullopt},
        {"across onto the east plane", {500, in, in}, {-1, 0, 0}, Vector3(0, in, in)},
        {"across past the east plane's edge", {500, in, out}, {-1, 0, 0}, std::nullopt},
        // The floor plane's extension lies nearer, but the ray meets the east plane where it is drawn.
        {"past one plane's edge onto another plane",
         {out + 10, in, nearZ},
         {-1, 0, -nearZ / 10},
         Vector3(0, in, -in)},
        {"away from every plane", {out, out, out}, {1, 1, 1}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto hit = grid->RaycastPlanes(math::types::Ray(crossing + c.From, c.Direction));
        ASSERT_EQ(hit.has_value(), c.Hit.has_value()) << c.What;
        if (c.Hit) {
            // The start lies hundreds of units away, so the hit is compared with room for float
            // rounding.
            EXPECT_LT((*hit - (crossing + *c.Hit)).magnitude(), 1e-2F) << c.What;
        }
    }
}

TEST_F(ClippingTest, AWalkThatANewerOneReplacedStopsAtItsNextPart) {
    const auto store = registry->SharedThreeDElementStorage();
    const std::size_t total = PartsWhere([](const PartIdentifier&) { return true; }).size();
    // With a single part there would be no next part at which to stop.
    ASSERT_GT(total, 2U);
    struct Case {
        const char* Name;
        std::function<void(HiddenPartsWalk&)> Replace;
    };
    // Both happen while the walk is held at its first part, so it sees the stop at its next one.
    const std::vector<Case> cases{
        {"a newer walk",
         [&](HiddenPartsWalk& walk) { walk.Start(store, [](const Bounds&) { return true; }); }},
        {"dropping it", [](HiddenPartsWalk& walk) { walk.Drop(); }},
    };
    // Two promises fix the order across threads: the walk reports that it is at its first part and
    // waits there, the test replaces it, and then lets it go on. A count of 1 means that it
    // stopped at the next part.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        HiddenPartsWalk walk;
        std::atomic<int> looked{0};
        std::promise<void> inside;
        std::promise<void> release;
        // The lambda keeps a copy of the future, which a plain std::future does not allow.
        std::shared_future<void> released = release.get_future().share();
        walk.Start(store, [&, released](const Bounds&) {
            // fetch_add gives the count before the step, so just the first part sees 0 and waits.
            if (looked.fetch_add(1) == 0) {
                inside.set_value();
                released.wait();
            }
            return true;
        });
        // Without this wait the walk could be replaced before it had looked at a part, and the
        // count would be 0.
        inside.get_future().wait();
        // Both ways of replacing have to return while the old walk is still held; one that waited
        // for it would hang here.
        c.Replace(walk);
        // The walk is let go before the wait, since StopAndWait could otherwise wait for a worker
        // that is itself waiting.
        release.set_value();
        walk.StopAndWait();
        EXPECT_EQ(looked.load(), 1) << "of " << total << " parts";
    }
}

// The owner stops its walk and waits for it: nothing of the stopped walk is applied afterwards, whether
// it got to its end or not.
TEST_F(ClippingTest, AWalkItsOwnerStoppedIsNeverApplied) {
    const auto store = registry->SharedThreeDElementStorage();
    HiddenPartsWalk walk;
    std::atomic<int> looked{0};
    walk.Start(store, [&](const Bounds&) {
        ++looked;
        return true;
    });
    walk.StopAndWait();
    // Between 0 and the number of parts, as the stop races with the worker; the test asks just
    // that it no longer changes.
    const int seen = looked.load();
    EXPECT_FALSE(walk.Running());
    model::meshes::ClippedPartSet target;
    EXPECT_FALSE(walk.Apply(target));
    EXPECT_TRUE(target.Empty());
    EXPECT_EQ(looked.load(), seen) << "the walk went on after its owner had waited for it";
}

TEST_F(ClippingTest, ABoxIsCutAtOnceAndItsHiddenPartsFollowAfterTheFrameThatDrawsIt) {
    const Bounds model = tables.Octree.ViewBounds();
    Bounds west = model;
    west.SetMax({model.center.x, model.max().y, model.max().z});
    Controller().SetVolumeClipping(west, false);
    // The first box's walk is waited for, so that its hidden parts are a known state for the later
    // frames to keep.
    Volume().WaitForHiddenParts();
    const auto westHidden = Volume().GetClippedPartIdentifiersCopy();
    ASSERT_FALSE(westHidden.empty());

    // A burst of slider moves: the shaders follow each one, the model is walked once for the last.
    Bounds narrow = model;
    narrow.SetMax({model.min().x + model.size().x * 0.25F, model.max().y, model.max().z});
    Controller().SetVolumeClipping(narrow, false);
    // The last offset is smaller than the ones before, so keeping the largest or adding them up
    // would give another box.
    for (const float offset : {1.0F, 2.0F, 0.5F}) {
        Controller().SetVolumeClippingOffset(offset);
    }
    Bounds last = narrow;
    // The offset is added to the size on x and z, which is 0.25 on each side, and y stays.
    last.Expand(Vector3{0.5F, 0.0F, 0.5F});
    EXPECT_EQ(ClippingController::Instance().Graphics().VolumeBounds->size(), last.size());
    const auto expected = PartsWhere([&](const PartIdentifier& part) {
        return !Elements()
                    .GetElementProperties(part.ElementIdentifier)
                    .GetPartBounds(part.PartId)
                    .Intersects(last);
    });
    // Were the two sets equal, the checks below could not tell the old result from the new one.
    ASSERT_NE(expected, westHidden);
    // The frame that draws the new box runs without the walk, so the old hidden parts stay for it.
    scene.RunUpdate();
    // Gives a walk that was started too early the time to end, so the next update would apply it
    // and the check would fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    scene.RunUpdate();
    EXPECT_EQ(Volume().GetClippedPartIdentifiersCopy(), westHidden);
    // Later frames bring the walk's result without anyone waiting for it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls and does not wait for the walk: the result has to come in through the updates alone.
    // The 20 seconds just bound a run in which it does not, and the check after the loop then
    // fails.
    while (Volume().GetClippedPartIdentifiersCopy() != expected && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        scene.RunUpdate();
    }
    EXPECT_EQ(Volume().GetClippedPartIdentifiersCopy(), expected);
}

TEST_F(ClippingTest, TheInvertedBoxHidesOnlyPartsWhollyInsideIt) {
    const Bounds model = tables.Octree.ViewBounds();
    Controller().SetGridMeasureClipping(model.center);
    Bounds half = model;
    // Just the cut at the centre on x is meant to divide the plant. The margin of 1 on the other
    // sides puts parts that lie flush with the plant's outer faces inside the box.
    half.SetMin({model.center.x, model.min().y - 1, model.min().z - 1});
    half.SetMax(model.max() + Vector3{1, 1, 1});
    Grid().DoInvertedClippingAndUpdateScreen(half);
    Grid().WaitForHiddenParts();
    EXPECT_EQ(Grid().GetClippedPartIdentifiersCopy(), PartsWhere([&](const PartIdentifier& part) {
                  const Bounds b =
                      Elements().GetElementProperties(part.ElementIdentifier).GetPartBounds(part.PartId);
                  // For boxes along the axes, two opposite corners inside mean that the whole box
                  // is inside.
                  return half.Contains(b.min()) && half.Contains(b.max());
              }));
    EXPECT_EQ(Controller().InvertedVolumeClippingBounds()->center, half.center) << "picking drops hits in it";
    // A new grid removes the old one, its hidden parts and its cut-out first.
    Grid().CreateGrid(model.max() + Vector3{100, 100, 100});
    EXPECT_TRUE(Grid().Active());
    EXPECT_TRUE(Grid().GetClippedPartIdentifiersCopy().empty());
    EXPECT_FALSE(Grid().InvertedVolumeClippingBounds().center == half.center);
    // The new grid brings no cut-out of its own here, so the slot stays off.
    EXPECT_FALSE(ClippingController::Instance().Graphics().IsInvertedVolumeClippingEnabled());
    Controller().DisableClipping();
    EXPECT_FALSE(Controller().InvertedVolumeClippingBounds().has_value());
    EXPECT_TRUE(Grid().GetClippedPartIdentifiersCopy().empty());
}

TEST_F(ClippingTest, GraphicsClippingSlotsAreIndependent) {
    GraphicsClipping& clipping = ClippingController::Instance().Graphics();
    clipping.ClipVolume(Bounds({1, 1, 1}, {0, 0, 0}));
    EXPECT_TRUE(clipping.IsVolumeClippingEnabled()) << "a box of zero size still switches clipping on";
    clipping.ClipInvertedVolume(Bounds({0, 0, 0}, {2, 2, 2}));
    clipping.ClipVolume(Bounds({5, 5, 5}, {2, 2, 2}));
    // The volume slot holds one box: centre 5 and size 2 give 4 to 6, and the box before is gone.
    EXPECT_EQ(engine::Shader::GetGlobalFloat(GraphicsClipping::_volumeClippingMinX), 4.0F) << "replaced";
    EXPECT_EQ(engine::Shader::GetGlobalFloat(GraphicsClipping::_volumeClippingMaxZ), 6.0F);
    clipping.DisableVolumeClipping();
    EXPECT_FALSE(clipping.IsVolumeClippingEnabled());
    EXPECT_FALSE(clipping.VolumeBounds.has_value());
    EXPECT_TRUE(clipping.IsInvertedVolumeClippingEnabled()) << "the other slot stays";
    // Switching off leaves the numbers in the shader, so a reader has to go by the switch and not
    // by the bounds.
    EXPECT_EQ(engine::Shader::GetGlobalFloat(GraphicsClipping::_volumeClippingMinX), 4.0F) << "kept";
    clipping.DisableInvertedVolumeClipping();
    EXPECT_FALSE(clipping.IsInvertedVolumeClippingEnabled());
}

TEST_F(ClippingTest, AViewRestoresTheClippingItHolds) {
    const Bounds box({1, 2, 3}, {4, 4, 4});
    ApplyViewClipping(box, true, std::nullopt, std::nullopt);
    EXPECT_EQ(Controller().ActiveClippingMode(), ClippingMode::Volume);
    EXPECT_EQ(CaptureViewClipping().VolumeClippingBounds->center, box.center);
    // Both marked active ends with the grid measurement.
    ApplyViewClipping(box, true, Vector3{7, 8, 9}, true);
    EXPECT_EQ(Controller().ActiveClippingMode(), ClippingMode::GridMeasure);
    EXPECT_FALSE(Volume().Active());
    EXPECT_EQ(CaptureViewClipping().CutoutPosition, Vector3(7, 8, 9));
    // Box clipping marked off with no cut-out flag switches clipping off; no flags change nothing.
    ApplyViewClipping(std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_TRUE(Grid().Active());
    // A false flag is still a value: it switches off the grid measurement as well, though it
    // speaks of the volume.
    ApplyViewClipping(std::nullopt, false, std::nullopt, std::nullopt);
    EXPECT_EQ(Controller().ActiveClippingMode(), ClippingMode::None);
    EXPECT_FALSE(Grid().Active());
}

}  // namespace
}  // namespace qzr::interaction::clipping
