/*
 * Checks copying and pasting of sketch items against a real scene, and then the helpers for
 * bounds, number parsing, pixel distances and handle directions. The fixture builds boxes with the
 * item kit and hands Paste two callbacks: one makes a box from a record, the other notes the items
 * of each undo step. Tests then compare what was returned, made and recorded. Expected positions
 * follow from box sizes and offsets, so a changed size or place in a test changes the numbers
 * after it.
 */
#include "sketches/edit/CopyPasteBuffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/services/Globals.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "model/meshes/MeshCache.h"
#include "sketches/edit/SketchUtils.h"
#include "sketches/edit/SketchViewEnvironment.h"
#include "sketches/items/SketchItemKit.h"
#include "sketches/items/SketchItemMarkers.h"

namespace qzr::sketches::edit {
namespace {

using descriptors::BaseDescriptor;
using descriptors::BoxDescriptor;
using items::SketchItem;
using math::types::Vector3;

// Compares each axis by itself, so a failure shows which one is off. The tolerance absorbs
// rounding, as positions go through double in the records and float in the scene.
void ExpectNear(const Vector3& actual, const Vector3& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4F) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4F) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4F) << what;
}

// A bare item whose one trait is to be a routing element. Copy tests that before it asks for a
// record, so this class needs nothing to serialize.
class RoutingItem final : public SketchItem {
public:
    bool RoutingElement() const override { return true; }
};

// Stands in for the workspace round the buffer: a scene with one view, the services the kit needs,
// and two lists that log what the callbacks did. GoogleTest builds a new fixture for each test, so
// no buffer content carries over from one to the next.
class CopyPasteBufferTest : public ::testing::Test {
protected:
    // A box round `at`, as the kit makes it.
    SketchItem* Box(const std::string& name, const Vector3& at, const Vector3& size) {
        auto* box = kit.CreateBox(view, items::SketchItemType::Cube, size, {at, {}}, {1, 0, 0, 1});
        box->setName(name);
        return box;
    }
    // The record road as the factories take it: a box of the record's size at the record's place.
    SketchItem* Create(const BaseDescriptor& record) {
        // Null for a record of another class; Paste then leaves that record out of its result.
        const auto* box = dynamic_cast<const BoxDescriptor*>(&record);
        if (box == nullptr) {
            return nullptr;
        }
        auto* item = Box(record.Name,
                         {static_cast<float>(record.Position.X), static_cast<float>(record.Position.Y),
                          static_cast<float>(record.Position.Z)},
                         {static_cast<float>(box->LengthX), static_cast<float>(box->LengthY),
                          static_cast<float>(box->LengthZ)});
        // Logged in order of creation, so a test can hold this list against the one Paste returns.
        made.push_back(item);
        return item;
    }
    std::vector<SketchItem*> Paste(const Vector3& at, bool includeOffset) {
        // Each call of the second callback adds one entry, so the length of the outer list is the
        // number of undo steps.
        return buffer.Paste(
            at, includeOffset, [this](const BaseDescriptor& record) { return Create(record); },
            [this](const std::vector<SketchItem*>& items) { recorded.push_back(items); });
    }

    // The order of these members matters, as they are initialised from top to bottom: the cache
    // takes the storage, the view comes from the scene, the controller sits on the view, and the
    // kit takes cache and controller. Moving the kit up would hand it values not yet set.
    engine::Scene scene;
    std::shared_ptr<model::streaming::MeshStorage> storage =
        std::make_shared<model::streaming::MeshStorage>();
    model::meshes::MeshCache cache{storage};
    engine::SceneObject* view = scene.CreateObject("View");
    items::SketchItemsController* controller = view->AddComponent<items::SketchItemsController>();
    items::SketchItemKit kit{items::SketchRenderServices{&cache, nullptr}, controller};
    CopyPasteBuffer buffer;
    std::vector<SketchItem*> made;
    std::vector<std::vector<SketchItem*>> recorded;
};

