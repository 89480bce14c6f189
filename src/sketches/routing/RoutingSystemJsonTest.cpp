/*
 * Checks the saved text of duct and tray systems from both sides: what is written restores to the
 * same system and the same bytes, and what cannot be read changes nothing. Most tests draw a small
 * system, serialize it, restore the text or an edited copy, and compare the container or the list
 * of changes. Some texts also go through jq, so that names, order and values are judged by a
 * reader other than Parse. Broken texts are made by replacing short pieces of valid ones, so those
 * edits depend on the exact compact layout.
 */
#include "sketches/routing/RoutingSystemJson.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "sketches/routing/RoutingSystem.h"
#include "sketches/routing/RoutingTestSupport.h"
#include "testing/base/RunCommand.h"

namespace qzr::sketches::routing {
namespace {

using Type = RoutingOperationType;

// An L of three nodes in a named run, a second run of one section, and a node of its own, without a group.
void Draw(BaseRoutingSystem& system) {
    // The order of creation fixes the indexes the tests use: a to e are nodes 0 to 4, the lone
    // node is 5, and the sections are a-b, b-c and d-e.
    RoutingContainer& container = system.Container();
    auto* a = container.CreateNode({0, 0, 0}).get();
    auto* b = container.CreateNode({1.5F, 0, 0}).get();
    auto* c = container.CreateNode({1.5F, 2, 0}).get();
    auto* d = container.CreateNode({5, 0, 3}).get();
    auto* e = container.CreateNode({5, 0, 4.25F}).get();
    container.CreateNode({9, 9, 9});
    // The quotes in the name make the text depend on JSON escaping.
    auto run = container.CreateGroup("Supply \"A\"");
    container.CreateSection(a, b, std::nullopt, run);
    // A quarter turn about z, so that the round trip has a component that is not a whole number to
    // preserve.
    container.CreateSection(b, c, std::nullopt, run)->SetOrientation({0, 0, 0.7071068F, 0.7071068F});
    // No group is passed, yet the section has one afterwards, which its nodes join below. That
    // makes the second of the system's two groups.
    auto* other = container.CreateSection(d, e).get();
    for (RoutingNode* node : {a, b, c}) {
        container.Shared(node)->SetGroup(run);
    }
    for (RoutingNode* node : {d, e}) {
        container.Shared(node)->SetGroup(other->GroupShared());
    }
}

// What jq prints for the filter over the text, read from a file as any other program would; status gets
// jq's exit status.
std::string Jq(const std::string& text, const std::string& filter, int& status) {
    // The process id in the name keeps test processes running side by side from overwriting each
    // other's file.
    const auto path =
        std::filesystem::temp_directory_path() / ("routing-" + std::to_string(::getpid()) + ".json");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before jq opens it.
    std::ofstream(path, std::ios::binary) << text;
    // The filter is put between single quotes for the shell, so it must not contain one itself.
    std::string output = qzr::testing::RunCommand("jq -r '" + filter + "' " + path.string(), status);
    std::filesystem::remove(path);
    return output;
}

// Gives an empty text for a success, so it can be used as an assertion message whichever
// alternative the result holds.
std::string Text(const std::variant<RoutingContainerChanges, std::string>& result) {
    const auto* error = std::get_if<std::string>(&result);
    return error != nullptr ? *error : std::string();
}

TEST(RoutingSystemJsonTest, WhatIsWrittenReadsBackIntoAFreshSystemAndWritesTheSameBytes) {
    HvacSystem drawn;
    Draw(drawn);
    const std::string text = drawn.Serialize();

    HvacSystem restored;
    const auto result = restored.Deserialize(text, "route.json");
    ASSERT_TRUE(std::holds_alternative<RoutingContainerChanges>(result)) << Text(result);
    // Comparing the whole text covers each written field and the order of the lists; the checks
    // below look at the restored objects themselves.
    EXPECT_EQ(restored.Serialize(), text);
    const RoutingContainer& container = restored.Container();
    ASSERT_EQ(container.Sections().size(), 3U);
    // Exact equality is meant: the written digits must give back the very same float.
    EXPECT_EQ(container.Sections()[1]->Orientation().z, 0.7071068F);
    EXPECT_EQ(container.Sections()[0]->Group()->Name(), "Supply \"A\"");
    EXPECT_EQ(container.Sections()[0]->Id(), drawn.Container().Sections()[0]->Id());
    EXPECT_EQ(container.Nodes()[5]->Group(), nullptr);
    // Node 1 is the corner of the L, where the sections a-b and b-c meet.
    EXPECT_EQ(container.GetLinked(container.Nodes()[1].get()).size(), 2U);
    // Node 4's height along the scene's z is written as Y, so this shows that the axes are swapped
    // back on reading.
    EXPECT_EQ(container.Nodes()[4]->Position().z, 4.25F);
}

TEST(RoutingSystemJsonTest, AnIndependentReaderFindsTheFieldsUnderTheirNames) {
    HvacSystem system;
    Draw(system);
    int status = 0;
    // jq prints one result per line and texts without quotes, so the blank line in the expected
    // output is the lone node's group. keys_unsorted keeps the order of the text, which makes the
    // last line a check of the field order.
    const std::string output =
        Jq(system.Serialize(),
           ".Groups[0].Name, (.Nodes | length), .Nodes[4].Position.X, .Nodes[4].Position.Y, "
           ".Nodes[4].Position.Z, "
           ".Nodes[5].Group.Value, .Sections[1].Orientation.w, .Sections[0].FromNode.Value == "
           ".Nodes[0].Id.Value, "
           ".Sections[0].Group.Value == .Groups[0].Id.Value, (.Nodes[0] | keys_unsorted | join(\",\"))",
           status);
    ASSERT_EQ(status, 0) << output;
    // Engineering coordinates are z up: the scene's z is their y.
    EXPECT_EQ(
        output,
        "Supply \"A\"\n6\n5\n4.25\n0\n\n0.7071068286895752\ntrue\ntrue\nId,Group,Position,Orientation\n");
}

TEST(RoutingSystemJsonTest, RestoringWhatWasJustWrittenChangesEveryElementAndMakesOrDeletesNone) {
    HvacSystem system;
    Draw(system);
    const RoutingContainer& container = system.Container();
    // Held across the restore, to show that it updates the existing objects instead of replacing
    // them.
    const auto* first = container.Nodes().front().get();
    const auto result = system.Deserialize(system.Serialize(), "undo");
    const auto& changes = std::get<RoutingContainerChanges>(result);
    // One operation per element: 2 groups, 6 nodes and 3 sections make 11, even though no value
    // differs.
    EXPECT_EQ(changes.Operations().size(),
              container.Groups().size() + container.Nodes().size() + container.Sections().size());
    for (const auto& operation : changes.Operations()) {
        EXPECT_EQ(operation.Type, Type::Changed);
    }
    EXPECT_EQ(container.Nodes().front().get(), first) << "elements keep their objects";
}

// A member given the group it already has keeps its place in the group's list, also when a restore sets
// every group again: the run's nodes stay in the order they joined it, not the record's.
TEST(RoutingSystemJsonTest, SettingTheSameGroupAgainKeepsEachMembersPlace) {
    HvacSystem system;
    RoutingContainer& container = system.Container();
    auto a = container.CreateNode({0, 0, 0});
    auto b = container.CreateNode({1, 0, 0});
    auto c = container.CreateNode({2, 0, 0});
    auto run = container.CreateGroup("Run");
    container.CreateSection(a.get(), b.get(), std::nullopt, run);
    container.CreateSection(b.get(), c.get(), std::nullopt, run);
    // The nodes join as c, a, b while the container and the record list them as a, b, c, so the
    // two orders can be told apart.
    for (const auto& node : {c, a, b}) {
        node->SetGroup(run);
    }
    const std::vector<RoutingNode*> joined{c.get(), a.get(), b.get()};
    // Leaving and joining again would move a to the end and give c, b, a.
    a->SetGroup(run);
    EXPECT_EQ(run->Nodes(), joined);
    ASSERT_TRUE(
        std::holds_alternative<RoutingContainerChanges>(system.Deserialize(system.Serialize(), "undo")));
    EXPECT_EQ(run->Nodes(), joined);
    // The restore sets the sections' group again too, and must not list them twice.
    EXPECT_EQ(run->Sections().size(), 2U);
}

// A record that keeps some of a node's sections and drops the others: what stays keeps its order in the
// container, at the node and in its run, and what goes is gone from all of them.
TEST(RoutingSystemJsonTest, ARecordThatDropsSomeSectionsLeavesTheOthersInTheirOrder) {
    HvacSystem system;
    RoutingContainer& container = system.Container();
    auto centre = container.CreateNode({0, 0, 0});
    auto run = container.CreateGroup("Star");
    centre->SetGroup(run);
    // Shares ownership of the sections, so the dropped ones can still be asked for their nodes
    // after the restore.
    std::vector<std::shared_ptr<RoutingSection>> sections;
    for (int i = 1; i <= 6; ++i) {
        auto leaf = container.CreateNode({static_cast<float>(i), 0, static_cast<float>(i % 2)});
        leaf->SetGroup(run);
        sections.push_back(container.CreateSection(centre.get(), leaf.get(), std::nullopt, run));
    }
    // The record is taken straight from the container, so this test involves no JSON text.
    RoutingSystemJSON record = RoutingSystemJSON::FromContainer(container.Iterator());
    // Sections 0, 2 and 5 stay; their leaves and the others' leaves stay too.
    record.Sections = {record.Sections[0], record.Sections[2], record.Sections[5]};
    // Sections 1, 3 and 4 are missing from the record and are the three to be deleted.
    const auto changes = container.RestoreState(record, std::nullopt);
    EXPECT_EQ(changes.DeletedSections().size(), 3U);
    const std::vector<RoutingSection*> kept{sections[0].get(), sections[2].get(), sections[5].get()};
    // The same order is expected in three lists: at the node, in the run and in the container.
    EXPECT_EQ(container.GetLinked(centre.get()), kept);
    EXPECT_EQ(run->Sections(), kept);
    ASSERT_EQ(container.Sections().size(), 3U);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(container.Sections()[i].get(), kept[i]);
    }
    // The dropped section's leaf stays in the container but has no section left.
    EXPECT_TRUE(container.GetLinked(sections[1]->ToNode()).empty());
    // The centre and its six leaves.
    EXPECT_EQ(container.Nodes().size(), 7U);
}

TEST(RoutingSystemJsonTest, AnEmptyRecordRemovesSectionsThenNodesThenGroups) {
    HvacSystem system;
    Draw(system);
    const auto result = system.Deserialize(R"({"Groups":[],"Nodes":[],"Sections":[]})", "empty");
    const auto& changes = std::get<RoutingContainerChanges>(result);
    // Three sections, six nodes and two groups, 11 operations in all.
    ASSERT_EQ(changes.Operations().size(), 3U + 6U + 2U);
    for (std::size_t i = 0; i < changes.Operations().size(); ++i) {
        const auto kind = changes.Operations()[i].Element->ElementKind();
        // Operations 0 to 2 are sections, 3 to 8 nodes, and 9 and 10 groups: an element goes
        // before those it refers to.
        EXPECT_EQ(kind, i < 3 ? IRoutingElement::Kind::Section
                              : (i < 9 ? IRoutingElement::Kind::Node : IRoutingElement::Kind::Group))
            << i;
        EXPECT_EQ(changes.Operations()[i].Type, Type::Deleted);
    }
    EXPECT_TRUE(system.Container().Nodes().empty());
    EXPECT_TRUE(system.Container().Groups().empty());
    EXPECT_FALSE(std::get<RoutingContainerChanges>(system.Deserialize("", "none")).IsValid());
}

TEST(RoutingSystemJsonTest, ARecordThatRenamesAGroupRenamesTheSameObject) {
    HvacSystem system;
    Draw(system);
    // A plain pointer is kept to show that the name changes on the same object.
    RoutingGroup* run = system.Container().Groups()[0].get();
    std::string text = system.Serialize();
    // The quotes are escaped in the text, which makes the name 12 characters long there. The
    // identifier is left alone, so the restore can match the group by it.
    text.replace(text.find("Supply \\\"A\\\""), 12, "Return");
    const auto result = system.Deserialize(text, "rename");
    const auto& changes = std::get<RoutingContainerChanges>(result);
    EXPECT_EQ(run->Name(), "Return");
    EXPECT_TRUE(changes.Has(Type::Changed, run));
}

// The name becomes the last part of the test's name, and the error is a piece that the message
// must contain, not the whole message.
struct BrokenCase {
    const char* name;
    std::string text;
    std::string error;
};

class BrokenRecordTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenRecordTest, ARecordThatCannotBeReadLeavesTheSystemAsItWasAndSaysWhy) {
    const BrokenCase& c = GetParam();
    HvacSystem system;
    Draw(system);
    const std::string before = system.Serialize();
    // Compared as well as the text, so that changes made and then undone would show up too.
    const auto revision = system.Container().Revision();
    std::string text = c.text;
    // An empty text in the table is a mark for a case that needs the drawn system's own
    // identifiers, which the table cannot know.
    if (text.empty()) {
        // The system's own record with its last section's to-node replaced by an unknown one.
        text = before;
        // The search runs from the end to reach the last section. The searched piece is 19
        // characters long, so the position lands on the first character of the identifier, and the
        // 36 characters replaced below are the whole of it.
        const auto at = text.rfind("\"ToNode\":{\"Value\":\"") + 19;
        text.replace(at, 36, "00000000-0000-0000-0000-000000000001");
    }
    const auto result = system.Deserialize(text, "/plans/route.json");
    ASSERT_TRUE(std::holds_alternative<std::string>(result));
    // Finding the prefix at position 0 means that the message starts with the source name.
    EXPECT_EQ(std::get<std::string>(result).rfind("/plans/route.json: ", 0), 0U)
        << std::get<std::string>(result);
    EXPECT_NE(std::get<std::string>(result).find(c.error), std::string::npos)
        << std::get<std::string>(result);
    EXPECT_EQ(system.Serialize(), before);
    EXPECT_EQ(system.Container().Revision(), revision);
}

