#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "model/meshes/MeshCache.h"
#include "sketches/items/ISketchItemHost.h"
#include "sketches/items/SketchItem.h"
#include "sketches/items/SketchItemKit.h"
#include "sketches/edit/SketchUtils.h"
#include "sketches/items/SketchItemsController.h"
#include "sketches/items/SketchPlatform.h"
#include "sketches/items/SketchShapeItems.h"
#include "sketches/modifiers/IModifierEnvironment.h"
#include "sketches/modifiers/ModifierTargets.h"
#include "sketches/modifiers/SketchItemHandleDrawer.h"
#include "sketches/modifiers/SketchItemHandles.h"
#include "sketches/modifiers/SketchModifierTarget.h"

namespace qzr::sketches::modifiers {
namespace {

using math::types::Ray;

// An item with one box below it whose mesh spans [0, 1] along its own x and [-0.5, 0.5] along y and z;
// its bounds are taken in the item's own axes around the turned centre, as in scale mode.
class BoxItem final : public items::SketchItem {
public:
    engine::Transform* Shape = nullptr;
    math::types::Bounds ItemBounds() const override {
        const Vector3 scale = Vector3::Scale(Shape->localScale(), transform().localScale());
        const Vector3 localCentre =
            Shape->localPosition() + Vector3::Scale(Shape->localScale(), {0.5F, 0, 0});
        return math::types::Bounds(transform().TransformPoint(localCentre),
                                   {std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    }
};

// A camera that looks along +z (front) or straight down (top); a screen point is the world point it shows
// (front: x, y; top: x, z), so a drag is written in world units.
class FakeEnvironment final : public IModifierEnvironment {
public:
    bool Top = false;
    bool Camera = true;
    bool Visible = false;
    bool Escape = false;
    Vector3 Snap;
    ModifierOperations Queue;
    std::vector<items::SketchItem*> Recorded;
    int Repositioned = 0;
    bool HandlesVisible = true;
    SketchItemModifier* Current = nullptr;

    std::optional<Ray> PointerRay(const Vector2& p) const override {
        if (!Camera) {
            return std::nullopt;
        }
        return Top ? Ray({p.x, 10.0F, p.y}, Vector3::down) : Ray({p.x, p.y, -10.0F}, Vector3::forward);
    }
    float PixelsPerMetre = 1.0F;

    Vector3 WorldToScreenPoint(const Vector3& p) const override {
        return (Top ? Vector3{p.x, p.z, 0.0F} : Vector3{p.x, p.y, 0.0F}) * PixelsPerMetre;
    }
    float IgnoreSnappingDistancePixels() const override { return 0.5F; }
    bool CursorVisible() const override { return Visible; }
    Vector3 SnapPosition() const override { return Snap; }
    void SetCurrentPositioner(SketchItemModifier* modifier) override { Current = modifier; }
    ModifierOperations& Operations() override { return Queue; }
    bool EscapeHeld() const override { return Escape; }
    bool HasRenderInformation(const items::SketchItem& /*item*/) const override { return true; }
    void SetHandlesVisible(bool visible) override { HandlesVisible = visible; }
    void RepositionHandles(items::SketchItem& /*item*/) override { ++Repositioned; }
    void HideMinimap() override {}
    void RestoreMinimap() override {}
    void RecordChange(items::SketchItem& item) override { Recorded.push_back(&item); }
    void RequestResponsiveUpdate() override {}
};

// The sketch's edit mode as the items read it (their bounds in scale mode are taken unturned).
class ScaleModeHost final : public items::ISketchItemHost {
public:
    items::SketchEditMode Mode = items::SketchEditMode::Move;
    items::SketchEditMode EditMode() const override { return Mode; }
    bool IsSelected(const items::SketchItem& /*item*/) const override { return false; }
    void ClearSelection() override {}
    void SelectExclusively(items::SketchItem& /*item*/) override {}
    void ItemSelectionChanged(items::SketchItem* /*item*/) override {}
    void DestroyHandles() override {}
    void RequestResponsiveUpdate() override {}
};

void ExpectNear(const Vector3& actual, const Vector3& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4F) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4F) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4F) << what;
}

class SketchModifiersTest : public ::testing::Test {
protected:
    BoxItem* MakeBox(const std::string& name, const Vector3& position, const Vector3& size) {
        auto* object = scene.CreateObject(name);
        auto* item = object->AddComponent<BoxItem>();
        item->transform().setPosition(position);
        auto* shape = scene.CreateObject(name + " shape", object);
        shape->transform().setLocalPosition({-size.x * 0.5F, 0, 0});
        shape->transform().setLocalScale(size);
        item->Shape = &shape->transform();
        return item;
    }
    std::shared_ptr<GenericModificationBehaviour> TargetOf(BoxItem& item) {
        ModifiableShape shape;
        shape.Transform = item.Shape;
        shape.SetShapeFromSketchItem = [this] { ++shapesRebuilt; };
        return std::make_shared<GenericModificationBehaviour>(shape, item.transform(), &environment);
    }
    template <typename Handle>
    Handle* MakeHandle(BoxItem& item, const Vector3& direction) {
        auto* handle = scene.CreateObject("handle")->AddComponent<Handle>();
        handle->Initialise(item, direction);
        handle->Attach(environment, TargetOf(item));
        const Bounds bounds = item.ItemBounds();
        handle->transform().setPosition(bounds.center + Vector3::Scale(bounds.extents, direction));
        return handle;
    }
    // One frame: the handles' per-frame step, then the cursor runs the queued steps.
    void Frame() {
        scene.RunUpdate();
        environment.Queue.Run();
    }

