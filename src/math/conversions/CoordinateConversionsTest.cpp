#include "math/conversions/CoordinateConversions.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/Errors.h"
#include "math/algebra/Matrix4D.h"
#include "math/types/TypesTestSupport.h"

namespace qzr::math {
namespace {

using types::Bounds;
using types::Near;
using types::Quaternion;
using types::Ray;
using types::SameRotation;
using types::Vector2;
using types::Vector3;

class FixedTranslation final : public IGeometryTranslationProvider {
public:
    explicit FixedTranslation(std::optional<Vector3D> value) : value(value) {}
    std::optional<Vector3D> GeometryTranslation() const override {
        ++calls;
        return value;
    }
    std::optional<Vector3D> value;
    mutable int calls = 0;
};

// Installs a provider and collects the warnings for one test; leaves no state behind.
class ConversionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Extensions::SetWarningSink([this](std::string_view message) { warnings.emplace_back(message); });
    }
    void TearDown() override {
        Extensions::SetGeometryTranslationProvider(nullptr);
        Extensions::SetWarningSink(nullptr);
    }
    // The conversions hold the provider weakly; the fixture keeps it alive as the model layer would.
    std::shared_ptr<FixedTranslation> Install(std::optional<Vector3D> translation) {
        provider = std::make_shared<FixedTranslation>(translation);
        Extensions::SetGeometryTranslationProvider(provider);
        return provider;
    }
    std::shared_ptr<FixedTranslation> provider;
    std::vector<std::string> warnings;
};

