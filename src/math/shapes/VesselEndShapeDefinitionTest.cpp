/*
 * Pins down the outline, the mesh bounds, the visibility flag and the refused calls of a vessel
 * end. Each test gets its definition from Head, which fills a body from texts, and then reads
 * Profile, GetMesh or the flags. The expected heights are ratios of the diameter, corrected for
 * the wall where there is one.
 */
#include "math/shapes/VesselEndShapeDefinition.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "math/algebra/Helper.h"
#include "math/shapes/Body.h"
#include "math/shapes/ShapeTestSupport.h"

namespace qzr::math {
namespace {

// The body and the visibility cell are locals that end with this call, so a test can use the
// result only if the constructor has already read what it needs from them.
VesselEndShapeDefinition Head(const char* endType, const char* diameter = "1", const char* wall = "0",
                              const char* visible = "1") {
    items::VesselEnd body;
    body.EndType->SetNumericValue(endType);
    body.D1->SetNumericValue(diameter);
    body.L1->SetNumericValue(wall);
    TreeCell visibility(visible);
    body.V = &visibility;
    body.TransformationMatrix = Helper::GetTransformationMatrix(Vector3D(), Vector3D());
    return VesselEndShapeDefinition(body);
}

TEST(VesselEndShapeDefinition, TheOutlineTakesCrownPointsUntilTheKnuckleParts) {
    struct Case {
        const char* endType;
        std::size_t points;
        double apex;
    };
    for (const Case& c : {Case{"0", 25, 0.1935}, Case{"1", 26, 0.255}, Case{"7", 26, 0.255}}) {
        const std::vector<double> profile = Head(c.endType).Profile();
        // Two numbers per point: 25 points make 50 entries, with the axial position at even
        // indices and the radius at odd ones.
        ASSERT_EQ(profile.size(), c.points * 2) << c.endType;
        EXPECT_NEAR(profile[0], -c.apex, 1e-12) << c.endType;
        EXPECT_EQ(profile[1], 0.0);
        EXPECT_EQ(profile[profile.size() - 2], 0.0);
        EXPECT_EQ(profile.back(), 0.5);
    }
    // EndType 0: crown points at steps 0, 6, ..., 78, then the knuckle from step 80.
    const std::vector<double> din = Head("0").Profile();
    // Point 13 is step 13 * 6 = 78, so its radius is 78/90 of the half diameter 0.5, about 0.433.
    EXPECT_NEAR(din[2 * 13 + 1], 78 * 0.5 / 90, 1e-12);
    EXPECT_NEAR(din[2 * 14 + 1], 80 * 0.5 / 90, 1e-12);
}

TEST(VesselEndShapeDefinition, TheHeadBulgesTowardsPlusXAndTheQualityOnlySetsTheSegments) {
    const VesselEndShapeDefinition head = Head("0", "2", "0.01");
    const PseudoMesh coarse = head.GetMesh(8);
    const PseudoMesh fine = head.GetMesh(32);
    // Cross-multiplied so that vertices per segment are compared without an integer division
    // dropping a remainder.
    EXPECT_EQ(fine.GetVertices(false).Count() * 8, coarse.GetVertices(false).Count() * 32);
    const auto bounds = fine.GetBounds(false);
    ASSERT_TRUE(bounds.has_value());
    EXPECT_NEAR(bounds->Min().X, 0.0, 1e-12);
    // 0.387 - 0.00455 + 0.01 = 0.39245: the wall both lowers the dish and adds its own thickness.
    EXPECT_NEAR(bounds->Max().X, 0.1935 * 2 - 0.455 * 0.01 + 0.01, 1e-9);
    EXPECT_NEAR(bounds->Max().Z, 1.0, 1e-9);
}

TEST(VesselEndShapeDefinition, VisibilityComesFromTheBodyAndDetectionIsRefused) {
    EXPECT_FALSE(Head("0", "1", "0", "0").Visible);
    EXPECT_TRUE(Head("0").Visible);
    const VesselEndShapeDefinition head = Head("0");
    EXPECT_EQ(head.ShapeType(), ShapeType::VesselEnd);
    // ToVector walks the sequence, so an error raised only on enumeration is caught too.
    EXPECT_THROW(head.GetCircles().ToVector(), base::NotSupportedError);
    EXPECT_THROW(head.CommandString().ToVector(), base::NotImplementedError);
}

TEST(VesselEndShapeDefinition, ANonFiniteDiameterGivesAnEmptyMeshAndOneWarning) {
    // Declared before the head, so lines traced while it is built would count as well.
    testing::TraceCapture trace;
    VesselEndShapeDefinition head = Head("0");
    head.Diameter = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(head.GetMesh(16).GetVertices(false).Count(), 0);
    EXPECT_EQ(trace.Lines.size(), 1u);
}

}  // namespace
}  // namespace qzr::math
