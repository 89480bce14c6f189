/*
 * Recovers a camera pose by trial steps rather than by solving equations. Guess runs PatternSearch
 * for the position, and GuessRotation runs it again with that position held fixed, so the order
 * cannot be swapped. In each round PatternSearch asks OptimalMove for the best of seven small
 * moves, scored by TranslationError or AngularError. Both scores read MappedCoordinates, whose
 * order matters: angles are taken between neighbouring pairs, and the first three pairs also set
 * the start and the mirror plane.
 */
#include "tools/projection/CameraPoseGuesser.h"

#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "base/Errors.h"
#include "math/text/NumberText.h"

namespace qzr::tools {

using math::Vector2D;
using math::Vector3D;

namespace {

// The search thresholds are single-precision constants widened to double.
const double TranslationThreshold = static_cast<double>(5e-6F);
const double RotationThreshold = static_cast<double>(0.0005F);
// A step is in model units when the position is searched and in radians when the rotation is. From
// 0.5, shrinking by 0.9 takes 110 shrinks to get below the translation threshold and 66 for the
// rotation threshold.
constexpr double InitialStep = 0.5;
constexpr double StepShrink = 0.9;

// Standing still comes first on purpose: OptimalMove keeps the earlier candidate on a tie, so a
// move must be strictly better, or the search could wander between equally good places.
constexpr std::array<Vector3D, 7> Candidates{
    Vector3D{0, 0, 0},  Vector3D{0, 0, 1}, Vector3D{0, 0, -1}, Vector3D{1, 0, 0},
    Vector3D{-1, 0, 0}, Vector3D{0, 1, 0}, Vector3D{0, -1, 0},
};

double Radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

Vector3D RoundTo3(const Vector3D& v) {
    return {math::RoundHalfEven(v.X, 3), math::RoundHalfEven(v.Y, 3), math::RoundHalfEven(v.Z, 3)};
}

math::Matrix4D RotationMatrix(const Vector3D& rotation) {
    return {rotation.X, rotation.Y, rotation.Z, 0, 0, 0};
}

}  // namespace

Vector3D CameraPoseGuesser::FromSpherical(const Vector2D& angles) {
    // Adding 90 turns the angle from the horizon into one from the Z axis. For (0, 90) theta is
    // 180 degrees and the result is (0, 0, -1), straight down; (90, 0) gives (0, 1, 0).
    const double theta = Radians(angles.Y + 90.0);
    const double phi = Radians(angles.X);
    return RoundTo3({std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)});
}

double CameraPoseGuesser::AngleTo(const Vector3D& a, const Vector3D& b) {
    const double lengths = a.Magnitude() * b.Magnitude();
    if (lengths < 1e-7) {
        return 0.0;
    }
    // Rounding brings a quotient just above 1 back to 1, where acos would otherwise return NaN. It
    // also makes angles below about 3e-5 radians come out as 0.
    return std::acos(math::RoundHalfEven(Vector3D::Dot(a, b) / lengths, 9));
}

std::vector<double> CameraPoseGuesser::GetAngles(const std::vector<Vector3D>& vectors) {
    if (vectors.size() < 3) {
        throw base::ArgumentError("At least three directions are needed");
    }
    std::vector<double> angles;
    angles.reserve(vectors.size());
    for (std::size_t i = 0; i + 1 < vectors.size(); ++i) {
        angles.push_back(AngleTo(vectors[i], vectors[i + 1]));
    }
    angles.push_back(AngleTo(vectors.back(), vectors.front()));
    return angles;
}

std::vector<double> CameraPoseGuesser::Angles2d() const {
    std::vector<Vector3D> directions;
    directions.reserve(MappedCoordinates.size());
    for (const auto& pair : MappedCoordinates) {
        directions.push_back(FromSpherical(pair.TwoD));
    }
    return GetAngles(directions);
}

std::vector<double> CameraPoseGuesser::Angles3d(const Vector3D& cameraPosition) const {
    std::vector<Vector3D> directions;
    directions.reserve(MappedCoordinates.size());
    for (const auto& pair : MappedCoordinates) {
        directions.push_back(pair.ThreeD - cameraPosition);
    }
    return GetAngles(directions);
}

double CameraPoseGuesser::AngularError(const Vector3D& rotation, const Vector3D& translation) const {
    const auto r = RotationMatrix(rotation);
    double sum = 0.0;
    for (const auto& pair : MappedCoordinates) {
        sum += AngleTo(r.Rotate((pair.ThreeD - translation).Normalized()),
                       FromSpherical(pair.TwoD).Normalized());
    }
    return sum;
}

