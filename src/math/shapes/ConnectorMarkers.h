#pragma once

// The places a symbol marks rather than shapes: the connection points of cables, trays, conduits,
// foundations, hangers and elbows, the centre of gravity, control points, datum points, plain points and
// circles. All but the circle draw a small fixed marker sized by the symbol's global scale, whatever
// quality is asked.

#include "math/shapes/MarkerShapeDefinition.h"
#include "math/shapes/PipingConnectorShapeDefinition.h"

namespace qzr::math {

// Draws the dummy connector mesh.
template <class Derived, math::ShapeType Type>
class ConnectorMarkerShapeDefinition : public ScaledMarkerShapeDefinition<Derived> {
public:
    explicit ConnectorMarkerShapeDefinition(const Body& body) : ScaledMarkerShapeDefinition<Derived>(body) {}

    math::ShapeType ShapeType() const override { return Type; }
    PseudoMesh GetMesh(int /*quality*/) const override {
        const Vector3D& r = this->_rotation;
        const Vector3D& t = this->_translation;
        return PipingConnectorShapeDefinition::PlaceDummyConnector(this->GlobalScale, r.X, r.Y, r.Z, t.X, t.Y,
                                                                   t.Z, this->Color);
    }
};

// A sphere of diameter GlobalScale/10 in 4 segments around its centre.
template <class Derived, math::ShapeType Type>
class BallMarkerShapeDefinition : public ScaledMarkerShapeDefinition<Derived> {
public:
    explicit BallMarkerShapeDefinition(const Body& body) : ScaledMarkerShapeDefinition<Derived>(body) {}

    math::ShapeType ShapeType() const override { return Type; }
    PseudoMesh GetMesh(int quality) const override;
};

// The same ball, built as the full spherical segment.
template <class Derived, math::ShapeType Type>
class PointMarkerShapeDefinition : public ScaledMarkerShapeDefinition<Derived> {
public:
    explicit PointMarkerShapeDefinition(const Body& body) : ScaledMarkerShapeDefinition<Derived>(body) {}

    math::ShapeType ShapeType() const override { return Type; }
    PseudoMesh GetMesh(int quality) const override;
};

#define QZR_MARKER_CLASS(name, base, type, hasNo)                                    \
    class name : public base<name, math::ShapeType::type> {                          \
    public:                                                                          \
        static constexpr std::string_view kHasNo = hasNo;                            \
        explicit name(const Body& body) : base<name, math::ShapeType::type>(body) {} \
    };

QZR_MARKER_CLASS(CableConnectorShapeDefinition, ConnectorMarkerShapeDefinition, CableConnector,
                 "A cable connector has no")
QZR_MARKER_CLASS(CableTrayConnectorShapeDefinition, ConnectorMarkerShapeDefinition, CableTrayConnector,
                 "A cable tray connector has no")
QZR_MARKER_CLASS(ConduitConnectorShapeDefinition, ConnectorMarkerShapeDefinition, ConduitConnector,
                 "A conduit connector has no")
QZR_MARKER_CLASS(FoundationConnectorShapeDefinition, ConnectorMarkerShapeDefinition, FoundationConnector,
                 "A foundation connector has no")
QZR_MARKER_CLASS(HangerConnectorShapeDefinition, ConnectorMarkerShapeDefinition, HangerConnector,
                 "A hanger connector has no")
QZR_MARKER_CLASS(ElbowPipingConnectorShapeDefinition, ConnectorMarkerShapeDefinition, ElbowPipingConnector,
                 "An elbow piping connector has no")
QZR_MARKER_CLASS(CentreOfGravityShapeDefinition, BallMarkerShapeDefinition, CentreOfGravity,
                 "A centre of gravity has no")
QZR_MARKER_CLASS(ControlPointShapeDefinition, BallMarkerShapeDefinition, ControlPoint,
                 "A control point has no")
QZR_MARKER_CLASS(PointShapeDefinition, PointMarkerShapeDefinition, Point, "A point has no")
QZR_MARKER_CLASS(SmartControlPointShapeDefinition, PointMarkerShapeDefinition, SmartControlPoint,
                 "A smart control point has no")
#undef QZR_MARKER_CLASS

// A pointed cone along local +X: a base of diameter GlobalScale/2 on the local origin, its tip at
// x = GlobalScale (12 segments).
class DatumPointShapeDefinition : public ScaledMarkerShapeDefinition<DatumPointShapeDefinition> {
public:
    static constexpr std::string_view kHasNo = "A datum point has no";
    explicit DatumPointShapeDefinition(const Body& body) : ScaledMarkerShapeDefinition(body) {}

    math::ShapeType ShapeType() const override { return math::ShapeType::DatumPoint; }
    PseudoMesh GetMesh(int quality) const override;
};

// A circle item keeps its kind, name and aspect only: it has no placement and no mesh.
class CircleShapeDefinition : public MarkerShapeDefinition<CircleShapeDefinition, ShapeFeatures::None> {
public:
    static constexpr std::string_view kHasNo = "A circle has no";
    explicit CircleShapeDefinition(const Body& body);

    math::ShapeType ShapeType() const override { return math::ShapeType::Circle; }
    PseudoMesh GetMesh(int quality) const override;
};

}  // namespace qzr::math