    FakeEnvironment environment;
    int shapesRebuilt = 0;
    engine::Scene scene;
};

struct MoveCase {
    const char* Name;
    Vector3 Direction;
    Vector2 From;
    Vector2 To;
    bool CursorVisible;
    Vector3 SnapPosition;
    PointerButton Button;
    Vector3 ItemAfter;
    bool Recorded;
};

TEST_F(SketchModifiersTest, AMoveHandleSlidesOnlyItsItemAlongItsWorldAxis) {
    const std::vector<MoveCase> cases = {
        {"free +x", Vector3::right, {0.5F, 0}, {2.5F, 3}, false, {}, PointerButton::Left, {2, 0, 0}, true},
        {"free -x moves the same way",
         Vector3::left,
         {-0.5F, 0},
         {1.5F, 3},
         false,
         {},
         PointerButton::Left,
         {2, 0, 0},
         true},
        {"free +y", Vector3::up, {0, 0.5F}, {4, 1.5F}, false, {}, PointerButton::Left, {0, 1, 0}, true},
        // Snapping puts the side the handle faces on the snap point, along the axis only.
        {"+x snaps its +x side",
         Vector3::right,
         {0.5F, 0},
         {2.5F, 0},
         true,
         {5, 1, 7},
         PointerButton::Left,
         {4.5F, 0, 0},
         true},
        {"-x snaps its -x side",
         Vector3::left,
         {-0.5F, 0},
         {1.5F, 0},
         true,
         {5, 1, 7},
         PointerButton::Left,
         {5.5F, 0, 0},
         true},
        {"right button does nothing",
         Vector3::right,
         {0.5F, 0},
         {2.5F, 0},
         false,
         {},
         PointerButton::Right,
         {0, 0, 0},
         false},
    };
    for (const auto& c : cases) {
        environment = {};
        environment.Visible = c.CursorVisible;
        environment.Snap = c.SnapPosition;
        auto* item = MakeBox(std::string("box ") + c.Name, {0, 0, 0}, {1, 1, 1});
        auto* other = MakeBox(std::string("other ") + c.Name, {0, 3, 0}, {1, 1, 1});
        auto* handle = MakeHandle<SketchItemPositioner>(*item, c.Direction);
        handle->OnBeginDrag({c.From, c.Button});
        EXPECT_TRUE(item->IgnoreRendering) << c.Name;
        EXPECT_FALSE(environment.HandlesVisible) << c.Name;
        // Several pointer events in one frame make one step.
        handle->OnDrag({(c.From + c.To) * 0.5F, c.Button});
        handle->OnDrag({c.To, c.Button});
        EXPECT_EQ(environment.Queue.Empty(), !c.Recorded) << c.Name;
        Frame();
        handle->OnEndDrag({c.To, c.Button});
        Frame();
        ExpectNear(item->transform().position(), c.ItemAfter, c.Name);
        ExpectNear(other->transform().position(), {0, 3, 0}, c.Name);
        EXPECT_FALSE(item->IgnoreRendering) << c.Name;
        EXPECT_TRUE(environment.HandlesVisible) << c.Name;
        EXPECT_EQ(environment.Recorded,
                  c.Recorded ? std::vector<items::SketchItem*>{item} : std::vector<items::SketchItem*>{})
            << c.Name;
        EXPECT_FALSE(handle->IsDragging()) << c.Name;
    }
}

TEST_F(SketchModifiersTest, HandlesAreNamedAfterTheirClassSignAndAxis) {
    auto* item = MakeBox("box", {0, 0, 0}, {1, 1, 1});
    EXPECT_EQ(MakeHandle<SketchItemPositioner>(*item, {0, 0, -1})->sceneObject().name(),
              "SketchItemPositioner- Z");
    EXPECT_EQ(MakeHandle<SketchItemScaler>(*item, {1, 0, 0})->sceneObject().name(), "SketchItemScaler+ X");
}

TEST_F(SketchModifiersTest, EscapePutsTheItemBackAndTheReleaseRecordsNothing) {
    auto* item = MakeBox("box", {1, 2, 3}, {1, 1, 1});
    auto* handle = MakeHandle<SketchItemPositioner>(*item, Vector3::right);
    handle->OnBeginDrag({{1.5F, 2}, PointerButton::Left});
    handle->OnDrag({{4.5F, 2}, PointerButton::Left});
    Frame();
    ExpectNear(item->transform().position(), {4, 2, 3}, "moved");
    environment.Escape = true;
    Frame();
    ExpectNear(item->transform().position(), {1, 2, 3}, "cancelled");
    EXPECT_TRUE(environment.HandlesVisible);
    environment.Escape = false;
    handle->OnDrag({{6.5F, 2}, PointerButton::Left});
    Frame();
    handle->OnEndDrag({{6.5F, 2}, PointerButton::Left});
    Frame();
    ExpectNear(item->transform().position(), {1, 2, 3}, "after release");
    EXPECT_FALSE(item->IgnoreRendering);
    EXPECT_TRUE(environment.Recorded.empty());
}

TEST_F(SketchModifiersTest, TheDraggedItemItselfNeverShowsTheSnapCursor) {
    auto* item = MakeBox("box", {0, 0, 0}, {1, 1, 1});
    auto* other = MakeBox("other", {5, 0, 0}, {1, 1, 1});
    auto* handle = MakeHandle<SketchItemPositioner>(*item, Vector3::right);
    handle->OnBeginDrag({{0.5F, 0}, PointerButton::Left});
    handle->OnDrag({{3, 0}, PointerButton::Left});
    Frame();
    EXPECT_FALSE(handle->CanSnapping(item));
    EXPECT_TRUE(handle->CanSnapping(nullptr) == false);  // the pointer is on the handle's current point
    handle->OnDrag({{3, 2}, PointerButton::Left});       // a pointer 2 units off the axis
    Frame();
    EXPECT_TRUE(handle->CanSnapping(other));
    EXPECT_FALSE(handle->CanSnapping(item));
    auto* rotator = MakeHandle<SketchItemRotator>(*item, Vector3::down);
    EXPECT_FALSE(rotator->CanSnapping(other));
}

struct RotateCase {
    float StartAngle;  // about the rotation plane's normal (down), degrees
    float Sweep;
    float EndAngle;
};

TEST_F(SketchModifiersTest, TheRotatorSnapsTheAbsoluteAngleToMultiplesOf45WithinFiveDegrees) {
    const std::vector<RotateCase> cases = {
        {0, 43, 45}, {0, 39, 39}, {0, 47, 45}, {0, 51, 51}, {10, 33, 45}, {0, -43, -45}, {20, -60, -40},
    };
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.StartAngle) + " + " + std::to_string(c.Sweep);
        environment = {};
        environment.Top = true;
        auto* item = MakeBox("box " + name, {0, 0, 0}, {1, 1, 1});
        item->transform().setRotation(Quaternion::AngleAxis(c.StartAngle, Vector3::down));
        auto* handle = MakeHandle<SketchItemRotator>(*item, Vector3::down);
        const auto at = [](float degrees) {
            const float r = degrees * 3.14159265F / 180.0F;
            return Vector2{2 * std::cos(r), 2 * std::sin(r)};
        };
        handle->OnBeginDrag({at(0), PointerButton::Left});
        handle->OnDrag({at(c.Sweep * 0.5F), PointerButton::Left});
        handle->OnDrag({at(c.Sweep), PointerButton::Left});
        const auto* info = static_cast<const RotationInformation*>(handle->ModInfo());
        // The increments compose to the whole rotation of the last step.
        EXPECT_LT(Quaternion::Angle(
                      Quaternion::Euler(info->FullDelta) * Quaternion::AngleAxis(c.StartAngle, Vector3::down),
                      item->transform().rotation()),
                  0.05F)
            << name;
        handle->OnEndDrag({at(c.Sweep), PointerButton::Left});
        EXPECT_LT(
            Quaternion::Angle(item->transform().rotation(), Quaternion::AngleAxis(c.EndAngle, Vector3::down)),
            0.05F)
            << name;
        EXPECT_EQ(environment.Recorded, std::vector<items::SketchItem*>{item}) << name;
        EXPECT_EQ(shapesRebuilt, 1) << name;
        shapesRebuilt = 0;
    }
}