::testing::AssertionResult NearD(const Vector3D& actual, const Vector3D& expected, double tolerance) {
    if (std::fabs(actual.X - expected.X) <= tolerance && std::fabs(actual.Y - expected.Y) <= tolerance &&
        std::fabs(actual.Z - expected.Z) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << actual.ToString() << " is not near " << expected.ToString();
}

// Angles compared on the circle, so 359.9999 and -0.0001 agree.
::testing::AssertionResult SameAngles(const Vector3D& actual, const Vector3D& expected, double tolerance) {
    const std::array<std::pair<double, double>, 3> pairs{
        {{actual.X, expected.X}, {actual.Y, expected.Y}, {actual.Z, expected.Z}}};
    for (const auto& [a, e] : pairs) {
        const double difference = std::remainder(a - e, 360.0);
        if (!(std::fabs(difference) <= tolerance)) {
            return ::testing::AssertionFailure() << actual.ToString() << " is not " << expected.ToString();
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(ConversionsTest, PointsSwapAxesAndApplyTheTranslationInSceneAxes) {
    Install(Vector3D{10.0, 20.0, 30.0});
    // The translation is in scene axes: subtracted before the swap, added after it.
    EXPECT_TRUE(NearD(Extensions::ToLargeEngineeringCoordinates(Vector3{1, 2, 3}), {-9, -27, -18}, 0));
    EXPECT_TRUE(Near(Extensions::ToSmallSceneCoordinates(Vector3D{-9, -27, -18}), {1, 2, 3}, 0));
    EXPECT_TRUE(NearD(Extensions::ToLargeCoordinates(Vector3{1, 2, 3}), {-9, -18, -27}, 0));
    EXPECT_TRUE(Near(Extensions::ToSmallCoordinates(Vector3D{-9, -18, -27}), {1, 2, 3}, 0));
    // Directions never take the translation.
    EXPECT_TRUE(NearD(Extensions::ToEngineeringCoordinates(Vector3{1, 2, 3}), {1, 3, 2}, 0));
    EXPECT_TRUE(NearD(Extensions::ToEngineeringCoordinates(1.0, 2.0, 3.0), {1, 3, 2}, 0));
    EXPECT_TRUE(Near(Extensions::ToSceneCoordinates(Vector3D{1, 3, 2}), {1, 2, 3}, 0));
    EXPECT_TRUE(Near(Extensions::ToAppCoordinates(1.0, 3.0, 2.0), {1, 2, 3}, 0));
    EXPECT_TRUE(warnings.empty());
}

TEST_F(ConversionsTest, PointsAndBoxesSurviveTheRoundTripWithAndWithoutATranslation) {
    struct Case {
        const char* name;
        std::optional<Vector3D> translation;
    };
    const Case cases[] = {
        {"absent", std::nullopt},
        {"zero", Vector3D::Zero},
        {"plant offset", Vector3D{-2500.5, 12.25, 731000.75}},
        {"negative", Vector3D{-1e5, -3.5, -42.0}},
    };
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-5000.0, 5000.0);
    std::uniform_real_distribution<double> extent(0.0, 300.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.translation) {
            Install(c.translation);
        } else {
            Extensions::SetGeometryTranslationProvider(nullptr);
        }
        const Vector3D t = c.translation.value_or(Vector3D::Zero);
        for (int i = 0; i < 200; ++i) {
            // Engineering points near the model: the scene holds them to single precision.
            const Vector3D engineering =
                Vector3D{coordinate(random), coordinate(random), coordinate(random)} -
                Vector3D{t.X, t.Z, t.Y};
            const Vector3 scene = Extensions::ToSmallSceneCoordinates(engineering);
            EXPECT_TRUE(NearD(Extensions::ToLargeEngineeringCoordinates(scene), engineering, 1e-3));
            // A scene point comes back exactly.
            EXPECT_TRUE(Extensions::ToSmallSceneCoordinates(Extensions::ToLargeEngineeringCoordinates(scene))
                            .Equals(scene));
            EXPECT_TRUE(Extensions::ToSmallCoordinates(Extensions::ToLargeCoordinates(scene)).Equals(scene));

            const BoundsD box(engineering, {extent(random), extent(random), extent(random)});
            const Bounds sceneBox = Extensions::ToSmallSceneCoordinates(box);
            EXPECT_TRUE(Near(sceneBox.size(),
                             {static_cast<float>(box.Size().X), static_cast<float>(box.Size().Z),
                              static_cast<float>(box.Size().Y)},
                             0));
            const BoundsD back = Extensions::ToLargeEngineeringCoordinates(sceneBox);
            EXPECT_TRUE(NearD(back.Center, box.Center, 1e-3));
            EXPECT_TRUE(NearD(back.Size(), box.Size(), 1e-4));
        }
        EXPECT_EQ(warnings.empty(), c.translation.has_value());
        warnings.clear();
    }
}

TEST_F(ConversionsTest, AMissingTranslationCountsAsZeroAndIsReportedEachTime) {
    EXPECT_FALSE(Extensions::GeometryTranslation().has_value());
    EXPECT_TRUE(NearD(Extensions::ToLargeEngineeringCoordinates(Vector3{1, 2, 3}), {1, 3, 2}, 0));
    EXPECT_EQ(warnings, (std::vector<std::string>{"GeometryTranslation is not yet initialized",
                                                  "GeometryTranslation is not yet initialized"}));
}

TEST_F(ConversionsTest, TheTranslationIsCachedUntilTheModelChanges) {
    Install(Vector3D{1, 2, 3});
    EXPECT_TRUE(NearD(*Extensions::GeometryTranslation(), {1, 2, 3}, 0));
    provider->value = Vector3D{4, 5, 6};
    EXPECT_TRUE(NearD(*Extensions::GeometryTranslation(), {1, 2, 3}, 0));
    EXPECT_EQ(provider->calls, 1);

    Extensions::ResetGeometryTranslation();
    EXPECT_TRUE(NearD(*Extensions::GeometryTranslation(), {4, 5, 6}, 0));

    // A new model's repository replaces the old one: its translation is read afresh.
    Install(Vector3D{7, 8, 9});
    EXPECT_TRUE(NearD(*Extensions::GeometryTranslation(), {7, 8, 9}, 0));
    EXPECT_TRUE(warnings.empty());
}

TEST_F(ConversionsTest, ATranslationNotYetKnownOrWhoseProviderIsGoneIsNotKept) {
    Install(std::nullopt);
    EXPECT_FALSE(Extensions::GeometryTranslation().has_value());
    // The model arrives later: no stale "none" was cached.
    provider->value = Vector3D{1, 2, 3};
    EXPECT_TRUE(NearD(*Extensions::GeometryTranslation(), {1, 2, 3}, 0));

    provider.reset();
    EXPECT_FALSE(Extensions::GeometryTranslation().has_value());
    EXPECT_TRUE(NearD(Extensions::ToLargeCoordinates(Vector3{1, 2, 3}), {1, 2, 3}, 0));
    EXPECT_EQ(warnings.size(), 3U);
}

TEST(ConversionHelpersTest, WidenNarrowAndConvertUnits) {
    EXPECT_TRUE(NearD(Extensions::ToVector3D(Vector3{0.1F, 2, 3}), {static_cast<double>(0.1F), 2, 3}, 0));
    const Vector2D v = Extensions::ToVector2D(Vector2{1.5F, -2});
    EXPECT_EQ(v.X, 1.5);
    EXPECT_EQ(v.Y, -2.0);
    const BoundsD box = Extensions::ToBoundsD(Bounds({1, 2, 3}, {4, 6, 8}));
    EXPECT_TRUE(NearD(box.Center, {1, 2, 3}, 0));
    EXPECT_TRUE(NearD(box.Size(), {4, 6, 8}, 0));
    EXPECT_TRUE(NearD(Extensions::Deg2Rad({180, 90, -45}),
                      {std::numbers::pi, std::numbers::pi / 2, -std::numbers::pi / 4}, 1e-15));

    std::vector<Vector3D> source{{1, 2, 3}, {4, 5, 6}};
    auto view = Extensions::ToVector3(source);
    // Lazy: a change before walking the view is seen.
    source[1] = {7, 8, 9};
    std::vector<Vector3> narrowed(view.begin(), view.end());
    ASSERT_EQ(narrowed.size(), 2U);
    EXPECT_TRUE(Near(narrowed[1], {7, 8, 9}, 0));
}

// Engineering rotation angles in degrees, X applied first (R = Rz·Ry·Rx).
Matrix4D EngineeringRotation(const Vector3D& degrees) {
    const Vector3D radians = Extensions::Deg2Rad(degrees);
    return {radians.X, radians.Y, radians.Z, 0, 0, 0};
}

const Vector3D RotationCases[] = {
    {0, 0, 0},        {30, 0, 0},     {0, 30, 0},    {0, 0, 30}, {10, 20, 30},       {-45, 60, 170},
    {120, -80, -135}, {179, 5, -179}, {-90, 45, 90}, {0, 88, 0}, {33.3, -12.5, 271},
};

TEST(RotationConversionTest, SceneRotationTurnsTheSceneAsTheEngineeringRotationTurnsThePlant) {
    const Vector3D probes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.3, -2, 1.5}};
    for (const Vector3D& angles : RotationCases) {
        SCOPED_TRACE(angles.ToString());
        const Quaternion scene = Quaternion::Euler(Extensions::ToSceneRotation(angles));
        const Matrix4D engineering = EngineeringRotation(angles);
        for (const Vector3D& probe : probes) {
            const Vector3 expected = Extensions::ToSceneCoordinates(engineering.Rotate(probe));
            EXPECT_TRUE(Near(scene * Extensions::ToSceneCoordinates(probe), expected, 2e-5F));
        }
    }
}