// Runs three pastes from one copy, each starting from the state the last one left, so the steps
// cannot be reordered without new expected values.
TEST_F(CopyPasteBufferTest, PastesLandOnTheCursorOrRaisedInPlaceAndEachIsOneUndoStep) {
    SketchItem* a = Box("a", {0, 0, 0}, {2, 2, 2});
    SketchItem* b = Box("b", {4, 0, 0}, {1, 1, 1});
    buffer.Copy({a, b});
    ASSERT_EQ(buffer.Items().size(), 2U);
    // Along x box a spans -1 to 1 and box b 3.5 to 4.5. Together that is -1 to 4.5, hence centre
    // 1.75 and half width 2.75. In y and z the larger box a decides, with half size 1.
    ExpectNear(buffer.OriginalBounds().center, {1.75F, 0, 0}, "copied bounds");
    ExpectNear(buffer.OriginalBounds().extents, {2.75F, 1, 1}, "copied bounds");

    struct Step {
        const char* Name;
        Vector3 At;
        bool AtCursor;
        Vector3 GroupCentre;
        const char* FirstName;
    };
    // The first offset is (10, 5, 0) less (1.75, 0, 0), plus 1 in y: (8.25, 6, 0), which puts the
    // centre at (10, 6, 0). The second starts from there: (-13, -6, 2) plus 1 in y brings the
    // centre to (-3, 1, 2). The third has no cursor part and adds just (0, 1, 0), giving (-3, 2,
    // 2).
    const std::vector<Step> steps{
        // The group's bottom on the cursor.
        {"at the cursor", {10, 5, 0}, true, {10, 6, 0}, "a (Copy)"},
        // Again at the cursor: the names grow, the group stands on the cursor again.
        {"again at the cursor", {-3, 0, 2}, true, {-3, 1, 2}, "a (Copy) (Copy)"},
        // The duplicate button: raised by half the group's height from where the last copy stood.
        {"in place", {}, false, {-3, 2, 2}, "a (Copy) (Copy) (Copy)"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Name);
        // Both logs are emptied before each paste, so the counts below belong to this step alone.
        made.clear();
        recorded.clear();
        const std::vector<SketchItem*> pasted = Paste(step.At, step.AtCursor);
        // An assertion, not an expectation, because the lines below index into the list.
        ASSERT_EQ(pasted.size(), 2U);
        EXPECT_EQ(pasted, made);
        ASSERT_EQ(recorded.size(), 1U) << "one undo step for the whole paste";
        EXPECT_EQ(recorded[0], pasted);
        EXPECT_EQ(pasted[0]->Name(), step.FirstName);
        // Measured from the new items themselves rather than read from the buffer, so the check
        // does not lean on the bounds Paste stored.
        const math::types::Bounds group = CalculateTotalBounds(pasted);
        ExpectNear(group.center, step.GroupCentre, "pasted group");
        ExpectNear(group.extents, {2.75F, 1, 1}, "the group keeps its size");
        // Box b was made 4 to the right of box a, and one common offset for both must leave that
        // difference alone.
        ExpectNear(pasted[1]->transform().position() - pasted[0]->transform().position(), {4, 0, 0},
                   "the items keep their places to each other");
        // Looked up in the records because Create does not carry the id over to the boxes it
        // makes.
        for (const auto& record : buffer.Items()) {
            EXPECT_EQ(record->ObjectId, core::Guid()) << "a new identity for each paste";
        }
    }
}

// Covers the early exits: an empty buffer, a copy with nothing to take, and a paste whose creator
// gives no item. None of them may add an undo step.
TEST_F(CopyPasteBufferTest, NothingCopyableKeepsTheBufferAndAPasteThatMakesNothingRecordsNothing) {
    // An empty buffer pastes nothing.
    EXPECT_TRUE(Paste({1, 2, 3}, true).empty());
    EXPECT_TRUE(recorded.empty());

    SketchItem* a = Box("a", {0, 0, 0}, {2, 2, 2});
    buffer.Copy({a});
    auto* route = scene.CreateObject("Pipe", view)->AddComponent<RoutingItem>();
    buffer.Copy({route});
    // The second Copy skips its only item and returns before it touches records or bounds, so the
    // box from the first call is still there.
    ASSERT_EQ(buffer.Items().size(), 1U) << "routing elements are not copied; the buffer keeps the box";
    EXPECT_EQ(buffer.Items()[0]->Name, "a");

    const math::types::Bounds before = buffer.OriginalBounds();
    // Calls the buffer directly, since the fixture's own Paste would make a box. With a creator
    // that gives null, Paste returns before it measures bounds or calls the recorder.
    const auto none = buffer.Paste(
        {5, 0, 0}, true, [](const BaseDescriptor&) -> SketchItem* { return nullptr; },
        [this](const std::vector<SketchItem*>& items) { recorded.push_back(items); });
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(recorded.empty());
    ExpectNear(buffer.OriginalBounds().center, before.center, "the bounds stay");
}

