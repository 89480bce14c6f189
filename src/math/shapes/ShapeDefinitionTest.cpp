#include "math/shapes/ShapeDefinition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "base/Errors.h"
#include "math/algebra/Helper.h"
#include "math/algebra/Matrix4D.h"
#include "math/shapes/BoxShapeDefinition.h"
#include "math/shapes/ConeShapeDefinition.h"
#include "math/shapes/CylinderShapeDefinition.h"
#include "math/shapes/EccentricCircularConeShapeDefinition.h"
#include "math/shapes/RectangularTorusShapeDefinition.h"
#include "math/shapes/ShapeTestSupport.h"
#include "math/shapes/SphereShapeDefinition.h"
#include "math/shapes/SphericalSegmentShapeDefinition.h"
#include "math/shapes/TorusShapeDefinition.h"

namespace qzr::math {
namespace {

using testing::AllIndicesInRange;
using testing::LargestNormalLengthError;
using testing::SignedVolume;
using testing::TraceCapture;
using testing::TrianglesFacingAgainstNormals;

constexpr double kPi = std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const Vector3D kNoTurn;
const Vector3D kAtOrigin;

std::string OnlyLine(const ShapeDefinition& shape) {
    const auto lines = shape.CommandString().ToVector();
    EXPECT_EQ(lines.size(), 1u);
    return lines.empty() ? std::string() : lines.front();
}

TEST(ShapeDefinitionCommandString, RoundsToThreeDecimalsAndWritesNotANumberAsAThousandth) {
    EXPECT_EQ(ShapeDefinition::CommandString(2, "PlaceBox", {1.23456, kNaN, 2.5}),
              "2 PlaceBox 1.235 0.001 2.5");
    EXPECT_EQ(ShapeDefinition::CommandString(0, "PlaceBox", {}), "0 PlaceBox");
    // Halves go to the even neighbour; rounded-away tiny negatives are plain zeros.
    EXPECT_EQ(ShapeDefinition::CommandString(-3, "PlaceCone", {0.0625, -0.0004, 1e-20, -12.5, 1234567.0}),
              "-3 PlaceCone 0.062 0 0 -12.5 1234567");
}

struct CommandCase {
    const char* name;
    std::function<std::unique_ptr<ShapeDefinition>()> make;
    const char* line;
};

void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.name;
}

class ShapeCommandLines : public ::testing::TestWithParam<CommandCase> {};

TEST_P(ShapeCommandLines, MatchTheCanonicalLine) {
    EXPECT_EQ(OnlyLine(*GetParam().make()), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ShapeCommandLines,
    ::testing::Values(
        CommandCase{"Box",
                    [] {
                        return std::make_unique<BoxShapeDefinition>(1, 1, 2, 3, Vector3D(0, kPi / 2, 0),
                                                                    Vector3D(10.5, 0, -2));
                    },
                    "1 PlaceBox 1 2 3 0 90 0 10.5 0 -2"},
        CommandCase{"Cylinder",
                    [] { return std::make_unique<CylinderShapeDefinition>(0, 0.2, 1.5, kNoTurn, kAtOrigin); },
                    "0 PlaceCylinder 0.2 1.5 0 0 0 0 0 0"},
        CommandCase{"Cone",
                    [] {
                        return std::make_unique<ConeShapeDefinition>(
                            4, 0.3, 0.1, 0.25, Vector3D(kPi, 0, -kPi / 4), Vector3D(1, 2, 3));
                    },
                    "4 PlaceCone 0.3 0.1 0.25 180 0 -45 1 2 3"},
        CommandCase{"EccentricCircularCone",
                    [] {
                        return std::make_unique<EccentricCircularConeShapeDefinition>(
                            0, kPi / 6, 0, 4, 2, 1, 1.5, 5, 0, -0.125, Vector3D(0, 0, kPi / 2),
                            Vector3D(0, 0, 7));
                    },
                    "0 PlaceEccentricCircularCone 30 0 4 2 1 1.5 5 0 -0.125 0 0 90 0 0 7"},
        CommandCase{
            "Sphere",
            [] { return std::make_unique<SphereShapeDefinition>(1, 0.75, kNoTurn, Vector3D(-1, 0, 2)); },
            "1 PlaceSphere 0.75 0 0 0 -1 0 2"},
        CommandCase{"SphericalSegment",
                    [] {
                        return std::make_unique<SphericalSegmentShapeDefinition>(0, 0, kPi / 2, 2 * kPi, 2,
                                                                                 0.5, kNoTurn, kAtOrigin);
                    },
                    "0 PlaceSphericalSegment 0 90 360 2 0.5 0 0 0 0 0 0"},
        CommandCase{"Torus",
                    [] {
                        return std::make_unique<TorusShapeDefinition>(
                            0, kPi / 2, 0.1, 0.15, Vector3D(kPi / 2, 0, 0), Vector3D(0.1234, 0, 0));
                    },
                    "0 PlaceTorus 90 0.1 0.15 90 0 0 0.123 0 0"},
        CommandCase{"RectangularTorus",
                    [] {
                        return std::make_unique<RectangularTorusShapeDefinition>(
                            2, kPi, 0.3, 0.1, 0.5, kNoTurn, Vector3D(0, 0, kNaN));
                    },
                    "2 PlaceRectangularTorus 180 0.3 0.1 0.5 0 0 0 0 0 0.001"}),
    [](const auto& info) { return std::string(info.param.name); });

// One shape of each kind at the qualities the streaming uses, with the counts that the meshers promise
// and the box that the dimensions span.
struct MeshCase {
    const char* name;
    std::function<std::unique_ptr<ShapeDefinition>()> make;
    int quality;
    int vertices;
    int triangles;
    Vector3D min;
    Vector3D max;
    // Only the enclosed volume of a closed surface is checked, roughly, since segments cut the curve.
    double volume;
    double volumeTolerance;
};

void PrintTo(const MeshCase& c, std::ostream* os) {
    *os << c.name;
}

class ShapeMeshes : public ::testing::TestWithParam<MeshCase> {};

TEST_P(ShapeMeshes, HaveTheCountsBoundsAndOutwardCounterClockwiseWinding) {
    const MeshCase& c = GetParam();
    const auto shape = c.make();
    const PseudoMesh mesh = shape->GetMesh(c.quality);

    EXPECT_EQ(mesh.GetVertices(false).Count(), c.vertices);
    EXPECT_EQ(static_cast<int>(mesh.Triangles.size()) / 3, c.triangles);
    EXPECT_EQ(mesh.Triangles.size() % 3, 0u);
    EXPECT_TRUE(AllIndicesInRange(mesh));
    EXPECT_LT(LargestNormalLengthError(mesh), 1e-12);
    EXPECT_EQ(TrianglesFacingAgainstNormals(mesh), 0);
    EXPECT_NEAR(SignedVolume(mesh), c.volume, c.volumeTolerance);
    EXPECT_TRUE(mesh.GetUvs().empty());
    ASSERT_EQ(mesh.GetColors().size(), static_cast<std::size_t>(c.vertices));
    EXPECT_EQ(mesh.GetColors().front(), shape->Color);

    const auto bounds = mesh.GetBounds(false);
    ASSERT_TRUE(bounds.has_value());
    const Vector3D min = bounds->Min();
    const Vector3D max = bounds->Max();
    EXPECT_NEAR(min.X, c.min.X, 1e-12);
    EXPECT_NEAR(min.Y, c.min.Y, 1e-12);
    EXPECT_NEAR(min.Z, c.min.Z, 1e-12);
    EXPECT_NEAR(max.X, c.max.X, 1e-12);
    EXPECT_NEAR(max.Y, c.max.Y, 1e-12);
    EXPECT_NEAR(max.Z, c.max.Z, 1e-12);
}

const types::Color32 kGrey(128, 128, 128, 255);

template <typename Shape, typename... Args>
std::function<std::unique_ptr<ShapeDefinition>()> Make(Args... args) {
    return [=] {
        auto shape = std::make_unique<Shape>(args...);
        shape->Color = kGrey;
        return std::unique_ptr<ShapeDefinition>(std::move(shape));
    };
}

// A regular E-gon prism of circumradius r and length l.
double PrismVolume(int e, double r, double l) {
    return 0.5 * e * r * r * std::sin(2 * kPi / e) * l;
}

// A frustum (also an oblique one) between regular E-gons of circumradii r1 and r2.
double FrustumVolume(int e, double r1, double r2, double l) {
    const double a1 = PrismVolume(e, r1, 1.0);
    const double a2 = PrismVolume(e, r2, 1.0);
    return l / 3.0 * (a1 + a2 + std::sqrt(a1 * a2));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ShapeMeshes,
    ::testing::Values(
        MeshCase{"Box", Make<BoxShapeDefinition>(0, 2.0, 4.0, 6.0, kNoTurn, kAtOrigin), 16, 24, 12,
                 Vector3D(0, -3, -2), Vector3D(2, 3, 2), 48.0, 1e-12},
        MeshCase{"BoxIgnoresQuality", Make<BoxShapeDefinition>(0, 2.0, 4.0, 6.0, kNoTurn, kAtOrigin), 3, 24,
                 12, Vector3D(0, -3, -2), Vector3D(2, 3, 2), 48.0, 1e-12},
        MeshCase{"Cylinder4", Make<CylinderShapeDefinition>(0, 2.0, 10.0, kNoTurn, kAtOrigin), 4, 18, 16,
                 Vector3D(0, -1, -1), Vector3D(10, 1, 1), PrismVolume(4, 1, 10), 1e-9},
        MeshCase{"Cylinder16", Make<CylinderShapeDefinition>(0, 2.0, 10.0, kNoTurn, kAtOrigin), 16, 66, 64,
                 Vector3D(0, -1, -1), Vector3D(10, 1, 1), PrismVolume(16, 1, 10), 1e-9},
        MeshCase{"Cylinder24", Make<CylinderShapeDefinition>(0, 2.0, 10.0, kNoTurn, kAtOrigin), 24, 98, 96,
                 Vector3D(0, -1, -1), Vector3D(10, 1, 1), PrismVolume(24, 1, 10), 1e-9},
        MeshCase{"Cylinder6IsAHexagonalPrism", Make<CylinderShapeDefinition>(0, 2.0, 1.0, kNoTurn, kAtOrigin),
                 6, 26, 24, Vector3D(0, -1, -std::sin(kPi / 3)), Vector3D(1, 1, std::sin(kPi / 3)),
                 PrismVolume(6, 1, 1), 1e-9},
        MeshCase{"Cone8", Make<ConeShapeDefinition>(0, 2.0, 1.0, 3.0, kNoTurn, kAtOrigin), 8, 34, 32,
                 Vector3D(0, -1, -1), Vector3D(3, 1, 1), FrustumVolume(8, 1.0, 0.5, 3.0), 1e-9},
        MeshCase{"PointedCone16", Make<ConeShapeDefinition>(0, 2.0, 0.0, 3.0, kNoTurn, kAtOrigin), 16, 66, 64,
                 Vector3D(0, -1, -1), Vector3D(3, 1, 1), FrustumVolume(16, 1.0, 0.0005, 3.0), 1e-9},
        MeshCase{"EccentricReducer12",
                 Make<EccentricCircularConeShapeDefinition>(0, 0.0, 0.0, 4.0, 2.0, 1.0, 1.0, 5.0, 0.0, 0.0,
                                                            kNoTurn, kAtOrigin),
                 12, 50, 48, Vector3D(0, -2, -2), Vector3D(5, 2, 2), FrustumVolume(12, 2.0, 1.0, 5.0), 1e-9},
        MeshCase{"EllipticBase8",
                 Make<EccentricCircularConeShapeDefinition>(0, 0.0, 0.0, 2.0, 2.0, 2.0, 1.0, 4.0, 0.0, 0.0,
                                                            kNoTurn, kAtOrigin),
                 8, 34, 32, Vector3D(0, -1, -2), Vector3D(4, 1, 2),
                 // between the prisms over the circle and over the ellipse
                 1.5 * PrismVolume(8, 1, 4), 0.5 * PrismVolume(8, 1, 4)},
        MeshCase{"Sphere4", Make<SphereShapeDefinition>(0, 2.0, kNoTurn, kAtOrigin), 4, 40, 32,
                 Vector3D(-1, -1, -1), Vector3D(1, 1, 1), 4.0 / 3.0 * kPi, 2.5},
        MeshCase{"Sphere16", Make<SphereShapeDefinition>(0, 2.0, kNoTurn, kAtOrigin), 16, 408, 384,
                 Vector3D(-1, -1, -1), Vector3D(1, 1, 1), 4.0 / 3.0 * kPi, 0.2},
        MeshCase{"Sphere24", Make<SphereShapeDefinition>(0, 2.0, kNoTurn, kAtOrigin), 24, 900, 864,
                 Vector3D(-1, -1, -1), Vector3D(1, 1, 1), 4.0 / 3.0 * kPi, 0.1},
        MeshCase{"FlattenedSpheroid16",
                 Make<SphericalSegmentShapeDefinition>(0, -kPi / 2, kPi / 2, 2 * kPi, 2.0, 0.25, kNoTurn,
                                                       kAtOrigin),
                 16, 408, 384, Vector3D(-0.25, -1, -1), Vector3D(0.25, 1, 1), 4.0 / 3.0 * kPi * 0.25, 0.05},
        MeshCase{
            "Hemisphere12",
            Make<SphericalSegmentShapeDefinition>(0, 0.0, kPi / 2, 2 * kPi, 2.0, 1.0, kNoTurn, kAtOrigin), 12,
            104, 96, Vector3D(0, -1, -1), Vector3D(1, 1, 1), 0.0, 10.0},
        MeshCase{"QuarterBend16", Make<TorusShapeDefinition>(0, kPi / 2, 1.0, 2.0, kNoTurn, kAtOrigin), 16,
                 146, 224, Vector3D(0, -0.5, -0.5), Vector3D(2.5, 2, 0.5), kPi * 0.25 * 2.0 * kPi / 2, 0.1},
        MeshCase{"Ring8", Make<TorusShapeDefinition>(0, 2 * kPi, 1.0, 2.0, kNoTurn, kAtOrigin), 8, 122, 208,
                 Vector3D(-2.5, -0.5, -0.5), Vector3D(2.5, 4.5, 0.5), kPi * 0.25 * 2.0 * kPi * 2, 1.5},
        MeshCase{"RectangularBend8",
                 Make<RectangularTorusShapeDefinition>(0, kPi / 2, 2.0, 1.0, 3.0, kNoTurn, kAtOrigin), 8, 80,
                 68, Vector3D(0, -1, -0.5), Vector3D(4, 3, 0.5), kPi / 4 * (16 - 4) * 1.0, 0.1},
        MeshCase{"RectangularRing24",
                 Make<RectangularTorusShapeDefinition>(0, 2 * kPi, 2.0, 1.0, 3.0, kNoTurn, kAtOrigin), 24,
                 208, 196, Vector3D(-4, -1, -0.5), Vector3D(4, 7, 0.5), kPi*(16 - 4) * 1.0, 0.6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShapeMeshPlacement, PlacedMeshesAreTheLocalMeshesTurnedAndMoved) {
    const Vector3D rotation(0.3, -1.1, 2.0);
    const Vector3D translation(5, -6, 7);
    const std::vector<std::unique_ptr<ShapeDefinition>> shapes = [] {
        std::vector<std::unique_ptr<ShapeDefinition>> list;
        list.push_back(std::make_unique<BoxShapeDefinition>(0, 1, 2, 3, kNoTurn, kAtOrigin));
        list.push_back(std::make_unique<ConeShapeDefinition>(0, 1, 0.5, 2, kNoTurn, kAtOrigin));
        list.push_back(std::make_unique<SphereShapeDefinition>(0, 1, kNoTurn, kAtOrigin));
        list.push_back(std::make_unique<TorusShapeDefinition>(0, 1.0, 0.2, 1, kNoTurn, kAtOrigin));
        list.push_back(
            std::make_unique<RectangularTorusShapeDefinition>(0, 1.0, 0.2, 0.1, 1, kNoTurn, kAtOrigin));
        return list;
    }();
    const Matrix4D m = Helper::GetTransformationMatrix(rotation, translation);
    for (const auto& shape : shapes) {
        const PseudoMesh local = shape->GetMesh(8);
        const PseudoMesh placed = shape->Clone(rotation, translation)->GetMesh(8);
        const auto lp = testing::Positions(local), pp = testing::Positions(placed);
        const auto ln = testing::Normals(local), pn = testing::Normals(placed);
        ASSERT_EQ(lp.size(), pp.size());
        EXPECT_EQ(local.Triangles, placed.Triangles);
        for (std::size_t i = 0; i < lp.size(); ++i) {
            EXPECT_LT((m.Transform(lp[i]) - pp[i]).Magnitude(), 1e-12);
            EXPECT_LT((m.Rotate(ln[i]) - pn[i]).Magnitude(), 1e-12);
        }
        EXPECT_GT(SignedVolume(placed), 0.0);
        EXPECT_NEAR(SignedVolume(placed), SignedVolume(local), 1e-9);
    }
}

// Streaming meshes on several worker threads at once; the meshers keep scratch lists per thread.
TEST(ShapeMeshConcurrency, MeshesBuiltOnSeveralThreadsEqualThoseBuiltAlone) {
    const CylinderShapeDefinition cylinder(0, 0.3, 2, Vector3D(0.1, 0.2, 0.3), Vector3D(1, 2, 3));
    const SphereShapeDefinition sphere(0, 0.6, Vector3D(), Vector3D(1, 1, 1));
    const TorusShapeDefinition torus(0, kPi / 2, 0.2, 0.5, Vector3D(), Vector3D());
    const std::vector<const ShapeDefinition*> shapes{&cylinder, &sphere, &torus};
    const std::vector<int> qualities{4, 8, 16, 24};
    std::vector<std::vector<Vector3D>> expected;
    for (const ShapeDefinition* shape : shapes) {
        for (int quality : qualities) {
            expected.push_back(testing::Positions(shape->GetMesh(quality)));
        }
    }
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> workers;
    for (int worker = 0; worker < 4; ++worker) {
        workers.emplace_back([&, worker] {
            for (int round = 0; round < 50; ++round) {
                // Each worker walks the shapes and qualities in its own order.
                for (std::size_t k = 0; k < expected.size(); ++k) {
                    const std::size_t index = (k * (worker + 1) + round) % expected.size();
                    const ShapeDefinition* shape = shapes[index / qualities.size()];
                    const auto positions =
                        testing::Positions(shape->GetMesh(qualities[index % qualities.size()]));
                    if (positions.size() != expected[index].size() ||
                        !std::equal(positions.begin(), positions.end(), expected[index].begin(),
                                    [](const Vector3D& a, const Vector3D& b) { return a.Equals(b); })) {
                        ++mismatches[worker];
                    }
                }
            }
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

TEST(ShapeDefinitionClone, CopiesTheShapeAndPlacesOnlyTheCopy) {
    BoxShapeDefinition box(3, 1, 2, 3, Vector3D(0.1, 0.2, 0.3), Vector3D(1, 2, 3));
    box.Name = "B1";
    box.Color = kGrey;
    box.Visible = false;

    const auto copy = box.Clone(Vector3D(0, 0, 1), Vector3D(-1, -2, -3));
    auto* clonedBox = dynamic_cast<BoxShapeDefinition*>(copy.get());
    ASSERT_NE(clonedBox, nullptr);
    EXPECT_TRUE(clonedBox->Rotation().Equals(Vector3D(0, 0, 1)));
    EXPECT_TRUE(clonedBox->Translation().Equals(Vector3D(-1, -2, -3)));
    EXPECT_EQ(clonedBox->Name, "B1");
    EXPECT_EQ(clonedBox->Color, kGrey);
    EXPECT_FALSE(clonedBox->Visible);
    EXPECT_EQ(clonedBox->Aspect, 3);

    clonedBox->Length1 = 9;
    EXPECT_EQ(box.Length1, 1);
    EXPECT_TRUE(box.Rotation().Equals(Vector3D(0.1, 0.2, 0.3)));
    EXPECT_TRUE(box.Translation().Equals(Vector3D(1, 2, 3)));
}

TEST(ShapeDefinitionDefaults, ANewShapeIsVisibleWithoutNameAndColour) {
    const SphereShapeDefinition sphere(0, 1, kNoTurn, kAtOrigin);
    EXPECT_TRUE(sphere.Visible);
    EXPECT_FALSE(sphere.Name.has_value());
    EXPECT_FALSE(sphere.Path.has_value());
    EXPECT_EQ(sphere.Color, types::Color32(0, 0, 0, 0));
}

TEST(ShapeDefinitionSequences, UnsupportedSequencesFailWhenEnumerated) {
    const BoxShapeDefinition box(0, 1, 1, 1, kNoTurn, kAtOrigin);
    const SphereShapeDefinition sphere(0, 1, kNoTurn, kAtOrigin);
    const SphericalSegmentShapeDefinition segment(0, 0, 1, 1, 1, 1, kNoTurn, kAtOrigin);
    const TorusShapeDefinition torus(0, 1, 1, 1, kNoTurn, kAtOrigin);
    const RectangularTorusShapeDefinition bend(0, 1, 1, 1, 1, kNoTurn, kAtOrigin);

    // Asking is fine; walking is not.
    auto circles = box.GetCircles();
    EXPECT_THROW(circles.begin(), base::NotSupportedError);
    EXPECT_FALSE(box.SupportsCircles());
    EXPECT_THROW(sphere.GetCircles().ToVector(), base::NotSupportedError);
    EXPECT_THROW(sphere.GetEdges().ToVector(), base::NotSupportedError);
    EXPECT_THROW(segment.GetCircles().ToVector(), base::NotSupportedError);
    EXPECT_THROW(segment.GetEdges().ToVector(), base::NotSupportedError);
    EXPECT_THROW(segment.GetCornerPoints().ToVector(), base::NotSupportedError);
    EXPECT_THROW(torus.GetEdges().ToVector(), base::NotSupportedError);
    EXPECT_THROW(bend.GetEdges().ToVector(), base::NotSupportedError);
}

TEST(ShapeDefinitionSequences, ReadTheShapeWhenWalkedAndCanBeAskedForAgain) {
    CylinderShapeDefinition cylinder(0, 2, 10, kNoTurn, kAtOrigin);
    auto circles = cylinder.GetCircles();
    cylinder.Diameter = 4;  // before the walk starts
    const auto walked = circles.ToVector();
    ASSERT_EQ(walked.size(), 2u);
    EXPECT_DOUBLE_EQ(walked[0].Radius, 2.0);
    EXPECT_EQ(cylinder.GetCircles().ToVector().size(), 2u);
}

// Dimensions from model files that describe no solid give no mesh and one warning.
struct BadCase {
    const char* name;
    std::function<std::unique_ptr<ShapeDefinition>()> make;
    const char* warning;
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class ShapeBadDimensions : public ::testing::TestWithParam<BadCase> {};

TEST_P(ShapeBadDimensions, GiveAnEmptyMeshAndAWarning) {
    TraceCapture trace;
    const auto shape = GetParam().make();
    const PseudoMesh mesh = shape->GetMesh(16);
    EXPECT_EQ(mesh.GetVertices(false).Count(), 0);
    EXPECT_TRUE(mesh.Triangles.empty());
    EXPECT_FALSE(mesh.GetBounds(false).has_value());
    ASSERT_EQ(trace.Lines.size(), 1u);
    EXPECT_EQ(trace.Lines[0], GetParam().warning);
}

const double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Kinds, ShapeBadDimensions,
    ::testing::Values(
        BadCase{"BoxNaNLength", Make<BoxShapeDefinition>(0, kNaN, 1.0, 1.0, kNoTurn, kAtOrigin),
                "PlaceBox: l1 = NaN is not a finite number; no mesh is built"},
        BadCase{"BoxNegativeWidth", Make<BoxShapeDefinition>(0, 1.0, -1.0, 1.0, kNoTurn, kAtOrigin),
                "PlaceBox: l2 = -1 is negative; no mesh is built"},
        BadCase{"BoxNaNRotation", Make<BoxShapeDefinition>(0, 1.0, 1.0, 1.0, Vector3D(0, kNaN, 0), kAtOrigin),
                "PlaceBox: ry = NaN is not a finite number; no mesh is built"},
        BadCase{"CylinderNaNDiameter", Make<CylinderShapeDefinition>(0, kNaN, 1.0, kNoTurn, kAtOrigin),
                "PlaceEccentricCircularCone: d1 = NaN is not a finite number; no mesh is built"},
        BadCase{"CylinderInfiniteTranslation",
                Make<CylinderShapeDefinition>(0, 0.5, 1.0, kNoTurn, Vector3D(0, kInf, 0)),
                "PlaceEccentricCircularCone: ty = Infinity is not a finite number; no mesh is built"},
        BadCase{"ConeInfiniteLength", Make<ConeShapeDefinition>(0, 1.0, 0.5, -kInf, kNoTurn, kAtOrigin),
                "PlaceEccentricCircularCone: l1 = -Infinity is not a finite number; no mesh is built"},
        BadCase{"EccentricConeNaNRatio",
                Make<EccentricCircularConeShapeDefinition>(0, 0.0, 0.0, 1.0, 1.0, kNaN, 1.0, 1.0, 0.0, 0.0,
                                                           kNoTurn, kAtOrigin),
                "PlaceEccentricCircularCone: ar1 = NaN is not a finite number; no mesh is built"},
        BadCase{"EccentricConeNaNOffset",
                Make<EccentricCircularConeShapeDefinition>(0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0, 1.0, kNaN, 0.0,
                                                           kNoTurn, kAtOrigin),
                "PlaceEccentricCircularCone: l2 = NaN is not a finite number; no mesh is built"},
        BadCase{"SphereZeroDiameter", Make<SphereShapeDefinition>(0, 0.0, kNoTurn, kAtOrigin),
                "PlaceSphericalSegment: d1 = 0 is not positive; no mesh is built"},
        BadCase{"SphereNaNDiameter", Make<SphereShapeDefinition>(0, kNaN, kNoTurn, kAtOrigin),
                "PlaceSphericalSegment: d1 = NaN is not a finite number; no mesh is built"},
        BadCase{"SegmentZeroPolarRadius",
                Make<SphericalSegmentShapeDefinition>(0, 0.0, kPi / 2, 2 * kPi, 1.0, 0.0, kNoTurn, kAtOrigin),
                "PlaceSphericalSegment: r1 = 0 is not positive; no mesh is built"},
        BadCase{"SegmentEndlessLatitudeSpan",
                Make<SphericalSegmentShapeDefinition>(0, 0.0, 1e9, 2 * kPi, 1.0, 0.5, kNoTurn, kAtOrigin),
                "PlaceSphericalSegment: a2 - a1 = 1000000000 is out of range; no mesh is built"},
        BadCase{"TorusZeroTube", Make<TorusShapeDefinition>(0, kPi / 2, 0.0, 1.0, kNoTurn, kAtOrigin),
                "PlaceTorus: d1 = 0 is not positive; no mesh is built"},
        BadCase{"TorusNegativeBendRadius",
                Make<TorusShapeDefinition>(0, kPi / 2, 0.2, -1.0, kNoTurn, kAtOrigin),
                "PlaceTorus: r1 = -1 is negative; no mesh is built"},
        BadCase{"TorusEndlessSweep", Make<TorusShapeDefinition>(0, 1e12, 0.2, 1.0, kNoTurn, kAtOrigin),
                "PlaceTorus: a1 = 1000000000000 is out of range; no mesh is built"},
        BadCase{"TorusNaNSweep", Make<TorusShapeDefinition>(0, kNaN, 0.2, 1.0, kNoTurn, kAtOrigin),
                "PlaceTorus: a1 = NaN is not a finite number; no mesh is built"},
        BadCase{"RectangularTorusNegativeRadius",
                Make<RectangularTorusShapeDefinition>(0, kPi / 2, 0.2, 0.1, -1.0, kNoTurn, kAtOrigin),
                "PlaceRectangularTorus: r1 = -1 is negative; no mesh is built"},
        BadCase{"RectangularTorusNaNAngle",
                Make<RectangularTorusShapeDefinition>(0, kNaN, 0.2, 0.1, 1.0, kNoTurn, kAtOrigin),
                "PlaceRectangularTorus: a1 = NaN is not a finite number; no mesh is built"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShapeBadDimensions, DetectionSequencesOfShapesWithoutFiniteValuesAreEmpty) {
    const CylinderShapeDefinition cylinder(0, kNaN, 1, kNoTurn, kAtOrigin);
    EXPECT_TRUE(cylinder.GetCircles().ToVector().empty());
    EXPECT_TRUE(cylinder.GetEdges().ToVector().empty());
    EXPECT_TRUE(cylinder.GetCornerPoints().ToVector().empty());
    const TorusShapeDefinition torus(0, 1, 1, 1, Vector3D(kNaN, 0, 0), kAtOrigin);
    EXPECT_TRUE(torus.GetCircles().ToVector().empty());
    EXPECT_TRUE(torus.GetCornerPoints().ToVector().empty());
    const SphereShapeDefinition sphere(0, 1, kNoTurn, Vector3D(kNaN, 0, 0));
    EXPECT_TRUE(sphere.GetCornerPoints().ToVector().empty());
}

TEST(ShapeSegmentCounts, CountsBelowOneNeverIndexOutsideTheVertices) {
    for (int quality : {0, -1, -7}) {
        SCOPED_TRACE(quality);
        for (const PseudoMesh& mesh :
             {CylinderShapeDefinition::PlaceCylinder(1, 1, 0, 0, 0, 0, 0, 0, quality, true, kGrey),
              SphereShapeDefinition::PlaceSphere(1, 0, 0, 0, 0, 0, 0, quality, kGrey),
              TorusShapeDefinition::PlaceTorus(1, 0.2, 1, 0, 0, 0, 0, 0, 0, quality, kGrey, false),
              RectangularTorusShapeDefinition::PlaceRectangularTorus(1, 0.2, 0.1, 1, 0, 0, 0, 0, 0, 0,
                                                                     quality, kGrey)}) {
            EXPECT_TRUE(AllIndicesInRange(mesh));
        }
    }
    // One or two segments give flat solids that are still well formed.
    for (int quality : {1, 2, 3}) {
        const PseudoMesh mesh =
            CylinderShapeDefinition::PlaceCylinder(1, 1, 0, 0, 0, 0, 0, 0, quality, true, kGrey);
        EXPECT_EQ(mesh.GetVertices(false).Count(), 4 * quality + 2);
        EXPECT_EQ(mesh.Triangles.size(), 12u * quality);
        EXPECT_TRUE(AllIndicesInRange(mesh));
    }
}

}  // namespace
}  // namespace qzr::math