TEST_F(SketchModifiersTest, TheRotateHandleStaysVisibleFromBehindAndSitsAtTheBottomCorner) {
    auto* item = MakeBox("box", {0, 0, 0}, {2, 1, 1});
    auto* handle = MakeHandle<SketchItemRotator>(*item, Vector3::down);
    EXPECT_FALSE(handle->SupportsBackFaceCulling());
    Bounds bounds = item->ItemBounds();
    handle->HandleSpecialPositioning(bounds, Vector3::down, AxisAngle::Of({}, Quaternion::identity));
    ExpectNear(handle->transform().position(), {-1, -0.5F, 0.5F}, "corner");
}

TEST_F(SketchModifiersTest, AScaleHandleOfATurnedItemPullsAlongTheItemsOwnAxis) {
    environment.Top = true;
    auto* item = MakeBox("box", {0, 0, 0}, {1, 1, 1});
    const Quaternion turned = Quaternion::AngleAxis(90, Vector3::up);
    item->transform().setRotation(turned);
    auto* other = MakeBox("other", {0, 3, 0}, {1, 1, 1});
    auto* handle = MakeHandle<SketchItemScaler>(*item, Vector3::right);
    Bounds bounds = item->ItemBounds();
    for (int i = 0; i < 2; ++i) {  // placed again, the handle starts from its template orientation
        handle->HandleSpecialPositioning(bounds, Vector3::right, AxisAngle::Of({}, turned));
    }
    ExpectNear(handle->HandleLookDirection(), turned * Vector3::right, "look");
    handle->transform().setPosition(item->transform().TransformPoint({0.5F, 0, 0}));
    const Vector3 face = handle->transform().position();
    handle->OnBeginDrag({{face.x, face.z}, PointerButton::Left});
    const Vector3 pulled = face + turned * Vector3{0.3F, 0, 0};
    handle->OnDrag({{pulled.x, pulled.z}, PointerButton::Left});
    Frame();
    ExpectNear(handle->ModInfo()->Delta, {0.3F, 0, 0}, "delta in the item's frame");
    ExpectNear(item->Shape->localScale(), {1.3F, 1, 1}, "scale");
    handle->OnEndDrag({{pulled.x, pulled.z}, PointerButton::Left});
    Frame();
    EXPECT_EQ(shapesRebuilt, 1);
    EXPECT_EQ(environment.Recorded, std::vector<items::SketchItem*>{item});
    ExpectNear(other->Shape->localScale(), {1, 1, 1}, "other");
    // The turned item's -x face stayed where it was.
    ExpectNear(item->transform().TransformPoint(item->Shape->localPosition()), turned * Vector3{-0.5F, 0, 0},
               "opposite face");
}

struct ScaleCase {
    const char* Name;
    Vector3 Direction;
    Vector3 Delta;
    Vector3 Scale;
    Vector3 ItemPosition;
    Vector3 RenderLocalPosition;
    Vector3 DeltaAfter;
};

