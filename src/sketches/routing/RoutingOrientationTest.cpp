/*
 * Checks how sections made by extrusion are oriented and which profile ducts receive. The
 * table-driven test starts from one section A - B in a duct or tray system, extrudes step by step
 * from the newest node, and compares the last section's profile with the expected up direction.
 * The remaining tests cover a tray with no section to continue, the copying of the current duct
 * profile, and the profile ducts get when read back. Each test builds its own systems, so no state
 * passes between them.
 */
#include <gtest/gtest.h>

#include "sketches/routing/RoutingSystem.h"

namespace qzr::sketches::routing {
namespace {

using math::types::Quaternion;
using Vector3 = math::types::Vector3;

enum class Discipline { Hvac, Cableways };

std::unique_ptr<BaseRoutingSystem> Make(Discipline discipline) {
    if (discipline == Discipline::Hvac) {
        return std::make_unique<HvacSystem>();
    }
    return std::make_unique<CablewaysSystem>();
}

// The tolerance absorbs the rounding left by chained rotations.
bool Near(const Vector3& a, const Vector3& b) {
    return ApproximatelyEqual(a, b, 1e-4F);
}

std::string Text(const Vector3& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

struct OrientationCase {
    const char* name;
    Discipline discipline;
    // Extrusions one after the other, each from the end of the previous one; the first from A or B of
    // the route A(0, 0, 0) -> B(1, 0, 0).
    bool fromA;
    // Needs at least one entry, because the test reads the last section that was made.
    std::vector<Vector3> deltas;
    // The last section runs to the node it was extruded from.
    bool swapped;
    // Where the profile's up (its local y) points in the scene.
    Vector3 profileUp;
};

class ExtrusionOrientationTest : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(ExtrusionOrientationTest, ANewSectionsProfileTurnsWithTheBendFromTheSectionItContinues) {
    const OrientationCase& c = GetParam();
    auto system = Make(c.discipline);
    RoutingContainer& container = system->Container();
    RoutingNode* a = container.CreateNode({0, 0, 0}).get();
    RoutingNode* b = container.CreateNode({1, 0, 0}).get();
    ASSERT_NE(container.CreateSection(a, b), nullptr);

    RoutingNode* tip = c.fromA ? a : b;
    RoutingSection* last = nullptr;
    for (const Vector3& delta : c.deltas) {
        const RoutingContainerChanges changes = container.ExtrudeNode(tip, delta);
        // Stops the test here if the extrusion did not make exactly one node, as front() below
        // needs an element.
        ASSERT_EQ(changes.NewNodes().size(), 1U) << Text(delta);
        ASSERT_EQ(changes.NewSections().size(), 1U);
        RoutingNode* next = changes.NewNodes().front().get();
        last = changes.NewSections().front().get();
        // Tested after every extrusion, so a case with several deltas expects the same answer at
        // each step.
        EXPECT_EQ(last->FromNode() == next && last->ToNode() == tip, c.swapped);
        EXPECT_TRUE(last->Contains(tip) && last->Contains(next));
        tip = next;
    }
    const Quaternion orientation = last->Orientation();
    EXPECT_GE((orientation * Vector3(1, 0, 0)).x, -1e-5F) << "the profile's x never turns backwards";
    // The section's orientation is applied first, in a frame where the section runs along x, and
    // then x is turned to the real direction. For DuctUp that turn takes (0, 1, 0) to (-1, 0, 0),
    // so the identity orientation meets the expectation. For DuctUpThenSideways the turn from x to
    // z leaves y alone, so the orientation itself has to take y to z, which the turn then carries
    // to (-1, 0, 0).
    const Vector3 up =
        Quaternion::FromToRotation(Vector3(1, 0, 0), last->Direction()) * orientation * Vector3(0, 1, 0);
    EXPECT_TRUE(Near(up, c.profileUp)) << Text(up);
    EXPECT_TRUE(container.Validator().CheckIntegrity(true).IsValid());
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ExtrusionOrientationTest,
    ::testing::Values(
        OrientationCase{"DuctStraightOn", Discipline::Hvac, false, {{1, 0, 0}}, false, {0, 1, 0}},
        OrientationCase{"DuctUp", Discipline::Hvac, false, {{0, 1, 0}}, false, {-1, 0, 0}},
        OrientationCase{"DuctSideways", Discipline::Hvac, false, {{0, 0, 1}}, false, {0, 1, 0}},
        OrientationCase{
            "DuctUpThenSideways", Discipline::Hvac, false, {{0, 1, 0}, {0, 0, 1}}, false, {-1, 0, 0}},
        // Back from the from-node: the new duct runs towards A and is turned over by the half turn.
        OrientationCase{"DuctBackFromItsStart", Discipline::Hvac, true, {{-1, 0, 0}}, true, {0, -1, 0}},
        OrientationCase{"TrayStraightOn", Discipline::Cableways, false, {{1, 0, 0}}, false, {0, 1, 0}},
        OrientationCase{"TrayUp", Discipline::Cableways, false, {{0, 1, 0}}, false, {-1, 0, 0}},
        OrientationCase{"TraySideways", Discipline::Cableways, false, {{0, 0, -1}}, false, {0, 1, 0}},
        OrientationCase{
            "TrayUpThenSideways", Discipline::Cableways, false, {{0, 1, 0}, {0, 0, 1}}, false, {-1, 0, 0}},
        // Back from the from-node: the new tray runs towards A and stays open at the top.
        OrientationCase{"TrayBackFromItsStart", Discipline::Cableways, true, {{-1, 0, 0}}, true, {0, 1, 0}},
        OrientationCase{"TrayDownFromItsStart", Discipline::Cableways, true, {{0, -1, 0}}, true, {-1, 0, 0}}),
    [](const ::testing::TestParamInfo<OrientationCase>& info) { return std::string(info.param.name); });

// With no linked section there is no profile to carry on, so even an upward tray gets no turn, and
// it runs from the lone node to the new one.
TEST(ExtrusionOrientationTest, ATrayExtrudedFromALoneNodeKeepsTheIdentity) {
    CablewaysSystem system;
    RoutingNode* lone = system.Container().CreateNode({0, 0, 0}).get();
    const RoutingContainerChanges changes = system.Container().ExtrudeNode(lone, {0, 1, 0});
    ASSERT_EQ(changes.NewSections().size(), 1U);
    EXPECT_EQ(changes.NewSections().front()->Orientation(), Quaternion::identity);
    EXPECT_EQ(changes.NewSections().front()->FromNode(), lone);
}

TEST(ExtrusionOrientationTest, ADuctSectionTakesACopyOfTheCurrentProfile) {
    HvacSystem system;
    system.SetCurrentProfile({HVACType::Round, 0.4F, 0.4F});
    RoutingContainer& container = system.Container();
    auto* section = dynamic_cast<HvacSection*>(
        container.CreateSection(container.CreateNode({0, 0, 0}).get(), container.CreateNode({1, 0, 0}).get())
            .get());
    ASSERT_NE(section, nullptr);
    // Changing the current profile after the section exists must not reach it: it stays round with
    // size 0.4.
    system.SetCurrentProfile({HVACType::Rectangle, 0.2F, 0.1F});
    EXPECT_EQ(section->Properties.Type, HVACType::Round);
    EXPECT_EQ(section->Properties.Size1, 0.4F);
}

// The two systems hold different profiles, so the result shows which one a read duct takes: the
// rectangle of the reading system, not the round one it was drawn with.
TEST(ExtrusionOrientationTest, ReadDuctsTakeTheCurrentProfileSinceProfilesAreNotSaved) {
    HvacSystem drawn;
    drawn.SetCurrentProfile({HVACType::Round, 0.4F, 0.4F});
    RoutingContainer& container = drawn.Container();
    container.CreateSection(container.CreateNode({0, 0, 0}).get(), container.CreateNode({1, 0, 0}).get());

    HvacSystem read;
    // Has to be set before Deserialize, which makes the ducts.
    read.SetCurrentProfile({HVACType::Rectangle, 0.2F, 0.1F});
    ASSERT_TRUE(
        std::holds_alternative<RoutingContainerChanges>(read.Deserialize(drawn.Serialize(), "ducts")));
    ASSERT_EQ(read.Container().Sections().size(), 1U);
    const auto* duct = dynamic_cast<const HvacSection*>(read.Container().Sections().front().get());
    ASSERT_NE(duct, nullptr);
    EXPECT_EQ(duct->Properties.Type, HVACType::Rectangle);
    EXPECT_EQ(duct->Properties.Size2, 0.1F);
}

}  // namespace
}  // namespace qzr::sketches::routing
