// The camera search against OpenCV's solvePnP: synthetic pinhole cameras of known pose photograph model
// points; both find the camera from the same (noisy) pixel positions, ours after turning each pixel into
// the picture's two viewing angles. Ours is a local search: it starts from a seed a few units from the
// camera, as the mapping starts it from where the user stands.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>

#include "math/algebra/Matrix4D.h"
#include "tools/projection/CameraPoseGuesser.h"
#include "tools/projection/Projection.h"

namespace qzr::tools {
namespace {

using math::Vector2D;
using math::Vector3D;

constexpr double Degree = std::numbers::pi / 180.0;
constexpr double Focal = 800.0;
constexpr double Cx = 640.0;
constexpr double Cy = 480.0;

// Our picture directions look along X with Z up; OpenCV's camera looks along Z with Y down and X right.
Vector3D FromOpenCv(double x, double y, double z) {
    return {z, -x, -y};
}

struct Shot {
    std::vector<cv::Point3d> Model;
    std::vector<cv::Point2d> Pixels;
    std::vector<MappedCoordinates> Pairs;
};

// `count` points 4 to 20 units in front of the camera, inside its 70 by 55 degrees view, photographed
// with normally distributed pixel noise of `noise` pixels.
Shot Photograph(const Vector3D& camera, const Vector3D& rotation, int count, double noise, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> across(-0.7, 0.7);
    std::uniform_real_distribution<double> up(-0.5, 0.5);
    std::uniform_real_distribution<double> depth(4.0, 20.0);
    std::normal_distribution<double> jitter(0.0, noise > 0 ? noise : 1.0);
    const math::Matrix4D r{rotation.X, rotation.Y, rotation.Z, 0, 0, 0};
    const math::Matrix4D back = r.Inverse();
    Shot shot;
    for (int i = 0; i < count; ++i) {
        const double x = across(random);
        const double y = up(random);
        const Vector3D seen = FromOpenCv(x, y, 1.0) * depth(random);
        const Vector3D point = camera + back.Rotate(seen);
        double u = Focal * x + Cx;
        double v = Focal * y + Cy;
        if (noise > 0) {
            u += jitter(random);
            v += jitter(random);
        }
        shot.Model.emplace_back(point.X, point.Y, point.Z);
        shot.Pixels.emplace_back(u, v);
        const Vector3D d = FromOpenCv((u - Cx) / Focal, (v - Cy) / Focal, 1.0).Normalized();
        const Vector2D angles{std::atan2(d.Y, d.X) / Degree, std::acos(d.Z) / Degree - 90.0};
        shot.Pairs.push_back({angles, point, point});
    }
    return shot;
}

struct OpenCvPose {
    Vector3D Camera;
    // Model directions into our picture frame.
    math::Matrix4D Rotation = math::Matrix4D::Identity;
};

OpenCvPose SolvePnP(const Shot& shot) {
    const cv::Matx33d k(Focal, 0, Cx, 0, Focal, Cy, 0, 0, 1);
    cv::Mat rvec;
    cv::Mat tvec;
    EXPECT_TRUE(
        cv::solvePnP(shot.Model, shot.Pixels, k, cv::noArray(), rvec, tvec, false, cv::SOLVEPNP_ITERATIVE));
    cv::Matx33d rcv;
    cv::Rodrigues(rvec, rcv);
    const cv::Vec3d t(tvec.at<double>(0), tvec.at<double>(1), tvec.at<double>(2));
    const cv::Vec3d c = -(rcv.t() * t);
    OpenCvPose pose;
    pose.Camera = {c[0], c[1], c[2]};
    for (int column = 0; column < 3; ++column) {
        const Vector3D turned = FromOpenCv(rcv(0, column), rcv(1, column), rcv(2, column));
        pose.Rotation.SetColumn(column, {turned.X, turned.Y, turned.Z, 0});
    }
    return pose;
}

// The largest angle (degrees) between the axes as the two rotations turn them.
double AxisDifference(const math::Matrix4D& a, const math::Matrix4D& b) {
    double largest = 0;
    for (const Vector3D axis : {Vector3D{1, 0, 0}, Vector3D{0, 1, 0}, Vector3D{0, 0, 1}}) {
        largest = std::max(largest, a.Rotate(axis).AngleTo(b.Rotate(axis)) / Degree);
    }
    return largest;
}

TEST(CameraPoseGuesserPeerTest, FindsTheSameCameraAsSolvePnP) {
    struct Case {
        Vector3D Camera;
        Vector3D Rotation;
        Vector3D SeedOffset;
        double Noise;
        // How far (units, degrees) ours may lie from OpenCV's answer.
        double Distance;
        double Angle;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {0.5, 0.5, 0.5}, 0.0, 0.05, 0.3},
        {{12, -7, 3}, {0.2, -0.1, 1.2}, {3, -2, 1}, 0.0, 0.05, 0.3},
        {{-30, 45, 8}, {-0.3, 0.25, -2.4}, {-4, 0, 2}, 0.0, 0.05, 0.3},
        {{5, 5, -2}, {0.05, 0.4, 0.7}, {1, 2, -1}, 0.5, 0.15, 0.6},
        {{100, 200, 10}, {0, -0.2, 3.0}, {2, 2, 2}, 1.0, 0.3, 1.0},
    };
    unsigned seed = 1;
    for (const auto& c : cases) {
        const Shot shot = Photograph(c.Camera, c.Rotation, 20, c.Noise, seed++);
        const OpenCvPose oracle = SolvePnP(shot);
        CameraPoseGuesser guesser(shot.Pairs);
        const math::Matrix4D ours = guesser.Guess(c.Camera + c.SeedOffset);
        const math::Matrix4D truth{c.Rotation.X, c.Rotation.Y, c.Rotation.Z, 0, 0, 0};
        SCOPED_TRACE(c.Camera.ToString() + " noise " + std::to_string(c.Noise));
        EXPECT_LT((ours.Translation() - oracle.Camera).Magnitude(), c.Distance)
            << ours.Translation().ToString() << " vs " << oracle.Camera.ToString();
        EXPECT_LT(AxisDifference(ours, oracle.Rotation), c.Angle);
        // Without noise OpenCV finds the true camera, so both agree with it.
        if (c.Noise == 0) {
            EXPECT_LT((oracle.Camera - c.Camera).Magnitude(), 1e-6);
            EXPECT_LT(AxisDifference(oracle.Rotation, truth), 1e-6);
        }
    }
}

TEST(CameraPoseGuesserPeerTest, PhotoConfigurationPutsTheCameraWhereSolvePnPDoes) {
    const Shot shot = Photograph({3, -8, 1.7}, {0.1, 0.05, 0.9}, 12, 0.3, 42);
    const OpenCvPose oracle = SolvePnP(shot);
    const auto config = Projection::Convert2DTo3DSpace(MappingType::Picture, shot.Pairs, std::nullopt, 1.0,
                                                       Vector3D{4, -6, 1});
    ASSERT_TRUE(config);
    EXPECT_LT((config->Origin3d - oracle.Camera).Magnitude(), 0.1);
    // The configuration holds the camera's own turn (picture directions into the model), in degrees.
    const Vector3D degrees = config->Rotation * Degree;
    const math::Matrix4D turn{degrees.X, degrees.Y, degrees.Z, 0, 0, 0};
    EXPECT_LT(AxisDifference(turn, oracle.Rotation.Inverse()), 0.5);
}

}  // namespace
}  // namespace qzr::tools