TEST_F(SketchModifiersTest, ABoxScaleKeepsTheFaceOppositeAnXHandleAndNeverReachesZeroOrBelow) {
    const std::vector<ScaleCase> cases = {
        {"+x by 1", Vector3::right, {1, 0, 0}, {3, 1, 1}, {0.5F, 0, 0}, {-1.5F, 0, 0}, {1, 0, 0}},
        {"+x past the other side",
         Vector3::right,
         {-3, 0, 0},
         {1, 1, 1},
         {-1.5F, 0, 0},
         {-0.5F, 0, 0},
         {-3, 0, 0}},
        {"+x to zero",
         Vector3::right,
         {-2, 0, 0},
         {0.001F, 1, 1},
         {-0.9995F, 0, 0},
         {-0.0005F, 0, 0},
         {-1.999F, 0, 0}},
        {"+y grows about the moved centre",
         Vector3::up,
         {0, 1, 0},
         {2, 2, 1},
         {0, 0.5F, 0},
         {-1, 0, 0},
         {0, 1, 0}},
    };
    for (const auto& c : cases) {
        auto* item = MakeBox(c.Name, {0, 0, 0}, {2, 1, 1});
        auto target = TargetOf(*item);
        ScaleInformation info(*item, c.Direction);
        info.Delta = c.Delta;
        info.ReverseDirection = c.Direction.x < 0 || c.Direction.y < 0 || c.Direction.z < 0;
        target->StartTransformation();
        target->Scale(info);
        ExpectNear(item->Shape->localScale(), c.Scale, c.Name);
        ExpectNear(item->transform().position(), c.ItemPosition, c.Name);
        ExpectNear(item->Shape->localPosition(), c.RenderLocalPosition, c.Name);
        ExpectNear(info.Delta, c.DeltaAfter, c.Name);
        target->CancelDragging(info);
        ExpectNear(item->Shape->localScale(), {2, 1, 1}, c.Name);
        ExpectNear(item->Shape->localPosition(), {-1, 0, 0}, c.Name);
        ExpectNear(item->transform().position(), {0, 0, 0}, c.Name);
    }
}

TEST_F(SketchModifiersTest, CylindersGrowEquallyAcrossAndSpheresOnlyFromTheVertical) {
    auto* tube = MakeBox("tube", {0, 0, 0}, {2, 1, 1});
    ModifiableShape tubeShape;
    tubeShape.Transform = tube->Shape;
    CylinderModificationBehaviour cylinder(tubeShape, tube->transform(), &environment);
    ScaleInformation across(*tube, Vector3::up);
    across.Delta = {0, 0.5F, 0};
    across.HandleLookDirection = Vector3::up;
    cylinder.StartTransformation();
    cylinder.Scale(across);
    ExpectNear(tube->Shape->localScale(), {2, 1.5F, 1.5F}, "cylinder");
    ExpectNear(tube->transform().position(), {0, 0.25F, 0}, "cylinder centre");

    auto* ball = MakeBox("ball", {0, 0, 0}, {1, 1, 1});
    ModifiableShape ballShape;
    ballShape.Transform = ball->Shape;
    SphereModificationBehaviour sphere(ballShape, ball->transform(), &environment);
    ScaleInformation side(*ball, Vector3::right);
    side.Delta = {1, 0, 0};
    sphere.StartTransformation();
    sphere.Scale(side);
    ExpectNear(ball->Shape->localScale(), {1, 1, 1}, "sphere");
    ExpectNear(ball->transform().position(), {0, 0, 0}, "sphere centre");
}

TEST_F(SketchModifiersTest, ContainersTurnAboutTheirBoundsCentreAndAnImportedMeshMayMirror) {
    auto* folder = MakeBox("folder", {0, 0, 0}, {2, 1, 1});
    folder->Shape->setLocalPosition({3, 0, 0});  // bounds centre (4, 0, 0)
    for (const float angle : {45.0F, -45.0F}) {
        SketchContainerModificationBehaviour container(folder->transform(), *folder, &environment);
        container.StartTransformation();
        container.RotateDelta({0, angle, 0});
        const Vector3 centre{4, 0, 0};
        ExpectNear(folder->transform().position(),
                   centre + Quaternion::AngleAxis(angle, Vector3::up) * (Vector3::zero - centre), "turned");
        ScaleInformation info(*folder, Vector3::right);
        EXPECT_THROW(container.ProcessScaleSnapping(info), base::NotImplementedError);
        container.CancelDragging(info);
        ExpectNear(folder->transform().position(), {0, 0, 0}, "back");
    }

    auto* mesh = MakeBox("mesh", {0, 0, 0}, {1, 1, 1});
    CustomObjModificationBehaviour custom(mesh->transform(), &environment);
    ScaleInformation past(*mesh, Vector3::right);
    past.Delta = {-3, 0, 0};
    custom.StartTransformation();
    custom.Scale(past);
    ExpectNear(mesh->transform().localScale(), {-2, 1, 1}, "mirrored");
}

TEST_F(SketchModifiersTest, TheParallelRayProjectsToTheLineStart) {
    const Vector3 start{1, 2, 3};
    ExpectNear(ScreenToLineProjection(Ray({0, 0, 0}, Vector3::forward), start, Vector3::forward), start,
               "parallel");
    ExpectNear(ScreenToLineProjection(Ray({5, 0, 0}, Vector3::forward), start, Vector3::zero), start,
               "no axis");
    ExpectNear(ScreenToLineProjection(Ray({5, 7, -10}, Vector3::forward), start, Vector3::right), {5, 2, 3},
               "nearest point");
}

