// The move, rotate and scale handles of sketch items dragged as a user drags them: along the world and
// the item's own axes, snapped, cancelled, kept upright, and placed by the drawer beside the item.

#include "sketches/modifiers/SketchModifiersTestSupport.h"

namespace qzr::sketches::modifiers {
namespace {

using namespace modifiers_test;

// One drag of a handle on a unit box at the origin. From and To are pointer points, read here as
// world x and y; CursorVisible and SnapPosition are copied into the environment before the drag
// starts. Recorded tells whether the drag is to queue a step and leave the item in the
// environment's record.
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

// The pointer's travel is reduced to its part along the handle's axis. In the first row it goes
// from (0.5, 0) to (2.5, 3), so the box moves by 2 in x and the 3 in y is dropped. The sign of the
// handle does not turn the movement round: a -x handle dragged 2 to the right also moves the box 2
// to the right.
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
        // The queue, the record and the flags live in the environment, so each case starts from a
        // fresh one; otherwise the Recorded check would also see items of earlier cases. It is
        // assigned in place, so its address stays the same.
        environment = {};
        environment.Visible = c.CursorVisible;
        environment.Snap = c.SnapPosition;
        auto* item = MakeBox(std::string("box ") + c.Name, {0, 0, 0}, {1, 1, 1});
        auto* other = MakeBox(std::string("other ") + c.Name, {0, 3, 0}, {1, 1, 1});
        auto* handle = MakeHandle<SketchItemPositioner>(*item, c.Direction);
        handle->OnBeginDrag({c.From, c.Button});
        // These two checks hold for the right button row as well: beginning a drag hides the
        // handles whatever the button, and it is the step and the record that depend on the
        // button.
        EXPECT_TRUE(item->IgnoreRendering) << c.Name;
        EXPECT_FALSE(environment.HandlesVisible) << c.Name;
        // Several pointer events in one frame make one step.
        handle->OnDrag({(c.From + c.To) * 0.5F, c.Button});
        handle->OnDrag({c.To, c.Button});
        // The queue has to be looked at before Frame(), while the step of a left-button drag is
        // still waiting in it. A right-button drag must leave it empty.
        EXPECT_EQ(environment.Queue.Empty(), !c.Recorded) << c.Name;
        Frame();
        handle->OnEndDrag({c.To, c.Button});
        Frame();
        // With a snap point at x = 5 and a half width of 0.5, the +x handle puts the centre at 5 -
        // 0.5 = 4.5 and the -x handle puts it at 5 + 0.5 = 5.5. The snap point's y = 1 and z = 7
        // must leave no trace in the position.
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

// The name is the class name, the sign joined to it, a space and the axis letter, so a direction
// of (0, 0, -1) gives "- Z". Changing the spacing breaks these exact comparisons.
TEST_F(SketchModifiersTest, HandlesAreNamedAfterTheirClassSignAndAxis) {
    auto* item = MakeBox("box", {0, 0, 0}, {1, 1, 1});
    EXPECT_EQ(MakeHandle<SketchItemPositioner>(*item, {0, 0, -1})->sceneObject().name(),
              "SketchItemPositioner- Z");
    EXPECT_EQ(MakeHandle<SketchItemScaler>(*item, {1, 0, 0})->sceneObject().name(), "SketchItemScaler+ X");
}

TEST_F(SketchModifiersTest, EscapePutsTheItemBackAndTheReleaseRecordsNothing) {
    auto* item = MakeBox("box", {1, 2, 3}, {1, 1, 1});
    auto* handle = MakeHandle<SketchItemPositioner>(*item, Vector3::right);
    // The drag starts half a unit right of the centre, and only the travel counts: from 1.5 to 4.5
    // is 3, which takes the item from x = 1 to x = 4 rather than to the pointer's own x.
    handle->OnBeginDrag({{1.5F, 2}, PointerButton::Left});
    handle->OnDrag({{4.5F, 2}, PointerButton::Left});
    Frame();
    ExpectNear(item->transform().position(), {4, 2, 3}, "moved");
    // Escape is a state that the next frame picks up, not a pointer event, so the item returns and
    // the handles reappear while the button is still held.
    environment.Escape = true;
    Frame();
    ExpectNear(item->transform().position(), {1, 2, 3}, "cancelled");
    EXPECT_TRUE(environment.HandlesVisible);
    // The key is let go before the pointer moves on, so only the handle's own memory of the cancel
    // can keep the item still. A drag that came back to life would put it at x = 1 + (6.5 - 1.5) =
    // 6.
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
    // Two conditions are told apart here. The dragged item is refused wherever the pointer is, and
    // with no item under it the answer is still false while the pointer lies on the handle's
    // current point. Once the pointer has left the axis, another item is accepted.
    EXPECT_FALSE(handle->CanSnapping(item));
    EXPECT_TRUE(handle->CanSnapping(nullptr) == false);  // the pointer is on the handle's current point
    handle->OnDrag({{3, 2}, PointerButton::Left});       // a pointer 2 units off the axis
    Frame();
    EXPECT_TRUE(handle->CanSnapping(other));
    EXPECT_FALSE(handle->CanSnapping(item));
    // A rotator refuses the very item that the positioner has just accepted.
    auto* rotator = MakeHandle<SketchItemRotator>(*item, Vector3::down);
    EXPECT_FALSE(rotator->CanSnapping(other));
}

struct RotateCase {
    float StartAngle;  // about the rotation plane's normal (down), degrees
    float Sweep;
    float EndAngle;
};

// The angle that snaps is start plus sweep, not the sweep alone: 10 + 33 = 43 becomes 45. From 0,
// a sweep of 47 is 2 away and snaps, while 39 and 51 are 6 away and stay. The last row ends at 20
// - 60 = -40, exactly 5 from -45, and is expected to stay, so the limit itself does not snap.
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
        // Pointer points on a circle of radius 2 about the item. With Top set, the pointer's
        // second coordinate is world z, and a turn about down carries +x towards +z, so growing
        // degrees here count the same way as StartAngle and Sweep.
        const auto at = [](float degrees) {
            const float r = degrees * 3.14159265F / 180.0F;
            return Vector2{2 * std::cos(r), 2 * std::sin(r)};
        };
        handle->OnBeginDrag({at(0), PointerButton::Left});
        // Going by way of the half sweep makes the rotation build up from more than one increment.
        // None of the halfway angles in the table comes within five degrees of a multiple of 45,
        // so snapping can only show at the last step.
        handle->OnDrag({at(c.Sweep * 0.5F), PointerButton::Left});
        handle->OnDrag({at(c.Sweep), PointerButton::Left});
        // The cast is unchecked and relies on the handle being a rotator. FullDelta is read before
        // the release and multiplied on the left of the start rotation, which makes it a turn
        // about world axes, not the item's own.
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
        // Two drag events and a release add up to a single rebuild of the shapes. The counter is
        // not part of the environment, so resetting that does not clear it and each case sets it
        // back by hand.
        EXPECT_EQ(shapesRebuilt, 1) << name;
        shapesRebuilt = 0;
    }
}