// Nests a box in a container in a container, so the correction has to go down two levels. It needs
// no scene, as the method is static and works on records alone.
TEST_F(CopyPasteBufferTest, AContainersChildrenAreCorrectedLikeTheContainer) {
    descriptors::ContainerDescriptor container;
    container.Name = "Folder";
    container.ObjectId = core::Guid::NewGuid();
    container.Position = {1, 2, 3};
    auto child = std::make_shared<BoxDescriptor>();
    child->Name = "Box";
    child->ObjectId = core::Guid::NewGuid();
    child->Position = {4, 5, 6};
    auto inner = std::make_shared<descriptors::ContainerDescriptor>();
    inner->Name = "Inner";
    inner->ChildItems = descriptors::DescriptorList{child};
    container.ChildItems = descriptors::DescriptorList{inner};

    // The offset is added once at every level: the container goes from (1, 2, 3) to (11, 2, 2) and
    // the box from (4, 5, 6) to (14, 5, 5).
    CopyPasteBuffer::CorrectDescriptor(container, {10, 0, -1});
    EXPECT_EQ(container.Name, "Folder (Copy)");
    EXPECT_EQ(container.ObjectId, core::Guid());
    EXPECT_DOUBLE_EQ(container.Position.X, 11);
    EXPECT_DOUBLE_EQ(container.Position.Z, 2);
    EXPECT_EQ(inner->Name, "Inner (Copy)");
    EXPECT_EQ(child->Name, "Box (Copy)");
    // The box was given a fresh id above, so equality with the default one shows that the
    // correction reset it.
    EXPECT_EQ(child->ObjectId, core::Guid());
    EXPECT_DOUBLE_EQ(child->Position.X, 14);
    EXPECT_DOUBLE_EQ(child->Position.Y, 5);
    EXPECT_DOUBLE_EQ(child->Position.Z, 5);
}

// --- the workspace's small helpers ---------------------------------------------------------------

// A component that bounds leave out, as the handles are.
class HandleLike final : public engine::Component, public items::INonBoundingBoxedObject {};

// A component that keeps its object's solid out of bounds while it says so.
class IgnoreLike final : public engine::Component, public items::IIgnoreBounds {
public:
    // Starts as true, so a mark takes effect as soon as it is added; the test switches it to have
    // the same solid counted or left out.
    bool ignore = true;
    bool IgnoreBounds() const override { return ignore; }
};

// Adds to one item step by step, a handle, then a solid that can be ignored, and checks after each
// step that the bounds still fit the first box.
TEST_F(CopyPasteBufferTest, TotalBoundsCoverTheDrawnSolidsOnly) {
    SketchItem* a = Box("a", {3, 0, 0}, {2, 4, 2});
    ExpectNear(CalculateTotalBounds(a->sceneObject()).center, {3, 0, 0}, "a box round its place");
    ExpectNear(CalculateTotalBounds(a->sceneObject()).extents, {1, 2, 1}, "a box round its place");
    // A handle below the item, with a solid of its own far off, widens nothing.
    auto* handle = scene.CreateObject("handle", &a->sceneObject());
    handle->AddComponent<HandleLike>();
    // If this box counted, the bounds would reach to about x = 50 instead of ending at 4.
    kit.CreateBox(handle, items::SketchItemType::Cube, {1, 1, 1}, {{50, 0, 0}, {}}, {1, 0, 0, 1});
    ExpectNear(CalculateTotalBounds(a->sceneObject()).center, {3, 0, 0}, "the handle is left out");
    ExpectNear(CalculateTotalBounds(a->sceneObject()).extents, {1, 2, 1}, "the handle is left out");
    // A solid whose own object says it ignores bounds counts only while it does not say so.
    SketchItem* far = kit.CreateBox(&a->sceneObject(), items::SketchItemType::Cube, {1, 1, 1}, {{-50, 0, 0}, {}},
                                    {0, 0, 1, 1});
    std::vector<IgnoreLike*> marks;
    // The mark acts on the object that carries the solid, which need not be the item's own object,
    // so the solids are searched for and each one's object is marked.
    for (auto* solid : far->sceneObject().GetComponentsInChildren<items::RenderInformation>()) {
        marks.push_back(solid->sceneObject().AddComponent<IgnoreLike>());
    }
    // Without a single mark the loops below would do nothing and the checks would not test the
    // switch.
    ASSERT_FALSE(marks.empty());
    ExpectNear(CalculateTotalBounds(a->sceneObject()).extents, {1, 2, 1}, "the ignoring solid is left out");
    for (IgnoreLike* mark : marks) {
        mark->ignore = false;
    }
    // A loose limit is enough: with a solid some 50 units away the half width comes to more than
    // 25, against 1 without it.
    EXPECT_GT(CalculateTotalBounds(a->sceneObject()).extents.x, 20.0F) << "counted once it stops ignoring";
    // Ignored again, so that the turn below is measured on the first box alone.
    for (IgnoreLike* mark : marks) {
        mark->ignore = true;
    }
    // A quarter turn about the forward axis swaps width and height, so half sizes (1, 2, 1) become
    // (2, 1, 1). Bounds that skipped the rotation would still give the old values.
    a->transform().setRotation(math::types::Quaternion::AngleAxis(90, Vector3::forward));
    ExpectNear(CalculateTotalBounds(a->sceneObject()).extents, {2, 1, 1}, "turned, the box lies");

    // Nothing drawn: zero size at the object's place.
    auto* bare = scene.CreateObject("bare", view);
    bare->transform().setPosition({1, 2, 3});
    // The place is away from the origin on purpose: bounds that fell back to zero would fail here.
    ExpectNear(CalculateTotalBounds(*bare).center, {1, 2, 3}, "nothing drawn");
    ExpectNear(CalculateTotalBounds(*bare).extents, Vector3::zero, "nothing drawn");
    ExpectNear(CalculateTotalBounds(std::vector<SketchItem*>{}).extents, Vector3::zero, "no items");
}

