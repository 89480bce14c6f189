#pragma once

// The contract of every parametric shape: its kind, a mesh at a requested quality, the circles, edges
// and corner points that picking and pipe conversion read, and the command line that exports write.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/OptionalText.h"
#include "math/algebra/Circle3D.h"
#include "math/algebra/Polygon3D.h"
#include "math/algebra/Vector3D.h"
#include "math/mesh/PseudoMesh.h"
#include "math/shapes/Sequence.h"
#include "math/shapes/ShapeType.h"
#include "math/types/Color32.h"

namespace qzr::math {

class Body;

// Shapes are only read once built: GetMesh, the detection sequences and CommandString create new objects
// and may run on several threads at once. A sequence reads the shape while it is walked, so the shape
// must outlive it.
class ShapeDefinition {
public:
    virtual ~ShapeDefinition() = default;

    // Only symbol items carry these; a plant's shapes leave them empty, so they take a pointer's room each.
    base::OptionalText Name;
    base::OptionalText Path;
    // Every vertex of the generated mesh carries it.
    types::Color32 Color;
    std::int32_t Aspect = 0;
    bool Visible = true;

    virtual math::ShapeType ShapeType() const = 0;
    virtual bool SupportsCircles() const = 0;
    virtual bool SupportsEdges() const = 0;
    virtual bool SupportsCornerPoints() const = 0;
    virtual bool SupportsMeshGeneration() const = 0;
    // Euler angles in radians (X first, then Y, then Z, about fixed axes).
    virtual Vector3D Rotation() const = 0;
    virtual void SetRotation(const Vector3D& rotation) = 0;
    // The local origin in engineering coordinates.
    virtual Vector3D Translation() const = 0;
    virtual void SetTranslation(const Vector3D& translation) = 0;
    virtual Sequence<std::string> CommandString() const = 0;
    // The circular rims, with normals pointing out of the shape. Without SupportsCircles enumerating
    // fails with base::NotSupportedError; the same holds for edges and corner points.
    virtual Sequence<Circle3D> GetCircles() const = 0;
    virtual Sequence<Polygon3D> GetEdges() const = 0;
    virtual Sequence<Vector3D> GetCornerPoints() const = 0;
    // A new mesh in engineering coordinates; quality is the segment count of round surfaces. Dimensions
    // that describe no solid (not a number, negative sizes, round surfaces without a radius) give an
    // empty mesh and one line on the diagnostic trace.
    virtual PseudoMesh GetMesh(int quality) const = 0;

    // One command line: the aspect, the command and each parameter rounded to 3 decimal places (halves
    // to even), a value that is not a number written as the single-precision 0.001.
    static std::string CommandString(std::int32_t aspect, std::string_view command,
                                     std::span<const double> parameters);
    static std::string CommandString(std::int32_t aspect, std::string_view command,
                                     std::initializer_list<double> parameters);

    // A member-wise copy placed anew (translation first, then rotation, through the setters).
    std::unique_ptr<ShapeDefinition> Clone(const Vector3D& rotation, const Vector3D& translation) const;

protected:
    ShapeDefinition() = default;
    ShapeDefinition(const ShapeDefinition&) = default;
    ShapeDefinition& operator=(const ShapeDefinition&) = default;

    virtual std::unique_ptr<ShapeDefinition> MemberwiseClone() const = 0;

    // Visible, Color, Name, Path and Aspect of a symbol item.
    void ReadCommonFields(const Body& body);

    // Radians as command lines write them.
    static double Degrees(double radians);
    // A two-point edge. (g++ 12 miscompiles braced lists inside coroutine bodies, so sequences build
    // their elements through plain functions like this one.)
    static Polygon3D Segment(const Vector3D& from, const Vector3D& to, DetectionEdgeType type);
};

}  // namespace qzr::math
