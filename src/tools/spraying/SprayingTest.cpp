// The spraying's triangle search against a brute-force search of the same random meshes, its spray
// meshes, the octree cache and the spray can's strokes.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/jobs/ExecutionController.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "interaction/picking/RaycastManager.h"
#include "math/geometry/Math3D.h"
#include "testing/core/FrameDriver.h"
#include "tools/spraying/SprayCan.h"
#include "tools/spraying/SprayingTestSupport.h"

namespace qzr::tools::spraying {
namespace {

using math::types::Color32;
using math::types::Vector3;
using model::streaming::MeshIdentifier;
using model::streaming::PartIdentifier;
using testing::LaserscanModel;

// Element numbers in these tests are positions in the parts list given to Start, so PartOf(0)
// names the first part.
PartIdentifier PartOf(int element) {
    return PartIdentifier(model::elements::ElementIdentifier(element, model::elements::ElementSource::ThreeD),
                          0);
}

// Every triangle of the model's laser-scan parts in the scene closer than the radius (or, with
// `inclusive`, not farther).
std::set<std::pair<int, int>> BruteForce(const std::vector<LaserscanModel::Part>& parts, const Vector3& point,
                                         float radius, bool inclusive) {
    // Pairs of part position and index position, the same form Painted returns, so the two sets
    // compare directly.
    std::set<std::pair<int, int>> found;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        if (parts[p].Aspect != LaserscanModel::LaserscanAspect || !parts[p].InScene) {
            continue;
        }
        const auto& v = parts[p].Vertices;
        const auto& i = parts[p].Indices;
        // t is the position of a triangle's first index, not its number: the third triangle is 6.
        // The bound t + 2 leaves out an incomplete last triple.
        for (std::size_t t = 0; t + 2 < i.size(); t += 3) {
            const float d = Vector3::Distance(
                math::Math3D::ClosestPointOnTriangle(v[static_cast<std::size_t>(i[t])],
                                                     v[static_cast<std::size_t>(i[t + 1])],
                                                     v[static_cast<std::size_t>(i[t + 2])], point),
                point);
            // The two comparisons differ only for a triangle exactly at the radius, where the scan
            // and the octree disagree.
            if (inclusive ? d <= radius : d < radius) {
                found.insert({static_cast<int>(p), static_cast<int>(t)});
            }
        }
    }
    return found;
}

std::set<std::pair<int, int>> Painted(const SprayedElement& element) {
    std::set<std::pair<int, int>> painted;
    for (const auto& [id, wrapper] : element.IdentifierMapping) {
        // Checks both directions of the bookkeeping: the mesh a triangle is mapped to must hold
        // that triangle itself.
        EXPECT_TRUE(wrapper->Holds(id));
        painted.insert({id.Request.PartIdentifier.ElementIdentifier.Id(), id.TriangleIndex});
    }
    return painted;
}

// Gives each test a Spraying component over a LaserscanModel, with `element` as the active
// element. Start must run before Paint or WaitForOctrees, since it creates what they use.
class SprayingTest : public ::testing::Test {
protected:
    // Can be called again within a test, but `element` is not renewed, so what was painted stays
    // in it until the test disposes it.
    void Start(const std::vector<LaserscanModel::Part>& parts) {
        model = std::make_unique<LaserscanModel>(parts);
        object = engine::SceneObject::Create("Spraying");
        spraying = object->AddComponent<Spraying>();
        spraying->Initialize(nullptr, nullptr, model->Services());
        spraying->SetActiveElement(&element);
    }
    // Runs one paint action to its end.
    void Paint(const Vector3& point, float radius) {
        // AddRange does its work as the routine is stepped; without the loop the paint action
        // would not be carried through.
        core::Routine routine = spraying->AddRange(point, radius);
        while (routine.Step()) {
        }
    }
    void WaitForOctrees(int parts) {
        // Octrees arrive while frames run, so the driver turns frames until the cache holds
        // exactly this number. A failed ASSERT here leaves this helper only, not the calling test.
        ASSERT_TRUE(frames.RunUntil(
            [&] { return spraying->OctreeCache().Count() == static_cast<std::size_t>(parts); }, 10'000'000));
    }

