/*
 * Checks how a change record merges operations on one element and what its views and text report.
 * A parameterized test replays operations on a single node in a fresh record, adds one more, and
 * compares the remaining operations and the warnings with a table. Plain tests cover the empty
 * record, the order of the filtered views and the merging of whole records. The log keeper is
 * created ahead of the additions, since the warnings are read back from it.
 */
#include "sketches/routing/RoutingContainerChanges.h"

#include <gtest/gtest.h>

#include "sketches/routing/RoutingTestSupport.h"

namespace qzr::sketches::routing {
namespace {

using Type = RoutingOperationType;

// The operations in recorded pass through the same merge as added, so they must form a sequence
// that survives it whole; result is the full list afterwards, not just what added contributed.
struct MergeCase {
    const char* name;
    std::vector<Type> recorded;
    Type added;
    std::vector<Type> result;
    bool warns;
};

class MergeRuleTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeRuleTest, AnOperationAddedToAnElementFollowsTheMergeTable) {
    const MergeCase& c = GetParam();
    testing::ScopedKeptLog log;
    auto node = std::make_shared<RoutingNode>(math::types::Vector3::zero);
    RoutingContainerChanges changes;
    for (Type type : c.recorded) {
        changes.AddElement(type, node);
    }
    changes.AddElement(c.added, node);
    std::vector<Type> types;
    for (const auto& operation : changes.Operations()) {
        EXPECT_EQ(operation.Element.get(), node.get());
        types.push_back(operation.Type);
    }
    EXPECT_EQ(types, c.result);
    EXPECT_EQ(log->Warnings.size(), c.warns ? 1U : 0U);
    if (c.warns) {
        EXPECT_EQ(
            log->Warnings.front(),
            "Routing element marked for deletion should not have any other operation: " + node->ToString());
    }
}

// Three outcomes appear: a kind already recorded is not repeated, a further kind is appended, and
// after Deleted another kind is dropped with a warning. The name becomes part of the test's name,
// so it must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Table, MergeRuleTest,
    ::testing::Values(
        MergeCase{"NothingNew", {}, Type::New, {Type::New}, false},
        MergeCase{"NothingDeleted", {}, Type::Deleted, {Type::Deleted}, false},
        MergeCase{"NewNew", {Type::New}, Type::New, {Type::New}, false},
        MergeCase{"NewChanged", {Type::New}, Type::Changed, {Type::New, Type::Changed}, false},
        MergeCase{"NewDeleted", {Type::New}, Type::Deleted, {Type::New, Type::Deleted}, false},
        MergeCase{"ChangedNew", {Type::Changed}, Type::New, {Type::Changed, Type::New}, false},
        MergeCase{"ChangedDeleted", {Type::Changed}, Type::Deleted, {Type::Changed, Type::Deleted}, false},
        MergeCase{"DeletedDeleted", {Type::Deleted}, Type::Deleted, {Type::Deleted}, false},
        MergeCase{"DeletedNew", {Type::Deleted}, Type::New, {Type::Deleted}, true},
        MergeCase{"DeletedChanged", {Type::Deleted}, Type::Changed, {Type::Deleted}, true},
        MergeCase{"NewChangedDeleted",
                  {Type::New, Type::Changed},
                  Type::Deleted,
                  {Type::New, Type::Changed, Type::Deleted},
                  false}),
    [](const ::testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

TEST(RoutingContainerChangesTest, AnEmptyRecordIsNotValidAndCountsNothing) {
    RoutingContainerChanges changes;
    EXPECT_FALSE(changes.IsValid());
    EXPECT_TRUE(changes.NewNodes().empty());
    EXPECT_TRUE(changes.DeletedGroups().empty());
    EXPECT_EQ(changes.ToString(), "Nodes: + 0; - 0; * 0Sections: + 0; - 0; * 0");
}

TEST(RoutingContainerChangesTest, ViewsKeepRecordOrderAndKindAndTheTextCountsThem) {
    auto a = std::make_shared<RoutingNode>(math::types::Vector3::zero);
    auto b = std::make_shared<RoutingNode>(math::types::Vector3::right);
    auto section = std::make_shared<RoutingSection>(a, b);
    auto group = std::make_shared<RoutingGroup>("Run");
    RoutingContainerChanges changes;
    changes.AddNew(b);
    changes.AddNew(group);
    changes.AddNew(section);
    changes.AddNew(a);
    changes.AddChanged(a);
    EXPECT_TRUE(changes.IsValid());
    ASSERT_EQ(changes.NewNodes().size(), 2U);
    EXPECT_EQ(changes.NewNodes()[0], b);
    EXPECT_EQ(changes.NewNodes()[1], a);
    EXPECT_EQ(changes.NewSections().size(), 1U);
    // The group appears in no count of the text, and node a counts twice, as new and as changed.
    EXPECT_EQ(changes.ToString(), "Nodes: + 2; - 0; * 1Sections: + 1; - 0; * 0");
}

TEST(RoutingContainerChangesTest, MergingRecordsFollowsTheRuleAndARecordIntoItselfAddsNothing) {
    testing::ScopedKeptLog log;
    auto node = std::make_shared<RoutingNode>(math::types::Vector3::zero);
    auto twin = std::make_shared<RoutingNode>(math::types::Vector3::zero);
    // Equal ids on two objects show whether elements are matched by id or by object.
    twin->SetId(node->Id());
    RoutingContainerChanges changed;
    changed.AddChanged(node);
    RoutingContainerChanges deleted;
    deleted.AddDeleted(node);
    deleted.AddDeleted(twin);

    // A copy, because changed is merged again below in the opposite order.
    RoutingContainerChanges first = changed;
    first.AddChanges(deleted);
    ASSERT_EQ(first.Operations().size(), 3U);
    EXPECT_EQ(first.Operations()[1].Type, Type::Deleted);
    EXPECT_EQ(first.Operations()[2].Element, twin) << "the same id is another element";

    // Here the deletion comes first, so the change of the node is dropped with the single warning
    // of the whole test; the merge above gave none.
    deleted.AddChanges(changed);
    EXPECT_EQ(deleted.Operations().size(), 2U);
    EXPECT_EQ(log->Warnings.size(), 1U);

    // Source and target are the same list, so the merge must not repeat its entries.
    first.AddChanges(first);
    EXPECT_EQ(first.Operations().size(), 3U);
}

}  // namespace
}  // namespace qzr::sketches::routing
