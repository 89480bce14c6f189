/*
 * Checks how the fittings at a piping node work out port offsets, diameters, flanges and their
 * JSON text. Some tests build a property object and call Update, Serialize or Deserialize on it
 * directly. The flange and tee tests lay pipes in a PipingSystem and ask it for the properties, so
 * the neighbouring fittings take part too. The expected lengths are written out as sums of the
 * sizes in the shared test specifications, so a change to those sizes changes the numbers here.
 */
#include "sketches/piping/PipingNodeProperties.h"

#include <gtest/gtest.h>

#include "sketches/piping/PipingTestSupport.h"

namespace qzr::sketches::piping {
namespace {

using math::types::Vector3;
using routing::RoutingNode;

constexpr float kTolerance = 1e-5F;

// A node at the origin with a pipe coming in from -x and one leaving towards `out`.
struct Bend {
    // The node and the sections are raw pointers obtained from this system, so it has to live as
    // long as they are used.
    std::unique_ptr<PipingSystem> system = testing::LargePipes();
    RoutingNode* node = nullptr;
    SectionList sections;

    // With no `out` the node keeps only its incoming pipe, which is the one-pipe case of the elbow
    // test.
    explicit Bend(std::optional<Vector3> out) {
        auto& pipes = system->Pipes();
        auto* in = pipes.CreateNode({-1, 0, 0}).get();
        node = pipes.CreateNode({0, 0, 0}).get();
        sections.push_back(pipes.CreateSection(in, node).get());
        if (out) {
            sections.push_back(pipes.CreateSection(node, pipes.CreateNode(*out).get()).get());
        }
    }
};

TEST(PipingNodePropertiesTest, AnElbowsPortOffsetIsItsRadiusTimesTheTangentOfHalfItsDeflection) {
    struct Case {
        const char* name;
        std::optional<Vector3> out;
        float factor;
    };
    // The factor is the tangent of half the deflection: 90 degrees gives tan 45 = 1, 45 degrees
    // gives tan 22.5 = 0.41421, and a straight run gives 0. One pipe has no deflection, and the
    // full radius is expected. (1, 1, 0) is not of unit length, so an offset that depended on the
    // pipe's length would fail here.
    for (const Case& c :
         {Case{"right angle", Vector3(0, 1, 0), 1.0F}, Case{"45 degrees", Vector3(1, 1, 0), 0.41421F},
          Case{"straight", Vector3(1, 0, 0), 0.0F}, Case{"one pipe", std::nullopt, 1.0F}}) {
        Bend bend(c.out);
        ElbowNodeProperties elbow;
        elbow.Update(testing::kLarge, bend.sections, bend.node, bend.system->Specification().get());
        EXPECT_NEAR(elbow.PortOffset(), 0.15F * c.factor, kTolerance) << c.name;
        EXPECT_EQ(elbow.Sections(), bend.sections) << c.name;
    }
}

TEST(PipingNodePropertiesTest, AReducersLengthFollowsTheDifferenceOfItsDiametersAndItsTextKeepsBoth) {
    ReducerNodeProperties reducer(0.1F, 0.05F, {});
    // The difference of 0.05 times LengthFactor 1.866025 gives 0.0933013, and the port offset is
    // half of that.
    EXPECT_NEAR(reducer.Length(), 0.0933013F, kTolerance);
    EXPECT_NEAR(reducer.PortOffset(), 0.0466506F, kTolerance);
    // Equal diameters must still leave a body: the length is 0.05 here, not 0.
    EXPECT_NEAR(ReducerNodeProperties(0.1F, 0.1F, {}).Length(), 0.05F, kTolerance);

    // The text is compared exactly, so key order and number form both count; 0.1F widened to a
    // double would print as 0.10000000149.
    EXPECT_EQ(reducer.Serialize(), R"({"Diameter1":0.1,"Diameter2":0.05})");
    ReducerNodeProperties read(0, 0, {});
    read.Deserialize(reducer.Serialize());
    EXPECT_FLOAT_EQ(read.Diameter(), 0.1F);
    EXPECT_FLOAT_EQ(read.Diameter2(), 0.05F);
    // The port facing +x along the axis is the second one.
    EXPECT_FLOAT_EQ(reducer.GetDiameter({2, 0, 0}), 0.05F);
    EXPECT_FLOAT_EQ(reducer.GetDiameter({-2, 0, 0}), 0.1F);
    // A direction square to the axis faces neither port and gets the first diameter.
    EXPECT_FLOAT_EQ(reducer.GetDiameter({0, 2, 0}), 0.1F);
}

TEST(PipingNodePropertiesTest, EachFittingsOwnTextReadsBackAndOthersHaveNone) {
    ValveNodeProperties valve;
    valve.ValveType = EValveType::Ball;
    EXPECT_EQ(valve.Serialize(), R"({"ValveType":1})");
    ValveNodeProperties readValve;
    readValve.Deserialize(valve.Serialize());
    EXPECT_EQ(readValve.ValveType, EValveType::Ball);

    FilterNodeProperties filter;
    filter.PositiveDirection = false;
    EXPECT_EQ(filter.Serialize(), R"({"PositiveDirection":false})");
    FilterNodeProperties readFilter;
    readFilter.Deserialize(filter.Serialize());
    EXPECT_FALSE(readFilter.PositiveDirection);
    // A missing key takes the reader's default.
    readFilter.Deserialize("{}");
    // The object already held false, and a new filter starts at true, so this also shows that an
    // empty object does not bring back the constructor's value.
    EXPECT_FALSE(readFilter.PositiveDirection);

    ParametricSymbolNodeProperties symbol;
    symbol.ExcelPath = "Symbols/Strainer.xlsx";
    symbol.ChangeEndPreparation(EndPreparationType::Female);
    EXPECT_EQ(symbol.Serialize(), R"({"ExcelPath":"Symbols/Strainer.xlsx","EndPreparation":1})");
    ParametricSymbolNodeProperties readSymbol;
    readSymbol.Deserialize(symbol.Serialize());
    EXPECT_EQ(readSymbol.ExcelPath, "Symbols/Strainer.xlsx");
    EXPECT_EQ(readSymbol.EndType(), EndPreparationType::Female);
    // Text that is not an object changes nothing.
    readSymbol.Deserialize("not json");
    EXPECT_EQ(readSymbol.ExcelPath, "Symbols/Strainer.xlsx");

    EXPECT_EQ(TNodeProperties().Serialize(), "");
    EXPECT_EQ(FlangeNodeProperties().Serialize(), "");
}

// Numbers a field cannot hold are not read: a diameter beyond a float's range, a whole number beyond an
// int's, a fraction where a whole number belongs; each leaves the reader's default.
TEST(PipingNodePropertiesTest, ANumberAFieldCannotHoldTakesTheDefault) {
    ReducerNodeProperties reducer(0, 0, {});
    // The second diameter is still read, so one unusable number does not discard the rest of the
    // object.
    reducer.Deserialize(R"({"Diameter1":1e300,"Diameter2":0.05})");
    EXPECT_FLOAT_EQ(reducer.Diameter(), 0.0F);
    EXPECT_FLOAT_EQ(reducer.Diameter2(), 0.05F);
    // Careless conversions would turn the first two into Ball: 4294967297 is 2^32 + 1 and wraps to
    // 1 in 32 bits, and 1.5 cuts down to 1.
    for (const char* text :
         {R"({"ValveType":4294967297})", R"({"ValveType":1.5})", R"({"ValveType":1e300})"}) {
        ValveNodeProperties valve;
        valve.Deserialize(text);
        EXPECT_EQ(valve.ValveType, EValveType::Gate) << text;
    }
    ParametricSymbolNodeProperties symbol;
    // This is -(2^64 - 1), which wraps to 1, Female, in 64-bit arithmetic. The expected Male is
    // the reader's default and not the value the object starts with, since the constructor sets
    // Bolted.
    symbol.Deserialize(R"({"EndPreparation":-18446744073709551615})");
    EXPECT_EQ(symbol.EndType(), EndPreparationType::Male);
}

TEST(PipingNodePropertiesTest, AnEndNodeReachesJustShortOfItsCentreWhateverIsStored) {
    EndNodeProperties end;
    // The setter fills the stored offset, but the end node overrides PortOffset and does not look
    // at it.
    end.SetPortOffset(5);
    EXPECT_FLOAT_EQ(end.PortOffset(), -0.0005F);
    TransitNodeProperties transit;
    transit.SetDiameter(0.2F);
    EXPECT_FLOAT_EQ(transit.PortOffset(), 0.1F);
}

TEST(PipingNodePropertiesTest, GateAndBallValvesOfOneSizeDifferByHalfTheirLengths) {
    const auto specification = testing::TwoSizes();
    ValveNodeProperties gate;
    // Without a node or sections the flange states play no part, and the offset comes from the
    // specification alone.
    gate.Update(testing::kLarge, {}, nullptr, specification.get());
    ValveNodeProperties ball;
    ball.ValveType = EValveType::Ball;
    ball.Update(testing::kLarge, {}, nullptr, specification.get());
    // The gap between flanges, the flange itself and half of the gate valve's length of 0.3 add up
    // to 0.172.
    EXPECT_NEAR(gate.PortOffset(), 0.002F + 0.02F + 0.15F, kTolerance);
    EXPECT_NEAR(gate.PortOffset() - ball.PortOffset(), (0.3F - 0.2F) * 0.5F, kTolerance);
    // A size the specification does not hold gives zero sizes.
    ValveNodeProperties unknown;
    // A default-made PipingDiameter has a gap of 0.002 between flanges, so the zero expected here
    // also covers that field.
    unknown.Update(0.5F, {}, nullptr, specification.get());
    EXPECT_FLOAT_EQ(unknown.PortOffset(), 0.0F);
}

TEST(PipingNodePropertiesTest, AFlangeFacingAnotherFlangedFittingIsDrawnOnlyWhenSomePipeIsLeft) {
    struct Case {
        const char* name;
        PipingNodeType neighbour;
        float distance;
        bool flangeShown;
    };
    // Two gate valves use up 2 x 0.172 of the pipe between them.
    for (const Case& c : {Case{"valves face to face", PipingNodeType::Valve, 0.3F, false},
                          Case{"valves with pipe between", PipingNodeType::Valve, 1.0F, true},
                          Case{"flange fitting next to it", PipingNodeType::Flange, 0.3F, true}}) {
        auto system = testing::LargePipes();
        auto& pipes = system->Pipes();
        auto* valve = dynamic_cast<PipingNode*>(pipes.CreateNode({0, 0, 0}).get());
        auto* other = dynamic_cast<PipingNode*>(pipes.CreateNode({c.distance, 0, 0}).get());
        ASSERT_NE(pipes.CreateSection(valve, other), nullptr);
        valve->SetNodeType(PipingNodeType::Valve);
        other->SetNodeType(c.neighbour);
        // The neighbour's properties are brought up first, because the valve's flange check
        // depends on the fitting at the far end of the pipe.
        system->GetNodeProperties(other);
        const auto* properties = dynamic_cast<const ValveNodeProperties*>(system->GetNodeProperties(valve));
        ASSERT_NE(properties, nullptr) << c.name;
        EXPECT_EQ(properties->RightFlange, c.flangeShown) << c.name;
        // No pipe leaves on the other side: no flange there.
        EXPECT_FALSE(properties->LeftFlange) << c.name;
    }
}

TEST(PipingNodePropertiesTest, ATeesSideBranchIsThePipeOffItsStraightRun) {
    auto system = testing::LargePipes();
    auto& pipes = system->Pipes();
    auto* tee = pipes.CreateNode({0, 0, 0}).get();
    // The branch is created before the two run pipes, so it cannot be found merely by being last
    // in the list.
    auto* branch = pipes.CreateSection(tee, pipes.CreateNode({0, 1, 0}).get()).get();
    pipes.CreateSection(pipes.CreateNode({-1, 0, 0}).get(), tee);
    pipes.CreateSection(tee, pipes.CreateNode({1, 0, 0}).get());
    // No type is set on the node: the system has to choose the tee from the three pipes, and the
    // cast gives null if it chooses another.
    const auto* properties = dynamic_cast<const TNodeProperties*>(system->GetNodeProperties(tee));
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(properties->GetSideSection(), branch);
    EXPECT_FLOAT_EQ(properties->PortOffset(), 0.1F);
}

TEST(PipingNodePropertiesTest, TheFactoryMakesEveryTypeAndNothingOutsideThem) {
    const auto specification = testing::TwoSizes();
    for (int value = 1; value <= 9; ++value) {
        const auto type = static_cast<PipingNodeType>(value);
        const auto properties =
            NodePropertiesFactory::CreateProperties(type, testing::kLarge, {}, specification.get(), nullptr);
        ASSERT_NE(properties, nullptr) << value;
        EXPECT_EQ(properties->Type(), type);
        EXPECT_FLOAT_EQ(properties->Diameter(), testing::kLarge);
        // Flange is missing on purpose: its class derives from NodeWithFlangesProperties, yet the
        // helper does not count it as a node with flanges.
        const bool bolted = type == PipingNodeType::Valve || type == PipingNodeType::Reducer ||
                            type == PipingNodeType::Filter || type == PipingNodeType::ParametricSymbol;
        EXPECT_EQ(PipingNodeHelper::IsNodeWithFlange(properties.get()), bolted) << value;
        EXPECT_EQ(PipingNodeHelper::IsAutoNode(type), value <= 4);
    }
    // 0 and 10 lie just outside the enumeration on either side. The casts are well defined, as an
    // enum class has int beneath it.
    EXPECT_EQ(
        NodePropertiesFactory::CreateProperties(static_cast<PipingNodeType>(0), 0.1F, {}, nullptr, nullptr),
        nullptr);
    EXPECT_EQ(
        NodePropertiesFactory::CreateProperties(static_cast<PipingNodeType>(10), 0.1F, {}, nullptr, nullptr),
        nullptr);
}

TEST(PipingNodePropertiesTest, ASymbolsCopyHasNoDiameterUntilItIsUpdated) {
    const auto specification = testing::TwoSizes();
    ParametricSymbolNodeProperties symbol;
    symbol.FaceToFace = 0.4F;
    symbol.Update(testing::kLarge, {}, nullptr, specification.get());
    // Bolted: half the face-to-face and the flange (flange, bolted thickness, the space between).
    EXPECT_NEAR(symbol.PortOffset(), 0.2F + 0.02F + 0.01F + 0.002F, kTolerance);
    EXPECT_FLOAT_EQ(symbol.NPD, 100);
    // The copy keeps the face-to-face length, hence 0.4 / 2 = 0.2, but neither the diameter nor
    // the 0.032 of flange. It needs an Update before its port offset can be used.
    const auto copy = symbol.Copy();
    EXPECT_FLOAT_EQ(copy->Diameter(), 0.0F);
    EXPECT_NEAR(copy->PortOffset(), 0.2F, kTolerance);
    symbol.ChangeEndPreparation(EndPreparationType::Female);
    // MinSectionLength returns a stored value that ChangeEndPreparation leaves alone, so the new
    // end type shows only after another Update.
    symbol.Update(testing::kLarge, {}, nullptr, specification.get());
    EXPECT_FLOAT_EQ(symbol.MinSectionLength(), 0.015F);
}

}  // namespace
}  // namespace qzr::sketches::piping