TEST(RotationConversionTest, SceneRotationOfSingleAxesHasTheExpectedEulerAngles) {
    // A turn about a right-handed plant axis is the opposite turn about the left-handed scene axis.
    EXPECT_TRUE(Near(Extensions::ToSceneRotation(0, 0, 90), {0, 270, 0}, 1e-3F));
    EXPECT_TRUE(Near(Extensions::ToSceneRotation(90, 0, 0), {270, 0, 0}, 1e-3F));
    EXPECT_TRUE(Near(Extensions::ToSceneRotation(0, 30, 0), {0, 0, 330}, 1e-3F));
    EXPECT_TRUE(Near(Extensions::ToAppRotation(Vector3D{0, 0, -30}), {0, 30, 0}, 1e-3F));
}

TEST(RotationConversionTest, EngineeringRotationInvertsSceneRotation) {
    for (const Vector3D& angles : RotationCases) {
        SCOPED_TRACE(angles.ToString());
        const Vector3 scene = Extensions::ToSceneRotation(angles);
        EXPECT_TRUE(SameAngles(Extensions::ToEngineeringRotation(scene), angles, 2e-3));
        EXPECT_TRUE(SameAngles(Extensions::ToEngineeringRotation(Quaternion::Euler(scene)), angles, 2e-3));
    }
    // Close to a quarter-turn pitch the scene's single precision is what limits the angles.
    const Vector3D steep{15, -89.9, 40};
    EXPECT_TRUE(
        SameAngles(Extensions::ToEngineeringRotation(Extensions::ToSceneRotation(steep)), steep, 1e-2));
    // Through gimbal lock the angles may differ, but the rotation must not.
    const Vector3D locked{25, 90, 0};
    const Vector3D back = Extensions::ToEngineeringRotation(Extensions::ToSceneRotation(locked));
    EXPECT_TRUE(SameRotation(Quaternion::Euler(Extensions::ToSceneRotation(back)),
                             Quaternion::Euler(Extensions::ToSceneRotation(locked))));
}

