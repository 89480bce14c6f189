#pragma once

// The red markers of operators and handles. Handles are the grips by which a symbol parameter is changed in
// the 3D view: they name the driven parameter and its limits. The quality is ignored.

#include <span>
#include <string>

#include "math/shapes/MarkerShapeDefinition.h"
#include "math/types/Color.h"

namespace qzr::math {

// A stem along local +X with a handwheel at its end and a grip on the wheel's rim.
class OperatorShapeDefinition : public ScaledMarkerShapeDefinition<OperatorShapeDefinition> {
public:
    static constexpr std::string_view kHasNo = "An operator has no";
    explicit OperatorShapeDefinition(const Body& body) : ScaledMarkerShapeDefinition(body) {}

    math::ShapeType ShapeType() const override { return math::ShapeType::Operator; }
    PseudoMesh GetMesh(int quality) const override;

    // The wheel (a ring of radius scale/2 in the plane x = scale), the stem and the grip, in that order.
    static PseudoMesh PlaceDummyOperator(double scale, double rx, double ry, double rz, double tx, double ty,
                                         double tz, const types::Color32& color);
};

// An arc of radius 1 about the local origin in the local Y-Z plane, from (0, -1, 0) through the parameter's
// angle a, and a ball at (0, cos a, sin a) before placement.
class AngularHandleShapeDefinition : public ScaledMarkerShapeDefinition<AngularHandleShapeDefinition> {
public:
    static constexpr std::string_view kHasNo = "An angular handle has no";
    // Reads the limits and the driven parameter of the body.
    explicit AngularHandleShapeDefinition(const Body& body);

    double Angle1Maximum = 0.0;
    double Angle1Minimum = 0.0;
    // The name of the driven parameter below "Project.Symbol.Parameters.".
    std::string UsesParameter;
    // The parameter's value in radians when the handle was built; 0 when it does not parse.
    double _angle = 0.0;

    math::ShapeType ShapeType() const override { return math::ShapeType::AngularHandle; }
    PseudoMesh GetMesh(int quality) const override;

    // The limits take no part in the marker.
    static PseudoMesh PlaceDummyHandle(double angle, double angle1Minimum, double angle1Maximum, double scale,
                                       double rx, double ry, double rz, double tx, double ty, double tz,
                                       const types::Color32& color);
    // The parts merged as one red mesh, each vertex's normal its unplaced position.
    static PseudoMesh MergedMesh(std::span<const PseudoMesh> meshes, const Matrix4D& m,
                                 const types::Color& color);
};

// A thin shaft along local +X to the parameter's length with an arrow head at its tip and two stop discs at
// the limits (the upper one at most at x = 100).
class LinearHandleShapeDefinition : public ScaledMarkerShapeDefinition<LinearHandleShapeDefinition> {
public:
    static constexpr std::string_view kHasNo = "A linear handle has no";
    explicit LinearHandleShapeDefinition(const Body& body);

    double Length1Maximum = 0.0;
    double Length1Minimum = 0.0;
    std::string UsesParameter;
    double _length = 0.0;

    math::ShapeType ShapeType() const override { return math::ShapeType::LinearHandle; }
    PseudoMesh GetMesh(int quality) const override;

    static PseudoMesh PlaceDummyHandle(double length, double length1Minimum, double length1Maximum,
                                       double scale, double rx, double ry, double rz, double tx, double ty,
                                       double tz, const types::Color32& color);
    static PseudoMesh MergedMesh(std::span<const PseudoMesh> meshes, const Matrix4D& m,
                                 const types::Color& color);
};

}  // namespace qzr::math