// Passes the decimal and group signs in explicitly, so the result does not depend on the locale of
// the machine that runs the test.
TEST(SketchUtilsTest, NumbersAreReadInTheCultureOfTheUserInterface) {
    struct Case {
        const char* Text;
        const char* Decimal;
        const char* Group;
        std::optional<double> Expected;
    };
    // The same text can change its meaning with the signs: "1.5" is a number with a decimal point,
    // but gives nothing where the comma is the decimal sign and a no-break space the group sign,
    // since the point is then neither. Outer spaces, exponents and brackets for negative numbers
    // are accepted; empty text is no number.
    const std::vector<Case> cases{
        {"1.5", ".", ",", 1.5},
        {"1,234.5", ".", ",", 1234.5},
        {" -2e3 ", ".", ",", -2000.0},
        {"1,5", ",", ".", 1.5},
        {"1.234,5", ",", ".", 1234.5},
        {"(3)", ",", ".", -3.0},
        {"1\u00a0234,5", ",", "\u00a0", 1234.5},
        {"1.5", ",", "\u00a0", std::nullopt},
        {"abc", ".", ",", std::nullopt},
        {"", ".", ",", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TryParseWithCulture(c.Text, c.Decimal, c.Group), c.Expected) << c.Text << " " << c.Decimal;
    }
}

// The distances scale with the screen's resolution, so they keep their physical size: 96 dots per
// inch divided by 2.54 gives 37.795 pixels, one centimetre. The gesture distance is one and a half
// times that, and 192 dots double the first value to 75.591.
TEST(SketchUtilsTest, PixelDistancesFollowTheScreensDotsPerInchAndModesGiveTheirHandleDirections) {
    EXPECT_NEAR(SketchConstants::IgnoreSnappingDistancePixels(96), 37.795F, 1e-3F);
    EXPECT_NEAR(SketchConstants::IgnoreGestureDistancePixels(96), 56.693F, 1e-3F);
    EXPECT_NEAR(SketchConstants::IgnoreSnappingDistancePixels(192), 75.591F, 1e-3F);
    EXPECT_EQ(GetHandleDirection(items::SketchEditMode::Move).size(), 6U);
    EXPECT_EQ(GetHandleDirection(items::SketchEditMode::Scale).size(), 6U);
    EXPECT_EQ(GetHandleDirection(items::SketchEditMode::Rotate).size(), 6U);
    // Modes without handles give an empty list, not an error, so a caller can loop over the result
    // in any of the modes tested here.
    EXPECT_TRUE(GetHandleDirection(items::SketchEditMode::None).empty());
    EXPECT_TRUE(GetHandleDirection(items::SketchEditMode::Select).empty());
}

// Order and sign both count, as the lists are compared element by element.
TEST(SketchUtilsTest, TheDirectionListsHoldTheirAxesInOrder) {
    using List = std::vector<Vector3>;
    // A span has no equality operator, so it is copied into a vector that can be compared.
    const auto list = [](std::span<const Vector3> directions) {
        return List(directions.begin(), directions.end());
    };
    EXPECT_TRUE(SketchUtils::EmptyDirections().empty());
    EXPECT_EQ(list(SketchUtils::DefaultDirections()), (List{Vector3::left, Vector3::right, Vector3::up,
                                                            Vector3::down, Vector3::forward, Vector3::back}));
    // Written as numbers rather than named constants, which also pins down the sign: x starts with
    // the negative direction, while y and z start with the positive one.
    EXPECT_EQ(list(SketchUtils::XDirections()), (List{{-1, 0, 0}, {1, 0, 0}}));
    EXPECT_EQ(list(SketchUtils::YDirections()), (List{{0, 1, 0}, {0, -1, 0}}));
    EXPECT_EQ(list(SketchUtils::ZDirections()), (List{{0, 0, 1}, {0, 0, -1}}));
    // The rotation lists hold a single direction, the negative one of their axis.
    EXPECT_EQ(list(SketchUtils::RotationYAxis()), (List{{0, -1, 0}}));
    EXPECT_EQ(list(SketchUtils::RotationXAxis()), (List{{-1, 0, 0}}));
}

}  // namespace
}  // namespace qzr::sketches::edit
