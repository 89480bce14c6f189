// A platform's handles dragged as a user drags them: the side handles re-lay its grid and snap, the up
// handle lengthens its columns, and it turns about its own axes.

#include "sketches/modifiers/SketchModifiersTestSupport.h"

namespace qzr::sketches::modifiers {
namespace {

using namespace modifiers_test;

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
        handle->Attach(environment, std::dynamic_pointer_cast<SketchModifierTarget>(platform.Target));
        Bounds bounds = platform.ItemBounds();
        handle->HandleSpecialPositioning(
            bounds, direction,
            AxisAngle::Of(platform.transform().position(), platform.transform().rotation()));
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

    std::shared_ptr<model::streaming::MeshStorage> storage =
        std::make_shared<model::streaming::MeshStorage>();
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
        ExpectNear(platform->transform().rotation() * Vector3::right, turn * Vector3::right,
                   "the turn stays");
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
    EXPECT_NEAR(
        Quaternion::Angle(platform->transform().rotation(), tilted * Quaternion::AngleAxis(45, Vector3::up)),
        0.0F, 1e-3F);
    ExpectNear(platform->transform().position(), {5, 1, 2}, "about its own origin");
    RotationInformation info(*platform, Vector3::up);
    target->CancelDragging(info);
    EXPECT_NEAR(Quaternion::Angle(platform->transform().rotation(), tilted), 0.0F, 1e-3F);
}

}  // namespace
}  // namespace qzr::sketches::modifiers
