#pragma once

// Turns primitives in model units (engineering coordinates, radians) into design file elements in units of
// resolution: lines and closed shapes, circles, arcs and cones with their orientation as DGN quaternions
// and their range boxes, and solids and surfaces of boundary and rule elements.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "math/algebra/Matrix4D.h"
#include "math/algebra/QuaternionD.h"
#include "math/algebra/Vector3D.h"
#include "output/dgn/DgnElements.h"

namespace qzr::output::dgn {

// Rotations and translations that place a circle or an arc; the first entry moves it first.
class TransformList : public std::vector<ElementTransform> {
public:
    void Add(const math::Vector3D& rotation, const math::Vector3D& translation) {
        push_back(ElementTransform{rotation, translation});
    }
};

struct DGNMath {
    // Units of 1/360000 degree, truncated toward zero.
    static std::int32_t RadToDGNAngle(double radAngle);
    static math::QuaternionD AngleAxis(double angle, const math::Vector3D& axis);
    // The inverse of the rotation the transformation matrix of the same angles applies, as elements
    // store it.
    static math::QuaternionD AnglesToQuaternion(const math::Vector3D& rotation);
    // W, X, Y, Z, each × 2147483647 and truncated.
    static std::array<std::int32_t, 4> ToDGNQuaternion(const math::QuaternionD& qt);
    // The box of a circle about `center` with the unit normal `norm`.
    static std::pair<math::Vector3D, math::Vector3D> GetBoundingBoxForCircle(const math::Vector3D& center,
                                                                             double radius,
                                                                             const math::Vector3D& norm);
    static std::vector<math::Vector3D> TransformPoints(std::span<const math::Vector3D> points,
                                                       const math::Matrix4D& transformation);
};

// Immutable once made; coordinates outside the 32-bit range of units of resolution raise
// base::OverflowError naming the axis.
class PrimitivesFactory {
public:
    // A model point p lands at p × scale − offset.
    PrimitivesFactory(std::int32_t scale, const math::Vector3D& offset) : _scale(scale), _offset(offset) {}

    std::int32_t Scale() const { return _scale; }
    const math::Vector3D& Offset() const { return _offset; }

    std::unique_ptr<ElementLine> CreateLine(const math::Vector3D& start, const math::Vector3D& end,
                                            const Linkage& linkage) const;
    // Closed: the first point is repeated at the end. base::InvalidOperationError without points.
    std::unique_ptr<ElementMultiPoint> CreateShape(std::span<const math::Vector3D> points,
                                                   const Linkage& linkage) const;
    std::unique_ptr<ElementEllipse> CreateCircle(double radius, const TransformList& transforms,
                                                 const Linkage& linkage) const;
    std::unique_ptr<ElementArc> CreateArc(double radius, double startAngle, double sweepAngle,
                                          const TransformList& transforms, const Linkage& linkage) const;
    std::unique_ptr<ElementCone> CreateCylinder(double length, double radius,
                                                const math::Vector3D& orientation,
                                                const math::Vector3D& translation,
                                                const Linkage& linkage) const;
    // The axis runs along the local X axis.
    std::unique_ptr<ElementCone> CreateCone(double lenght, double radius1, double radius2,
                                            const math::Vector3D& orientation,
                                            const math::Vector3D& translation, const Linkage& linkage) const;
    std::unique_ptr<ElementSolidOrSurface> CreateTorus(double radius, double angle, double torRad,
                                                       const math::Vector3D& rotation,
                                                       const math::Vector3D& translation,
                                                       const Linkage& linkage) const;
    std::unique_ptr<ElementSolidOrSurface> CreateBox(double Y1, double Z1, double Y2, double Z2,
                                                     double length, double offsetZ, double offsetY,
                                                     const math::Vector3D& rotation,
                                                     const math::Vector3D& translation,
                                                     const Linkage& linkage) const;
    std::unique_ptr<ElementSolidOrSurface> CreateRegularExtrudedPolygon(double edgeLenght, double length,
                                                                        int edges,
                                                                        const math::Vector3D& rotation,
                                                                        const math::Vector3D& translation,
                                                                        const Linkage& linkage) const;
    std::unique_ptr<ElementSolidOrSurface> CreateExtrudedSolid(std::span<const math::Vector3D> points,
                                                               double length, const math::Vector3D& rotation,
                                                               const math::Vector3D& translation,
                                                               const Linkage& linkage) const;
    std::unique_ptr<ElementSolidOrSurface> CreateEccentricCone(double d1, double d2, double length,
                                                               double offsetZ, const math::Vector3D& rotation,
                                                               const math::Vector3D& translation,
                                                               const Linkage& linkage) const;
    std::unique_ptr<ElementSolidOrSurface> CreateSphere(double radius, const math::Vector3D& center,
                                                        const Linkage& linkage) const;

    // The solid and surface display flags: new, independent, planar, not snappable.
    static constexpr std::uint8_t SolidFlags = efNew | efIndependent | efPlanar | efNonsnappable;
    static constexpr std::uint8_t RuleClass = 4;

private:
    math::Vector3D ToUor(const math::Vector3D& input) const;
    IntBoundingBox3D CircleRange(const math::Vector3D& center, double radius,
                                 const math::Vector3D& norm) const;
    std::unique_ptr<ElementLine> CreateRuleLine(double x1, double y1, double z1, double x2, double y2,
                                                double z2, const math::Matrix4D& transform,
                                                const Linkage& linkage) const;

    std::int32_t _scale;
    math::Vector3D _offset;
};

}  // namespace qzr::output::dgn