TEST(RotationConversionTest, CameraRotationsInvertEachOther) {
    // A camera without rotation looks east: the scene's forward axis turned to +x.
    const Vector3 level = Extensions::ToSceneCameraRotation(0, 0, 0);
    EXPECT_TRUE(Near(level, {0, 90, 0}, 1e-3F));
    EXPECT_TRUE(Near(Quaternion::Euler(level) * Vector3::forward, Vector3::right, 1e-6F));

    const Vector3D cameras[] = {{0, 0, 0},    {0, 0, 90},     {0, -30, 45},
                                {10, 20, 30}, {-5, 60, -120}, {0, 85, 200}};
    for (const Vector3D& angles : cameras) {
        SCOPED_TRACE(angles.ToString());
        const Vector3 scene = Extensions::ToSceneCameraRotation(angles);
        EXPECT_TRUE(SameAngles(Extensions::ToEngineeringCameraRotation(scene), angles, 2e-3));
        // It is the same rotation as the angle-by-angle mapping of older data.
        EXPECT_TRUE(SameRotation(Quaternion::Euler(scene),
                                 Quaternion::Euler(Extensions::ToSceneRotationDeprecated(angles))));
    }
}

TEST(RotationConversionTest, DeprecatedMappingsExchangeAnglesOneByOne) {
    EXPECT_TRUE(NearD(Extensions::ToEngineeringCameraRotation({10, 20, 30}), {-30, 10, 70}, 1e-6));
    EXPECT_TRUE(NearD(Extensions::ToEngineeringRotationDeprecated({10, 20, 30}), {-30, 10, 70}, 1e-6));
    EXPECT_TRUE(Near(Extensions::ToSceneRotationDeprecated({-30, 10, 70}), {10, 20, 30}, 1e-5F));
}

TEST(RotationConversionTest, RotateAroundDoesNotAddThePivotBack) {
    const Quaternion quarter = Quaternion::AngleAxis(90, Vector3::up);
    EXPECT_TRUE(Near(Extensions::RotateAround({2, 0, 0}, {1, 0, 0}, quarter), {0, 0, -1}, 1e-6F));
    EXPECT_TRUE(Near(Extensions::RotateDegree(Vector2{1, 0}, 90), Vector2{0, 1}, 1e-6F));
    const Vector2D turned = Extensions::RotateDegree(Vector2D{1, 1}, -90);
    EXPECT_NEAR(turned.X, 1, 1e-12);
    EXPECT_NEAR(turned.Y, -1, 1e-12);
}

TEST(VectorHelpersTest, ApproximatelyIsStrict) {
    EXPECT_TRUE(Extensions::Approximately(1.0F, 1.4F, 0.5F));
    EXPECT_FALSE(Extensions::Approximately(1.0F, 1.5F, 0.5F));
    EXPECT_FALSE(Extensions::Approximately(1.0, 1.25, 0.25));
    EXPECT_TRUE(Extensions::Approximately(1.0, 1.2, 0.25));
    EXPECT_TRUE(Extensions::Approximately(Vector3{1, 2, 3}, {1.1F, 1.9F, 3}, 0.2F));
    EXPECT_FALSE(Extensions::Approximately(Vector3{1, 2, 3}, {1, 2, 3.5F}, 0.5F));
}