TEST_F(SketchModifiersTest, AScaledBoxWritesItsNewSizeIntoItsShapeAndACancelledOneKeepsItsOwn) {
    auto storage = std::make_shared<model::streaming::MeshStorage>();
    model::meshes::MeshCache cache{storage};
    const items::SketchItemKit kit{items::SketchRenderServices{&cache, nullptr}};
    auto* view = scene.CreateObject("View");
    for (const bool cancel : {false, true}) {
        auto* box =
            kit.CreateBox(view, items::SketchItemType::Cube, {2, 1, 1}, {}, math::types::Color::white);
        auto* other = kit.CreateBox(view, items::SketchItemType::Cube, {2, 1, 1}, {{0, 5, 0}, {}},
                                    math::types::Color::white);
        const float minX = box->ItemBounds().min().x;
        auto target = CreateModifierTarget(*box, &environment);
        ASSERT_NE(dynamic_cast<GenericModificationBehaviour*>(target.get()), nullptr);
        ScaleInformation info(*box, Vector3::right);
        info.Delta = {1, 0, 0};
        target->StartTransformation();
        target->Scale(info);
        if (cancel) {
            target->CancelDragging(info);
            EXPECT_NEAR(box->Lengths().X, 2.0, 1e-5);
            EXPECT_NEAR(box->ItemBounds().min().x, minX, 1e-4F);
            EXPECT_NEAR(box->ItemBounds().max().x, minX + 2, 1e-4F);
        } else {
            target->FinishScale(info);
            EXPECT_NEAR(box->Lengths().X, 3.0, 1e-5);
            EXPECT_NEAR(box->Lengths().Y, 1.0, 1e-5);
            EXPECT_NEAR(box->Lengths().Z, 1.0, 1e-5);
            // The face opposite the dragged handle stayed.
            EXPECT_NEAR(box->ItemBounds().min().x, minX, 1e-4F);
            EXPECT_NEAR(box->ItemBounds().max().x, minX + 3, 1e-4F);
        }
        EXPECT_NEAR(other->Lengths().X, 2.0, 1e-5);
    }
}

struct UprightCase {
    const char* Name;
    Vector3 Direction;
    Vector3 Delta;
    double Length;
    double Diameter;  // the equipment's; unused for the column
    Vector3 ItemPosition;
};

TEST_F(SketchModifiersTest,
       ColumnsLengthenOnlyWithTheVerticalDragAndStandingEquipmentSplitsHeightAndDiameter) {
    auto storage = std::make_shared<model::streaming::MeshStorage>();
    model::meshes::MeshCache cache{storage};
    const items::SketchItemKit kit{items::SketchRenderServices{&cache, nullptr}};
    auto* view = scene.CreateObject("View");
    // One whole scale of the item's target as the case asks; the target.
    const auto ScaleAndFinish = [this](items::SketchItem& item, const UprightCase& c) {
        auto target = CreateModifierTarget(item, &environment);
        ScaleInformation info(item, c.Direction);
        info.Delta = c.Delta;
        info.HandleLookDirection = c.Direction;
        target->StartTransformation();
        target->Scale(info);
        target->FinishScale(info);
        return target;
    };
    const std::vector<UprightCase> columns = {
        {"column up", Vector3::up, {0, 0.5F, 0}, 2.5, 0, {0, 0.25F, 0}},
        {"column sideways", Vector3::right, {0.5F, 0, 0}, 2.0, 0, {0, 0, 0}},
    };
    for (const auto& c : columns) {
        auto* column = kit.CreateSteel(view, items::SketchItemType::Column, 2, items::SteelProfiles::HEB200,
                                       {}, math::types::Color::white);
        EXPECT_NE(dynamic_cast<SteelModificationBehaviour*>(ScaleAndFinish(*column, c).get()), nullptr);
        EXPECT_NEAR(column->Length(), c.Length, 1e-4) << c.Name;
        ExpectNear(column->transform().position(), c.ItemPosition, c.Name);
    }
    const std::vector<UprightCase> equipment = {
        {"equipment sideways", Vector3::right, {0.2F, 0, 0}, 2.0, 1.2, {0, 0, 0}},
        {"equipment up", Vector3::up, {0, 1, 0}, 3.0, 1.0, {0, 0.5F, 0}},
    };
    for (const auto& c : equipment) {
        auto* vessel = kit.CreateEquipment(view, items::SketchItemType::EquipmentVertical, 1, 2, {},
                                           math::types::Color::white);
        EXPECT_NE(dynamic_cast<VerticalEquipmentModificationBehaviour*>(ScaleAndFinish(*vessel, c).get()),
                  nullptr);
        EXPECT_NEAR(vessel->Length(), c.Length, 1e-4) << c.Name;
        EXPECT_NEAR(vessel->Diameter(), c.Diameter, 1e-4) << c.Name;
        ExpectNear(vessel->transform().position(), c.ItemPosition, c.Name);
    }
}

