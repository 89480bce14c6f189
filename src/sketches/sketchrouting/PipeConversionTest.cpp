/*
 * Checks the conversion of model shapes into piping, from single steps up to whole conversions.
 * The first tests hand shapes to the analysis and the fitting detectors and compare centre lines,
 * node positions and ports. The later ones put objects into a small in-memory model, convert them
 * and count the sections and nodes that result in its piping container. Expected values are in
 * engineering coordinates, except where a test looks at routing nodes, which have y and z swapped.
 */
#include "sketches/sketchrouting/PipeConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "math/shapes/BoxShapeDefinition.h"
#include "math/shapes/CylinderShapeDefinition.h"
#include "math/shapes/TorusShapeDefinition.h"
#include "sketches/piping/PipingElements.h"
#include "sketches/piping/PipingTestSupport.h"
#include "sketches/routing/RoutingContainer.h"

namespace qzr::sketches::sketchrouting {
namespace {

using math::Vector3D;
using piping::PipingNodeType;
using Shapes = std::vector<std::shared_ptr<const math::ShapeDefinition>>;

// Radius of a pipe of the size that the test piping system is set up with.
constexpr double kR = piping::testing::kLarge / 2.0;

// Describes a cylinder by its two end points, which must differ because the length is a divisor.
// The rotation tilts about y and then turns about z to bring the x axis onto the line. From the
// origin to (1, 0, 1) the length is 1.414, so the tilt is -45 degrees and the turn 0; straight up
// gives -90 and 0.
std::shared_ptr<const math::ShapeDefinition> Cylinder(const Vector3D& from, const Vector3D& to,
                                                      double radius) {
    const Vector3D d = to - from;
    const double length = d.Magnitude();
    const Vector3D rotation(0.0, -std::asin(d.Z / length), std::atan2(d.Y, d.X));
    return std::make_shared<math::CylinderShapeDefinition>(0, 2.0 * radius, length, rotation, from);
}
// A quarter bend from the origin heading +x and turning to +y about (0, bend, 0).
std::shared_ptr<const math::ShapeDefinition> Bend(double angle, double radius, double bend,
                                                  const Vector3D& at = Vector3D::Zero) {
    // With an angle of M_PI / 2 and a bend of 0.15 the far end lies at (0.15, 0.15, 0), moved by
    // the given position.
    return std::make_shared<math::TorusShapeDefinition>(0, angle, 2.0 * radius, bend, Vector3D::Zero, at);
}

// The tolerance takes up the rounding of the angles, and each axis is checked by itself so that a
// failure names the wrong one.
void ExpectNear(const Vector3D& actual, const Vector3D& expected) {
    EXPECT_NEAR(actual.X, expected.X, 1e-4);
    EXPECT_NEAR(actual.Y, expected.Y, 1e-4);
    EXPECT_NEAR(actual.Z, expected.Z, 1e-4);
}

// The function returns a value, so a fatal assertion cannot be used here. A failed analysis is
// recorded and the caller goes on with an empty record.
ObjectAnalizeInfo Analyse(const Shapes& shapes) {
    auto info = Selection2PipesConverter::AnalyzeShapes({1, model::elements::ElementSource::ThreeD}, shapes);
    EXPECT_TRUE(info.has_value());
    return info.value_or(ObjectAnalizeInfo{});
}

// Without a type the object must be recognised as no fitting, and the position and ports are then
// not looked at.
struct DetectorCase {
    std::string Name;
    Shapes Object;
    std::optional<PipingNodeType> Type;
    Vector3D Position{};
    std::vector<Vector3D> Ports{};
};

// The node of the bend stands where its end axes meet: one runs along x through the origin, the
// other along y through (0.15, 0.15, 0), which gives (0.15, 0, 0). The half turn has parallel end
// axes and so no such point. The tee fails as soon as the radii differ, the branch starts off the
// run's axis or a third direction appears.
TEST(PipeFittingDetectorsTest, EachFittingIsFoundAtItsNodeWithItsOpenPorts) {
    const Vector3D end = {0.15, 0.15, 0.0};
    const std::vector<DetectorCase> cases = {
        {"90 degree bend",
         {Bend(M_PI / 2, 0.05, 0.15)},
         PipingNodeType::Elbow,
         {0.15, 0, 0},
         {{0, 0, 0}, end}},
        {"180 degree bend", {Bend(M_PI, 0.05, 0.15)}, std::nullopt},
        {"tee",
         {Cylinder({0, 0, 0}, {2, 0, 0}, 0.05), Cylinder({1, 0, 0}, {1, 1, 0}, 0.05)},
         PipingNodeType::TNode,
         {1, 0, 0},
         // Joining hands the lines back last first, so the branch's outer end comes first.
         {{1, 1, 0}, {0, 0, 0}, {2, 0, 0}}},
        {"reducing tee",
         {Cylinder({0, 0, 0}, {2, 0, 0}, 0.05), Cylinder({1, 0, 0}, {1, 1, 0}, 0.04)},
         std::nullopt},
        {"branch off the axis",
         {Cylinder({0, 0, 0}, {2, 0, 0}, 0.05), Cylinder({1, 0.2, 0}, {1, 1, 0}, 0.05)},
         std::nullopt},
        {"three directions",
         {Cylinder({0, 0, 0}, {2, 0, 0}, 0.05), Cylinder({1, 0, 0}, {1, 1, 0}, 0.05),
          Cylinder({1, 0, 0}, {1, 0, 1}, 0.05)},
         std::nullopt},
        {"flange",
         {Cylinder({0, 0, 0}, {0.02, 0, 0}, 0.1), Cylinder({0.02, 0, 0}, {0.1, 0, 0}, 0.06)},
         PipingNodeType::Flange,
         {0, 0, 0},
         {{0.1, 0, 0}}},
        {"flange with its body drawn backwards",
         {Cylinder({0.02, 0, 0}, {0, 0, 0}, 0.1), Cylinder({0.02, 0, 0}, {0.1, 0, 0}, 0.06)},
         PipingNodeType::Flange,
         {0, 0, 0},
         {{0.1, 0, 0}}},
        {"two nearly equal cylinders",
         {Cylinder({0, 0, 0}, {0.02, 0, 0}, 0.0505), Cylinder({0.02, 0, 0}, {0.1, 0, 0}, 0.05)},
         std::nullopt},
        {"parallel cylinders apart",
         {Cylinder({0, 0, 0}, {0.02, 0, 0}, 0.1), Cylinder({0.2, 0, 0}, {0.3, 0, 0}, 0.06)},
         std::nullopt},
        {"a box",
         {std::make_shared<math::BoxShapeDefinition>(0, 1, 1, 1, Vector3D::Zero, Vector3D::Zero)},
         std::nullopt},
    };
    const Selection2PipesConverter converter(*piping::testing::LargePipes(), {});
    for (const DetectorCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ObjectAnalizeInfo info = Analyse(c.Object);
        const auto node = converter.DetectNode(info);
        // Fatal, because the node is dereferenced below. A case that rightly finds nothing ends
        // here.
        ASSERT_EQ(node != nullptr, c.Type.has_value());
        if (!node) {
            continue;
        }
        EXPECT_EQ(node->Type, *c.Type);
        EXPECT_EQ(node->ObjId, info.ObjId);
        ExpectNear(node->Position, c.Position);
        // The count is settled before the ports are indexed, and they are compared in order, not
        // as a set.
        ASSERT_EQ(node->Ports.size(), c.Ports.size());
        for (std::size_t i = 0; i < c.Ports.size(); ++i) {
            ExpectNear(node->Ports[i].Position, c.Ports[i]);
        }
    }
}

// The neck runs from 0.02 to 0.1 along x, so its open end faces +x. The radius must be the neck's
// 0.06 and not the body's 0.1, because the pipe is attached to the neck.
TEST(PipeFittingDetectorsTest, AFlangePortFacesAlongTheNeckWithTheNecksRadius) {
    ObjectAnalizeInfo info =
        Analyse({Cylinder({0, 0, 0}, {0.02, 0, 0}, 0.1), Cylinder({0.02, 0, 0}, {0.1, 0, 0}, 0.06)});
    const auto node = FlangeDetector().Detect(info);
    ASSERT_NE(node, nullptr);
    ExpectNear(node->Ports[0].Normal, {1, 0, 0});
    EXPECT_NEAR(node->Ports[0].Radius, 0.06, 1e-9);
}

// Of two collinear runs with equal radius the longer wins, here 2 over 1. With unequal radii the
// thinner wins in either order, even though it is only 0.5 long against 2. A line in another
// direction gives nothing, and an empty slot takes whatever line is offered.
TEST(PipeFittingDetectorsTest, ATeeSlotKeepsTheLongerRunOrTheThinnerOne) {
    const LineInfo shortRun{{{0, 0, 0}, {1, 0, 0}}, 0.05};
    const LineInfo longRun{{{1, 0, 0}, {3, 0, 0}}, 0.05};
    const LineInfo thinRun{{{1, 0, 0}, {1.5, 0, 0}}, 0.04};
    const LineInfo branch{{{1, 0, 0}, {1, 1, 0}}, 0.05};
    EXPECT_EQ(TNodeDetector::CheckLine(shortRun, longRun)->Length(), 2.0);
    EXPECT_EQ(TNodeDetector::CheckLine(longRun, thinRun)->Radius, 0.04);
    EXPECT_EQ(TNodeDetector::CheckLine(thinRun, longRun)->Radius, 0.04);
    EXPECT_FALSE(TNodeDetector::CheckLine(shortRun, branch).has_value());
    EXPECT_EQ(TNodeDetector::CheckLine(std::nullopt, branch)->Length(), 1.0);
}

// The lines are listed in the order of the result, but each may run either way between its ends.
struct AnalysisCase {
    std::string Name;
    Shapes Object;
    std::vector<std::pair<Vector3D, Vector3D>> Lines;
    bool Pipe;
};

// Nine percent above a table size is accepted and twelve is refused. Pieces of equal radius that
// touch become one line, while a difference of 0.0002 in radius keeps them apart. Two such lines
// still make one pipe if the thicker one lies within the thinner, as from 0.5 to 1 within 0 to 2,
// but not if it extends the run from 1 to 2. A bend among the shapes rules a pipe out.
TEST(Selection2PipesConverterTest, CylindersBecomeCentreLinesAndPipesOfTheSpecificationSizes) {
    const std::vector<AnalysisCase> cases = {
        {"a pipe of a size of the pipe size table",
         {Cylinder({0, 0, 0}, {2, 0, 0}, kR)},
         {{{0, 0, 0}, {2, 0, 0}}},
         true},
        {"10 % off a size is still a pipe",
         {Cylinder({0, 0, 0}, {2, 0, 0}, 0.0603 * 1.09 / 2)},
         {{{0, 0, 0}, {2, 0, 0}}},
         true},
        {"farther off is none",
         {Cylinder({0, 0, 0}, {2, 0, 0}, 0.0603 * 1.12 / 2)},
         {{{0, 0, 0}, {2, 0, 0}}},
         false},
        {"touching coaxial pieces join",
         {Cylinder({0, 0, 0}, {1, 0, 0}, kR), Cylinder({1, 0, 0}, {2.5, 0, 0}, kR)},
         {{{0, 0, 0}, {2.5, 0, 0}}},
         true},
        {"a thicker piece inside the thinner line stays apart",
         {Cylinder({0, 0, 0}, {2, 0, 0}, kR), Cylinder({0.5, 0, 0}, {1, 0, 0}, kR + 0.0002)},
         {{{0.5, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {2, 0, 0}}},
         true},
        {"a thicker piece beyond the thinner line is none",
         {Cylinder({0, 0, 0}, {1, 0, 0}, kR), Cylinder({1, 0, 0}, {2, 0, 0}, kR + 0.0002)},
         {{{1, 0, 0}, {2, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}},
         false},
        {"touching pieces at a right angle make one diagonal",
         {Cylinder({0, 0, 0}, {1, 0, 0}, kR), Cylinder({1, 0, 0}, {1, 1, 0}, kR)},
         {{{0, 0, 0}, {1, 1, 0}}},
         true},
        {"a cylinder with a bend is none",
         {Cylinder({0, 0, 0}, {1, 0, 0}, kR), Bend(M_PI / 2, kR, 0.15)},
         {{{0, 0, 0}, {1, 0, 0}}},
         false},
        {"a bend alone is none", {Bend(M_PI / 2, kR, 0.15)}, {}, false},
    };
    auto piping = piping::testing::LargePipes();
    Selection2PipesConverter converter(*piping, {});
    for (const AnalysisCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const ObjectAnalizeInfo info = Analyse(c.Object);
        ASSERT_EQ(info.Lines.size(), c.Lines.size());
        for (std::size_t i = 0; i < c.Lines.size(); ++i) {
            const auto& line = info.Lines[i].CenterLine;
            // A line stored from (2, 0, 0) to (0, 0, 0) is compared back to front. A line that
            // fits neither way still fails the checks below.
            const bool forward = (line.front() - c.Lines[i].first).Magnitude() < 1e-4;
            ExpectNear(forward ? line.front() : line.back(), c.Lines[i].first);
            ExpectNear(forward ? line.back() : line.front(), c.Lines[i].second);
        }
        // A null attribute table is accepted; the object then simply carries no pipe run.
        EXPECT_EQ(converter.CheckForPipe(info, nullptr) != nullptr, c.Pipe);
    }
}

// A model of objects, each a list of shapes, converted into one piping system.
struct Model {
    std::unique_ptr<piping::PipingSystem> Piping = piping::testing::LargePipes();
    std::map<int, Shapes> Objects;
    ObjectAttributes Attributes;

    // Ids count up from 1 and stay unique because objects are only ever added.
    ElementIdentifier Add(Shapes shapes) {
        const int id = static_cast<int>(Objects.size()) + 1;
        Objects[id] = std::move(shapes);
        return {id, model::elements::ElementSource::ThreeD};
    }
    // The shape lookup captures this model, so the model must stay in place while the converter is
    // used. Each call makes a new converter, which therefore starts without anything remembered
    // from an earlier conversion.
    Selection2PipesConverter Converter() {
        return Selection2PipesConverter(
            *Piping, [this](const ElementIdentifier& id) -> std::optional<Shapes> {
                const auto found = Objects.find(id.Id());
                return found != Objects.end() ? std::optional<Shapes>(found->second) : std::nullopt;
            });
    }
    // Passes on only the converted ids; the effect on the container is read through the counts
    // below.
    std::vector<ElementIdentifier> Convert(const std::vector<ElementIdentifier>& ids) {
        auto converted = Converter().Convert(ids, Attributes);
        return converted.second;
    }
    // Counts the whole container, so the results of several conversions on one model add up.
    std::size_t Sections() const { return Piping->Pipes().Sections().size(); }
    std::size_t Nodes() const { return Piping->Pipes().Nodes().size(); }
};

TEST(Selection2PipesConverterTest, PipesShareTheirMeetingNodeAndShortPipesAreListedWithoutElements) {
    Model model;
    const auto a = model.Add({Cylinder({0, 0, 0}, {1, 0, 0}, kR)});
    const auto b = model.Add({Cylinder({1, 0, 0}, {1, 0, 1}, kR)});
    const auto tiny = model.Add({Cylinder({5, 0, 0}, {5.009, 0, 0}, kR)});
    const auto unknown =
        model.Add({std::make_shared<math::BoxShapeDefinition>(0, 1, 1, 1, Vector3D::Zero, Vector3D::Zero)});
    EXPECT_EQ(model.Convert({a, b, tiny, unknown}), (std::vector<ElementIdentifier>{a, b, tiny}));
    EXPECT_EQ(model.Sections(), 2U);
    EXPECT_EQ(model.Nodes(), 3U);
    // Scene axes: the engineering (1, 0, 1) stands at (1, 1, 0).
    bool found = false;
    for (const auto& node : model.Piping->Pipes().Nodes()) {
        found = found || routing::ApproximatelyEqual(node->Position(), {1, 1, 0}, 1e-4F);
    }
    EXPECT_TRUE(found);
}

// The counts follow from pipes plus stubs. One pipe at an elbow makes a pipe and a stub, with
// nodes at the elbow and at two outer ends. The touching elbows meet at the origin and give one
// joining pipe and two stubs, so three sections between four nodes. The tee adds two stubs to its
// one pipe, with four nodes in all. The elbow alone carries no pipe and leaves nothing.
TEST(Selection2PipesConverterTest, FittingsTakeThePipeEndsTheyTouchAndOpenPortsGetStubs) {
    struct Case {
        std::string Name;
        std::vector<Shapes> Objects;
        std::size_t Sections;
        std::size_t Nodes;
        std::size_t Converted;
    };
    const double bend = 0.15;
    const std::vector<Case> cases = {
        {"an elbow with a pipe at one port gets one stub",
         {{Cylinder({-1, 0, 0}, {0, 0, 0}, kR)}, {Bend(M_PI / 2, kR, bend)}},
         2,
         3,
         2},
        {"an elbow with pipes at both ports gets none",
         {{Cylinder({-1, 0, 0}, {0, 0, 0}, kR)},
          {Bend(M_PI / 2, kR, bend)},
          {Cylinder({bend, bend, 0}, {bend, 1, 0}, kR)}},
         2,
         3,
         3},
        {"a lone elbow gives nothing", {{Bend(M_PI / 2, kR, bend)}}, 0, 0, 0},
        {"two touching elbows: a pipe between them and a stub at each",
         {{Bend(M_PI / 2, kR, bend)}, {Bend(M_PI / 2, kR, bend, {-bend, -bend, 0})}},
         3,
         4,
         2},
        {"a tee with one pipe gets two stubs",
         {{Cylinder({-1, 0, 0}, {0, 0, 0}, kR)},
          {Cylinder({0, 0, 0}, {0.4, 0, 0}, kR), Cylinder({0.2, 0, 0}, {0.2, 0.2, 0}, kR)}},
         3,
         4,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh model for every case, so that the counts start from zero.
        Model model;
        std::vector<ElementIdentifier> ids;
        for (const Shapes& object : c.Objects) {
            ids.push_back(model.Add(object));
        }
        EXPECT_EQ(model.Convert(ids).size(), c.Converted);
        EXPECT_EQ(model.Sections(), c.Sections);
        EXPECT_EQ(model.Nodes(), c.Nodes);
    }
}

// The plain name is taken, so numbers are tried from 1. "ConvertedGroup 1 old" does not block
// "ConvertedGroup 1", since only a full match counts; once that name exists as well, the next is
// 2.
TEST(Selection2PipesConverterTest, PipesGoIntoTheirRunOrTheNextFreeConvertedGroup) {
    Model model;
    auto& container = model.Piping->Pipes();
    container.CreateGroup("ConvertedGroup");
    container.CreateGroup("ConvertedGroup 1 old");
    container.CreateGroup("P-100");
    auto converter = model.Converter();
    converter.FindNextGroupName();
    EXPECT_EQ(converter.DefaultGroup(), "ConvertedGroup 1");
    container.CreateGroup("ConvertedGroup 1");
    converter.FindNextGroupName();
    EXPECT_EQ(converter.DefaultGroup(), "ConvertedGroup 2");

    // The three pipes lie 2 apart, so that no ends meet and each pipe yields a section of its own.
    const auto plain = model.Add({Cylinder({0, 0, 0}, {1, 0, 0}, kR)});
    const auto existingRun = model.Add({Cylinder({0, 2, 0}, {1, 2, 0}, kR)});
    const auto newRun = model.Add({Cylinder({0, 4, 0}, {1, 4, 0}, kR)});
    model.Attributes[existingRun]["PipeRun"] = "P-100";
    model.Attributes[newRun]["PipeRun"] = "P-200";
    // This is a new converter that was not told the name found above; Convert has to look for it
    // by itself.
    const auto [changes, converted] =
        model.Converter().Convert({plain, existingRun, newRun}, model.Attributes);
    std::map<std::string, std::size_t> sectionsPerRun;
    for (const auto& section : container.Sections()) {
        ++sectionsPerRun[section->Group()->Name()];
    }
    EXPECT_EQ(sectionsPerRun,
              (std::map<std::string, std::size_t>{{"ConvertedGroup 2", 1}, {"P-100", 1}, {"P-200", 1}}));
    std::vector<std::string> newGroups;
    // Only groups made by the conversion are in the record. "P-100" existed before, so it receives
    // its section without being listed as new.
    for (const auto& group : changes.Select<routing::RoutingGroup>(routing::RoutingOperationType::New)) {
        newGroups.push_back(group->Name());
    }
    EXPECT_EQ(newGroups, (std::vector<std::string>{"ConvertedGroup 2", "P-200"}));
}

TEST(Selection2PipesConverterTest, AFlangeJoinsANearbyNodeOfItsSizeAndCanConvertAsksForAStraightPipe) {
    Model model;
    const auto pipe = model.Add({Cylinder({0, 0, 0}, {1, 0, 0}, kR)});
    const auto elbow = model.Add({Bend(M_PI / 2, kR, 0.15)});
    EXPECT_TRUE(model.Converter().CanConvert(pipe));
    EXPECT_FALSE(model.Converter().CanConvert(elbow));
    // No object has this id, so the lookup returns no shapes and the answer is no instead of a
    // failure.
    EXPECT_FALSE(model.Converter().CanConvert({99, model::elements::ElementSource::ThreeD}));
    // Converted by itself first, so that the flange below meets a node already standing in the
    // container.
    model.Convert({pipe});
    ASSERT_EQ(model.Nodes(), 2U);

    // A flange whose face stands 0.005 from the pipe's end, and whose neck reaches 0.1 beyond.
    const auto flange =
        model.Add({Cylinder({1.005, 0, 0}, {1.025, 0, 0}, 0.11), Cylinder({1.025, 0, 0}, {1.2, 0, 0}, kR)});
    const auto next = model.Add({Cylinder({1.2, 0, 0}, {2, 0, 0}, kR)});
    model.Convert({flange, next});
    // The flange takes over the existing node at the pipe's end, 0.005 from its face, instead of
    // adding a fourth. The second pipe starts at the neck's end at 1.2 and hangs on that same
    // node, which leaves the nodes at 0, at the flange and at 2.
    EXPECT_EQ(model.Nodes(), 3U);
    EXPECT_EQ(model.Sections(), 2U);
}

// After a conversion the joints inside one run go: two straight pipes of one run meeting end to end become
// one pipe; where two runs meet the joint stays. Joints in a row are taken one after the other.
TEST(Selection2PipesConverterTest, TheJointsAConversionMakesInsideOneRunAreRemoved) {
    struct Case {
        const char* Name;
        std::vector<std::string> Runs;
        std::size_t Sections;
    };
    const Case cases[] = {
        {"one run", {"P-100", "P-100"}, 1},
        {"two runs", {"P-100", "P-200"}, 2},
        {"three pieces of one run", {"P-100", "P-100", "P-100"}, 1},
    };
    for (const Case& c : cases) {
        Model model;
        std::vector<ElementIdentifier> ids;
        // Every piece is 1 long and starts where the last one ended, so n pieces give n sections
        // and n - 1 joints between them.
        for (std::size_t i = 0; i < c.Runs.size(); ++i) {
            const auto x = static_cast<double>(i);
            ids.push_back(model.Add({Cylinder({x, 0, 0}, {x + 1, 0, 0}, kR)}));
            model.Attributes[ids.back()][Selection2PipesConverter::AttributePipeRun] = c.Runs[i];
        }
        const auto [changes, converted] = model.Converter().Convert(ids, model.Attributes);
        ASSERT_EQ(model.Sections(), c.Runs.size()) << c.Name;
        // The joints are collected before the removal, because it deletes nodes and so changes the
        // list that this loop walks. The pointers of joints that were removed must not be used
        // afterwards.
        std::vector<piping::PipingNode*> transit;
        for (const auto& node : model.Piping->Pipes().Nodes()) {
            auto* joint = dynamic_cast<piping::PipingNode*>(node.get());
            // Two linked sections mark a joint; the outer ends of the run have only one.
            if (joint != nullptr && model.Piping->Pipes().GetLinked(joint).size() == 2) {
                transit.push_back(joint);
            }
        }
        ASSERT_EQ(transit.size(), c.Runs.size() - 1) << c.Name;
        const auto joined =
            Selection2PipesConverter::RemoveCreatedTransitNodes(transit, model.Piping->Pipes());
        EXPECT_EQ(model.Sections(), c.Sections) << c.Name;
        // The record is valid only if something was joined, so the case with two runs must return
        // one that is not.
        EXPECT_EQ(joined.IsValid(), c.Sections < c.Runs.size()) << c.Name;
        // Each removed joint takes one section and one node with it. Three pieces go from 3
        // sections and 4 nodes to 1 and 2, so there is still one node more than sections.
        EXPECT_EQ(model.Nodes(), c.Sections + 1) << c.Name;
    }
}

}  // namespace
}  // namespace qzr::sketches::sketchrouting