TEST(VectorHelpersTest, ScalingVectorsAndMasks) {
    EXPECT_TRUE(Near(Extensions::GetAbsoluteVector({-1, 2, -0.5F}), {1, 2, 0.5F}, 0));
    EXPECT_TRUE(Near(Extensions::CeilToInt({1.2F, -1.2F, 3}), {2, -1, 3}, 0));
    EXPECT_TRUE(Near(Extensions::GetInvertedScalingVector({0, 1.5F, 3}), {-1, 1, 2}, 0));
    try {
        Extensions::GetInvertedScalingVector({1, -0.1F, 1});
        FAIL() << "a negative component was accepted";
    } catch (const base::ArgumentError& error) {
        EXPECT_STREQ(error.what(), "The Input Vector needs to be Absolute!");
    }
    // Masks by exact zeros of `unit`; a non-axis unit vector keeps every component.
    EXPECT_TRUE(Near(Extensions::ProjectOnUnitVector({3, 4, 5}, {0, 1, 0}), {0, 4, 0}, 0));
    EXPECT_TRUE(Near(Extensions::ProjectOnUnitVector({3, 4, 5}, {0.6F, 0, -0.8F}), {3, 0, 5}, 0));
    EXPECT_TRUE(Near(Extensions::Divide(Vector2{6, 3}, Vector2{2, -3}), Vector2{3, -1}, 0));
}

TEST(BoxHelpersTest, IncludesOverlapAndCorners) {
    const BoundsD outer({0, 0, 0}, {2, 2, 2});
    EXPECT_TRUE(Extensions::Includes(outer, BoundsD({0.5, 0.5, 0.5}, {1, 1, 1})));  // touches the faces
    EXPECT_FALSE(Extensions::Includes(outer, BoundsD({0.6, 0, 0}, {1, 1, 1})));

    EXPECT_FALSE(Extensions::GetOverlapBound(outer, BoundsD({3, 0, 0}, {1, 1, 1})).has_value());
    const auto overlap = Extensions::GetOverlapBound(outer, BoundsD({1, 1, 0}, {1, 1, 4}));
    ASSERT_TRUE(overlap.has_value());
    EXPECT_TRUE(NearD(overlap->Min(), {0.5, 0.5, -1}, 0));
    EXPECT_TRUE(NearD(overlap->Max(), {1, 1, 1}, 0));
    const auto touching =
        Extensions::GetOverlapBound(Bounds({0, 0, 0}, {2, 2, 2}), Bounds({2, 0, 0}, {2, 2, 2}));
    ASSERT_TRUE(touching.has_value());
    EXPECT_TRUE(Near(touching->size(), {0, 2, 2}, 0));

    const auto corners = Extensions::GetCornerPoints(Bounds({1, 1, 1}, {2, 4, 6}));
    EXPECT_TRUE(Near(corners[0], {0, -1, -2}, 0));
    EXPECT_TRUE(Near(corners[7], {2, 3, 4}, 0));
    const Bounds box({1, 1, 1}, {2, 4, 6});
    for (const Vector3& corner : corners) {
        EXPECT_FLOAT_EQ((corner - box.center).sqrMagnitude(), box.extents.sqrMagnitude());
    }

    const auto clipped = Extensions::GetClippedCorners(outer, BoundsD({1, 0, 0}, {1, 10, 10}));
    ASSERT_EQ(clipped.size(), 8U);
    for (const Vector3D& corner : clipped) {
        EXPECT_GE(corner.X, 0.5);
        EXPECT_TRUE(outer.Contains(corner));
    }
    EXPECT_TRUE(Extensions::GetClippedCorners(outer, BoundsD({5, 5, 5}, {1, 1, 1})).empty());
}

TEST(BoxHelpersTest, SphereRayTestMeasuresAlongTheRay) {
    const Bounds box({0, 0, 10}, {2, 2, 2});
    const Ray passing({3, 0, 0}, {0, 0, 1});  // passes 2 to the side of the box
    float distance = -1;
    EXPECT_FALSE(Extensions::IntersectSphereRay(
        box, passing, [](float) { return 1.5F; }, distance));
    EXPECT_GE(distance, 9.0F - 1e-4F);
    EXPECT_LE(distance, 11.0F + 1e-4F);
    EXPECT_TRUE(Extensions::IntersectSphereRay(
        box, passing, [](float) { return 2.0F; }, distance));
    // A radius that grows along the ray (a cone) sees the box from far enough.
    EXPECT_TRUE(Extensions::IntersectSphereRay(
        box, passing, [](float d) { return d * 0.25F; }, distance));
}

}  // namespace
}  // namespace qzr::math
