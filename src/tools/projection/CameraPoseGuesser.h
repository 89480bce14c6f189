#pragma once

// Finds the camera of a photo or panorama from point pairs: each pair is a viewing direction of the picture
// (two angles) and the model point seen along it. A pattern search first places the camera where the angles
// between the model points match the angles between the viewing directions, then turns it until the
// directions line up; a mirror test picks between the found position and its image in the plane of the
// first three model points, which the angles alone cannot tell apart.

#include <cstdint>
#include <optional>
#include <vector>

#include "math/algebra/Matrix4D.h"
#include "math/algebra/Vector2D.h"
#include "math/algebra/Vector3D.h"
#include "tools/projection/ProjectionConfiguration.h"

namespace qzr::tools {

class CameraPoseGuesser {
public:
    enum class MoveMode : std::int32_t { Rotation = 0, Translation = 1 };

    // At least three pairs.
    std::vector<tools::MappedCoordinates> MappedCoordinates;

    CameraPoseGuesser() = default;
    explicit CameraPoseGuesser(std::vector<tools::MappedCoordinates> coordinates)
        : MappedCoordinates(std::move(coordinates)) {}

    // The camera pose: the rotation (Euler angles in radians, X applied first) that turns model directions
    // seen from the camera into picture directions, and the camera position rounded to 3 decimals. Without
    // a seed the search starts at the mean of the first three model points.
    math::Matrix4D Guess(std::optional<math::Vector3D> seed = std::nullopt);

    // Degrees in (X around the vertical axis, Y downwards from the horizon), a unit direction out, each
    // component rounded to 3 decimals: (0, 0) looks along X.
    static math::Vector3D FromSpherical(const math::Vector2D& angles);
    // The angle between each vector and the next, the last with the first: as many angles as vectors.
    // Fewer than three vectors is an ArgumentError.
    static std::vector<double> GetAngles(const std::vector<math::Vector3D>& vectors);
    // Radians; the cosine rounded to 9 decimals, 0 for vectors whose lengths multiply to below 1e-7.
    static double AngleTo(const math::Vector3D& a, const math::Vector3D& b);

    std::vector<double> Angles2d() const;
    std::vector<double> Angles3d(const math::Vector3D& cameraPosition) const;
    // The summed angles between the picture directions and the model directions turned by `rotation`, seen
    // from `translation`.
    double AngularError(const math::Vector3D& rotation, const math::Vector3D& translation) const;
    // The unit step (or none) along one axis that lowers the error most; the first smallest error wins.
    math::Vector3D OptimalMove(MoveMode mode, const math::Vector3D& currentPosition,
                               const math::Vector3D& currentRotation, double distance) const;
    math::Vector3D GuessRotation(const math::Vector3D& translation) const;

private:
    double TranslationError(const math::Vector3D& position, const std::vector<double>& angles2d) const;
    math::Vector3D PatternSearch(MoveMode mode, math::Vector3D start, const math::Vector3D& fixed,
                                 double threshold) const;
};

}  // namespace qzr::tools