const std::string kGroup = R"({"Id":{"Value":"11111111-1111-1111-1111-111111111111"},"Name":"Run"})";
// The node refers to kGroup's identifier, so it is valid beside kGroup and names an unknown group
// without it. The table edits it by searching for pieces such as "X":0, so its spelling and
// spacing matter.
const std::string kNode1 =
    R"({"Id":{"Value":"22222222-2222-2222-2222-222222222222"},"Group":{"Value":"11111111-1111-1111-1111-111111111111"},"Position":{"X":0,"Y":0,"Z":0},"Orientation":{"x":0,"y":0,"z":0,"w":1}})";

// The number cases fail at different stages: 1e378 is beyond a double and stops the parser, while
// 1e39 and -4e38 parse but are beyond a float's limit of about 3.4e38. TooDeep has 40 levels
// against the 16 allowed. The edited nodes are copies, because replace changes its text in place.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenRecordTest,
    ::testing::Values(
        BrokenCase{"NotJson", "{\"Groups\":[", "not JSON"},
        BrokenCase{"NotAnObject", "[1,2]", "is not an object"},
        BrokenCase{"NumberBeyondADouble",
                   "{\"Groups\":[" + kGroup + "],\"Nodes\":[" +
                       std::string(kNode1).replace(kNode1.find("\"X\":0"), 5, "\"X\":1e378") +
                       "],\"Sections\":[]}",
                   "not JSON"},
        BrokenCase{"NoNodes", R"({"Groups":[],"Sections":[]})", "has no \"Nodes\""},
        BrokenCase{"TooDeep", std::string(40, '[') + std::string(40, ']'), "nested deeper than 16"},
        BrokenCase{"BadIdentifier",
                   R"({"Groups":[{"Id":{"Value":"not-a-guid"},"Name":"Run"}],"Nodes":[],"Sections":[]})",
                   "group 0 \"Id\" is not an identifier"},
        BrokenCase{"RepeatedIdentifier",
                   "{\"Groups\":[" + kGroup + "," + kGroup + "],\"Nodes\":[],\"Sections\":[]}",
                   "group 1 repeats the identifier"},
        BrokenCase{"UnknownGroup", "{\"Groups\":[],\"Nodes\":[" + kNode1 + "],\"Sections\":[]}",
                   "node 0 names a group that is not in the record"},
        BrokenCase{"PositionNotANumber",
                   "{\"Groups\":[" + kGroup + "],\"Nodes\":[" +
                       std::string(kNode1).replace(kNode1.find("\"X\":0"), 5, "\"X\":\"0\"") +
                       "],\"Sections\":[]}",
                   "node 0 \"Position\" \"X\" is not a number"},
        // Beyond single precision: the node would be written back with a null position.
        BrokenCase{"PositionOutOfRange",
                   "{\"Groups\":[" + kGroup + "],\"Nodes\":[" +
                       std::string(kNode1).replace(kNode1.find("\"Y\":0"), 5, "\"Y\":1e39") +
                       "],\"Sections\":[]}",
                   "node 0 \"Position\" \"Y\" is out of range"},
        BrokenCase{"RotationOutOfRange",
                   "{\"Groups\":[" + kGroup + "],\"Nodes\":[" +
                       std::string(kNode1).replace(kNode1.find("\"w\":1"), 5, "\"w\":-4e38") +
                       "],\"Sections\":[]}",
                   "node 0 \"Orientation\" \"w\" is out of range"},
        BrokenCase{"LastSectionsNodeUnknown", "", "section 2 names a node that is not in the record"}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

TEST(RoutingSystemJsonTest, ATextLargerThanARoutingSystemMayBeIsRefusedBeforeItIsRead) {
    // One byte over the limit. Blanks alone are not JSON either, so the message about size shows
    // that this check comes before the parser.
    const std::string text(RoutingSystemJSON::MaxTextSize + 1, ' ');
    const auto result = RoutingSystemJSON::Parse(text, "huge.json");
    ASSERT_TRUE(std::holds_alternative<std::string>(result));
    EXPECT_EQ(std::get<std::string>(result).rfind("huge.json: the routing system is ", 0), 0U);
}

TEST(RoutingSystemJsonTest, WithAnAnchorSavedPositionsAreSceneOffsetsFromIt) {
    HvacSystem system;
    // The replaced piece, from "X" to the value of "Z", is 17 characters long. Three different
    // coordinates make a swap of axes visible.
    const std::string text =
        "{\"Groups\":[" + kGroup + "],\"Nodes\":[" +
        std::string(kNode1).replace(kNode1.find("\"X\":0,\"Y\":0,\"Z\":0"), 17, "\"X\":1,\"Y\":2,\"Z\":3") +
        "],\"Sections\":[]}";
    auto record = std::get<RoutingSystemJSON>(RoutingSystemJSON::Parse(text, "t"));
    // With an anchor, here the origin, the saved (1, 2, 3) is added without swapping axes, so y
    // stays 2.
    system.Container().RestoreState(record, math::types::Vector3::zero);
    const auto anchored = system.Container().Nodes().front()->Position();
    EXPECT_EQ(anchored.y, 2.0F);
    // Restores the same record into the same container without an anchor; now Y and Z change
    // places, giving y 3 and z 2.
    system.Container().RestoreState(record, std::nullopt);
    const auto plain = system.Container().Nodes().front()->Position();
    EXPECT_EQ(plain.y, 3.0F) << "engineering z is the scene's y";
    EXPECT_EQ(plain.z, 2.0F);
}

}  // namespace
}  // namespace qzr::sketches::routing

