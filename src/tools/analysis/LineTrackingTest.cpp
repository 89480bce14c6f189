#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "testing/core/FrameDriver.h"
#include "tools/analysis/LineTracking.h"

namespace qzr::tools {
namespace {

using math::Circle3D;
using math::Vector3D;
using model::elements::ElementSource;

ElementIdentifier Id(int id) {
    return {id, ElementSource::ThreeD};
}

// Sample pipes: each element is a list of rims; an element's neighbours are those with a rim within half a
// unit of one of its own, as the octree around its bounds would give them.
class SamplePipes final : public ILineTrackingCircleSource {
public:
    std::map<int, std::vector<Circle3D>> Elements;
    int Requests = 0;

    // A straight pipe from a to b: two rims whose normals point out of it.
    void Pipe(int id, Vector3D a, Vector3D b, double radius = 0.1) {
        const Vector3D d = b - a;
        Elements[id] = {Circle3D(a, -d, radius), Circle3D(b, d, radius)};
    }

    core::Routine GetCirclesToCheck(ElementIdentifier element, std::vector<Circle3D>& ownCircles,
                                    LineTrackingNeighbors& neighbors) override {
        ++Requests;
        co_yield nullptr;  // as if the shapes were read first
        const auto own = Elements.find(element.Id());
        if (own == Elements.end()) {
            co_return;
        }
        ownCircles = own->second;
        for (const auto& [id, circles] : Elements) {
            if (id == element.Id()) {
                continue;
            }
            bool near = false;
            for (const Circle3D& a : own->second) {
                for (const Circle3D& b : circles) {
                    near = near || (a.Translation - b.Translation).Magnitude() < 0.5;
                }
            }
            if (near) {
                neighbors[Id(id)] = circles;
            }
        }
    }
    bool HasProceduralPart() const override { return !Elements.empty(); }
};

class LineTrackingTest : public ::testing::Test {
protected:
    void SetUp() override { pipes = std::make_shared<SamplePipes>(); }
    void TearDown() override { LineTrackingArrow::UnregisterTemplate(); }

