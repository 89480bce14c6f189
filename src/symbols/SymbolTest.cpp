#include "symbols/Symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "math/shapes/Aspect.h"
#include "math/shapes/Body.h"
#include "math/shapes/HandleMarkers.h"
#include "math/symbols/Base.h"
#include "symbols/HostileSymbols.h"
#include "symbols/Resources.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::symbols {
namespace {

std::string Param(const std::string& name, const std::string& value, const std::string& type = "Parameter") {
    return "<node Name=\"" + name + "\" Type=\"" + type + "\" Value=\"" + value +
           "\" Quantity=\"length\" Visible=\"-1\"/>";
}

std::string Group(const std::string& name, const std::string& type, const std::string& children,
                  const std::string& value = "") {
    return "<node Name=\"" + name + "\" Type=\"" + type + "\" Value=\"" + value + "\" Visible=\"-1\">" +
           children + "</node>";
}

std::string Translation(const std::string& x, const std::string& y, const std::string& z) {
    return Group("Translation", "Translation", Param("X", x) + Param("Y", y) + Param("Z", z));
}

// A symbol with a parameter, a box, a union holding a cylinder, a loop of spheres and nodes the loader
// must refuse.
std::string SampleXml() {
    const std::string box =
        Group("Box", "Box",
              Group("Geometry", "Geometry", Param("L1", "L1") + Param("L2", "L1 * 2") + Param("L3", "0.1")) +
                  Translation("1", "0", "0"),
              "1");
    const std::string cylinder = Group(
        "Cylinder", "Cylinder", Group("Geometry", "Geometry", Param("L1", "0.2") + Param("D1", "0.1")), "1");
    const std::string unionNode =
        Group("Union", "Union", Group("Geometry", "Geometry", cylinder) + Translation("0", "0", "2"));
    const std::string sphere = Group(
        "Sphere", "Sphere",
        Group("Geometry", "Geometry", Param("D1", "0.1 * Geometry.I")) + Translation("Geometry.I", "0", "0"),
        "1");
    const std::string loop =
        Group("I", "ForLoop",
              Group("Parameters", "Parameters", Param("From", "1") + Param("To", "3") + Param("Step", "1")) +
                  Group("Geometry", "Geometry", sphere),
              "1");
    // Refused: a hole outside an extruded solid, a connector inside a union, an operator in an operator.
    const std::string refused = Group("Hole", "CircularHole", "");
    const std::string nestedConnector =
        Group("Union2", "Union", Group("Geometry", "Geometry", Group("Port", "PipingConnector", "", "1")));
    return Group(
        "Project", "Project",
        Group("Settings", "Settings",
              Group("Description", "Description", "<node Name=\"Name\" Type=\"Text\" Value=\"'Default\"/>")) +
            Group("Symbol", "Symbol",
                  Group("Parameters", "Parameters", Param("L1", "0.5") + Param("Label", "'abc", "Text")) +
                      Group("Geometry", "Geometry", box + unionNode + loop + refused + nestedConnector)));
}

class SymbolTest : public ::testing::Test {
protected:
    void SetUp() override {
        math::Base::ShapeNamesInit();
        math::Aspect::Color.clear();
        _symbol.LoadXml(SampleXml(), false);
        _symbol.SetTreeParameter("L1", "0.5");
        _symbol.CheckChildNodes(*_symbol.GetNode("Project"), false);
    }

    std::string Value(const std::string& key) { return _symbol.CalculateExpression(key); }

