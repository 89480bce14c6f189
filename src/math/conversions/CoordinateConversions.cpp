#include "math/conversions/CoordinateConversions.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <numbers>

#include "base/Errors.h"
#include "math/algebra/DiagnosticTrace.h"
#include "math/algebra/EulerAnglesOfRotation.h"
#include "math/algebra/Matrix4D.h"
#include "math/algebra/Vector4D.h"
#include "math/geometry/Math3D.h"

namespace qzr::math {

using types::Bounds;
using types::Quaternion;
using types::Ray;
using types::Vector2;
using types::Vector3;

namespace {

constexpr std::string_view NotInitializedWarning = "GeometryTranslation is not yet initialized";
// Radians to degrees as the scene's single-precision constant has it.
constexpr double RadiansToDegrees = 57.29578;
constexpr double DegreesToRadians = std::numbers::pi / 180.0;

// Conversions run on worker threads too (mesh preparation), so the cache is guarded.
struct TranslationState {
    std::mutex mutex;
    std::weak_ptr<const IGeometryTranslationProvider> provider;
    std::optional<Vector3D> cached;
    // Counts provider changes and resets, so that a value read from a provider that was replaced or
    // reset meanwhile is not cached.
    std::uint64_t generation = 0;
    Extensions::WarningSink warningSink;
};

TranslationState& State() {
    static TranslationState state;
    return state;
}

void Warn(std::string_view message) {
    Extensions::WarningSink sink;
    {
        std::lock_guard lock(State().mutex);
        sink = State().warningSink;
    }
    if (sink) {
        sink(message);
    } else {
        DiagnosticTrace::WriteLine(message);
    }
}

// The translation to apply: zero while none is known.
Vector3D Translation() {
    return Extensions::GeometryTranslation().value_or(Vector3D::Zero);
}

constexpr Vector3D Swap(const Vector3D& v) {
    return {v.X, v.Z, v.Y};
}

Vector3D Widen(const Vector3& v) {
    return {v.x, v.y, v.z};
}

Vector3 Narrow(const Vector3D& v) {
    return {static_cast<float>(v.X), static_cast<float>(v.Y), static_cast<float>(v.Z)};
}

Quaternion SceneRotationOf(double x, double y, double z) {
    return Quaternion::AngleAxis(static_cast<float>(-z), Vector3::up) *
           Quaternion::AngleAxis(static_cast<float>(-y), Vector3::forward) *
           Quaternion::AngleAxis(static_cast<float>(-x), Vector3::right);
}

Vector4D Column(const Vector3& sceneAxisImage) {
    const Vector3D engineering = Swap(Widen(sceneAxisImage));
    return {engineering.X, engineering.Y, engineering.Z, 0.0};
}

}  // namespace

void Extensions::SetGeometryTranslationProvider(
    const std::shared_ptr<const IGeometryTranslationProvider>& provider) {
    std::lock_guard lock(State().mutex);
    State().provider = provider;
    State().cached.reset();
    ++State().generation;
}

void Extensions::ResetGeometryTranslation() {
    std::lock_guard lock(State().mutex);
    State().cached.reset();
    ++State().generation;
}

void Extensions::SetWarningSink(WarningSink sink) {
    std::lock_guard lock(State().mutex);
    State().warningSink = std::move(sink);
}

std::optional<Vector3D> Extensions::GeometryTranslation() {
    TranslationState& state = State();
    std::shared_ptr<const IGeometryTranslationProvider> provider;
    std::uint64_t generation = 0;
    std::optional<Vector3D> translation;
    {
        std::lock_guard lock(state.mutex);
        provider = state.provider.lock();
        if (!provider) {
            state.cached.reset();
        }
        translation = state.cached;
        generation = state.generation;
    }
    if (provider && !translation) {
        // Asked without holding the lock: the repository behind the provider may convert coordinates
        // while it holds locks of its own.
        translation = provider->GeometryTranslation();
        if (translation) {
            std::lock_guard lock(state.mutex);
            if (state.generation == generation) {
                state.cached = translation;
            }
        }
    }
    if (!translation) {
        Warn(NotInitializedWarning);
    }
    return translation;
}

Vector3D Extensions::ToLargeCoordinates(const Vector3& scenePosition) {
    return Widen(scenePosition) - Translation();
}

Vector3 Extensions::ToSmallCoordinates(const Vector3D& position) {
    return Narrow(position + Translation());
}

Vector3D Extensions::ToLargeEngineeringCoordinates(const Vector3& scenePosition) {
    return Swap(ToLargeCoordinates(scenePosition));
}

BoundsD Extensions::ToLargeEngineeringCoordinates(const Bounds& sceneBounds) {
    return {ToLargeEngineeringCoordinates(sceneBounds.center), Swap(Widen(sceneBounds.size()))};
}

Vector3 Extensions::ToSmallSceneCoordinates(const Vector3D& engineeringPosition) {
    return ToSmallCoordinates(Swap(engineeringPosition));
}

Bounds Extensions::ToSmallSceneCoordinates(const BoundsD& engineeringBounds) {
    return {ToSmallSceneCoordinates(engineeringBounds.Center), Narrow(Swap(engineeringBounds.Size()))};
}

Vector3D Extensions::ToEngineeringCoordinates(const Vector3& sceneVector) {
    return Swap(Widen(sceneVector));
}

Vector3D Extensions::ToEngineeringCoordinates(const Vector3D& sceneVector) {
    return Swap(sceneVector);
}

Vector3D Extensions::ToEngineeringCoordinates(double x, double y, double z) {
    return {x, z, y};
}

Vector3 Extensions::ToSceneCoordinates(const Vector3D& engineeringVector) {
    return Narrow(Swap(engineeringVector));
}

Vector3 Extensions::ToSceneCoordinates(const Vector3& engineeringVector) {
    return {engineeringVector.x, engineeringVector.z, engineeringVector.y};
}

Vector3 Extensions::ToSceneCoordinates(double x, double y, double z) {
    return Narrow({x, z, y});
}

Vector3D Extensions::ToVector3D(const Vector3& vector) {
    return Widen(vector);
}

Vector2D Extensions::ToVector2D(const Vector2& vector) {
    return {vector.x, vector.y};
}

BoundsD Extensions::ToBoundsD(const Bounds& bounds) {
    return {Widen(bounds.center), Widen(bounds.size())};
}

Vector3D Extensions::Deg2Rad(const Vector3D& degrees) {
    return degrees * DegreesToRadians;
}

Vector3 Extensions::ToSceneRotation(double x, double y, double z) {
    return SceneRotationOf(x, y, z).eulerAngles();
}

Vector3D Extensions::ToEngineeringRotation(const Vector3& sceneEulerAngles) {
    return ToEngineeringRotation(Quaternion::Euler(sceneEulerAngles));
}

Vector3D Extensions::ToEngineeringRotation(const Quaternion& sceneRotation) {
    Matrix4D matrix = Matrix4D::Identity;
    matrix.SetColumn(0, Column(sceneRotation * Vector3::right));
    matrix.SetColumn(1, Column(sceneRotation * Vector3::forward));
    matrix.SetColumn(2, Column(sceneRotation * Vector3::up));
    // Matrix4D::Angles treats every pitch within about 2.6 degrees of a quarter turn as gimbal lock and
    // would give back 90 for 88. Only a band that single-precision rounding can reach is taken as lock.
    constexpr double GimbalBand = 1e-6;
    const Vector3D radians = EulerAnglesOfRotation(matrix, std::fabs(matrix.M20 + 1.0) < GimbalBand,
                                                   std::fabs(matrix.M20 - 1.0) < GimbalBand);
    return radians * RadiansToDegrees;
}

Vector3 Extensions::ToSceneCameraRotation(double x, double y, double z) {
    return (SceneRotationOf(x, y, z) * Quaternion::AngleAxis(90.0F, Vector3::up)).eulerAngles();
}

Vector3D Extensions::ToEngineeringCameraRotation(const Vector3& sceneEulerAngles) {
    return {-static_cast<double>(sceneEulerAngles.z), sceneEulerAngles.x, 90.0 - sceneEulerAngles.y};
}

Vector3D Extensions::ToEngineeringRotationDeprecated(const Vector3& sceneEulerAngles) {
    return ToEngineeringCameraRotation(sceneEulerAngles);
}

Vector3 Extensions::ToSceneRotationDeprecated(const Vector3D& engineeringAngles) {
    return Narrow({engineeringAngles.Y, 90.0 - engineeringAngles.Z, -engineeringAngles.X});
}

Vector3 Extensions::RotateAround(const Vector3& point, const Vector3& pivot, const Quaternion& rotation) {
    return rotation * (point - pivot);
}

Vector2 Extensions::RotateDegree(const Vector2& vector, float degrees) {
    const float radians = degrees * static_cast<float>(DegreesToRadians);
    const float cosine = std::cos(radians);
    const float sine = std::sin(radians);
    return {vector.x * cosine - vector.y * sine, vector.x * sine + vector.y * cosine};
}

Vector2D Extensions::RotateDegree(const Vector2D& vector, double degrees) {
    const double radians = degrees * DegreesToRadians;
    const double cosine = std::cos(radians);
    const double sine = std::sin(radians);
    return {vector.X * cosine - vector.Y * sine, vector.X * sine + vector.Y * cosine};
}

bool Extensions::Approximately(float a, float b, float tolerance) {
    return std::fabs(a - b) < tolerance;
}

bool Extensions::Approximately(double a, double b, double tolerance) {
    return std::fabs(a - b) < tolerance;
}

bool Extensions::Approximately(const Vector3& a, const Vector3& b, float tolerance) {
    return Approximately(a.x, b.x, tolerance) && Approximately(a.y, b.y, tolerance) &&
           Approximately(a.z, b.z, tolerance);
}

Vector3 Extensions::GetAbsoluteVector(const Vector3& vector) {
    return {std::fabs(vector.x), std::fabs(vector.y), std::fabs(vector.z)};
}

Vector3 Extensions::CeilToInt(const Vector3& vector) {
    return {std::ceil(vector.x), std::ceil(vector.y), std::ceil(vector.z)};
}

Vector3 Extensions::GetInvertedScalingVector(const Vector3& vector) {
    if (vector.x < 0.0F || vector.y < 0.0F || vector.z < 0.0F) {
        throw base::ArgumentError("The Input Vector needs to be Absolute!");
    }
    return GetAbsoluteVector(CeilToInt(vector)) - Vector3::one;
}

Vector3 Extensions::ProjectOnUnitVector(const Vector3& vector, const Vector3& unit) {
    return {unit.x == 0.0F ? 0.0F : vector.x, unit.y == 0.0F ? 0.0F : vector.y,
            unit.z == 0.0F ? 0.0F : vector.z};
}

Vector2 Extensions::Divide(const Vector2& vector, const Vector2& other) {
    return {vector.x / other.x, vector.y / other.y};
}

bool Extensions::Includes(const BoundsD& outer, const BoundsD& inner) {
    return outer.Contains(inner.Min()) && outer.Contains(inner.Max());
}

std::optional<Bounds> Extensions::GetOverlapBound(const Bounds& a, const Bounds& b) {
    if (!a.Intersects(b)) {
        return std::nullopt;
    }
    Bounds overlap;
    overlap.SetMinMax(Vector3::Max(a.min(), b.min()), Vector3::Min(a.max(), b.max()));
    return overlap;
}

std::optional<BoundsD> Extensions::GetOverlapBound(const BoundsD& a, const BoundsD& b) {
    if (!a.Intersects(b)) {
        return std::nullopt;
    }
    BoundsD overlap;
    overlap.SetBoundsFromMinAndMax(Vector3D::Max(a.Min(), b.Min()), Vector3D::Min(a.Max(), b.Max()));
    return overlap;
}

std::array<Vector3, 8> Extensions::GetCornerPoints(const Bounds& bounds) {
    const Vector3 min = bounds.min();
    const Vector3 max = bounds.max();
    return {{{min.x, min.y, min.z},
             {max.x, min.y, min.z},
             {min.x, max.y, min.z},
             {max.x, max.y, min.z},
             {min.x, min.y, max.z},
             {max.x, min.y, max.z},
             {min.x, max.y, max.z},
             {max.x, max.y, max.z}}};
}

std::array<Vector3D, 8> Extensions::GetCornerPoints(const BoundsD& bounds) {
    const Vector3D min = bounds.Min();
    const Vector3D max = bounds.Max();
    return {{{min.X, min.Y, min.Z},
             {max.X, min.Y, min.Z},
             {min.X, max.Y, min.Z},
             {max.X, max.Y, min.Z},
             {min.X, min.Y, max.Z},
             {max.X, min.Y, max.Z},
             {min.X, max.Y, max.Z},
             {max.X, max.Y, max.Z}}};
}

std::vector<Vector3D> Extensions::GetClippedCorners(const BoundsD& bounds, const BoundsD& clipBounds) {
    const std::optional<BoundsD> overlap = GetOverlapBound(bounds, clipBounds);
    if (!overlap) {
        return {};
    }
    const std::array<Vector3D, 8> corners = GetCornerPoints(*overlap);
    return {corners.begin(), corners.end()};
}

bool Extensions::IntersectSphereRay(const Bounds& bounds, const Ray& ray,
                                    const std::function<float(float)>& radiusFunction, float& distance) {
    const Math3D::ClosestPoints points = Math3D::ClosestPointsFromAABBToRay(ray, bounds);
    distance = Vector3::Distance(ray.origin(), points.rayPoint);
    return Vector3::Distance(points.rayPoint, points.shapePoint) <= radiusFunction(distance);
}

}  // namespace qzr::math