TEST_F(SketchModifiersTest, TheDrawerPlacesEachModesHandlesBesideTheItemAndHidesThoseFacingAway) {
    auto storage = std::make_shared<model::streaming::MeshStorage>();
    model::meshes::MeshCache cache{storage};
    const items::SketchRenderServices services{&cache, nullptr};
    auto* view = scene.CreateObject("View");
    auto* registry = view->AddComponent<items::SketchItemsController>();
    ScaleModeHost host;
    registry->setHost(&host);
    const items::SketchItemKit kit{services, registry};
    auto* box = kit.CreateBox(view, items::SketchItemType::Cube, {2, 1, 1}, {{0, 0, 0}, {}},
                              math::types::Color::white);
    const auto bounds = box->ItemBounds();
    SketchItemHandleDrawer drawer(*view, services, environment);
    // This screen shows a metre as 200 pixels: a handle's box is sized to the wanted pixels.
    environment.PixelsPerMetre = 200.0F;
    const float gap = SketchItemHandleDrawer::HandleSizeInPixels() / 200.0F / 2;

    drawer.CreateHandles(*box, items::SketchEditMode::Move, CreateModifierTarget(*box, &environment));
    ASSERT_EQ(drawer.Handles().size(), 6U);
    for (auto* handle : drawer.Handles()) {
        EXPECT_NEAR(drawer.MaxExtent(*handle), gap, 1e-5) << handle->sceneObject().name();
        const Vector3 d = handle->Direction();
        const float extent = Vector3::Dot(bounds.extents, {std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)});
        ExpectNear(handle->transform().position(), bounds.center + d * (extent + gap),
                   handle->sceneObject().name());
        EXPECT_NE(dynamic_cast<SketchItemPositioner*>(handle), nullptr);
    }
    // The box's own bounds do not grow by its handles.
    ExpectNear(box->ItemBounds().size(), bounds.size(), "bounds");

    drawer.CreateHandles(*box, items::SketchEditMode::Rotate, CreateModifierTarget(*box, &environment));
    ASSERT_EQ(drawer.Handles().size(), 1U);
    EXPECT_NE(dynamic_cast<SketchItemRotator*>(drawer.Handles()[0]), nullptr);
    ExpectNear(drawer.Handles()[0]->transform().position(), {bounds.min().x, bounds.min().y, bounds.max().z},
               "rotator");
    drawer.UpdateBackFaceCulling({0, 0, -100});
    for (auto* renderer : drawer.Handles()[0]->GetComponentsInChildren<engine::MeshRenderer>(true)) {
        EXPECT_TRUE(renderer->enabled());
    }

    // A turned box in scale mode: the +x scale handle sits on the box's own +x face and looks along it.
    box->transform().setRotation(Quaternion::AngleAxis(90, Vector3::up));
    host.Mode = items::SketchEditMode::Scale;
    drawer.CreateHandles(*box, items::SketchEditMode::Scale, CreateModifierTarget(*box, &environment));
    ASSERT_EQ(drawer.Handles().size(), 6U);
    SketchItemModifier* right = nullptr;
    for (auto* handle : drawer.Handles()) {
        if (handle->Direction() == Vector3::right) {
            right = handle;
        }
    }
    ASSERT_NE(right, nullptr);
    ExpectNear(right->HandleLookDirection(), Quaternion::AngleAxis(90, Vector3::up) * Vector3::right, "look");
    ExpectNear(right->transform().position(), box->transform().TransformPoint({1 + gap, 0, 0}),
               "on the turned face");
    const auto shown = [](SketchItemModifier* handle) {
        bool any = false;
        for (auto* renderer : handle->GetComponentsInChildren<engine::MeshRenderer>(true)) {
            any = any || renderer->enabled();
        }
        return any;
    };
    EXPECT_TRUE(shown(right));
    drawer.UpdateBackFaceCulling(box->transform().TransformPoint({-50, 0, 0}));
    EXPECT_FALSE(shown(right));
    drawer.UpdateBackFaceCulling(box->transform().TransformPoint({50, 0, 0}));
    EXPECT_TRUE(shown(right));
    drawer.SetHandlesVisible(false);
    EXPECT_FALSE(shown(right));

    drawer.CreateHandles(*box, items::SketchEditMode::None, CreateModifierTarget(*box, &environment));
    EXPECT_TRUE(drawer.Handles().empty());

    // A handle of a direction the list has already is that one, placed again; a handle is placed on the
    // first axis its direction does not leave within 0.0001 of 0 (here +y).
    box->transform().setRotation(Quaternion::identity);
    const auto upright = box->ItemBounds();
    drawer.CreateHandles(*box, items::SketchEditMode::Move, CreateModifierTarget(*box, &environment));
    ASSERT_EQ(drawer.Handles().size(), 6U);
    SketchItemModifier* up =
        drawer.CreateHandle(*box, Vector3::up, items::SketchEditMode::None, CreateModifierTarget(*box, &environment));
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(drawer.Handles().size(), 6U) << "reused";
    EXPECT_EQ(up->Direction(), Vector3::up);
    const float upGap = drawer.MaxExtent(*up);
    drawer.RepositionHandle(upright, {0.00005F, 1, 0}, *up);
    ExpectNear(up->transform().position(), upright.center + Vector3::up * (upright.extents.y + upGap), "+y");

    // Far away (a metre is a tenth of a pixel) a handle grows, at most five times its size.
    environment.PixelsPerMetre = 0.1F;
    drawer.CreateHandles(*box, items::SketchEditMode::Move, CreateModifierTarget(*box, &environment));
    ASSERT_FALSE(drawer.Handles().empty());
    EXPECT_NEAR(drawer.MaxExtent(*drawer.Handles()[0]),
                SketchItemHandleDrawer::kHandleSize * SketchItemHandleDrawer::kMaxHandleScale / 2, 1e-5);
    environment.PixelsPerMetre = 1.0F;
}

}  // namespace
}  // namespace qzr::sketches::modifiers

