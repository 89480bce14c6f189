#pragma once

// Conversions between the two coordinate frames of the viewer, and the small vector and box helpers
// that go with them.
//
// Engineering (plant) coordinates are doubles, right-handed, X east, Y north, Z up. Scene coordinates
// are single precision, left-handed, y up: the engineering values with y and z exchanged, plus the
// model's geometry translation, which is held in scene axes. Scene Euler angles are degrees applied
// z, then x, then y; engineering rotation angles are degrees about X, Y and Z with X applied first.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <ranges>
#include <string_view>
#include <utility>
#include <vector>

#include "math/algebra/BoundsD.h"
#include "math/algebra/Vector2D.h"
#include "math/algebra/Vector3D.h"
#include "math/conversions/IGeometryTranslationProvider.h"
#include "math/types/Bounds.h"
#include "math/types/Quaternion.h"
#include "math/types/Ray.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"

namespace qzr::math {

class Extensions {
public:
    Extensions() = delete;

    // --- Geometry translation -------------------------------------------------------------------

    // Only a weak reference is kept: once the provider is gone the translation counts as unknown, so a
    // replaced model can never be converted with its predecessor's offset. Replacing the provider drops
    // the cached value.
    static void SetGeometryTranslationProvider(
        const std::shared_ptr<const IGeometryTranslationProvider>& provider);
    // Forgets the cached translation; called when the model changes.
    static void ResetGeometryTranslation();
    // Receives the warnings of the conversions. The maths library cannot reach the application log, so
    // the application routes them there; an empty sink restores the default (the diagnostic trace).
    using WarningSink = std::function<void(std::string_view message)>;
    static void SetWarningSink(WarningSink sink);

    // Read from the provider on first use and cached. While none is available it is absent, the
    // conversions use zero, and "GeometryTranslation is not yet initialized" is reported each time.
    static std::optional<Vector3D> GeometryTranslation();

    // --- Positions (with the geometry translation) ----------------------------------------------

    // The scene position minus the translation, in double precision; axes kept.
    static Vector3D ToLargeCoordinates(const types::Vector3& scenePosition);
    // The inverse of ToLargeCoordinates.
    static types::Vector3 ToSmallCoordinates(const Vector3D& position);

    // Scene to engineering: the translation is subtracted, then y and z are exchanged.
    static Vector3D ToLargeEngineeringCoordinates(const types::Vector3& scenePosition);
    // The centre converted like a point, the size with y and z exchanged.
    static BoundsD ToLargeEngineeringCoordinates(const types::Bounds& sceneBounds);

    // Engineering to scene, the inverse of ToLargeEngineeringCoordinates: y and z exchanged, then the
    // translation added.
    static types::Vector3 ToSmallSceneCoordinates(const Vector3D& engineeringPosition);
    static types::Bounds ToSmallSceneCoordinates(const BoundsD& engineeringBounds);
    static types::Vector3 ToSmallAppCoordinates(const Vector3D& engineeringPosition) {
        return ToSmallSceneCoordinates(engineeringPosition);
    }
    static types::Bounds ToSmallAppCoordinates(const BoundsD& engineeringBounds) {
        return ToSmallSceneCoordinates(engineeringBounds);
    }

    // --- Directions and offsets (y and z exchanged, no translation) -----------------------------

    static Vector3D ToEngineeringCoordinates(const types::Vector3& sceneVector);
    static Vector3D ToEngineeringCoordinates(const Vector3D& sceneVector);
    static Vector3D ToEngineeringCoordinates(double x, double y, double z);
    static types::Vector3 ToSceneCoordinates(const Vector3D& engineeringVector);
    static types::Vector3 ToSceneCoordinates(const types::Vector3& engineeringVector);
    static types::Vector3 ToSceneCoordinates(double x, double y, double z);
    static types::Vector3 ToAppCoordinates(double x, double y, double z) {
        return ToSceneCoordinates(x, y, z);
    }
    static types::Vector3 ToAppCoordinates(const Vector3D& engineeringVector) {
        return ToSceneCoordinates(engineeringVector);
    }

    // --- Widening, narrowing, units -------------------------------------------------------------

    static Vector3D ToVector3D(const types::Vector3& vector);
    static Vector2D ToVector2D(const types::Vector2& vector);
    // A lazy view of single-precision vectors over a range of Vector3D.
    template <typename Range>
    static auto ToVector3(Range&& vectors) {
        return std::views::transform(std::forward<Range>(vectors),
                                     [](const Vector3D& vector) { return vector.ToVector3(); });
    }
    // Centre and size carried over, axes kept.
    static BoundsD ToBoundsD(const types::Bounds& bounds);
    static Vector3D Deg2Rad(const Vector3D& degrees);

    // --- Rotations (degrees) --------------------------------------------------------------------

