/*
 * Computes where a picture sits in the model, by one of two routes chosen by the mapping type.
 * Photos and panoramas go through CameraPoseGuesser, whose pose is then inverted into the camera's
 * own turn. Flat pictures are solved directly from the first three pairs: one frame is built in
 * the picture and one in the model, and the rotation carries the first onto the second. Further
 * pairs of a flat picture are stored in the result but do not affect its placement.
 */
#include "tools/projection/Projection.h"

#include <numbers>
#include <string>

#include "base/Errors.h"
#include "math/algebra/Matrix4D.h"
#include "tools/projection/CameraPoseGuesser.h"

namespace qzr::tools {

using math::Vector3D;

namespace {

constexpr double RadiansToDegrees = 180.0 / std::numbers::pi;
constexpr double OneDegree = std::numbers::pi / 180.0;
// Shorter picture or model distances than this between the first three points give no placement.
const double MinimumDistance = static_cast<double>(0.001F);

// Expects n and e to be perpendicular unit vectors; the cross product then completes a
// right-handed frame, whose inverse is a pure rotation too.
math::Matrix4D Frame(const Vector3D& n, const Vector3D& e) {
    math::Matrix4D m = math::Matrix4D::Identity;
    const Vector3D third = Vector3D::Cross(n, e);
    m.SetColumn(0, {n.X, n.Y, n.Z, 0});
    m.SetColumn(1, {e.X, e.Y, e.Z, 0});
    m.SetColumn(2, {third.X, third.Y, third.Z, 0});
    return m;
}

std::optional<ProjectionConfiguration> Orthogonal(const std::vector<MappedCoordinates>& coordinates,
                                                  const std::optional<math::Bounds2D>& bounds) {
    if (!bounds || coordinates.size() <= 2) {
        return std::nullopt;
    }
    const auto& p0 = coordinates[0].ThreeDAxisPinningAdjusted;
    const Vector3D a = coordinates[1].ThreeDAxisPinningAdjusted - p0;
    const Vector3D b = coordinates[2].ThreeDAxisPinningAdjusted - p0;
    const auto& q0 = coordinates[0].TwoD;
    const Vector3D u{0, coordinates[1].TwoD.X - q0.X, coordinates[1].TwoD.Y - q0.Y};
    const Vector3D v{0, coordinates[2].TwoD.X - q0.X, coordinates[2].TwoD.Y - q0.Y};
    if (a.Magnitude() < MinimumDistance || b.Magnitude() < MinimumDistance ||
        u.Magnitude() < MinimumDistance || v.Magnitude() < MinimumDistance) {
        return std::nullopt;
    }
    // The three points must not lie on one line, neither in the model nor in the picture. The angle
    // between u and v does not depend on which plane they are put in.
    const double alpha = CameraPoseGuesser::AngleTo(a, b);
    const double beta = CameraPoseGuesser::AngleTo(u, v);
    const double lowest = OneDegree;
    // Accepts 1 to 179 degrees. Outside that range the cross products below would be close to zero
    // and their direction would be mostly noise.
    const double highest = std::numbers::pi - OneDegree;
    if (alpha < lowest || alpha > highest || beta < lowest || beta > highest) {
        return std::nullopt;
    }
    // The picture's x runs along the model's Y axis and its y along Z.
    const Vector3D e = u.Normalized();
    const Vector3D n = Vector3D::Cross(e, v.Normalized()).Normalized();
    const Vector3D e3 = a.Normalized();
    const Vector3D n3 = Vector3D::Cross(e3, b.Normalized()).Normalized();
    // The inverse expresses a picture direction in the picture's frame, and the model frame
    // carries it out again, so u lands on a. Both frames must list normal and edge in the same
    // order.
    const math::Matrix4D r = Frame(n3, e3) * Frame(n, e).Inverse();

    ProjectionConfiguration result;
    result.MappingType = MappingType::Orthogonal;
    result.MappedCoordinates = coordinates;
    result.Origin2d = q0;
    result.Origin3d = coordinates[0].ThreeD;
    result.Rotation = r.Angles() * RadiansToDegrees;
    // Only the first two pairs set the scale: a model distance of 10 over a picture distance of 2
    // gives 5. The third pair affects the rotation alone.
    result.Scale = a.Magnitude() / u.Magnitude();
    result.ViewPort2d = *bounds;
    return result;
}

}  // namespace

std::optional<ProjectionConfiguration> Projection::Convert2DTo3DSpace(
    MappingType mappingType, const std::vector<MappedCoordinates>& coordinates,
    const std::optional<math::Bounds2D>& bounds, double scale, const std::optional<Vector3D>& seedOrigin3d) {
    switch (mappingType) {
        case MappingType::Picture:
        case MappingType::Picture360: {
            // Returns none before Guess would throw for the same shortage of pairs.
            if (coordinates.size() <= 2) {
                return std::nullopt;
            }
            CameraPoseGuesser guesser(coordinates);
            const math::Matrix4D pose = guesser.Guess(seedOrigin3d);
            ProjectionConfiguration result;
            result.MappingType = mappingType;
            result.MappedCoordinates = coordinates;
            result.Origin3d = pose.Translation();
            // The pose turns model directions into picture directions, while the configuration
            // holds the opposite turn. The position needs no inversion, because the pose already
            // stores the camera's place in the model.
            result.Rotation = pose.Inverse().Angles() * RadiansToDegrees;
            result.Scale = scale;
            return result;
        }
        case MappingType::Orthogonal:
            return Orthogonal(coordinates, bounds);
    }
    // Reached only by a value cast from outside the enumeration, since each case above returns.
    throw base::ArgumentOutOfRangeError("mappingType: " +
                                        std::to_string(static_cast<std::int32_t>(mappingType)));
}

}  // namespace qzr::tools