// Angles between directions do not change when the camera turns, which is why the position can be
// searched before any rotation is known. The list in angles2d must come from the same pairs in the
// same order, since the two are compared index by index.
double CameraPoseGuesser::TranslationError(const Vector3D& position,
                                           const std::vector<double>& angles2d) const {
    const auto angles3d = Angles3d(position);
    double sum = 0.0;
    for (std::size_t j = 0; j < angles3d.size(); ++j) {
        const double d = angles3d[j] - angles2d[j];
        sum += d * d;
    }
    return std::sqrt(sum);
}

Vector3D CameraPoseGuesser::OptimalMove(MoveMode mode, const Vector3D& currentPosition,
                                        const Vector3D& currentRotation, double distance) const {
    // The picture's angles do not change during a search, so they are worked out once per move.
    const auto angles2d = mode == MoveMode::Translation ? Angles2d() : std::vector<double>{};
    // Starting at infinity lets the first finite error win. If no error is finite, the zero move
    // stays and the caller shrinks its step.
    double bestError = std::numeric_limits<double>::infinity();
    Vector3D best = Candidates[0];
    for (const auto& candidate : Candidates) {
        const double error = mode == MoveMode::Translation
                                 ? TranslationError(currentPosition + candidate * distance, angles2d)
                                 : AngularError(currentRotation + candidate * distance, currentPosition);
        if (error < bestError) {
            bestError = error;
            best = candidate;
        }
    }
    return best;
}

// Walks to a local minimum, so the result depends on the start. The step shrinks only when no
// neighbour is better, and each move strictly lowers the error, so the loop ends.
Vector3D CameraPoseGuesser::PatternSearch(MoveMode mode, Vector3D start, const Vector3D& fixed,
                                          double threshold) const {
    double step = InitialStep;
    while (step > threshold) {
        // The searched value takes the position slot in one mode and the rotation slot in the
        // other; `fixed` fills the remaining one.
        const auto move = mode == MoveMode::Translation ? OptimalMove(mode, start, fixed, step)
                                                        : OptimalMove(mode, fixed, start, step);
        if (move.Equals(Vector3D::Zero)) {
            step *= StepShrink;
        } else {
            start += move * step;
        }
    }
    return start;
}

Vector3D CameraPoseGuesser::GuessRotation(const Vector3D& translation) const {
    return PatternSearch(MoveMode::Rotation, Vector3D::Zero, translation, RotationThreshold);
}

math::Matrix4D CameraPoseGuesser::Guess(std::optional<Vector3D> seed) {
    // Checked here as well as in GetAngles because the first three pairs are indexed before any
    // angle is computed.
    if (MappedCoordinates.size() < 3) {
        throw base::ArgumentError("At least three directions are needed");
    }
    const auto& p0 = MappedCoordinates[0].ThreeD;
    const auto& p1 = MappedCoordinates[1].ThreeD;
    const auto& p2 = MappedCoordinates[2].ThreeD;
    const Vector3D start = seed ? *seed : (p0 + p1 + p2) / 3.0;
    const Vector3D position =
        PatternSearch(MoveMode::Translation, start, Vector3D::Zero, TranslationThreshold);
    const Vector3D rotation = GuessRotation(position);

    // The mirror image of the position in the plane of the first three model points; with those points
    // on one line there is no plane and no mirror image.
    const Vector3D normal = Vector3D::Cross(p1 - p0, p2 - p0);
    Vector3D chosenPosition = position;
    Vector3D chosenRotation = rotation;
    if (const double n2 = normal.SqrMagnitude(); n2 > 0.0) {
        // The normal is not of unit length, so dividing by its squared length makes up for it.
        // With p0 at the origin, normal (0, 0, 2) and position (1, 1, 3), the factor is 2 * 6 / 4
        // = 3 and the image is (1, 1, -3).
        const Vector3D mirrored = position - normal * (2.0 * Vector3D::Dot(position - p0, normal) / n2);
        const Vector3D mirroredRotation = GuessRotation(mirrored);
        // Directions seen from the mirror image have the opposite handedness, so no turn fits both
        // places equally well. Each place needs its own rotation search before the two are
        // compared; a tie keeps the position found first.
        if (AngularError(rotation, position) > AngularError(mirroredRotation, mirrored)) {
            chosenPosition = mirrored;
            chosenRotation = mirroredRotation;
        }
    }
    const Vector3D rounded = RoundTo3(chosenPosition);
    return {chosenRotation.X, chosenRotation.Y, chosenRotation.Z, rounded.X, rounded.Y, rounded.Z};
}

}  // namespace qzr::tools