TEST_F(SketchModifiersTest, TheRotateHandleStaysVisibleFromBehindAndSitsAtTheBottomCorner) {
    auto* item = MakeBox("box", {0, 0, 0}, {2, 1, 1});
    auto* handle = MakeHandle<SketchItemRotator>(*item, Vector3::down);
    EXPECT_FALSE(handle->SupportsBackFaceCulling());
    Bounds bounds = item->ItemBounds();
    // The box spans -1 to 1 in x and -0.5 to 0.5 in y and z, so the expected point is its lowest
    // x, lowest y and highest z. The handle sits on the corner itself, without the gap that the
    // drawer leaves for move handles.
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
    // The handle is put on the middle of the item's own +x face, so that the drag starts from a
    // known point. The quarter turn about up carries +x to -z, so this face lies at (0, 0, -0.5)
    // in the world.
    handle->transform().setPosition(item->transform().TransformPoint({0.5F, 0, 0}));
    const Vector3 face = handle->transform().position();
    handle->OnBeginDrag({{face.x, face.z}, PointerButton::Left});
    // In world terms the pointer goes from z = -0.5 to z = -0.8 and x does not change. The delta
    // must still read +0.3 in x, because it is kept in the item's frame; a world delta would scale
    // the wrong side.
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

// The shape's local position is the middle of its -x face, so item x plus shape x gives the face
// that must stay at -1. Growing by 1 gives 0.5 - 1.5 = -1. Pulling by -3 leaves 2 - 3 = -1, taken
// as a length of 1, and the box then lies from -2 to -1, on the other side of that face. A size of
// 0 is raised to 0.001.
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
        // StartTransformation has to come before Scale and CancelDragging, since the cancel goes
        // back to the state the target had at the start.
        target->StartTransformation();
        target->Scale(info);
        ExpectNear(item->Shape->localScale(), c.Scale, c.Name);
        ExpectNear(item->transform().position(), c.ItemPosition, c.Name);
        ExpectNear(item->Shape->localPosition(), c.RenderLocalPosition, c.Name);
        // Scale also writes to its argument: when the size is held at 0.001, the delta is cut from
        // -2 to the -1.999 really applied. Callers that read Delta afterwards get the applied
        // value.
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
    // An upward pull of 0.5 widens y and z together, so the section stays round, and leaves the
    // length of 2 alone. The centre rises by half the pull, 0.25, which keeps the underside at
    // 0.25 - 0.75 = -0.5, while z grows evenly to both sides.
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
    // The shape now spans x = 3 to 5 while the folder's own origin stays at 0. Turning about the
    // bounds centre therefore has to move the origin too: for 45 degrees it goes to about (1.17,
    // 0, 2.83). A turn about the origin would leave it at 0 and fail.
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
        // The cancel takes a scale information even though only a rotation was made, and it must
        // put back the position. The second angle depends on this, as it starts from the same
        // folder.
        container.CancelDragging(info);
        ExpectNear(folder->transform().position(), {0, 0, 0}, "back");
    }

    auto* mesh = MakeBox("mesh", {0, 0, 0}, {1, 1, 1});
    CustomObjModificationBehaviour custom(mesh->transform(), &environment);
    ScaleInformation past(*mesh, Vector3::right);
    past.Delta = {-3, 0, 0};
    custom.StartTransformation();
    custom.Scale(past);
    // Here the sign is kept, 1 - 3 = -2, and it is the item's own transform that is scaled. A box
    // in the same situation changes its shape's scale and stays positive.
    ExpectNear(mesh->transform().localScale(), {-2, 1, 1}, "mirrored");
}

