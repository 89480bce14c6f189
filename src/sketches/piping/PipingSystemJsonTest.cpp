/*
 * Checks the saved JSON text of a piping system by reading it back, by reading it with jq, and by
 * reading damaged copies. The tests draw the same route through Drawn, whose creation order fixes
 * the node and section indexes that the expectations and error texts use. The damaged copies are
 * made by replacing text in a good record, so they depend on the exact spelling and field order
 * the writer gives.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "sketches/piping/PipingSystem.h"
#include "sketches/piping/PipingTestSupport.h"
#include "testing/base/RunCommand.h"

namespace qzr::sketches::piping {
namespace {

using math::types::Color;
using math::types::Vector3;

// A valve (ball) between two pipes, a red pipe leaving a reducer, and a run named by the user.
std::unique_ptr<PipingSystem> Drawn() {
    auto system = testing::LargePipes();
    system->SetName("Cooling water");
    auto& pipes = system->Pipes();
    auto* a = pipes.CreateNode({0, 0, 0}).get();
    auto* valve = dynamic_cast<PipingNode*>(pipes.CreateNode({1, 0, 0}).get());
    auto* reducer = dynamic_cast<PipingNode*>(pipes.CreateNode({2, 0, 0}).get());
    auto* small = dynamic_cast<PipingNode*>(pipes.CreateNode({3, 0, 0}).get());
    pipes.CreateSection(a, valve, std::nullopt, pipes.CreateGroup("Main"));
    pipes.CreateSection(valve, reducer);
    // The type is set before the cast because Properties() then gives the valve's own kind; with
    // another kind the reference cast would throw std::bad_cast.
    valve->SetNodeType(PipingNodeType::Valve);
    dynamic_cast<ValveNodeProperties&>(valve->Properties()).ValveType = EValveType::Ball;
    // Coloured after its outgoing pipe was made. A new pipe takes its from-node's colour at
    // creation, so section 1 stays without one, which the mid grey check on reading relies on.
    valve->Color = Color(0, 0, 1, 1);
    reducer->SetNodeType(PipingNodeType::Reducer);
    dynamic_cast<ReducerNodeProperties&>(reducer->Properties()).SetDiameter2(testing::kSmall);
    // Set before the last pipe, which takes the diameter its to-node offers: 0.0603 here and not
    // the current one.
    small->SetDiameter(testing::kSmall);
    auto* last = dynamic_cast<PipingSection*>(pipes.CreateSection(reducer, small).get());
    last->Color = Color::red;
    system->SetCurrentDiameter(0.05F);
    return system;
}

TEST(PipingSystemJsonTest, WhatIsWrittenReadsBackIntoAFreshSystemAndWritesTheSameBytes) {
    const auto drawn = Drawn();
    const std::string text = drawn->Serialize();
    auto read = testing::LargePipes();
    const auto result = read->Deserialize(text, "pipes.json");
    ASSERT_TRUE(std::holds_alternative<routing::RoutingContainerChanges>(result))
        << std::get<std::string>(result);
    // The texts match although the first node gains a colour on reading: no colour is written as
    // 56/255, and that value is then written again as itself.
    EXPECT_EQ(read->Serialize(), text);
    EXPECT_EQ(read->Name(), "Cooling water");
    // The current diameter is taken as saved, not snapped to the specification.
    EXPECT_FLOAT_EQ(read->CurrentDiameter(), 0.05F);

    const auto& nodes = read->Pipes().Nodes();
    ASSERT_EQ(nodes.size(), 4U);
    const auto* valve = dynamic_cast<const PipingNode*>(nodes[1].get());
    ASSERT_EQ(valve->NodeType(), PipingNodeType::Valve);
    EXPECT_EQ(dynamic_cast<const ValveNodeProperties&>(valve->Properties()).ValveType, EValveType::Ball);
    const auto* reducer = dynamic_cast<const PipingNode*>(nodes[2].get());
    EXPECT_FLOAT_EQ(dynamic_cast<const ReducerNodeProperties&>(reducer->Properties()).Diameter2(),
                    testing::kSmall);
    // A node saved without a colour comes back dark grey, a pipe without one mid grey.
    const auto* plain = dynamic_cast<const PipingNode*>(nodes[0].get());
    ASSERT_TRUE(plain->Color.has_value());
    EXPECT_NEAR(plain->Color->r, 0.2196079F, 1e-6F);
    EXPECT_FLOAT_EQ(plain->Color->a, 1.0F);
    const auto* middle = dynamic_cast<const PipingSection*>(read->Pipes().Sections()[1].get());
    ASSERT_TRUE(middle->Color.has_value());
    EXPECT_FLOAT_EQ(middle->Color->g, 0.5F);
    EXPECT_FLOAT_EQ(dynamic_cast<const PipingSection*>(read->Pipes().Sections()[2].get())->Diameter,
                    testing::kSmall);
}

TEST(PipingSystemJsonTest, AnIndependentReaderFindsThePipingFieldsUnderTheirNames) {
    const auto path =
        std::filesystem::temp_directory_path() / ("pipes-" + std::to_string(::getpid()) + ".json");
    // The unnamed stream closes at the end of this statement, so the whole text is written out
    // before jq opens the path.
    std::ofstream(path, std::ios::binary) << Drawn()->Serialize();
    int status = -1;
    const std::string output = qzr::testing::RunCommand(
        "jq -r '[.Name, .CurrentDiameter, .Specification, (.Nodes[1] | .Type, .Properties, .Color.b), "
        "(.Sections[2] | .Diameter, .Color.r)] | map(tostring) | join(\"|\")' " +
            path.string(),
        status);
    // Removed before the assertions, since a failing ASSERT leaves the test at once and would
    // leave the file behind.
    std::filesystem::remove(path);
    ASSERT_EQ(status, 0) << output;
    EXPECT_EQ(output, "Cooling water|0.05|null|5|{\"ValveType\":1}|1|0.0603|1\n");
}

TEST(PipingSystemJsonTest, ABrokenPipingFieldNamesItsElementAndChangesNothing) {
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        const char* error;
    };
    const std::string text = Drawn()->Serialize();
    // Each edit hits the first match in the text. The valve has the first Type 5, hence node 1;
    // 0.0603 followed directly by Color is first found at the reducer's outgoing pipe, hence
    // section 2.
    for (const Case& c :
         {Case{"type out of range", "\"Type\":5", "\"Type\":12", "node 1 \"Type\" is not a fitting type"},
          Case{"negative diameter", "\"Diameter\":0.0603,\"Color\"", "\"Diameter\":-1,\"Color\"",
               "section 2 \"Diameter\" is not a size"},
          Case{"properties not a text", "\"Properties\":\"\"", "\"Properties\":7",
               "node 0 \"Properties\" is not a text"},
          Case{"current diameter missing", "\"CurrentDiameter\"", "\"Current\"",
               "has no \"CurrentDiameter\""}}) {
        std::string broken = text;
        const std::size_t at = broken.find(c.from);
        // Stops when the writer's spelling no longer matches, since replace at npos would throw
        // std::out_of_range instead of naming the case.
        ASSERT_NE(at, std::string::npos) << c.name;
        broken.replace(at, std::string(c.from).size(), c.to);
        // The target already holds a route, so a failed read that first emptied it would show in
        // the comparison with before.
        auto system = Drawn();
        const std::string before = system->Serialize();
        const auto result = system->Deserialize(broken, "pipes.json");
        ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.name;
        EXPECT_EQ(std::get<std::string>(result).rfind("pipes.json: ", 0), 0U) << c.name;
        EXPECT_NE(std::get<std::string>(result).find(c.error), std::string::npos)
            << c.name << ": " << std::get<std::string>(result);
        EXPECT_EQ(system->Serialize(), before) << c.name;
    }
}

}  // namespace
}  // namespace qzr::sketches::piping