    core::GuiStateHandler state;
    engine::Scene scene;
    core::ExecutionController executor;
    ::qzr::testing::FrameDriver frames{executor, 0.0};
    std::unique_ptr<LaserscanModel> model;
    engine::SceneObject* object = nullptr;
    Spraying* spraying = nullptr;
    SprayedElement element;
};

// Runs the same sprays twice, first with no octree awaited, then with the octrees in the cache,
// and compares both with the brute-force result.
TEST_F(SprayingTest, FindsWhatABruteForceSearchFindsOnRandomMeshesByScanAndByOctree) {
    std::vector<LaserscanModel::Part> parts{
        LaserscanModel::RandomPart(1, 3000, 10.0F, 0.6F), LaserscanModel::RandomPart(2, 2000, 10.0F, 1.5F),
        LaserscanModel::RandomPart(3, 500, 10.0F, 0.6F), LaserscanModel::RandomPart(4, 500, 10.0F, 0.6F)};
    // These two parts must never be painted: one has another aspect, the other is not in the
    // scene. They are also why two octrees are awaited below and not four.
    parts[2].Aspect = LaserscanModel::OtherAspect;
    parts[3].InScene = false;
    const struct {
        Vector3 point;
        float radius;
    } sprays[] = {{{5, 5, 5}, 0.5F},        {{1, 9, 2}, 1.5F}, {{0, 0, 0}, 2.0F},
                  {{9.9F, 0.1F, 5}, 0.05F}, {{3, 3, 7}, 3.0F}, {{-4, 5, 5}, 1.0F}};
    for (const bool byOctree : {false, true}) {
        Start(parts);
        if (byOctree) {
            Paint({5, 5, 5}, 0.1F);  // asks for the octrees of both laser-scan parts
            WaitForOctrees(2);
            // Clears what the preparing spray painted and makes the element active again, while
            // the octrees stay in the cache.
            element.Dispose();
            spraying->SetActiveElement(&element);
        }
        for (const auto& spray : sprays) {
            SCOPED_TRACE(::testing::Message() << (byOctree ? "octree" : "scan") << " at "
                                              << spray.point.ToString() << " radius " << spray.radius);
            // Each spray starts from an empty element; leftovers of the previous one would show up
            // in Painted and break the comparison.
            element.Dispose();
            spraying->SetActiveElement(&element);
            Paint(spray.point, spray.radius);
            // byOctree doubles as `inclusive`: the octree search takes a triangle exactly at the
            // radius, the scan does not.
            EXPECT_EQ(Painted(element), BruteForce(parts, spray.point, spray.radius, byOctree));
            const std::size_t count = element.TriangleCount();
            Paint(spray.point, spray.radius);
            EXPECT_EQ(element.TriangleCount(), count) << "a second spray at the same point adds nothing";
        }
        // The component goes before the next Start replaces the model whose services it works
        // with.
        scene.DestroyImmediate(object);
    }
}

TEST_F(SprayingTest, ATriangleExactlyAtTheRadiusIsLeftByTheScanAndTakenByTheOctree) {
    LaserscanModel::Part part;
    // The first triangle lies in the plane x = 1 with a corner at (1, 0, 0), so its distance from
    // the origin is exactly 1. The second, at x = 5, is out of reach for both searches.
    part.Vertices = {{1, 0, 0}, {1, 1, 0}, {1, 0, 1}, {5, 0, 0}, {5, 1, 0}, {5, 0, 1}};
    part.Indices = {0, 1, 2, 3, 4, 5};
    Start({part});
    Paint(Vector3::zero, 1.0F);
    EXPECT_TRUE(element.IdentifierMapping.empty()) << "the scan wants the distance below the radius";
    // The first spray took nothing but still asked for the part's octree, so the same spray now
    // goes through the octree.
    WaitForOctrees(1);
    Paint(Vector3::zero, 1.0F);
    ASSERT_EQ(element.IdentifierMapping.size(), 1U);
    EXPECT_EQ(element.IdentifierMapping.begin()->first, TriangleIdentifier(MeshIdentifier(PartOf(0), 0), 0));
}

TEST_F(SprayingTest, ErasingFreesTheTrianglesInRangeAndDropsEmptySprayMeshes) {
    const auto part = LaserscanModel::RandomPart(5, 2000, 10.0F, 0.6F);
    Start({part});
    Paint({5, 5, 5}, 2.0F);
    const auto before = Painted(element);
    ASSERT_FALSE(before.empty());
    spraying->RemoveRange({5, 5, 5}, 1.0F);
    // Erasing uses the strict comparison too, hence `inclusive` is false: the triangles closer
    // than 1 go, the rest of the first spray must remain.
    auto expected = before;
    for (const auto& erased : BruteForce({part}, {5, 5, 5}, 1.0F, false)) {
        expected.erase(erased);
    }
    EXPECT_EQ(Painted(element), expected);
    // Whatever was painted within 2 of this point is also within 5, so this erases all of it.
    spraying->RemoveRange({5, 5, 5}, 5.0F);
    EXPECT_TRUE(element.IdentifierMapping.empty());
    EXPECT_TRUE(element.MeshWrappers().empty()) << "the empty spray mesh is dropped";
    EXPECT_EQ(spraying->CurrentMesh(), nullptr);
    Paint({-20, -20, -20}, 1.0F);
    EXPECT_EQ(element.MeshWrappers().size(), 1U) << "a spray that finds nothing leaves one empty mesh";
    // Radius 0 frees no triangle, yet the empty mesh goes: RemoveRange drops empty meshes even
    // when it erased nothing.
    spraying->RemoveRange({0, 0, 0}, 0.0F);
    EXPECT_TRUE(element.MeshWrappers().empty());
}

TEST_F(SprayingTest, MeshesNotInMemoryAreRequestedAndWaitedFor) {
    const auto part = LaserscanModel::RandomPart(6, 500, 4.0F, 0.6F);
    Start({part});
    SprayingServices services = model->Services();
    // Without LoadedMesh the spraying has to get its mesh through RequestMeshes.
    services.LoadedMesh = {};
    int requested = 0;
    // Answers nullopt twice for "not ready", then one result for each wanted mesh. As a coroutine
    // lambda it reads its captures through the closure, so the stored function must outlive the
    // generator.
    services.RequestMeshes = [&](std::shared_ptr<model::streaming::MeshIdentifierSet> wanted,
                                 std::shared_ptr<core::CancellationToken>)
        -> base::Generator<std::optional<model::streaming::MeshRequestResult>> {
        requested += static_cast<int>(wanted->Count());
        co_yield std::nullopt;
        co_yield std::nullopt;
        for (const MeshIdentifier& id : *wanted) {
            co_yield model::streaming::MeshRequestResult(id, model->Meshes.at(id));
        }
    };
    spraying->Initialize(nullptr, nullptr, services);
    core::Routine routine = spraying->AddRange({2, 2, 2}, 1.0F);
    int steps = 0;
    while (routine.Step()) {
        ++steps;
    }
    EXPECT_EQ(requested, 1);
    // Only the two nullopt answers pause the routine; the result that follows is used in the same
    // step that ends it.
    EXPECT_EQ(steps, 2) << "one frame's pause per answer that is not ready";
    EXPECT_EQ(Painted(element), BruteForce({part}, {2, 2, 2}, 1.0F, false));
}

TEST_F(SprayingTest, ColourAndActiveElementEvents) {
    Start({LaserscanModel::RandomPart(7, 100, 4.0F, 0.6F)});
    int colours = 0;
    spraying->OnColorChanged.Subscribe([&](Color32) { ++colours; });
    spraying->SetColor(Spraying::DefaultColor);
    EXPECT_EQ(colours, 0) << "the current colour raises nothing";
    Paint({2, 2, 2}, 1.5F);
    spraying->SetColor(Color32(255, 0, 0, 128));
    EXPECT_EQ(colours, 1);
    // The new colour reaches the element and also the vertices painted before the change, as the
    // loop below checks.
    EXPECT_EQ(element.Color(), Color32(255, 0, 0, 128));
    for (const Color32& colour : element.MeshWrappers().front()->Colors()) {
        EXPECT_EQ(colour, Color32(255, 0, 0, 128));
    }

    std::vector<SprayedElement*> changes;
    std::vector<bool> selections;
    SprayingServices services = model->Services();
    services.Select = [&](const model::elements::ElementIdentifier&, bool on) { selections.push_back(on); };
    bool clippingSwitch = true;
    std::vector<math::types::Bounds> clipped;
    int clippingOff = 0;
    services.AutomaticClipping = [&] { return clippingSwitch; };
    services.ClipToVolume = [&](const math::types::Bounds& box) { clipped.push_back(box); };
    services.SwitchClippingOff = [&] { ++clippingOff; };
    spraying->Initialize(nullptr, nullptr, services);
    spraying->OnActiveElementChanged.Subscribe([&](SprayedElement* e) { changes.push_back(e); });
    // The element is already active. Setting it again still runs the whole change, with a nullptr
    // event before the element's own, and the volume is clipped to it.
    spraying->SetActiveElement(&element);
    EXPECT_EQ(changes, (std::vector<SprayedElement*>{nullptr, &element}));
    ASSERT_EQ(clipped.size(), 1U);
    // The clip box is 5 larger than the element's bounds on each axis.
    EXPECT_TRUE(clipped[0].size().Equals(element.GetBounds().size() + Vector3(5, 5, 5)));
    spraying->UpdateVolumeClipping(true);
    EXPECT_EQ(clipped.size(), 1U) << "unchanged bounds do not clip again";
    changes.clear();
    spraying->SetActiveElement(nullptr);
    EXPECT_EQ(changes, (std::vector<SprayedElement*>{nullptr}));
    // The list covers both calls: false and true from setting the element again, the last false
    // from setting nullptr.
    EXPECT_EQ(selections, (std::vector<bool>{false, true, false}))
        << "the element is taken out first, then selected alone";
    // The count also covers both calls, so replacing the element and then clearing it switch
    // clipping off once in all.
    EXPECT_EQ(clippingOff, 1);
}

TEST(SprayMeshWrapperTest, SlotsAreReusedFirstInFirstOutAndTheCapIsFiveThousand) {
    const auto part = LaserscanModel::RandomPart(8, 5001, 10.0F, 0.5F);
    LaserscanModel model({part});
    const auto& mesh = *model.Meshes.begin()->second;
    const MeshIdentifier id(PartOf(0), 0);
    SprayMeshWrapper wrapper(nullptr, nullptr);
    EXPECT_TRUE(wrapper.IsEmpty());
    EXPECT_TRUE(wrapper.HasFreeVertices());
    // Triangles 0, 3 and 6 take slots 0, 1 and 2, with three vertices for each slot.
    for (int t = 0; t < 3; ++t) {
        wrapper.AddTriangle(mesh, TriangleIdentifier(id, 3 * t), Color32(1, 2, 3, 4));
    }
    // Frees slot 1, that is vertices 3 to 5. Triangle 9 then moves in there, so the vertex list
    // stays at 9 and does not grow to 12.
    wrapper.RemoveTriangle(TriangleIdentifier(id, 3), false);
    wrapper.AddTriangle(mesh, TriangleIdentifier(id, 9), Color32(1, 2, 3, 4));
    EXPECT_EQ(wrapper.Vertices().size(), 9U);
    EXPECT_EQ(wrapper.Vertices()[3], part.Vertices[9]) << "the fourth takes the freed middle slot";
    EXPECT_EQ(wrapper.Identifiers(),
              (std::vector<TriangleIdentifier>{TriangleIdentifier(id, 0), TriangleIdentifier(id, 9),
                                               TriangleIdentifier(id, 6)}));
    // A triangle already held is refused, and so is removing one that is gone: triangle 3 was
    // freed above.
    EXPECT_THROW(wrapper.AddTriangle(mesh, TriangleIdentifier(id, 0), Color32()), base::ArgumentError);
    EXPECT_THROW(wrapper.RemoveTriangle(TriangleIdentifier(id, 3), false), base::KeyNotFoundError);
    // Starts at 4 because index 9, the triangle numbered 3, is already held. The loop adds 4995
    // triangles to the 3 present, which makes 4998.
    for (int t = 4; t < 4999; ++t) {
        wrapper.AddTriangle(mesh, TriangleIdentifier(id, 3 * t), Color32());
    }
    EXPECT_EQ(wrapper.TriangleCount(), 4998U);
    wrapper.AddTriangle(mesh, TriangleIdentifier(id, 3 * 4999), Color32());
    EXPECT_TRUE(wrapper.HasFreeVertices()) << "4999 held";
    wrapper.AddTriangle(mesh, TriangleIdentifier(id, 3 * 5000), Color32());
    EXPECT_FALSE(wrapper.HasFreeVertices()) << "5000 held";
    // The part's 5001 triangles use index positions 0 to 15002, so 3 * 5001 = 15003 is the first
    // one past the end.
    EXPECT_THROW(wrapper.AddTriangle(mesh, TriangleIdentifier(id, 3 * 5001), Color32()),
                 base::ArgumentOutOfRangeError);
    EXPECT_EQ(wrapper.TriangleCount(), 5000U) << "a bad source index changes nothing";
    int freed = 0;
    // The point is a corner of triangle 0, which is held, so its distance is 0; 0 is not below a
    // radius of 0 and the triangle stays.
    for (const auto& identifier : wrapper.RemoveRange(part.Vertices[0], 0.0F)) {
        (void)identifier;
        ++freed;
    }
    EXPECT_EQ(freed, 0) << "radius 0 frees nothing, not even a triangle through the point";
}

TEST(SprayMeshWrapperTest, BoundsLeaveOutVerticesAtTheOriginAndExportSwapsToEngineeringAxes) {
    LaserscanModel::Part part;
    // The first two vertices sit at the origin or so near it that they count as being there. Had
    // they been counted, the lower bound of y would be 0 and not the 1 that comes from (1, 1, 1).
    part.Vertices = {{0, 0, 0}, {0.000001F, 0, 0}, {2, 3, 4}, {-1, 5, 2}, {1, 1, 1}, {0, 2, 0}};
    part.Indices = {0, 1, 2, 3, 4, 5};
    LaserscanModel model({part});
    const auto& mesh = *model.Meshes.begin()->second;
    const MeshIdentifier id(PartOf(0), 0);
    SprayMeshWrapper wrapper(nullptr, nullptr);
    EXPECT_LT(wrapper.CalculateBounds().extents.x, 0.0F) << "no vertex: an inverted box";
    wrapper.AddTriangle(mesh, TriangleIdentifier(id, 0), Color32(255, 0, 0, 128));
    // 3 is the position of the second triangle's first index, not a triangle number.
    wrapper.AddTriangle(mesh, TriangleIdentifier(id, 3), Color32(255, 0, 0, 128));
    EXPECT_TRUE(wrapper.CalculateBounds().min().Equals(Vector3(-1, 1, 0)));
    EXPECT_TRUE(wrapper.CalculateBounds().max().Equals(Vector3(2, 5, 4)));
    const SprayingTriangle exported = wrapper.ExportTriangle(TriangleIdentifier(id, 3));
    EXPECT_EQ(exported.Color, Color32(255, 0, 0, 128));
    // The vertex is (-1, 5, 2) in the model: engineering Y is the model's z, 2, and engineering Z
    // is its y, 5.
    EXPECT_DOUBLE_EQ(exported.VertexA.Y, 2.0);
    EXPECT_DOUBLE_EQ(exported.VertexA.Z, 5.0);
    EXPECT_NEAR(exported.NormalB.Z, 1.0, 0.01) << "the model's y-up normal is engineering z";
    EXPECT_NEAR(exported.NormalB.Magnitude(), 1.0, 0.01);
}

TEST(TriangleIdentifierTest, IndexHashAndText) {
    const MeshIdentifier mesh(PartOf(4), 2);
    const TriangleIdentifier seventh(mesh, 7 * 3);
    EXPECT_EQ(seventh.TriangleIndex, 21);
    // The product is taken unsigned so that overflow wraps, and only then combined with the index
    // by exclusive or, as * binds tighter than ^.
    EXPECT_EQ(seventh.GetHashCode(),
              static_cast<std::int32_t>(static_cast<std::uint32_t>(mesh.GetHashCode()) * 397U ^ 21U));
    EXPECT_EQ(seventh.ToString(), "0| " + PartOf(4).ElementIdentifier.ToString() + " | 2 | 21");
    // Same part and same index in another mesh of the part is a different triangle.
    EXPECT_NE(seventh, TriangleIdentifier(MeshIdentifier(PartOf(4), 1), 21));
}

TEST(TriangleOctreeCacheTest, KeepsFiftyOctreesDropsTheLeastRecentlyUsedAndThoseUnusedForAMinute) {
    ::qzr::testing::TestClock clock;
    TriangleOctreeCache cache;
    // One empty octree can stand for all parts, because this test looks only at how the cache
    // keeps and drops entries.
    auto octree = std::make_shared<const TriangleOctree>(std::vector<shared::BoundsWithItem<std::int32_t>>{});
    // Counting from 0, part p is stored at second p and the clock ends at 50.
    for (int p = 0; p < 50; ++p) {
        cache.OnOctreeBuilt(PartOf(p), octree);
        clock.Advance(1.0);
    }
    // The lookup counts as a use at second 50, which leaves part 1, last used at second 1, as the
    // oldest entry when part 50 needs room.
    EXPECT_NE(cache.GetOctree(PartOf(0)), nullptr) << "part 0 is now the most recently used";
    cache.OnOctreeBuilt(PartOf(50), octree);
    EXPECT_EQ(cache.Count(), 50U);
    EXPECT_FALSE(cache.Contains(PartOf(1))) << "the least recently used made room";
    EXPECT_TRUE(cache.Contains(PartOf(0)));
    clock.Advance(59.0);
    EXPECT_NE(cache.GetOctree(PartOf(50)), nullptr);
    EXPECT_TRUE(cache.Contains(PartOf(0))) << "used 59 s ago";
    // Now it is second 109. Part 2 was last used at second 2 and is gone although the test has not
    // called Cleanup yet.
    EXPECT_FALSE(cache.Contains(PartOf(2)));
    clock.Advance(1.0);
    cache.Cleanup();
    // At second 110 part 0 was last used 60 s ago, so the limit itself already drops an entry. The
    // Contains calls above did not renew it; only GetOctree counts as a use.
    EXPECT_FALSE(cache.Contains(PartOf(0))) << "60 s without use";
    EXPECT_TRUE(cache.Contains(PartOf(50))) << "used a second ago";
}

// A surface at y = 0 under every ray, of one element.
class Floor final : public interaction::ICustomRaycaster {
public:
    base::Generator<interaction::RayHitInfo> Raycast(math::types::Ray ray) override { return Hit(ray); }
    base::Generator<interaction::RayHitInfo> Raycast(math::types::Ray ray, interaction::ObjectInfo) override {
        return Hit(ray);
    }
    base::Generator<interaction::RayHitInfo> Spherecast(math::types::Ray,
                                                        interaction::RadiusFunction) override {
        // A generator that ends at once: a sphere cast never hits this floor.
        co_return;
    }
    base::Generator<interaction::RayHitInfo> Spherecast(math::types::Ray, interaction::RadiusFunction,
                                                        interaction::ObjectInfo) override {
        co_return;
    }

private:
    // The ray is taken by value because a coroutine keeps its parameters in its own frame; a
    // reference could outlive the caller's ray.
    static base::Generator<interaction::RayHitInfo> Hit(math::types::Ray ray) {
        interaction::RayHitInfo hit;
        // Drops the origin straight down and ignores the direction, which is right only for
        // vertical rays such as those At makes.
        hit.Location = Vector3(ray.origin().x, 0, ray.origin().z);
        // Element 0 is the part that SetUp puts into the model, so a hit names the element to be
        // painted.
        hit.ObjectInfo = interaction::ObjectInfo(
            model::elements::ElementIdentifier(0, model::elements::ElementSource::ThreeD));
        co_yield hit;
    }
};

class SprayCanTest : public SprayingTest {
protected:
    // Clears the active element that Start set, so each test chooses when the can becomes active.
    // The can needs the spraying and the spraying the can, hence the second Initialize. The mode
    // subscription comes last and records nothing of the setup.
    void SetUp() override {
        Start({LaserscanModel::RandomPart(9, 10, 1.0F, 0.1F)});
        spraying->SetActiveElement(nullptr);
        raycasts.AddRaycaster(&floor);
        can = object->AddComponent<SprayCan>();
        can->Initialize(object, spraying, nullptr, &raycasts, nullptr);
        spraying->Initialize(can, nullptr, model->Services());
        can->SetRadius(0.5F);
        can->Distance = 1.0F;
        can->OnSprayModeChanged.Subscribe([&](SprayMode mode) { modes.push_back(mode); });
    }
    // A ray from height 10 straight down, so the floor is hit at (x, 0, z) and a dab's Location.x
    // equals the x given here.
    SprayInput At(float x, float z) const {
        SprayInput input;
        input.OverView = true;
        input.Ray = math::types::Ray(Vector3(x, 10, z), Vector3(0, -1, 0));
        return input;
    }