    // The scene Euler angles of AngleAxis(-Z, up) · AngleAxis(-Y, forward) · AngleAxis(-X, right).
    static types::Vector3 ToSceneRotation(double x, double y, double z);
    static types::Vector3 ToSceneRotation(const Vector3D& engineeringAngles) {
        return ToSceneRotation(engineeringAngles.X, engineeringAngles.Y, engineeringAngles.Z);
    }
    static types::Vector3 ToAppRotation(double x, double y, double z) { return ToSceneRotation(x, y, z); }
    static types::Vector3 ToAppRotation(const Vector3D& engineeringAngles) {
        return ToSceneRotation(engineeringAngles);
    }

    // The inverse of ToSceneRotation: the images of the scene's right, forward and up axes, taken to
    // engineering axes, are the columns of the engineering rotation matrix whose angles are returned.
    static Vector3D ToEngineeringRotation(const types::Vector3& sceneEulerAngles);
    static Vector3D ToEngineeringRotation(const types::Quaternion& sceneRotation);

    // Cameras look along their local forward axis, engineering cameras along X: the scene rotation of
    // the engineering angles is followed by a quarter turn about up, which is applied first.
    static types::Vector3 ToSceneCameraRotation(double x, double y, double z);
    static types::Vector3 ToSceneCameraRotation(const Vector3D& engineeringAngles) {
        return ToSceneCameraRotation(engineeringAngles.X, engineeringAngles.Y, engineeringAngles.Z);
    }
    // (-z, x, 90 - y) of the scene Euler angles.
    static Vector3D ToEngineeringCameraRotation(const types::Vector3& sceneEulerAngles);

    // The older, angle-by-angle mapping kept for stored data that was written with it.
    static Vector3D ToEngineeringRotationDeprecated(const types::Vector3& sceneEulerAngles);
    static types::Vector3 ToSceneRotationDeprecated(const Vector3D& engineeringAngles);

    // rotation · (point - pivot); the pivot is not added back.
    static types::Vector3 RotateAround(const types::Vector3& point, const types::Vector3& pivot,
                                       const types::Quaternion& rotation);
    // Counter-clockwise by `degrees`.
    static types::Vector2 RotateDegree(const types::Vector2& vector, float degrees);
    static Vector2D RotateDegree(const Vector2D& vector, double degrees);

    // --- Vector helpers -------------------------------------------------------------------------

    // |a - b| strictly below the tolerance (for vectors: in every component).
    static bool Approximately(float a, float b, float tolerance);
    static bool Approximately(double a, double b, double tolerance);
    static bool Approximately(const types::Vector3& a, const types::Vector3& b, float tolerance);

    static types::Vector3 GetAbsoluteVector(const types::Vector3& vector);
    // Each component rounded up to a whole number.
    static types::Vector3 CeilToInt(const types::Vector3& vector);
    // abs(ceil(v)) - (1, 1, 1); a negative component throws base::ArgumentError
    // "The Input Vector needs to be Absolute!".
    static types::Vector3 GetInvertedScalingVector(const types::Vector3& vector);
    // The vector with each component set to 0 where the same component of `unit` is exactly 0.
    static types::Vector3 ProjectOnUnitVector(const types::Vector3& vector, const types::Vector3& unit);
    // Component-wise quotient.
    static types::Vector2 Divide(const types::Vector2& vector, const types::Vector2& other);

    // --- Box helpers ----------------------------------------------------------------------------

    // Whether `outer` contains both corners of `inner`, faces included.
    static bool Includes(const BoundsD& outer, const BoundsD& inner);
    // From the larger minima to the smaller maxima; none when the boxes do not meet (touching boxes give
    // a flat box).
    static std::optional<types::Bounds> GetOverlapBound(const types::Bounds& a, const types::Bounds& b);
    static std::optional<BoundsD> GetOverlapBound(const BoundsD& a, const BoundsD& b);
    // The eight corners: the minimum-z face first, x changing fastest, then y.
    static std::array<types::Vector3, 8> GetCornerPoints(const types::Bounds& bounds);
    static std::array<Vector3D, 8> GetCornerPoints(const BoundsD& bounds);
    // The corners of the part of `bounds` inside `clipBounds`; nothing when the boxes do not meet.
    static std::vector<Vector3D> GetClippedCorners(const BoundsD& bounds, const BoundsD& clipBounds);

    // Sphere-cast test of a box: with the closest points of box and ray, `distance` is the distance from
    // the ray origin to the ray's point; true when the two points lie at most radiusFunction(distance)
    // apart.
    static bool IntersectSphereRay(const types::Bounds& bounds, const types::Ray& ray,
                                   const std::function<float(float)>& radiusFunction, float& distance);
};

}  // namespace qzr::math
