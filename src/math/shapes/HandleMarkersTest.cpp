/*
 * Checks the markers by cutting the merged vertex list back into its parts. Since the meshers
 * append parts in a fixed order with fixed segment counts, each part's vertex range can be
 * computed, and its extent is compared with the expected position. A change to the part order or
 * the segment counts in the meshers therefore has to be matched here. A shared helper fills a body
 * for the handle tests, and the last test checks the merge itself on small hand-made meshes.
 */
#include "math/shapes/HandleMarkers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "base/Errors.h"
#include "math/algebra/Helper.h"
#include "math/shapes/ShapeTestSupport.h"
#include "math/text/NumberText.h"

namespace qzr::math {
namespace {

constexpr double kPi = std::numbers::pi;
const types::Color32 kRed(255, 0, 0, 255);

// Extremes along X of the vertices [from, to).
std::pair<double, double> XRange(const PseudoMesh& mesh, int from, int to) {
    const auto p = testing::Positions(mesh);
    // Starting values beyond any marker coordinate; an empty range returns them unchanged, with
    // the lower above the upper.
    double lo = 1e9, hi = -1e9;
    for (int i = from; i < to; ++i) {
        lo = std::min(lo, p[i].X);
        hi = std::max(hi, p[i].X);
    }
    return {lo, hi};
}

TEST(OperatorShapeDefinition, WheelStemAndGripAreRedWhateverTheItemColour) {
    connectors::OperatorC body;
    body.GlobalScale = 1.0;
    // Blue on purpose, so a part that kept the item colour would be noticed.
    body.Color = types::Color32(0, 0, 255, 255);
    body.TransformationMatrix = Helper::GetTransformationMatrix(Vector3D(), Vector3D());
    const OperatorShapeDefinition op(body);
    EXPECT_EQ(op.ShapeType(), ShapeType::Operator);
    // The quality of 3 has no influence; the counts below come from the fixed 24 segments.
    const PseudoMesh mesh = op.GetMesh(3);
    // 2 + 39 * 24 = 938 vertices.
    const int wheel = 2 + (36 + 3) * 24;  // a full ring of 24 segments: 36 steps along the bend
    // 4 * 24 + 2 = 98 vertices, the same for stem and grip because both are cones of 24 segments.
    const int rod = 4 * 24 + 2;
    // Must hold before the ranges below are read, since they index up to this total of 1134.
    ASSERT_EQ(mesh.GetVertices(false).Count(), wheel + 2 * rod);
    for (const auto& c : mesh.GetColors()) {
        EXPECT_EQ(c, kRed);
    }
    // The wheel lies in the plane x = 1 with radius 0.5 about (1, 0, 0).
    const auto p = testing::Positions(mesh);
    for (int i = 0; i < wheel; ++i) {
        // The tube is 0.1 thick at scale 1, so its surface lies up to 0.05 from the ring's centre
        // line.
        EXPECT_NEAR(p[i].X, 1.0, 0.05 + 1e-9);
        EXPECT_NEAR(std::hypot(p[i].Y, p[i].Z), 0.5, 0.05 + 1e-9);
    }
    const auto stem = XRange(mesh, wheel, wheel + rod);
    EXPECT_NEAR(stem.first, 0.0, 1e-12);
    EXPECT_NEAR(stem.second, 1.0, 1e-12);
    const auto grip = XRange(mesh, wheel + rod, wheel + 2 * rod);
    EXPECT_NEAR(grip.first, 1.0, 1e-12);
    // The grip is 0.3 long at scale 1 and starts in the plane of the wheel.
    EXPECT_NEAR(grip.second, 1.3, 1e-12);
    EXPECT_TRUE(testing::AllIndicesInRange(mesh));
}

// The handle body lives in `body`.
const Body& HandleBody(Body& body, const std::string& value, double minimum, double maximum, bool angular) {
    // Unit scale and an identity placement make mesh positions equal to local ones. `angular`
    // selects which pair of limit cells is written, and the same body is returned so the call can
    // stand inside a constructor argument.
    body.GlobalScale = 1.0;
    body.TransformationMatrix = Helper::GetTransformationMatrix(Vector3D(), Vector3D());
    (angular ? body.A1Min : body.L1Min)->SetNumericValue(ToInvariantString(minimum));
    (angular ? body.A1Max : body.L1Max)->SetNumericValue(ToInvariantString(maximum));
    body.UsesParameter->Formula = "Opening";
    body.UsesParameter->SetNumericValue(value);
    return body;
}

TEST(LinearHandleShapeDefinition, StopsSitAtTheLimitsAndTheArrowEndsAtTheLength) {
    connectors::Port body;
    // The maximum of 250 lies above the cap of 100, and the minimum is negative to show that the
    // lower stop may lie behind the origin.
    HandleBody(body, "2", -0.5, 250, false);
    const LinearHandleShapeDefinition handle(body);
    EXPECT_EQ(handle.UsesParameter, "Opening");
    EXPECT_EQ(handle._length, 2.0);
    const PseudoMesh mesh = handle.GetMesh(64);
    // 4 * 12 + 2 = 50 vertices. Discs, shaft and arrow all use 12 segments, so the four parts have
    // equal ranges.
    const int disc = 4 * 12 + 2;
    ASSERT_EQ(mesh.GetVertices(false).Count(), 4 * disc);
    const auto lower = XRange(mesh, 0, disc);
    EXPECT_NEAR(lower.first, -0.5, 1e-12);
    const auto shaft = XRange(mesh, disc, 2 * disc);
    EXPECT_NEAR(shaft.first, 0.0, 1e-12);
    EXPECT_NEAR(shaft.second, 2.0, 1e-12);
    // The near side of the disc sits at the capped limit, not at 250.
    EXPECT_NEAR(XRange(mesh, 2 * disc, 3 * disc).first, 100.0, 1e-12);
    const auto arrow = XRange(mesh, 3 * disc, 4 * disc);
    EXPECT_NEAR(arrow.first, 1.9, 1e-12);
    EXPECT_NEAR(arrow.second, 2.0, 1e-12);
}

TEST(LinearHandleShapeDefinition, AnUnparsableValueDrawsTheHandleForZero) {
    connectors::Port body;
    const LinearHandleShapeDefinition handle(HandleBody(body, "abc", 0, 1, false));
    EXPECT_EQ(handle._length, 0.0);
    // The two stops do not depend on the length, so there is something to draw even at length 0.
    EXPECT_GT(handle.GetMesh(4).Triangles.size(), 0u);
}

TEST(AngularHandleShapeDefinition, TheArcAndTheBallFollowTheAngleButNotTheLimits) {
    connectors::Port body;
    const AngularHandleShapeDefinition quarter(HandleBody(body, ToInvariantString(kPi / 2), 0, 1, true));
    const PseudoMesh mesh = quarter.GetMesh(4);
    const auto p = testing::Positions(mesh);
    // 2 * 8 * 13 = 208 vertices. The ball is the last part, so the arc's count is whatever
    // precedes it.
    const int ball = 2 * 8 * 13;  // a sphere of 12 segments has 8 bands
    const int arc = static_cast<int>(p.size()) - ball;
    Vector3D lo(1e9, 1e9, 1e9), hi(-1e9, -1e9, -1e9);
    for (int i = arc; i < static_cast<int>(p.size()); ++i) {
        lo = Vector3D(std::min(lo.X, p[i].X), std::min(lo.Y, p[i].Y), std::min(lo.Z, p[i].Z));
        hi = Vector3D(std::max(hi.X, p[i].X), std::max(hi.Y, p[i].Y), std::max(hi.Z, p[i].Z));
    }
    // The centre of the ball's bounding box is (0, cos a, sin a), which for a quarter turn is (0,
    // 0, 1).
    EXPECT_TRUE(testing::Near((lo + hi) * 0.5, Vector3D(0, 0, 1), 1e-9));
    EXPECT_NEAR(hi.Z - lo.Z, 0.1, 1e-9);
    for (int i = 0; i < arc; ++i) {
        // The arc is 0.01 thick at scale 1, so half of that is allowed around radius 1.
        EXPECT_NEAR(std::hypot(p[i].Y, p[i].Z), 1.0, 0.005 + 1e-9);
        EXPECT_NEAR(p[i].X, 0.0, 0.005 + 1e-9);
    }
    for (const auto& c : mesh.GetColors()) {
        EXPECT_EQ(c, kRed);
    }
    connectors::Port other;
    const AngularHandleShapeDefinition otherLimits(
        HandleBody(other, ToInvariantString(kPi / 2), -3, 7, true));
    // Exact equality is right here: the limits enter no calculation, so both meshes come from
    // identical numbers.
    EXPECT_EQ(testing::Positions(otherLimits.GetMesh(4)), p);
}

TEST(AngularHandleShapeDefinition, MergedMeshShiftsTheIndicesOfLaterMeshes) {
    const PseudoMesh three({Vector3D(0, 0, 0), Vector3D(1, 0, 0), Vector3D(0, 1, 0)}, {0, 1, 2});
    const PseudoMesh four({Vector3D(0, 0, 1), Vector3D(1, 0, 1), Vector3D(0, 1, 1), Vector3D(1, 1, 1)},
                          {0, 1, 2, 1, 3, 2});
    const PseudoMesh parts[2] = {three, four};
    const Matrix4D identity = Helper::GetTransformationMatrix(Vector3D(), Vector3D());
    const PseudoMesh merged =
        AngularHandleShapeDefinition::MergedMesh(parts, identity, types::Color(1, 0, 0, 1));
    // The first mesh has three vertices, so 3 is added to each index of the second: 1, 3, 2
    // becomes 4, 6, 5.
    EXPECT_EQ(merged.Triangles, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 4, 6, 5}));
    EXPECT_EQ(merged.GetVertices(false).Count(), 7);
    // Merging no meshes is allowed and gives no triangles.
    EXPECT_EQ(
        AngularHandleShapeDefinition::MergedMesh({}, identity, types::Color(1, 0, 0, 1)).Triangles.size(),
        0u);
}

}  // namespace
}  // namespace qzr::math