    interaction::RaycastManager raycasts;
    Floor floor;
    SprayCan* can = nullptr;
    std::vector<SprayMode> modes;
};

TEST_F(SprayCanTest, WithoutAnActiveElementNothingHappens) {
    EXPECT_FALSE(can->CursorSphere()->activeSelf());
    SprayInput input = At(0, 0);
    // Shift with the button pressed would start a paint stroke if an element were active.
    input.Shift = input.ShiftDown = input.Button = input.ButtonDown = true;
    can->Frame(input);
    EXPECT_TRUE(can->PendingActions().empty());
    EXPECT_TRUE(modes.empty());
    // The sphere's scale is the diameter, 2 * 0.5 = 1.
    EXPECT_TRUE(can->CursorSphere()->transform().localScale().Equals(Vector3::one)) << "radius 0.5";
}

TEST_F(SprayCanTest, AStrokeDabsWithinTheDistanceAndHoldsUntilShiftOrTheButtonIsReleased) {
    spraying->SetActiveElement(&element);
    EXPECT_TRUE(can->IsActive());
    EXPECT_TRUE(can->CursorSphere()->activeSelf());
    // Frame by frame: the input, then the dabs queued so far (x positions).
    struct Step {
        bool shift, shiftDown, shiftUp, alt, button, buttonDown, buttonUp;
        float x;
        std::vector<float> dabs;
        SprayMode mode;
    };
    // Distance is 1, measured from the last dab. From 0.9 to 3.0 is 2.1, so no dab, but the stroke
    // goes on; 1.5 is again 0.6 from 0.9 and dabs. At 1.6 the distance would do, yet releasing
    // Shift has ended the stroke.
    const Step steps[] = {
        {false, false, false, false, true, true, false, 0.0F, {}, SprayMode::None},  // button alone: no
                                                                                     // stroke
        {true, true, false, false, true, false, false, 0.2F, {0.2F}, SprayMode::AddRange},  // Shift while
                                                                                            // held: stroke
        {true, false, false, false, true, false, false, 0.9F, {0.2F, 0.9F}, SprayMode::AddRange},
        {true, false, false, false, true, false, false, 3.0F, {0.2F, 0.9F}, SprayMode::AddRange},  // too far:
                                                                                                   // no dab
        {true, false, false, false, true, false, false, 1.5F, {0.2F, 0.9F, 1.5F}, SprayMode::AddRange},
        {false, false, true, false, true, false, false, 1.6F, {0.2F, 0.9F, 1.5F}, SprayMode::None},  // Shift
                                                                                                     // up
    };
    std::vector<float> dabs;
    for (const Step& step : steps) {
        SprayInput input = At(step.x, 0);
        input.Shift = step.shift;
        input.ShiftDown = step.shiftDown;
        input.ShiftUp = step.shiftUp;
        input.Alt = step.alt;
        input.Button = step.button;
        input.ButtonDown = step.buttonDown;
        input.ButtonUp = step.buttonUp;
        can->Frame(input);
        // Collects the dabs before the next frame takes them from the queue. The queue is emptied
        // after each step, so no dab is counted twice.
        for (const SprayAction& action : can->PendingActions()) {
            dabs.push_back(action.Location.x);
        }
        std::vector<float> queued = dabs;
        EXPECT_EQ(queued, step.dabs) << "at x " << step.x;
        EXPECT_EQ(can->ActiveMode(), step.mode) << "at x " << step.x;
        // The next frame carries the queued dabs out.
        while (!can->PendingActions().empty()) {
            // These inputs have no key or button set, but no release flag either. The stroke
            // survives them, so it is ShiftUp or ButtonUp that ends it, not the mere absence of
            // Shift.
            can->Frame(At(step.x, 0));
        }
    }
    EXPECT_FALSE(can->HoldsCamera());
    EXPECT_FALSE(element.IdentifierMapping.empty()) << "the dabs painted the part";
}

TEST_F(SprayCanTest, ShiftAndAltTogetherSwitchModeTwiceAFrameAndStartNoStroke) {
    spraying->SetActiveElement(&element);
    // Forgets any change raised while the element became active, so the list holds the two frames
    // only.
    modes.clear();
    SprayInput input = At(0, 0);
    input.Shift = input.Alt = input.Button = input.ButtonDown = true;
    can->Frame(input);
    can->Frame(input);
    // With both keys held, each frame sets AddRange for Shift and then RemoveRange for Alt, which
    // gives four changes in two frames.
    EXPECT_EQ(modes, (std::vector<SprayMode>{SprayMode::AddRange, SprayMode::RemoveRange, SprayMode::AddRange,
                                             SprayMode::RemoveRange}));
    EXPECT_TRUE(can->PendingActions().empty());
    spraying->SetActiveElement(nullptr);
    // Losing the active element resets the mode to None although no key was released.
    EXPECT_EQ(can->ActiveMode(), SprayMode::None);
    EXPECT_FALSE(can->IsActive());
    EXPECT_FALSE(can->CursorSphere()->activeSelf());
}

TEST_F(SprayCanTest, AnEraseStrokeDabsEveryFrame) {
    spraying->SetActiveElement(&element);
    SprayInput input = At(0, 0);
    input.Alt = input.Button = input.ButtonDown = true;
    can->Frame(input);
    // ButtonDown belongs to the frame of the press alone; Button and Alt stay held, and the erase
    // stroke goes on.
    input.ButtonDown = false;
    // (5, 5) is about 7.07 from the first point, far beyond the Distance of 1 that would stop a
    // paint dab.
    input.Ray = At(5, 5).Ray;
    can->Frame(input);
    EXPECT_EQ(can->ActiveMode(), SprayMode::RemoveRange);
    EXPECT_TRUE(element.IdentifierMapping.empty());
}

}  // namespace
}  // namespace qzr::tools::spraying