namespace qzr::sketches::modifiers {
namespace {

// A platform of 3 x 2 columns (grid 2 m by 1 m) in the fixture's scene, with the target its factory gives.
class PlatformModificationTest : public SketchModifiersTest {
protected:
    items::SketchPlatform* MakePlatform(const Quaternion& rotation) {
        auto* platform = kit.CreatePlatform(view, 3, 2, items::SteelProfiles::HEB160, {});
        platform->transform().setRotation(rotation);
        platform->Target = CreateModifierTarget(*platform, &environment);
        return platform;
    }
    SketchItemScaler* ScaleHandle(items::SketchPlatform& platform, const Vector3& direction) {
        auto* handle = scene.CreateObject("handle")->AddComponent<SketchItemScaler>();
        handle->Initialise(platform, direction);
        handle->Attach(environment,
                       std::dynamic_pointer_cast<SketchModifierTarget>(platform.Target));
        Bounds bounds = platform.ItemBounds();
        handle->HandleSpecialPositioning(bounds, direction,
                                         AxisAngle::Of(platform.transform().position(),
                                                       platform.transform().rotation()));
        handle->transform().setPosition(platform.transform().position() +
                                        platform.transform().rotation() * direction);
        return handle;
    }
    // The platform's bounds in its own axes.
    static Bounds OwnBounds(items::SketchPlatform& platform) {
        const Quaternion kept = platform.transform().rotation();
        const Vector3 position = platform.transform().position();
        platform.transform().setRotation(Quaternion::identity);
        Bounds bounds = edit::CalculateTotalBounds(platform.sceneObject());
        bounds.center = bounds.center - position;
        platform.transform().setRotation(kept);
        return bounds;
    }
    static void ExpectGrid(items::SketchPlatform& platform, const std::string& what) {
        const float colStep = platform.ColLength() / static_cast<float>(platform.Columns() - 1);
        const float rowStep = platform.RowLength() / static_cast<float>(platform.Rows() - 1);
        const auto columns = platform.ContainedColumns();
        for (int r = 0; r < platform.Rows(); ++r) {
            for (int c = 0; c < platform.Columns(); ++c) {
                const Vector3 at = columns[static_cast<std::size_t>(c + r * platform.Columns())]
                                       ->transform()
                                       .localPosition();
                EXPECT_NEAR(at.x, -platform.ColLength() / 2 + colStep * c, 1e-4F) << what;
                EXPECT_NEAR(at.z, -platform.RowLength() / 2 + rowStep * r, 1e-4F) << what;
            }
        }
        for (items::SketchSlab* slab : platform.ContainedSlabs()) {
            const Vector3 size = slab->renderInformation()->transform().localScale();
            EXPECT_NEAR(size.x, colStep, 1e-4F) << what << ": one slab fills one cell";
            EXPECT_NEAR(size.z, rowStep, 1e-4F) << what;
        }
    }

