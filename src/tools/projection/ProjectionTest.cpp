// The placement of pictures from point pairs: the direction and angle rules the camera search works with,
// the mirror test, and the plane of a flat picture (origin, rotation, scale) and the inputs that give none.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "base/Errors.h"
#include "math/algebra/Matrix4D.h"
#include "tools/projection/CameraPoseGuesser.h"
#include "tools/projection/Projection.h"

namespace qzr::tools {
namespace {

using math::Vector2D;
using math::Vector3D;

constexpr double Degree = std::numbers::pi / 180.0;

void ExpectNear(const Vector3D& actual, const Vector3D& expected, double tolerance) {
    EXPECT_NEAR(actual.X, expected.X, tolerance) << actual.ToString() << " vs " << expected.ToString();
    EXPECT_NEAR(actual.Y, expected.Y, tolerance) << actual.ToString() << " vs " << expected.ToString();
    EXPECT_NEAR(actual.Z, expected.Z, tolerance) << actual.ToString() << " vs " << expected.ToString();
}

// The picture angles under which a camera at `position`, turned by `rotation` (radians), sees `point`.
Vector2D SeenAt(const Vector3D& position, const Vector3D& rotation, const Vector3D& point) {
    const math::Matrix4D r{rotation.X, rotation.Y, rotation.Z, 0, 0, 0};
    const Vector3D d = r.Rotate((point - position).Normalized());
    return {std::atan2(d.Y, d.X) / Degree, std::acos(d.Z) / Degree - 90.0};
}

TEST(CameraPoseGuesserTest, FromSphericalTurnsDegreesIntoRoundedDirections) {
    struct Case {
        Vector2D Angles;
        Vector3D Direction;
    };
    const Case cases[] = {
        {{0, 0}, {1, 0, 0}},
        {{90, 0}, {0, 1, 0}},
        {{0, 90}, {0, 0, -1}},
        {{0, -90}, {0, 0, 1}},
        {{180, 0}, {-1, 0, 0}},
        // cos 30° = 0.8660254: three decimals.
        {{30, 0}, {0.866, 0.5, 0}},
        {{0, 45}, {0.707, 0, -0.707}},
    };
    for (const auto& c : cases) {
        const Vector3D d = CameraPoseGuesser::FromSpherical(c.Angles);
        EXPECT_TRUE(d.Equals(c.Direction)) << c.Angles.X << "," << c.Angles.Y << " -> " << d.ToString();
    }
}

TEST(CameraPoseGuesserTest, AnglesRunOverConsecutivePairsAndCloseTheRing) {
    const std::vector<Vector3D> directions{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
    const auto angles = CameraPoseGuesser::GetAngles(directions);
    ASSERT_EQ(angles.size(), 4U);
    EXPECT_DOUBLE_EQ(angles[0], std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(angles[1], std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(angles[2], std::numbers::pi / 2);
    EXPECT_NEAR(angles[3], std::numbers::pi / 4, 1e-9);  // (1, 1, 0) back to (1, 0, 0)

    EXPECT_THROW(CameraPoseGuesser::GetAngles({{1, 0, 0}, {0, 1, 0}}), base::ArgumentError);
    // A vector of (almost) no length has no direction: angle 0 rather than NaN.
    EXPECT_EQ(CameraPoseGuesser::AngleTo({1e-8, 0, 0}, {0, 1, 0}), 0.0);
    // Nearly parallel vectors give exactly 0: the cosine is rounded to 9 decimals.
    EXPECT_EQ(CameraPoseGuesser::AngleTo({1, 0, 0}, {1, 1e-5, 0}), 0.0);
}

TEST(CameraPoseGuesserTest, ThreePairsFindTheCameraAndNotItsMirrorImage) {
    const Vector3D camera{2, -3, 1.5};
    const Vector3D rotation{0.1, -0.2, 0.3};
    const std::vector<Vector3D> points{{10, -2, 1}, {9, 2, 3}, {11, 0, -1}};
    CameraPoseGuesser guesser;
    for (const auto& p : points) {
        guesser.MappedCoordinates.push_back({SeenAt(camera, rotation, p), p, p});
    }
    // The camera's mirror image in the plane of the three points sees the same angles between them;
    // starting there, only the rotation residual tells the true side.
    const Vector3D normal = Vector3D::Cross(points[1] - points[0], points[2] - points[0]);
    const Vector3D mirror =
        camera - normal * (2.0 * Vector3D::Dot(camera - points[0], normal) / normal.SqrMagnitude());
    // Three angles have more than one solution; the search finds the one near its start.
    for (const auto& seed : {camera + Vector3D{0.8, -0.5, 0.3}, mirror}) {
        const math::Matrix4D pose = guesser.Guess(seed);
        ExpectNear(pose.Translation(), camera, 0.05);
        ExpectNear(pose.Angles(), rotation, 0.01);
        // The position is rounded to millimetres.
        EXPECT_EQ(pose.M03, std::round(pose.M03 * 1000) / 1000);
    }
}

TEST(CameraPoseGuesserTest, OptimalMoveKeepsStillOnTiesAndNeverTakesANaN) {
    // Seen from far away the model points lie in one direction, as the picture's do: every candidate
    // gives the error 0, and the zero move wins the tie.
    CameraPoseGuesser guesser;
    for (const Vector3D p : {Vector3D{0, 0, 0}, Vector3D{1, 0, 0}, Vector3D{2, 0, 0}}) {
        guesser.MappedCoordinates.push_back({{0, 0}, p, p});
    }
    EXPECT_TRUE(guesser.OptimalMove(CameraPoseGuesser::MoveMode::Translation, {1e10, 0, 0}, {}, 0.5)
                    .Equals(Vector3D::Zero));
    // A camera on a model point gives no direction to it: errors stay numbers, the search still runs.
    const auto pose = guesser.Guess(Vector3D{0, 0, 0});
    EXPECT_FALSE(std::isnan(pose.M03));
}

TEST(ProjectionTest, PhotoConfigurationHoldsTheCameraAndTheInverseRotationInDegrees) {
    const Vector3D camera{-4, 6, 2};
    const Vector3D rotation{0.05, 0.15, -0.6};
    std::vector<MappedCoordinates> pairs;
    for (const Vector3D p : {Vector3D{3, 1, 1}, Vector3D{2, -2, 3}, Vector3D{4, 0, -2}, Vector3D{1, 3, 0}}) {
        pairs.push_back({SeenAt(camera, rotation, p), p, p});
    }
    const auto config = Projection::Convert2DTo3DSpace(MappingType::Picture360, pairs, std::nullopt, 1.5,
                                                       camera + Vector3D{1, 1, 0});
    ASSERT_TRUE(config);
    EXPECT_EQ(config->MappingType, MappingType::Picture360);
    EXPECT_EQ(config->MappedCoordinates->size(), 4U);
    EXPECT_EQ(config->Scale, 1.5);
    ExpectNear(config->Origin3d, camera, 0.05);
    const math::Matrix4D inverse = math::Matrix4D{rotation.X, rotation.Y, rotation.Z, 0, 0, 0}.Inverse();
    ExpectNear(config->Rotation, inverse.Angles() * (180.0 / std::numbers::pi), 0.5);

    pairs.resize(2);
    EXPECT_FALSE(Projection::Convert2DTo3DSpace(MappingType::Picture, pairs, std::nullopt, 1.0));
    EXPECT_THROW(Projection::Convert2DTo3DSpace(static_cast<MappingType>(7), pairs, std::nullopt, 1.0),
                 base::ArgumentOutOfRangeError);
}

// A flat picture placed by a known rotation (degrees), origin and scale: model point = origin + scale ·
// R · (0, picture x, picture y), relative to the first pair.
std::vector<MappedCoordinates> PlacedPicture(const Vector3D& degrees, const Vector3D& origin, double scale,
                                             const std::vector<Vector2D>& picture) {
    const math::Matrix4D r{degrees.X * Degree, degrees.Y * Degree, degrees.Z * Degree, 0, 0, 0};
    std::vector<MappedCoordinates> pairs;
    for (const auto& q : picture) {
        const Vector3D p = origin + r.Rotate({0, q.X - picture[0].X, q.Y - picture[0].Y}) * scale;
        pairs.push_back({q, p + Vector3D{0, 0, 7}, p});
    }
    return pairs;
}

TEST(ProjectionTest, FlatPictureGetsTheRotationScaleAndOriginOfItsPlacement) {
    struct Case {
        Vector3D Degrees;
        double Scale;
    };
    const Case cases[] = {{{0, 0, 0}, 1}, {{10, 20, 30}, 2}, {{-35, 5, 120}, 0.25}, {{80, -40, 0}, 3}};
    const math::Bounds2D bounds{{50, 40}, {100, 80}};
    for (const auto& c : cases) {
        const auto pairs =
            PlacedPicture(c.Degrees, {5, 6, 7}, c.Scale, {{10, 10}, {60, 15}, {20, 70}, {90, 5}});
        const auto config = Projection::Convert2DTo3DSpace(MappingType::Orthogonal, pairs, bounds, 99);
        ASSERT_TRUE(config) << c.Degrees.ToString();
        EXPECT_EQ(config->MappingType, MappingType::Orthogonal);
        ExpectNear(config->Rotation, c.Degrees, 1e-6);
        EXPECT_NEAR(config->Scale, c.Scale, 1e-9);
        // The origin is the first pair's own model point, not the pinned one; the picture origin its
        // picture point.
        EXPECT_TRUE(config->Origin3d.Equals(pairs[0].ThreeD));
        EXPECT_TRUE(config->Origin2d.Equals(pairs[0].TwoD));
        EXPECT_TRUE(config->ViewPort2d.Center.Equals(bounds.Center));
    }
}

TEST(ProjectionTest, FlatPictureWithoutAPlaneGivesNone) {
    const math::Bounds2D bounds{{0, 0}, {100, 100}};
    const auto good = PlacedPicture({0, 0, 0}, {}, 1, {{0, 0}, {10, 0}, {0, 10}});
    ASSERT_TRUE(Projection::Convert2DTo3DSpace(MappingType::Orthogonal, good, bounds, 1));
    EXPECT_FALSE(Projection::Convert2DTo3DSpace(MappingType::Orthogonal, good, std::nullopt, 1));

    struct Case {
        const char* What;
        std::vector<Vector2D> Picture;
        std::vector<Vector3D> Model;
    };
    const Case cases[] = {
        {"two pairs", {{0, 0}, {10, 0}}, {{0, 0, 0}, {0, 10, 0}}},
        {"picture points in a line", {{0, 0}, {10, 0}, {20, 0.1}}, {{0, 0, 0}, {0, 10, 0}, {0, 0, 10}}},
        {"model points in a line", {{0, 0}, {10, 0}, {0, 10}}, {{0, 0, 0}, {0, 10, 0}, {0, 20, 0.1}}},
        {"picture points together", {{0, 0}, {0.0005, 0}, {0, 10}}, {{0, 0, 0}, {0, 10, 0}, {0, 0, 10}}},
        {"model points together", {{0, 0}, {10, 0}, {0, 10}}, {{0, 0, 0}, {0, 10, 0}, {0, 0, 0.0005}}},
    };
    for (const auto& c : cases) {
        std::vector<MappedCoordinates> pairs;
        for (std::size_t i = 0; i < c.Picture.size(); ++i) {
            pairs.push_back({c.Picture[i], c.Model[i], c.Model[i]});
        }
        EXPECT_FALSE(Projection::Convert2DTo3DSpace(MappingType::Orthogonal, pairs, bounds, 1)) << c.What;
    }
}

}  // namespace
}  // namespace qzr::tools
