/*
 * Checks the measuring tools against values worked out by hand: distance segments, chains, point
 * measurements, node snapping and the overlays that show a snap candidate. The fixture builds a
 * controller over a camera pose that tests may change, and the tests reach segments through the
 * controller's measurement list, then move nodes or set GUI keys and read back positions, texts
 * and lines. The drag test needs a raycast manager in the instance locator before it drags, and
 * feeds it with an exact box. The MeasureNodeTest cases need no controller: they hand made-up hits
 * and colliders to static functions of the node.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "core/units/UnitSystemConverter.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/Scene.h"
#include "interaction/picking/MeshEdgeAndPointDetection.h"
#include "interaction/picking/RaycastColliders.h"
#include "interaction/picking/RaycastManager.h"
#include "model/streaming/MeshStorage.h"
#include "shell/overlays/LineOverlays.h"
#include "shell/overlays/PointOverlays.h"
#include "tools/ToolsInstaller.h"
#include "tools/measuring/MeasureController.h"
#include "tools/measuring/RaycastColliderVisualizer.h"

namespace qzr::tools {
namespace {

using interaction::RayHitInfo;
using interaction::RayHitType;
using math::types::Ray;
using math::types::Vector3;

// The box's exact geometry as the model raycaster would give it: its triangles, and the edge and corner
// colliders that the mesh edge detection makes of them.
class BoxRaycaster final : public interaction::ICustomRaycaster {
public:
    BoxRaycaster(Vector3 min, Vector3 max, const interaction::ObjectInfo& object) : _object(object) {
        _storage = std::make_shared<model::streaming::MeshStorage>();
        auto mesh = model::streaming::MeshStorage::Mesh::Create(*_storage);
        // Vertices 0 to 3 go round the face at min z and 4 to 7 round the face at max z in the
        // same order, so vertex i + 4 lies straight behind vertex i.
        const std::vector<Vector3> v{{min.x, min.y, min.z}, {max.x, min.y, min.z}, {max.x, max.y, min.z},
                                     {min.x, max.y, min.z}, {min.x, min.y, max.z}, {max.x, min.y, max.z},
                                     {max.x, max.y, max.z}, {min.x, max.y, max.z}};
        // Two triangles for each of the six faces, twelve in all, sharing the eight vertices. They
        // are wound alike: for a triangle a, b, c the product (b - a) x (c - a) points into the
        // box. For 0, 1, 2 on the min z face it points along +z.
        const std::vector<std::int32_t> indices{0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6, 0, 4, 5, 0, 5, 1,
                                                3, 2, 6, 3, 6, 7, 0, 3, 7, 0, 7, 4, 1, 5, 6, 1, 6, 2};
        mesh->SetVertices(v);
        mesh->SetIndices(indices);
        _colliders.push_back(std::make_shared<interaction::MeshRaycastCollider>(
            mesh, object, math::types::Matrix4x4::identity, 0));
        interaction::MeshEdgeAndPointDetection::DetectEdgesAndPoints(
            indices, v, math::types::Matrix4x4::identity, object, 0,
            [this](std::shared_ptr<interaction::IRaycastCollider> collider) {
                // Edges and corners join the same list as the mesh, so one cast asks all of them
                // and the sort decides which hit comes first.
                _colliders.push_back(std::move(collider));
            });
    }
    base::Generator<RayHitInfo> Raycast(Ray ray) override {
        return Sorted([ray](interaction::IRaycastCollider& c) { return c.Raycast(ray); });
    }
    base::Generator<RayHitInfo> Raycast(Ray ray, interaction::ObjectInfo object) override {
        // A cast limited to another object gives an empty generator, so callers can iterate the
        // result without a special case.
        return object == _object ? Raycast(ray) : Nothing();
    }
    base::Generator<RayHitInfo> Spherecast(Ray ray, interaction::RadiusFunction radius) override {
        return Sorted([ray, radius](interaction::IRaycastCollider& c) { return c.Spherecast(ray, radius); });
    }
    base::Generator<RayHitInfo> Spherecast(Ray ray, interaction::RadiusFunction radius,
                                           interaction::ObjectInfo object) override {
        return object == _object ? Spherecast(ray, radius) : Nothing();
    }
    std::size_t ColliderCount() const { return _colliders.size(); }

private:
    // The cast is taken by value on purpose: the coroutine keeps its own copy of the lambda, and
    // with it the ray and radius, after the calling method has returned. Only this object is held
    // by pointer, so it must outlive the generator.
    template <typename Cast>
    base::Generator<RayHitInfo> Sorted(Cast cast) {
        // All hits are gathered before the first one is yielded, because the order is known only
        // once each collider has answered.
        std::vector<RayHitInfo> hits;
        for (const auto& collider : _colliders) {
            for (RayHitInfo& hit : cast(*collider)) {
                hits.push_back(std::move(hit));
            }
        }
        // Stable, so hits that the comparer ranks as equal stay in collider order, with the mesh's
        // ahead of those of edges and corners.
        std::stable_sort(hits.begin(), hits.end(), interaction::SelectionPriorityComparer());
        for (RayHitInfo& hit : hits) {
            co_yield hit;
        }
    }
    // The bare co_return is what makes this function a coroutine; it finishes without yielding
    // anything.
    static base::Generator<RayHitInfo> Nothing() { co_return; }

    interaction::ObjectInfo _object;
    // Declared before the colliders and therefore destroyed after them, so the storage the mesh
    // was created in lasts as long as they do.
    std::shared_ptr<model::streaming::MeshStorage> _storage;
    std::vector<std::shared_ptr<interaction::IRaycastCollider>> _colliders;
};

// Fixture with a fresh controller and GUI state for each test. The unit and the instance locator
// are shared by the whole process, so they are put in a known state around each test.
class MeasuringTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The unit is static and one test switches it to millimetres; without this line the tests
        // after it would get their texts in the wrong unit.
        core::UnitSystemConverter::SetUnit(core::UnitType::m);
        controller = std::make_unique<MeasureController>(nullptr, ProgramMeasureRaycasting());
        // The pose is read at each request, so a test moves the camera just by assigning to pose.
        controller->SetCameraProvider([this] { return pose; });
    }
    void TearDown() override {
        // The controller goes first, while registered instances can still be found; emptying the
        // locator afterwards keeps one test's registrations out of the next.
        controller.reset();
        core::InstanceLocator::ClearAll();
    }
    // Formats in the unit set at the time of the call, so an expectation written after a unit
    // change follows that change.
    static std::string M(double metres) {
        return core::UnitSystemConverter::GenerateOutputDependingOnUnit(metres);
    }
    // The index counts through all the controller's measurements. It throws when out of range and
    // gives null when the entry is not a distance segment.
    std::shared_ptr<DistanceMeasurement> Segment(std::size_t index) const {
        return std::dynamic_pointer_cast<DistanceMeasurement>(controller->GetMeasurements().at(index));
    }

    // Nothing hands this object to the controller, yet the tests expect the controller to follow
    // the keys set here. It is built before the controller and outlives it.
    core::GuiStateHandler state;
    // The snap display's overlays are scene objects.
    engine::Scene scene;
    // The eye is at z = -10 and looks along +z with +x as its side axis, so things created 5 m
    // ahead land at z = -10 + 5 = -5.
    MeasureCameraPose pose{{0, 0, -10}, {0, 0, 1}, {1, 0, 0}};
    std::unique_ptr<MeasureController> controller;
};

TEST_F(MeasuringTest, ASegmentMeasuresItsLengthAndComponentsAndDrawsTheComponentsFromItsLowerEnd) {
    // Ties the converter to a literal text. Comparing M() with a label made by the same converter
    // would agree even if both were wrong.
    EXPECT_EQ(M(13), "13.000 m") << "the unit converter's measurement form";
    const auto chain = controller->CreateChainedMeasurement();
    const auto segment = Segment(0);
    // Two handles 2 m apart, 5 m in front of the camera.
    EXPECT_EQ(segment->NodeA()->Position(), Vector3(-1, 0, -5));
    EXPECT_EQ(segment->NodeB()->Position(), Vector3(1, 0, -5));
    EXPECT_EQ(controller->ActiveMeasurement(), segment.get());

    segment->NodeB()->SetPosition({0, 0, 0});
    // 9 + 16 + 144 = 169, so the length is exactly 13. The three components differ, so a mix-up of
    // axes shows in the text.
    segment->NodeA()->SetPosition({3, 4, 12});
    EXPECT_EQ(segment->Distance(), Vector3(3, 4, 12));
    // The order is total, east (scene x), north (scene z), elevation (scene y): 13, 3, 12, 4. The
    // middle two are therefore not in the x, y, z order of Distance().
    EXPECT_EQ(segment->ResultView().ResultText,
              "<color=#FFFFFFFF>13.000 m</color>\n<color=#FF7F50FF>3.000 m</color>\n"
              "<color=#00FF00FF>12.000 m</color>\n<color=#80B0FFFF>4.000 m</color>");
    // Node B is the lower end: north along z, east along x, then up.
    const auto lines = segment->Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].From, Vector3(0, 0, 0));
    EXPECT_EQ(lines[0].To, Vector3(3, 4, 12));
    EXPECT_EQ(lines[1].To, Vector3(0, 0, 12));
    EXPECT_EQ(lines[2].To, Vector3(3, 0, 12));
    EXPECT_EQ(lines[3].To, Vector3(3, 4, 12));
    // Blue alone tells the component lines apart: it is 0 for north, 80 for east and 255 for
    // elevation.
    EXPECT_EQ(lines[3].Color.b, 255);

    // Out of edit mode: only the total and the distance line; the handles hide.
    controller->SetActiveMeasurement(nullptr);
    EXPECT_EQ(segment->ResultView().ResultText, "<color=#FFFFFFFF>13.000 m</color>");
    EXPECT_EQ(segment->Lines().size(), 1u);
    EXPECT_FALSE(segment->NodeA()->Active);

    // Nodes at the same height (within 1 mm) keep their order.
    segment->NodeA()->SetPosition({5, 0.0005F, 0});
    // Node B is at height 0 and so half a millimetre lower. A strict comparison would start the
    // line at B; within the tolerance it still starts at A.
    EXPECT_EQ(segment->Lines()[0].From, Vector3(5, 0.0005F, 0));

    // The user's unit rewrites the text.
    core::UnitSystemConverter::SetUnit(core::UnitType::mm);
    // The 0.5 mm of height adds only about 0.000000025 m to the 5 m length, so the text is that of
    // a plain 5 m. No node has moved since the unit was set, so the change of unit alone has to
    // rewrite it.
    EXPECT_EQ(segment->ResultView().ResultText, "<color=#FFFFFFFF>" + M(5.0) + "</color>");
    EXPECT_NE(M(5.0).find("mm"), std::string::npos);
}

TEST_F(MeasuringTest, DeletingASegmentOfAChainBridgesTheGap) {
    // N0-N1-N2-N3, extended from the last node each time; deleting N1-N2 joins N0 to N2.
    {
        const auto chain = controller->CreateChainedMeasurement();
        auto s1 = Segment(0);
        s1->NodeA()->SetPosition({0, 0, 0});
        s1->NodeB()->SetPosition({1, 0, 0});
        // Extend makes the given node the new segment's node A and gives it a new node B, which
        // the test then places.
        auto s2 = chain->Extend(s1->NodeB());
        s2->NodeB()->SetPosition({2, 0, 0});
        auto s3 = chain->Extend(s2->NodeB());
        s3->NodeB()->SetPosition({3, 1, 0});
        // The nodes are held here before the deletion, because it rewires s1 and the destroyed
        // node must still be there to ask.
        const auto n0 = s1->NodeA();
        const auto n1 = s1->NodeB();
        const auto n2 = s2->NodeB();
        // Made active explicitly, so that the deletion below hits the neighbour of the active
        // segment and not the active segment itself.
        controller->SetActiveMeasurement(s1.get());
        controller->DeleteMeasurement(std::static_pointer_cast<IMeasurement>(s2));
        EXPECT_EQ(controller->ActiveMeasurement(), nullptr) << "a neighbour was active";
        EXPECT_EQ(chain->Count(), 2);
        EXPECT_EQ(s1->NodeA(), n0);
        EXPECT_EQ(s1->NodeB(), n2);
        EXPECT_TRUE(n1->Destroyed());
        EXPECT_EQ(n2->Position(), Vector3(2, 0, 0));
        EXPECT_EQ(chain->NodePositionsInOrder(), (std::vector<Vector3>{{0, 0, 0}, {2, 0, 0}, {3, 1, 0}}));
        // Three segments had four nodes; the deletion takes away one segment and one node.
        EXPECT_EQ(controller->Nodes().size(), 3u);
    }
    controller->SetActiveMeasurement(nullptr);
    // Each deletion shortens the list, so the loop takes the front again and holds no iterator.
    // Once the list is empty, Segment(0) below is the first segment of the new chain.
    while (!controller->GetMeasurements().empty()) {
        controller->DeleteMeasurement(controller->GetMeasurements().front());
    }
    // N0-N1 extended from N0 (to N-1) and from N1 (to N2): deleting N0-N1 joins N-1 to N1, which moves to
    // the middle of the deleted segment.
    const auto chain = controller->CreateChainedMeasurement();
    auto first = Segment(0);
    first->NodeA()->SetPosition({0, 0, 0});
    first->NodeB()->SetPosition({4, 0, 0});
    auto left = chain->Extend(first->NodeA());
    left->NodeB()->SetPosition({-1, 0, 0});
    auto right = chain->Extend(first->NodeB());
    right->NodeB()->SetPosition({5, 0, 0});
    const auto n0 = first->NodeA();
    const auto n1 = first->NodeB();
    // Both cases drop the deleted segment's node A and keep its node B. In the first case B stayed
    // at (2, 0, 0); here it moves to the middle, (0 + 4) / 2 = 2. The difference in the set-up is
    // that the left neighbour starts at the shared node instead of ending there.
    controller->DeleteMeasurement(std::static_pointer_cast<IMeasurement>(first));
    EXPECT_TRUE(n0->Destroyed());
    EXPECT_EQ(left->NodeA(), n1);
    EXPECT_EQ(n1->Position(), Vector3(2, 0, 0));
    EXPECT_EQ(chain->NodePositionsInOrder(), (std::vector<Vector3>{{-1, 0, 0}, {2, 0, 0}, {5, 0, 0}}));
    // Removing a segment the chain does not hold changes nothing.
    DistanceMeasurement stranger;
    // This segment has no nodes and is not owned by a shared pointer, so shared_from_this on it
    // would throw. Remove has to find out that it is foreign before it uses either.
    chain->Remove(stranger);
    EXPECT_EQ(chain->Count(), 2);
}

TEST_F(MeasuringTest, SplittingASegmentGivesTwoHalvesAnInnerAngleAndTheCumulativeLengthAtTheEnds) {
    const auto chain = controller->CreateChainedMeasurement();
    auto m = Segment(0);
    const auto end = m->NodeA();
    EXPECT_EQ(end->AdditionalResultView->ResultText, "") << "a one-segment chain shows only its add buttons";
    EXPECT_TRUE(end->AdditionalResultView->AddButton);
    // The add button on a segment's own label splits that segment, while the one on an end node's
    // label, used further down, extends the chain.
    m->ResultView().OnAdd();
    ASSERT_EQ(chain->Count(), 2);
    const auto halves = chain->Segments();
    EXPECT_NEAR(halves[0]->Distance().magnitude(), 1.0F, 1e-5F);
    EXPECT_NEAR(halves[1]->Distance().magnitude(), 1.0F, 1e-5F);
    // Segments come in the order they were added, so index 1 is the half made by the split. The
    // test relies on its node B being the new inner node.
    const auto inner = halves[1]->NodeB();
    EXPECT_EQ(inner->ConnectedMeasurementsCount(), 2);
    EXPECT_FALSE(inner->AdditionalResultView->AddButton);
    EXPECT_EQ(inner->AdditionalResultView->ResultText, "<color=#FFFFFFFF>180.0\xC2\xB0</color>");
    // The end shows the length of the whole chain, 1 + 1 = 2 m, not that of the half next to it.
    EXPECT_EQ(end->AdditionalResultView->ResultText, "<color=#FFFFFFFF>" + M(2) + "</color>");
    // Bending the chain at the inner node turns its angle.
    inner->SetPosition(inner->Position() + Vector3(0, 1, 0));
    EXPECT_EQ(inner->AdditionalResultView->ResultText, "<color=#FFFFFFFF>90.0\xC2\xB0</color>");
    // The end node's add button extends the chain from there.
    end->AdditionalResultView->OnAdd();
    EXPECT_EQ(chain->Count(), 3);
    // An open chain has one node more than it has segments: 3 + 1 = 4.
    EXPECT_EQ(chain->NodePositionsInOrder().size(), 4u);
}

TEST_F(MeasuringTest, TheActiveMeasurementLocksAndModeFollowTheGuiState) {
    controller->CreateChainedMeasurement();
    const auto segment = Segment(0);
    EXPECT_TRUE(segment->InEditMode());
    const auto point = controller->CreatePointMeasurement();
    EXPECT_FALSE(segment->InEditMode()) << "a new measurement takes the segment out of edit mode";
    EXPECT_FALSE(segment->NodeA()->Active);
    EXPECT_TRUE(point->GetPositionLabel()->AlwaysVisible);
    EXPECT_EQ(point->Node()->Position(), Vector3(0, 0, -5));

    // North (engineering Y) locks scene z of every node, and of nodes made later.
    state.Set(core::ConfigKey::LockMeasureAxisY, core::Value(true));
    EXPECT_TRUE(segment->NodeA()->LockAxisZ());
    EXPECT_FALSE(segment->NodeA()->LockAxisY());
    segment->NodeA()->SetPosition({7, 8, 9});
    // The locked z keeps the -5 from creation, while x and y follow the request. The full request
    // is remembered as the unlocked position.
    EXPECT_EQ(segment->NodeA()->Position(), Vector3(7, 8, -5));
    EXPECT_EQ(segment->NodeA()->UnlockedPosition(), Vector3(7, 8, 9));
    // Restoring a saved position ignores the locks.
    segment->NodeA()->SetPositionLockOverride({1, 1, 1});
    EXPECT_EQ(segment->NodeA()->Position(), Vector3(1, 1, 1));
    controller->CreatePointMeasurement();
    EXPECT_TRUE(controller->Nodes().back()->LockAxisZ());
    state.Set(core::ConfigKey::MeasureNodeSnap, core::Value(false));
    EXPECT_FALSE(controller->Nodes().front()->KeepActiveObject);

    // Measure switched on deletes nothing; any spelling of false deletes everything.
    state.Set(core::ConfigKey::Measure, core::Value(true));
    // One segment and two points have been created so far.
    EXPECT_EQ(controller->GetMeasurements().size(), 3u);
    state.Set(core::ConfigKey::Measure, core::Value("FaLsE"));
    EXPECT_TRUE(controller->GetMeasurements().empty());
    EXPECT_EQ(controller->ActiveMeasurement(), nullptr);
    // The list is empty by now, so a new measurement is needed for the next check to prove
    // anything.
    controller->CreatePointMeasurement();
    // Text that is not a boolean counts as false, so it deletes the measurements too.
    state.Set(core::ConfigKey::Measure, core::Value("not a boolean"));
    EXPECT_TRUE(controller->GetMeasurements().empty());
}

TEST_F(MeasuringTest, CoordinateLabelsShowEngineeringCoordinatesWithTheAxisLabelsAndTheDiameter) {
    controller->DefineAxisLabels("E|U|N|W|D|S");
    EXPECT_EQ(controller->LabelAxisY, "U");
    const auto point = controller->CreatePointMeasurement();
    auto& node = *point->Node();
    node.SetPosition({1, 2, 3});
    // The lines run east, north, up, that is scene x, z, y: 1, 3, 2 for this node. The labels in
    // the list run x, y, z instead, so its third entry belongs to the second line.
    EXPECT_EQ(point->GetPositionLabel()->RenderText(node),
              "<color=#FFFFFFFF>" + M(1) + " E\n" + M(3) + " N\n" + M(2) + " U</color>");
    node.Diameter = 0.1F;
    EXPECT_NE(point->GetPositionLabel()->RenderText(node).find("\n<color=#FFFFFFFF>" + M(0.1F) +
                                                               " \xC3\x98</color>"),
              std::string::npos);
    controller->DefineAxisLabels("X|Z|Y");
    // With three entries in place of six the third is still the north label, so Y now stands at
    // the end of the second line.
    EXPECT_NE(point->GetPositionLabel()->RenderText(node).find(" Y\n"), std::string::npos);
    // Behind the camera the label hides, even when always shown.
    EXPECT_FALSE(point->GetPositionLabel()->ShownFor(node, -1.0F));
    EXPECT_TRUE(point->GetPositionLabel()->ShownFor(node, 1.0F));
    // The label's delete button ends the measurement and its node.
    const auto keep = point->Node();
    point->GetPositionLabel()->Label.OnDelete();
    EXPECT_TRUE(controller->GetMeasurements().empty());
    EXPECT_TRUE(keep->Destroyed());
}

TEST(MeasureNodeTest, TheBestSnapIsTheFirstVertexOrEdgeOrAVertexNoMoreThanOneCentimetreBehindIt) {
    const auto hit = [](RayHitType type, float distance) {
        RayHitInfo info;
        info.HitType = type;
        info.Distance = distance;
        // The location repeats the distance along x, so each made-up hit can be told from the
        // others.
        info.Location = Vector3(distance, 0, 0);
        return info;
    };
    // Behind an edge at 5.0 a vertex at 5.005 wins, being 5 mm back, but one at 5.02 is 20 mm back
    // and loses; a second edge never replaces the first. Of vertices at 5.0, 5.004 and 5.006 the
    // second is expected: the first later vertex within the centimetre wins even over a vertex,
    // and the third is not taken. A surface counts only when surfaces are not ignored.
    struct Case {
        std::vector<RayHitInfo> Hits;
        bool IgnoreSurfaces;
        std::optional<float> Expected;
    } cases[] = {
        {{hit(RayHitType::Edge, 5.0F), hit(RayHitType::Point, 5.005F)}, true, 5.005F},
        {{hit(RayHitType::Edge, 5.0F), hit(RayHitType::Point, 5.02F)}, true, 5.0F},
        {{hit(RayHitType::Edge, 5.0F), hit(RayHitType::Edge, 5.001F)}, true, 5.0F},
        {{hit(RayHitType::Surface, 4.0F), hit(RayHitType::Edge, 5.0F)}, true, 5.0F},
        {{hit(RayHitType::Surface, 4.0F), hit(RayHitType::Edge, 5.0F)}, false, 4.0F},
        {{hit(RayHitType::Point, 5.0F), hit(RayHitType::Point, 5.004F), hit(RayHitType::Point, 5.006F)},
         true,
         5.004F},
        {{hit(RayHitType::Surface, 4.0F)}, true, std::nullopt},
        {{}, true, std::nullopt},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto best = MeasureNode::BestOf(cases[i].Hits, cases[i].IgnoreSurfaces);
        // An assertion and not an expectation: it ends the test on a mismatch, so below both
        // optionals hold a value or neither does.
        ASSERT_EQ(best.has_value(), cases[i].Expected.has_value()) << "case " << i;
        if (best) {
            EXPECT_FLOAT_EQ(best->Distance, *cases[i].Expected) << "case " << i;
        }
    }
}

TEST(MeasureNodeTest, TheSnapDisplayKeepsTheNearest200VerticesEdgesAndCirclesBesideTheActiveOne) {
    const interaction::ObjectInfo part(
        model::elements::ElementIdentifier(1, model::elements::ElementSource::ThreeD));
    std::vector<std::shared_ptr<interaction::IRaycastCollider>> colliders;
    // Farthest first, so that the heap has to push out what it kept; a mesh collider is never shown.
    for (int i = 250; i >= 1; --i) {
        colliders.push_back(std::make_shared<interaction::PointRaycastCollider>(
            Vector3(static_cast<float>(i), 0, 0), part, 0));
    }
    auto storage = std::make_shared<model::streaming::MeshStorage>();
    auto mesh = model::streaming::MeshStorage::Mesh::Create(*storage);
    mesh->SetVertices(std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    mesh->SetIndices(std::vector<std::int32_t>{0, 1, 2});
    colliders.push_back(
        std::make_shared<interaction::MeshRaycastCollider>(mesh, part, math::types::Matrix4x4::identity, 0));
    // The loop counts down, so index k holds the point at 250 - k; the mesh follows at index 250.
    const auto active = colliders[249];  // the point at 1
    const auto kept = MeasureNode::NearestCandidates(colliders, active.get(), Vector3::zero);
    ASSERT_EQ(kept.size(), 200u);
    float farthest = 0.0F;
    for (const auto& collider : kept) {
        const auto* point = dynamic_cast<const interaction::PointRaycastCollider*>(collider.get());
        // The cast fails for the mesh collider. One of its corners lies at the reference point, so
        // it would be among the nearest if its kind were accepted.
        ASSERT_NE(point, nullptr);
        EXPECT_NE(collider, active);
        farthest = std::max(farthest, point->Position.x);
    }
    // Without the point at 1 the nearest 200 are those from 2 to 201.
    EXPECT_EQ(farthest, 201.0F) << "the 200 nearest after the active one";
    // Nearest first, the walk stops once 200 are held and the next is farther.
    std::reverse(colliders.begin(), colliders.begin() + 250);
    EXPECT_EQ(MeasureNode::NearestCandidates(colliders, nullptr, Vector3::zero).size(), 200u);
}

TEST_F(MeasuringTest, HandlesDraggedOntoABoxSnapToItsCornersEdgesAndFacesAndMeasureItExactly) {
    // A box 2 x 3 x 6 seen from 10 m in front of it.
    const interaction::ObjectInfo box(
        model::elements::ElementIdentifier(4, model::elements::ElementSource::ThreeD));
    auto manager = std::make_shared<interaction::RaycastManager>();
    BoxRaycaster geometry({0, 0, 0}, {2, 3, 6}, box);
    // The mesh is one collider, so more than twelve means that the detection added at least twelve
    // edges or corners.
    ASSERT_GT(geometry.ColliderCount(), 12u);
    manager->AddRaycaster(&geometry);
    // The controller already exists at this point, so the manager has to be looked up later than
    // its construction.
    core::InstanceLocator::RegisterInstance<interaction::RaycastManager>(manager, false);
    const Vector3 eye(1, 1.5F, -10);
    pose = {eye, {0, 0, 1}, {1, 0, 0}};
    // The height of the view per metre of distance for a 60 degree field of view: 2 * tan(30°),
    // about 1.155, or some 11.5 m at the box's front face.
    const float fovFactor = 2.0F * std::tan(30.0F * 3.14159265F / 180.0F);
    // One whole gesture. The ray runs from the eye through the given point, which is where the
    // pointer aims and not necessarily where the node ends up.
    const auto drag = [&](MeasureNode& node, Vector3 toward) {
        node.BeginDrag();
        node.Drag(Ray(eye, toward - eye), fovFactor);
        node.EndDrag();
    };
    controller->CreateChainedMeasurement();
    const auto segment = Segment(0);
    // While the drag goes on the corner it snapped to is the active hit; the drag's end clears it.
    segment->NodeA()->BeginDrag();
    // The aim is about 3.6 cm from the corner, since the root of 0.02² + 0.03² is 0.036.
    segment->NodeA()->Drag(Ray(eye, Vector3(0.02F, 0.03F, 0) - eye), fovFactor);
    ASSERT_NE(segment->NodeA()->ActiveCollider(), nullptr);
    EXPECT_NE(
        dynamic_cast<const interaction::PointRaycastCollider*>(segment->NodeA()->ActiveCollider().get()),
        nullptr);
    // The corner is drawn as the active hit: one red point overlay at the corner, no line.
    {
        const auto& shown = segment->NodeA()->Visualizers();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown.begin()->first, segment->NodeA()->ActiveCollider());
        const RaycastColliderVisualizer& corner = *shown.begin()->second;
        EXPECT_TRUE(corner.DrawAsActiveHit());
        EXPECT_TRUE(corner.Lines().empty());
        ASSERT_EQ(corner.Points().size(), 1u);
        EXPECT_EQ(corner.Points()[0]->Position(), Vector3(0, 0, 0));
        ASSERT_NE(corner.Points()[0]->Renderer(), nullptr);
        EXPECT_EQ(corner.Points()[0]->Renderer()->Color(), math::types::Color32(255, 0, 0, 255));
    }
    // The pool is shared by the process and may already hold points, so the test compares with a
    // count taken before the release and not with a fixed number.
    const std::size_t pooled = shell::PointRendererWrapper::PooledCount();
    segment->NodeA()->EndDrag();
    EXPECT_EQ(segment->NodeA()->ActiveCollider(), nullptr);
    EXPECT_TRUE(segment->NodeA()->Visualizers().empty()) << "the drag's end takes the snap display away";
    EXPECT_EQ(shell::PointRendererWrapper::PooledCount(), pooled + 1)
        << "and gives its point back to the pool";
    // Aimed a little beside the near corners: the vertices win over the faces and the edges.
    drag(*segment->NodeA(), {0.02F, 0.03F, 0});
    drag(*segment->NodeB(), {1.98F, 2.97F, 0});
    EXPECT_EQ(segment->NodeA()->Position(), Vector3(0, 0, 0));
    EXPECT_EQ(segment->NodeB()->Position(), Vector3(2, 3, 0));
    EXPECT_FALSE(segment->NodeA()->Normal.has_value());
    // Position 0 means that the text starts with the total: 2² + 3² = 13 between the two near
    // corners.
    EXPECT_EQ(segment->ResultView().ResultText.find("<color=#FFFFFFFF>" + M(std::sqrt(13.0)) + "</color>"),
              0u);
    // On the face just inside an edge's middle: the node lies on the edge.
    drag(*segment->NodeB(), {1.99F, 1.5F, 0});
    // The edge fixes x and z, hence the tight tolerances; y can slide along it.
    EXPECT_NEAR(segment->NodeB()->Position().x, 2.0F, 1e-4F) << segment->NodeB()->Position().ToString("F4");
    EXPECT_NEAR(segment->NodeB()->Position().z, 0.0F, 1e-4F);
    EXPECT_NEAR(segment->NodeB()->Position().y, 1.5F, 0.01F);
    // The middle of the face: a surface point with its normal.
    drag(*segment->NodeB(), {1, 1.5F, 0});
    EXPECT_NEAR((segment->NodeB()->Position() - Vector3(1, 1.5F, 0)).magnitude(), 0.0F, 1e-4F);
    ASSERT_TRUE(segment->NodeB()->Normal.has_value());
    // Only the size is checked, so the normal may point to either side of the face.
    EXPECT_NEAR(std::abs(segment->NodeB()->Normal->z), 1.0F, 1e-4F);
    // Beside the box: the node keeps its distance from the camera.
    const float before = (segment->NodeB()->Position() - eye).magnitude();
    // The node was 10 m from the eye. Along the direction (19, 0, 10), of length 21.47, that puts
    // it near (9.85, 1.5, -5.34).
    drag(*segment->NodeB(), {20, 1.5F, 0});
    EXPECT_NEAR((segment->NodeB()->Position() - eye).magnitude(), before, 1e-3F);
    EXPECT_FALSE(segment->NodeB()->Normal.has_value());
    // The box's diagonal: 7 m.
    segment->NodeB()->SetPosition({2, 3, 6});
    // Node A is still at the origin corner, so the length is the root of 4 + 9 + 36 = 49.
    EXPECT_FLOAT_EQ(segment->Distance().magnitude(), 7.0F);
    // 17 is the length of the opening colour tag; the comparison ends right after the total.
    EXPECT_EQ(segment->ResultView().ResultText.substr(0, 17 + M(7).size()), "<color=#FFFFFFFF>" + M(7));
    // The manager holds a plain pointer to a local object and stays registered until TearDown, so
    // the pointer has to be withdrawn before geometry goes out of scope.
    manager->RemoveRaycaster(&geometry);
}

TEST_F(MeasuringTest, ASnapCandidateIsDrawnAsOverlaysInTheColoursOfItsKind) {
    using math::types::Color;
    using math::types::Color32;
    engine::SceneObject* object = engine::SceneObject::Create("Node");
    auto* lines = object->AddComponent<shell::LineRendererHelper>();
    auto* points = object->AddComponent<shell::PointRendererHelper>();
    const interaction::ObjectInfo owner(
        model::elements::ElementIdentifier(4, model::elements::ElementSource::ThreeD));

    // A circle: a closed ring of 64 points at the radius about the normal, and its centre.
    const interaction::CircleRaycastCollider circle({1, 2, 3}, {0, 0, 1}, 0.5F, owner, 0);
    RaycastColliderVisualizer ring(circle, *lines, *points, false);
    ASSERT_EQ(ring.Lines().size(), 1u);
    ASSERT_EQ(ring.Points().size(), 1u);
    EXPECT_EQ(ring.Points()[0]->Position(), Vector3(1, 2, 3));
    EXPECT_TRUE(ring.Lines()[0]->ConnectStartWithEnd());
    EXPECT_EQ(ring.Lines()[0]->LineWidth(), RaycastColliderVisualizer::LineWidth);
    EXPECT_EQ(ring.Points()[0]->Width(), RaycastColliderVisualizer::PointWidth);
    const engine::LineRenderer* rim = ring.Lines()[0]->Renderer();
    ASSERT_NE(rim, nullptr);
    ASSERT_FALSE(rim->positions().empty());
    for (const Vector3& p : rim->positions()) {
        EXPECT_NEAR((p - Vector3(1, 2, 3)).magnitude(), 0.5F, 0.01F);
        EXPECT_NEAR(p.z, 3.0F, 1e-5F);
    }
    EXPECT_EQ(Color32(rim->startColor()), Color32(0, 191, 255, 255));
    EXPECT_EQ(ring.Points()[0]->Renderer()->Color(), Color32(230, 217, 173, 255));
    // The switch recolours the overlays already there: the renderer pointer fetched before it is
    // read again after it.
    ring.SetDrawAsActiveHit(true);
    EXPECT_EQ(Color32(rim->startColor()), Color32(0, 0, 255, 255));
    EXPECT_EQ(ring.Points()[0]->Renderer()->Color(), Color32(255, 0, 0, 255));

    // A centre line takes the points' colours; an ordinary edge the lines'.
    const interaction::EdgeRaycastCollider centre({{0, 0, 0}, {1, 0, 0}}, owner,
                                                  math::DetectionEdgeType::CenterLine, 0);
    RaycastColliderVisualizer axis(centre, *lines, *points, false);
    EXPECT_TRUE(axis.IsCenterline());
    ASSERT_EQ(axis.Lines().size(), 1u);
    EXPECT_TRUE(axis.Points().empty());
    EXPECT_FALSE(axis.Lines()[0]->ConnectStartWithEnd());
    EXPECT_EQ(Color32(axis.Lines()[0]->Renderer()->startColor()), Color32(230, 217, 173, 255));
    // Both visualizers draw through the same helpers: one line each, and the circle's centre as
    // the only point.
    EXPECT_EQ(lines->Count(), 2u);
    EXPECT_EQ(points->Count(), 1u);

    // Disposing gives everything back, once.
    ring.Dispose();
    // The second call must change nothing. If it released a line again, the count below could fall
    // to 0 although the centre line is still drawn.
    ring.Dispose();
    EXPECT_TRUE(ring.Lines().empty());
    EXPECT_TRUE(ring.Points().empty());
    EXPECT_EQ(lines->Count(), 1u);
    EXPECT_EQ(points->Count(), 0u);

    // Two directions are checked because a cross product with a single fixed axis becomes zero
    // when the normal lies along that axis.
    EXPECT_EQ(RaycastColliderVisualizer::Perpendicular({0, 0, -1}), Vector3(1, 0, 0));
    EXPECT_EQ(RaycastColliderVisualizer::Perpendicular({1, 0, 0}), Vector3(0, 1, 0));
}

}  // namespace
}  // namespace qzr::tools