    LineTrackingController& Controller() {
        if (controller == nullptr) {
            controller = engine::SceneObject::Create("LineTracking")
                             ->AddComponent<LineTrackingController>(
                                 nullptr, [this] { return selected; }, pipes,
                                 LineTrackingController::Services{&state, &executor, {}, {}});
        }
        return *controller;
    }
    // Tracks from `start` as the toggle does, to the end of the search.
    void Track(int start) {
        Controller().StartLineTracking(Id(start), {0, 0, 0}, {0, 0}, 0.0F, true);
        ASSERT_TRUE(frames.RunUntil([this] { return !controller->IsSearching(); }, 10000));
    }
    std::vector<LineTrackingController::ArrowInfo> ArrowsOf(int start) {
        LineTrackingController::ArrowBookkeeping arrows;
        std::vector<Circle3D> own;
        LineTrackingNeighbors neighbors;
        core::RunToCompletion(pipes->GetCirclesToCheck(Id(start), own, neighbors));
        for (const Circle3D& circle : own) {
            core::RunToCompletion(
                Controller().FindVerifiedNeighbors(circle, neighbors, true, false, arrows, true));
        }
        return arrows.createdArrows;
    }
    std::vector<int> AffectedIds() const {
        std::vector<int> ids;
        for (const auto& id : controller->Affected) {
            ids.push_back(id.Id());
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    core::GuiStateHandler state;
    engine::Scene scene;
    core::ExecutionController executor;
    testing::FrameDriver frames{executor};
    std::optional<ElementIdentifier> selected;
    std::shared_ptr<SamplePipes> pipes;
    LineTrackingController* controller = nullptr;
};

TEST_F(LineTrackingTest, TwoRimsConnectWhenTheirCentresMeetOrTheyFormAWeld) {
    const Vector3D z(0, 0, 1);
    const auto turned = [](double degrees) {
        const double r = degrees * 3.14159265358979323846 / 180.0;
        return Vector3D(std::sin(r), 0, std::cos(r));
    };
    const struct {
        const char* name;
        Circle3D own;
        Circle3D neighbor;
        bool connected;
    } cases[] = {
        {"centres 0.0099 apart", Circle3D({0, 0, 0}, z, 0.1), Circle3D({0.0099, 0, 0}, -z, 0.1), true},
        {"centres 0.01 apart", Circle3D({0, 0, 0}, z, 0.1), Circle3D({0.01, 0, 0}, -z, 0.1), false},
        // The neighbour's rim lies along the own normal, closer than the larger radius, 80° turned.
        {"weld at 80 degrees", Circle3D({0, 0, 0}, z, 0.1), Circle3D({0, 0, 0.05}, turned(80), 0.1), true},
        {"weld at 90 degrees", Circle3D({0, 0, 0}, z, 0.1), Circle3D({0, 0, 0.05}, turned(90), 0.1), true},
        {"turned 78 degrees", Circle3D({0, 0, 0}, z, 0.1), Circle3D({0, 0, 0.05}, turned(78), 0.1), false},
        {"turned 92 degrees", Circle3D({0, 0, 0}, z, 0.1), Circle3D({0, 0, 0.05}, turned(92), 0.1), false},
        {"weld too far off", Circle3D({0, 0, 0}, z, 0.1), Circle3D({0, 0, 0.2}, turned(90), 0.1), false},
        {"weld off both normals", Circle3D({0, 0, 0}, z, 0.1), Circle3D({0.03, 0, 0.03}, turned(85), 0.1),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pipes->Elements = {{1, {c.own}}, {2, {c.neighbor}}};
        Track(1);
        EXPECT_EQ(controller->Affected.contains(Id(2)), c.connected);
        EXPECT_EQ(controller->Arrows().size(), c.connected ? 1U : 0U);
    }
}

TEST_F(LineTrackingTest, TheHighlightSpreadsAlongTheWholeLineAndArrowsMarkOnlyTheStartsConnections) {
    // 1 - 2 - 3 (an elbow) - 4, and a pipe 5 that lies near 4 without touching it.
    pipes->Pipe(1, {0, 0, 0}, {1, 0, 0});
    pipes->Pipe(2, {1, 0, 0}, {2, 0, 0});
    pipes->Elements[3] = {Circle3D({2, 0, 0}, {-1, 0, 0}, 0.1), Circle3D({2.3, 0.3, 0}, {0, 1, 0}, 0.1)};
    pipes->Pipe(4, {2.3, 0.3, 0}, {2.3, 1.3, 0});
    pipes->Pipe(5, {2.3, 1.4, 0}, {2.3, 2.4, 0});
    Track(2);
    EXPECT_EQ(AffectedIds(), (std::vector<int>{1, 2, 3, 4}));
    ASSERT_EQ(controller->Arrows().size(), 2U);
    std::vector<int> targets;
    for (const auto& arrow : controller->Arrows()) {
        targets.push_back(arrow->GetComponent<LineTrackingArrow>()->OnClickTarget.Id());
    }
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets, (std::vector<int>{1, 3}));
}

TEST_F(LineTrackingTest, AStraightPipeWithOneConnectionGetsTheExtraArrowAndATwiceTouchingNeighbourOneArrow) {
    pipes->Pipe(1, {0, 0, 0}, {1, 0, 0});
    pipes->Pipe(2, {1, 0, 0}, {2, 0, 0});
    const Vector3D zoom(5, 5, 5);
    Controller().StartLineTracking(Id(1), zoom.ToVector3(), {0, 0}, 0.0F, true);
    ASSERT_TRUE(frames.RunUntil([this] { return !controller->IsSearching(); }, 10000));
    ASSERT_EQ(controller->Arrows().size(), 2U);
    const auto* single = controller->Arrows()[0]->GetComponent<LineTrackingArrow>();
    const auto* extra = controller->Arrows()[1]->GetComponent<LineTrackingArrow>();
    EXPECT_EQ(extra->OnClickTarget, Id(2));
    // The zoom position came in scene axes; the extra arrow stands there (circle axes) and looks back.
    EXPECT_NEAR(extra->Circle->Translation.X, 5.0, 1e-6);
    EXPECT_NEAR((extra->Circle->Rotation - single->Circle->Rotation).Magnitude(), 0.0, 1e-12);
    EXPECT_NEAR(extra->ZoomPosition.x, 1.0F, 1e-6F);

    // A short piece whose both rims touch the same neighbour (a ring) still gets one arrow to it.
    pipes->Elements = {{7, {Circle3D({0, 0, 0}, {-1, 0, 0}, 0.1), Circle3D({0.2, 0, 0}, {1, 0, 0}, 0.1)}},
                       {8, {Circle3D({0, 0, 0}, {1, 0, 0}, 0.1), Circle3D({0.2, 0, 0}, {-1, 0, 0}, 0.1)}}};
    EXPECT_EQ(ArrowsOf(7).size(), 1U);
}

TEST_F(LineTrackingTest,
       AStandardArrowPointsOutOfTheOwnRimTowardsTheNeighbourAndZoomsToTheFurthestContinuingRim) {
    // Start 1 ends at x=1; neighbour 2 is a tee: rim at x=1, a dead end at x=1.5, and a rim at x=3 that
    // continues into pipe 3. The first further rim (x=1.5) is taken, then replaced by the farther one that
    // continues the line.
    pipes->Elements[1] = {Circle3D({0, 0, 0}, {-1, 0, 0}, 0.1), Circle3D({1, 0, 0}, {1, 0, 0}, 0.1)};
    pipes->Elements[2] = {Circle3D({1, 0, 0}, {-1, 0, 0}, 0.1), Circle3D({1.5, 0, 0.3}, {0, 0, 1}, 0.1),
                          Circle3D({3, 0, 0}, {1, 0, 0}, 0.1)};
    pipes->Pipe(3, {3, 0, 0}, {4, 0, 0});
    auto arrows = ArrowsOf(1);
    ASSERT_EQ(arrows.size(), 1U);
    EXPECT_NEAR((arrows[0].ZoomPosition - Vector3D(3, 0, 0)).Magnitude(), 0.0, 1e-12);
    EXPECT_NEAR((arrows[0].Circle.Normal() - Vector3D(1, 0, 0)).Magnitude(), 0.0, 1e-4);

    // Without pipe 3 nothing continues: the first further rim stands.
    pipes->Elements.erase(3);
    arrows = ArrowsOf(1);
    ASSERT_EQ(arrows.size(), 1U);
    EXPECT_NEAR((arrows[0].ZoomPosition - Vector3D(1.5, 0, 0.3)).Magnitude(), 0.0, 1e-12);

    // A cap without a further rim zooms to its own centre, not to the world's origin.
    pipes->Elements[2] = {Circle3D({1, 0, 0}, {-1, 0, 0}, 0.1)};
    arrows = ArrowsOf(1);
    ASSERT_EQ(arrows.size(), 1U);
    EXPECT_NEAR((arrows[0].ZoomPosition - Vector3D(1, 0, 0)).Magnitude(), 0.0, 1e-12);
}

TEST_F(LineTrackingTest, TheArrowDirectionFollowsTheNeighbourSideUnlessTheZoomLiesMoreThanSixtyDegreesOff) {
    const Circle3D own({0, 0, 0}, {0, 0, 1}, 0.1);
    const struct {
        Vector3D cog;
        Vector3D zoom;
        Vector3D expected;
    } cases[] = {
        {{0, 0, 1}, {0, 0, 2}, {0, 0, 1}},
        {{0, 0, -1}, {0, 0, -2}, {0, 0, -1}},
        {{0, 0, 1}, {1, 0, 1.1}, {0, 0, 1}},  // 42 degrees off: the normal stays
        {{0, 0, 1}, {2, 0, 1}, {2, 0, 1}},    // 63 degrees off: straight at the zoom position
    };
    for (const auto& c : cases) {
        const Vector3D d = LineTrackingController::StandardArrowDirection(own, c.cog, c.zoom);
        EXPECT_NEAR((d.Normalized() - c.expected.Normalized()).Magnitude(), 0.0, 1e-4) << c.zoom.ToString();
    }
    // A weld arrow points from the own centre straight at the touching rim's centre and zooms there.
    const Circle3D touching({0, 0, 0.05}, {1, 0, 0}, 0.1);
    const auto weld = LineTrackingController::Get90DegWeldArrowInfo(own, Id(9), touching);
    EXPECT_NEAR((weld.Circle.Normal() - Vector3D(0, 0, 1)).Magnitude(), 0.0, 1e-4);
    EXPECT_NEAR((weld.ZoomPosition - touching.Translation).Magnitude(), 0.0, 1e-12);
}

TEST_F(LineTrackingTest, AnArrowKeepsItsScreenSizePointsAlongItsRimAndTakesOnlyPrimaryClicks) {
    pipes->Pipe(1, {0, 0, 0}, {1, 0, 0});
    pipes->Pipe(2, {1, 0, 0}, {2, 0, 0});
    const Vector3D normal = Vector3D(1, 2, 3).Normalized();
    engine::SceneObject* object =
        Controller().NewArrow({Id(2), Circle3D({1, 2, 3}, normal, 0.1), Vector3D(4, 5, 6)});
    auto* arrow = object->GetComponent<LineTrackingArrow>();
    EXPECT_EQ(arrow->SelectionPriority(), 6U);
    EXPECT_EQ(arrow->ZoomPosition, math::types::Vector3(4, 6, 5));
    const math::types::Vector3 at(1, 3, 2);
    for (const float distance : {20.0F, 40.0F}) {
        arrow->Place(at + math::types::Vector3(distance, 0, 0));
        EXPECT_NEAR(object->transform().localScale().x, distance / 20.0F, 1e-5F);
    }
    EXPECT_NEAR((object->transform().position() - at).magnitude(), 0.0F, 1e-5F);
    // The cone's tip, local -x, turns onto the rim's normal in scene axes.
    const math::types::Vector3 tip = object->transform().rotation() * math::types::Vector3(-1, 0, 0);
    EXPECT_NEAR((tip - math::types::Vector3(normal.X, normal.Z, normal.Y)).magnitude(), 0.0F, 1e-3F);

    interaction::PointerEventData click;
    click.button = 1;
    arrow->OnPointerClick(click);
    EXPECT_FALSE(Controller().IsSearching());
    EXPECT_TRUE(Controller().Affected.empty());
}

TEST_F(LineTrackingTest, AnArrowClickKeepsTheHighlightAndShowsOnlyTheClickedElementsArrows) {
    pipes->Pipe(1, {0, 0, 0}, {1, 0, 0});
    pipes->Pipe(2, {1, 0, 0}, {2, 0, 0});
    pipes->Pipe(3, {2, 0, 0}, {3, 0, 0});
    pipes->Pipe(4, {3, 0, 0}, {4, 0, 0});
    Track(1);
    Controller().StartLineTracking(Id(1), {0, 0, 0}, {0, 0}, 0, true);
    ASSERT_TRUE(frames.RunUntil([this] { return !controller->IsSearching(); }, 10000));
    EXPECT_EQ(AffectedIds(), (std::vector<int>{1, 2, 3, 4}));
    // Clicked on the way to 3 from 2: 1 and 4 stay red, 3's two connections get arrows, nothing spreads.
    pipes->Pipe(5, {4, 0.3, 0}, {5, 0.3, 0});
    Controller().StartLineTracking(Id(3), {2.5F, 0, 0}, {0, 0}, 0.0F, false);
    ASSERT_TRUE(frames.RunUntil([this] { return !controller->IsSearching(); }, 10000));
    EXPECT_EQ(AffectedIds(), (std::vector<int>{1, 2, 3, 4}));
    std::vector<int> targets;
    for (const auto& arrow : controller->Arrows()) {
        targets.push_back(arrow->GetComponent<LineTrackingArrow>()->OnClickTarget.Id());
    }
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets, (std::vector<int>{2, 4}));
}

TEST_F(LineTrackingTest, TheToggleNeedsASelectedModelElementAndSwitchingOffRemovesArrowsAndColourAtOnce) {
    pipes->Pipe(1, {0, 0, 0}, {1, 0, 0});
    pipes->Pipe(2, {1, 0, 0}, {2, 0, 0});
    Controller();
    scene.RunUpdate();  // the controller starts
    EXPECT_FALSE(state.GetValue<bool>(core::ConfigKey::LineTrackingDisabled));
    // An outside write of the other value is put back.
    state.Set(core::ConfigKey::LineTrackingDisabled, core::Value(true));
    EXPECT_FALSE(state.GetValue<bool>(core::ConfigKey::LineTrackingDisabled));

    state.Set(core::ConfigKey::LineTrackingActivation, core::Value(true));
    EXPECT_FALSE(controller->Active());
    EXPECT_FALSE(state.GetValue<bool>(core::ConfigKey::LineTrackingActivation));

    selected = Id(1);
    state.Set(core::ConfigKey::LineTrackingActivation, core::Value(true));
    EXPECT_TRUE(controller->Active());
    ASSERT_TRUE(frames.RunUntil([this] { return !controller->IsSearching(); }, 10000));
    EXPECT_EQ(AffectedIds(), (std::vector<int>{1, 2}));
    EXPECT_FALSE(controller->Arrows().empty());
    state.Set(core::ConfigKey::LineTrackingActivation, core::Value(false));
    EXPECT_FALSE(controller->Active());
    EXPECT_TRUE(controller->Affected.empty());
    EXPECT_TRUE(controller->Arrows().empty());
}

TEST_F(LineTrackingTest, AModelWithoutProceduralPartsCannotBeTracked) {
    Controller();
    scene.RunUpdate();
    EXPECT_TRUE(controller->LineTrackingDisabled());
    EXPECT_TRUE(state.GetValue<bool>(core::ConfigKey::LineTrackingDisabled));
}

}  // namespace
}  // namespace qzr::tools