namespace qzr::sketches::routing {
namespace {

TEST(CablewaysJsonTest, ATraySystemKeepsEachSectionsProfileAndTheCurrentOneThroughItsText) {
    CablewaysSystem drawn;
    RoutingContainer& container = drawn.Container();
    auto* a = container.CreateNode({0, 0, 0}).get();
    auto* b = container.CreateNode({2, 0, 0}).get();
    auto* c = container.CreateNode({2, 0, 3}).get();
    // Made before the current profile is changed, so it keeps the initial width of 0.3 that is
    // checked further down.
    auto first = container.CreateSection(a, b);
    // Width, depth and thickness differ from one another, so a mix-up of the fields would show.
    // The next section takes this profile.
    drawn.SetCurrentProfile(std::make_shared<CablewayProfile>(0.5F, 0.1F, 0.25F));
    auto second = container.CreateSection(b, c);
    container.Shared(a)->SetGroup(first->GroupShared());
    container.Shared(b)->SetGroup(first->GroupShared());
    container.Shared(c)->SetGroup(second->GroupShared());
    const std::string text = drawn.Serialize();

    CablewaysSystem restored;
    const auto result = restored.Deserialize(text, "trays.json");
    // The message is evaluated only if the assertion fails, which is when the result does hold a
    // text.
    ASSERT_TRUE(std::holds_alternative<RoutingContainerChanges>(result)) << std::get<std::string>(result);
    EXPECT_EQ(restored.Serialize(), text);
    EXPECT_FLOAT_EQ(restored.CurrentProfile()->Width, 0.5F);
    // The container hands out general sections, so the cast is needed to reach the profile and
    // also proves that the restore made tray sections.
    const auto* tray = dynamic_cast<const CablewaysSection*>(restored.Container().Sections()[0].get());
    ASSERT_NE(tray, nullptr);
    EXPECT_FLOAT_EQ(tray->Profile->Width, 0.3F);

    int status = 0;
    const std::string output =
        Jq(text,
           ".CurrentWidth, .CurrentThickness, .Sections[0].Width, .Sections[1].Thickness, "
           ".Sections[0].Diameter, .Nodes[0].Color.a, (keys_unsorted | join(\",\"))",
           status);
    ASSERT_EQ(status, 0) << output;
    // The third value is 0.3F widened to a double, as tray sizes are written. The two zeros are
    // the diameter and the colour's alpha, which the system leaves at their defaults.
    EXPECT_EQ(output,
              "0.5\n0.25\n0.30000001192092896\n0.25\n0\n0\n"
              "Groups,Nodes,Sections,CurrentWidth,CurrentDepth,CurrentThickness\n");

    std::string broken = text;
    // Renames the member by replacing its 15 characters, quotes and colon included. The text stays
    // valid JSON, so the refusal comes from the missing field.
    broken.replace(broken.find("\"CurrentWidth\":"), 15, "\"CurrentWidthX\":");
    const std::string before = restored.Serialize();
    const auto refused = restored.Deserialize(broken, "trays.json");
    ASSERT_TRUE(std::holds_alternative<std::string>(refused));
    EXPECT_EQ(std::get<std::string>(refused), "trays.json: the routing system has no \"CurrentWidth\"");
    // The text includes the current profile, so this shows that neither it nor the elements
    // changed.
    EXPECT_EQ(restored.Serialize(), before);
}

}  // namespace
}  // namespace qzr::sketches::routing