// A ray parallel to the line has no single nearest point, and a zero axis gives no line at all;
// both fall back to the start, so a drag gets a finite point. In the last case the ray passes 5
// above the line, and the nearest point on the line is at x = 5.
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
            // FinishScale is what turns the scale into the stored lengths, 2 + 1 = 3 in x. The
            // other branch goes from Scale straight to CancelDragging and must find the length of
            // 2 untouched.
            target->FinishScale(info);
            EXPECT_NEAR(box->Lengths().X, 3.0, 1e-5);
            EXPECT_NEAR(box->Lengths().Y, 1.0, 1e-5);
            EXPECT_NEAR(box->Lengths().Z, 1.0, 1e-5);
            // The face opposite the dragged handle stayed.
            EXPECT_NEAR(box->ItemBounds().min().x, minX, 1e-4F);
            EXPECT_NEAR(box->ItemBounds().max().x, minX + 3, 1e-4F);
        }
        // Both boxes have the same size and come from one mesh cache, so a new size written into
        // something they share would show up here.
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
        // The column grows from 2 to 2.5 and its centre rises by 0.25, so its foot stays at -1.
        // The sideways pull must change neither length nor position.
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
        // A sideways pull of 0.2 goes into the diameter alone, 1 to 1.2, and the vessel stays
        // centred on its axis. An upward pull of 1 goes into the height alone, 2 to 3, and lifts
        // the centre by 0.5 so that the foot stays.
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
    // Half a handle's width in metres, which is also its distance from the face, so the handle
    // touches the item without overlapping it. At this scale a handle of 20 pixels would be 0.1
    // wide and its centre 0.05 off the face.
    const float gap = SketchItemHandleDrawer::HandleSizeInPixels() / 200.0F / 2;

    drawer.CreateHandles(*box, items::SketchEditMode::Move, CreateModifierTarget(*box, &environment));
    ASSERT_EQ(drawer.Handles().size(), 6U);
    for (auto* handle : drawer.Handles()) {
        EXPECT_NEAR(drawer.MaxExtent(*handle), gap, 1e-5) << handle->sceneObject().name();
        const Vector3 d = handle->Direction();
        // The dot product with the absolute direction picks the half size along the handle's axis.
        // For -x it gives 1, where the signed direction would give -1 and place the handle on the
        // wrong side.
        const float extent = Vector3::Dot(bounds.extents, {std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)});
        ExpectNear(handle->transform().position(), bounds.center + d * (extent + gap),
                   handle->sceneObject().name());
        EXPECT_NE(dynamic_cast<SketchItemPositioner*>(handle), nullptr);
    }
    // The box's own bounds do not grow by its handles.
    ExpectNear(box->ItemBounds().size(), bounds.size(), "bounds");

    // Each call replaces the handles of the previous mode: six move handles give way to one
    // rotator, and mode None further down leaves an empty list.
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
        // Direction stays in the item's frame, so the handle is still found under plain right
        // although the box is turned. Only HandleLookDirection follows the turn.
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
    // The viewer's position is given through the box's transform. From local x = -50 the +x handle
    // faces away and is hidden, and from +50 it shows again. SetHandlesVisible(false) then hides
    // it although it faces the viewer.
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
    // Up is already among the six directions, so mode None does not matter here: the existing
    // handle comes back and the list does not grow.
    SketchItemModifier* up = drawer.CreateHandle(*box, Vector3::up, items::SketchEditMode::None,
                                                 CreateModifierTarget(*box, &environment));
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(drawer.Handles().size(), 6U) << "reused";
    EXPECT_EQ(up->Direction(), Vector3::up);
    const float upGap = drawer.MaxExtent(*up);
    // The x part of 0.00005 is below the tolerance and counts as 0, so y is the first axis left.
    // Without the tolerance the handle would land beside the +x face.
    drawer.RepositionHandle(upright, {0.00005F, 1, 0}, *up);
    ExpectNear(up->transform().position(), upright.center + Vector3::up * (upright.extents.y + upGap), "+y");

    // Far away (a metre is a tenth of a pixel) a handle grows, at most five times its size.
    environment.PixelsPerMetre = 0.1F;
    drawer.CreateHandles(*box, items::SketchEditMode::Move, CreateModifierTarget(*box, &environment));
    ASSERT_FALSE(drawer.Handles().empty());
    // At 0.1 pixels to the metre, each wanted pixel would need ten metres of handle, so the upper
    // limit on the scale decides the size. The extent is half the width, hence the division by 2.
    EXPECT_NEAR(drawer.MaxExtent(*drawer.Handles()[0]),
                SketchItemHandleDrawer::kHandleSize * SketchItemHandleDrawer::kMaxHandleScale / 2, 1e-5);
    environment.PixelsPerMetre = 1.0F;
}

}  // namespace
}  // namespace qzr::sketches::modifiers
