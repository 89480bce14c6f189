/*
 * Checks the manager and the systems it makes, from creation through to the elements inside their
 * containers. The first tests drive the manager with kinds, numbers, types and repeated deletion,
 * reading results from its lists and from a log that keeps warnings. A parameterised test then
 * runs the same group, limit and branching checks on the HVAC and cableways disciplines. The last
 * ones build systems directly to check the concrete classes of their parts, how a profile reaches
 * new sections, and the outline of a tray.
 */
#include "sketches/routing/RoutingSystemManager.h"

#include <gtest/gtest.h>

#include <type_traits>

#include "sketches/routing/RoutingTestSupport.h"

namespace qzr::sketches::routing {
namespace {

TEST(RoutingSystemManagerTest, SystemsAreCreatedByKindAndByTypeAndNoneForAnyOther) {
    testing::KeptLog log;
    RoutingSystemManager manager(log);
    EXPECT_NE(std::dynamic_pointer_cast<HvacSystem>(manager.CreateSystem(1)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<CablewaysSystem>(manager.CreateSystem(2)), nullptr);
    EXPECT_NE(
        std::dynamic_pointer_cast<HvacSystem>(manager.CreateSystem(std::type_index(typeid(HvacSystem)))),
        nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<CablewaysSystem>(
                  manager.CreateSystem(std::type_index(typeid(CablewaysSystem)))),
              nullptr);
    EXPECT_EQ(manager.CreateSystem(3), nullptr);
    EXPECT_EQ(manager.CreateSystem(-1), nullptr);
    // No piping function was given to this manager, so int has only the HVAC and cableways types
    // to match, and matches neither.
    EXPECT_EQ(manager.CreateSystem(std::type_index(typeid(int))), nullptr);
    // One system by number and one by type; the refused requests added nothing to either list.
    EXPECT_EQ(manager.HvacSystems().size(), 2U);
    EXPECT_EQ(manager.CablewaysSystems().size(), 2U);
}

TEST(RoutingSystemManagerTest, DeletingASystemTwiceWarnsTheSecondTime) {
    testing::KeptLog log;
    RoutingSystemManager manager(log);
    // This pointer keeps the system alive after the manager drops it, so the second deletion can
    // still read its name for the warning.
    const auto system = manager.CreateHvacSystem();
    EXPECT_TRUE(manager.DeleteSystem(system.get()));
    EXPECT_TRUE(manager.HvacSystems().empty());
    EXPECT_TRUE(log.Warnings.empty());
    EXPECT_FALSE(manager.DeleteSystem(system.get()));
    EXPECT_FALSE(manager.DeleteSystem(nullptr));
    // The null deletion logs the bare prefix, which is why the second text ends after the colon
    // and space.
    EXPECT_EQ(log.Warnings, (std::vector<std::string>{"Routing system not found: HvacSystem",
                                                      "Routing system not found: "}));
}

// One row of the table: the kind to create, the names its first two unnamed groups get, its
// section limit per node, and whether a third section may leave the middle of a straight run.
struct DisciplineCase {
    const char* name;
    RoutingSystemManager::RoutingSystem kind;
    const char* firstGroup;
    const char* secondGroup;
    std::size_t maxSections;
    bool branches;
};

class DisciplineTest : public ::testing::TestWithParam<DisciplineCase> {};

TEST_P(DisciplineTest, ADisciplineNamesItsGroupsFromZeroAndLimitsItsNodes) {
    const DisciplineCase& c = GetParam();
    testing::KeptLog log;
    RoutingSystemManager manager(log);
    const auto system = manager.CreateSystem(c.kind);
    ASSERT_NE(system, nullptr);
    RoutingContainer& container = system->Container();
    EXPECT_EQ(system->Validator().MaxSectionsPerNode(), static_cast<int>(c.maxSections));
    EXPECT_FALSE(system->Validator().SupportsDiagonalSections());
    EXPECT_EQ(container.CreateGroup()->Name(), c.firstGroup);
    EXPECT_EQ(container.CreateGroup()->Name(), c.secondGroup);
    // A name that is passed in is used as it stands, without a number.
    EXPECT_EQ(container.CreateGroup("Supply")->Name(), "Supply");
    auto* node = container.CreateNode({0, 0, 0}, math::types::Bounds({0, 0, 0}, {0.1F, 0.1F, 0.1F})).get();
    EXPECT_FALSE(node->Collider()) << "the disciplines keep no colliders";

    // A branch off the middle of a straight run.
    auto* left = container.CreateNode({-1, 0, 0}).get();
    auto* right = container.CreateNode({1, 0, 0}).get();
    container.CreateSection(left, node);
    container.CreateSection(node, right);
    // The node already has two sections here. HVAC's limit of 6 leaves room for a third, so the
    // count becomes 3; the cableways limit of 2 is reached, so the extrusion is refused and the
    // count stays 2.
    const auto branch = container.ExtrudeNode(node, {0, 1, 0});
    EXPECT_EQ(branch.IsValid(), c.branches);
    EXPECT_EQ(container.LinkedCount(node), c.branches ? 3U : 2U);
}

// Piping has no row because the manager under test gets no piping function and would return null.
// The lambda puts the row's name into the test name, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, DisciplineTest,
    ::testing::Values(DisciplineCase{"Hvac", RoutingSystemManager::RoutingSystem::Hvac, "HVAC (0)",
                                     "HVAC (1)", 6, true},
                      DisciplineCase{"Cableways", RoutingSystemManager::RoutingSystem::Cableways,
                                     "Cableways (0)", "Cableways (1)", 2, false}),
    [](const ::testing::TestParamInfo<DisciplineCase>& info) { return std::string(info.param.name); });

// The discipline's strategy, validator and factory are the ones its system was made with: new elements are
// of the discipline's kinds and new sections take the strategy's current profile.
template <typename System, typename Strategy, typename Validator, typename Node, typename Section,
          typename Group>
void ExpectDisciplineParts(System& system) {
    RoutingContainer& container = system.Container();
    auto* strategy = dynamic_cast<Strategy*>(&container.Strategy());
    // Strategy is dereferenced below, so a mismatch has to stop here. A fatal assertion leaves
    // just this helper, and the calling test goes on to its next system.
    ASSERT_NE(strategy, nullptr);
    EXPECT_NE(dynamic_cast<Validator*>(&system.Validator()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<Group>(container.CreateGroup()), nullptr);
    auto* from = container.CreateNode({0, 0, 0}).get();
    auto* to = container.CreateNode({2, 0, 0}).get();
    EXPECT_NE(dynamic_cast<Node*>(from), nullptr);
    auto* section = dynamic_cast<Section*>(container.CreateSection(from, to).get());
    ASSERT_NE(section, nullptr);
    // The branch is chosen at compile time because the two section types are read through
    // different members; an ordinary if would have to compile both for each system.
    if constexpr (std::is_same_v<System, HvacSystem>) {
        EXPECT_EQ(section->Properties.Size1, strategy->CurrentProfile.Size1);
        EXPECT_EQ(section->Properties.Type, HVACType::Round);
    } else {
        EXPECT_EQ(section->Profile, strategy->CurrentProfile) << "a tray shares the current profile";
    }
}

TEST(RoutingSystemManagerTest, EachDisciplineMakesItsOwnElementsWithItsStrategysProfile) {
    HvacSystem ducts;
    // The profile is set before the helper creates its section, since a new section takes the
    // profile current at that moment.
    ducts.SetCurrentProfile(HVACProfile{HVACType::Round, 0.4F, 0.4F});
    ExpectDisciplineParts<HvacSystem, HvacStrategy, HvacValidator, HvacNode, HvacSection, HvacGroup>(ducts);
    CablewaysSystem trays;
    trays.SetCurrentProfile(std::make_shared<CablewayProfile>(0.5F, 0.1F, 0.01F));
    ExpectDisciplineParts<CablewaysSystem, CablewaysStrategy, CablewaysValidator, CablewaysNode,
                          CablewaysSection, CablewaysGroup>(trays);
}

TEST(RoutingSystemManagerTest, ANewCablewaysSystemsTrayIsOpenAtTheTop) {
    CablewaysSystem system;
    const CablewayProfile& profile = *system.CurrentProfile();
    EXPECT_FLOAT_EQ(profile.Width, 0.3F);
    EXPECT_FLOAT_EQ(profile.Depth, 0.07F);
    EXPECT_FLOAT_EQ(profile.Thickness, 0.005F);
    // With width 2, depth 1 and thickness 0.25 the outer corners lie at x = 1 and y = 0.5 either
    // side of zero. The inner walls lie at 1 - 0.25 = 0.75 and the inner floor at -0.5 + 0.25 =
    // -0.25. These numbers are exact in binary, so no rounding blurs the comparison.
    const CablewayProfile tray(2.0F, 1.0F, 0.25F);
    // The outline runs down the outer left side, along the bottom and up the right, then back
    // along the inside. No edge joins the two inner top corners, which leaves the top open.
    const std::vector<std::pair<double, double>> expected{
        {-1, 0.5}, {-1, -0.5}, {1, -0.5}, {1, 0.5}, {0.75, 0.5}, {0.75, -0.25}, {-0.75, -0.25}, {-0.75, 0.5}};
    // The loop indexes both lists by the expected size, so a shorter outline must stop the test
    // first.
    ASSERT_EQ(tray.Profile.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_DOUBLE_EQ(tray.Profile[i].X, expected[i].first) << i;
        EXPECT_DOUBLE_EQ(tray.Profile[i].Y, expected[i].second) << i;
    }
}

}  // namespace
}  // namespace qzr::sketches::routing