    Symbol _symbol;
};

TEST_F(SymbolTest, TheNodeTreeLoadsAndRefusesDisallowedNodes) {
    EXPECT_NE(_symbol.GetNode("Project.Symbol.Geometry.Box.Geometry.L2"), nullptr);
    EXPECT_NE(_symbol.GetNode("Project.Symbol.Geometry.Union.Geometry.Cylinder"), nullptr);
    EXPECT_EQ(_symbol.GetNode("Project.Symbol.Geometry.Hole"), nullptr);
    EXPECT_NE(_symbol.GetNode("Project.Symbol.Geometry.Union2"), nullptr);
    EXPECT_EQ(_symbol.GetNode("Project.Symbol.Geometry.Union2.Geometry.Port"), nullptr);
    // The box's own dimensions are bound to its body.
    auto* box = _symbol.GetNode("Project.Symbol.Geometry.Box")->AttachedTreeCell();
    ASSERT_NE(box->Body(), nullptr);
    EXPECT_EQ(box->Body()->L2,
              _symbol.GetNode("Project.Symbol.Geometry.Box.Geometry.L2")->AttachedTreeCell());
    // A symbol parameter named like a body cell binds to no item.
    EXPECT_NE(box->Body()->L1, _symbol.GetNode("Project.Symbol.Parameters.L1")->AttachedTreeCell());
    EXPECT_EQ(_symbol.ShapeCounter[0], 1);  // one box
    EXPECT_TRUE(_symbol.Variants.HasColumn("L1"));
    EXPECT_TRUE(_symbol.Variants.HasColumn("Label"));

    // Pasting a template twice numbers the second node; a connector only goes directly into the geometry.
    _symbol.AddTreeItem("Project.Symbol.Geometry", "Box");
    EXPECT_NE(_symbol.GetNode("Project.Symbol.Geometry.Box1"), nullptr);
    EXPECT_EQ(_symbol.Paste("Project.Symbol.Parameters", *Resources::Get("Box")), "'");
    EXPECT_EQ(_symbol.Paste("Project.Symbol.Geometry.Union.Geometry", *Resources::Get("Box")), "");
    EXPECT_NE(_symbol.GetNode("Project.Symbol.Geometry.Union.Geometry.Box"), nullptr);
}

TEST_F(SymbolTest, FormulasFollowTheirPrecedents) {
    EXPECT_EQ(Value("Geometry.Box.Geometry.L2"), "1");
    _symbol.SetTreeParameter("L1", "2");
    EXPECT_FALSE(_symbol.GetTreeCell("Geometry.Box.Geometry.L2")->Evaluated());
    _symbol.CheckChildNodes(*_symbol.GetNode("Project"), false);
    EXPECT_EQ(Value("Geometry.Box.Geometry.L2"), "4");
    EXPECT_EQ(_symbol.GetNode("Project.Symbol.Geometry.Box.Geometry.L2")->DisplayValue(), "4.000 m");

    // A text parameter keeps a word as text; unknown names change nothing.
    _symbol.SetTreeParameter("Label", "word");
    EXPECT_EQ(_symbol.GetTreeCell("Label")->Formula, "'word");
    EXPECT_EQ(_symbol.GetNode("Project.Symbol.Parameters.Label")->DisplayValue(), "word");
    _symbol.SetTreeParameter("Nothing", "1");
    EXPECT_EQ(_symbol.CalculateExpression("12.5"), "12.5");

    // A missing name and a cycle end in error values, never in endless evaluation.
    auto* l3 = _symbol.GetTreeCell("Geometry.Box.Geometry.L3");
    l3->Formula = "Missing + 1";
    l3->SetEvaluated(false);
    EXPECT_EQ(Value("Missing"), "Error: Couldn't find Missing");
    // The cell stores the text without its apostrophe, as every stored value.
    EXPECT_EQ(Value("Geometry.Box.Geometry.L3"), "Error: Couldnt find Missing");
    EXPECT_EQ(_symbol.GetNode("Project.Symbol.Geometry.Box.Geometry.L3")->Status(), "!");
    l3->Formula = "Geometry.Box.Geometry.L3 + 1";
    l3->SetEvaluated(false);
    EXPECT_NE(Value("Geometry.Box.Geometry.L3").find("Error"), std::string::npos);
}

TEST_F(SymbolTest, TheGeometryRendersToPlacedShapeDefinitions) {
    const auto shapes = _symbol.RenderShapes("Project.Symbol.Geometry", math::Matrix4D::Identity, "0");
    std::vector<std::string> lines;
    for (const auto& shape : shapes) {
        for (const auto& line : shape->CommandString()) {
            lines.push_back(line);
        }
    }
    // The box, the cylinder of the union lifted by 2 and one sphere per loop pass sized by the counter.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].substr(0, 12), "1 PlaceBox 0");
    EXPECT_NE(lines[0].find(" 1 0 0"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("PlaceCylinder"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find(" 0 0 2"), std::string::npos) << lines[1];
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(lines[2 + i].find("PlaceSphere"), std::string::npos) << lines[2 + i];
    }
    EXPECT_NE(lines[4].find("0.3"), std::string::npos) << lines[4];
    // Loop state is reset afterwards.
    EXPECT_EQ(_symbol.ForLoopPosition, 0);
    EXPECT_FALSE(_symbol.FirstRunDone);

    // An unchecked item renders nothing; an unchecked union still renders its children.
    _symbol.GetNode("Project.Symbol.Geometry.Box")->SetChecked(false);
    _symbol.GetNode("Project.Symbol.Geometry.Union")->SetChecked(false);
    EXPECT_EQ(_symbol.RenderShapes("Project.Symbol.Geometry", math::Matrix4D::Identity, "0").size(), 4u);
    EXPECT_TRUE(_symbol.RenderShapes("Project.Nothing", math::Matrix4D::Identity, "0").empty());
}

TEST_F(SymbolTest, LoopsWithoutPassesOrCounterUseRenderLess) {
    const auto count = [&] {
        return _symbol.RenderShapes("Project.Symbol.Geometry", math::Matrix4D::Identity, "0").size();
    };
    _symbol.GetTreeCell("Geometry.I.Parameters.Step")->Formula = "0";
    _symbol.GetTreeCell("Geometry.I.Parameters.Step")->SetEvaluated(false);
    EXPECT_EQ(count(), 2u);
    _symbol.GetTreeCell("Geometry.I.Parameters.Step")->Formula = "-1";
    _symbol.GetTreeCell("Geometry.I.Parameters.Step")->SetEvaluated(false);
    EXPECT_EQ(count(), 2u);
}

TEST_F(SymbolTest, ColoursComeFromTheAspectUnlessSelected) {
    math::Aspect::Color[1] = math::types::Color32(10, 20, 30, 200);
    auto shapes = _symbol.RenderShapes("Project.Symbol.Geometry", math::Matrix4D::Identity, "0");
    auto* box = _symbol.GetTreeCell("Geometry.Box")->Body();
    EXPECT_EQ(box->Color, math::types::Color32(10, 20, 30, 200));
    EXPECT_FALSE(box->ShowLocalCoordinates);
    _symbol.GetNode("Project.Symbol.Geometry.Box")->SetSelected(true);
    shapes = _symbol.RenderShapes("Project.Symbol.Geometry", math::Matrix4D::Identity, "0");
    EXPECT_EQ(box->Color, math::types::Color32(255, 127, 0, 255));
    EXPECT_TRUE(box->ShowLocalCoordinates);
    math::Aspect::Color.clear();
}

// A symbol's handles keep their limits and driven parameter, which the renderer reads from the handle's
// "Length" or "Angle" group; the same group under another item is still refused.
TEST(SymbolHandles, AHandleKeepsItsLimitsAndItsParameter) {
    math::Base::ShapeNamesInit();
    const auto limits = [](const std::string& group, const std::string& maximum) {
        return Group(group, group,
                     Param("Minimum", "0.1") + Param("Maximum", maximum) + Param("UsesParameter", "L1"));
    };
    const std::string geometry =
        Group("Stem", "LinearHandle", limits("Length", "2") + Translation("0", "0", "1"), "1") +
        Group("Turn", "AngularHandle", limits("Angle", "1.5"), "1") +
        Group("Box", "Box",
              Group("Geometry", "Geometry", Param("L1", "L1") + Param("L2", "L1") + Param("L3", "L1")) +
                  limits("Length", "3"),
              "1");
    Symbol symbol;
    symbol.LoadXml(Group("Project", "Project",
                         Group("Symbol", "Symbol",
                               Group("Parameters", "Parameters", Param("L1", "0.5")) +
                                   Group("Geometry", "Geometry", geometry))),
                   false);
    symbol.SetTreeParameter("L1", "0.5");
    symbol.CheckChildNodes(*symbol.GetNode("Project"), false);
    EXPECT_EQ(symbol.GetNode("Project.Symbol.Geometry.Box.Length"), nullptr);
    const auto shapes = symbol.RenderShapes("Project.Symbol.Geometry", math::Matrix4D::Identity, "0");
    ASSERT_EQ(shapes.size(), 3u);
    const auto* linear = dynamic_cast<const math::LinearHandleShapeDefinition*>(shapes[0].get());
    ASSERT_NE(linear, nullptr);
    EXPECT_EQ(linear->UsesParameter, "L1");
    EXPECT_DOUBLE_EQ(linear->_length, 0.5);
    EXPECT_DOUBLE_EQ(linear->Length1Minimum, 0.1);
    EXPECT_DOUBLE_EQ(linear->Length1Maximum, 2.0);
    const auto* angular = dynamic_cast<const math::AngularHandleShapeDefinition*>(shapes[1].get());
    ASSERT_NE(angular, nullptr);
    EXPECT_DOUBLE_EQ(angular->Angle1Maximum, 1.5);
    EXPECT_EQ(angular->UsesParameter, "L1");
}

TEST(SymbolVersion, ProjectVersionsKeepOnlyZeros) {
    EXPECT_EQ(Symbol::GetProjectVersion("V 0.0.0.0"), "'0.0.0.0");
    EXPECT_EQ(Symbol::GetProjectVersion("V 1.2.3.4"), "'1.0.0.0");
    EXPECT_EQ(Symbol::GetProjectVersion(""), "'1.0.0.0");
}

TEST(SymbolUpgrade, OldNodeTypesAreUpgraded) {
    Symbol symbol;
    symbol.LoadXml(
        Group("Project", "Project",
              Group("Symbol", "Symbol",
                    Group("Geometry", "Geometry",
                          Group("Nozzle", "VariableNozzle", "", "1") + Group("PipePort1", "PipePort", "")))),
        true);
    auto* nozzle = symbol.GetTreeCell("Geometry.Nozzle");
    ASSERT_NE(nozzle, nullptr);
    EXPECT_EQ(nozzle->NodeType, "PipingConnector");
    EXPECT_NE(dynamic_cast<math::connectors::PipingConnector*>(nozzle->Body()), nullptr);
    EXPECT_NE(symbol.GetNode("Project.Symbol.Geometry.PipingPort1"), nullptr);
    // Malformed XML is logged, not raised.
    EXPECT_NO_THROW(symbol.LoadXml("<node", false));
    EXPECT_EQ(symbol.Tree.Count(), 0u);
}

TEST(SymbolHostile, DeepNestingEndsTheLoadAndKeepsWhatWasLoaded) {
    // Five thousand unions, and a hundred thousand untyped nodes under the upgrade, overflowed the stack.
    struct Case {
        std::string xml;
        bool upgrade;
    };
    const Case cases[] = {{HostileSymbols::NestedUnions(5000), false},
                          {HostileSymbols::NestedGroups(100000), true}};
    for (const auto& c : cases) {
        Symbol symbol;
        symbol.LoadXml(c.xml, c.upgrade);
        ASSERT_NE(symbol.GetNode("Project.Symbol.Parameters.L1"), nullptr) << c.upgrade;
        std::size_t deepest = 0;
        for (const auto& row : symbol.Tree) {
            deepest = std::max<std::size_t>(deepest, std::count(row->Id().begin(), row->Id().end(), '.'));
        }
        EXPECT_LT(deepest, Symbol::MaxNodeDepth) << c.upgrade;
        EXPECT_GT(deepest, Symbol::MaxNodeDepth / 2) << c.upgrade;
        (void)symbol.RenderShapes("Project.Symbol.Geometry", math::Matrix4D::Identity, "0");
    }
}

TEST(SymbolHostile, LongReferenceChainsAndExpansionCyclesEndInErrors) {
    math::Base::ShapeNamesInit();
    // A chain of 7 000 parameters overflowed the stack; a short one still evaluates.
    {
        Symbol symbol;
        symbol.LoadXml(HostileSymbols::ReferenceChain(7000), false);
        const auto value = symbol.CalculateExpression("Geometry.Box.Geometry.P0");
        EXPECT_EQ(value.rfind("Error", 0), 0u) << value;
        EXPECT_EQ(symbol.CalculateExpression("Geometry.Box.Geometry.P6990"), "10");
    }
    {
        Symbol symbol;
        symbol.LoadXml(HostileSymbols::ReferenceChain(50), false);
        EXPECT_EQ(symbol.CalculateExpression("Geometry.Box.Geometry.P0"), "50");
    }
    // Expanding a formula into text follows full names; a circle among them ended only with the stack.
    Symbol symbol;
    symbol.LoadXml(HostileSymbols::ExpansionCycle(), false);
    auto* a = symbol.GetTreeCell("Geometry.Box.Geometry.A");
    ASSERT_NE(a, nullptr);
    const auto text = symbol.GetStringValue(*a);
    EXPECT_NE(text.find("Error: circular reference"), std::string::npos) << text;
}

TEST(SymbolHostile, EveryCellOfALongChainOrRingIsEvaluatedOnce) {
    math::Base::ShapeNamesInit();
    // Each cell of a chain too deep once evaluated the chain below it again up to the depth limit: 16 000
    // chained parameters took 28.6 s, 100 000 over two minutes, a ring of 2 000 3.4 s.
    {
        Symbol symbol;
        symbol.LoadXml(HostileSymbols::ReferenceChain(200000), false);
        symbol.CheckChildNodes(*symbol.GetNode("Project"), false);
        const auto first = symbol.CalculateExpression("Geometry.Box.Geometry.P0");
        EXPECT_EQ(first.rfind("Error", 0), 0u) << first;
        EXPECT_EQ(symbol.CalculateExpression("Geometry.Box.Geometry.P199990"), "10");
    }
    {
        Symbol symbol;
        symbol.LoadXml(HostileSymbols::ReferenceRing(50000), false);
        symbol.CheckChildNodes(*symbol.GetNode("Project"), false);
        for (const char* name : {"Geometry.Box.Geometry.P0", "Geometry.Box.Geometry.P49999"}) {
            const auto value = symbol.CalculateExpression(name);
            EXPECT_EQ(value.rfind("Error", 0), 0u) << value;
        }
    }
}

TEST(SymbolHostile, NestedLoopsShareOneShapeBudget) {
    math::Base::ShapeNamesInit();
    testing::ScopedLogCapture log;
    // Two loops of 10 000 passes each once made 10^8 shapes; the limit is lowered here to keep the test
    // short, the loops' own limits are not.
    Symbol symbol;
    symbol.RenderedShapeLimit = 3000;
    symbol.LoadXml(HostileSymbols::NestedLoops(Symbol::MaximumLoopPasses), false);
    symbol.CheckChildNodes(*symbol.GetNode("Project"), false);
    const auto shapes = symbol.RenderShapes("Project.Symbol.Geometry", math::Matrix4D::Identity, "0");
    EXPECT_GT(shapes.size(), 1000u);
    EXPECT_LT(shapes.size(), symbol.RenderedShapeLimit);
    EXPECT_EQ(log->Count(core::LogLevel::Warning, "the rest is left out"), 1);
    // The budget is the rendering's: the next one starts afresh.
    EXPECT_EQ(symbol.RenderShapes("Project.Symbol.Geometry", math::Matrix4D::Identity, "0").size(),
              shapes.size());
}

}  // namespace
}  // namespace qzr::symbols