    std::shared_ptr<model::streaming::MeshStorage> storage = std::make_shared<model::streaming::MeshStorage>();
    model::meshes::MeshCache cache{storage};
    engine::SceneObject* view = scene.CreateObject("View");
    items::SketchItemsController* controller = view->AddComponent<items::SketchItemsController>();
    items::SketchItemKit kit{items::SketchRenderServices{&cache, nullptr}, controller};
};

struct PlatformPull {
    const char* Name;
    float Turn;  // degrees about the vertical
    Vector3 Direction;
    float Pull;  // metres along the handle's world direction
    float ColLength;
    float RowLength;
};

// A side handle dragged as a user drags it (seen from above): the grid grows or shrinks along the handle,
// the columns are re-laid and every slab fills its cell, the side opposite the handle stays where it was,
// and the release is one undo step.
TEST_F(PlatformModificationTest, ASideHandleReLaysTheGridAndKeepsTheOppositeSide) {
    environment.Top = true;
    const std::vector<PlatformPull> cases = {
        {"+x out by 1", 0, Vector3::right, 1.0F, 3.0F, 1.0F},
        {"-x out by 1", 0, Vector3::left, 1.0F, 3.0F, 1.0F},
        {"+z in by 0.4", 0, Vector3::forward, -0.4F, 2.0F, 0.6F},
        {"+x of a quarter-turned platform", 90, Vector3::right, 1.0F, 3.0F, 1.0F},
        {"-z of a platform turned 30 degrees", 30, Vector3::back, 0.5F, 2.0F, 1.5F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const Quaternion turn = Quaternion::AngleAxis(c.Turn, Vector3::up);
        auto* platform = MakePlatform(turn);
        const Bounds before = OwnBounds(*platform);
        // The far side, in the platform's own axes: the side opposite the handle.
        const Vector3 kept = before.center - Vector3::Scale(before.extents, c.Direction);
        const Vector3 keptWorld = platform->transform().TransformPoint(kept);
        auto* handle = ScaleHandle(*platform, c.Direction);
        const Vector3 from = handle->transform().position();
        const Vector3 to = from + (turn * c.Direction) * c.Pull;
        environment.Recorded.clear();
        handle->OnBeginDrag({{from.x, from.z}, PointerButton::Left});
        handle->OnDrag({{to.x, to.z}, PointerButton::Left});
        Frame();
        EXPECT_NEAR(platform->ColLength(), c.ColLength, 1e-4F);
        EXPECT_NEAR(platform->RowLength(), c.RowLength, 1e-4F);
        ExpectGrid(*platform, c.Name);
        handle->OnEndDrag({{to.x, to.z}, PointerButton::Left});
        Frame();
        EXPECT_EQ(environment.Recorded, std::vector<items::SketchItem*>{platform}) << "one undo step";
        const Bounds after = OwnBounds(*platform);
        const Vector3 keptAfter = after.center - Vector3::Scale(after.extents, c.Direction);
        ExpectNear(platform->transform().TransformPoint(keptAfter), keptWorld, "the opposite side stays");
        ExpectNear(platform->transform().rotation() * Vector3::right, turn * Vector3::right, "the turn stays");
    }
}

// With the cursor on a snap point, a pulled side lands on it: the +x side at the point's x, the other
// side where it was.
TEST_F(PlatformModificationTest, ASnappedSideHandleBringsItsSideToTheSnapPoint) {
    environment.Top = true;
    auto* platform = MakePlatform(Quaternion::identity);
    const Bounds before = edit::CalculateTotalBounds(platform->sceneObject());
    auto* handle = ScaleHandle(*platform, Vector3::right);
    const Vector3 from = handle->transform().position();
    environment.Visible = true;
    environment.Snap = {5, 0, 0};
    handle->OnBeginDrag({{from.x, from.z}, PointerButton::Left});
    handle->OnDrag({{from.x + 0.3F, from.z}, PointerButton::Left});
    Frame();
    handle->OnEndDrag({{from.x + 0.3F, from.z}, PointerButton::Left});
    Frame();
    const Bounds after = edit::CalculateTotalBounds(platform->sceneObject());
    EXPECT_NEAR(after.max().x, 5.0F, 1e-3F) << "the pulled side on the snap point";
    EXPECT_NEAR(after.min().x, before.min().x, 1e-3F) << "the other side where it was";
    ExpectGrid(*platform, "snapped");
    EXPECT_EQ(environment.Recorded, std::vector<items::SketchItem*>{platform});
}

// The up handle: every column grows by the pull, the bottom stays and the slabs stay on the columns' tops;
// Escape puts lengths, place and grid back and records nothing.
TEST_F(PlatformModificationTest, TheUpHandleLengthensTheColumnsAndEscapePutsEverythingBack) {
    auto* platform = MakePlatform(Quaternion::identity);
    const Bounds before = edit::CalculateTotalBounds(platform->sceneObject());
    const float length = platform->ColumnLength();
    const Vector3 position = platform->transform().position();
    auto* handle = ScaleHandle(*platform, Vector3::up);
    const Vector3 from = handle->transform().position();
    handle->OnBeginDrag({{from.x, from.y}, PointerButton::Left});
    handle->OnDrag({{from.x, from.y + 1.0F}, PointerButton::Left});
    Frame();
    const Bounds grown = edit::CalculateTotalBounds(platform->sceneObject());
    EXPECT_NEAR(platform->ColumnLength(), length + 1.0F, 1e-4F);
    EXPECT_NEAR(grown.min().y, before.min().y, 1e-4F) << "the bottom stays";
    EXPECT_NEAR(grown.max().y, before.max().y + 1.0F, 1e-4F) << "the top follows the handle";
    for (items::SketchSlab* slab : platform->ContainedSlabs()) {
        EXPECT_NEAR(edit::CalculateTotalBounds(slab->sceneObject()).max().y, grown.max().y, 1e-4F)
            << "the slabs on the columns";
    }
    ExpectGrid(*platform, "grown");

    environment.Escape = true;
    Frame();
    EXPECT_NEAR(platform->ColumnLength(), length, 1e-4F);
    ExpectNear(platform->transform().position(), position, "back in place");
    const Bounds back = edit::CalculateTotalBounds(platform->sceneObject());
    ExpectNear(back.min(), before.min(), "the bounds as before");
    ExpectNear(back.max(), before.max(), "the bounds as before");
    ExpectGrid(*platform, "cancelled");
    environment.Escape = false;
    handle->OnEndDrag({{from.x, from.y + 1.0F}, PointerButton::Left});
    Frame();
    EXPECT_TRUE(environment.Recorded.empty());

    // A cancelled side pull puts the grid's lengths back as well.
    environment.Top = true;
    auto* side = ScaleHandle(*platform, Vector3::right);
    const Vector3 start = side->transform().position();
    side->OnBeginDrag({{start.x, start.z}, PointerButton::Left});
    side->OnDrag({{start.x + 2.0F, start.z}, PointerButton::Left});
    Frame();
    EXPECT_NEAR(platform->ColLength(), 4.0F, 1e-4F);
    environment.Escape = true;
    Frame();
    EXPECT_NEAR(platform->ColLength(), 2.0F, 1e-4F);
    ExpectNear(platform->transform().position(), position, "back in place");
    ExpectGrid(*platform, "cancelled");
}

// A platform turns about its own axes and its own origin, not about its bounds' centre as a container does.
TEST_F(PlatformModificationTest, APlatformTurnsAboutItsOwnAxes) {
    const Quaternion tilted = Quaternion::AngleAxis(90, Vector3::right);
    auto* platform = MakePlatform(tilted);
    platform->transform().setPosition({5, 1, 2});
    auto target = std::dynamic_pointer_cast<PlatformModificationBehaviour>(platform->Target);
    ASSERT_NE(target, nullptr);
    target->StartTransformation();
    target->RotateDelta({0, 45, 0});
    EXPECT_NEAR(Quaternion::Angle(platform->transform().rotation(),
                                  tilted * Quaternion::AngleAxis(45, Vector3::up)),
                0.0F, 1e-3F);
    ExpectNear(platform->transform().position(), {5, 1, 2}, "about its own origin");
    RotationInformation info(*platform, Vector3::up);
    target->CancelDragging(info);
    EXPECT_NEAR(Quaternion::Angle(platform->transform().rotation(), tilted), 0.0F, 1e-3F);
}

}  // namespace
}  // namespace qzr::sketches::modifiers
